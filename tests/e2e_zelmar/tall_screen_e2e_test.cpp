// zelmar with the 43/50-line default in a 50-row terminal: the whole height
// is used, and Ctrl-D switches to 25 rows and back, keeping the bar on the
// entry it was on.
#include <gtest/gtest.h>

#include <cstdio>

#include "e2e_zelmar.h"
#include "support/drives.h"

using e2e::TmuxSession;
using zme2e::Quoted;
using zme2e::Row;
using zme2e::Slow;

namespace {

const std::string Menu =
    " UnTagAll  Copy  Move  Delete  TagAll  Rename  Exec  Pick  Link  Volume  Quit";

// The shipped bar colour 0x4F (white on red) is drawn on ANSI red.
constexpr int AnsiRedBackground = 41;

std::string Name(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "F%02d      TXT", i);
    return buf;
}

// Rows `from` to `to` hold nothing but blanks.
bool Blank(TmuxSession& s, int from, int to) {
    for (int r = from; r <= to; ++r)
        if (Row(s, r).find_first_not_of(' ') != std::string::npos) return false;
    return true;
}

TEST(TallScreenE2E, FiftyRowsThenCtrlDToTwentyFiveAndBack) {
    if (!zme2e::OnPath("tmux")) GTEST_SKIP() << "tmux is not installed";
    DriveFixture f;
    auto c = f.drive('C');
    for (int i = 1; i <= 30; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.TXT", i);
        c.file(name, "x");
    }
    const std::string program = f.scratch("zelmar");
    ASSERT_TRUE(zme2e::CopyZelmar(program, [](config::Defaults& d) { d.vid = true; }));
    const std::string map = f.writeMap();
    TmuxSession s("cd " + Quoted(f.root('C')) + " && exec " + Quoted(program), 80, 50,
                  {"ZMDRIVES=" + map});
    ASSERT_TRUE(s.Started());

    // 50 rows: list rows 3 to 47 hold all thirty files, the status line is
    // row 48 and the bottom menu row 50.
    ASSERT_TRUE(s.WaitFor(Name(30), Slow)) << s.Capture();
    ASSERT_TRUE(s.WaitFor("UnTagAll", Slow)) << s.Capture();
    EXPECT_EQ(Row(s, 50).rfind(Menu, 0), 0u) << s.Capture();
    EXPECT_NE(Row(s, 48).find("dir:"), std::string::npos) << s.Capture();
    EXPECT_NE(Row(s, 32).find(Name(30)), std::string::npos) << s.Capture();

    // The bar down to F25, which lies below what 25 rows can show.
    for (int i = 1; i < 25; ++i)
        s.Keys({"Down"});
    ASSERT_TRUE(zme2e::WaitUntil([&] {
        auto at = zme2e::ColoursAt(s.Capture(true), Name(25));
        return at && at->bg == AnsiRedBackground;
    })) << s.Capture(true);

    // Ctrl-D: 25 rows, the menu on row 25, nothing below it, and the bar
    // still on F25, scrolled into the 20 list rows.
    s.Keys({"C-d"});
    ASSERT_TRUE(zme2e::WaitUntil([&] { return Row(s, 25).rfind(Menu, 0) == 0; })) << s.Capture();
    EXPECT_TRUE(zme2e::WaitUntil([&] { return Blank(s, 26, 50); })) << s.Capture();
    EXPECT_NE(Row(s, 23).find("dir:"), std::string::npos) << s.Capture();
    auto bar = zme2e::ColoursAt(s.Capture(true), Name(25));
    ASSERT_TRUE(bar) << s.Capture();
    EXPECT_EQ(bar->bg, AnsiRedBackground) << s.Capture(true);

    // Ctrl-D again: back to 50 rows, still on F25.
    s.Keys({"C-d"});
    ASSERT_TRUE(zme2e::WaitUntil([&] { return Row(s, 50).rfind(Menu, 0) == 0; })) << s.Capture();
    EXPECT_NE(Row(s, 48).find("dir:"), std::string::npos) << s.Capture();
    EXPECT_EQ(Row(s, 25).find("UnTagAll"), std::string::npos) << s.Capture();
    bar = zme2e::ColoursAt(s.Capture(true), Name(25));
    ASSERT_TRUE(bar) << s.Capture();
    EXPECT_EQ(bar->bg, AnsiRedBackground) << s.Capture(true);

    s.Keys({"Escape"});
    EXPECT_TRUE(s.WaitForExit(Slow)) << s.Capture();
}

} // namespace
