// The Pick command: the drive question, the tree of the chosen drive, and
// the way back to the active pane's directory.
#include "core/core.h"
#include "tree_fixture.h"

using namespace treeTest;

namespace {

class Pick : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        drives.drive('C').dir("BIN").dir("WORK");
        drives.drive('D').dir("ONE");
        Apply();
    }
    // Whether the tree screen came up while the command ran, and of which drive.
    std::string Run() {
        std::string treeOf;
        console.onInput = [&](con::HeadlessConsole& c) {
            if (treeOf.empty() && c.Shows("(Level)")) treeOf = c.Line(2).substr(42, 3);
        };
        core::PickFromTree();
        console.onInput = nullptr;
        return treeOf;
    }
};

} // namespace

TEST_F(Pick, EnterOpensTheTreeOfTheActiveDrive) {
    std::string prompt;
    uint8_t promptAttr = 0;
    console.onInput = [&](con::HeadlessConsole& c) {
        if (!prompt.empty()) return;
        prompt = c.Line(24);
        promptAttr = c.AttrAt(1, 24);
    };
    console.Key(con::KeyEnter);
    core::PickFromTree();
    EXPECT_EQ(prompt.substr(0, 37), "Display directory tree for drive: [C]");
    EXPECT_EQ(promptAttr, Slot(1));

    console.Key(con::KeyEnter);
    console.Pause(1);
    console.Key(con::KeyEsc);
    EXPECT_EQ(Run(), "C:\\");
}

TEST_F(Pick, LetterOpensThatDriveAndComesBack) {
    console.Key('d');
    console.Pause(1);
    console.Key(con::KeyEsc);
    EXPECT_EQ(Run(), "D:\\");
    EXPECT_EQ(dos::CurrentDrive(), 'C');

    // Choosing a directory there shows it in the active pane, which is then current.
    console.Key('D');
    console.Pause(1);
    console.Keys({con::KeyDown, con::KeyEnter});
    Run();
    EXPECT_EQ(panes::pane[1].path.str(), "D:\\ONE");
    std::string cwd;
    dos::GetCurrentDir(0, cwd);
    EXPECT_EQ(cwd, "D:\\ONE");
}

TEST_F(Pick, DriveThatDoesNotRespond) {
    std::string message;
    console.onDelay = [&](con::HeadlessConsole& c, int) { message = c.Line(24); };
    console.Key('Q');
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(message, scr::Centre("Selected drive/directory does not respond...", 80));
    ASSERT_EQ(console.tones.size(), 1u);
    EXPECT_EQ(console.tones[0].hz, 1200);
}

TEST_F(Pick, EscAndOtherKeys) {
    // Without the mouse, digits and extended keys are passed over.
    console.Keys({'1', con::KeyF(1), con::KeyEsc});
    EXPECT_EQ(Run(), "");
    EXPECT_TRUE(console.ScriptDone());

    // With the mouse, a left click is Enter and an extended key Esc.
    UseMouse();
    console.Key(con::KeyF(1));
    EXPECT_EQ(Run(), "");
    console.Click(5, 5);
    console.Pause(1);
    console.Key(con::KeyEsc);
    EXPECT_EQ(Run(), "C:\\");
}
