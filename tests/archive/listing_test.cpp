// The listing reader: header markers, end conditions, column cuts and the
// names and sizes taken from the items, for every family; real ARJ and ARC
// output as the Debian programs print it.
#include <gtest/gtest.h>

#include "archive/archive.h"

using namespace archive;

namespace {

// Col writes `text` at the 1-based column `col`, padding with spaces first when the line is short:
// Col("AB", 5, "X") gives "AB  X".
std::string Col(std::string line, size_t col, std::string_view text) {
    if (line.size() < col - 1 + text.size()) line.resize(col - 1 + text.size(), ' ');
    line.replace(col - 1, text.size(), text);
    return line;
}

// Collects each item's display text so a whole listing can be compared at once.
std::vector<std::string> Texts(const Listing& l) {
    std::vector<std::string> t;
    for (const ZoomItem& i : l.items)
        t.push_back(i.text.str());
    return t;
}

// What `arj l` of arj 3.10 prints, long name and all.
constexpr const char* RealArj =
    "ARJ32 v 3.10, Copyright (c) 1998-2004, ARJ Software Russia.\n"
    "\n"
    "Processing archive: t2.arj\n"
    "Archive created: 2026-12-12 14:14:21, modified: 2026-12-12 14:14:21\n"
    "Filename       Original Compressed Ratio DateTime modified Attributes/GUA BPMGS\n"
    "------------ ---------- ---------- ----- ----------------- -------------- -----\n"
    "averyveryverylongname.text \n"
    "                      3          3 1.000 26-12-12 14:14:21 -rw-r--r-- ---   0  \n"
    "sp ace.txt            2          2 1.000 26-12-12 14:14:21 -rw-r--r-- ---   0  \n"
    "numbers.dat        8893       4069 0.458 26-12-12 14:02:42 -rw-r--r-- ---   1  \n"
    "------------ ---------- ---------- -----\n"
    "     4 files         19         19 1.000 \n";

// What `arc l` of arc 5.21 prints.
constexpr const char* RealArc = "Name          Length    Date     \n"
                                "============  ========  =========\n"
                                "a.txt               12  12 Dec 26\n"
                                "numbers.dat       8893  12 Dec 26\n"
                                "        ====  ========\n"
                                "Total      2      8905\n";

} // namespace

// ARJ prints a long name on a line of its own with the figures on the next line. The reader joins
// the two, so four member lines give three items.
TEST(ReadListing, RealArjListingGivesNamesSizesAndJoinsLongNames) {
    Listing l = ReadListing(KindArj, RealArj);
    ASSERT_FALSE(l.scanError);
    ASSERT_EQ(l.items.size(), 3u);
    EXPECT_EQ(CommandName(KindArj, l.items[0]), "averyveryverylongname.text");
    EXPECT_EQ(ListFileName(l.items[0]), "averyveryverylongname.text");
    EXPECT_TRUE(l.items[0].hasSize);
    EXPECT_EQ(l.items[0].size, 3);
    // The ARJ cut keeps 0-based columns 0-13, 15-23 and 40-49: the name, the original size and the
    // date. Compressed size, ratio and time are dropped.
    EXPECT_EQ(l.items[1].text.str(), "sp ace.txt           2  26-12-12 ");
    EXPECT_EQ(CommandName(KindArj, l.items[1]), "sp ace.txt");
    EXPECT_EQ(l.items[2].size, 8893);
}

TEST(ReadListing, RealArcListingKeepsTheWholeLengthColumn) {
    Listing l = ReadListing(KindSeaArc, RealArc);
    ASSERT_FALSE(l.scanError);
    EXPECT_EQ(Texts(l), (std::vector<std::string>{"a.txt               12  12 Dec 26",
                                                  "numbers.dat       8893  12 Dec 26"}));
    EXPECT_EQ(l.items[1].size, 8893);
    EXPECT_EQ(CommandName(KindSeaArc, l.items[1]), "numbers.dat");
}

TEST(ReadListing, ColumnCutsOfEachFamily) {
    // Member lines written from each family's column rules; the character
    // at each cut boundary is distinct so a wrong cut shows.
    std::string wide = "FILE1   .EXT 1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUV";
    struct Case {
        int kind;
        std::string header, line, end, want;
    };
    // Each case gives the start marker, one member line, the end marker and the expected cut. The
    // LHA line starts with two spaces, which the cut drops. SeaArc keeps the first 39 characters.
    std::vector<Case> cases = {
        {KindPak, "==========", "FOO      TXT     1234  ZZZZZZZZZZZZZZZZ",
         "=======", "FOO      TXT     1234  ZZZZZZZZZZ"},
        {KindLha, " ----------- ---- ----- ---", "  " + wide, "------",
         wide.substr(0, 24) + wide.substr(39, 10)},
        {KindArj, "------------ ----- ---", wide, "------------ -----",
         wide.substr(0, 14) + wide.substr(15, 9) + wide.substr(40, 10)},
        {KindSeaArc, "====  ========", wide, "        ====  ========", wide.substr(0, 39)},
    };
    for (const Case& c : cases) {
        // A banner before the header and a line after the end marker ensure that only the line
        // between the markers becomes an item.
        std::string text = "banner\n" + c.header + "\n" + c.line + "\n" + c.end + "\nafter\n";
        Listing l = ReadListing(c.kind, text);
        ASSERT_FALSE(l.scanError) << c.kind;
        ASSERT_EQ(l.items.size(), 1u) << c.kind;
        EXPECT_EQ(l.items[0].text.str(), c.want) << c.kind;
    }
}

TEST(ReadListing, SkippedHeadersAndShortLineEndOfArcFamilies) {
    // The member has a date at column 50 and an "X" at column 60. The expected cut keeps the first
    // 23 characters plus columns 50-59, so the "X" falls outside.
    std::string member = Col(Col("DATA.TXT     Crunched   1234", 50, "12-12-92 1"), 60, "X");
    for (int kind : {KindArcx, KindPkarc, KindPkpak}) {
        // These families have no marker line; a fixed count of lines is skipped, 5 for Arcx and 8
        // for Pkarc and Pkpak. The short line ends the list, so the member after it is never read.
        int skip = kind == KindArcx ? 5 : 8;
        std::string text;
        for (int i = 0; i < skip; ++i)
            text += "header line\n";
        text += member + "\n" + member + "\n" + "short total line\n" + member + "\n";
        Listing l = ReadListing(kind, text);
        ASSERT_FALSE(l.scanError) << kind;
        ASSERT_EQ(l.items.size(), 2u) << kind;
        EXPECT_EQ(l.items[0].text.str(), member.substr(0, 23) + member.substr(49, 10)) << kind;
        EXPECT_EQ(CommandName(kind, l.items[0]), "DATA.TXT");
    }
}

// A name with a slash gives an item of the path alone, padded to 35 characters. A plain name gives
// name, length and date. A long name is still given back whole by ListFileName.
TEST(ReadListing, PkzipItemsForPathsNamesAndTheShortLayout) {
    std::string header = " ------  ------ -----  ------ --------  -----  --------  ----    ----\n";
    std::string figures = "    1234  Stored  0%    1234 12-12-26  14:15  f817a89f --w-  ";
    std::string pathLine = figures + "sub/dir/file.txt";
    std::string nameLine = figures + "  readme.txt";
    std::string longLine = figures + "a-rather-long-name.text";
    // The older layout has the date at column 31 and the name at column 50.
    std::string oldLine = Col(Col("    1234  Stored", 31, "12-12-92   "), 50, "OLDNAME.TXT");
    std::string text =
        header + pathLine + "\n" + nameLine + "\n" + longLine + "\n" + oldLine + "\n ------\n";
    Listing l = ReadListing(KindPkzip, text);
    ASSERT_FALSE(l.scanError);
    ASSERT_EQ(l.items.size(), 4u);
    EXPECT_EQ(l.items[0].text.str(), "sub/dir/file.txt" + std::string(19, ' '));
    EXPECT_EQ(ListFileName(l.items[0]), "sub/dir/file.txt");
    EXPECT_EQ(l.items[1].text.str(), "readme.txt        1234 12-12-26  ");
    EXPECT_EQ(l.items[1].size, 1234);
    EXPECT_EQ(ListFileName(l.items[1]), "readme.txt");
    EXPECT_EQ(ListFileName(l.items[2]), "a-rather-long-name.text");
    EXPECT_EQ(l.items[3].text.str(), "OLDNAME.TXT       123412-12-92   ");
}

TEST(ReadListing, ScanErrorsAndEmptyListings) {
    // No marker at all; the marker on the last line; a header and then the end.
    EXPECT_TRUE(ReadListing(KindArj, "Can't find T.ARJ\n").scanError);
    EXPECT_TRUE(ReadListing(KindSeaArc, "============  ========\n").scanError);
    // Three lines are fewer than the five that KindArcx skips, so no member line is reached.
    EXPECT_TRUE(ReadListing(KindArcx, "1\n2\n3\n").scanError);
    // A start marker followed directly by the end marker is no error; it gives zero items.
    Listing empty = ReadListing(KindSeaArc, "============  ========\n        ====  ========\n");
    EXPECT_FALSE(empty.scanError);
    EXPECT_TRUE(empty.items.empty());
    // A DOS end-of-file mark ends the text.
    EXPECT_TRUE(ReadListing(KindSeaArc, "x\n\x1A============  ========\na\n").scanError);
}

// 400 and 401 member lines both give 400 items ending at F399, so the extra line is dropped. The
// lines end in CR LF.
TEST(ReadListing, AtMost400Items) {
    for (int n : {400, 401}) {
        std::string text = "============  ========\n";
        for (int i = 0; i < n; ++i)
            text += "F" + std::to_string(i) + ".TXT              1  12 Dec 26\r\n";
        Listing l = ReadListing(KindSeaArc, text);
        EXPECT_EQ(l.items.size(), 400u) << n;
        EXPECT_EQ(l.items.back().text.str().substr(0, 8), "F399.TXT");
    }
}

// The field may be left- or right-aligned and may carry a minus sign. Blanks, two numbers, or a
// value past 2147483647 (the int32_t maximum) fail.
TEST(SizeField, DecimalNumbersOnly) {
    struct Case {
        std::string field;
        bool ok;
        int32_t size;
    } cases[] = {
        {"      1234", true, 1234}, {"1234      ", true, 1234},       {"          ", false, 0},
        {"  12  12 D", false, 0},   {"2147483647", true, 2147483647}, {"9999999999", false, 0},
        {"     -5   ", true, -5},
    };
    for (const Case& c : cases) {
        int32_t size = 0;
        // The 12-character prefix puts the field right after a name column of that width.
        EXPECT_EQ(SizeField("NAME.EXT    " + c.field, size), c.ok) << c.field;
        if (c.ok) {
            EXPECT_EQ(size, c.size) << c.field;
        }
    }
}

// PAK keeps name and extension in separate columns, and CommandName joins them with a dot. SeaArc
// gives the first 12 columns as they stand, inner spaces included.
TEST(CommandName, PakJoinsNameAndExtension) {
    ZoomItem foo;
    foo.text = "FOO      TXT     1234";
    EXPECT_EQ(CommandName(KindPak, foo), "FOO.TXT");
    EXPECT_EQ(CommandName(KindSeaArc, foo), "FOO      TXT");
}
