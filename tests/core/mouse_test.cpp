// The mouse in the main loop: hovering switches panes, clicks on the rows,
// the bottom menu and the title row, and dragging the scroll-bar thumb.
#include "zelmar_fixture.h"

using namespace coreTest;

namespace {

class Mouse : public Zelmar {
protected:
    void SetUp() override {
        Zelmar::SetUp();
        defaults.mse = true;
    }
};

} // namespace

TEST_F(Mouse, HoverSwitchesOnlyOnRowsTwoToEighteenAt25Lines) {
    drives.drive('C').file("A.TXT");
    drives.drive('D').file("B.TXT");
    struct Case {
        int column, row, side;
    } cases[] = {{50, 18, 2}, {50, 19, 1}, {50, 2, 2}, {41, 10, 1}, {42, 10, 2}, {50, 1, 1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Start({"c:\\", "d:\\"}));
        console.MoveTo(c.column, c.row);
        Run();
        EXPECT_EQ(panes::view.activeSide, c.side) << c.column << "," << c.row;
    }
}

TEST_F(Mouse, AKeyAfterHoverPutsThePointerOnTheActivePane) {
    drives.drive('C').file("A.TXT");
    drives.drive('D').file("B.TXT");
    ASSERT_TRUE(Start({"c:\\", "d:\\"}));
    console.MoveTo(60, 7);
    console.Key(con::KeyDown);
    Run();
    EXPECT_EQ(panes::view.activeSide, 2);
    EXPECT_EQ(console.PointerColumn(), 41);
    EXPECT_EQ(console.PointerRow(), 7);
}

TEST_F(Mouse, HoverNeverSwitchesToAnUnusedPane) {
    drives.drive('C').file("A.TXT");
    ASSERT_TRUE(Start());
    console.MoveTo(60, 7);
    console.Click(60, 7);
    Run();
    EXPECT_EQ(panes::view.activeSide, 1);
}

TEST_F(Mouse, ClicksOnTheBottomMenuAndTheTopRows) {
    drives.drive('C').file("A.TXT");
    drives.drive('D');
    struct Case {
        int column, row;
        std::string call;
    } cases[] = {
        {13, 25, "?Copy C:\\A.TXT to D:\\?"},
        {19, 25, "?True MOVE not possible."},
        {49, 25, "ExecCommand"},
        {10, 25, ""},
    };
    WatchPrompts();
    for (const auto& c : cases) {
        core::reachedCommands.clear();
        asked.clear();
        ASSERT_TRUE(Start({"c:\\", "d"}));
        console.MoveTo(c.column, c.row);
        console.Click(c.column, c.row);
        Run();
        if (!c.call.empty() && c.call[0] == '?')
            EXPECT_TRUE(Asked(c.call.substr(1))) << c.call << ::testing::PrintToString(asked);
        else
            EXPECT_EQ(core::reachedCommands.empty() ? "" : core::reachedCommands.front(), c.call)
                << c.column << "," << c.row;
    }
}

TEST_F(Mouse, FirstClickMovesTheBarSecondTagsAndMovesDown) {
    ManyFiles(drives.drive('C'), 10);
    ASSERT_TRUE(Start());
    console.MoveTo(10, 5);
    console.Click(10, 5);
    Run();
    EXPECT_EQ(Left().cursor, 3);
    EXPECT_EQ(Left().tagCount, 0);

    console.MoveTo(10, 5);
    console.Click(10, 5);
    Run();
    EXPECT_EQ(Left()[3].tagged, 1);
    EXPECT_EQ(Left().cursor, 4);
    EXPECT_EQ(Left().tagCount, 1);
}

TEST_F(Mouse, SecondClickOnADirectoryOpensItByHalfOfThePane) {
    drives.drive('C').dir("SUB").file("SUB/IN.TXT").file("A.TXT");
    ASSERT_TRUE(Start());
    console.MoveTo(25, 3);
    console.Click(25, 3); // right half of the left pane: into the right pane
    Run();
    // (The pointer still hovers over the left pane, which becomes active again.)
    EXPECT_EQ(Right().path.view(), "C:\\SUB");

    ASSERT_TRUE(Start());
    console.MoveTo(5, 3);
    console.Click(5, 3);
    Run();
    EXPECT_EQ(Left().path.view(), "C:\\SUB");
    EXPECT_TRUE(Right().path.empty());
}

TEST_F(Mouse, ArrowRowsScrollAndAClickOnTheOtherPaneMakesItActive) {
    ManyFiles(drives.drive('C'), 30);
    drives.drive('D').file("B.TXT").file("C.TXT");
    ASSERT_TRUE(Start({"c:\\", "d:\\"}));
    console.MoveTo(10, 23); // the status row: Down
    console.Click(10, 23);
    console.Click(10, 23);
    console.MoveTo(10, 2);
    console.Click(10, 2); // the path row: Up
    Run();
    EXPECT_EQ(Left().cursor, 2);

    ASSERT_TRUE(Start({"c:\\", "d:\\"}));
    // Below hover rows, so only the click switches.
    console.MoveTo(50, 22);
    console.Click(50, 22);
    Run();
    EXPECT_EQ(panes::view.activeSide, 2);
}

TEST_F(Mouse, DraggingTheThumbMovesTheList) {
    ManyFiles(drives.drive('C'), 100);
    ASSERT_TRUE(Start());
    // 20 list rows, 100 entries: a thumb of 4 cells on rows 3 to 6.
    console.MoveTo(40, 3);
    console.Press(40, 3);
    console.MoveTo(40, 10);
    console.Release(40, 10);
    Run();
    // Thumb now from list row 8: 100 * 8 / 20 - 2.
    EXPECT_EQ(Left().cursor, 38);
    EXPECT_EQ(Left().top, 38);
}

TEST_F(Mouse, DraggingTheThumbWithoutHoverReportsBefore) {
    ManyFiles(drives.drive('C'), 100);
    ASSERT_TRUE(Start());
    // A terminal that reports no motion without a button: the press is the
    // first the program hears of the pointer being on the thumb.
    console.MoveTo(10, 12);
    Run();
    console.Press(40, 3);
    console.MoveTo(40, 10);
    console.Release(40, 10);
    Run();
    EXPECT_EQ(Left().cursor, 38);
    EXPECT_EQ(Left().top, 38);
}

TEST_F(Mouse, DraggingTheThumbOfA24EntryPaneToItsSecondPlace) {
    ManyFiles(drives.drive('C'), 24);
    ASSERT_TRUE(Start());
    console.MoveTo(40, 3);
    console.Press(40, 3);
    console.MoveTo(40, 4);
    console.Release(40, 4);
    Run();
    EXPECT_EQ(Left().cursor, 1);
    EXPECT_EQ(Left().top, 1);
}

TEST_F(Mouse, ClickBelowOrAboveTheThumbPages) {
    ManyFiles(drives.drive('C'), 100);
    ASSERT_TRUE(Start());
    console.MoveTo(40, 15);
    console.Click(40, 15);
    Run();
    EXPECT_EQ(Left().cursor, 20);
    EXPECT_EQ(Left().top, 20);

    console.MoveTo(40, 3);
    console.Click(40, 3);
    Run();
    EXPECT_EQ(Left().cursor, 1);
}
