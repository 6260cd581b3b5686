// ZMFIND's walk of the drives through the DOS layer.
#include "find/find.h"
#include "platform/dos/dos.h"

namespace zmfind {

namespace {

constexpr int Esc = 27;

struct Search {
    std::string pattern;
    // A plain 8.3 pattern is matched on the one listing of each directory;
    // anything else (a path, an empty pattern) goes to DOS as it is.
    bool plainPattern = false;
    long found = 0;
};

bool IsPlainPattern(const std::string& pattern) {
    std::string probe = pattern;
    for (char& c : probe)
        if (c == '?' || c == '*') c = 'X';
    return dos::ValidShortName(probe);
}

// Searches directory d (ending in a backslash): its subdirectories first,
// depth first, then its own matches. False when the user pressed Esc.
// One search of the directory serves both steps: the directories and the
// matching entries come in the order two searches would give them, and
// only they are looked at on the host.
bool SearchDir(const std::string& d, Search& s) {
    const uint8_t everything = dos::AttrReadOnly | dos::AttrHidden | dos::AttrSystem |
                               dos::AttrVolume | dos::AttrDirectory;
    std::vector<dos::WalkRec> entries;
    dos::FindForWalk(d + (s.plainPattern ? s.pattern : std::string("*.*")), everything, entries);
    for (const dos::WalkRec& e : entries) {
        if (dos::ConsoleKeyReady() && dos::ConsoleReadKey() == Esc) return false;
        // Only a plain directory is entered: a symbolic link to one shows the
        // system bit, a hidden directory the hidden bit.
        if (e.attr != dos::AttrDirectory || e.name.empty() || e.name[0] == '.') continue;
        if (!SearchDir(d + e.name + "\\", s)) return false;
    }
    const std::string shown = ShownDirectory(d);
    auto list = [&](std::string_view name, int32_t size, uint16_t date, uint16_t time) {
        ++s.found;
        dos::ConsoleWrite(FoundLine(name, size, date, time, shown));
    };
    if (s.plainPattern) {
        for (const dos::WalkRec& e : entries)
            if (e.matches && e.attr != dos::AttrDirectory) list(e.name, e.size, e.date, e.time);
        return true;
    }
    dos::SearchRec rec;
    for (int rc = dos::FindFirst(d + s.pattern, everything, rec); rc == dos::Ok;
         rc = dos::FindNext(rec)) {
        if (rec.attr != dos::AttrDirectory) list(rec.name, rec.size, rec.date, rec.time);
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
    s.plainPattern = IsPlainPattern(s.pattern);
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
