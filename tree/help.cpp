// The two help pages: function keys, and control and Alt keys. They are
// drawn in the side panel; the key that closes them goes back to the main
// loop as a command of its own.
#include <cctype>

#include "panes/panes.h"
#include "platform/console/console.h"
#include "tree/tree.h"

namespace tree {

namespace {
using scr::Slot;

// One row of a help page, drawn at the side panel's text column on screen row `row` in colour slot
// `slot`; when `second` is set, it is also drawn in slot 5, `secondColumn` columns right of that
// column.
struct HelpLine {
    int row;
    int slot;
    const char* text;
    int secondColumn = 0; // offset from the text column; 0 = no second part
    const char* second = nullptr;
};

// Page 1 fills rows 2 to 22; only the row-12 heading of the shifted keys uses slot 3 instead of 5.
constexpr HelpLine FunctionKeys[] = {
    {2, 5, " F1 - Make new subdirectory. (MkDir) "},
    {3, 5, " F2 - Remove subdirectory.   (RmDir)"},
    {4, 5, " F3 - Show subdirectory on left."},
    {5, 5, " F4 - Show subdirectory on right."},
    {6, 5, " F5 - Enter new path for left."},
    {7, 5, " F6 - Enter new path for right."},
    {8, 5, " F7 - Sort files by file name."},
    {9, 5, " F8 - Sort files by file extension."},
    {10, 5, " F9 - Tag/UnTag file."},
    {11, 5, " F10 - Tag/UnTag and advance to next."},
    {12, 3, " Shifted Function Keys -------------"},
    {13, 5, " sF1 - Set archive bit on files."},
    {14, 5, " sF2 - Clear archive bit on files."},
    {15, 5, " sF3 - Hide files."},
    {16, 5, " sF4 - Un-Hide files."},
    {17, 5, " sF5 - Protect files (make ReadOnly)."},
    {18, 5, " sF6 - Un-Protect files."},
    {19, 5, " sF7 - Sort files by file size."},
    {20, 5, " sF8 - Sort files by file date."},
    {21, 5, " sF9 - Set file time and date."},
    {22, 5, " sF10 - Enter file mask."},
};

// Page 2 fills rows 2 to 17. For example, row 3's text " Ctrl-L - " is ten characters wide, so its
// second part at offset 10 starts right after it.
constexpr HelpLine ControlKeys[] = {
    {2, 3, " Ctrl-A \\ .ARC/.ZIP/.LZH/.PAK submenu:"},
    {3, 3, " Ctrl-L - ", 10, "Add, Extract, Verbose List."},
    {4, 3, " Ctrl-Z / ", 10, "Zoom, Delete, Show."},
    {5, 3, " Ctrl-B - Backup files."},
    {6, 3, "  Alt-C - Copy file to new file name."},
    {7, 3,
     " Ctrl-D - Toggle display CGA\x1D"
     "EGA/VGA."},
    {8, 3, " Ctrl-E - Alt Execute:", 23, "F10=cur. file."},
    {9, 3, " Ctrl-P - Printer submenu:", 27, "Print dir."},
    {10, 3, " Ctrl-Q - Quit: current dir. active."},
    {11, 3, "  Alt-R - Re-display entire screen."},
    {12, 3, " Ctrl-R - Re-display current dir."},
    {13, 3, "  Alt-S - Display files un-sorted."},
    {14, 3, " Ctrl-S - Shell to DOS:", 24, "'EXIT' returns"},
    {15, 3, " Ctrl-X - XCopy.  Alt-F3/F4 - Parent."},
    {16, 3, " Alt-T - Tag dups.     G:'Goto' file."},
    {17, 3, " Alt-I - Invert tags.  I:Invert sort."},
};

// A version whose first character is 'M' marks a user-modified copy; an empty version does not.
bool UserModified() {
    std::string_view v = panes::settings.version.view();
    return !v.empty() && v[0] == 'M';
}

// The title drops that marker, so a version "Mx" shows as "x".
std::string VersionTitle() {
    std::string_view v = panes::settings.version.view();
    if (!v.empty() && v[0] == 'M') v.remove_prefix(1);
    return std::string(v);
}

// Taking the array by reference lets both tables pass with their sizes.
template <size_t N> void DrawLines(const HelpLine (&lines)[N], int c) {
    for (const HelpLine& l : lines) {
        scr::WriteAt(c, l.row, Slot(l.slot), l.text);
        if (l.second) scr::WriteAt(c + l.secondColumn, l.row, Slot(5), l.second);
    }
}

// Any page other than 1 draws page 2. The panel is cleared first; title and key hint are centred
// in 38 columns on row 1 and on the row above the prompt row.
void DrawPage(int page) {
    const int c = TreeColumn();
    const int r = scr::promptRow;
    DrawSidePanel();
    if (page == 1) {
        scr::WriteAt(c, 1, Slot(9), scr::Centre(VersionTitle() + " - FUNCTION KEYS", 38));
        scr::WriteAt(c, r - 1, Slot(9),
                     scr::Centre("<N> or <H> - next help \xF9 <ESC> - end ", 38));
        DrawLines(FunctionKeys, c);
    } else {
        scr::WriteAt(c, 1, Slot(9), scr::Centre(VersionTitle() + " - CONTROL and ALT KEYS", 38));
        scr::WriteAt(c, r - 1, Slot(9),
                     scr::Centre("<P> or <H> - prev help \xF9 <ESC> - end ", 38));
        DrawLines(ControlKeys, c);
        // Row 18 is always written, either with the notice or a blank in slot 5.
        if (UserModified())
            scr::WriteAt(c, 18, Slot(4), scr::Centre("This copy has been user-modified.", 38));
        else
            scr::WriteAt(c, 18, Slot(5), " ");
    }
}

} // namespace

// The screen is saved before the first page and restored only after the loop ends, whichever key
// ends it.
void ShowHelp(uint8_t& key) {
    scr::SaveScreen();
    int page = 1, drawn = 1;
    DrawPage(page);
    for (;;) {
        const uint16_t k = scr::ReadKeyWord();
        uint8_t ch = uint8_t(std::toupper(k & 0xFF));
        // Extended keys with a zero low byte and a high byte of 0xE9 or above are treated as mouse
        // buttons.
        const bool button = (k & 0xFF) == 0 && (k >> 8) >= 0xE9;
        // With the mouse on, a left click pages on like N and any other extended key closes help
        // like Esc; without it, other extended keys close help with 0.
        if (scr::mouseActive) {
            if (k == con::MouseLeft)
                ch = 'N';
            else if (ch == 0)
                ch = 27;
        } else if (button) {
            continue; // no mouse in use: a stray button means nothing
        }
        if (ch == 'H' || ch == 'N') {
            // 3 - page swaps 1 and 2, so H and N both flip the page.
            page = 3 - page;
        } else if (ch == 'P') {
            page = 1;
        } else {
            // Esc becomes 'h'; any other key goes back upper-cased.
            key = ch == 27 ? uint8_t('h') : ch;
            break;
        }
        // Redraws only on a change, so P on page 1 leaves the screen as it is.
        if (page != drawn) {
            DrawPage(page);
            drawn = page;
        }
    }
    scr::RestoreScreen();
}

} // namespace tree
