// The Move command: a file gets its new directory through one rename on the
// same drive; across drives the user is offered a copy followed by a delete.
#include "core/core.h"
#include "fileops/fileops.h"
#include "panes/panes.h"
#include "screen/screen.h"

namespace core {

using panes::ActivePane;
using panes::EntryFileName;
using panes::OtherPane;
using panes::WithBackslash;

namespace {
using scr::R;
using scr::Slot;

std::string Line80(std::string text) {
    if (text.size() > 80) text.resize(80);
    text.resize(80, ' ');
    return text;
}

// Moves entry i of the active pane into the other pane's directory. The
// source's attribute is cleared for the rename (so that read-only, hidden
// and system files move too) and every way out gives it back.
bool MoveOne(int i, bool tagged) {
    const panes::FileEntry& e = ActivePane()[i];
    const std::string name = EntryFileName(i);
    const std::string from = WithBackslash(ActivePane().path.view()) + name;
    const std::string to = WithBackslash(OtherPane().path.view()) + name;
    // DOS moves files only: a directory (the parent entry too) is refused.
    int rc = dos::ErrAccessDenied;
    if (e.kind.view() == "1") {
        dos::SetAttr(from, 0);
        rc = dos::Rename(from, to);
    }
    if (rc != dos::Ok) {
        if (e.kind.view() == "1") dos::SetAttr(from, e.attr);
        scr::WriteAt(1, R(), Slot(1), Line80("Duplicate filename or file not found..." + name));
        scr::Delay(1200);
        return false;
    }
    if (tagged) scr::WriteAt(1, R(), Slot(5), Line80("Moving: " + name));
    dos::SetAttr(to, e.attr);
    return true;
}

void RereadBoth() {
    const int16_t saved = panes::view.activeSide;
    for (int side = 2; side >= 1; --side) {
        panes::Pane& p = panes::pane[side];
        if (p.path.empty() || !panes::ChangeDirectory(p.path.view())) continue;
        panes::view.activeSide = static_cast<int16_t>(side);
        panes::ReadPane(p.path[0], side);
        panes::DrawList(1, R() - 4);
        if (panes::view.invertSort) panes::ReverseFiles();
        panes::ClearCursor();
    }
    panes::view.activeSide = saved;
    ActivePane().cursor = 1;
}

// Different drives: copy, and delete only what the copy has placed safely.
void CopyThenDelete() {
    scr::WriteAt(1, R(), Slot(1),
                 Line80("True MOVE not possible.  Do you wish to COPY, then DELETE instead?  "
                        "[Y]/N"));
    const bool yes = scr::AskYesNo(true);
    scr::WriteAt(1, R(), Slot(5), std::string(80, ' '));
    scr::WriteAt(1, R() + 1, Slot(5), std::string(79, ' '));
    if (!yes) return;
    panes::view.menuItem = 2;
    panes::DrawBottomMenu(2);
    const fileops::CopyResult copy = fileops::CopyCommand();
    if (panes::view.invertSort && !OtherPane().path.empty()) {
        const int16_t saved = panes::view.activeSide;
        panes::view.activeSide = static_cast<int16_t>(panes::OtherSide());
        panes::ReverseFiles();
        panes::view.activeSide = saved;
    }
    // A copy that was declined, failed or stopped part-way leaves the
    // sources alone: deleting them would lose the files not copied.
    if (copy.copied) {
        panes::view.menuItem = 4;
        panes::DrawBottomMenu(4);
        fileops::DeleteCommand(copy.currentOnly ? fileops::Scope::Current : fileops::Scope::Tagged);
        if (panes::view.invertSort) panes::ReverseFiles();
    }
    panes::view.menuItem = 1;
    panes::DrawBottomMenu(1);
}

} // namespace

void MoveCommand() {
    if (panes::pane[2].path.empty()) return;
    panes::Pane& p = ActivePane();
    if (p.count == 0) return;
    if (p.path[0] != OtherPane().path[0] || dos::Version() < 0x200) {
        CopyThenDelete();
        return;
    }
    bool currentOnly = true;
    if (p.tagCount > 0) {
        panes::view.menuItem = 3;
        currentOnly = panes::ConfirmScope();
        if (panes::scopeCancelled) {
            panes::DrawBottomMenu(1);
            return;
        }
    } else {
        if (!panes::ChangeDirectory(OtherPane().path.view())) {
            panes::ShowDriveNotResponding();
            return;
        }
        scr::WriteAt(1, R(), Slot(1),
                     Line80("MOVE " + EntryFileName(p.cursor) + " to " + OtherPane().path.str() +
                            "?  [Y]/N"));
        const bool yes = scr::AskYesNo(true);
        panes::DrawBottomMenu(1);
        if (!yes) return;
    }
    if (!panes::ChangeDirectory(p.path.view())) {
        panes::ShowDriveNotResponding();
        return;
    }
    bool moved = false;
    if (currentOnly) {
        moved = MoveOne(p.cursor, false);
    } else {
        for (int i = 1; i <= p.count; ++i)
            if (p[i].tagged && MoveOne(i, true)) moved = true;
    }
    panes::DrawBottomMenu(1);
    if (moved) RereadBoth();
}

} // namespace core
