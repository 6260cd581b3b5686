// The tree screen: the side panel, the page of the tree with its highlight,
// the keys and mouse actions that move through it, and the printed tree.
#include <algorithm>
#include <cctype>

#include "panes/panes.h"
#include "platform/console/console.h"
#include "platform/printer/printer.h"
#include "tree/tree.h"

namespace tree {

namespace {
using scr::R;
using scr::Slot;

using panes::view;

con::Console& Con() {
    return con::Current();
}

// Rows 2 to R - 2 show the tree.
int PageRows() {
    return R() - 3;
}

// Where the user is in the tree.
struct TreeView {
    int first = 1; // entry shown on row 2
    int hi = 1;    // highlighted entry
};

int LastShown(const TreeView& v) {
    return std::min<int>(v.first + PageRows() - 1, table.treeCount);
}

bool IsActivePath(int i) {
    return EntryPath(table[i]) == panes::ActivePane().path.view();
}

uint8_t RowColour(int i) {
    return IsActivePath(i) ? Slot(1) : Slot(5);
}

void DrawRow(int i, int row) {
    std::string text = TreeRowText(i);
    text.resize(38, ' ');
    scr::WriteAt(TreeColumn(), row, RowColour(i), text);
}

void DrawHighlight(const TreeView& v) {
    const int col = TreeColumn();
    const int row = v.hi - v.first + 2;
    const int i = v.hi;
    std::string prefix, name;
    if (i == 1) {
        name = std::string(EntryPath(table[i]));
    } else {
        TreeLineText t = TreeLine(table[i]);
        prefix = t.prefix;
        name = t.name;
    }
    const uint8_t plain = RowColour(i);
    scr::WriteAt(col, row, plain, "\x10" + prefix);
    const int nameCol = col + 1 + int(prefix.size());
    scr::WriteAt(nameCol, row, IsActivePath(i) ? Slot(11) : Slot(9), name);
    const int rest = col + 37 - (nameCol + int(name.size()));
    if (rest > 0)
        scr::WriteAt(nameCol + int(name.size()), row, plain, std::string(size_t(rest), ' '));
    scr::WriteAt(col + 37, row, plain, "\x11");
    scr::WriteAt(col, 1, Slot(9), scr::Centre(EntryPath(table[i]), 38).substr(0, 38));
}

void ClearHighlight(const TreeView& v) {
    DrawRow(v.hi, v.hi - v.first + 2);
}

void DrawPage(TreeView& v) {
    // The last page is always full.
    v.first = std::max(1, std::min(v.first, table.treeCount - PageRows() + 1));
    int row = 2;
    for (int i = v.first; i <= LastShown(v); ++i, ++row)
        DrawRow(i, row);
    scr::WriteAt(TreeColumn(), R() - 1, Slot(9),
                 scr::Centre("\xC0"
                             "1 \xC0"
                             "2 \xC0"
                             "3 \xC0"
                             "4 \xC0"
                             "5 \xC0"
                             "6 \xC0"
                             "7 \xC0"
                             "8    (Level)",
                             38));
}

void DrawHelpLines() {
    scr::WriteAt(1, R(), Slot(5),
                 scr::Centre("Use cursor keys to select directory.   <ESC> Abort.   <P> Print.   "
                             "<C> Clear.",
                             79));
    scr::WriteAt(1, R() + 1, Slot(5),
                 scr::Centre(view.activeSide == 1
                                 ? "Press \x11\xC4 to move tree to left side, \x11\xC4\xD9 to "
                                   "display selected dir on left."
                                 : "Press \xC4\x10 to move tree to right side, \x11\xC4\xD9 to "
                                   "display selected dir on right.",
                             79));
}

void DrawAll(TreeView& v) {
    DrawPage(v);
    DrawHighlight(v);
    DrawHelpLines();
}

// The columns of the half the tree is in.
bool InTreeHalf(int column) {
    return column >= TreeColumn() && column <= TreeColumn() + 37;
}
bool InOtherHalf(int column) {
    const int other = TreeColumn() == 2 ? 42 : 2;
    return column >= other && column <= other + 37;
}

// While the user moves the mouse, the highlight follows the pointer.
void FollowPointer(TreeView& v) {
    const int column = Con().PointerColumn(), row = Con().PointerRow();
    if (row < 2 || row > R() - 2 || !InTreeHalf(column)) return;
    const int i = v.first + row - 2;
    if (i > LastShown(v) || i == v.hi) return;
    ClearHighlight(v);
    v.hi = i;
    DrawHighlight(v);
}

uint16_t WaitKey(TreeView& v) {
    for (;;) {
        if (scr::mouseActive) {
            FollowPointer(v);
            Con().ShowPointer();
        }
        const bool ready = Con().WaitInput(-1);
        if (scr::mouseActive) Con().HidePointer();
        if (ready) break;
    }
    uint16_t k = scr::ReadKeyWord();
    // A click reaches here with the pointer where it was pressed.
    if (scr::mouseActive && (k & 0xFF) == 0 && (k >> 8) >= 0xE9) FollowPointer(v);
    return k;
}

// What a mouse button stands for on this screen, as a key; 0 for nothing.
uint16_t ClickAsKey(uint16_t button) {
    if (!scr::mouseActive) return 0;
    if (button == con::MouseRight) return con::KeyEsc;
    if (button != con::MouseLeft) return 0;
    const int column = Con().PointerColumn(), row = Con().PointerRow();
    if (row == R()) {
        if (column >= 41 && column <= 52) return con::KeyEsc;
        if (column >= 56 && column <= 65) return 'P';
        if (column >= 69 && column <= 79) return 'C';
        return 0;
    }
    if (row >= 1 && row <= R() - 1 && InOtherHalf(column))
        return TreeColumn() == 42 ? con::KeyLeft : con::KeyRight;
    if (!InTreeHalf(column)) return 0;
    if (row >= 2 && row <= R() - 2) return con::KeyEnter;
    if (row == 1) return con::KeyPgUp;
    if (row == R() - 1) return con::KeyPgDn;
    return 0;
}

enum class Outcome { Chosen, Escaped, Cleared };

// Moves the highlight to `hi`, scrolling the page by `scroll` entries when
// it leaves the page.
void MoveHighlight(TreeView& v, int hi, int scroll) {
    ClearHighlight(v);
    v.hi = std::clamp(hi, 1, int(table.treeCount));
    if (v.hi < v.first) {
        v.first = std::max(1, v.first - scroll);
        DrawPage(v);
    } else if (v.hi > LastShown(v)) {
        v.first += scroll;
        DrawPage(v);
    }
    // A large step may still miss the page it scrolled to.
    if (v.hi < v.first || v.hi > LastShown(v)) {
        v.first = std::max(1, v.hi - PageRows() + 1);
        DrawPage(v);
    }
    DrawHighlight(v);
}

void MoveTree(TreeView& v, int side) {
    scr::RestoreScreen();
    view.activeSide = int16_t(side);
    scr::SaveScreen();
    DrawSidePanel();
    DrawAll(v);
}

Outcome RunTreeKeys(TreeView& v) {
    const int page = PageRows();
    for (;;) {
        uint16_t k = WaitKey(v);
        if ((k & 0xFF) == 0 && (k >> 8) >= 0xE9) {
            k = ClickAsKey(k);
            if (k == 0) continue;
        }
        const uint8_t ch = uint8_t(k & 0xFF);
        if (ch == 13) return Outcome::Chosen;
        if (ch == 27) return Outcome::Escaped;
        if (ch == 'P' || ch == 'p') {
            PrintTree();
            continue;
        }
        if (ch == 'C' || ch == 'c') return Outcome::Cleared;
        if (ch != 0) continue;
        switch (k) {
        case con::KeyUp:
            if (v.hi > 1) MoveHighlight(v, v.hi - 1, 1);
            break;
        case con::KeyDown:
            if (v.hi < table.treeCount) MoveHighlight(v, v.hi + 1, 1);
            break;
        case con::KeyPgUp:
            if (v.hi > 1) MoveHighlight(v, v.hi - page, page);
            break;
        case con::KeyPgDn:
            if (v.hi < table.treeCount) MoveHighlight(v, v.hi + page, page);
            break;
        case con::KeyHome:
            MoveHighlight(v, v.first, 0);
            break;
        case con::KeyEnd:
            MoveHighlight(v, LastShown(v), 0);
            break;
        case con::KeyCtrlHome:
            ClearHighlight(v);
            v.first = 1;
            v.hi = 1;
            DrawPage(v);
            DrawHighlight(v);
            break;
        case con::KeyCtrlEnd:
            ClearHighlight(v);
            v.hi = table.treeCount;
            v.first = std::max(1, table.treeCount - R() + 4);
            DrawPage(v);
            DrawHighlight(v);
            break;
        case con::KeyLeft:
            if (view.activeSide == 1) MoveTree(v, 2);
            break;
        case con::KeyRight:
            if (view.activeSide == 2) MoveTree(v, 1);
            break;
        default:
            break;
        }
    }
}

// Shows the chosen directory in the active pane, unless a pane shows it
// already or DOS no longer accepts it.
void ChooseEntry(int i) {
    const std::string chosen(EntryPath(table[i]));
    const bool shown = chosen == panes::pane[1].path.view() || chosen == panes::pane[2].path.view();
    if (chosen.empty() || shown || !panes::ChangeDirectory(chosen)) {
        scr::RestoreScreen();
        return;
    }
    scr::RestoreScreen();
    panes::ReadPane(chosen[0], view.activeSide);
    panes::DrawList(1, R() - 4);
    // Every other way of showing a directory in a pane keeps the inverted order.
    if (view.invertSort) panes::ReverseFiles();
}

bool DriveIsDiskette(char d) {
    return d == 'A' || d == 'B';
}

} // namespace

int TreeColumn() {
    return view.activeSide == 2 ? 2 : 42;
}

void DrawSidePanel() {
    const std::string blank(38, ' ');
    if (view.activeSide == 2) {
        for (int row : {1, R() - 1})
            scr::WriteAt(1, row, Slot(9), std::string(39, ' ') + "\xDE");
        for (int row = 2; row <= R() - 2; ++row)
            scr::WriteAt(1, row, Slot(5), "\xDD" + blank + "\xDD");
    } else {
        for (int row : {1, R() - 1})
            scr::WriteAt(41, row, Slot(9), "\xDD" + std::string(39, ' '));
        for (int row = 2; row <= R() - 2; ++row)
            scr::WriteAt(41, row, Slot(5), "\xDE" + blank + "\xDE");
    }
}

void ShowTree(char d) {
    d = char(std::toupper(static_cast<unsigned char>(d)));
    // Moving the tree to the other half changes the active side while the
    // screen is up; the side the user came from is given back on leaving,
    // also after a Clear.
    const int16_t side = view.activeSide;
    // After Clear the drive itself is read, even if its list file could not
    // be deleted.
    bool cleared = false;
    for (;;) {
        scr::SaveScreen();
        DrawSidePanel();
        TreeView v;

        if (table.treeCount > 0) {
            const TreeEntry& root = table[1];
            const bool sameDrive = root.size() > size_t(LineColumns) && root[LineColumns] == d;
            // A diskette may have been changed since: it is always read anew.
            if (!sameDrive || treeStale || DriveIsDiskette(d)) table.Release();
        }
        if (table.treeCount == 0 && !cleared) ReadListFile(d);
        treeStale = 0;
        if (table.treeCount == 0) {
            ScanDrive(d);
            if (!DriveIsDiskette(d)) (void)WriteListFile(d);
        }
        if (table.treeCount == 0) { // not even the root entry could be held
            scr::RestoreScreen();
            view.activeSide = side;
            return;
        }

        for (int i = 1; i <= table.treeCount; ++i)
            if (IsActivePath(i)) {
                v.hi = i;
                break;
            }
        v.first = v.hi <= 10 ? 1 : v.hi - 10;
        DrawAll(v);
        Con().DrainKeys();

        switch (RunTreeKeys(v)) {
        case Outcome::Chosen:
            ChooseEntry(v.hi);
            view.activeSide = side;
            return;
        case Outcome::Escaped:
            scr::RestoreScreen();
            view.activeSide = side;
            return;
        case Outcome::Cleared:
            scr::ForgetTreeFile(d);
            table.Release();
            scr::RestoreScreen();
            cleared = true;
            break;
        }
    }
}

bool PrintTree() {
    scr::SaveScreen();
    scr::WriteAt(19, 8, Slot(1), "\xDA" + std::string(40, '\xC4') + "\xBF");
    scr::WriteAt(19, 9, Slot(1), "\xB3       Printing directory tree...       \xB3");
    scr::WriteAt(19, 10, Slot(1), "\xC0" + std::string(40, '\xC4') + "\xD9");
    Con().Flush();

    printer::Device& lpt = printer::Lpt1();
    // A printer that failed before is reset, as switching it back on line does.
    if (printer::StatusIsError(lpt.Status())) lpt.Initialise();
    bool ok = true;
    for (int i = 1; i <= table.treeCount && ok; ++i)
        ok = lpt.Write(TreeRowText(i) + "\r\n") == printer::Ok;
    if (ok) ok = lpt.Write("\x0C\r\n") == printer::Ok;
    const bool ended = lpt.EndJob() == printer::Ok;
    scr::RestoreScreen();
    if (!ok || !ended) {
        // Without a word the user could not tell a failed print from a
        // finished one.
        scr::Beep();
        scr::WriteAt(1, R(), Slot(1), scr::Centre("Printer does not respond...", 80));
        scr::Delay(1200);
        DrawHelpLines();
        return false;
    }
    return true;
}

} // namespace tree
