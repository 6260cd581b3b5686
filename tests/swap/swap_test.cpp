// The swapped call on a real temporary drive: the memory file written with
// the program's state while the child runs and removed afterwards, its
// place, name and free-space check, the codes of a refused call, and the
// insert-disk prompt and fatal end when the file is gone after the child.
#include "swap/child_fixture.h"

#include <unistd.h>

#include <csignal>
#include <regex>

namespace fs = std::filesystem;
using childTest::ChildTest;

namespace {

TEST(MemoryFileName, SecondsWordThenHoursWordInCapitalHex) {
    struct Case {
        int h, m, s, hs;
        const char* name;
    } cases[] = {
        {12, 34, 56, 78, "384E0C22"},
        {0, 0, 0, 0, "00000000"},
        {23, 59, 59, 99, "3B63173B"},
        {9, 5, 10, 0, "0A000905"},
    };
    for (auto c : cases)
        EXPECT_EQ(swap::MemoryFileName(c.h, c.m, c.s, c.hs), c.name);
}

TEST(CommandForTail, CutAt123AndEndsAtNulOrReturn) {
    std::string longCommand(200, 'x');
    EXPECT_EQ(swap::CommandForTail(longCommand), std::string(123, 'x'));
    EXPECT_EQ(swap::CommandForTail("DIR\rDEL *.*"), "DIR");
    EXPECT_EQ(swap::CommandForTail(std::string("DIR\0X", 5)), "DIR");
    EXPECT_EQ(swap::CommandForTail("DIR\n /W"), "DIR /W");
    EXPECT_EQ(swap::CommandForTail(""), "");
}

TEST(Crc32, CheckValue) {
    EXPECT_EQ(swap::Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(swap::Crc32(""), 0u);
}

// A part of the test's own, to see what the executor does with a part.
struct Probe {
    std::string held = "probe state";
    std::vector<std::string> steps;
    int handle = 0;
    Probe() {
        handle = swap::AddSwappable(
            swap::Swappable{"probe", [this](std::string& o) { o += held, steps.push_back("save"); },
                            [this] { held.clear(), steps.push_back("release"); },
                            [this](std::string_view in) {
                                held = std::string(in);
                                steps.push_back("restore");
                                return true;
                            }});
    }
    ~Probe() { swap::RemoveSwappable(handle); }
};

class SwapTest : public ChildTest {
protected:
    void SetUp() override {
        ChildTest::SetUp();
        drives.drive('C')
            .file("WORK/ALPHA.TXT", "aaaa")
            .file("WORK/BETA.EXE", "bb")
            .file("WORK/My Long Name.doc", "c")
            .dir("WORK/SUB");
        // The child copies whatever memory file there is to C:\SNAP, so
        // the test can look at what was on disk while it ran.
        Script("snap", "cp \"$@\" \"$(dirname \"$1\")/../snap\" 2>/dev/null; ls \"$(dirname "
                       "\"$1\")\"");
    }
    std::string Snapshot() { return drives.read('C', "snap"); }
};

TEST_F(SwapTest, StateGoesToTheMemoryFileAndComesBack) {
    ShowInPane(1, "C:\\WORK");
    ShowInPane(2, "C:\\WORK\\SUB");
    ASSERT_GT(panes::pane[1].count, 3);
    panes::pane[1][2].tagged = 1;
    // Two saved screens: what they showed must come back level by level.
    console.Write(1, 1, 0x1F, "FIRST LEVEL");
    scr::SaveScreen();
    console.Write(1, 1, 0x4E, "SECOND LEVEL");
    scr::SaveScreen();
    const auto second = console.SaveCells();
    std::string before1, before2;
    swap::SavePaneList(1, before1);
    swap::SavePaneList(2, before2);
    Probe probe;
    swap::SetRestoreDirectory(true);
    ASSERT_EQ(dos::ChangeDir("C:\\SWAP", true), dos::Ok);

    int suspendsBefore = console.suspends;
    int rc = swap::SwapExec("", 0, "SNAP C:\\SWAP\\*.*");
    EXPECT_EQ(rc, 0);

    // While the child ran: one memory file of eight hex digits in the
    // current directory (in lower case on the host, as every new file),
    // holding every part, the probe released.
    std::string listing = Output();
    EXPECT_TRUE(std::regex_match(listing, std::regex("[0-9a-f]{8}\n"))) << listing;
    std::string image = Snapshot();
    EXPECT_EQ(image.substr(0, 8), std::string("ZMSWAP\x1A\x01", 8));
    for (const char* part : {"left pane", "right pane", "saved screens", "probe"})
        EXPECT_NE(image.find(part), std::string::npos) << part;
    EXPECT_NE(image.find("probe state"), std::string::npos);
    EXPECT_NE(image.find("ALPHA"), std::string::npos);
    EXPECT_NE(image.find("S\x4E"
                         "E\x4E"
                         "C\x4E"
                         "O\x4E"
                         "N\x4E"
                         "D\x4E"),
              std::string::npos);
    EXPECT_EQ(probe.steps, (std::vector<std::string>{"save", "release", "restore"}));

    // Afterwards: the file gone, everything back, the terminal taken back.
    EXPECT_TRUE(Names("SWAP").empty());
    EXPECT_EQ(probe.held, "probe state");
    std::string after1, after2;
    swap::SavePaneList(1, after1);
    swap::SavePaneList(2, after2);
    EXPECT_EQ(after1, before1);
    EXPECT_EQ(after2, before2);
    EXPECT_EQ(panes::pane[1][2].tagged, 1);
    EXPECT_EQ(console.suspends, suspendsBefore + 1);
    EXPECT_EQ(console.resumes, console.suspends);
    EXPECT_FALSE(console.suspended);
    std::string dir;
    dos::GetCurrentDir(0, dir);
    EXPECT_EQ(dir, "C:\\SWAP");
    console.Clear();
    scr::RestoreScreen();
    EXPECT_EQ(console.SaveCells(), second);
    scr::RestoreScreen();
    EXPECT_EQ(console.Line(1).substr(0, 11), "FIRST LEVEL");
}

TEST_F(SwapTest, PartsAreReleasedWhileTheChildRuns) {
    ShowInPane(1, "C:\\WORK");
    int count = panes::pane[1].count;
    ASSERT_GT(count, 0);
    Probe probe;
    int seenCount = -1;
    bool seenRecord = true;
    std::string seenHeld = "?";
    console.onSuspend = [&] {
        seenCount = panes::pane[1].count;
        seenRecord = panes::pane[1].entries[1] != nullptr;
        seenHeld = probe.held;
    };
    EXPECT_EQ(swap::SwapExec("C:\\SWAP", 0, "ECHO hi"), 0);
    EXPECT_EQ(seenCount, 0);
    EXPECT_FALSE(seenRecord);
    EXPECT_EQ(seenHeld, "");
    EXPECT_EQ(panes::pane[1].count, count);
    EXPECT_EQ(probe.held, "probe state");
    EXPECT_EQ(Output(), "hi\n");
}

TEST_F(SwapTest, LocationsNameAPlaceOrAFile) {
    Probe probe;
    // A directory in the list, relative to its drive's current directory.
    EXPECT_EQ(swap::SwapExec("..\\SWAP", 0, "SNAP C:\\SWAP\\*.*"), 0);
    EXPECT_TRUE(std::regex_match(Output(), std::regex("[0-9a-f]{8}\n"))) << Output();
    // A new file name is used as it is.
    EXPECT_EQ(swap::SwapExec("C:\\SWAP\\MEMORY.$$$", 0, "SNAP C:\\SWAP\\*.*"), 0);
    EXPECT_EQ(Output(), "memory.$$$\n");
    EXPECT_TRUE(Names("SWAP").empty());

    struct Refusal {
        std::string locations;
        int code;
    } refusals[] = {
        {"Q:\\", swap::ErrInvalidDrive},
        {"C:\\WORK\\ALPHA.TXT", swap::ErrLocationExists},
        {"C:\\" + std::string(64, 'X'), swap::ErrLocationLong},
    };
    for (const auto& r : refusals) {
        fs::remove(out);
        EXPECT_EQ(swap::SwapExec(r.locations, 0, "ECHO ran"), r.code) << r.locations;
        EXPECT_FALSE(fs::exists(out)) << "the child must not run: " << r.locations;
        EXPECT_EQ(probe.held, "probe state");
    }
}

TEST_F(SwapTest, NoRoomAnywhereRefusesWithNoFileLeft) {
    drives.diskette('A', 4096).file("FULL.DAT", std::string(3584, 'f'));
    ASSERT_TRUE(drives.apply()) << drives.error();
    Probe probe;
    probe.held = std::string(1000, 'p');
    fs::remove(out);
    EXPECT_EQ(swap::SwapExec("A:\\", 0, "ECHO ran"), swap::ErrNoRoom);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(drives.hostNames('A'), std::vector<std::string>{"FULL.DAT"});
    EXPECT_EQ(probe.held, std::string(1000, 'p'));
    EXPECT_EQ(probe.steps, std::vector<std::string>{"save"});
    EXPECT_EQ(console.suspends, 0);
    // The next place in the list with room takes it.
    EXPECT_EQ(swap::SwapExec("A:\\;C:\\SWAP", 0, "SNAP C:\\SWAP\\*.*"), 0);
    EXPECT_TRUE(std::regex_match(Output(), std::regex("[0-9a-f]{8}\n"))) << Output();
}

TEST_F(SwapTest, MissingInterpreterRefusesBeforeAnythingIsWritten) {
    setenv("COMSPEC", "C:\\NOPE\\COMMAND.COM", 1);
    Probe probe;
    EXPECT_EQ(swap::SwapExec("C:\\SWAP", 0, "ECHO ran"), swap::ErrNoInterpreter);
    EXPECT_TRUE(Names("SWAP").empty());
    EXPECT_EQ(probe.steps, std::vector<std::string>{});
    setenv("COMSPEC", drives.host('C', "BIN/nosh").c_str(), 1);
    EXPECT_EQ(swap::SwapExec("C:\\SWAP", 0, "ECHO ran"), swap::ErrNoInterpreter);
}

TEST_F(SwapTest, KilobytesCountFromTheLastPartDown) {
    Probe probe;
    probe.held = std::string(6000, 'k');
    ShowInPane(1, "C:\\WORK");
    // 1 KB plus the 4 KB margin is less than the probe alone: only it goes.
    EXPECT_EQ(swap::SwapExec("C:\\SWAP", 1, "SNAP C:\\SWAP\\*.*"), 0);
    std::string image = Snapshot();
    EXPECT_NE(image.find("probe"), std::string::npos);
    EXPECT_EQ(image.find("left pane"), std::string::npos);
    EXPECT_GT(panes::pane[1].count, 0);
}

TEST_F(SwapTest, LongCommandIsCutAndEmptyCommandIsAShell) {
    std::string word(200, 'w');
    EXPECT_EQ(swap::SwapExec("C:\\SWAP", 0, "ECHO " + word), 0);
    EXPECT_EQ(Output(), std::string(118, 'w') + "\n");
    EXPECT_EQ(swap::SwapExec("C:\\SWAP", 0, ""), 0); // the shell reads /dev/null and ends
    EXPECT_TRUE(Names("SWAP").empty());
}

TEST_F(SwapTest, MissingFileAfterTheChildAsksForTheDisk) {
    Probe probe;
    Script("hide",
           "d=$(dirname \"$1\"); basename \"$1\" >\"$d/../name\"; mv \"$1\" \"$d/../hidden\"");
    // The first key is pressed with the disk still out; the file is back
    // before the second.
    console.onInput = [&](con::HeadlessConsole& h) {
        size_t first = h.outside.find("Please insert");
        if (first == std::string::npos ||
            h.outside.find("Please insert", first + 1) == std::string::npos)
            return;
        std::string name = drives.read('C', "name");
        name.pop_back();
        if (fs::exists(drives.host('C', "hidden")))
            fs::rename(drives.host('C', "hidden"), drives.host('C', "SWAP/" + name));
    };
    console.Keys({con::CharKey('x'), con::CharKey('y')});
    ASSERT_EQ(dos::ChangeDir("C:\\SWAP", true), dos::Ok);
    EXPECT_EQ(swap::SwapExec("", 0, "HIDE C:\\SWAP\\*.*"), 0);
    std::string prompt = "\r\nPlease insert the disk with the memory file in drive C:\r\n"
                         "Press ESCape to abort, or any other key to retry\r\n";
    EXPECT_EQ(console.outside, prompt + prompt);
    EXPECT_EQ(probe.held, "probe state");
    EXPECT_TRUE(Names("SWAP").empty());
    EXPECT_FALSE(fs::exists(drives.host('C', "hidden")));
}

// The death tests run the call in a child process; the console's outside
// text is put on standard error there for the check.
con::HeadlessConsole* fatalConsole = nullptr;
void ShowAndExit(int code) {
    std::fputs(fatalConsole->outside.c_str(), stderr);
    std::_Exit(code);
}

TEST_F(SwapTest, EscapeAtTheDiskPromptIsTheFatalEnd) {
    Probe probe;
    Script("hide", "mv \"$1\" \"$(dirname \"$1\")/../hidden\"");
    console.Key(con::KeyEsc);
    fatalConsole = &console;
    swap::fatalExit = ShowAndExit;
    EXPECT_EXIT(swap::SwapExec("C:\\SWAP", 0, "HIDE C:\\SWAP\\*.*"), ::testing::ExitedWithCode(2),
                "Press ESCape to abort, or any other key to retry\r\n\r\n"
                "FATAL ERROR: The memory file is missing!$");
}

TEST_F(SwapTest, AChangedMemoryFileIsTheFatalEnd) {
    Probe probe;
    Script("spoil", "printf x >> \"$1\"");
    fatalConsole = &console;
    swap::fatalExit = ShowAndExit;
    EXPECT_EXIT(swap::SwapExec("C:\\SWAP", 0, "SPOIL C:\\SWAP\\*.*"), ::testing::ExitedWithCode(1),
                "^\r\nFATAL ERROR: Unable to read the memory file!$");
}

TEST_F(SwapTest, TheMemoryFileIsTheUsersOnly) {
    Probe probe;
    Script("mode", "stat -c %a \"$1\"");
    EXPECT_EQ(swap::SwapExec("C:\\SWAP", 0, "MODE C:\\SWAP\\*.*"), 0);
    EXPECT_EQ(Output(), "600\n");
    EXPECT_TRUE(Names("SWAP").empty());
}

TEST_F(SwapTest, AFileSubstitutedWhileTheChildRunsIsNeitherReadNorRemoved) {
    Probe probe;
    // The same bytes (its own check passes) under the same name, but
    // another file: it must not become the program's state.
    Script("swapin", "cp \"$1\" \"$1.new\" && mv \"$1.new\" \"$1\"");
    fatalConsole = &console;
    swap::fatalExit = ShowAndExit;
    EXPECT_EXIT(swap::SwapExec("C:\\SWAP", 0, "SWAPIN C:\\SWAP\\*.*"),
                ::testing::ExitedWithCode(1), "FATAL ERROR: Unable to read the memory file!$");
    EXPECT_EQ(Names("SWAP").size(), 1u);
}

TEST_F(SwapTest, TerminationDuringTheChildReachesItAndRemovesTheMemoryFile) {
    Probe probe;
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        // The child signals the program, then would leave a mark unless it
        // is handed the signal too.
        Script("signal", "kill -" + std::to_string(sig) +
                             " $ZMTEST_PID; sleep 3; touch \"$(dirname \"$1\")/../survived\"");
        EXPECT_EXIT(
            {
                setenv("ZMTEST_PID", std::to_string(getpid()).c_str(), 1);
                swap::SwapExec("C:\\SWAP", 0, "SIGNAL C:\\SWAP\\*.*");
                std::_Exit(0);
            },
            ::testing::KilledBySignal(sig), "");
        EXPECT_TRUE(Names("SWAP").empty());
        EXPECT_FALSE(fs::exists(drives.host('C', "survived")));
    }
}

TEST(PaneList, MalformedBytesAreRefused) {
    panes::ResetPanes();
    // An entry announced, none there; more entries than a pane has slots.
    EXPECT_FALSE(swap::RestorePaneList(1, std::string("\x01\0\0\0", 4)));
    EXPECT_FALSE(swap::RestorePaneList(1, std::string("\x88\x13\0\0", 4)));
    EXPECT_TRUE(swap::RestorePaneList(1, ""));
    EXPECT_EQ(panes::pane[1].count, 0);
}

} // namespace
