// Entry texts built from search records, and the small queries on entries.
#include <gtest/gtest.h>

#include "entry_maker.h"

using namespace paneTest;
using panes::FileEntry;

// Each case traces a record into its display texts. The name is padded to eight and the extension
// cut to three, and only the first eight digits of 123456789 are kept. The date reads MMDDYY and
// the hour is blank-padded. Kind is 0 for directories and 1 for files. For files, 0x20 puts 0xF9
// first and bits 0x01, 0x02 and 0x04 add R, H and S; the hidden directory shows H in the first
// cell.
TEST(EntryTexts, BuiltFromTheSearchRecord) {
    struct Case {
        EntrySpec in;
        const char *name, *ext, *sizeText, *dateText, *timeText, *attrText, *kind;
    } cases[] = {
        {{"README", 0x20, 1234, 1993, 1, 5, 14, 30},
         "README  ",
         "   ",
         "    1234",
         "010593",
         "14:30",
         "\xF9   ",
         "1"},
        {{"CONFIG.SYS", 0x00, 0, 1999, 12, 31, 23, 59},
         "CONFIG  ",
         "SYS",
         "       0",
         "123199",
         "23:59",
         "    ",
         "1"},
        {{"BIG.DAT", 0x20, 123456789},
         "BIG     ",
         "DAT",
         "12345678",
         "010593",
         "12:00",
         "\xF9   ",
         "1"},
        {{"Y2K.TXT", 0x23, 5, 2000, 1, 1, 9, 5},
         "Y2K     ",
         "TXT",
         "       5",
         "010100",
         " 9:05",
         "\xF9RH ",
         "1"},
        {{"ALL.SYS", 0x27, 1}, "ALL     ", "SYS", "       1", "010593", "12:00", "\xF9RHS", "1"},
        {{"..", Dir}, "\"PARENT\"", "   ", " <DIR>  ", "010593", "12:00", "    ", "0"},
        {{"UTIL", Dir | 0x02}, "UTIL    ", "   ", " <DIR>  ", "010593", "12:00", "H   ", "0"},
        {{"LONGNAME.HTML", 0x20}, "LONGNAME", "HTM", "       0", "010593", "12:00", "\xF9   ", "1"},
    };
    // The raw size and attribute are kept beside the texts, and the tag and done flags start at
    // zero.
    for (const Case& c : cases) {
        FileEntry e;
        ASSERT_TRUE(panes::BuildEntry(Record(c.in), e)) << c.in.name;
        EXPECT_EQ(e.name.view(), c.name) << c.in.name;
        EXPECT_EQ(e.ext.view(), c.ext) << c.in.name;
        EXPECT_EQ(e.sizeText.view(), c.sizeText) << c.in.name;
        EXPECT_EQ(e.dateText.view(), c.dateText) << c.in.name;
        EXPECT_EQ(e.timeText.view(), c.timeText) << c.in.name;
        EXPECT_EQ(e.attrText.view(), c.attrText) << c.in.name;
        EXPECT_EQ(e.kind.view(), c.kind) << c.in.name;
        EXPECT_EQ(e.size, c.in.size) << c.in.name;
        EXPECT_EQ(e.attr, c.in.attr) << c.in.name;
        EXPECT_EQ(e.tagged, 0);
        EXPECT_EQ(e.done, 0);
    }
}

// With the date in the high 16 bits and the time in the low ones, stamps compare by date first and
// then by time.
TEST(EntryTexts, StampKeepsDateHighAndTimeLow) {
    dos::SearchRec r = Record({"A.B", 0x20, 0, 2000, 1, 1, 9, 5});
    FileEntry e;
    panes::BuildEntry(r, e);
    EXPECT_EQ(e.stamp, (uint32_t(r.date) << 16) | r.time);
}

// BuildEntry returns false for the current-directory entry, so it gets no slot.
TEST(EntryTexts, DotEntryIsNotListed) {
    FileEntry e;
    EXPECT_FALSE(panes::BuildEntry(Record({".", Dir}), e));
}

// The 38 cells are the tag cell, name 8, a blank, extension 3, size 8, a blank, date 6, a blank,
// time 5 and attributes 4.
TEST(EntryTexts, RowTextIs38CharactersWithDiamondWhenTagged) {
    FileEntry e = Entry({"Y2K.TXT", 0x21, 5, 2000, 1, 1, 9, 5});
    EXPECT_EQ(panes::RowText(e), " Y2K      TXT       5 010100  9:05\xF9R  ");
    e.tagged = 1;
    std::string row = panes::RowText(e);
    EXPECT_EQ(row.size(), 38u);
    EXPECT_EQ(row[0], '\x04');
}

// Panes and settings are globals, so they are reset before and after each test.
class PaneState : public ::testing::Test {
protected:
    void SetUp() override {
        panes::settings = panes::Settings{};
        panes::ResetPanes();
    }
    void TearDown() override { panes::ResetPanes(); }
};

// Padding is dropped, and a dot appears only when there is an extension. The index is a 1-based
// slot on the active side.
TEST_F(PaneState, EntryFileNameJoinsNameAndExtensionWithoutSpaces) {
    Fill(panes::pane[1], {{"README"}, {"CONFIG.SYS"}, {"..", Dir}, {"A.B"}});
    panes::view.activeSide = 1;
    EXPECT_EQ(panes::EntryFileName(1), "README");
    EXPECT_EQ(panes::EntryFileName(2), "CONFIG.SYS");
    EXPECT_EQ(panes::EntryFileName(3), "\"PARENT\"");
    EXPECT_EQ(panes::EntryFileName(4), "A.B");
}

TEST(PaneQueries, WithBackslashAddsOneOnlyWhenMissing) {
    EXPECT_EQ(panes::WithBackslash("C:\\"), "C:\\");
    EXPECT_EQ(panes::WithBackslash("C:\\UTIL"), "C:\\UTIL\\");
    EXPECT_EQ(panes::WithBackslash("C:\\UTIL\\"), "C:\\UTIL\\");
    // An 80-character path without a backslash comes back still 80 long, so nothing is appended at
    // that length.
    EXPECT_EQ(panes::WithBackslash(std::string(80, 'X')).size(), 80u);
}

TEST_F(PaneState, TaggedFitOnOtherSideCountsReplacedFilesAsSpace) {
    struct Case {
        int32_t freeK;
        int32_t replacedSize; // a file of the tagged one's name on the other side; 0 = none
        bool otherEmpty;
        bool expected; // true = does NOT fit
    } cases[] = {
        {101, 0, false, true},    // 101 - 2 <= 100; the untagged C.DAT there does not count
        {102, 0, false, true},    // 100 <= 100
        {103, 0, false, false},   // 101 > 100
        {99, 4999, false, false}, // B.DAT is replaced: 99 + 4 = 103
        {97, 4999, false, true},  // 97 + 4 = 101
        {1000, 0, true, true},    // nothing listed on the other side
    };
    // The tagged total is forced to 100K whatever the sizes, and true means the files do not fit.
    // A same-named file on the other side frees its own K, with 4999 bytes counting as 4. An empty
    // other side reports no fit however much space is free.
    for (const Case& c : cases) {
        Fill(panes::pane[1], {{"A.DAT", 0x20, 60000}, {"B.DAT", 0x20, 40500}, {"C.DAT", 0x20, 7}});
        panes::pane[1][1].tagged = 1;
        panes::pane[1][2].tagged = 1;
        panes::pane[1].taggedK = 100;
        if (c.otherEmpty)
            Fill(panes::pane[2], {});
        else if (c.replacedSize)
            Fill(panes::pane[2], {{"X.DAT", 0x20, 9000}, {"B.DAT", 0x20, c.replacedSize}});
        else
            Fill(panes::pane[2], {{"X.DAT", 0x20, 9000}, {"C.DAT", 0x20, 9000}});
        panes::pane[2].freeK = c.freeK;
        panes::view.activeSide = 1;
        EXPECT_EQ(panes::TaggedFitOnOtherSide(), c.expected)
            << "free " << c.freeK << " replaced " << c.replacedSize;
    }
}
