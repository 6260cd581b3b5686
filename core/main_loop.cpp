// The main loop: input with hover switching, the command pair, the rewrite
// chain, the code table, the bottom menu and the commands that run inline
// (cursor movement, tagging, sorting, redisplay, Goto, Quit).
#include <algorithm>
#include <cctype>
#include <string>

#include "core/core.h"
#include "fileops/fileops.h"
#include "panes/panes.h"
#include "platform/dos/dos.h"
#include "screen/screen.h"

namespace core {

namespace {
using scr::R;
using scr::Slot;

using panes::ActivePane;
using panes::pane;
using panes::view;

// Keys of the pair (characters) and scan codes the loop knows by name.
using namespace con::keychar;
using namespace con::scancode;

// Bottom-menu item numbers used by number: 7 is the item Enter on an EXE, COM or BAT file runs
// (rewrite 11), and 11 is the last item, the one that asks before quitting.
constexpr int ItemExec = 7;
constexpr int ItemQuit = 11;

con::Console& Con() {
    return con::Current();
}

// A pair with no character and only a code, the shape an extended key has; the rewrite chain uses
// it to turn a typed character into a code-table command, e.g. '+' becomes F10.
KeyPair Extended(uint8_t code) {
    return KeyPair{0, code};
}

// Entries are indexed from 1, so an empty pane or a cursor of 0 (or past count) gives no current
// entry.
bool HasCurrent() {
    const panes::Pane& p = ActivePane();
    return p.count > 0 && p.cursor >= 1 && p.cursor <= p.count;
}
const panes::FileEntry* Current() {
    return HasCurrent() ? &ActivePane()[ActivePane().cursor] : nullptr;
}
// Kind "0" counts as a directory throughout this file: tagging refuses it, inversion skips it and
// TagAll counts the leading ones. False when there is no current entry.
bool CurrentIsDirectory() {
    const panes::FileEntry* e = Current();
    return e && e->kind.view() == "0";
}
// The extension is compared exactly, with no case folding; false when there is no current entry.
bool CurrentExtIn(std::initializer_list<std::string_view> exts) {
    const panes::FileEntry* e = Current();
    if (!e) return false;
    return std::find(exts.begin(), exts.end(), e->ext.view()) != exts.end();
}

// Position of a letter among the menu's key letters (1..11), 0 when none.
int MenuLetterItem(uint8_t key) {
    // A key with no character never selects a menu item.
    if (key == 0) return 0;
    std::string_view letters = panes::settings.keyLetters.view();
    size_t at = letters.find(static_cast<char>(key));
    // The offset in the letters gives the item: a letter at offset 0 selects item 1, one at offset
    // 10 selects item 11.
    return at == std::string_view::npos ? 0 : int(at) + 1;
}

void Message(std::string_view text) {
    scr::ShowMessage(text);
}

// The pointer goes where the keyboard user's eyes are, so that hovering does
// not switch the pane back at once.
void PointerToActivePane(bool keepListRow) {
    con::Console& con = Con();
    int row = con.PointerRow();
    // The row is kept only inside the list rows 3 to R()-2; from anywhere else the pointer goes to
    // row 3. Columns 1 and 41 lie just outside HoverSwitch's ranges (2–39 and 42–80), so parking
    // there cannot trigger a switch.
    if (!keepListRow || row < 3 || row > R() - 2) row = 3;
    con.MovePointer(view.activeSide == 2 ? 41 : 1, row);
}

// The bar is cleared while the old side is still active and drawn after the change, so each pane's
// own cursor row is repainted.
void SwitchSide(int side) {
    panes::ClearCursor();
    view.activeSide = static_cast<int16_t>(side);
    panes::DrawCursor();
}

// ---- Cursor movement -----------------------------------------------------------

void MoveCursor(uint8_t code) {
    panes::Pane& p = ActivePane();
    if (p.count == 0) return;
    // The distance from the window's first row to its last: with R()=25 the page is 20, so a full
    // window shows entries top..top+20.
    const int page = R() - 5;
    switch (code) {
    case ScanUp:
        p.cursor = static_cast<int16_t>(std::max(1, p.cursor - 1));
        // Up scrolls only when the cursor leaves the window at the top; the redraw then starts the
        // window at the new cursor.
        if (p.cursor < p.top) {
            p.top = p.cursor;
            panes::DrawList(p.top, p.top + page);
        }
        break;
    case ScanDown:
        p.cursor = static_cast<int16_t>(std::min<int>(p.count, p.cursor + 1));
        // DrawList may adjust bottom, so the cursor is set from bottom again after the redraw.
        if (p.cursor > p.bottom) {
            p.bottom = p.cursor;
            panes::DrawList(p.bottom - page, p.bottom);
            p.cursor = p.bottom;
        }
        break;
    case ScanPgUp:
        p.top = static_cast<int16_t>(p.top - page);
        p.cursor = static_cast<int16_t>(p.cursor - page);
        // Paging past the start pins the window and the cursor to entry 1: top 10 with page 20
        // gives -10, so both become 1.
        if (p.top < 1) p.top = p.cursor = 1;
        panes::DrawList(p.top, p.top + page);
        break;
    case ScanPgDn:
        p.bottom = static_cast<int16_t>(p.bottom + page);
        p.cursor = static_cast<int16_t>(p.cursor + page);
        // Paging past the end pins both to the last entry: count 30, bottom 25, page 20 gives 45,
        // so both become 30 and the window is 10..30.
        if (p.bottom > p.count) p.bottom = p.cursor = static_cast<int16_t>(p.count);
        panes::DrawList(p.bottom - page, p.bottom);
        break;
    case ScanHome:
        // Home and End stay within the visible window, so no redraw is needed.
        p.cursor = p.top;
        break;
    case ScanEnd:
        p.cursor = p.bottom;
        break;
    case ScanCtrlHome:
        // R()-4 is 1 + page, so this draws the first full window.
        panes::DrawList(1, R() - 4);
        p.cursor = 1;
        break;
    case ScanCtrlEnd:
        p.bottom = p.cursor = static_cast<int16_t>(p.count);
        panes::DrawList(p.count - page, p.count);
        break;
    default:
        break;
    }
    // DrawList keeps bottom within the list; the cursor follows it there.
    p.cursor = static_cast<int16_t>(std::clamp<int>(p.cursor, 1, p.count));
}

// ---- Tagging ---------------------------------------------------------------------

void RedrawPage() {
    // Repaints the visible window from top and refreshes the tag totals after a bulk change of
    // marks.
    panes::Pane& p = ActivePane();
    panes::DrawList(p.top, p.top + R() - 5);
    panes::UpdateTagTotals(view.activeSide);
}

// thenDown gives the F10 and '+' behaviour (toggle, then step down); F9 and '-' toggle in place.
void ToggleTag(bool thenDown) {
    if (!HasCurrent()) return;
    if (CurrentIsDirectory()) {
        Message("Can't mark a directory...");
        return;
    }
    panes::FileEntry& e = ActivePane()[ActivePane().cursor];
    // Any non-zero mark counts as tagged and becomes 0; untagged becomes 1.
    e.tagged = e.tagged ? 0 : 1;
    panes::ClearCursor(); // the row shows its new mark once the bar leaves it
    if (thenDown) MoveCursor(ScanDown);
    panes::UpdateTagTotals(view.activeSide);
}

// Flips every entry whose kind is not "0", so inversion never tags a directory, matching
// ToggleTag's refusal.
void InvertTags() {
    panes::Pane& p = ActivePane();
    for (int i = 1; i <= p.count; ++i)
        if (p[i].kind.view() != "0") p[i].tagged = p[i].tagged ? 0 : 1;
    RedrawPage();
}

// Clears every mark, directories included; this is menu item 1.
void UnTagAll() {
    panes::Pane& p = ActivePane();
    for (int i = 1; i <= p.count; ++i)
        p[i].tagged = 0;
    RedrawPage();
}

void TagAll() {
    panes::Pane& p = ActivePane();
    int dirs = 0;
    // Only the leading run of directory entries is counted: 3 leading directories among 15 entries
    // gives "Tag all 12 files".
    while (dirs < p.count && p[dirs + 1].kind.view() == "0")
        ++dirs;
    // No prompt when the pane is empty or holds only leading directories.
    if (p.count <= dirs) return;
    scr::WriteAt(1, R(), Slot(1),
                 scr::Centre("Tag all " + std::to_string(p.count - dirs) + " files in " +
                                 p.path.str() + "?  Y/[N]",
                             80));
    // The default answer is No, so only an explicit yes tags anything.
    if (!scr::AskYesNo(false)) return;
    scr::ClearPromptRow();
    // Here a directory is recognised by its size column showing the settings' directory text, not
    // by its kind.
    for (int i = 1; i <= p.count; ++i)
        if (p[i].sizeText.view() != panes::settings.dirText.view()) p[i].tagged = 1;
    RedrawPage();
}

// ---- Sorting, redisplay, Goto ----------------------------------------------------

struct Place {
    // Name and extension are held as strings so the entry can be found again after sorting or
    // re-reading replaces the list.
    std::string name, ext;
};
// Empty name and extension when there is no current entry.
Place CurrentPlace() {
    const panes::FileEntry* e = Current();
    return e ? Place{e->name.str(), e->ext.str()} : Place{};
}

void SortCommand(uint8_t code) {
    // The active pane's directory must be reachable; otherwise DriveCheck has shown its message
    // and nothing changes.
    if (!DriveCheck()) return;
    const Place place = CurrentPlace();
    panes::Pane& p = ActivePane();
    // Alt+S clears the sort key and re-reads the directory instead of sorting.
    if (code == ScanAltS) {
        view.sortKey = panes::Unsorted;
        panes::ReadPane(p.path[0], view.activeSide);
    } else {
        // F7 sorts by name, F8 by extension, Shift+F7 by size; the only other code routed here,
        // Shift+F8, sorts by date.
        view.sortKey = code == ScanF7        ? panes::ByName
                       : code == ScanF8      ? panes::ByExtension
                       : code == ScanShiftF7 ? panes::BySize
                                             : panes::ByDate;
        panes::SortPane(view.activeSide, 1, p.count);
        // Reversal follows every sort while the flag is set, so the inverted order survives a
        // change of key.
        if (view.invertSort) panes::ReverseFiles();
    }
    // The cursor returns to the entry it was on before the list was reordered.
    panes::LocateEntry(place.name, place.ext, false);
}

void Redisplay(bool switchRows) {
    const int side = view.activeSide;
    const Place place = CurrentPlace();
    // Only Ctrl+D changes the screen height; the prompt row and mouse are set up again because
    // both depend on the row count. Alt+R only redraws.
    if (switchRows) {
        // Each Ctrl+D flips the height: with R()=25 tall mode is asked for, with R()=50 normal
        // mode.
        Con().SetTallMode(R() < 42);
        scr::promptRow = Con().Rows() - 1;
        SetupMouse();
    }
    panes::RefreshScreen();
    // The side saved before the refresh is set back; an empty pane just gets its bar drawn.
    if (pane[side].count > 0) {
        view.activeSide = static_cast<int16_t>(side);
        panes::LocateEntry(place.name, place.ext, true);
    } else {
        panes::DrawCursor();
    }
}

// One key is read; its low byte, upper-cased, picks the letter, so an extended key or punctuation
// jumps nowhere. The prompt names extension or name to suit the sort key.
void Goto() {
    scr::WriteAt(1, R(), Slot(5),
                 scr::Centre(view.sortKey == panes::ByExtension
                                 ? "Goto: Press first letter of the file EXTENSION to jump to..."
                                 : "Goto: Press first letter of the file NAME to jump to...",
                             79));
    const uint16_t k = scr::ReadKeyWord();
    const int c = std::toupper(k & 0xFF);
    if (std::isalnum(c)) panes::GotoLetter(static_cast<char>(c), true);
    // The menu is redrawn in every case, which wipes the prompt.
    panes::DrawBottomMenu(1);
}

// ---- Quit ------------------------------------------------------------------------

bool ConfirmQuit() {
    // With the qexit default off, quitting needs no confirmation.
    if (!defaults.qexit) return true;
    panes::DrawBottomMenu(ItemQuit);
    // The screen under the box is saved and restored, so the box leaves no trace whichever answer
    // is given.
    scr::SaveScreen();
    const std::string line(40, '\xC4');
    scr::WriteAt(19, 8, Slot(1), "\xDA" + line + "\xBF");
    scr::WriteAt(19, 9, Slot(1), "\xB3  Quit Zelmar and return to DOS?  [Y]/N \xB3");
    scr::WriteAt(19, 10, Slot(1), "\xC0" + line + "\xD9");
    const bool yes = scr::AskYesNo(true);
    scr::RestoreScreen();
    // A No puts the menu selection back on item 1.
    if (!yes) view.menuItem = 1;
    return yes;
}

// ---- The code table -----------------------------------------------------------------

// Runs the command of a code of the table.
void RunCode(const KeyPair& pair) {
    // Each case returns at once; MainLoop clears the bar before this call and draws it after.
    const uint8_t code = pair.code;
    switch (code) {
    case ScanF1:
        MakeSubdirectory();
        return;
    case ScanF2:
        RemoveSubdirectory();
        return;
    case ScanF3:
    case ScanF4:
    case ScanAltF3:
    case ScanAltF4:
        ShowDirectory(code);
        return;
    case ScanF5:
    case ScanF6:
        // F5 changes the left pane, F6 the right; the second argument is false only when the pair
        // came from Ctrl+R, which rewrite 26 gives F5 or F6 by side.
        panes::ChangePaneDirectory(code == ScanF5 ? 1 : 2, pair.key != KeyCtrlR);
        return;
    case ScanF7:
    case ScanF8:
    case ScanShiftF7:
    case ScanShiftF8:
    case ScanAltS:
        SortCommand(code);
        return;
    case ScanF9:
        ToggleTag(false);
        return;
    case ScanF10:
        ToggleTag(true);
        return;
    // Shift+F9 and the Shift+F1..Shift+F6 range are refused at the novice level.
    case ScanShiftF9:
        if (view.noviceMode)
            NoviceRefusal();
        else
            TimeStampCommand();
        return;
    case ScanShiftF10:
        FileMaskCommand();
        return;
    case ScanAltT:
        // Tagging duplicates needs a second pane; with none, nothing happens.
        if (!pane[2].path.empty()) {
            TagDuplicatesCommand();
            panes::DrawBottomMenu(view.menuItem);
        }
        return;
    case ScanAltI:
        InvertTags();
        return;
    case ScanAltC:
        if (!CurrentIsDirectory()) {
            panes::Pane& p = ActivePane();
            // Name and extension are saved before the copy because the pane is re-read afterwards
            // and the cursor is then put back on the source by name.
            const std::string name = p[p.cursor].name.str(), ext = p[p.cursor].ext.str();
            fileops::CopyToNewName();
            panes::ReadPane(p.path[0], view.activeSide);
            panes::LocateEntry(name, ext, true);
        }
        return;
    case ScanUp:
    case ScanDown:
    case ScanPgUp:
    case ScanPgDn:
    case ScanHome:
    case ScanEnd:
    case ScanCtrlHome:
    case ScanCtrlEnd:
        MoveCursor(code);
        return;
    case ScanLeft:
        // Left and Right switch sides only when the target pane has a path; MainLoop's clear and
        // redraw around RunCode move the bar.
        if (view.activeSide == 2 && !pane[1].path.empty()) view.activeSide = 1;
        return;
    case ScanRight:
        if (view.activeSide == 1 && !pane[2].path.empty()) view.activeSide = 2;
        return;
    default:
        // Any code in this range goes to the attribute command with the code itself, so which
        // Shift key was pressed is passed on.
        if (code >= ScanShiftF1 && code <= ScanShiftF6) {
            if (view.noviceMode)
                NoviceRefusal();
            else
                AttributeCommand(code);
            return;
        }
        return;
    }
}

bool InCodeTable(const KeyPair& pair) {
    static constexpr uint8_t Codes[] = {
        ScanF1,   ScanF2,   ScanF3,       ScanF4,      ScanAltF3,    ScanAltF4,
        ScanF5,   ScanF6,   ScanF7,       ScanF8,      ScanShiftF7,  ScanShiftF8,
        ScanAltS, ScanF9,   ScanF10,      84,          85,           86,
        87,       88,       89,           ScanShiftF9, ScanShiftF10, ScanAltT,
        ScanAltI, ScanAltC, ScanUp,       ScanDown,    ScanPgUp,     ScanPgDn,
        ScanHome, ScanEnd,  ScanCtrlHome, ScanCtrlEnd, ScanLeft,     ScanRight,
    };
    // Only pairs with no character, or Ctrl+R, can be code-table commands; a typed character whose
    // code happened to match is not one.
    if (pair.key != 0 && pair.key != KeyCtrlR) return false;
    return std::find(std::begin(Codes), std::end(Codes), pair.code) != std::end(Codes);
}

// Codes after which the keyboard user may be looking at another pane; MainLoop then moves the
// pointer to that pane's first column so hovering does not switch back.
bool MovesPointerAfter(uint8_t code) {
    switch (code) {
    case ScanF3:
    case ScanF4:
    case ScanF5:
    case ScanF6:
    case ScanLeft:
    case ScanRight:
    case ScanAltF3:
    case ScanAltF4:
        return true;
    default:
        return false;
    }
}

// ---- The rewrite chain ----------------------------------------------------------------

enum class Next { Go, EndTurn, Quit };

void TitleLine() {
    std::string_view version = defaults.version.view();
    // A leading 'M' in the version text is dropped; an empty version leaves only the name.
    if (!version.empty() && version[0] == 'M') version.remove_prefix(1);
    std::string title = "ZELMAR " + std::string(version);
    // Padded to 80 characters so the title covers the whole row.
    title.resize(80, ' ');
    scr::WriteAt(1, R(), Slot(5), title);
    scr::ClearBottomRow();
}

// Menu item `item` run from the chain (rewrites 11 and 13): the same as the
// bottom-menu step.
Next RunItemNow(int item) {
    view.menuItem = static_cast<int16_t>(item);
    // True from RunMenuItem means a confirmed quit; otherwise RunMenuItem has already redrawn the
    // menu and bar, so the turn just ends.
    if (RunMenuItem(item)) return Next::Quit;
    return Next::EndTurn;
}

// The numbered rewrites run in order on c, which is changed in place; each may act and end the
// turn, or replace the pair for later steps and the code table. Order matters: Enter on a ZIP file
// is tried as archive zoom (9) before it becomes F3 or F4 (12).
Next Rewrite(KeyPair& c) {
    // '/' opens the pull-down menu; with no choice made the turn ends, otherwise the chain goes on
    // with c.
    if (c.key == '/') { // 1
        TitleLine();
        const bool chosen = PullDownMenu(c);
        panes::DrawBottomMenu(1);
        if (!chosen) return Next::EndTurn;
    }
    // '+' becomes F10 (tag, then step down) and '-' becomes F9 (tag in place).
    if (c.key == '+') c = Extended(ScanF10); // 2
    if (c.key == '-') c = Extended(ScanF9);  // 3
    if (c.key == 'H') {                      // 4
        // The key that ended help runs through the later rewrites; its code is ' ' for a character
        // and 0 when none came back.
        c.key = HelpScreens();
        c.code = c.key ? ' ' : 0;
        // What ended the help goes on as typed; only letters were upper-cased
        // when they came from the keyboard, and "h" stays as it is.
    }
    // 'I' flips the inverted-sort flag and reverses the list at once; later sorts then keep
    // applying the flag.
    if (c.key == 'I') { // 5
        view.invertSort = view.invertSort ? 0 : 1;
        panes::ReverseFiles();
    }
    if (c.key == 'G') { // 6
        Goto();
        return Next::EndTurn;
    }
    // 'S' needs a current entry that is not a directory, while 'F' always goes through; both pass
    // the letter to LinkAction.
    if ((c.key == 'S' && HasCurrent() && !CurrentIsDirectory()) || c.key == 'F') { // 7
        LinkAction(static_cast<char>(c.key));
        return Next::EndTurn;
    }
    // On a confirmed quit the process directory becomes the active pane's path, whereas menu item
    // 11 returns to the start directory.
    if (c.key == KeyCtrlQ) { // 8
        if (ConfirmQuit()) {
            panes::ChangeDirectory(ActivePane().path.view());
            return Next::Quit;
        }
        panes::DrawBottomMenu(1);
        panes::DrawCursor();
        return Next::EndTurn;
    }
    // False from the zoom ends the turn after the mouse is set up again; true lets Enter go on to
    // step 12, where it becomes F3 or F4.
    if (c.key == KeyEnter && CurrentExtIn({"ARC", "PAK", "LZH", "ARJ", "ZIP"})) { // 9
        if (!ArchiveZoom(c)) {
            SetupMouse();
            return Next::EndTurn;
        }
    }
    // Ctrl+A, Z, J and L open the archive menu after the drive check; as with zoom, only a true
    // result lets the pair go on.
    if (c.key == KeyCtrlA || c.key == KeyCtrlZ || c.key == KeyCtrlJ || c.key == KeyCtrlL) { // 10
        if (!DriveCheck()) return Next::EndTurn;
        if (!ArchiveMenu(c)) {
            SetupMouse();
            return Next::EndTurn;
        }
    }
    // Enter on an executable runs the Exec item at once instead of showing it.
    if (c.key == KeyEnter && CurrentExtIn({"EXE", "COM", "BAT"})) // 11
        return RunItemNow(ItemExec);
    // Any other Enter becomes the show-directory code for the active side: F3 on the left, F4 on
    // the right.
    if (c.key == KeyEnter) // 12
        c = Extended(view.activeSide == 1 ? ScanF3 : ScanF4);
    // 'X' runs whichever menu item is selected.
    if (c.key == 'X') return RunItemNow(view.menuItem);                           // 13
    // '.' picks Alt+F3 or Alt+F4 by side; '<' and '>' choose left or right whatever the side.
    if (c.key == '.') c = Extended(view.activeSide == 1 ? ScanAltF3 : ScanAltF4); // 14
    if (c.key == '<') c = Extended(ScanAltF3);                                    // 15
    if (c.key == '>') c = Extended(ScanAltF4);                                    // 16
    if (c.key == KeyCtrlB) {                                                      // 17
        BackupTagged();
        panes::DrawBottomMenu(1);
    }
    if (c.key == KeyCtrlE) DosPromptLine(); // 18
    if (c.key == KeyCtrlS) {                // 19
        if (view.noviceMode)
            NoviceRefusal();
        else
            DosShell();
    }
    // Ctrl+X needs a second pane and XCOPY.EXE on the path; after the copy the pair becomes Alt+R,
    // so step 24 redraws the screen.
    if (c.key == KeyCtrlX && !pane[2].path.empty()) { // 20
        std::string xcopy;
        if (dos::FindOnPath("XCOPY.EXE", xcopy)) {
            XcopyCommand();
            c = Extended(ScanAltR);
        }
    }
    // A space becomes Tab, which steps the menu selection forward.
    if (c.key == ' ') c.key = KeyTab;                                       // 21
    // Esc and Alt+X go on as the letter 'Q'.
    if (c.key == KeyEsc || (c.key == 0 && c.code == ScanAltX)) c.key = 'Q'; // 22
    // Shift+Tab's code becomes the Shift+Tab character, so MainLoop can step the selection back.
    if (c.key == 0 && c.code == ScanShiftTab) c.key = KeyShiftTab;          // 23
    // Ctrl+D changes height except in mono mode; Alt+R, typed or produced by step 20, only
    // redraws.
    if ((c.key == KeyCtrlD && scr::VideoMode() != ModeMono) ||
        (c.key == 0 && c.code == ScanAltR)) // 24
        Redisplay(c.key == KeyCtrlD);
    // Every key that neither selects nor steps the menu gets the menu redrawn with item 1; the
    // keys that do are drawn later by MainLoop.
    if (!MenuLetterItem(c.key) && c.key != KeyCtrlB && c.key != KeyTab && c.key != KeyEnter &&
        c.key != KeyShiftTab && c.key != ' ') // 25
        panes::DrawBottomMenu(1);
    // Ctrl+R keeps its character but gets code F5 or F6 by side, the one character pair
    // InCodeTable accepts.
    if (c.key == KeyCtrlR) c.code = view.activeSide == 1 ? ScanF5 : ScanF6; // 26
    return Next::Go;
}

// ---- Input ------------------------------------------------------------------------------

struct Input {
    // The console's key word, with the character in the low byte and the code in the high byte;
    // fromKeyboard is false for mouse button words.
    uint16_t word = 0;
    bool fromKeyboard = true;
};

bool IsButton(uint16_t word) {
    // Mouse buttons arrive as words with no character and a code from 0xE9 to 0xEF.
    const uint8_t scan = word >> 8;
    return (word & 0xFF) == 0 && scan >= 0xE9 && scan <= 0xEF;
}

void HoverSwitch(int x, int y) {
    // Hovering acts only from row 2 down to R()-R()/5-2; with 25 rows that ends at 25-5-2=18.
    if (y < 2 || y > R() - R() / 5 - 2) return;
    int side = 0;
    // A switch only goes toward the other side, and only if that pane has a path; columns 1, 40
    // and 41 never switch.
    if (x >= 2 && x <= 39 && view.activeSide == 2 && !pane[1].path.empty()) side = 1;
    if (x >= 42 && x <= 80 && view.activeSide == 1 && !pane[2].path.empty()) side = 2;
    if (!side) return;
    // The pointer is hidden while the bars are repainted.
    Con().HidePointer();
    SwitchSide(side);
    Con().ShowPointer();
}

// A press on the scroll bars and the two arrow rows acts at once (a drag or
// a held repeat); elsewhere a click is taken on release.
bool PressActsAtOnce(int x, int y) {
    return y == R() - 1 || y == 2 || (y >= 3 && y <= R() - 2 && (x == 40 || x == 80));
}

Input WaitForInput() {
    con::Console& con = Con();
    // Mouse behaviour and hover are set again before each wait, and the loop repeats whenever
    // WaitInput returns false.
    for (;;) {
        if (scr::mouseActive) {
            con.SetClickOnRelease(true);
            con.SetPressAtOnce(PressActsAtOnce);
            HoverSwitch(con.PointerColumn(), con.PointerRow());
        }
        if (con.WaitInput(-1)) break;
    }
    Input in;
    in.word = con.ReadKey();
    // Any word that is not a button counts as keyboard input; the pointer is then moved onto the
    // active pane, keeping its row when that row is inside the list.
    in.fromKeyboard = !IsButton(in.word);
    if (in.fromKeyboard && scr::mouseActive) PointerToActivePane(true);
    return in;
}

} // namespace

// The character is upper-cased, so 'h' arrives as 'H'; a character pair gets code ' ', and a word
// with no character keeps its high byte: 0x3B00 gives key 0, code 0x3B.
KeyPair PairOf(uint16_t word) {
    KeyPair p;
    p.key = static_cast<uint8_t>(std::toupper(word & 0xFF));
    p.code = p.key ? ' ' : static_cast<uint8_t>(word >> 8);
    return p;
}

void NoviceRefusal() {
    scr::Beep();
    scr::WriteAt(1, R(), Slot(1),
                 scr::Centre("Sorry... that feature not available at the ZELMAR Novice user "
                             "level.... ",
                             80));
    // The refusal stays on the prompt row for Delay(2000), then the menu is redrawn over it.
    scr::Delay(2000);
    panes::DrawBottomMenu(1);
}

// Changing into the active pane's directory also tests that its drive responds; on success the
// process is left in that directory.
bool DriveCheck() {
    if (panes::ChangeDirectory(ActivePane().path.view())) return true;
    panes::ShowDriveNotResponding();
    return false;
}

// Returns true only for a confirmed quit; every other path resets the selection to item 1 and
// redraws the menu and bar.
bool RunMenuItem(int item) {
    switch (item) {
    case 1:
        UnTagAll();
        break;
    case 2:
        fileops::CopyItem();
        break;
    case 3:
        MoveCommand();
        break;
    case 4: {
        // A change in reads shows the delete re-read the pane, so the inverted order is applied
        // again.
        const int32_t reads = ActivePane().reads;
        fileops::DeleteCommand();
        if (view.invertSort && ActivePane().reads != reads) panes::ReverseFiles();
    } break;
    case 5:
        TagAll();
        break;
    case 6:
        RenameCommand();
        break;
    case 7:
        ExecCommand();
        break;
    case 8:
        PickCommand();
        break;
    case 9:
        LinkMenu();
        break;
    case 10:
        VolumeCommand();
        break;
    case ItemQuit:
        if (ConfirmQuit()) {
            if (!panes::ChangeDirectory(start.startDir.view()))
                panes::ChangeDirectory(start.startDir.view().substr(0, 3));
            return true;
        }
        break;
    default:
        break;
    }
    view.menuItem = 1;
    panes::DrawBottomMenu(1);
    panes::DrawCursor();
    return false;
}

void MainLoop() {
    con::Console& con = Con();
    view.menuItem = 1;
    panes::DrawCursor();
    for (;;) {
        // The scroll bar is redrawn only when no key is waiting.
        if (!con.KeyPressed()) panes::DrawScrollBar();
        if (scr::mouseActive) con.ShowPointer();
        const Input in = WaitForInput();
        // The pointer stays hidden while the turn draws.
        if (scr::mouseActive) con.HidePointer();

        KeyPair c = PairOf(in.word);
        // Every pair without a character, extended keys included, goes through MouseOnScreen with
        // the pointer position; a result of 0,0 skips the turn.
        if (c.key == 0) {
            auto mapped = panes::MouseOnScreen(in.word, con.PointerColumn(), con.PointerRow());
            c = KeyPair{mapped.first, mapped.second};
            if (c.key == 0 && c.code == 0) continue;
        }

        const Next next = Rewrite(c);
        if (next == Next::Quit) return;
        if (next == Next::EndTurn) continue;

        // Clearing and redrawing around the command keeps the bar right when the side or list
        // changes.
        if (InCodeTable(c)) {
            panes::ClearCursor();
            RunCode(c);
            panes::DrawCursor();
            // After keyboard commands that may change pane, the pointer moves to the active side's
            // first column, keeping its row.
            if (in.fromKeyboard && scr::mouseActive && MovesPointerAfter(c.code))
                con.MovePointer(view.activeSide == 2 ? 41 : 1, con.PointerRow());
        }

        // Only Tab, Enter, Shift+Tab, Ctrl+P and menu letters go on to the menu; every other pair
        // ends the turn here.
        const int letterItem = MenuLetterItem(c.key);
        if (c.key != KeyTab && c.key != KeyEnter && c.key != KeyShiftTab && c.key != KeyCtrlP &&
            !letterItem)
            continue;
        if (c.key == KeyCtrlP) PrinterMenu();
        if (letterItem) view.menuItem = static_cast<int16_t>(letterItem);
        // Tab cycles 1..11: 5 % 11 + 1 = 6, and 11 % 11 + 1 = 1.
        if (c.key == KeyTab) view.menuItem = static_cast<int16_t>(view.menuItem % 11 + 1);
        // Shift+Tab steps back, with 1 wrapping to 11.
        if (c.key == KeyShiftTab)
            view.menuItem = static_cast<int16_t>(view.menuItem == 1 ? 11 : view.menuItem - 1);
        if (c.key == KeyTab || c.key == KeyShiftTab || c.key == KeyCtrlP) {
            panes::DrawBottomMenu(view.menuItem);
            panes::DrawCursor();
        }
        // Only a menu letter or Enter runs the selected item; Tab, Shift+Tab and Ctrl+P stop after
        // redrawing.
        if (!letterItem && c.key != KeyEnter) continue;

        // True from RunMenuItem is a confirmed quit and ends the loop.
        if (RunMenuItem(view.menuItem)) return;
    }
}

} // namespace core
