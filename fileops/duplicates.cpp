// Duplicate tagging (Alt-T): the files listed in both panes are tagged, all
// of them or only the newer copy of each pair, so that the ordinary copy,
// move and delete commands can bring two directories level.
#include <string>

#include "fileops/fileops.h"
#include "panes/panes.h"
#include "platform/console/console.h"
#include "screen/screen.h"

namespace fileops {

namespace {

bool IsButton(uint16_t k) {
    return k == con::MouseLeft || k == con::MouseRight || k == con::MouseCentre;
}

// True for "all", false for "newer".
bool AskMode() {
    for (;;) {
        const uint16_t k = scr::ReadKeyWord();
        if (IsButton(k)) continue;
        const int ch = k & 0xFF;
        if (ch == 'A' || ch == 'a') return true;
        if (ch == 'N' || ch == 'n' || ch == 13) return false;
        scr::Beep();
    }
}

void ClearTags(panes::Pane& p) {
    for (int i = 1; i <= p.count; ++i)
        p[i].tagged = 0;
}

// Returns 0 when nothing is tagged, since entries are numbered from 1.
int FirstTagged(const panes::Pane& p) {
    for (int i = 1; i <= p.count; ++i)
        if (p[i].tagged) return i;
    return 0;
}

} // namespace

// Shifting the time word right by 5 drops its seconds field, and the date goes above the 11 bits
// that are left. Two stamps that differ only in seconds therefore give equal values.
uint32_t MinuteStamp(const panes::FileEntry& e) {
    const uint32_t date = e.stamp >> 16;
    const uint32_t hourMinute = (e.stamp & 0xFFFF) >> 5; // seconds are not shown, not compared
    return date << 11 | hourMinute;
}

void TagDuplicates() {
    using panes::pane;
    // The prompt row is read before it is cleared, because the result message below is written
    // there.
    const int r = scr::promptRow;
    scr::ClearPromptRow();
    scr::ClearBottomRow();
    scr::WriteAt(1, r + 1, scr::colours[1],
                 scr::Centre("Tag [A]ll duplicates or only [N]ewer duplicates?  A/[N]", 79));
    const bool all = AskMode();
    // Answered: the rows stay blank until the caller draws the menu again.
    scr::ClearBottomRow();

    panes::Pane& left = pane[1];
    panes::Pane& right = pane[2];
    ClearTags(left);
    ClearTags(right);

    // Only the left entry's kind is tested. Each left file is paired with the first right entry of
    // the same name and extension, and the inner loop then stops.
    for (int i = 1; i <= left.count; ++i) {
        panes::FileEntry& l = left[i];
        if (l.kind.view() == "0") continue;
        for (int j = 1; j <= right.count; ++j) {
            panes::FileEntry& rt = right[j];
            if (!(rt.name == l.name && rt.ext == l.ext)) continue;
            if (all) {
                l.tagged = 1;
                rt.tagged = 1;
            } else {
                const uint32_t ls = MinuteStamp(l), rs = MinuteStamp(rt);
                // Equal minute stamps tag neither copy in the "newer" mode.
                if (ls > rs) l.tagged = 1;
                if (ls < rs) rt.tagged = 1;
            }
            break;
        }
    }

    // Indexed by side 1 and 2; element 0 is unused.
    bool hasTags[3] = {false, false, false};
    for (int side = 1; side <= 2; ++side) {
        const int first = FirstTagged(pane[side]);
        if (first) {
            pane[side].cursor = static_cast<int16_t>(first);
            hasTags[side] = true;
        }
    }
    const int16_t saved = panes::view.activeSide;
    // Each side is made active in turn for LocateEntry and UpdateTagTotals, and the user's active
    // side is put back afterwards.
    for (int side = 1; side <= 2; ++side) {
        panes::Pane& p = pane[side];
        panes::view.activeSide = static_cast<int16_t>(side);
        if (p.count > 0) {
            // A cursor outside 1..count is moved to 1 before its entry is looked up.
            if (p.cursor < 1 || p.cursor > p.count) p.cursor = 1;
            const panes::FileEntry& e = p[p.cursor];
            panes::LocateEntry(e.name, e.ext, false);
        }
        panes::UpdateTagTotals(side);
    }
    panes::view.activeSide = saved;

    // When nothing matched, the function returns with both rows left blank and no message.
    if (!hasTags[1] && !hasTags[2]) return;
    const char* where = hasTags[1] && hasTags[2] ? "BOTH sides."
                        : hasTags[1]             ? "LEFT side only."
                                                 : "RIGHT side only.";
    scr::WriteAt(1, r, scr::colours[1],
                 scr::Centre(std::string(all ? "All" : "Newer") +
                                 " duplicate file(s) found -- Tagged on " + where,
                             79));
    scr::WriteAt(1, r + 1, scr::colours[5], scr::Centre("(Press any key to continue)", 79));
    scr::ReadKeyWord();
}

} // namespace fileops
