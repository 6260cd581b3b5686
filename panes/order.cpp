// The order of a pane: composite text keys made of the entries' display
// texts, the non-recursive quicksort over the slot array, and the reversal of
// the file part. Nothing here draws.
#include <utility>

#include "panes/panes.h"

namespace panes {

SortKeyText SortKeyOf(const FileEntry& e, int key) {
    SortKeyText k;
    k += e.kind.view();
    switch (key) {
    case ByName:
        k += e.name.view();
        k += e.ext.view();
        break;
    case ByExtension:
        k += e.ext.view();
        k += e.name.view();
        break;
    case BySize:
        k += e.sizeText.view();
        k += e.name.view();
        k += e.ext.view();
        break;
    case ByDate: {
        // Two-digit year first, then month and day: 2000 sorts before 1999,
        // which is how the lists have always been ordered.
        std::string_view d = e.dateText.view();
        k += d.substr(4, 2);
        k += d.substr(0, 4);
        k += e.timeText.view();
        k += e.name.view();
        k += e.ext.view();
        break;
    }
    default:
        break;
    }
    return k;
}

std::string_view SortLabel(int key) {
    switch (key) {
    case ByName:
        return "File Name";
    case ByExtension:
        return "Extension";
    case BySize:
        return "Size";
    case ByDate:
        return "Date";
    default:
        return "";
    }
}

void SortEntries(Pane& p, int first, int last, int key) {
    if (key < ByName || key > ByDate) return;
    if (last - first <= 0) return;

    // The larger part is pushed and the smaller one worked on at once, so
    // the depth stays near log2 of the slot count; 20 pairs are plenty.
    struct Bounds {
        int16_t left, right;
    };
    std::array<Bounds, 20> stack{};
    int depth = 0;
    stack[depth++] = {static_cast<int16_t>(first), static_cast<int16_t>(last)};

    auto& slot = p.entries;
    while (depth > 0) {
        --depth;
        int left = stack[depth].left;
        int right = stack[depth].right;
        while (left < right) {
            int i = left;
            int j = right;
            // A copy, so the pivot's key stays put while slots move.
            const FileEntry pivot = *slot[(left + right) / 2];
            const SortKeyText pivotKey = SortKeyOf(pivot, key);
            do {
                while (SortKeyOf(*slot[i], key) < pivotKey)
                    ++i;
                while (pivotKey < SortKeyOf(*slot[j], key))
                    --j;
                if (i <= j) {
                    if (i != j) std::swap(slot[i], slot[j]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (j - left < right - i) {
                if (i < right && depth < static_cast<int>(stack.size()))
                    stack[depth++] = {static_cast<int16_t>(i), static_cast<int16_t>(right)};
                right = j;
            } else {
                if (left < j && depth < static_cast<int>(stack.size()))
                    stack[depth++] = {static_cast<int16_t>(left), static_cast<int16_t>(j)};
                left = i;
            }
        }
    }
}

void Swap(int side, int i, int j) {
    std::swap(pane[side].entries[i], pane[side].entries[j]);
}

void ReverseFileOrder(Pane& p) {
    if (p.count <= 0) return;
    int d = 0;
    while (d < p.count && p[d + 1].kind.view() == "0")
        ++d;
    int files = p.count - d;
    for (int k = d + 1; k <= d + files / 2; ++k)
        std::swap(p.entries[k], p.entries[p.count + 1 - (k - d)]);
}

char OrderArrow() {
    bool descendingDefault =
        view.sizeDateDescending && (view.sortKey == BySize || view.sortKey == ByDate);
    bool inverted = view.invertSort != 0;
    return descendingDefault != inverted ? '\x18' : '\x19';
}

} // namespace panes
