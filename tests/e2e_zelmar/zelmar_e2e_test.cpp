// The built zelmar in a real terminal (tmux) on a drive map of its own:
// start, navigate, tag, sort, click with the mouse (SGR reports) and quit,
// at 80x25 and at 80x50.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "config/defaults.h"
#include "e2e_zelmar.h"
#include "support/drives.h"
#include "support/tmux.h"

using e2e::TmuxSession;

namespace {

const std::string Zelmar = std::string(ZM_BIN_DIR) + "/zelmar";

// A copy of the built program with the mouse and screen-lines defaults
// changed, as the configurator would have written them.
std::string PatchedCopy(DriveFixture& f, bool mouse, bool tall) {
    std::string copy = f.scratch("zelmar");
    if (!zme2e::CopyZelmar(copy, [&](config::Defaults& d) {
            d.mse = mouse;
            d.vid = tall;
        }))
        return "";
    return copy;
}

struct Run {
    DriveFixture drives;
    std::string map;
    std::unique_ptr<TmuxSession> s;

    Run(int rows, bool tall) {
        drives.drive('C')
            .dir("SUB")
            .file("SUB/INNER.TXT", "inner")
            .file("BIG.DAT", std::string(5000, 'b'))
            .file("ALPHA.TXT", "a")
            .file("ZED.BAS", "z");
        map = drives.scratch("drives");
        std::ofstream(map) << "[C]\nroot = " << drives.root('C') << "\nlabel = FIXTURE\n";
        std::string program = PatchedCopy(drives, true, tall);
        s = std::make_unique<TmuxSession>("cd '" + drives.root('C') + "' && exec '" + program + "'",
                                          80, rows, std::vector<std::string>{"ZMDRIVES=" + map});
    }
    std::string Line(int row) {
        auto lines = s->Lines();
        return row - 1 < int(lines.size()) ? lines[size_t(row - 1)] : "";
    }
};

void NavigateTagSortAndQuit(int rows, bool tall) {
    Run r(rows, tall);
    TmuxSession& s = *r.s;
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitFor("UnTagAll")) << s.Capture();
    ASSERT_TRUE(s.WaitFor("FIXTURE")) << s.Capture();
    const int R = tall ? rows - 1 : 24;
    EXPECT_NE(r.Line(R + 1).find("UnTagAll  Copy"), std::string::npos) << s.Capture();
    // By name: SUB, then ALPHA, BIG, ZED.
    EXPECT_NE(r.Line(3).find("SUB"), std::string::npos) << s.Capture();
    EXPECT_NE(r.Line(4).find("ALPHA    TXT"), std::string::npos) << s.Capture();

    // Down twice to BIG.DAT and tag it with "+": 5K tagged.
    s.Keys({"Down", "Down"});
    s.Type("+");
    ASSERT_TRUE(s.WaitFor("tag:    5K")) << s.Capture();

    // Sort by extension (F8): BAS, DAT, TXT.
    s.Keys({"F8"});
    ASSERT_TRUE(s.WaitFor("ext.")) << s.Capture();
    EXPECT_NE(r.Line(4).find("ZED      BAS"), std::string::npos) << s.Capture();

    // A real click: Ctrl-Home puts the bar on SUB; a click on its row in the
    // right half of the left pane (the row is current) opens it on the right.
    s.Keys({"C-Home"});
    s.MoveMouse(30, 3);
    s.Click(30, 3);
    ASSERT_TRUE(s.WaitFor("C:\\SUB")) << s.Capture();
    ASSERT_TRUE(s.WaitFor("INNER")) << s.Capture();

    // A click on the Quit word of the bottom menu ends the program.
    s.MoveMouse(76, R + 1);
    s.Click(76, R + 1);
    EXPECT_TRUE(s.WaitForExit()) << s.Capture();
}

} // namespace

TEST(ZelmarE2E, NavigateTagSortClickAndQuitAt80x25) {
    NavigateTagSortAndQuit(25, false);
}

TEST(ZelmarE2E, NavigateTagSortClickAndQuitAt80x50) {
    NavigateTagSortAndQuit(50, true);
}

// A terminal that sends no hover reports: the first the program hears of
// the pointer is the press on the scroll-bar thumb, and what follows is a
// drag, not a page down on release.
TEST(ZelmarE2E, DraggingTheThumbWithoutHoverReports) {
    DriveFixture drives;
    for (int i = 1; i <= 100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.TXT", i);
        drives.drive('C').file(name, "x");
    }
    const std::string map = drives.scratch("drives");
    std::ofstream(map) << "[C]\nroot = " << drives.root('C') << "\n";
    const std::string program = PatchedCopy(drives, true, false);
    TmuxSession s("cd '" + drives.root('C') + "' && exec '" + program + "'", 80, 25,
                  {"ZMDRIVES=" + map});
    ASSERT_TRUE(s.WaitFor("F001     TXT")) << s.Capture();
    // 20 list rows, 100 entries: the thumb covers rows 3 to 6.
    s.SendBytes("\x1B[<0;40;3M");
    s.SendBytes("\x1B[<32;40;10M");
    s.SendBytes("\x1B[<0;40;10m");
    // Thumb from list row 8: entry 100 * 8 / 20 - 2 = 38 at the top.
    ASSERT_TRUE(s.WaitFor(" F038     TXT")) << s.Capture();
    EXPECT_NE(s.Lines()[2].find("F038     TXT"), std::string::npos) << s.Capture();
}

TEST(ZelmarE2E, EscapeQuitsAndACommandLineErrorIsReported) {
    DriveFixture drives;
    drives.drive('C').file("A.TXT");
    std::string map = drives.scratch("drives");
    std::ofstream(map) << "[C]\nroot = " << drives.root('C') << "\n";
    {
        TmuxSession s("cd '" + drives.root('C') + "' && exec '" + Zelmar + "'", 80, 25,
                      {"ZMDRIVES=" + map});
        ASSERT_TRUE(s.WaitFor("UnTagAll")) << s.Capture();
        s.Keys({"Escape"});
        EXPECT_TRUE(s.WaitForExit()) << s.Capture();
    }
    {
        TmuxSession s("cd '" + drives.root('C') + "' && '" + Zelmar + "' c:\\\\nosuch; sleep 5", 80,
                      25, {"ZMDRIVES=" + map});
        EXPECT_TRUE(s.WaitFor("Command Line Error! (C:\\NOSUCH did not respond)")) << s.Capture();
    }
    {
        // A bad drive map ends the program before it touches the screen.
        std::ofstream(map) << "[C]\nroot\n";
        setenv("ZMDRIVES", map.c_str(), 1);
        int status = -1;
        std::string out = e2e::RunProgram({Zelmar}, &status);
        unsetenv("ZMDRIVES");
        EXPECT_EQ(out, "");
        EXPECT_EQ(status, 1);
    }
}
