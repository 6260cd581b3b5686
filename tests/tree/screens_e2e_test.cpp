// The tree and help screens of the built zelmar in a real terminal (tmux):
// keys and clicks in, the screen as the terminal shows it out.
#include "zelmar_session.h"

using screensE2e::ZelmarSession;

namespace {

bool WaitGone(e2e::TmuxSession& s, const std::string& text) {
    for (int i = 0; i < 300; ++i) {
        if (s.Capture().find(text) == std::string::npos) return true;
        usleep(15000);
    }
    return false;
}

} // namespace

TEST(TreeScreenE2E, PickShowsTheTreeAndOpensTheChosenDirectory) {
    ZM_NEED_ZELMAR();
    ZelmarSession z;
    ASSERT_TRUE(z.Ready()) << (z.s ? z.s->Capture() : "");
    e2e::TmuxSession& s = *z.s;
    s.Type("p");
    ASSERT_TRUE(s.WaitFor("Display directory tree for drive: [C]")) << s.Capture();
    s.Keys({"Enter"});
    ASSERT_TRUE(s.WaitFor("(Level)")) << s.Capture();
    // The tree in the right half, line characters as the PC drew them.
    EXPECT_NE(z.Line(3).find("├─BIN"), std::string::npos) << s.Capture();
    EXPECT_NE(z.Line(5).find("│  └─UTIL"), std::string::npos) << s.Capture();
    EXPECT_NE(z.Line(6).find("└─WORK"), std::string::npos) << s.Capture();
    EXPECT_NE(z.Line(24).find("<ESC> Abort.   <P> Print.   <C> Clear."), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(z.drives.host('E', "TMP/zmpathc.fil")));

    // Down to DOS with the keyboard, then a click on UTIL chooses it.
    s.Keys({"Down", "Down"});
    ASSERT_TRUE(s.WaitFor("►")) << s.Capture();
    s.MoveMouse(50, 5);
    s.Click(50, 5);
    ASSERT_TRUE(s.WaitFor("\"PARENT\"")) << s.Capture();
    EXPECT_NE(z.Line(2).find("C:\\DOS\\UTIL"), std::string::npos) << s.Capture();
    EXPECT_EQ(s.Capture().find("(Level)"), std::string::npos) << s.Capture();
    s.Keys({"Escape"});
    EXPECT_TRUE(s.WaitForExit()) << s.Capture();
}

TEST(HelpScreenE2E, PagesAndTheClosingKey) {
    ZM_NEED_ZELMAR();
    ZelmarSession z;
    ASSERT_TRUE(z.Ready()) << (z.s ? z.s->Capture() : "");
    e2e::TmuxSession& s = *z.s;
    s.Type("h");
    ASSERT_TRUE(s.WaitFor("3.2B1 - FUNCTION KEYS")) << s.Capture();
    EXPECT_NE(z.Line(23).find("<N> or <H> - next help ∙ <ESC> - end"), std::string::npos)
        << s.Capture();
    s.Type("n");
    ASSERT_TRUE(s.WaitFor("CONTROL and ALT KEYS")) << s.Capture();
    EXPECT_TRUE(s.WaitFor("Toggle display CGA↔EGA/VGA.")) << s.Capture();
    // Esc closes the help and nothing more: the program is still running.
    s.Keys({"Escape"});
    ASSERT_TRUE(WaitGone(s, "ALT KEYS")) << s.Capture();
    EXPECT_NE(z.Line(3).find("BIN"), std::string::npos) << s.Capture();
    EXPECT_FALSE(s.PaneDead());
    // Closing with T runs TagAll, which asks about the files.
    s.Type("ht");
    EXPECT_TRUE(s.WaitFor("Tag all 1 files in C:\\?")) << s.Capture();
    s.Type("n");
    s.Keys({"Escape"});
    EXPECT_TRUE(s.WaitForExit()) << s.Capture();
}
