// The pull-down menus inside zelmar's main loop: a chosen item runs as its
// key, Esc gives the screen back unchanged, row 1 opens the menus with the
// mouse, and "Disable Mouse" leaves the mouse off.
#include "core/zelmar_fixture.h"
#include "menus/menus.h"

using namespace coreTest;

namespace {

class MenusInZelmar : public Zelmar {
protected:
    // Opens the menus and picks item `item` of menu `menu` with the keys.
    void Choose(int menu, int item) {
        console.Type("/");
        for (int m = 1; m < menu; ++m)
            console.Key(con::KeyRight);
        for (int i = 1; i < item; ++i)
            console.Key(con::KeyDown);
        console.Key(con::KeyEnter);
    }
};

} // namespace

TEST_F(MenusInZelmar, ChosenItemsRunAsTheirKeys) {
    struct Case {
        int menu, item;
        std::string call; // the command reached: "?" and what it asks, "!" and
                          // the message it shows, or the name it is traced by
        int sortKey = -1; // or the sort key it leaves
        int invert = -1;  // or the order it leaves
    } cases[] = {
        {1, 3, "", 3},
        {1, 5, "", 0},
        {1, 6, "", -1, 1},
        {2, 1, "?SEA ARC+:   <A>dd   <E>xtract"},
        {5, 1, "!Printer does not respond..."},
        {5, 4, "DosPromptLine"},
        {5, 5, "DosShell"},
    };
    for (const Case& c : cases) {
        drives.drive('C').file("A.TXT", "aaaa").file("B.TXT", "b");
        ASSERT_TRUE(Start());
        core::reachedCommands.clear();
        messages.clear();
        asked.clear();
        WatchMessages();
        WatchPrompts();
        Choose(c.menu, c.item);
        Run();
        const std::string where = std::to_string(c.menu) + "/" + std::to_string(c.item);
        if (!c.call.empty() && c.call[0] == '!') {
            EXPECT_TRUE(MessageShown(c.call.substr(1))) << where;
        } else if (!c.call.empty() && c.call[0] == '?') {
            EXPECT_TRUE(Asked(c.call.substr(1))) << where << ::testing::PrintToString(asked);
        } else if (!c.call.empty()) {
            ASSERT_FALSE(core::reachedCommands.empty()) << where;
            EXPECT_EQ(core::reachedCommands.front(), c.call) << where;
        }
        if (c.sortKey >= 0) {
            EXPECT_EQ(panes::view.sortKey, c.sortKey) << where;
        }
        if (c.invert >= 0) {
            EXPECT_EQ(panes::view.invertSort, c.invert) << where;
        }
        panes::ResetPanes();
    }
}

TEST_F(MenusInZelmar, EscGivesTheScreenBackAsItWas) {
    drives.drive('C').file("A.TXT").dir("SUB");
    ASSERT_TRUE(Start());
    std::vector<con::Cell> before, during, after;
    console.onInput = [&](con::HeadlessConsole& c) {
        if (c.ScriptLeft() == 3 && before.empty()) before = c.SaveCells();
        if (c.ScriptLeft() == 1 && during.empty()) during = c.SaveCells();
        if (c.ScriptLeft() == 0 && after.empty()) after = c.SaveCells();
    };
    console.Type("/");
    console.Keys({con::KeyRight, con::KeyEsc});
    Run();
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    EXPECT_FALSE(during == before); // the menu was up
    EXPECT_TRUE(after == before);
}

TEST_F(MenusInZelmar, LeftClickOnRowOneOpensTheMenus) {
    drives.drive('C').file("A.TXT");
    defaults.mse = true;
    ASSERT_TRUE(Start());
    bool open = false;
    console.onInput = [&](con::HeadlessConsole& c) {
        if (c.AttrAt(12, 1) == 0x4F && c.Line(1).substr(11, 4) == "SORT") open = true;
    };
    console.MoveTo(5, 1);
    console.Click(5, 1);
    Run();
    EXPECT_TRUE(open);
}

TEST_F(MenusInZelmar, DisableMouseKeepsTheMouseOff) {
    drives.drive('C').file("A.TXT");
    defaults.mse = true;
    ASSERT_TRUE(Start());
    ASSERT_TRUE(scr::mouseActive);
    console.Type("/");
    console.Keys({con::KeyLeft, con::KeyUp, con::KeyEnter});
    // A redisplay sets the mouse up again: it stays off.
    console.Key(con::AltKey('R'));
    Run();
    EXPECT_FALSE(scr::mouseActive);
    EXPECT_FALSE(console.MouseInstalled());
}
