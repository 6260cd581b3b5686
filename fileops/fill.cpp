// The multi-disk fill: tagged files that do not fit on one diskette are
// spread over several, the largest that still fit first on each, with the
// user changing the diskette between passes; at the end the user chooses
// which files stay tagged. Also the Copy item's choice between the fill and
// the ordinary copy.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "fileops/fileops.h"
#include "panes/panes.h"
#include "platform/console/console.h"
#include "screen/screen.h"

namespace fileops {

namespace {
using scr::R;
using scr::Slot;

using panes::view;

std::string Border(char left, int inner, char right) {
    return std::string(1, left) + std::string(size_t(inner), '\xC4') + std::string(1, right);
}

// A box of lines between a top and a bottom border, at `column` from row 8.
void DrawBox(int column, int inner, const std::vector<std::string>& lines) {
    int row = 8;
    scr::WriteAt(column, row++, Slot(1), Border('\xDA', inner, '\xBF'));
    for (const std::string& line : lines)
        scr::WriteAt(column, row++, Slot(1), line);
    scr::WriteAt(column, row, Slot(1), Border('\xC0', inner, '\xD9'));
}

bool AskOffer() {
    scr::SaveScreen();
    DrawBox(11, 57,
            {"\xB3  Marked files may exceed free space on target drive...  \xB3",
             "\xB3       Continue by FILLING multiple disks?  [Y]/N        \xB3"});
    return scr::AskYesNo(true);
}

bool AskNextDisk() {
    con::Current().DrainKeys();
    scr::SaveScreen();
    DrawBox(13, 53,
            {"\xB3    Current disk full.   Insert new disk, then...    \xB3",
             "\xB3      press \"Y\" to continue, or \"ESC\" to quit.       \xB3"});
    const bool yes = scr::AskYesNo(true);
    scr::RestoreScreen();
    return yes;
}

bool IsButton(uint16_t k) {
    return k == con::MouseLeft || k == con::MouseRight || k == con::MouseCentre;
}

int AskTagOption() {
    scr::SaveScreen();
    DrawBox(13, 53,
            {"\xB3    FILL complete.  Select tag option:               \xB3",
             "\xB3      1 - Retain ALL original tags.                  \xB3",
             "\xB3      2 - Tag files that were successfully COPIED.   \xB3",
             "\xB3      3 - Tag files that were NOT COPIED.            \xB3"});
    for (;;) {
        const uint16_t k = scr::ReadKeyWord();
        if (IsButton(k)) {
            if (!scr::mouseActive) continue;
            const con::Console& c = con::Current();
            const int x = c.PointerColumn(), y = c.PointerRow();
            if (k == con::MouseLeft && y == 11 && x >= 20 && x <= 64) return 2;
            if (k == con::MouseLeft && y == 12 && x >= 20 && x <= 55) return 3;
            return 1;
        }
        const int ch = k & 0xFF;
        if (ch >= '1' && ch <= '3') return ch - '0';
    }
}

// The copy command, with the other pane put back into its inverted order
// after the copy has re-read it.
void CopyKeepingOrder() {
    // The copy re-reads the other side unless it stopped early; only a fresh
    // list needs the inverted order put back (a partial copy re-reads too).
    const int32_t reads = panes::OtherPane().reads;
    CopyCommand();
    if (view.invertSort && panes::OtherPane().reads != reads) {
        view.activeSide = static_cast<int16_t>(panes::OtherSide());
        panes::ReverseFiles();
        view.activeSide = static_cast<int16_t>(panes::OtherSide());
    }
}

// The entries of a pane in list order, to put them back exactly so later.
std::vector<const panes::FileEntry*> OrderOf(const panes::Pane& p) {
    std::vector<const panes::FileEntry*> order;
    for (int i = 1; i <= p.count; ++i)
        order.push_back(p.entries[i].get());
    return order;
}

void RestoreOrder(panes::Pane& p, const std::vector<const panes::FileEntry*>& order) {
    // The fill never re-reads its own pane; should it ever be, the list read
    // is kept as it came rather than rebuilt from records that are gone.
    if (size_t(p.count) != order.size()) return;
    for (int i = 1; i <= p.count; ++i)
        if (std::find(order.begin(), order.end(), p.entries[i].get()) == order.end()) return;
    std::unordered_map<const panes::FileEntry*, std::unique_ptr<panes::FileEntry>> held;
    for (int i = 1; i <= p.count; ++i)
        held[p.entries[i].get()] = std::move(p.entries[i]);
    for (int i = 1; i <= p.count; ++i)
        p.entries[i] = std::move(held[order[size_t(i - 1)]]);
}

} // namespace

bool FillOffered() {
    const panes::Pane& active = panes::ActivePane();
    const panes::Pane& other = panes::OtherPane();
    if (other.path.empty() || (other.path[0] != 'A' && other.path[0] != 'B')) return false;
    return other.freeK - 3 < active.taggedK && panes::TaggedFitOnOtherSide();
}

void CopyItem() {
    if (panes::ActivePane().count == 0) return;
    if (!FillOffered()) {
        CopyKeepingOrder();
        return;
    }
    if (view.invertSort) panes::ReverseFiles();
    FillCommand();
    if (view.invertSort) panes::ReverseFiles();
}

void FillCommand() {
    if (!AskOffer()) {
        scr::RestoreScreen();
        CopyKeepingOrder();
        return;
    }
    const int16_t fillSide = view.activeSide;
    const int otherSide = 3 - fillSide;
    panes::fillMode = 1;
    scr::RestoreScreen();

    panes::Pane& p = panes::pane[fillSide];
    panes::Pane& other = panes::pane[otherSide];
    if (p.count == 0) {
        panes::fillMode = 0;
        return;
    }
    // The user's order, whatever made it (a sort key, the descending
    // switch, or none: the directory's own order), comes back at the end.
    const std::vector<const panes::FileEntry*> userOrder = OrderOf(p);
    const std::string savedName = p[p.cursor].name.str();
    const std::string savedExt = p[p.cursor].ext.str();

    // Largest file last. The other pane keeps being read in the user's order.
    const int16_t savedKey = view.sortKey;
    const uint8_t savedDescending = view.sizeDateDescending;
    view.sortKey = panes::BySize;
    view.sizeDateDescending = 0;
    panes::SortPane(fillSide, 1, p.count);
    view.sizeDateDescending = savedDescending;
    view.sortKey = savedKey;
    panes::LocateEntry(savedName, savedExt, true);

    const char targetDrive = other.path[0];
    bool moreToDo = true;
    while (moreToDo) {
        moreToDo = false;
        for (int i = p.count; i >= 1; --i) {
            view.activeSide = fillSide;
            panes::FileEntry& x = p[i];
            if (!x.tagged) continue;
            int64_t freeBytes = -1;
            if (dos::FreeSpace(targetDrive, freeBytes) != dos::Ok) freeBytes = -1;
            if (freeBytes < x.size) {
                moreToDo = true;
                continue;
            }
            p.cursor = static_cast<int16_t>(i);
            panes::copyFailed = 0;
            other.cursor = 1;
            // A copy that could not even start (a write-protected diskette,
            // a missing target directory) is not a copied file either.
            const bool copied = CopySet(p.path.view(), other.path.view(), true);
            view.activeSide = fillSide;
            if (copied && !panes::copyFailed) {
                x.tagged = 0;
                x.done = 1;
            } else {
                moreToDo = true;
            }
        }
        view.activeSide = fillSide;
        moreToDo = false;
        for (int i = 1; i <= p.count; ++i)
            if (p[i].tagged) moreToDo = true;
        if (moreToDo && !AskNextDisk()) moreToDo = false;

        view.activeSide = static_cast<int16_t>(otherSide);
        panes::ChangeDirectory(other.path.view());
        panes::ReadPane(targetDrive, otherSide);
        panes::DrawList(1, R() - 4);
        view.activeSide = fillSide;
        panes::LocateEntry(savedName, savedExt, true);
    }

    panes::fillMode = 0;
    const int option = AskTagOption();
    scr::RestoreScreen();
    view.activeSide = fillSide;
    for (int i = 1; i <= p.count; ++i) {
        panes::FileEntry& e = p[i];
        if (option == 2 && e.tagged == 1) e.tagged = 0;
        if (e.done == 1) {
            e.done = 0;
            if (option != 3) e.tagged = 1;
        }
    }

    RestoreOrder(p, userOrder);
    panes::DrawPaneHeader(fillSide);
    panes::LocateEntry(savedName, savedExt, true);
    panes::UpdateTagTotals(fillSide);
}

} // namespace fileops
