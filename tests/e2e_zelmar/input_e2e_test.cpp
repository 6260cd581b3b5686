// Input the program must not act on, in a real terminal (tmux): clicks
// beyond the screen it draws, buttons other than its three, and pasted text
// outside a line editor. Each scenario ends with a key whose effect shows,
// so that everything sent before it has been read, then checks the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e_zelmar.h"
#include "support/drives.h"
#include "support/tmux.h"

using e2e::TmuxSession;

namespace {

namespace fs = std::filesystem;

struct MouseRun {
    DriveFixture drives;
    std::unique_ptr<TmuxSession> s;

    // zelmar with the mouse on in a window of `columns` x `rows`; the
    // list is SUB, ALPHA.TXT, BIG.DAT, ZED.BAS.
    MouseRun(int columns, int rows) {
        drives.drive('C')
            .dir("SUB")
            .file("SUB/INNER.TXT", "inner")
            .file("BIG.DAT", std::string(5000, 'b'))
            .file("ALPHA.TXT", "a")
            .file("ZED.BAS", "z");
        std::string map = drives.scratch("drives");
        std::ofstream(map) << "[C]\nroot = " << drives.root('C') << "\nlabel = FIXTURE\n";
        std::string program = drives.scratch("zelmar");
        if (!zme2e::CopyZelmar(program, [](config::Defaults& d) { d.mse = true; })) return;
        s = std::make_unique<TmuxSession>("cd '" + drives.root('C') + "' && exec '" + program + "'",
                                          columns, rows,
                                          std::vector<std::string>{"ZMDRIVES=" + map});
    }
    bool Ready() { return s && s->Started() && s->WaitFor("FIXTURE", zme2e::Slow); }
    // The bar on BIG.DAT, the file every scenario tries to lose ("-" tags
    // and untags it and leaves the bar where it is).
    void BarOnVictim() {
        s->Keys({"C-Home", "Down", "Down"});
        s->Type("-");
        ASSERT_TRUE(s->WaitFor("tag:    5K", zme2e::Slow)) << s->Capture();
        s->Type("-");
        ASSERT_TRUE(s->WaitFor("tag:    0K", zme2e::Slow)) << s->Capture();
    }
    // Tags the current file, showing that all input before it was read;
    // then the files must be as they were.
    void ExpectNothingChanged() {
        s->Type("-");
        EXPECT_TRUE(s->WaitFor("tag:    5K", zme2e::Slow)) << s->Capture();
        EXPECT_FALSE(s->PaneDead()) << s->Capture();
        // No question stands on the prompt row: its help line is back.
        EXPECT_TRUE(s->WaitFor("for menu")) << s->Capture();
        for (const char* name : {"ALPHA.TXT", "BIG.DAT", "ZED.BAS", "SUB/INNER.TXT"})
            EXPECT_TRUE(fs::exists(drives.root('C') + "/" + name)) << name;
        EXPECT_EQ(fs::status(drives.root('C') + "/BIG.DAT").permissions() & fs::perms::owner_write,
                  fs::perms::owner_write);
    }
};

} // namespace

TEST(InputE2E, ClicksInTheBlankAreaAndBeyondTheEdgeAreNoInput) {
    MouseRun r(120, 40);
    ASSERT_TRUE(r.Ready()) << (r.s ? r.s->Capture() : "no session");
    TmuxSession& s = *r.s;
    ASSERT_NO_FATAL_FAILURE(r.BarOnVictim());
    // Below the bottom menu, right of the panes, and in the corner; then
    // reports of cells the window does not even have.
    for (auto [col, row] : {std::pair{26, 33},
                            {26, 34},
                            {76, 35},
                            {100, 10},
                            {81, 25},
                            {26, 26},
                            {110, 39},
                            {26, 60},
                            {300, 10}}) {
        s.MoveMouse(col, row);
        s.Click(col, row);
        s.Click(col, row, 2);
    }
    r.ExpectNothingChanged();
    s.Click(76, 25);
    EXPECT_TRUE(s.WaitForExit(zme2e::Slow)) << "a click on the screen still acts\n" << s.Capture();
}

TEST(InputE2E, ThumbButtonsAndTheSidewaysWheelDoNothing) {
    MouseRun r(80, 25);
    ASSERT_TRUE(r.Ready()) << (r.s ? r.s->Capture() : "no session");
    TmuxSession& s = *r.s;
    ASSERT_NO_FATAL_FAILURE(r.BarOnVictim());
    // Back and forward on the Delete item, twice (the second would answer
    // its question), and on the current entry; the sideways wheel.
    s.MoveMouse(26, 25);
    for (int button : {128, 128, 129, 129, 130, 131}) {
        std::string at = std::to_string(button) + ";26;25";
        s.SendBytes("\x1B[<" + at + "M");
        s.SendBytes("\x1B[<" + at + "m");
    }
    for (int button : {66, 67, 67})
        s.SendBytes("\x1B[<" + std::to_string(button) + ";10;4M");
    r.ExpectNothingChanged();
    EXPECT_NE(zme2e::Row(s, 5).find("BIG"), std::string::npos) << s.Capture();
}

TEST(InputE2E, PastedTextIsNoCommandButAPromptTakesItAsText) {
    MouseRun r(80, 25);
    ASSERT_TRUE(r.Ready()) << (r.s ? r.s->Capture() : "no session");
    TmuxSession& s = *r.s;
    ASSERT_NO_FATAL_FAILURE(r.BarOnVictim());
    // "D" would start Delete and "y" answer it.
    s.Paste("Daily");
    s.Paste("dy\ny\n");
    r.ExpectNothingChanged();

    // In the F5 prompt the pasted path is the answer's text; its line end
    // is no Enter: the prompt waits for the typed one.
    s.Keys({"F5"});
    ASSERT_TRUE(s.WaitFor("Press <ESC> to abort", zme2e::Slow)) << s.Capture();
    s.Paste("C:\\SUB\n");
    ASSERT_TRUE(s.WaitFor("C:\\SUB__", zme2e::Slow)) << s.Capture();
    s.Keys({"Enter"});
    EXPECT_TRUE(s.WaitFor("INNER", zme2e::Slow)) << s.Capture();
}

TEST(InputE2E, PastedYesDoesNotDeleteADirectoryTree) {
    DriveFixture f;
    f.drive('C').file("OLD/A.TXT", "a").file("KEEP.TXT", "k");
    const std::string map = f.writeMap();
    TmuxSession s("unset COMSPEC; cd " + zme2e::Quoted(f.root('C')) + " && exec " +
                      zme2e::Quoted(zme2e::Zelmar()),
                  80, 25, {"ZMDRIVES=" + map});
    ASSERT_TRUE(s.WaitFor("OLD          <DIR>", zme2e::Slow)) << s.Capture();
    s.Type("d");
    ASSERT_TRUE(s.WaitFor("Delete directory C:\\OLD", zme2e::Slow)) << s.Capture();
    s.Type("y");
    ASSERT_TRUE(s.WaitFor("Directory \"C:\\OLD\" has:", zme2e::Slow)) << s.Capture();
    // The pasted line is no answer; the line typed after it is.
    s.Paste("YES\n");
    s.Type("no");
    s.Keys({"Enter"});
    ASSERT_TRUE(s.WaitFor("Directory unchanged...", zme2e::Slow)) << s.Capture();
    EXPECT_TRUE(fs::exists(f.root('C') + "/OLD/A.TXT"));
    s.Keys({"Space"});
    EXPECT_TRUE(s.WaitFor("KEEP     TXT", zme2e::Slow)) << s.Capture();
}
