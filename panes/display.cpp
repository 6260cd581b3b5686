// Drawing the main screen: frame, pane headers, list rows, the highlight bar,
// scroll bars, the status row, the bottom menu and the sign-on panel; plus the
// drawing half of sorting and reversing, and the highlight placed on a file.
#include <algorithm>
#include <cstdio>

#include "panes/panes.h"
#include "screen/screen.h"

namespace panes {

namespace {
using scr::R;
using scr::Slot;

// The text width of one pane, used for its rows, its header, the warnings and the status line.
constexpr int PaneWidth = 38;

// List entries take rows 3 to R() - 2, which is R() - 4 rows.
int ListRows() {
    return R() - 4;
}

// Only columns 1, 40, 41 and 80 carry frame bytes; the rest of the row stays blank for the pane
// text.
std::string FrameRow() {
    std::string s(80, ' ');
    s[0] = '\xDE';
    s[39] = '\xDB';
    s[40] = '\xDE';
    s[79] = '\xDB';
    return s;
}

// The band rows (2 and R() - 1) mark only columns 1 and 41, leaving columns 40 and 80 to the
// scroll bar's end cells.
std::string BandRow() {
    std::string s(80, ' ');
    s[0] = '\xDD';
    s[40] = '\xDD';
    return s;
}

// Indexed by sortKey 1..4; any other key gives an empty word.
std::string_view SortWord(int key) {
    static constexpr std::string_view words[] = {"", "name", "ext.", "size", "date"};
    return key >= 1 && key <= 4 ? words[key] : "";
}

// Nearest integer of a / b for a, b > 0, halves away from zero.
int RoundDiv(long a, long b) {
    // Example: RoundDiv(5, 2) = (10 + 2) / 4 = 3, and RoundDiv(7, 3) = 17 / 6 = 2.
    return static_cast<int>((2 * a + b) / (2 * b));
}

void ClearListRows(int x) {
    const std::string blank(PaneWidth, ' ');
    for (int row = 3; row <= R() - 2; ++row)
        scr::WriteAt(x, row, Slot(6), blank);
}

// The warning replaces the pane's title on row 1 until DrawPaneHeader writes the title again.
void Warn(int x, std::string_view text) {
    scr::WriteAt(x, 1, Slot(1), scr::Centre(text, PaneWidth));
}

} // namespace

// k is in K. Above six digits it is divided by 1000 and moves to the next unit, and it stops at E.
// Example: 1234567K shows as " 1234M", and 999999 stays " 999999K".
std::string StatusFigure(int64_t k) {
    // Sizes go up in steps of 1000, as K is bytes div 1000.
    static constexpr char Units[] = "KMGTPE";
    int unit = 0;
    while (k > 999999 && Units[unit + 1] != '\0') {
        k /= 1000;
        ++unit;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%5lld%c", static_cast<long long>(k), Units[unit]);
    return buf;
}

// Example: three five-digit figures give 10 + 2 + 10 + 3 + 11 = 36 characters. If all three have
// six digits, the row would be 39, so gapLeft drops to 2 and the row is 38.
std::string StatusText(const Pane& p) {
    // The Part's row is 36 characters with five-digit figures. Figures of
    // six digits and their unit take one more each; the gaps between the
    // fields give way, down to one space, so the row never runs into the
    // scroll bar or the other pane.
    const std::string dir = "dir:" + StatusFigure(p.totalK);
    const std::string tag = "tag:" + StatusFigure(p.taggedK);
    const std::string left = "left:" + StatusFigure(p.freeK);
    size_t gapTag = 2, gapLeft = 3;
    auto length = [&] { return dir.size() + gapTag + tag.size() + gapLeft + left.size(); };
    while (length() > PaneWidth && gapLeft > 1)
        --gapLeft;
    while (length() > PaneWidth && gapTag > 1)
        --gapTag;
    return dir + std::string(gapTag, ' ') + tag + std::string(gapLeft, ' ') + left;
}

// Rows R() and R() + 1 are left for the help line and the bottom menu that DrawBottomMenu writes.
void DrawFrame() {
    scr::UseNormalColour();
    scr::ClearScreen();
    const std::string frame = FrameRow();
    const std::string band = BandRow();
    scr::WriteAt(1, 1, Slot(5), frame);
    scr::WriteAt(1, 2, Slot(9), band);
    for (int row = 3; row <= R() - 2; ++row)
        scr::WriteAt(1, row, Slot(5), frame);
    scr::WriteAt(1, R() - 1, Slot(9), band);
}

// The mask appears at the left of the title row only when it is not "*.*", the sort word appears
// at column x + 33, and the path is centred on row 2.
void DrawPaneHeader(int side) {
    const Pane& p = pane[side];
    const int x = PaneColumn(side);
    scr::WriteAt(x, 1, Slot(1), scr::Centre(p.label.view(), PaneWidth));
    if (view.fileMask.view() != "*.*") scr::WriteAt(x + 1, 1, Slot(5), view.fileMask.view());
    if (view.sortKey >= ByName && view.sortKey <= ByDate)
        scr::WriteAt(x + 33, 1, Slot(5), SortWord(view.sortKey));
    scr::WriteAt(x, 2, Slot(9), scr::Centre(p.path.view(), PaneWidth));
}

// The header is redrawn first, which clears any earlier warning. Only entries whose tagged is
// exactly 1 count toward tagCount and the byte sum. A warning is written for each tagged entry
// whose attribute text has R, S or H.
void UpdateTagTotals(int side) {
    DrawPaneHeader(side);
    Pane& p = pane[side];
    const int x = PaneColumn(side);
    // 64 bits: 1200 tagged files of a few megabytes each would wrap 32.
    int64_t sum = 0;
    p.tagCount = 0;
    for (int i = 1; i <= p.count; ++i) {
        const FileEntry& e = p[i];
        if (e.tagged != 1) continue;
        sum += e.size;
        ++p.tagCount;
        std::string_view a = e.attrText.view();
        if (a.find_first_of("RSH") != std::string_view::npos)
            Warn(x, "WARNING: R:H:S file is marked!");
    }
    p.taggedK = sum / 1000;
    scr::WriteAt(x, R() - 1, Slot(9), scr::Centre(StatusText(p), PaneWidth));
}

// A first below 1 means a full page from the top. last is clipped to the entry count and the rows
// under it are blanked. top and bottom record the visible window, which DrawCursor and ClearCursor
// use to find a row as cursor - top + 3.
void DrawList(int first, int last) {
    Pane& p = ActivePane();
    const int x = PaneColumn(view.activeSide);
    if (first < 1) {
        first = 1;
        last = ListRows();
    }
    if (last > p.count) last = p.count;
    scr::HideCursor();
    int row = 3;
    for (int i = first; i <= last; ++i, ++row) {
        const FileEntry& e = p[i];
        scr::WriteAt(x, row, e.tagged ? Slot(10) : Slot(6), RowText(e));
    }
    const std::string blank(PaneWidth, ' ');
    for (; row <= R() - 2; ++row)
        scr::WriteAt(x, row, Slot(6), blank);
    p.bottom = static_cast<int16_t>(last);
    p.top = static_cast<int16_t>(first);
    if (p.count >= MaxShown) Warn(x, "ONLY FIRST 1200 FILES SHOWN!");
}

void DrawCursor() {
    Pane& p = ActivePane();
    const int x = PaneColumn(view.activeSide);
    if (p.count == 0) {
        ClearListRows(x);
        scr::WriteAt(x, 10, Slot(11), scr::Centre("  < NO FILES >  ", PaneWidth));
        return;
    }
    // The cursor is clamped into 1..count before it is used to index the list, since a fresh read
    // can shorten the list.
    p.cursor = static_cast<int16_t>(std::clamp<int>(p.cursor, 1, p.count));
    const FileEntry& e = p[p.cursor];
    const int row = p.cursor - p.top + 3;
    if (e.tagged) {
        uint8_t attr = Slot(8);
        // A tagged bar in the bar's own colour would not show the tag: blink it.
        if (Slot(8) == Slot(11)) attr = static_cast<uint8_t>(attr + 0x80);
        scr::WriteAt(x, row, attr, RowText(e));
    } else if (Slot(11) != Slot(6)) {
        scr::WriteAt(x, row, Slot(11), RowText(e));
    } else {
        // The bar would be invisible: a blinking pointer marks the row instead.
        scr::WriteAt(x, row, static_cast<uint8_t>(Slot(8) + 0x80), "\x10");
    }
}

// Puts the row back in the tag or normal colour, undoing DrawCursor.
void ClearCursor() {
    Pane& p = ActivePane();
    const int x = PaneColumn(view.activeSide);
    if (p.count == 0) {
        ClearListRows(x);
        scr::WriteAt(x, 10, Slot(2), scr::Centre("< NO FILES >", PaneWidth));
        return;
    }
    p.cursor = static_cast<int16_t>(std::clamp<int>(p.cursor, 1, p.count));
    const FileEntry& e = p[p.cursor];
    scr::WriteAt(x, p.cursor - p.top + 3, e.tagged ? Slot(10) : Slot(6), RowText(e));
}

// The bar sits in column 40 or 80. The thumb length is n² / count, rounded. Example: with n = 20,
// count = 100 and top = 41, the length is 4 and first is RoundDiv(820, 100) + 1 = 9, so rows 9 to
// 12 are lit. The arrows appear only when the thumb is shorter than the list.
void DrawScrollBar() {
    const Pane& p = ActivePane();
    const int c = view.activeSide == 2 ? 80 : 40;
    const int n = ListRows();
    int length = 0, first = 1, last = n;
    if (n < p.count) {
        length = RoundDiv(long(n) * n, p.count);
        first = p.top == 1 ? 1 : RoundDiv(long(n) * p.top, p.count) + 1;
        last = first + length - 1;
    }
    const uint8_t saved = scr::CurrentColour();
    scr::WriteAt(c, 2, Slot(5), "\xDB");
    scr::WriteAt(c, R() - 1, Slot(5), "\xDB");
    if (length > 0 && length < n) {
        if (p.cursor != 1) scr::WriteAt(c, 2, Slot(9), "\x18");
        if (p.cursor != p.count) scr::WriteAt(c, R() - 1, Slot(9), "\x19");
        for (int k = 1; k <= n; ++k)
            scr::WriteAt(c, k + 2, first <= k && k <= last ? Slot(3) : Slot(5), "\xDB");
    } else {
        for (int k = 1; k <= n; ++k)
            scr::WriteAt(c, k + 2, Slot(5), "\xDB");
    }
    scr::SetColour(saved);
}

// Every word takes its length plus 2 columns, so the 11 words keep their places whichever one is
// highlighted. Words that are not chosen show their first letter in slot 12. The help text for the
// item goes on row R().
void DrawBottomMenu(int item) {
    item = std::clamp(item, 1, 11);
    scr::HideCursor();
    const int row = R() + 1;
    int column = 1;
    for (int i = 1; i <= 11; ++i) {
        std::string_view word = settings.menuWords[i - 1].view();
        if (i == item) {
            scr::WriteAt(column, row, Slot(3), " " + std::string(word) + " ");
        } else {
            scr::WriteAt(column, row, Slot(9), " ");
            if (!word.empty()) {
                scr::WriteAt(column + 1, row, Slot(12), word.substr(0, 1));
                scr::WriteAt(column + 2, row, Slot(9), std::string(word.substr(1)) + " ");
            }
        }
        column += static_cast<int>(word.size()) + 2;
    }

    std::string help(settings.helpTexts[item - 1].view());
    if (item == 1) {
        // Without a freeMemory function the figure shows as 0.
        long long bytes = settings.freeMemory ? static_cast<long long>(settings.freeMemory()) : 0;
        help += " (" + std::to_string(bytes) + ")";
        const std::string line = scr::Centre(help, 80);
        scr::WriteAt(1, R(), Slot(5), line);
        // The hint in parentheses stands out from the rest of the line.
        const size_t paren = line.find('(');
        // line is 0-based while the columns are 1-based, so writing at column paren with
        // substr(paren - 1) repaints from the space before the parenthesis for up to 37
        // characters.
        if (paren != std::string::npos && paren >= 1)
            scr::WriteAt(static_cast<int>(paren), R(), Slot(4), line.substr(paren - 1, 37));
    } else {
        scr::WriteAt(1, R(), Slot(5), scr::Centre(help, 80));
    }
    if (scr::VideoMode() != 7) scr::SetColour(Slot(6));
    view.menuItem = static_cast<int16_t>(item);
}

// A leading 'M' is dropped from the version. The panel fills the right half, which is shown only
// while the right pane has no path.
void SignOnPanel() {
    std::string_view version = settings.version.view();
    if (!version.empty() && version[0] == 'M') version.remove_prefix(1);
    scr::WriteAt(42, 2, Slot(9), scr::Centre("Zelmar " + std::string(version), PaneWidth));
    scr::WriteAt(42, 19, Slot(4), scr::Centre("Press <H> for help -- tab/\"X\",", PaneWidth));
    scr::WriteAt(42, 20, Slot(4), scr::Centre("space/\"X\" or first character", PaneWidth));
    scr::WriteAt(42, 21, Slot(4), scr::Centre(" to select a bottom menu option.", PaneWidth));
}

// The right pane is read first and the left pane last, so the left side ends up active. A pane
// whose directory cannot be entered is skipped and stays blank on the fresh frame.
void RefreshScreen() {
    scr::UseNormalColour();
    DrawFrame();
    DrawBottomMenu(1);
    const bool rightInUse = !pane[2].path.empty();
    if (!rightInUse) SignOnPanel();
    for (int side = rightInUse ? 2 : 1; side >= 1; --side) {
        view.activeSide = static_cast<int16_t>(side);
        Pane& p = pane[side];
        if (p.path.empty() || !ChangeDirectory(p.path.view())) continue;
        ReadPane(p.path[0], side);
        DrawList(1, ListRows());
        if (view.invertSort) ReverseFiles();
    }
    view.activeSide = 1;
}

// If name and ext are not found, the cursor lands on the last entry. The page starts half a page
// above the entry (at least row 1), and first + R() - 5 ends one full page of ListRows() rows
// later.
void LocateEntry(std::string_view name, std::string_view ext, bool withBar) {
    Pane& p = ActivePane();
    if (p.count == 0) {
        ClearCursor();
        return;
    }
    int i = 1;
    while (i <= p.count && !(p[i].name.view() == name && p[i].ext.view() == ext))
        ++i;
    if (i > p.count) i = p.count;
    p.cursor = static_cast<int16_t>(i);
    const int first = std::max(1, i - ListRows() / 2);
    DrawList(first, first + R() - 5);
    if (withBar) DrawCursor();
}

// Sorting needs at least two entries in the range and a key from ByName to ByDate. The redrawn
// bottom menu replaces the "Sorting" message on row R(). Size and date orders are reversed
// afterwards when sizeDateDescending is set.
void SortPane(int side, int first, int last) {
    const int key = view.sortKey;
    if (last - first > 0 && key >= ByName && key <= ByDate) {
        scr::WriteAt(1, R(), Slot(1),
                     scr::Centre("Sorting " + std::to_string(last) + " Files by " +
                                     std::string(SortLabel(key)) + "...",
                                 80));
        SortEntries(pane[side], first, last, key);
    }
    DrawBottomMenu(1);
    DrawPaneHeader(side);
    if ((key == BySize || key == ByDate) && view.sizeDateDescending) ReverseFiles();
}

// The current entry is remembered by name and extension, so after the order flips LocateEntry puts
// the cursor back on the same file. The arrow on the title row shows the order only while a sort
// key is set.
void ReverseFiles() {
    Pane& p = ActivePane();
    if (p.count == 0) return;
    // Right after a fresh read the cursor may still point past the new list.
    const int current = std::clamp<int>(p.cursor, 1, p.count);
    const std::string name = p[current].name.str();
    const std::string ext = p[current].ext.str();
    ReverseFileOrder(p);
    LocateEntry(name, ext, true);
    if (view.sortKey > 0)
        scr::WriteAt(PaneColumn(view.activeSide) + 37, 1, Slot(5), std::string(1, OrderArrow()));
}

} // namespace panes
