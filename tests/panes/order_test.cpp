// Sort keys, the quicksort over the slots, the reversal of the file part and
// the order arrow.
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "entry_maker.h"

using namespace paneTest;
using Names_t = std::vector<std::string>;

namespace {

// Sorts a fresh pane over slots 1 to count and returns the names in their new order.
Names_t Sorted(std::vector<EntrySpec> specs, int key) {
    panes::Pane p;
    Fill(p, specs);
    panes::SortEntries(p, 1, p.count, key);
    return Names(p);
}

} // namespace

// Each key starts with the kind digit, followed by the display fields as text. They come as name
// and extension, extension then name, size text then name, or the date turned into YYMMDD followed
// by the time and then the name.
TEST(SortKeys, AreTheDisplayTextsRunTogether) {
    panes::FileEntry e = Entry({"Y2K.TXT", 0x20, 900, 2000, 1, 2, 9, 5});
    EXPECT_EQ(panes::SortKeyOf(e, panes::ByName).view(), "1Y2K     TXT");
    EXPECT_EQ(panes::SortKeyOf(e, panes::ByExtension).view(), "1TXTY2K     ");
    EXPECT_EQ(panes::SortKeyOf(e, panes::BySize).view(), "1     900Y2K     TXT");
    EXPECT_EQ(panes::SortKeyOf(e, panes::ByDate).view(), "1000102 9:05Y2K     TXT");
}

TEST(SortByName, DirectoriesFirstBangBeforeParentBeforeLetters) {
    // Byte order decides here. '!' sorts before the quote of "PARENT", which sorts before digits
    // and letters, and kind 0 puts every directory ahead of the files. ABC precedes ABC.A because
    // its blank extension is lower, and ABC.A precedes ABCD because the blank after ABC is lower
    // than D.
    Names_t got = Sorted({{"ZETA.TXT"},
                          {"UTIL", Dir},
                          {"..", Dir},
                          {"ABCD"},
                          {"!TOOLS", Dir},
                          {"ABC"},
                          {"0DIR", Dir},
                          {"ABC.A"}},
                         panes::ByName);
    EXPECT_EQ(
        got, (Names_t{"!TOOLS", "\"PARENT\"", "0DIR", "UTIL", "ABC", "ABC.A", "ABCD", "ZETA.TXT"}));
}

TEST(SortByExtension, NoExtensionFirstThenEqualExtensionsByName) {
    // SUB.ZZZ goes first only because it is a directory. A blank extension sorts before any other.
    Names_t got =
        Sorted({{"B.TXT"}, {"SUB.ZZZ", Dir}, {"A.TXT"}, {"README"}, {"C.BAT"}, {"MAKEFILE"}},
               panes::ByExtension);
    EXPECT_EQ(got, (Names_t{"SUB.ZZZ", "MAKEFILE", "README", "C.BAT", "A.TXT", "B.TXT"}));
}

TEST(SortBySize, TextOfRightJustifiedSizesWithNameAsTieBreak) {
    // Directories share the size text <DIR> and fall back to their names. HUGE.A's cut text
    // 12345678 sorts before 99999999 even though the file is larger.
    Names_t got = Sorted({{"TEN.K", 0x20, 10000},
                          {"NINE.H", 0x20, 900},
                          {"HUGE.A", 0x20, 123456789}, // shown and sorted as 12345678
                          {"BIGGER.B", 0x20, 99999999},
                          {"B.SAM", 0x20, 900},
                          {"ZDIR", Dir},
                          {"ADIR", Dir}},
                         panes::BySize);
    EXPECT_EQ(got, (Names_t{"ADIR", "ZDIR", "B.SAM", "NINE.H", "TEN.K", "HUGE.A", "BIGGER.B"}));
}

TEST(SortByDate, TwoDigitYear2000SortsBefore1999AndHourWithSpaceFirst) {
    // The two-digit year puts 00 before 99, and 05 before 90 for the directories. An hour padded
    // with a blank, as in 9:05, sorts before 10.
    Names_t got = Sorted({{"DEC99", 0x20, 0, 1999, 12, 31, 8, 0},
                          {"JAN00TEN", 0x20, 0, 2000, 1, 1, 10, 0},
                          {"JAN00NIN", 0x20, 0, 2000, 1, 1, 9, 5},
                          {"DIR2005", Dir, 0, 2005, 1, 1, 0, 0},
                          {"DIR1990", Dir, 0, 1990, 1, 1, 0, 0}},
                         panes::ByDate);
    EXPECT_EQ(got, (Names_t{"DIR2005", "DIR1990", "JAN00NIN", "JAN00TEN", "DEC99"}));
}

// Keys never tie within one directory, but the partition's treatment of
// equal keys is still fixed: equal entries are exchanged, not kept in place.
TEST(Quicksort, EqualKeysAreExchangedByThePartition) {
    // The keys tie because a ByName key holds no size. Two entries swap places, and three come out
    // as 3, 2, 1.
    panes::Pane p;
    Fill(p, {{"SAME", 0x20, 1}, {"SAME", 0x20, 2}});
    panes::SortEntries(p, 1, 2, panes::ByName);
    EXPECT_EQ(p[1].size, 2);
    EXPECT_EQ(p[2].size, 1);

    Fill(p, {{"SAME", 0x20, 1}, {"SAME", 0x20, 2}, {"SAME", 0x20, 3}});
    panes::SortEntries(p, 1, 3, panes::ByName);
    EXPECT_EQ(p[1].size, 3);
    EXPECT_EQ(p[2].size, 2);
    EXPECT_EQ(p[3].size, 1);
}

TEST(Quicksort, MovesSlotsNotRecords) {
    panes::Pane p;
    Fill(p, {{"B"}, {"A"}});
    const panes::FileEntry* a = p.entries[2].get();
    panes::SortEntries(p, 1, 2, panes::ByName);
    // The object that was in slot 2 is the same pointer in slot 1 afterwards, so sorting moves the
    // owning pointers.
    EXPECT_EQ(p.entries[1].get(), a);
}

// Every slot is filled, and each key is sorted from three starting orders: shuffled with a fixed
// seed, ordered by spec name, and reversed. Strict less-than between neighbours checks the order
// and also fails on any tie.
TEST(Quicksort, FullSlotArrayInAnyStartingOrderEndsInKeyOrder) {
    std::vector<EntrySpec> specs;
    for (int i = 0; i < panes::SlotCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.%03d", (i * 7919) % 100000, i % 1000);
        specs.push_back({name, static_cast<uint8_t>(i % 9 == 0 ? Dir : 0x20), (i * 37) % 5000,
                         1980 + i % 40, 1 + i % 12, 1 + i % 28, i % 24, i % 60});
    }
    std::vector<std::vector<EntrySpec>> starts = {specs, specs, specs};
    std::sort(starts[1].begin(), starts[1].end(),
              [](const EntrySpec& a, const EntrySpec& b) { return a.name < b.name; });
    std::reverse(starts[2].begin(), starts[2].end());
    std::shuffle(starts[0].begin(), starts[0].end(), std::mt19937(42));
    for (int key = panes::ByName; key <= panes::ByDate; ++key) {
        for (const auto& start : starts) {
            panes::Pane p;
            Fill(p, start);
            panes::SortEntries(p, 1, p.count, key);
            for (int i = 1; i < p.count; ++i)
                ASSERT_LT(panes::SortKeyOf(p[i], key), panes::SortKeyOf(p[i + 1], key))
                    << "key " << key << " at " << i;
        }
    }
}

// A single entry, or the Unsorted key, leaves the slots as they were.
TEST(Quicksort, SingleEntryAndUnsortedKeyLeaveTheListAlone) {
    panes::Pane p;
    Fill(p, {{"B"}});
    panes::SortEntries(p, 1, 1, panes::ByName);
    EXPECT_EQ(Names(p), (Names_t{"B"}));
    Fill(p, {{"B"}, {"A"}});
    panes::SortEntries(p, 1, 2, panes::Unsorted);
    EXPECT_EQ(Names(p), (Names_t{"B", "A"}));
}

TEST(Reverse, FilePartOnlyAndTwiceRestores) {
    panes::Pane p;
    Fill(p, {{"D1", Dir}, {"D2", Dir}, {"A"}, {"B"}, {"C"}, {"E"}, {"F"}});
    // Only the entries after the directories are reversed. A list of only directories stays as it
    // is, and one with no directory is reversed whole.
    panes::ReverseFileOrder(p);
    EXPECT_EQ(Names(p), (Names_t{"D1", "D2", "F", "E", "C", "B", "A"}));
    panes::ReverseFileOrder(p);
    EXPECT_EQ(Names(p), (Names_t{"D1", "D2", "A", "B", "C", "E", "F"}));

    Fill(p, {{"D1", Dir}, {"D2", Dir}});
    panes::ReverseFileOrder(p);
    EXPECT_EQ(Names(p), (Names_t{"D1", "D2"}));

    Fill(p, {{"A"}, {"B"}});
    panes::ReverseFileOrder(p);
    EXPECT_EQ(Names(p), (Names_t{"B", "A"}));
}

TEST(OrderArrow, UpExactlyWhenOneOfDescendingDefaultAndInvertHolds) {
    struct Case {
        bool inv;
        int key;
        bool invert;
        char arrow;
    } cases[] = {
        {false, panes::BySize, false, '\x19'}, {true, panes::BySize, false, '\x18'},
        {true, panes::ByDate, true, '\x19'},   {true, panes::ByName, false, '\x19'},
        {false, panes::ByName, true, '\x18'},  {true, panes::ByExtension, true, '\x18'},
    };
    // In these cases the arrow is up, 0x18, when exactly one condition holds: sizeDateDescending
    // together with a size or date key, or invertSort. Otherwise it is down, 0x19.
    for (const Case& c : cases) {
        panes::view.sizeDateDescending = c.inv;
        panes::view.sortKey = c.key;
        panes::view.invertSort = c.invert;
        EXPECT_EQ(panes::OrderArrow(), c.arrow) << c.inv << " " << c.key << " " << c.invert;
    }
    // The view is global, so it goes back to defaults for the tests that follow.
    panes::view = panes::ViewState{};
}
