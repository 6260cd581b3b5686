// The help pages and the tree inside zelmar's main loop: the key that closes
// the help runs as a command, Pick shows a chosen directory, and a tree made
// out of date is scanned again by the next Pick.
#include "core/zelmar_fixture.h"
#include "tree/tree.h"

using namespace coreTest;

namespace {

class TreeInZelmar : public Zelmar {
protected:
    void SetUp() override {
        Zelmar::SetUp();
        tree::table.Release();
        tree::treeStale = 0;
        drives.drive('C').dir("BIN").dir("WORK").file("A.TXT");
        drives.drive('E').dir("TMP");
        setenv("ZMPATH", "E:\\TMP", 1);
    }
    void TearDown() override {
        unsetenv("ZMPATH");
        tree::table.Release();
        Zelmar::TearDown();
    }
};

} // namespace

TEST_F(TreeInZelmar, KeyThatClosesTheHelpRunsAsACommand) {
    ASSERT_TRUE(Start());
    WatchMessages();
    console.Type("hHc");
    Run();
    // Copy, on the highlighted directory.
    EXPECT_TRUE(MessageShown("Can't copy a directory..."));

    ASSERT_TRUE(Start());
    messages.clear();
    console.Type("h");
    console.Key(con::KeyEsc);
    console.Type("t"); // still running after the help's Esc: TagAll asks
    console.Type("n");
    Run();
    EXPECT_FALSE(MessageShown("Can't copy a directory..."));
    EXPECT_EQ(console.ScriptLeft(), 0u);
}

TEST_F(TreeInZelmar, ClickOnThePromptRowOpensTheHelp) {
    defaults.mse = true;
    ASSERT_TRUE(Start());
    bool shown = false;
    console.onInput = [&](con::HeadlessConsole& c) {
        if (c.Shows("3.2B1 - FUNCTION KEYS")) shown = true;
    };
    console.MoveTo(40, 24);
    console.Click(40, 24);
    Run();
    EXPECT_TRUE(shown);
}

TEST_F(TreeInZelmar, PickShowsTheChosenDirectory) {
    ASSERT_TRUE(Start());
    console.Type("p");
    console.Key(con::KeyEnter);
    console.Pause(1);
    console.Keys({con::KeyCtrlEnd, con::KeyEnter});
    Run();
    EXPECT_EQ(Left().path.str(), "C:\\WORK");
    EXPECT_TRUE(drives.exists('E', "TMP/zmpathc.fil"));
}

TEST_F(TreeInZelmar, OutOfDateTreeIsScannedAgain) {
    ASSERT_TRUE(Start());
    console.Type("p");
    console.Key(con::KeyEnter);
    console.Pause(1);
    console.Key(con::KeyEsc);
    Run();
    ASSERT_EQ(tree::table.treeCount, 3);
    drives.drive('C').dir("NEW");
    tree::InvalidateTree('C');
    EXPECT_EQ(tree::treeStale, 1);
    EXPECT_FALSE(drives.exists('E', "TMP/zmpathc.fil"));
    ASSERT_TRUE(Start());
    console.Type("p");
    console.Key(con::KeyEnter);
    console.Pause(1);
    console.Key(con::KeyEsc);
    Run();
    EXPECT_EQ(tree::table.treeCount, 4);
}
