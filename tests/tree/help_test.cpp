// The help pages: paging, the side they cover, the user-modified line and
// the key handed back to the main loop.
#include "tree_fixture.h"

using namespace treeTest;

namespace {

class Help : public TreeTest {
protected:
    // Runs the help with the keys and returns the title of each page drawn
    // while it was up (one per key read), and the key handed back.
    std::vector<std::string> Run(std::initializer_list<uint16_t> keys, uint8_t& key,
                                 int column = 42) {
        std::vector<std::string> titles;
        console.onInput = [&](con::HeadlessConsole& c) {
            std::string t = c.Line(1).substr(size_t(column - 1), 38);
            titles.push_back(t.substr(t.find_first_not_of(' ')));
        };
        console.Keys(keys);
        key = 'H';
        tree::ShowHelp(key);
        console.onInput = nullptr;
        for (std::string& t : titles)
            t.erase(t.find_last_not_of(' ') + 1);
        return titles;
    }
};

const std::string Page1 = "3.2B1 - FUNCTION KEYS";
const std::string Page2 = "3.2B1 - CONTROL and ALT KEYS";

} // namespace

TEST_F(Help, PagingWithHNAndP) {
    struct Case {
        std::initializer_list<uint16_t> keys;
        std::vector<std::string> pages;
    } cases[] = {
        {{'h', 'H', con::KeyEsc}, {Page1, Page2, Page1}},
        {{'n', 'n', con::KeyEsc}, {Page1, Page2, Page1}},
        {{'p', 'H', 'P', con::KeyEsc}, {Page1, Page1, Page2, Page1}},
    };
    for (const Case& c : cases) {
        const std::vector<con::Cell> before = console.SaveCells();
        uint8_t key = 0;
        EXPECT_EQ(Run(c.keys, key), c.pages);
        EXPECT_EQ(key, 'h');
        EXPECT_TRUE(console.SaveCells() == before); // the screen is given back
    }
}

TEST_F(Help, ClosingKeyIsHandedBackUpperCased) {
    uint8_t key = 0;
    Run({'H', 'c'}, key);
    EXPECT_EQ(key, 'C');
    Run({con::KeyF(1)}, key); // without the mouse an extended key closes too
    EXPECT_EQ(key, 0);
}

TEST_F(Help, PageTextsAndColoursWithTheLeftPaneActive) {
    uint8_t key = 0;
    std::vector<std::string> page1, page2;
    std::vector<std::string> attrs;
    console.onInput = [&](con::HeadlessConsole& c) {
        auto& page = page1.empty() ? page1 : page2;
        if (!page.empty()) return;
        for (int row = 1; row <= 25; ++row)
            page.push_back(c.Line(row));
        if (attrs.empty())
            for (int row = 1; row <= 25; ++row)
                attrs.push_back(c.Attrs(row));
    };
    console.Keys({'H', con::KeyEsc});
    tree::ShowHelp(key);
    ASSERT_EQ(page1.size(), 25u);
    ASSERT_EQ(page2.size(), 25u);
    EXPECT_EQ(page1[0].substr(41, 38), scr::Centre(Page1, 38));
    EXPECT_EQ(page1[1].substr(41, 38), Padded(" F1 - Make new subdirectory. (MkDir) "));
    EXPECT_EQ(page1[21].substr(41, 38), Padded(" sF10 - Enter file mask."));
    // In the 25-line mode the key line is directly below the last line.
    EXPECT_EQ(page1[22].substr(41, 38),
              scr::Centre("<N> or <H> - next help \xF9 <ESC> - end ", 38));
    EXPECT_EQ(uint8_t(attrs[11][45]), Slot(3));
    EXPECT_EQ(uint8_t(attrs[12][45]), Slot(5));
    EXPECT_EQ(uint8_t(attrs[0][45]), Slot(9));
    // The panel's edges and the left half untouched.
    EXPECT_EQ(page1[5][40], '\xDE');
    EXPECT_EQ(page1[5][79], '\xDE');
    EXPECT_EQ(page1[0][40], '\xDD');

    EXPECT_EQ(page2[0].substr(41, 38), scr::Centre(Page2, 38));
    EXPECT_EQ(page2[2].substr(41, 38), Padded(" Ctrl-L - Add, Extract, Verbose List."));
    EXPECT_EQ(page2[6].substr(41, 38), Padded(" Ctrl-D - Toggle display CGA\x1D"
                                              "EGA/VGA."));
    EXPECT_EQ(page2[7].substr(41, 38), Padded(" Ctrl-E - Alt Execute: F10=cur. file."));
    EXPECT_EQ(page2[13].substr(41, 38), " Ctrl-S - Shell to DOS: 'EXIT' returns");
    EXPECT_EQ(page2[17].substr(41, 38), std::string(38, ' ')); // shipped: not modified
}

TEST_F(Help, RightPaneActiveCoversTheLeftHalfAndModifiedCopyIsMarked) {
    panes::view.activeSide = 2;
    panes::settings.version = "M3.2B1";
    std::vector<std::string> titles, row18;
    std::vector<uint8_t> row18Attr;
    console.onInput = [&](con::HeadlessConsole& c) {
        titles.push_back(c.Line(1).substr(1, 38));
        row18.push_back(c.Line(18).substr(1, 38));
        row18Attr.push_back(c.AttrAt(10, 18));
    };
    console.Keys({'H', con::KeyEsc});
    uint8_t key = 'H';
    tree::ShowHelp(key);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], scr::Centre(Page1, 38));
    EXPECT_EQ(titles[1], scr::Centre(Page2, 38));
    EXPECT_EQ(row18[1], scr::Centre("This copy has been user-modified.", 38));
    EXPECT_EQ(row18Attr[1], Slot(4));
}

TEST_F(Help, MouseClicksPageAndClose) {
    UseMouse();
    uint8_t key = 0;
    EXPECT_EQ(Run({con::MouseLeft, con::MouseLeft, con::MouseRight}, key),
              (std::vector<std::string>{Page1, Page2, Page1}));
    EXPECT_EQ(key, 'h');
    // With the mouse an extended key counts as Esc.
    Run({con::KeyUp}, key);
    EXPECT_EQ(key, 'h');
}
