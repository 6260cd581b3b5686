// ZMDELDIR's walk and deletion through the DOS layer.
//
// Safety: the walk goes only into directories whose attribute passes
// IsWalkable. The DOS layer shows a symbolic link to a directory with the
// system bit, so a link is never followed; it is recorded as an entry of its
// own and removing it removes the link only. Every recorded path lies below
// the named directory, whose full path is fixed before anything is looked at.
#include "deldir/deldir.h"
#include "platform/dos/dos.h"

#include <new>

namespace deldir {

namespace {

void OnBreak() {
    dos::ConsoleWrite(BreakText());
}

struct Entry {
    std::string name;
    uint8_t attr;
    int32_t size;
};

// Scans directory d (ending in a backslash), whose entry in the stack is
// `self`: its subdirectories first, each recorded before its contents, then
// its other entries. One search gives both: its directories and its other
// entries come in the same order as two searches (directories, then
// everything) would give them, and every entry is looked at once.
void Scan(const std::string& d, uint32_t self, RecordStack& stack, Counts& counts) {
    const uint8_t everything = dos::AttrReadOnly | dos::AttrHidden | dos::AttrSystem |
                               dos::AttrVolume | dos::AttrDirectory;
    std::vector<Entry> entries;
    dos::SearchRec rec;
    for (int rc = dos::FindFirst(d + "*.*", everything, rec); rc == dos::Ok;
         rc = dos::FindNext(rec)) {
        // "." and ".." are never entries to delete, whatever bits they show;
        // a volume label is not a file.
        if (rec.name.empty() || rec.name == "." || rec.name == ".." || (rec.attr & dos::AttrVolume))
            continue;
        entries.push_back({rec.name, rec.attr, rec.size});
    }
    for (const Entry& e : entries) {
        if (!IsWalkable(e.attr) || e.name[0] == '.') continue;
        uint32_t sub = stack.push(self, e.name, e.attr);
        CountRecord(counts, e.attr);
        Scan(d + e.name + "\\", sub, stack, counts);
    }
    for (const Entry& e : entries) {
        if (IsWalkable(e.attr)) continue;
        ++counts.files;
        stack.push(self, e.name, e.attr);
        CountRecord(counts, e.attr);
        counts.bytes += e.size;
    }
}

bool RemoveRecordedDir(const Record& r) {
    int rc = dos::RemoveDir(r.path);
    if (rc == dos::ErrAccessDenied && IsWalkable(r.attr) &&
        (r.attr & (dos::AttrReadOnly | dos::AttrHidden))) {
        // A read-only or hidden directory that DOS will not remove as it is.
        dos::SetAttr(r.path, dos::AttrDirectory);
        rc = dos::RemoveDir(r.path);
    }
    return rc == dos::Ok;
}

bool DeleteRecordedFile(const Record& r) {
    // The attributes are cleared only when DOS refuses the deletion: an entry
    // that is a symbolic link to a file outside the tree shows the outside
    // file's attributes, and changing them would change that file.
    int rc = dos::Delete(r.path);
    if (rc != dos::Ok && (r.attr & (dos::AttrReadOnly | dos::AttrHidden | dos::AttrSystem))) {
        dos::SetAttr(r.path, 0);
        rc = dos::Delete(r.path);
    }
    return rc == dos::Ok;
}

} // namespace

int RunDeldir(const std::vector<std::string>& args) {
    dos::ConsoleClear();
    if (args.size() < 2) {
        dos::ConsoleWrite(UsageText());
        return 1;
    }
    std::string typed = UpperCase(args[1]);
    // The full path is taken before the directory becomes current, so that a
    // relative argument names the same directory for the scan, the question
    // and the removal. A path that comes out as a drive root ("C:\.",
    // "..\..") is refused as the root is.
    std::string p;
    if (typed.size() < 4 || dos::FullPath(typed, p) != dos::Ok || p.size() < 4 ||
        dos::ChangeDir(p) != dos::Ok) {
        dos::ConsoleWrite(IllegalText(typed));
        dos::ConsoleWrite(UsageText());
        return 1;
    }

    dos::SetBreakHandler(OnBreak);
    dos::ConsoleWrite(CheckingText(p));

    RecordStack stack(p);
    Counts counts;
    try {
        Scan(p + "\\", RecordStack::Top, stack, counts);
    } catch (const std::bad_alloc&) {
        dos::ConsoleWrite("Insufficient memory to run ZMDELDIR...\n\n");
        return 1;
    }

    dos::ConsoleClear();
    dos::ConsoleWrite(ReportText(p, counts));
    dos::ConsoleWrite(QuestionText());
    if (!AnswerIsYes(dos::ConsoleReadLine(80))) {
        dos::ConsoleWrite("\nDirectory unchanged...\n\n");
        return 0;
    }

    dos::ConsoleWrite("\n");
    while (!stack.empty()) {
        Record r = stack.pop();
        if (r.attr & dos::AttrDirectory) {
            if (RemoveRecordedDir(r))
                --counts.subdirs;
            else
                dos::ConsoleWrite("Error removing " + r.path + "\n");
        } else {
            if (DeleteRecordedFile(r))
                --counts.files;
            else
                dos::ConsoleWrite("Error deleting " + r.path + "\n");
        }
        dos::ConsoleWrite(ProgressText(counts.files, counts.subdirs));
    }

    // The parent on P's own drive: a plain ".." would move the current
    // directory of whatever drive is current, and P, still current on its
    // drive, could not be removed.
    dos::ChangeDir(p.substr(0, 2) + "..");
    if (dos::RemoveDir(p) == dos::Ok) {
        dos::ConsoleWrite("\n\n" + p + " deleted.\n\n");
        return 0;
    }
    dos::ConsoleWrite("\n\nError removing " + p + "\n\n");
    return 1;
}

} // namespace deldir
