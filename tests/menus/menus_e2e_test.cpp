// The pull-down menus of the built zelmar in a real terminal (tmux).
#include "tree/zelmar_session.h"

using screensE2e::ZelmarSession;

TEST(MenusE2E, KeysAndPointerMoveThroughTheMenus) {
    ZM_NEED_ZELMAR();
    ZelmarSession z;
    ASSERT_TRUE(z.Ready()) << (z.s ? z.s->Capture() : "");
    e2e::TmuxSession& s = *z.s;
    const std::string before = s.Capture();
    s.Type("/");
    ASSERT_TRUE(s.WaitFor("<ESC> to exit")) << s.Capture();
    EXPECT_NE(z.Line(2).find("╕ Filename ...... F7 ╒"), std::string::npos) << s.Capture();
    EXPECT_NE(z.Line(24).find("ZELMAR 3.2B1"), std::string::npos) << s.Capture();
    s.Keys({"Left"});
    ASSERT_TRUE(s.WaitFor("Shell to DOS")) << s.Capture();
    EXPECT_TRUE(s.WaitFor("Disable Mouse")) << s.Capture();
    // Moving the pointer right of the DOS/MISC box opens SORT again.
    s.MoveMouse(79, 12);
    ASSERT_TRUE(s.WaitFor("Invert Sort")) << s.Capture();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Clear all tagged files")) << s.Capture();
    EXPECT_EQ(s.Capture().find("<ESC> to exit"), std::string::npos) << s.Capture();

    // Size by the menu: a click on row 1 opens it, Down twice and Enter.
    s.MoveMouse(5, 1);
    s.Click(5, 1);
    ASSERT_TRUE(s.WaitFor("<ESC> to exit")) << s.Capture();
    s.Keys({"Down", "Down", "Enter"});
    ASSERT_TRUE(s.WaitFor("size")) << s.Capture();
    s.Keys({"Escape"});
    EXPECT_TRUE(s.WaitForExit()) << s.Capture();
}
