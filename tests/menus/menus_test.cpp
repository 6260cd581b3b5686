// The pull-down menus: every item's key, moving between menus with the
// keyboard and the mouse, the boxes, and the screen given back.
#include <gtest/gtest.h>

#include "menus/menus.h"
#include "panes/screen_fixture.h"

namespace {

using menus::KeyPair;

// 0 first and a scan code second, for function and Alt keys; Plain puts the character first and a
// blank second.
constexpr KeyPair Scan(uint8_t s) {
    return {0, s};
}
constexpr KeyPair Plain(uint8_t c) {
    return {c, ' '};
}

// Each test starts and ends with the mouse off and menus::disableMouse as it was when the fixture
// was made, so a test that replaces the hook leaves no trace.
class Menus : public paneTest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        scr::mouseActive = false;
        menus::disableMouse = saved_;
    }
    void TearDown() override {
        scr::mouseActive = false;
        menus::disableMouse = saved_;
        ScreenTest::TearDown();
    }
    // With mouseActive set, DOS/MISC gains a sixth item and the menus follow the pointer and
    // buttons.
    void UseMouse() {
        console.MouseReset();
        scr::mouseActive = true;
    }
    // The title highlighted on row 1 while the menu waited for input.
    std::vector<std::string> MenusSeen() const { return seen_; }
    // Returns MenuBar's result, an empty KeyPair when the menus close without a choice. At each
    // wait for input, titles on row 1 in attribute 0x4F are recorded, adding one only when it
    // differs from the last.
    KeyPair Run() {
        seen_.clear();
        console.onInput = [&](con::HeadlessConsole& c) {
            for (int m = 1; m <= menus::MenuCount; ++m)
                if (c.AttrAt(menus::Menu(m).titleColumn, 1) == 0x4F) {
                    std::string t(menus::Menu(m).title);
                    if (seen_.empty() || seen_.back() != t) seen_.push_back(t);
                }
        };
        KeyPair k = menus::MenuBar();
        console.onInput = nullptr;
        return k;
    }

private:
    std::vector<std::string> seen_;
    // Initialised when the fixture object is made, before SetUp, so it keeps the hook in place
    // then.
    void (*saved_)() = menus::disableMouse;
};

} // namespace

TEST_F(Menus, EveryItemGivesItsKey) {
    struct Item {
        int menu;
        const char* text;
        KeyPair key;
    } items[] = {
        {1, " Filename ...... F7 ", Scan(0x41)},      {1, " Extension ..... F8 ", Scan(0x42)},
        {1, " Size ........ ShF7 ", Scan(0x5A)},      {1, " Date ........ ShF8 ", Scan(0x5B)},
        {1, " UnSorted .... AltS ", Scan(0x1F)},      {1, " Invert Sort .... I ", Plain('I')},
        {2, " ARChive Utilities .. ^A ", Plain(1)},   {2, " Copy to New Name . AltC ", Scan(0x2E)},
        {2, " Backup Files ....... ^B ", Plain(2)},   {2, " Set Time/Date .... ShF9 ", Scan(0x5C)},
        {2, " Enter File Mask . ShF10 ", Scan(0x5D)}, {2, " Set Archive Bit .. ShF1 ", Scan(0x54)},
        {2, " Clear Archive Bit  ShF2 ", Scan(0x55)}, {2, " Hide ............. ShF3 ", Scan(0x56)},
        {2, " UnHide ........... ShF4 ", Scan(0x57)}, {2, " Protect .......... ShF5 ", Scan(0x58)},
        {2, " UnProtect ........ ShF6 ", Scan(0x59)}, {2, " Invert Marks ..... AltI ", Scan(0x17)},
        {3, " Make New Directory . F1 ", Scan(0x3B)}, {3, " Remove Directory ... F2 ", Scan(0x3C)},
        {3, " Display Dir: Left .. F3 ", Scan(0x3D)}, {3, " Display Dir: Right . F4 ", Scan(0x3E)},
        {3, " New Dir: Left ...... F5 ", Scan(0x3F)}, {3, " New Dir: Right ..... F6 ", Scan(0x40)},
        {3, " Parent: Left .... AltF3 ", Scan(0x6A)}, {3, " Parent: Right ... AltF4 ", Scan(0x6B)},
        {3, " XCOPY Directory .... ^X ", Plain(24)},  {4, " Toggle CGA-EGA/VGA . ^D ", Plain(4)},
        {4, " Refresh Side ....... ^R ", Plain(18)},  {4, " Refresh Screen ... AltR ", Scan(0x13)},
        {5, " Printer Utilities .. ^P ", Plain(16)},  {5, " GoTo Name/Ext........ G ", Plain('G')},
        {5, " Quit: Current Dir .. ^Q ", Plain(17)},  {5, " Alternate Execute .. ^E ", Plain(5)},
        {5, " Shell to DOS ....... ^S ", Plain(19)},
    };
    int previousMenu = 0, index = 0;
    for (const Item& it : items) {
        // `index` counts from 1 within a menu and restarts when `menu` changes, so Copy to New
        // Name is FILES item 2.
        index = it.menu == previousMenu ? index + 1 : 1;
        previousMenu = it.menu;
        // Every MenuBar call opens on SORT, so menu m is m-1 Right presses away and item i is i-1
        // Down presses.
        for (int m = 1; m < it.menu; ++m)
            console.Key(con::KeyRight);
        for (int i = 1; i < index; ++i)
            console.Key(con::KeyDown);
        console.Key(con::KeyEnter);
        KeyPair k = Run();
        EXPECT_EQ(k, it.key) << it.text;
        // The mouse is off here, so DOS/MISC is filled with five items.
        menus::FillItems(it.menu);
        EXPECT_EQ(menus::itemTable.items[size_t(index - 1)].text, it.text);
    }
}

// Up from a first item and Left from SORT wrap to the last item and menu; 'x' leaves the
// selection; Esc gives an empty KeyPair.
TEST_F(Menus, KeysMoveAndWrap) {
    struct Case {
        std::initializer_list<uint16_t> keys;
        KeyPair key;
        std::vector<std::string> seen;
    } cases[] = {
        {{con::KeyUp, con::KeyEnter}, Plain('I'), {"SORT"}},
        {{con::KeyDown, con::KeyDown, con::KeyEnter}, Scan(0x5A), {"SORT"}},
        {{con::KeyLeft, con::KeyEnter}, Plain(16), {"SORT", "DOS/MISC"}},
        {{con::KeyLeft, con::KeyRight, con::KeyEnter}, Scan(0x41), {"SORT", "DOS/MISC", "SORT"}},
        // Without a mouse DOS/MISC has five items: Up from the first is Shell.
        {{con::KeyLeft, con::KeyUp, con::KeyEnter}, Plain(19), {"SORT", "DOS/MISC"}},
        {{con::KeyDown, 'x', con::KeyEnter}, Scan(0x42), {"SORT"}},
        {{con::KeyRight, con::KeyRight, con::KeyEsc}, KeyPair{}, {"SORT", "FILES", "DIRECTORY"}},
    };
    for (const Case& c : cases) {
        console.Keys(c.keys);
        EXPECT_EQ(Run(), c.key);
        EXPECT_EQ(MenusSeen(), c.seen);
    }
}

TEST_F(Menus, EscLeavesTheScreenAsItWas) {
    panes::DrawFrame();
    panes::DrawBottomMenu(1);
    const std::vector<con::Cell> before = console.SaveCells();
    console.Keys({con::KeyRight, con::KeyDown, con::KeyEsc});
    EXPECT_EQ(Run(), KeyPair{});
    EXPECT_TRUE(console.SaveCells() == before);
    // Enter takes SORT's first item, and the saved cells come back after a choice too.
    console.Keys({con::KeyEnter});
    Run();
    EXPECT_TRUE(console.SaveCells() == before);
}

TEST_F(Menus, BarAndBoxOfTheSortMenu) {
    std::vector<std::string> s;
    std::string row1Attrs;
    uint8_t item1 = 0, item2 = 0;
    console.onInput = [&](con::HeadlessConsole& c) {
        // onInput runs before each scripted key; 1 left means Down is handled and Esc still
        // pending.
        if (c.ScriptLeft() != 1) return; // after the Down, before the Esc
        item1 = c.AttrAt(5, 2);
        item2 = c.AttrAt(5, 3);
        s.clear();
        for (int row = 1; row <= 9; ++row)
            s.push_back(c.Line(row));
        row1Attrs = c.Attrs(1);
    };
    console.Keys({con::KeyDown, con::KeyEsc});
    menus::MenuBar();
    ASSERT_EQ(s.size(), 9u);
    // Rows are 0-based strings here, so SORT starts at index 11 and the box spans indexes 2..23.
    EXPECT_EQ(s[0].substr(11, 4), "SORT");
    EXPECT_EQ(s[0].substr(22, 5), "FILES");
    EXPECT_EQ(s[0].substr(61, 8), "DOS/MISC");
    EXPECT_EQ(uint8_t(row1Attrs[3]), 0x40);
    EXPECT_EQ(uint8_t(row1Attrs[11]), 0x4F);
    EXPECT_EQ(uint8_t(row1Attrs[23]), Slot(9));
    // Row 2 holds both the top border and the first item; row 8 is the bottom border with the exit
    // hint, and row 9 stays blank.
    EXPECT_EQ(s[1].substr(0, 2), std::string(2, '\xCD'));
    EXPECT_EQ(s[1].substr(2, 22), "\xB8 Filename ...... F7 \xD5");
    EXPECT_EQ(s[2].substr(2, 22), "\xB3 Extension ..... F8 \xB3");
    EXPECT_EQ(s[6].substr(2, 22), "\xB3 Invert Sort .... I \xB3");
    EXPECT_EQ(s[7].substr(2, 22), "\xC0\xC4\xC4 <ESC> to exit \xC4\xC4\xC4\xD9");
    EXPECT_EQ(s[8].substr(2, 22), std::string(22, ' '));
    EXPECT_EQ(uint8_t(row1Attrs[0]), Slot(9));
    EXPECT_EQ(item1, Slot(9));
    EXPECT_EQ(item2, Slot(5)); // the selected item
}

TEST_F(Menus, MonochromeBarAttributes) {
    // `scope` makes this console current for the block, and the bar is drawn on it with FILES
    // open.
    con::HeadlessConsole mono(25, 7);
    con::ScopedConsole scope(mono);
    menus::DrawMenuBar(menus::Files);
    EXPECT_EQ(mono.AttrAt(13, 1), 0x0F);
    EXPECT_EQ(mono.AttrAt(23, 1), 0x0F);
}

TEST_F(Menus, PointerPastTheBoxChangesTheMenu) {
    UseMouse();
    // SORT's box spans columns 3 to 24: the pointer at column 2 opens
    // DOS/MISC, at column 60 (right of DOS/MISC's box start + 10) nothing;
    // hovering an item selects it and a click takes it.
    console.MoveTo(2, 10);
    // Column 2 is left of SORT's box and opens DOS/MISC; row 3 there is GoTo, taken by the press.
    console.MoveTo(64, 3);
    console.Press(64, 3);
    EXPECT_EQ(Run(), Plain('G'));
    EXPECT_EQ(MenusSeen(), (std::vector<std::string>{"SORT", "DOS/MISC"}));

    // Right of the box: the next menu.
    console.MoveTo(30, 5);
    console.MoveTo(20, 3); // inside FILES (13..38)
    console.Press(20, 3);
    EXPECT_EQ(Run(), Scan(0x2E));
    EXPECT_EQ(MenusSeen(), (std::vector<std::string>{"SORT", "FILES"}));
}

TEST_F(Menus, ClicksOnTheBorderAndTheRightButtonClose) {
    UseMouse();
    // A press on the border closes without a choice, as does the right button inside the box.
    console.Press(10, 8); // SORT's bottom border
    EXPECT_EQ(Run(), KeyPair{});
    console.Press(10, 4, con::MouseRight);
    EXPECT_EQ(Run(), KeyPair{});
    // A key moves the pointer out of the way; the pointer comes back after.
    console.MovePointer(33, 17);
    console.Keys({con::KeyDown, con::KeyEnter});
    EXPECT_EQ(Run(), Scan(0x42));
    // The pointer moved away for the keys is back at column 33.
    EXPECT_EQ(console.PointerColumn(), 33);
}

TEST_F(Menus, DisableMouseOnlyWithTheMouse) {
    menus::FillItems(menus::DosMisc);
    EXPECT_EQ(menus::itemTable.count, 5);
    UseMouse();
    menus::FillItems(menus::DosMisc);
    EXPECT_EQ(menus::itemTable.count, 6);
    EXPECT_EQ(menus::itemTable.items[5].text, " Disable Mouse ......... ");

    // disableMouse is a plain function pointer, so the lambda cannot capture and counts through a
    // static.
    static int called;
    called = 0;
    menus::disableMouse = [] {
        ++called;
        scr::mouseActive = false;
    };
    // Up wraps to DOS/MISC's last item, Disable Mouse, which gives no key but calls the hook once.
    console.Keys({con::KeyLeft, con::KeyUp, con::KeyEnter});
    EXPECT_EQ(Run(), KeyPair{});
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(scr::mouseActive);
}
