// ZMFIND's walk of the drives through the DOS layer.
#include "find/find.h"
#include "platform/dos/dos.h"

namespace zmfind {

namespace {

constexpr int Esc = 27;

struct Search {
    std::string pattern;
    long found = 0;
};

// Searches directory d (ending in a backslash): its subdirectories first,
// depth first, then its own matches. False when the user pressed Esc.
bool SearchDir(const std::string& d, Search& s) {
    dos::SearchRec rec;
    for (int rc = dos::FindFirst(d + "*.*", dos::AttrDirectory, rec); rc == dos::Ok;
         rc = dos::FindNext(rec)) {
        if (dos::ConsoleKeyReady() && dos::ConsoleReadKey() == Esc) return false;
        // Only a plain directory is entered: a symbolic link to one shows the
        // system bit, a hidden directory the hidden bit.
        if (rec.attr != dos::AttrDirectory || rec.name.empty() || rec.name[0] == '.') continue;
        if (!SearchDir(d + rec.name + "\\", s)) return false;
    }
    const std::string shown = ShownDirectory(d);
    const uint8_t everything = dos::AttrReadOnly | dos::AttrHidden | dos::AttrSystem |
                               dos::AttrVolume | dos::AttrDirectory;
    for (int rc = dos::FindFirst(d + s.pattern, everything, rec); rc == dos::Ok;
         rc = dos::FindNext(rec)) {
        if (rec.attr == dos::AttrDirectory) continue;
        ++s.found;
        dos::ConsoleWrite(FoundLine(rec.name, rec.size, rec.date, rec.time, shown));
    }
    return true;
}

std::string RootOf(char drive) {
    return std::string(1, drive) + ":\\";
}

} // namespace

int RunFind(const std::vector<std::string>& args) {
    dos::ConsoleClear();
    if (args.size() < 2) {
        dos::ConsoleWrite(UsageText());
        return 1;
    }
    std::string arg = UpperCase(args[1]);
    std::string current;
    char currentDrive = dos::CurrentDrive();
    if (dos::GetCurrentDir(0, current) == dos::Ok && !current.empty()) currentDrive = current[0];

    dos::ConsoleWrite(HeaderText());
    Request req = ParseArgument(arg, currentDrive);
    Search s;
    s.pattern = req.pattern;
    if (req.allFixed) {
        int last = dos::LastDrive();
        for (char letter = 'C'; letter < 'A' + last && letter <= 'Z'; ++letter) {
            // Diskettes are not fixed drives; a letter with no drive has
            // nothing to find.
            if (!dos::DriveValid(letter) || dos::DriveRemovable(letter)) continue;
            if (!SearchDir(RootOf(letter), s)) return 1;
        }
        dos::ConsoleWrite(EndText(s.found));
        return 0;
    }
    if (!SearchDir(RootOf(req.drive), s)) return 1;
    dos::ConsoleWrite(EndText(s.found));
    return 0;
}

} // namespace zmfind
