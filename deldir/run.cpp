// ZMDELDIR's walk and deletion, through directory handles.
//
// Safety: the named directory is reached without passing through a link
// (a tree reached through one is refused as a directory that does not
// exist), and a link named as the tree is removed as a link. The scan goes
// only into directories of their own whose attribute passes IsWalkable, and
// records each entry with its host name and identity. The deletion opens
// each directory again from the one holding it, checks it is still the one
// scanned, and removes entries by name relative to it: a path recorded by
// the scan is never looked up again, so a directory swapped for a link while
// the user answers the question leads nowhere outside the tree.
#include "deldir/deldir.h"
#include "platform/dos/dos.h"

#include <new>

namespace deldir {

namespace {

void OnBreak() {
    dos::ConsoleWrite(BreakText());
}

bool Descends(const dos::TreeEntry& e) {
    return e.isDir && IsWalkable(e.attr);
}

// Scans the open directory `dir`, whose entry in the stack is `self`: its
// subdirectories first, each recorded before its contents, then its other
// entries, in the order two searches (directories, then everything) would
// give them. A directory that cannot be read shows nothing; its removal
// reports it. Only running out of memory stops the scan (8).
int Scan(const dos::DirHandle& dir, uint32_t self, RecordStack& stack, Counts& counts) {
    std::vector<dos::TreeEntry> entries;
    int rc = dos::ReadTree(dir, entries);
    if (rc == dos::ErrNotEnoughMemory) return rc;
    for (const dos::TreeEntry& e : entries) {
        if (!Descends(e) || (e.attr & dos::AttrVolume)) continue;
        uint32_t sub = stack.push(self, e.name, e.attr, e.hostName, e.id, true);
        CountRecord(counts, e.attr);
        dos::DirHandle h;
        rc = dos::OpenSubtree(dir, e.hostName, e.id, h);
        if (rc == dos::ErrNotEnoughMemory) return rc;
        if (rc == dos::Ok && Scan(h, sub, stack, counts) != dos::Ok) return dos::ErrNotEnoughMemory;
    }
    for (const dos::TreeEntry& e : entries) {
        if (Descends(e) || (e.attr & dos::AttrVolume)) continue;
        ++counts.files;
        stack.push(self, e.name, e.attr, e.hostName, e.id, e.isDir);
        CountRecord(counts, e.attr);
        counts.bytes += e.size;
    }
    return dos::Ok;
}

// The directories the deletion is in, from the named one down: each one is
// opened from the one holding it when its first entry comes off the stack,
// and closed once the stack has moved above it.
class OpenWay {
public:
    OpenWay(const RecordStack& stack, dos::DirHandle top) : stack_(stack) {
        way_.push_back({RecordStack::Top, std::move(top)});
    }
    // The open directory of record `index` (Top for the named one), or
    // nullptr when it is no longer the directory scanned.
    const dos::DirHandle* For(uint32_t index) {
        for (size_t k = way_.size(); k-- > 0;) {
            if (way_[k].index == index) {
                way_.resize(k + 1);
                return way_[k].handle.isOpen() ? &way_[k].handle : nullptr;
            }
        }
        Record r = stack_.at(index);
        const dos::DirHandle* parent = For(r.parent);
        dos::DirHandle h;
        if (parent) dos::OpenSubtree(*parent, r.hostName, r.id, h);
        way_.push_back({index, std::move(h)});
        return way_.back().handle.isOpen() ? &way_.back().handle : nullptr;
    }

private:
    struct Step {
        uint32_t index;
        dos::DirHandle handle;
    };
    const RecordStack& stack_;
    std::vector<Step> way_;
};

bool RemoveRecord(OpenWay& way, const Record& r) {
    const dos::DirHandle* dir = way.For(r.parent);
    if (!dir) return false;
    // The host needs no attribute cleared to remove a name: read-only,
    // hidden and system entries go as they are, and a link's target, whose
    // attributes it shows, is never changed.
    if (r.isDir) return dos::RemoveDirIn(*dir, r.hostName, r.id) == dos::Ok;
    return dos::DeleteIn(*dir, r.hostName) == dos::Ok;
}

void OutOfMemory() {
    dos::ConsoleWrite("Insufficient memory to run ZMDELDIR...\n\n");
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
    // "..\..") is refused as the root is. From here on the tree is held by
    // its open parent directory; a tree reached through a link is refused as
    // a directory that does not exist.
    std::string p;
    dos::TreeTop top;
    if (typed.size() < 4 || dos::FullPath(typed, p) != dos::Ok || p.size() < 4 ||
        dos::LocateTree(p, top) != dos::Ok || dos::ChangeDir(p) != dos::Ok) {
        dos::ConsoleWrite(IllegalText(typed));
        dos::ConsoleWrite(UsageText());
        return 1;
    }

    dos::SetBreakHandler(OnBreak);
    dos::ConsoleWrite(CheckingText(p));

    RecordStack stack(p);
    Counts counts;
    dos::DirHandle inside;
    if (!top.isLink) {
        int rc = dos::OpenSubtree(top, inside);
        try {
            if (rc == dos::Ok) rc = Scan(inside, RecordStack::Top, stack, counts);
        } catch (const std::bad_alloc&) {
            rc = dos::ErrNotEnoughMemory;
        }
        if (rc == dos::ErrNotEnoughMemory) {
            OutOfMemory();
            return 1;
        }
    }

    dos::ConsoleClear();
    dos::ConsoleWrite(ReportText(p, counts));
    dos::ConsoleWrite(QuestionText());
    if (!AnswerIsYes(dos::ConsoleReadLine(80))) {
        dos::ConsoleWrite("\nDirectory unchanged...\n\n");
        return 0;
    }

    dos::ConsoleWrite("\n");
    {
        OpenWay way(stack, std::move(inside));
        while (!stack.empty()) {
            // The path is put together only for a message.
            const uint32_t top = static_cast<uint32_t>(stack.size() - 1);
            const Record r = stack.at(top);
            const bool isDirRecord = r.attr & dos::AttrDirectory;
            if (RemoveRecord(way, r)) {
                --(isDirRecord ? counts.subdirs : counts.files);
            } else {
                dos::ConsoleWrite((isDirRecord ? "Error removing " : "Error deleting ") +
                                  stack.pathOf(top) + "\n");
            }
            stack.drop();
            dos::ConsoleWrite(ProgressText(counts.files, counts.subdirs));
        }
    }

    // The parent on P's own drive: a plain ".." would move the current
    // directory of whatever drive is current, and P, still current on its
    // drive, could not be removed.
    dos::ChangeDir(p.substr(0, 2) + "..");
    if (dos::RemoveTreeTop(top) == dos::Ok) {
        dos::ConsoleWrite("\n\n" + p + " deleted.\n\n");
        return 0;
    }
    dos::ConsoleWrite("\n\nError removing " + p + "\n\n");
    return 1;
}

} // namespace deldir
