// The configurator's rules: switches, names, menu values, the colour grid.
#include "config/zmcfg.h"

#include <gtest/gtest.h>

namespace {

using config::Mode;

// Whatever order the switches are typed in, the questions come in the fixed order Novice, Video,
// InverseSort, Mouse, ListViewer, Swap. Letters match without regard to case, and "/M" only sets
// mono. Words that are not a whole known switch, such as "/MOUSEX", "M" or "/LIST/SWAP", add
// nothing.
TEST(Switches, ArgumentsGiveTheQuestionsInTheirFixedOrder) {
    struct Case {
        std::vector<std::string> args;
        bool mono;
        std::vector<Mode> questions;
    };
    // The order "/ALL" produces; it stays the same when "/ALL" is mixed with other switches, as in
    // the seventh case.
    const std::vector<Mode> all = {Mode::Novice, Mode::Video,      Mode::InverseSort,
                                   Mode::Mouse,  Mode::ListViewer, Mode::Swap};
    // "/VGA" and "/EGA" each add a Video question, so that pair asks twice.
    const Case cases[] = {
        {{}, false, {}},
        {{"/m"}, true, {}},
        {{"/ega"}, false, {Mode::Video}},
        {{"/VGA", "/EGA"}, false, {Mode::Video, Mode::Video}},
        {{"/SWAP", "/NOVICE", "/I"}, false, {Mode::Novice, Mode::InverseSort, Mode::Swap}},
        {{"/ALL"}, false, all},
        {{"/all", "/M", "/NOVICE"}, true, all},
        {{"/MOUSEX", "M", "/LIST/SWAP", "/list"}, false, {Mode::ListViewer}},
    };
    for (const Case& c : cases) {
        zmcfg::Switches s = zmcfg::ParseSwitches(c.args);
        EXPECT_EQ(s.mono, c.mono) << ::testing::PrintToString(c.args);
        EXPECT_EQ(s.questions, c.questions) << ::testing::PrintToString(c.args);
    }
}

TEST(Switches, EveryModeHasItsOwnTexts) {
    EXPECT_EQ(zmcfg::TextsOf(Mode::Novice).questionWhenOff,
              "ZELMAR currently in INTERMEDIATE mode... Change to NOVICE?  Y/[N]");
    EXPECT_EQ(zmcfg::TextsOf(Mode::Swap).nowOff, "NOT swap to EMS/Disk.");
    EXPECT_EQ(zmcfg::TextsOf(Mode::ListViewer).questionWhenOn,
              "ZELMAR currently defaults to Varno's LIST.  Change to ZMLIST?  Y/[N]");
}

TEST(TargetName, TypedNameBecomesTheTarget) {
    struct Case {
        const char* typed;
        const char* name;
    };
    // Names are upper-cased and a path is kept. ".EXE" is added only when there is no dot, so
    // "old." keeps its empty extension.
    const Case cases[] = {
        {"zelmar", "ZELMAR.EXE"},
        {"zm.com", "ZM.COM"},
        {"old.", "OLD."},
        {"c:\\bin\\zel", "C:\\BIN\\ZEL.EXE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zmcfg::TargetNameFromAnswer(c.typed), c.name);
}

// Positions run from 1 to the count and wrap at both ends: 1 moved by -1 of 8 gives 8, and 8 moved
// by +1 gives 1.
TEST(Menu, SelectionWraps) {
    EXPECT_EQ(zmcfg::MoveSelection(1, -1, 8), 8);
    EXPECT_EQ(zmcfg::MoveSelection(8, 1, 8), 1);
    EXPECT_EQ(zmcfg::MoveSelection(4, 1, 8), 5);
    EXPECT_EQ(zmcfg::MoveSelection(11, 1, 11), 1);
}

TEST(Menu, SortAndArchiverCycle) {
    // Starting from sort 1, five steps go 2, 3, 4, 0, 1, so the cycle covers 0 to 4.
    std::vector<int> sorts;
    uint16_t s = 1;
    for (int i = 0; i < 5; ++i)
        sorts.push_back(s = zmcfg::NextSort(s));
    EXPECT_EQ(sorts, (std::vector<int>{2, 3, 4, 0, 1}));

    std::vector<int> codes;
    // The offered archiver codes are 0, 1, 2, 4 and 7, in that order, so five presses from 7 come
    // back to 7.
    uint8_t a = 7;
    for (int i = 0; i < 5; ++i)
        codes.push_back(a = zmcfg::NextArchiver(a));
    EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 4, 7}));
    EXPECT_EQ(zmcfg::NextArchiver(3), 4); // a code not offered joins the cycle
    // A code above every offered one wraps to the first, 0.
    EXPECT_EQ(zmcfg::NextArchiver(200), 0);
}

// Each label is a fixed-width cell and each value is padded to its item's width. A code with no
// text, such as archiver 3 or sort 9, shows as empty.
TEST(Menu, LinesAsShown) {
    config::Defaults d = config::Shipped();
    EXPECT_EQ(zmcfg::MenuLabelCell(zmcfg::ItemSort), " Default Sort Choice... ");
    EXPECT_EQ(zmcfg::MenuLabelCell(zmcfg::ItemDirect), " Direct Screen Writes.. ");
    EXPECT_EQ(zmcfg::MenuLabelCell(zmcfg::ItemColours), " Colors                 ");
    EXPECT_EQ(zmcfg::MenuValue(zmcfg::ItemSort, d), "by Name     ");
    EXPECT_EQ(zmcfg::MenuValue(zmcfg::ItemMask, d), "*.*        ");
    EXPECT_EQ(zmcfg::MenuValue(zmcfg::ItemArchiver, d), "SEA's ARC+Plus    ");
    EXPECT_EQ(zmcfg::MenuValue(zmcfg::ItemSnow, d), "No ");
    EXPECT_EQ(zmcfg::MenuValue(zmcfg::ItemDirect, d), "Yes");
    EXPECT_EQ(zmcfg::MenuValue(zmcfg::ItemExit, d), "");
    d.altarc = 3;
    EXPECT_EQ(zmcfg::MenuValue(zmcfg::ItemArchiver, d), "");
    d.sort = 9;
    EXPECT_EQ(zmcfg::MenuValue(zmcfg::ItemSort, d), "");
}

TEST(Menu, MaskAnswer) {
    EXPECT_EQ(zmcfg::MaskFromAnswer(""), "*.*");
    EXPECT_EQ(zmcfg::MaskFromAnswer("*.TXT"), "*.TXT");
    // The answer is cut to an 8.3 name, so the extension "IJKL" becomes "IJK".
    EXPECT_EQ(zmcfg::MaskFromAnswer("ABCDEFGH.IJKL"), "ABCDEFGH.IJK");
}

TEST(Colours, ItemsEditTheirEntryOrTheMonochromeOne) {
    EXPECT_EQ(zmcfg::EditedEntry(7, false), 10); // Tagged File Name
    // The monochrome entry is the colour entry plus twelve, so entry 10 becomes 22.
    EXPECT_EQ(zmcfg::EditedEntry(7, true), 22);
    EXPECT_EQ(zmcfg::EditedEntry(5, false), 4);
    EXPECT_EQ(zmcfg::EditedEntry(zmcfg::RestoreItem, true), 0);
    EXPECT_EQ(zmcfg::ColourLabelCell(1).size(), 52u);
    EXPECT_EQ(zmcfg::ColourLabelCell(1).substr(0, 36), " Path Name - Program Action Prompts ");
}

TEST(Colours, GridCellsAndWrapping) {
    // The attribute's high nibble is the background and the low nibble the foreground, so 0x4F
    // splits into 4 and 15.
    zmcfg::GridCell c = zmcfg::CellOf(0x4F);
    EXPECT_EQ(c.background, 4);
    EXPECT_EQ(c.foreground, 15);
    EXPECT_EQ(zmcfg::ValueOf(c), 0x4F);
    // A cell's column is 3b+4, so background 4 gives column 16.
    EXPECT_EQ(zmcfg::CellColumn(4), 16); // frame's right edge at 3b+7 = 19, over background 5
    struct Case {
        int b, f;
        uint8_t scan;
        int b2, f2;
    };
    // Left and Right step the background, wrapping between 0 and 7. Up and Down step the
    // foreground, wrapping between 0 and 15, with Up lowering it. Any other scan code, here 0x1C,
    // leaves the cell as it was.
    const Case cases[] = {
        {0, 0, zmcfg::ScanLeft, 7, 0},
        {7, 3, zmcfg::ScanRight, 0, 3},
        {2, 0, zmcfg::ScanUp, 2, 15},
        {2, 15, zmcfg::ScanDown, 2, 0},
        {3, 5, zmcfg::ScanRight, 4, 5},
        {3, 5, zmcfg::ScanUp, 3, 4},
        {3, 5, 0x1C, 3, 5},
    };
    for (const Case& k : cases) {
        zmcfg::GridCell m = zmcfg::MoveCell({k.b, k.f}, k.scan);
        EXPECT_EQ(m.background, k.b2) << k.b << "," << k.f << " key " << int(k.scan);
        EXPECT_EQ(m.foreground, k.f2) << k.b << "," << k.f << " key " << int(k.scan);
    }
}

} // namespace
