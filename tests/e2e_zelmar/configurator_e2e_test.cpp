// The configurator changes a copy of the built zelmar with real keys in a
// terminal, and that copy then starts with the new defaults: its file mask
// and sort in the pane header, novice mode hiding a hidden file, the quit
// question, and the new colour of the file list.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <filesystem>

#include "e2e_zelmar.h"
#include "support/drives.h"

using e2e::TmuxSession;
using zme2e::Quoted;
using zme2e::Slow;

namespace {

namespace fs = std::filesystem;

// BIOS colours run blue, green, cyan, red...; ANSI runs red, green, yellow,
// blue... So the shipped normal file colour 0x17 (light grey on blue) is
// drawn on 44, and 0x27 (light grey on green) on 42.
constexpr int AnsiBlueBackground = 44;
constexpr int AnsiGreenBackground = 42;
constexpr int AnsiLightGrey = 37;

// A fixed, even-second time stamp: DOS keeps seconds in steps of two.
constexpr std::time_t OldStamp = 981173106;

struct Fixture {
    DriveFixture drives;
    std::string map;
    std::string program; // the copy the configurator changes, on drive D

    Fixture() {
        // C: holds what zelmar lists; D: holds the program copy and is
        // where the configurator runs, so it finds ZELMAR.EXE there first.
        drives.drive('C')
            .label("FIXTURE")
            .file("ALPHA.TXT", "a")
            .file("BETA.DOC", "b")
            .file("MID.BAS", "m")
            .file("ZED.TXT", "zz")
            .file(".hidden.txt", "h");
        drives.drive('D');
        map = drives.writeMap();
        program = drives.host('D', "zelmar");
    }

    std::unique_ptr<TmuxSession> StartZelmar() {
        return std::make_unique<TmuxSession>("cd " + Quoted(drives.root('C')) + " && exec " +
                                                 Quoted(program),
                                             80, 25, std::vector<std::string>{"ZMDRIVES=" + map});
    }
};

TEST(ConfiguratorE2E, ChangedDefaultsReachTheNextStartOfTheProgram) {
    if (!zme2e::OnPath("tmux")) GTEST_SKIP() << "tmux is not installed";
    Fixture f;
    ASSERT_TRUE(zme2e::CopyZelmar(f.program)) << "the built zelmar carries no defaults";
    struct timeval stamp[2] = {{OldStamp, 0}, {OldStamp, 0}};
    ASSERT_EQ(utimes(f.program.c_str(), stamp), 0);
    const auto size = fs::file_size(f.program);

    // Before: every file, sorted by name, hidden ones too; Esc leaves at once.
    {
        auto s = f.StartZelmar();
        ASSERT_TRUE(s->WaitFor("FIXTURE", Slow)) << s->Capture();
        ASSERT_TRUE(s->WaitFor("ZED      TXT", Slow)) << s->Capture();
        EXPECT_NE(zme2e::Row(*s, 1).find("name"), std::string::npos) << s->Capture();
        EXPECT_NE(s->Capture().find("BETA     DOC"), std::string::npos) << s->Capture();
        EXPECT_NE(s->Capture().find("HIDDEN~1 TXT"), std::string::npos) << s->Capture();
        auto zed = zme2e::ColoursAt(s->Capture(true), "ZED      TXT");
        ASSERT_TRUE(zed);
        EXPECT_EQ(zed->bg, AnsiBlueBackground);
        s->Keys({"Escape"});
        EXPECT_TRUE(s->WaitForExit(Slow)) << s->Capture();
    }

    // The configurator, with real keys. The shell stays after it so that
    // its last words can be read.
    {
        TmuxSession s("cd " + Quoted(f.drives.root('D')) + " && " + Quoted(zme2e::Zmcfg()) +
                          " /NOVICE; echo EXIT=$?; sleep 60",
                      80, 25, {"ZMDRIVES=" + f.map, "PATH=/usr/bin:/bin"});
        ASSERT_TRUE(s.Started());
        ASSERT_TRUE(
            s.WaitFor("ZELMAR currently in INTERMEDIATE mode... Change to NOVICE?  Y/[N]", Slow))
            << s.Capture();
        s.Type("y");
        ASSERT_TRUE(s.WaitFor("ZELMAR.EXE successfully set to NOVICE mode.", Slow)) << s.Capture();
        ASSERT_TRUE(s.WaitFor("Install Zelmar version 3.2B1 program defaults...", Slow))
            << s.Capture();

        // Item 1: by name becomes by extension.
        s.Keys({"Enter"});
        ASSERT_TRUE(s.WaitFor("Default Sort Choice...  = by Extension", Slow)) << s.Capture();
        // Item 2: the mask.
        s.Keys({"Down", "Enter"});
        ASSERT_TRUE(s.WaitFor("Enter new file mask:", Slow)) << s.Capture();
        s.Type("*.TXT");
        s.Keys({"Enter"});
        ASSERT_TRUE(s.WaitFor("Default File Mask.....  = *.TXT", Slow)) << s.Capture();
        // Item 6: confirm exit.
        s.Keys({"Down", "Down", "Down", "Down", "Enter"});
        ASSERT_TRUE(s.WaitFor("Confirm Exit..........  = Yes", Slow)) << s.Capture();
        // Item 7, colour item 4: the normal file colour moves one background
        // to the right in the grid, from blue to green.
        s.Keys({"Down", "Enter"});
        ASSERT_TRUE(s.WaitFor("Restore colors to original Zelmar defaults", Slow)) << s.Capture();
        s.Keys({"Down", "Down", "Down", "Enter"});
        ASSERT_TRUE(s.WaitFor("Setting Normal File Name Display", Slow)) << s.Capture();
        s.Keys({"Right", "Enter"});
        ASSERT_TRUE(s.WaitFor("<ESC> to continue.", Slow)) << s.Capture();
        s.Keys({"Escape"});
        ASSERT_TRUE(s.WaitFor("<ESC> to exit.", Slow)) << s.Capture();
        // Item 8: leave, see the summary, write.
        s.Keys({"Down", "Enter"});
        ASSERT_TRUE(s.WaitFor("Do you want to write new defaults to Zelmar?  Y/[N]", Slow))
            << s.Capture();
        EXPECT_NE(s.Capture().find("File mask........... *.TXT"), std::string::npos) << s.Capture();
        EXPECT_NE(s.Capture().find("SortChoice.......... by Extension"), std::string::npos)
            << s.Capture();
        EXPECT_NE(s.Capture().find("Confirm Quit........ Yes"), std::string::npos) << s.Capture();
        s.Type("y");
        ASSERT_TRUE(s.WaitFor("EXIT=0", Slow)) << s.Capture();
        EXPECT_NE(s.Capture().find("New defaults written to ZELMAR.EXE (ZELMAR version 3.2B1)"),
                  std::string::npos)
            << s.Capture();
    }

    // The file keeps its length and time stamp; the block holds the values.
    EXPECT_EQ(fs::file_size(f.program), size);
    struct stat st;
    ASSERT_EQ(stat(f.program.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, OldStamp);
    std::optional<config::Defaults> d = zme2e::ReadBlock(f.program);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->sort, 2);
    EXPECT_EQ(d->mask.view(), "*.TXT");
    EXPECT_TRUE(d->novice);
    EXPECT_TRUE(d->qexit);
    EXPECT_EQ(d->colours[5], 0x27);
    EXPECT_EQ(d->version.view(), "M3.2B1");

    // After: the changed program starts with them.
    auto s = f.StartZelmar();
    ASSERT_TRUE(s->WaitFor("FIXTURE", Slow)) << s->Capture();
    ASSERT_TRUE(s->WaitFor("ZED      TXT", Slow)) << s->Capture();
    const std::string header = zme2e::Row(*s, 1);
    EXPECT_NE(header.find("*.TXT"), std::string::npos) << s->Capture();
    EXPECT_NE(header.find("ext."), std::string::npos) << s->Capture();
    const std::string screen = s->Capture();
    EXPECT_NE(screen.find("ALPHA    TXT"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("BETA     DOC"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("MID      BAS"), std::string::npos) << screen;
    // .hidden.txt matches the mask but is hidden: novice mode leaves it out.
    EXPECT_EQ(screen.find("HIDDEN~1"), std::string::npos) << screen;

    // ALPHA carries the bar; ZED is an ordinary row in the new colour.
    auto zed = zme2e::ColoursAt(s->Capture(true), "ZED      TXT");
    ASSERT_TRUE(zed) << s->Capture(true);
    EXPECT_EQ(zed->bg, AnsiGreenBackground) << s->Capture(true);
    EXPECT_EQ(zed->fg, AnsiLightGrey) << s->Capture(true);

    // Esc asks first; No keeps the program, Q asks again, Yes ends it.
    const std::string question = "Quit Zelmar and return to DOS?  [Y]/N";
    s->Keys({"Escape"});
    ASSERT_TRUE(s->WaitFor(question, Slow)) << s->Capture();
    s->Type("n");
    ASSERT_TRUE(zme2e::WaitUntilGone(*s, question)) << s->Capture();
    EXPECT_FALSE(s->PaneDead());
    EXPECT_NE(s->Capture().find("ZED      TXT"), std::string::npos) << s->Capture();
    s->Type("q");
    ASSERT_TRUE(s->WaitFor(question, Slow)) << s->Capture();
    s->Type("y");
    EXPECT_TRUE(s->WaitForExit(Slow)) << s->Capture();
}

} // namespace
