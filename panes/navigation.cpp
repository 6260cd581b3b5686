// Moving the highlight by first letter, dragging the scroll bar, and turning
// left clicks on the main screen into the main loop's keys.
#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "panes/panes.h"
#include "screen/screen.h"

namespace panes {

namespace {
using scr::R;
using scr::Slot;

int ListRows() {
    return R() - 4;
}

// Nearest integer of a / b for a, b > 0, halves away from zero.
int RoundDiv(long a, long b) {
    return static_cast<int>((2 * a + b) / (2 * b));
}

// The scroll-bar thumb as the bar shows it: rows are list rows 1..n.
struct Thumb {
    int length = 0, first = 1, last = 0;
};

Thumb ThumbOf(const Pane& p) {
    const int n = ListRows();
    Thumb t;
    t.last = n;
    if (n < p.count) {
        t.length = RoundDiv(long(n) * n, p.count);
        t.first = p.top == 1 ? 1 : RoundDiv(long(n) * p.top, p.count) + 1;
        t.last = t.first + t.length - 1;
    }
    return t;
}

void DrawDragBar(int column, const Thumb& t) {
    for (int k = 1; k <= ListRows(); ++k)
        scr::WriteAt(column, k + 2, t.first <= k && k <= t.last ? Slot(1) : Slot(5), "\xDB");
}

// Bottom-menu words by column, as the menu lays them out.
struct MenuHit {
    int from, to;
    char key;
};
constexpr MenuHit MenuColumns[] = {
    {2, 9, 'U'},   {12, 15, 'C'}, {18, 21, 'M'}, {24, 29, 'D'}, {32, 37, 'T'}, {40, 45, 'R'},
    {48, 51, 'E'}, {54, 57, 'P'}, {60, 63, 'L'}, {66, 71, 'V'}, {74, 80, 'Q'},
};

bool IsArchiveToOpen(std::string_view ext) {
    return ext == "ARC" || ext == "PAK" || ext == "ZIP";
}

constexpr uint8_t ScanUp = 0x48, ScanDown = 0x50, ScanPgUp = 0x49, ScanPgDn = 0x51;
constexpr uint8_t ScanF3 = 0x3D, ScanF4 = 0x3E, ScanF10 = 0x44;

} // namespace

void GotoLetter(char letter, bool withBar) {
    Pane& p = ActivePane();
    if (p.count == 0) {
        ClearCursor();
        return;
    }
    const bool inverted = view.invertSort != 0;
    auto first = [&](int e) {
        return static_cast<unsigned char>(view.sortKey == ByExtension ? p[e].ext[0] : p[e].name[0]);
    };
    const int current = std::clamp<int>(p.cursor, 1, p.count);
    int l = static_cast<unsigned char>(letter);
    int i = current;
    for (;;) {
        // Past the wanted letter already: search from the top.
        i = current;
        if (!inverted && first(current) > l) i = 0;
        if (inverted && first(current) < l) i = 0;
        bool hit = false;
        bool movedOn = false;
        while (!hit) {
            ++i;
            // The last entry counts as a hit too (an unsorted list may hold
            // a later letter before it); a cursor already on the last entry
            // starts past it.
            if (i <= p.count) hit = first(i) == l && p[i].kind.view() != "0";
            if (hit) break;
            if (i >= p.count) {
                i = p.count;
                l += inverted ? -1 : 1;
                movedOn = inverted ? l >= 'A' : l <= 'Z';
                break;
            }
        }
        if (!movedOn) break;
    }
    p.cursor = static_cast<int16_t>(std::min(i, int(p.count)));
    const int top = std::max(1, i - ListRows() / 2);
    DrawList(top, top + R() - 5);
    if (withBar) DrawCursor();
}

uint8_t DragScrollBar() {
    con::Console& con = con::Current();
    Pane& p = ActivePane();
    const int column = view.activeSide == 2 ? 80 : 40;
    const int n = ListRows();
    const int clickRow = con.PointerRow();
    Thumb t = ThumbOf(p);
    DrawDragBar(column, t);
    if (t.length == 0 && n >= p.count) return 0;
    if (t.length != 0 && clickRow >= t.first + 2 && clickRow <= t.last + 2) {
        const int startFirst = t.first;
        con.MovePointer(column, t.first + 2);
        int lastRow = t.first + 2;
        while (con.ButtonsDown() & 1) {
            con.WaitInput(50);
            const int row = con.PointerRow();
            if (row != lastRow && row >= 3 && row <= n - t.length + 3) {
                t.first = row - 2;
                t.last = row + t.length - 3;
                DrawDragBar(column, t);
                con.MovePointer(column, t.first + 2);
            }
            lastRow = con.PointerRow();
        }
        // A click that ends the press: the release was taken as the drag's
        // end, not as another key.
        if (t.first != startFirst) {
            int cursor;
            if (t.first == 1)
                cursor = 1;
            else if (t.first == R() - t.length - 3)
                cursor = p.count - n + 1;
            else
                cursor = std::max(1, RoundDiv(long(p.count) * t.first, n) - 2);
            p.cursor = static_cast<int16_t>(std::clamp(cursor, 1, int(p.count)));
            p.top = p.cursor;
            DrawList(p.top, p.top + R() - 5);
        }
        return 0;
    }
    return clickRow < t.first + 2 ? ScanPgUp : ScanPgDn;
}

std::pair<uint8_t, uint8_t> MouseOnScreen(uint16_t keyWord, int column, int row) {
    const std::pair<uint8_t, uint8_t> unchanged{0, static_cast<uint8_t>(keyWord >> 8)};
    if (keyWord != con::MouseLeft || !scr::mouseActive) return unchanged;
    const std::pair<uint8_t, uint8_t> none{0, 0};
    auto plain = [](char c) { return std::pair<uint8_t, uint8_t>{uint8_t(c), ' '}; };
    auto extended = [](uint8_t scan) { return std::pair<uint8_t, uint8_t>{0, scan}; };
    if (row == 1) return plain('/');
    if (row == R()) return plain('H');
    if (row == R() + 1) {
        for (const MenuHit& m : MenuColumns)
            if (column >= m.from && column <= m.to) return plain(m.key);
        return none;
    }
    if (row < 2 || row > R() - 1) return none;

    ClearCursor();
    if (column <= 40 && view.activeSide == 2 && !pane[1].path.empty()) view.activeSide = 1;
    if (column >= 41 && view.activeSide == 1 && !pane[2].path.empty()) view.activeSide = 2;
    std::pair<uint8_t, uint8_t> result = none;
    if (row == 2) {
        result = extended(ScanUp);
    } else if (row == R() - 1) {
        result = extended(ScanDown);
    } else if (column == 40 || column == 80) {
        // The pointer is already hidden by the main loop while it works.
        const uint8_t scan = DragScrollBar();
        if (scan) result = extended(scan);
    } else {
        Pane& p = ActivePane();
        const int entry = p.top + row - 3;
        if (p.count > 0 && entry >= 1 && entry <= p.count) {
            if (entry == p.cursor) {
                const bool rightHalf = (column >= 21 && column <= 40) || column >= 61;
                const FileEntry& e = p[entry];
                if (e.kind.view() == "0") {
                    result = extended(rightHalf ? ScanF4 : ScanF3);
                } else if (IsArchiveToOpen(e.ext.view()) && rightHalf) {
                    result = plain('\r');
                } else {
                    result = extended(ScanF10);
                    if (row != R() - 2) con::Current().MovePointer(column, row + 1);
                }
            } else {
                p.cursor = static_cast<int16_t>(entry);
            }
        }
    }
    DrawCursor();
    return result;
}

} // namespace panes
