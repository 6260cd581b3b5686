// Backup (Ctrl-B): the tagged files of the active pane are copied into the
// other pane's directory unless the copy there is already as new.
#include <string>

#include "fileops/fileops.h"
#include "panes/panes.h"
#include "screen/screen.h"

namespace fileops {

namespace {

void Centred(std::string_view text) {
    scr::WriteAt(1, scr::promptRow, scr::colours[1], scr::Centre(text, 80));
}

} // namespace

bool TargetIsNewer(int i) {
    const panes::FileEntry& src = panes::ActivePane()[i];
    const panes::Pane& other = panes::OtherPane();
    for (int j = 1; j <= other.count; ++j) {
        const panes::FileEntry& t = other[j];
        if (t.name != src.name || t.ext != src.ext) continue;
        // The copy would go to the file of the source's host name; an entry
        // that only shares its alias is another file and says nothing.
        panes::FileEntry copy = t;
        uint16_t time = 0, date = 0;
        if (dos::GetStamp(panes::WithBackslash(other.path.view()) + panes::EntryFileName(i), time,
                          date) != dos::Ok)
            return false;
        copy.stamp = uint32_t(date) << 16 | time;
        return MinuteStamp(src) <= MinuteStamp(copy);
    }
    return false;
}

void BackupCommand() {
    panes::Pane& p = panes::ActivePane();
    const panes::Pane& other = panes::OtherPane();
    if (p.path.empty() || other.path.empty()) return;

    Centred("Backup " + p.path.str() + " to " + other.path.str() + "?");
    if (!scr::AskYesNo(true)) return;
    if (!panes::ChangeDirectory(p.path.view())) {
        panes::ShowDriveNotResponding();
        return;
    }
    const std::string target = panes::WithBackslash(other.path.view());

    for (int i = 1; i <= p.count; ++i) {
        const panes::FileEntry& x = p[i];
        // Only files are backed up; a directory can be tagged by Tag dups.
        if (!x.tagged || x.kind.view() == "0" || TargetIsNewer(i)) continue;
        const std::string name = panes::EntryFileName(i);
        const std::string copy = target + name;
        Centred("Copying " + name);
        // A read-only or hidden copy from an earlier backup must be
        // replaceable; a missing one is no error.
        uint8_t copyAttr = 0;
        const bool hadCopy = dos::GetAttr(copy, copyAttr) == dos::Ok;
        dos::SetAttr(name, 0);
        dos::SetAttr(copy, 0);
        const int r = panes::CopyOneFile(name, copy);
        dos::SetAttr(name, x.attr);
        if (r <= 0) {
            // The old copy is still there, as it was: so are its attributes.
            if (hadCopy) dos::SetAttr(copy, copyAttr);
            if (panes::copyOntoItself) {
                Centred("A file may not be copied onto ifself");
                scr::Delay(1500);
                return;
            }
            scr::Beep();
            Centred("Target drive not ready...");
            scr::Delay(1500);
            return;
        }
        dos::SetStamp(copy, static_cast<uint16_t>(x.stamp & 0xFFFF),
                      static_cast<uint16_t>(x.stamp >> 16));
        dos::SetAttr(copy, static_cast<uint8_t>(x.attr | dos::AttrArchive));
    }
    panes::RereadOtherSide();
}

} // namespace fileops
