// Showing a directory in a pane: the highlighted subdirectory (F3 into the
// left pane, F4 into the right) or the parent of the active directory
// (Alt-F3, Alt-F4).
#include <string>

#include "core/core.h"
#include "panes/panes.h"
#include "platform/dos/dos.h"
#include "screen/screen.h"

namespace core {

namespace {
constexpr uint8_t ScanF3 = 61, ScanAltF3 = 106, ScanAltF4 = 107;
}

void ShowDirectory(uint8_t code) {
    using panes::pane;
    using panes::view;
    if (!DriveCheck()) return;
    panes::Pane& active = panes::ActivePane();
    const bool parent = code == ScanAltF3 || code == ScanAltF4;
    const int target = (code == ScanF3 || code == ScanAltF3) ? 1 : 2;
    int rc = dos::Ok;
    if (parent) {
        // A root has no parent: the pane shows the root again.
        if (active.path.size() > 3) rc = dos::ChangeDir("..", true);
    } else if (active.count > 0 && active.cursor >= 1 && active.cursor <= active.count &&
               active[active.cursor].kind.view() == "0") {
        const panes::FileEntry& e = active[active.cursor];
        if (e.name.view() == "\"PARENT\"")
            rc = dos::ChangeDir("..", true);
        else
            rc = dos::ChangeDir(panes::WithBackslash(active.path.view()) +
                                    panes::EntryFileName(active.cursor),
                                true);
    }
    // The directory went away after the drive check: nothing changes.
    if (rc != dos::Ok) {
        panes::ChangeDirectory(active.path.view());
        panes::NotRespondingMessage();
        return;
    }
    std::string current;
    if (dos::GetCurrentDir(0, current) != dos::Ok) return;
    if (current == pane[3 - target].path.view()) {
        panes::AlreadyDisplayedMessage();
        panes::ChangeDirectory(pane[target].path.view());
        return;
    }
    view.activeSide = static_cast<int16_t>(target);
    if (current != pane[target].path.view()) {
        panes::ReadPane(current[0], target);
        panes::DrawList(1, scr::promptRow - 4);
        if (view.invertSort) panes::ReverseFiles();
    }
}

} // namespace core
