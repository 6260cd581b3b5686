// Start-up: the command line, the work directory, the 43/50-line start, the
// mouse set-up and the way back at the end.
#include "zelmar_fixture.h"

using namespace coreTest;

namespace {

class StartUp : public Zelmar {
protected:
    void SetUp() override {
        Zelmar::SetUp();
        drives.drive('C').dir("WORK").file("WORK/NOTE.TXT", "n").file("A.TXT", "a").file("B.DOC");
        drives.drive('D').file("D1.TXT", "d").dir("DDIR");
    }
};

} // namespace

TEST(CommandLine, ArgumentsByPositionSwitchesAnywhere) {
    struct Case {
        std::vector<std::string> args;
        std::string left, right, mask;
        bool maskGiven;
    } cases[] = {
        {{}, "", "", "", false},
        {{"d"}, "D:\\", "", "", false},
        {{"\\"}, "\\", "", "", false},
        {{"c:\\work", "d:"}, "C:\\WORK", "D:", "", false},
        {{"/m=*.txt", "c:\\", "d:\\"}, "", "C:\\", "*.TXT", true},
        {{"c:\\", "/x", "d:\\"}, "C:\\", "", "", false},
        {{"/M=ABCDEFGHIJKLMNOP"}, "", "", "ABCDEFGHIJKL", true},
        {{"/m="}, "", "", "", true},
    };
    for (const auto& c : cases) {
        core::CommandLine cl = core::ParseCommandLine(c.args);
        EXPECT_EQ(cl.left, c.left) << ::testing::PrintToString(c.args);
        EXPECT_EQ(cl.right, c.right) << ::testing::PrintToString(c.args);
        EXPECT_EQ(cl.mask.view(), c.mask) << ::testing::PrintToString(c.args);
        EXPECT_EQ(cl.maskGiven, c.maskGiven) << ::testing::PrintToString(c.args);
    }
}

TEST(CommandLine, FirstLineOfTheWorkDirectoryFile) {
    EXPECT_EQ(core::FirstLine("D:\\ZM\r\nrest"), "D:\\ZM");
    EXPECT_EQ(core::FirstLine("E:\nx"), "E:");
    EXPECT_EQ(core::FirstLine(""), "");
    EXPECT_EQ(core::FirstLine(std::string(100, 'X')), std::string(80, 'X'));
}

TEST_F(StartUp, NoArgumentsLeftPaneOnStartDirRightShowsSignOn) {
    ASSERT_TRUE(Start({}, "C:\\WORK"));
    EXPECT_EQ(core::start.startDir.view(), "C:\\WORK");
    EXPECT_EQ(Left().path.view(), "C:\\WORK");
    EXPECT_TRUE(Right().path.empty());
    EXPECT_EQ(panes::view.activeSide, 1);
    EXPECT_NE(console.Line(2).find("C:\\WORK"), std::string::npos);
    EXPECT_NE(console.Line(2).find("Zelmar 3.2B1"), std::string::npos);
    EXPECT_EQ(console.Line(25).substr(0, 10), " UnTagAll ");
    EXPECT_EQ(scr::promptRow, 24);
}

TEST_F(StartUp, SingleLetterIsTheRootOfThatDrive) {
    ASSERT_TRUE(Start({"d"}));
    EXPECT_EQ(Left().path.view(), "D:\\");
    EXPECT_TRUE(Right().path.empty());
    EXPECT_TRUE(console.Shows("Press <H> for help"));
}

TEST_F(StartUp, MaskSwitchTakesPositionOneSoSecondArgumentIsTheRightPane) {
    ASSERT_TRUE(Start({"/m=*.txt", "c:\\", "d:\\"}, "C:\\WORK"));
    EXPECT_EQ(panes::view.fileMask.view(), "*.TXT");
    EXPECT_EQ(Left().path.view(), "C:\\WORK");
    EXPECT_EQ(Right().path.view(), "C:\\");
    // Only the .TXT file of C:\, and the directory, which is always listed.
    ASSERT_EQ(Right().count, 2);
    EXPECT_EQ(Right()[1].name.view(), "WORK    ");
    EXPECT_EQ(Right()[2].name.view(), "A       ");
}

TEST_F(StartUp, SameDirectoryTwiceEndsAtOnceWithoutMessage) {
    EXPECT_FALSE(Start({"c:\\", "c:\\"}));
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.message, "");
}

TEST_F(StartUp, DirectoryThatDoesNotRespondIsACommandLineError) {
    EXPECT_FALSE(Start({"c:\\nosuch"}, "C:\\WORK"));
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.message, "\r\nCommand Line Error! (C:\\NOSUCH did not respond)\r\n");
    EXPECT_EQ(outcome.messageAttr, 0x0C);
    EXPECT_EQ(CurrentDir(), "C:\\WORK");
    // No pane was drawn: the screen is clear.
    EXPECT_FALSE(console.Shows("UnTagAll"));
}

TEST_F(StartUp, SecondDirectoryErrorNamesTheDriveRoot) {
    EXPECT_FALSE(Start({"c:\\", "q"}));
    EXPECT_EQ(outcome.message, "\r\nCommand Line Error! (Q:\\ did not respond)\r\n");
}

TEST_F(StartUp, WorkDirectoryFromEnvironmentBeforeTheFile) {
    drives.drive('C').file("ZMPATH.CFG", "D:\\LISTS\r\nignored\r\n");
    ASSERT_TRUE(Start());
    EXPECT_EQ(core::start.workDir.view(), "D:\\LISTS");
    EXPECT_EQ(scr::workDir, "D:\\LISTS");

    setenv("zmpath", "E:\\OWN", 1);
    ASSERT_TRUE(Start());
    unsetenv("zmpath");
    EXPECT_EQ(core::start.workDir.view(), "E:\\OWN");
}

// Beside the programs stands the shipped ZMPATH.CFG naming the work drive;
// DOS 2 does not look in the program's own directory, so there nothing
// names a work directory.
TEST_F(StartUp, WorkDirectoryFromTheFileBesideTheProgram) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(core::start.workDir.view(), "Z:\\");

    setenv("ZMDOSVER", "2.11", 1);
    ASSERT_TRUE(Start());
    unsetenv("ZMDOSVER");
    EXPECT_EQ(core::start.workDir.view(), "<NONE>");
}

TEST_F(StartUp, VidFlagStartsIn50LinesOnColourOnly) {
    defaults.vid = true;
    ASSERT_TRUE(Start());
    EXPECT_EQ(console.Rows(), 50);
    EXPECT_EQ(scr::promptRow, 49);
    EXPECT_EQ(core::start.startMode, core::ModeColour);
    EXPECT_EQ(console.Line(50).substr(0, 10), " UnTagAll ");
    core::Shutdown();
    EXPECT_EQ(console.Rows(), 25);
}

TEST(StartUpMono, VidFlagOnMonochromeStaysAt25Lines) {
    DriveFixture drives;
    drives.drive('C').file("A.TXT");
    ASSERT_TRUE(drives.apply());
    con::HeadlessConsole mono(50, 7);
    con::ScopedConsole scope(mono);
    config::Defaults d = config::Shipped();
    d.vid = true;
    core::Outcome outcome;
    ASSERT_TRUE(core::StartUp({}, d, outcome));
    EXPECT_EQ(mono.Rows(), 25);
    panes::ResetPanes();
}

TEST_F(StartUp, MouseSetUpOnlyWithTheMouseFlag) {
    ASSERT_TRUE(Start());
    EXPECT_FALSE(scr::mouseActive);
    EXPECT_FALSE(console.MouseInstalled());

    defaults.mse = true;
    ASSERT_TRUE(Start());
    EXPECT_TRUE(scr::mouseActive);
    EXPECT_EQ(console.PointerColumn(), 3);
    EXPECT_EQ(console.PointerRow(), 3);
}

TEST_F(StartUp, WholeRunQuitsOnEscapeBackInTheStartDirectory) {
    ASSERT_TRUE(drives.apply());
    ASSERT_EQ(dos::ChangeDir("C:\\WORK", true), dos::Ok);
    console.Key(con::KeyF(6));
    console.Type("d");
    console.Key(con::KeyEnter);
    console.Key(con::KeyEsc);
    EXPECT_EQ(core::ZelmarMain({}, console, defaults, outcome), 0);
    EXPECT_EQ(CurrentDir(), "C:\\WORK");
    EXPECT_EQ(console.Rows(), 25);
    EXPECT_EQ(console.Line(1), std::string(80, ' '));
}

// Host paths as the shell gives them open their directory in its DOS view;
// an argument that names no host directory keeps its DOS meaning.
TEST_F(StartUp, HostDirectoriesOnTheCommandLine) {
    drives.drive('C').dir("My Project/Sub").dir("d").link("LINK", drives.host('D', "DDIR"));
    const std::string c = drives.host('C', ""), d = drives.host('D', "");
    struct Case {
        std::vector<std::string> args;
        std::string left, right;
    } cases[] = {
        {{c + "/My Project"}, "C:\\MYPROJ~1", ""},
        {{"/m=*.txt", d + "/DDIR/"}, "C:\\", "D:\\DDIR"},
        {{"My Project/Sub", d}, "C:\\MYPROJ~1\\SUB", "D:\\"},
        // A link is named as the link, not as what it points to.
        {{c + "/LINK"}, "C:\\LINK", ""},
        // Not a host directory: a switch, and a DOS path.
        {{"/nosuch", "WORK"}, "C:\\", "C:\\WORK"},
        // A lone letter is a drive even where a host directory has its
        // name; "." is the directory the shell is in.
        {{"d", "."}, "D:\\", "C:\\"},
    };
    for (const auto& cs : cases) {
        ASSERT_TRUE(Start(cs.args, "C:\\")) << ::testing::PrintToString(cs.args);
        EXPECT_EQ(Left().path.view(), cs.left) << ::testing::PrintToString(cs.args);
        EXPECT_EQ(Right().path.view(), cs.right) << ::testing::PrintToString(cs.args);
        panes::ResetPanes();
        panes::pane[2].path.clear();
    }
}

TEST_F(StartUp, HostDirectoryOutsideEveryDriveIsACommandLineError) {
    char outside[] = "/tmp/zm-outside-XXXXXX";
    ASSERT_NE(mkdtemp(outside), nullptr);
    EXPECT_FALSE(Start({outside}, "C:\\WORK"));
    rmdir(outside);
    EXPECT_EQ(outcome.message,
              "\r\nCommand Line Error! (" + std::string(outside) + " did not respond)\r\n");
    EXPECT_EQ(CurrentDir(), "C:\\WORK");
}

// The host directory a run leaves the user in, for the shell to follow:
// the active pane's after Ctrl-Q, the start directory after Quit, none when
// the program ended before its first screen.
TEST_F(StartUp, TheEndTellsTheHostDirectoryTheUserIsLeftIn) {
    drives.drive('C').dir("My Project/Deep");
    struct Case {
        std::vector<std::string> args;
        std::vector<uint16_t> keys;
        std::string leftIn; // below drive C's root; "-" for none
    } cases[] = {
        {{}, {con::KeyF(4), con::CtrlKey('Q')}, "My Project"},
        {{}, {con::KeyF(4), 'q'}, "My Project/Deep"},
        {{"c:\\", "c:\\"}, {}, "-"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(drives.apply());
        ASSERT_EQ(dos::ChangeDir("C:\\My Project\\Deep", true), dos::Ok);
        outcome = core::Outcome{};
        for (uint16_t k : c.keys)
            console.Key(k);
        core::ZelmarMain(c.args, console, defaults, outcome);
        EXPECT_EQ(outcome.leftIn, c.leftIn == "-" ? "" : drives.host('C', c.leftIn)) << c.leftIn;
    }
}
