// The Pick command: the drive question on the prompt row, then the tree.
#include <cctype>

#include "core/core.h"
#include "panes/panes.h"
#include "platform/console/console.h"
#include "screen/screen.h"
#include "tree/tree.h"

namespace core {

namespace {

// Enter, Esc (27) or a drive letter, upper-cased. With the mouse in use a
// left click is Enter and any other key without a character is Esc; without
// it such keys are passed over.
char ReadDriveKey() {
    con::Console& c = con::Current();
    for (;;) {
        const uint16_t k = scr::ReadKeyWord();
        const char ch = char(std::toupper(k & 0xFF));
        if (ch == 13 || ch == 27 || (ch >= 'A' && ch <= 'Z')) return ch;
        if (ch == 0 && scr::mouseActive && c.MouseInstalled())
            return k == con::MouseLeft ? char(13) : char(27);
    }
}

} // namespace

void PickFromTree() {
    panes::ClearCursor();
    panes::Pane& active = panes::ActivePane();
    const char drive = active.path.empty() ? dos::CurrentDrive() : active.path[0];
    std::string prompt = std::string("Display directory tree for drive: [") + drive + "]";
    prompt.resize(80, ' ');
    // The main loop has hidden the pointer already.
    scr::WriteAt(1, scr::promptRow, scr::colours[1], prompt);
    const char key = ReadDriveKey();
    if (key == 27) return;
    if (key == 13) {
        panes::DrawBottomMenu(1);
        tree::ShowTree(drive);
        return;
    }
    if (!panes::ChangeDirectory(std::string(1, key) + ":\\")) {
        scr::Beep();
        scr::ShowMessage("Selected drive/directory does not respond...");
        return;
    }
    panes::DrawBottomMenu(1);
    tree::ShowTree(key);
    panes::ChangeDirectory(panes::ActivePane().path.view());
}

} // namespace core
