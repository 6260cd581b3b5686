// What the panes draw on the headless console: the frame at 25 and 50 lines,
// list rows and their colours, the highlight bar, the scroll bar, the status
// row, the bottom menu and the sign-on panel.
#include "entry_maker.h"
#include "screen_fixture.h"

using namespace paneTest;

namespace {

// Makes n plain files, F001.TXT, F002.TXT and so on, with attribute 0x20 and sizes 1000, 2000 and
// up. Each entry therefore gets its own size text, and the three-digit number keeps every name at
// eight characters for up to 999 files.
std::vector<EntrySpec> Files(int n) {
    std::vector<EntrySpec> specs;
    for (int i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.TXT", i + 1);
        specs.push_back({name, 0x20, 1000 * (i + 1)});
    }
    return specs;
}

class Display : public ScreenTest {};

} // namespace

// The first pass runs at the fixture's starting size and the second runs after Tall(). promptRow
// is read inside the loop, so the rows checked move with the mode.
TEST_F(Display, FrameRowsIn25And50LineModes) {
    for (int rows : {25, 50}) {
        if (rows == 50) Tall();
        ASSERT_EQ(console.Rows(), rows);
        const int r = scr::promptRow;
        panes::DrawFrame();
        // Rows 1, 3 and r-2 are the header row and the first and last list rows. In each, a pane
        // is 38 blanks between a '\xDE' edge and a '\xDB' cell, with the left pane at string index
        // 0 to 39 and the right pane at 40 to 79. Attr takes 1-based columns, so Attr(2, row) is
        // the cell of line[1].
        for (int row : {1, 3, r - 2}) {
            std::string line = console.Line(row);
            EXPECT_EQ(line[0], '\xDE') << row;
            EXPECT_EQ(line[39], '\xDB') << row;
            EXPECT_EQ(line[40], '\xDE') << row;
            EXPECT_EQ(line[79], '\xDB') << row;
            EXPECT_EQ(line.substr(1, 38), std::string(38, ' '));
            EXPECT_EQ(Attr(2, row), Slot(5));
        }
        // Rows 2 and r-1 hold the path and the status line. That is rows 2 and 23 at 25 lines.
        // Both start each pane with '\xDD' and use slot 9.
        for (int row : {2, r - 1}) {
            std::string line = console.Line(row);
            EXPECT_EQ(line[0], '\xDD') << row;
            EXPECT_EQ(line[40], '\xDD') << row;
            EXPECT_EQ(Attr(10, row), Slot(9)) << row;
        }
        // The prompt row is left clear for the help line.
        EXPECT_EQ(console.Line(r), std::string(80, ' '));
    }
}

// Asking for rows 0 to 0 still gives top 1 and bottom 3, the first and last of the three entries.
// List entry k lands on screen row k - top + 3.
TEST_F(Display, ListRowsFromTopWithTaggedColourAndBlankRowsBelow) {
    panes::Pane& p = panes::pane[1];
    Fill(p, {{"..", Dir}, {"README", 0x21, 42, 2000, 1, 1, 9, 5}, {"TAGGED.DOC", 0x20, 7}});
    p[3].tagged = 1;
    panes::DrawList(0, 0);
    EXPECT_EQ(p.top, 1);
    EXPECT_EQ(p.bottom, 3);
    // The parent shows as "PARENT" in quotes with <DIR> and the default 5 January 1993 stamp.
    // README's attribute 0x21 puts the 0xF9 mark and R after its time, and the tagged row starts
    // with the diamond 0x04.
    EXPECT_EQ(PaneText(1, 3), " \"PARENT\"     <DIR>   010593 12:00    ");
    EXPECT_EQ(PaneText(1, 4), " README            42 010100  9:05\xF9R  ");
    EXPECT_EQ(PaneText(1, 5)[0], '\x04');
    // Untagged rows use slot 6 and tagged rows use slot 10. Rows 6 to 22, past the last entry, are
    // blanked in slot 6.
    EXPECT_TRUE(PaneAttr(1, 4, Slot(6)));
    EXPECT_TRUE(PaneAttr(1, 5, Slot(10)));
    for (int row = 6; row <= 22; ++row) {
        EXPECT_EQ(PaneText(1, row), std::string(38, ' ')) << row;
        EXPECT_TRUE(PaneAttr(1, row, Slot(6))) << row;
    }
}

TEST_F(Display, ListInTheRightPaneScrolledAt50Lines) {
    Tall();
    panes::Pane& p = panes::pane[2];
    Fill(p, Files(60));
    panes::view.activeSide = 2;
    // The end asked for is 10 + promptRow - 5. The test expects bottom 54, which is 45 entries
    // shown on screen rows 3 to 47.
    panes::DrawList(10, 10 + scr::promptRow - 5);
    EXPECT_EQ(p.top, 10);
    EXPECT_EQ(p.bottom, 54); // 45 list rows
    // A row is the tag cell, the name padded to eight, a blank and the extension.
    EXPECT_EQ(PaneText(2, 3).substr(0, 13), " F010     TXT");
    EXPECT_EQ(PaneText(2, 47).substr(0, 5), " F054");
    EXPECT_EQ(PaneText(1, 3), std::string(38, ' ')); // the left pane is left alone
}

TEST_F(Display, HighlightBarColoursAndTheBlinkingPointer) {
    panes::Pane& p = panes::pane[1];
    Fill(p, Files(5));
    panes::DrawList(1, 20);
    // Cursor 2 with top 1 is screen row 4. The bar is slot 11 when plain and slot 8 with the
    // diamond when tagged, and ClearCursor repaints the row in the tagged colour, slot 10.
    p.cursor = 2;
    panes::DrawCursor();
    EXPECT_TRUE(PaneAttr(1, 4, Slot(11)));

    p[2].tagged = 1;
    panes::DrawCursor();
    EXPECT_TRUE(PaneAttr(1, 4, Slot(8)));
    EXPECT_EQ(PaneText(1, 4)[0], '\x04');

    panes::ClearCursor();
    EXPECT_TRUE(PaneAttr(1, 4, Slot(10)));

    // Bar and tagged bar in one colour: the tagged bar blinks.
    scr::colours[8] = scr::colours[11];
    panes::DrawCursor();
    // 0x80 is the blink bit of a text-mode attribute byte, so this expects slot 11 with blink set.
    EXPECT_TRUE(PaneAttr(1, 4, static_cast<uint8_t>(Slot(11) + 0x80)));

    // A bar in the list colour would not show: a blinking triangle instead.
    scr::SelectColours(ShippedColours);
    scr::colours[11] = scr::colours[6];
    p[2].tagged = 0;
    panes::ClearCursor();
    panes::DrawCursor();
    // The pointer 0x10 takes line[1], the row's first cell and Attr column 2, in blinking slot 8.
    // The next cell keeps the list colour.
    EXPECT_EQ(console.Line(4)[1], '\x10');
    EXPECT_EQ(Attr(2, 4), static_cast<uint8_t>(Slot(8) + 0x80));
    EXPECT_EQ(Attr(3, 4), Slot(6));
}

// The right pane's cells start at 1-based column 42. Under the bar the 16-wide message is padded
// by 11 within 38 cells, so column 42 + 11 is its first cell. Cleared, it is 12 wide with 13 cells
// of padding, in slot 2.
TEST_F(Display, EmptyPaneShowsNoFilesUnderAndOutsideTheBar) {
    panes::view.activeSide = 2;
    panes::DrawCursor();
    EXPECT_EQ(PaneText(2, 10), scr::Centre("  < NO FILES >  ", 38));
    EXPECT_EQ(Attr(42 + 11, 10), Slot(11));
    panes::ClearCursor();
    EXPECT_EQ(PaneText(2, 10), scr::Centre("< NO FILES >", 38));
    EXPECT_EQ(Attr(42 + 13, 10), Slot(2));
}

// The bar lives at string index 39, which is Attr column 40. Rows 2 and 23 hold an arrow or a
// block, and rows 3 to 22 stay blocks whose colour marks the thumb, slot 3, against slot 5. In
// these cases the thumb length is 400 / count rounded down, and the up arrow shows once the cursor
// is past the first entry, the down arrow while it is before the last.
TEST_F(Display, ScrollBarThumbAndArrows) {
    struct Case {
        int count, top, cursor;
        int thumbFirst, thumbLength; // 0 = no thumb
        bool up, down;
    } cases[] = {
        {20, 1, 1, 0, 0, false, false},  // everything fits
        {21, 1, 1, 1, 19, false, true},  // 400/21 = 19.05
        {21, 2, 21, 3, 19, true, false}, // 20*2/21 = 1.9 -> 2, + 1
        {100, 1, 50, 1, 4, true, true},
        {1200, 600, 610, 0, 0, false, false}, // 400/1200 rounds to 0: no thumb, no arrows
    };
    for (const Case& c : cases) {
        panes::Pane& p = panes::pane[1];
        Fill(p, Files(c.count));
        p.top = static_cast<int16_t>(c.top);
        p.cursor = static_cast<int16_t>(c.cursor);
        // Redrawing the frame first keeps the arrows and thumb of the previous case from carrying
        // over.
        panes::DrawFrame();
        panes::DrawScrollBar();
        std::string where = "count " + std::to_string(c.count) + " top " + std::to_string(c.top);
        EXPECT_EQ(console.Line(2)[39], c.up ? '\x18' : '\xDB') << where;
        EXPECT_EQ(console.Line(23)[39], c.down ? '\x19' : '\xDB') << where;
        for (int k = 1; k <= 20; ++k) {
            bool thumb = c.thumbLength > 0 && k >= c.thumbFirst && k < c.thumbFirst + c.thumbLength;
            EXPECT_EQ(console.Line(k + 2)[39], '\xDB') << where;
            EXPECT_EQ(Attr(40, k + 2), thumb ? Slot(3) : Slot(5)) << where << " row " << k;
        }
    }
}

TEST_F(Display, TagTotalsStatusAndTheRhsWarning) {
    panes::Pane& p = panes::pane[2];
    Fill(p, {{"A.DAT", 0x20, 1500}, {"B.DAT", 0x21, 2600}, {"C.DAT", 0x20, 999}});
    p.label = "WORK";
    p.path = "C:\\WORK";
    p.totalK = 5;
    p.freeK = 123456;
    p[1].tagged = 1;
    // Tagged K is the tagged sizes summed and rounded down to thousands: 1500 gives 1, and 1500 +
    // 2600 = 4100 gives 4. Only the first 30 header cells are compared because the sort word can
    // sit at cells 34 to 37.
    panes::UpdateTagTotals(2);
    EXPECT_EQ(p.tagCount, 1);
    EXPECT_EQ(p.taggedK, 1);
    EXPECT_EQ(PaneText(2, 1).substr(0, 30), scr::Centre("WORK", 38).substr(0, 30));
    // WORK centred in 38 cells starts 17 cells in, so column 42 + 17 is its first letter.
    EXPECT_EQ(Attr(42 + 17, 1), Slot(1));
    EXPECT_EQ(PaneText(2, 2), scr::Centre("C:\\WORK", 38));
    EXPECT_EQ(PaneText(2, 23), scr::Centre("dir:    5K  tag:    1K   left:123456K", 38));

    // B.DAT has attribute 0x21, so tagging it swaps the label for the warning until the header is
    // drawn again.
    p[2].tagged = 1;
    panes::UpdateTagTotals(2);
    EXPECT_EQ(p.tagCount, 2);
    EXPECT_EQ(p.taggedK, 4);
    EXPECT_EQ(PaneText(2, 1), scr::Centre("WARNING: R:H:S file is marked!", 38));
    // The next header puts the label back.
    panes::DrawPaneHeader(2);
    EXPECT_EQ(PaneText(2, 1).substr(0, 30), scr::Centre("WORK", 38).substr(0, 30));
}

// A figure is at most six digits and a unit. A value above 999999 is divided by 1000 and moves to
// the next unit: 1000000K shows as 1000M, 999999999K stays 999999M, and INT64_MAX comes out as
// 9223E. The size check keeps each text within the pane.
TEST(StatusText, FitsThePaneForAnyFigure) {
    struct Case {
        int64_t dirK, tagK, freeK;
        std::string text;
    } cases[] = {
        {5, 1, 123456, "dir:    5K  tag:    1K   left:123456K"},
        {999999, 0, 999999, "dir:999999K  tag:    0K   left:999999K"},
        {999999, 999999, 999999, "dir:999999K  tag:999999K  left:999999K"},
        {0, 0, 1000000, "dir:    0K  tag:    0K   left: 1000M"},
        {0, 0, 2147483, "dir:    0K  tag:    0K   left: 2147M"},
        {0, 0, 999999999, "dir:    0K  tag:    0K   left:999999M"},
        {0, 0, 1000000000, "dir:    0K  tag:    0K   left: 1000G"},
        // 2 TB free, and more than a 32-bit count of K holds.
        {12345, 0, 2000000000, "dir:12345K  tag:    0K   left: 2000G"},
        {0, 2500000000, 4398046511, "dir:    0K  tag: 2500G   left: 4398G"},
        {INT64_MAX, INT64_MAX, INT64_MAX, "dir: 9223E  tag: 9223E   left: 9223E"},
    };
    for (const auto& c : cases) {
        panes::Pane p;
        p.totalK = c.dirK;
        p.taggedK = c.tagK;
        p.freeK = c.freeK;
        const std::string text = panes::StatusText(p);
        EXPECT_EQ(text, c.text);
        EXPECT_LE(text.size(), 38u) << text;
    }
}

TEST_F(Display, AWideStatusLeavesTheScrollBarAndTheOtherPaneAlone) {
    panes::Pane& p = panes::pane[1];
    Fill(p, Files(3));
    p.totalK = 999999;
    p.freeK = 999999;
    p[1].tagged = 1;
    // Two sizes of 2147483647 sum to 4294967294, past 32 bits. The status shows 4294M, that sum
    // taken in thousands and stepped up once more. The 38-character text fills index 1 to 38 and
    // does not touch index 40.
    p[1].size = 2147483647;
    p[2].tagged = 1;
    p[2].size = 2147483647;
    panes::DrawFrame();
    const int r = scr::promptRow;
    panes::UpdateTagTotals(1);
    std::string row = console.Line(r - 1);
    EXPECT_EQ(row.substr(1, 38), "dir:999999K  tag: 4294M   left:999999K");
    EXPECT_EQ(row[39], ' '); // the scroll bar's cell, drawn by the main loop
    EXPECT_EQ(row[40], '\xDD');
    // A narrower status afterwards leaves nothing of the wider one.
    for (int i = 1; i <= 3; ++i)
        p[i].tagged = 0;
    p.totalK = 1;
    p.freeK = 2;
    panes::UpdateTagTotals(1);
    row = console.Line(r - 1);
    // This text is 36 characters, so centring leaves one blank on each side.
    EXPECT_EQ(row.substr(1, 38), scr::Centre("dir:    1K  tag:    0K   left:    2K", 38));
    EXPECT_EQ(row[40], '\xDD');
}

// The mask starts at index 2 in slot 5, and the ByExtension word sits at index 34 to 37. The
// 41-character path is longer than the pane and is still written whole from index 1.
TEST_F(Display, HeaderShowsMaskSortWordAndALongPathUncut) {
    panes::Pane& p = panes::pane[1];
    p.label = "<NONE>";
    p.path = "C:\\A234567890\\B234567890\\C234567890\\D2345";
    panes::view.fileMask = "*.TXT";
    panes::view.sortKey = panes::ByExtension;
    panes::DrawPaneHeader(1);
    std::string row1 = console.Line(1);
    EXPECT_EQ(row1.substr(2, 5), "*.TXT");
    EXPECT_EQ(Attr(3, 1), Slot(5));
    EXPECT_EQ(row1.substr(34, 4), "ext.");
    EXPECT_EQ(console.Line(2).substr(1, p.path.size()), p.path.view());

    panes::view.sortKey = panes::Unsorted;
    panes::view.fileMask = "*.*";
    panes::DrawPaneHeader(1);
    EXPECT_EQ(PaneText(1, 1), scr::Centre("<NONE>", 38));
}

// The starts are 1-based columns of each item's first letter. Item 3, Move, is slot 3 from the
// blank before it to the blank after it. Every other item shows its key letter in slot 12 with
// slot 9 around it.
TEST_F(Display, BottomMenuWordsKeyLettersAndTheSelectedItem) {
    panes::settings.freeMemory = [] { return int64_t(412345); };
    panes::DrawBottomMenu(3);
    const int row = 25;
    EXPECT_EQ(console.Line(row).substr(0, 78),
              " UnTagAll  Copy  Move  Delete  TagAll  Rename  Exec  Pick  Link  Volume  Quit ");
    const int starts[] = {2, 12, 18, 24, 32, 40, 48, 54, 60, 66, 74};
    for (int i = 0; i < 11; ++i) {
        int col = starts[i];
        if (i == 2) {
            EXPECT_EQ(Attr(col - 1, row), Slot(3));
            EXPECT_EQ(Attr(col, row), Slot(3));
            EXPECT_EQ(Attr(col + 4, row), Slot(3));
        } else {
            EXPECT_EQ(Attr(col - 1, row), Slot(9)) << i;
            EXPECT_EQ(Attr(col, row), Slot(12)) << i;
            EXPECT_EQ(Attr(col + 1, row), Slot(9)) << i;
        }
    }
    EXPECT_EQ(panes::view.menuItem, 3);
    EXPECT_EQ(console.Line(24),
              scr::Centre("Move current or tagged files from active directory.", 80));
    EXPECT_EQ(Attr(20, 24), Slot(5));

    // For item 1 the help line adds the key hint and the figure from settings.freeMemory. find
    // returns the hint's '('. The 37 columns from paren begin at the cell before it and are slot
    // 4, with slot 5 on both sides.
    panes::DrawBottomMenu(1);
    std::string help =
        "Clear all tagged files.  (Press \"/\" for menu, \"H\" for help)    (412345)";
    std::string line = scr::Centre(help, 80);
    EXPECT_EQ(console.Line(24), line);
    int paren = static_cast<int>(line.find('(')); // 0-based: column paren + 1
    EXPECT_EQ(Attr(paren - 1, 24), Slot(5));
    for (int c = paren; c < paren + 37; ++c)
        EXPECT_EQ(Attr(c, 24), Slot(4)) << c;
    EXPECT_EQ(Attr(paren + 37, 24), Slot(5));
}

// The version loses its first character, so M3.2B1 shows as 3.2B1 after the program name.
TEST_F(Display, SignOnPanelDropsTheConfiguredMark) {
    panes::settings.version = "M3.2B1";
    panes::SignOnPanel();
    EXPECT_EQ(PaneText(2, 2), scr::Centre("Zelmar 3.2B1", 38));
    EXPECT_EQ(Attr(60, 2), Slot(9));
    EXPECT_EQ(PaneText(2, 19), scr::Centre("Press <H> for help -- tab/\"X\",", 38));
    EXPECT_EQ(PaneText(2, 20), scr::Centre("space/\"X\" or first character", 38));
    EXPECT_EQ(PaneText(2, 21), scr::Centre(" to select a bottom menu option.", 38));
    EXPECT_EQ(Attr(50, 20), Slot(4));
}

// The directory D stays first while A, B, C turn into C, B, A. The cursor follows A from slot 2 to
// slot 4, screen row 6, and the order arrow goes at index 38 of row 1.
TEST_F(Display, ReverseFilesKeepsTheHighlightedFileAndDrawsTheArrow) {
    panes::Pane& p = panes::pane[1];
    Fill(p, {{"D", Dir}, {"A"}, {"B"}, {"C"}});
    panes::view.sortKey = panes::ByName;
    p.cursor = 2; // A
    panes::ReverseFiles();
    EXPECT_EQ(Names(p), (std::vector<std::string>{"D", "C", "B", "A"}));
    EXPECT_EQ(p.cursor, 4);
    EXPECT_TRUE(PaneAttr(1, 6, Slot(11)));
    EXPECT_EQ(console.Line(1)[38], '\x19');
    EXPECT_EQ(Attr(39, 1), Slot(5));

    // Unsorted: no arrow.
    panes::DrawFrame();
    panes::view.sortKey = panes::Unsorted;
    panes::ReverseFiles();
    EXPECT_EQ(console.Line(1)[38], ' ');
}

TEST_F(Display, LocateEntryCentresTheFoundFile) {
    panes::Pane& p = panes::pane[1];
    Fill(p, Files(100));
    // The name is padded to eight characters, as entries store it. Found at 50, the 20-row window
    // 40 to 59 puts it on screen row 13. With no match and the last argument false, the cursor
    // goes to the last entry, which also becomes the bottom.
    panes::LocateEntry("F050    ", "TXT", true);
    EXPECT_EQ(p.cursor, 50);
    EXPECT_EQ(p.top, 40);
    EXPECT_EQ(p.bottom, 59);
    EXPECT_TRUE(PaneAttr(1, 50 - 40 + 3, Slot(11)));
    panes::LocateEntry("NOSUCH  ", "   ", false);
    EXPECT_EQ(p.cursor, 100);
    EXPECT_EQ(p.bottom, 100);
}
