// The Delete command: the current file, the tagged files, or a directory
// handed to ZMDELDIR; the extra questions for marked files and the
// write-protection test on the diskette drives.
#include "fileops/fileops.h"
#include "panes/panes.h"
#include "platform/dos/command.h"
#include "screen/screen.h"
#include "swap/swap.h"

namespace fileops {

// The default passes the line to dos::RunCommandLine; DeleteDirectory calls it through this
// pointer.
int (*runCommandLine)(std::string_view line) = [](std::string_view line) {
    return dos::RunCommandLine(line);
};

using panes::ActivePane;
using panes::EntryFileName;

namespace {
using scr::R;
using scr::Slot;

void Centred(std::string_view text, uint8_t attr) {
    scr::WriteAt(1, R(), attr, scr::Centre(text, 80));
}

// The name DOS is asked to rename a file to, to learn whether the diskette
// takes writes before anything is deleted from it.
constexpr const char* WriteTestName = "xxgonexx.xxx";

// Holds the state of one Delete command. writeTestDone starts true and is cleared only for
// diskette paths, so the rename test runs at most once per command. The neighbour fields name the
// entry the cursor returns to after the re-read.
struct Run {
    bool writeTestDone = true;
    bool anythingDeleted = false;
    std::string neighbourName, neighbourExt;
};

enum class Outcome { Deleted, Kept, WriteProtected };

// Returns Kept without touching the disk when the user refuses a marked file. The write test comes
// after that question, so a refused file never causes a rename.
Outcome DeleteOneFile(Run& run, const std::string& file, uint8_t attr) {
    if (!ConfirmMarkedFile(attr, file)) return Outcome::Kept;
    if (!run.writeTestDone) {
        // A failed rename means nothing has been deleted; the tagged loop stops on WriteProtected.
        if (dos::Rename(file, WriteTestName) != dos::Ok) {
            ShowWriteProtected(1);
            return Outcome::WriteProtected;
        }
        // The file is renamed back at once, and this rename's result is not checked.
        dos::Rename(WriteTestName, file);
        run.writeTestDone = true;
    }
    // The attributes are cleared only when DOS refuses the file as it is: a
    // file with other names (a link) would otherwise lose its protection
    // under those names too, which may lie outside the directory shown.
    if (dos::Delete(file) == dos::Ok) {
        run.anythingDeleted = true;
        return Outcome::Deleted;
    }
    dos::SetAttr(file, 0);
    if (dos::Delete(file) == dos::Ok) {
        run.anythingDeleted = true;
        return Outcome::Deleted;
    }
    // A file that stays keeps its protection.
    dos::SetAttr(file, attr);
    return Outcome::Kept;
}

// Keeps the name and extension exactly as the entry stores them, so LocateEntry can find the entry
// again after the pane is re-read.
void Remember(Run& run, const panes::FileEntry& e) {
    run.neighbourName = e.name.str();
    run.neighbourExt = e.ext.str();
}

// Deleting a whole directory needs ZMDELDIR.EXE somewhere on the PATH. Without it, the user is
// pointed to F2 and the message stays for 1.2 seconds.
void DeleteDirectory(Run& run, const std::string& fullPath) {
    std::string program;
    if (!dos::FindOnPath("ZMDELDIR.EXE", program)) {
        Centred("Can't delete a directory... use <F2> (Remove Directory)", Slot(1));
        scr::Delay(1200);
        return;
    }
    scr::WriteAt(1, R(), Slot(1), scr::Centre("Delete directory " + fullPath, 79));
    scr::WriteAt(1, R() + 1, Slot(1), scr::Centre("Are you sure?  Y/[N]", 79));
    if (!scr::AskYesNo(false)) return;
    // The screen is saved and cleared in colour Slot(5) so the utility writes on a blank screen;
    // RestoreScreen brings the panes back afterwards.
    scr::SaveScreen();
    scr::SetColour(Slot(5));
    scr::ClearScreen();
    {
        // The utility's report must stay readable under the key wait.
        swap::HoldTerminal hold(swap::ChildScreen::Cleared);
        runCommandLine("ZMDELDIR " + fullPath);
        scr::WaitAfterProgram();
    }
    // The pane's directory is entered again so that later bare names resolve there.
    panes::ChangeDirectory(ActivePane().path.view());
    scr::RestoreScreen();
    // Set without looking at the utility's result, so the pane is always re-read once the utility
    // has run.
    run.anythingDeleted = true;
}

} // namespace

void ShowWriteProtected(int which) {
    Centred(which == 2 ? "ERROR: Disk is write protected - File not renamed!"
                       : "ERROR: Disk is write protected - File not deleted!",
            Slot(1));
    scr::Beep();
    scr::Delay(1500);
}

// A file with no read-only, hidden or system bit passes without a question.
bool ConfirmMarkedFile(uint8_t attr, std::string_view fileName) {
    std::string marks;
    // The marks join up, so read-only plus hidden reads "-ReadOnly-Hidden" in the question.
    if (attr & dos::AttrReadOnly) marks += "-ReadOnly";
    if (attr & dos::AttrHidden) marks += "-Hidden";
    if (attr & dos::AttrSystem) marks += "-System";
    if (marks.empty()) return true;

    // The name is split at its first dot and padded or cut to 8 and 3 characters, so "IO.SYS"
    // becomes "IO      " and "SYS". That is the form LocateEntry needs to put the cursor on the
    // file being asked about.
    const size_t dot = fileName.find('.');
    std::string name(fileName.substr(0, dot));
    std::string ext(dot == std::string_view::npos ? "" : fileName.substr(dot + 1));
    name.resize(8, ' ');
    ext.resize(3, ' ');
    panes::LocateEntry(name, ext, true);

    const std::string f(fileName);
    Centred(f + " is marked " + marks + "- Are you SURE?  Y/[N]", Slot(1));
    scr::Beep();
    bool yes = scr::AskYesNo(false);
    // The second question comes only after a yes for a system file, in a different colour with the
    // 0x80 bit set, and with two beeps 60 ms apart.
    if (yes && (attr & dos::AttrSystem)) {
        Centred(f + " may be a REQUIRED SYSTEM file!  Are you still SURE?  Y/[N]",
                static_cast<uint8_t>(Slot(11) | 0x80));
        scr::Beep();
        scr::Delay(60);
        scr::Beep();
        yes = scr::AskYesNo(false);
    }
    return yes;
}

void DeleteCommand(Scope scope) {
    panes::Pane& p = ActivePane();
    if (p.count == 0) return;
    Run run;
    // The write test is needed only when the pane's path starts with A or B, the diskette drives.
    run.writeTestDone = !(p.path.view().starts_with("A") || p.path.view().starts_with("B"));
    // The neighbour is the entry after the cursor, or the one before it when the cursor is on the
    // last entry. A single-entry pane remembers none.
    if (p.count > 1) Remember(run, p[p.cursor == p.count ? p.cursor - 1 : p.cursor + 1]);
    if (!panes::ChangeDirectory(p.path.view())) {
        panes::ShowDriveNotResponding();
        return;
    }
    const std::string fullPath = panes::WithBackslash(p.path.view()) + EntryFileName(p.cursor);

    bool currentOnly = true;
    // Scope::Tagged skips the question even when nothing is tagged; the tagCount test below then
    // deletes nothing.
    if (scope == Scope::Tagged) {
        currentOnly = false;
    } else if (scope == Scope::Ask && p.tagCount > 0) {
        currentOnly = panes::ConfirmScope();
        if (panes::scopeCancelled) {
            panes::DrawBottomMenu(1);
            return;
        }
    }

    if (currentOnly) {
        panes::DrawBottomMenu(panes::view.menuItem);
        const panes::FileEntry& x = p[p.cursor];
        // A directory entry goes to ZMDELDIR, except the "PARENT" entry, which is ignored without
        // a message.
        if (x.kind.view() == "0") {
            if (x.name.view() != "\"PARENT\"") DeleteDirectory(run, fullPath);
        } else {
            Centred("Delete " + fullPath + "?  Y/[N]", Slot(1));
            if (scr::AskYesNo(false)) {
                const std::string file = EntryFileName(p.cursor);
                if (DeleteOneFile(run, file, x.attr) == Outcome::Deleted)
                    Centred(file + " deleted...", Slot(1));
            }
        }
    } else if (p.tagCount > 0) {
        panes::DrawBottomMenu(panes::view.menuItem);
        Centred("Delete " + std::to_string(p.tagCount) + " files from " + p.path.str() + "?  Y/[N]",
                Slot(1));
        if (scr::AskYesNo(false)) {
            // Looks for an untagged entry to land on. It walks down past the tagged run under the
            // cursor, then walks up if it stopped on a tagged entry at the bottom. With 5 entries,
            // tags on 3-5 and the cursor on 3, i reaches 5 and then climbs to 2. If everything is
            // tagged, it ends on entry 1.
            int i = p.cursor;
            if (p[i].tagged) {
                if (i < p.count)
                    while (i < p.count && p[i].tagged)
                        ++i;
                while (i > 1 && p[i].tagged)
                    --i;
            }
            Remember(run, p[i]);
            for (int k = 1; k <= p.count; ++k) {
                const panes::FileEntry& x = p[k];
                if (!x.tagged) continue;
                const std::string file = EntryFileName(k);
                const Outcome o = DeleteOneFile(run, file, x.attr);
                // A write-protected diskette stops the whole set; files deleted before it stay
                // deleted and the pane is still re-read.
                if (o == Outcome::WriteProtected) break;
                if (o == Outcome::Deleted) Centred(file + " deleted...", Slot(5));
            }
        }
    }

    panes::DrawBottomMenu(1);
    // The pane is re-read from the drive letter only when something went, and the cursor is then
    // moved to the remembered neighbour.
    if (run.anythingDeleted) {
        panes::ReadPane(p.path[0], panes::view.activeSide);
        panes::LocateEntry(run.neighbourName, run.neighbourExt, true);
    }
}

} // namespace fileops
