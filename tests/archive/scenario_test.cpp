// Archive commands on real temporary drives with the real archivers: arj
// and arc from the host, PKZIP and PKUNZIP through the stand-ins over zip
// and unzip. Keys come from the headless console; every command line run
// is recorded, and run for real with its output kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>

#include "archive/archive.h"
#include "panes/panes.h"
#include "panes/screen_fixture.h"
#include "platform/dos/command.h"
#include "support/drives.h"

namespace {

namespace fs = std::filesystem;
using con::CharKey;

// Fixture for each test: a C drive with SRC holding three text files and empty WORK and OUT
// directories. archive::runCommandLine is replaced so that each command line the archive code runs
// is appended to lines. Its printed text is appended to output at the same moment, so output[i]
// always belongs to lines[i].
class ArchiveScenario : public paneTest::ScreenTest {
protected:
    DriveFixture f;
    std::vector<std::string> lines;  // command lines run, in order
    std::vector<std::string> output; // what each printed

    void SetUp() override {
        paneTest::ScreenTest::SetUp();
        f.drive('C').file("SRC/a.txt", "alpha\n").file("SRC/b.txt", "bravo\n");
        f.drive('C').file("SRC/c.txt", "charlie\n").dir("WORK").dir("OUT");
        // A fatal failure here ends SetUp, and gtest then skips the test body rather than running
        // it on a half-built drive.
        ASSERT_TRUE(f.apply());
        // The stand-ins are programs of their own: they read the same map.
        std::string map = f.scratch("drives");
        std::ofstream(map) << "[C]\nroot = " << f.root('C') << "\n";
        setenv("ZMDRIVES", map.c_str(), 1);
        // Settings go back to their defaults before each test, so a setup changed by one test
        // cannot carry into the next.
        archive::setup = archive::Setup{};
        archive::setup.startDir = "C:\\";
        // Input comes from /dev/null, so a child that asks for a key gets end of input instead of
        // waiting on the terminal. Output goes to run.log in the scratch area, which is read back
        // right after the run.
        archive::runCommandLine = [this](std::string_view line) {
            lines.emplace_back(line);
            dos::RunOptions opt;
            opt.input = "/dev/null";
            opt.output = f.scratch("run.log");
            opt.hooks = false;
            int rc = dos::RunCommandLine(line, opt);
            std::ifstream in(opt.output);
            output.emplace_back(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
            // The child's return code is handed back to the archive code unchanged, so its own
            // success checks still see real results.
            return rc;
        };
    }
    void TearDown() override {
        // The plain dos::RunCommandLine path is restored and ZMDRIVES is dropped, so later tests
        // run commands without recording and without the map.
        archive::runCommandLine = [](std::string_view l) { return dos::RunCommandLine(l); };
        unsetenv("ZMDRIVES");
        paneTest::ScreenTest::TearDown();
    }

    // Runs a host shell line in a drive directory (building fixtures).
    void Host(const std::string& dir, const std::string& line) {
        // Output and errors are discarded and stdin is /dev/null. Only the exit status counts: a
        // non-zero status fails the test and prints the line that was run.
        std::string cmd =
            "cd '" + f.host('C', dir) + "' && " + line + " >/dev/null 2>&1 </dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << line;
    }
    // Works like Host, but returns stdout and stderr together and ignores the exit status. If
    // popen fails, the result is empty.
    std::string HostOut(const std::string& dir, const std::string& line) {
        std::string cmd = "cd '" + f.host('C', dir) + "' && " + line + " 2>&1 </dev/null";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[512];
            size_t n;
            // Reads in 512-byte chunks until fread returns 0 at the end of the pipe.
            while ((n = fread(buf, 1, sizeof buf, p)) > 0)
                out.append(buf, n);
            pclose(p);
        }
        return out;
    }

    // The left pane on C:\WORK, the highlight on `name` (8 + 3 blank-padded).
    void ShowWork(const std::string& base, const std::string& ext) {
        // Side 1 is the left pane. It is made active, pointed at C:\WORK, entered and reread, so
        // the entry list reflects files created by Host just before.
        panes::view.activeSide = 1;
        panes::pane[1].path = "C:\\WORK";
        ASSERT_TRUE(panes::ChangeDirectory("C:\\WORK"));
        panes::ReadPane('C', 1);
        // Names are compared as the pane stores them. "T" and "ARJ" become "T" followed by seven
        // blanks, and "ARJ", so the check below compares exactly eight characters.
        std::string b = base, e = ext;
        b.resize(8, ' ');
        e.resize(3, ' ');
        panes::LocateEntry(b, e, true);
        // Fails at once if no entry matched and the cursor stayed elsewhere, instead of letting
        // the archive command act on the wrong file.
        ASSERT_EQ(panes::ActivePane()[panes::ActivePane().cursor].name.view(), b);
    }
    // Marks each entry whose blank-padded 8-character base equals base; the extension is not
    // compared. Entries are indexed from 1 to count. tagCount is raised once per mark, so the
    // pane's count agrees with its marks.
    void Tag(const std::string& base) {
        panes::Pane& p = panes::ActivePane();
        std::string b = base;
        b.resize(8, ' ');
        for (int i = 1; i <= p.count; ++i)
            if (p[i].name.view() == b) {
                p[i].tagged = 1;
                ++p.tagCount;
            }
    }
    bool Exists(const std::string& path) { return f.exists('C', path); }
    // The screen at the first key the program reads.
    std::string ScreenAtFirstKey() {
        std::string shot;
        console.onInput = [&shot](con::HeadlessConsole& c) {
            if (shot.empty()) shot = c.Dump();
        };
        return shot;
    }
};

// The cursor starts on the first entry, a.txt. F9 and E with C:\OUT typed extract it to OUT. After
// Down, E and Enter extract b.txt with an empty destination, so it lands in the archive's own
// directory WORK. After another Down, D and Enter delete c.txt. The checks below confirm each
// step.
TEST_F(ArchiveScenario, ArjZoomExtractsToTypedAndOwnDirectoryThenDeletes) {
    Host("SRC", "arj a ../WORK/t.arj a.txt b.txt c.txt");
    ShowWork("T", "ARJ");
    std::string firstScreen;
    console.onInput = [&firstScreen](con::HeadlessConsole& c) {
        if (firstScreen.empty()) firstScreen = c.Dump();
    };
    console.Keys({con::KeyF(9), CharKey('E')});
    console.Type("C:\\OUT");
    console.Keys({con::KeyEnter, con::KeyEnter, con::KeyDown, CharKey('E'), con::KeyEnter,
                  con::KeyDown, CharKey('D'), con::KeyEnter});
    // 13 is the carriage-return code, the key that zooms into the highlighted archive.
    EXPECT_FALSE(archive::ArchiveCommand(13, archive::Mode::Zoom));

    EXPECT_NE(firstScreen.find("Archive: T.ARJ"), std::string::npos) << firstScreen;
    EXPECT_NE(firstScreen.find("File Count: 3"), std::string::npos) << firstScreen;
    EXPECT_NE(firstScreen.find("c.txt"), std::string::npos) << firstScreen;
    // There are four lines: one listing sent to C:\ZMTEMP.XXX, from which the view is built, then
    // one line per action. A double space marks the empty destination slot.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "ARJ L C:\\WORK\\T.ARJ >C:\\ZMTEMP.XXX");
    EXPECT_EQ(lines[1], "ARJ E C:\\WORK\\T.ARJ C:\\OUT !ZMZIPLST.$$$");
    EXPECT_EQ(lines[2], "ARJ E C:\\WORK\\T.ARJ  !ZMZIPLST.$$$");
    EXPECT_EQ(lines[3], "ARJ D C:\\WORK\\T.ARJ  !ZMZIPLST.$$$");
    EXPECT_EQ(f.read('C', "OUT/a.txt"), "alpha\n");
    EXPECT_FALSE(Exists("OUT/b.txt"));
    EXPECT_EQ(f.read('C', "WORK/b.txt"), "bravo\n");
    EXPECT_FALSE(Exists("WORK/a.txt"));
    // Lists the archive with the host arj to see what the delete left behind.
    std::string left = HostOut("WORK", "arj l t.arj");
    EXPECT_NE(left.find("a.txt"), std::string::npos);
    EXPECT_EQ(left.find("c.txt"), std::string::npos) << left;
    // Temporary files are gone; the pane shows what was extracted.
    EXPECT_FALSE(Exists("ZMTEMP.XXX"));
    EXPECT_FALSE(Exists("WORK/ZMZIPLST.$$$"));
    EXPECT_TRUE(console.ScriptDone());
}

// Down moves the highlight to b.txt before F10 is pressed. With ARC, the chosen file is named on
// the command line itself, not through a list file. Q is the last scripted key read.
TEST_F(ArchiveScenario, ArcZoomExtractsIntoTheTypedDestination) {
    Host("SRC", "arc a ../WORK/t.arc a.txt b.txt");
    ShowWork("T", "ARC");
    console.Keys({con::KeyDown, con::KeyF(10), CharKey('E')});
    console.Type("C:\\OUT");
    console.Keys({con::KeyEnter, CharKey('Q')});
    EXPECT_FALSE(archive::ArchiveCommand(13, archive::Mode::Zoom));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ARC L C:\\WORK\\T.ARC >C:\\ZMTEMP.XXX");
    EXPECT_EQ(lines[1], "ARC X C:\\WORK\\T.ARC C:\\OUT b.txt ");
    EXPECT_EQ(f.read('C', "OUT/b.txt"), "bravo\n");
    EXPECT_FALSE(Exists("OUT/a.txt"));
}

// Two submenu calls: V then space views the archive, and t then space tests it. Each run's real
// output, kept by the fixture, must show the listing and arc's own test result.
TEST_F(ArchiveScenario, ArcViewAndTestThroughTheSubmenu) {
    Host("SRC", "arc a ../WORK/t.arc a.txt b.txt");
    ShowWork("T", "ARC");
    console.Keys({CharKey('V'), CharKey(' ')});
    EXPECT_FALSE(archive::ArchiveCommand(archive::KeyCtrlA, archive::Mode::Submenu));
    console.Keys({CharKey('t'), CharKey(' ')});
    EXPECT_FALSE(archive::ArchiveCommand(archive::KeyCtrlA, archive::Mode::Submenu));
    ASSERT_EQ(lines.size(), 2u);
    // The exact run of spaces in each expected line is part of the check.
    EXPECT_EQ(lines[0], "ARC L    C:\\WORK\\T.ARC");
    EXPECT_EQ(lines[1], "ARC T   C:\\WORK\\T.ARC");
    EXPECT_NE(output[0].find("b.txt"), std::string::npos) << output[0];
    EXPECT_NE(output[1].find("No errors detected"), std::string::npos) << output[1];
}

TEST_F(ArchiveScenario, ArcExtractAllRunsInTheOfferedDirectory) {
    Host("SRC", "arc a ../WORK/t.arc a.txt b.txt");
    ShowWork("T", "ARC");
    std::string edit;
    console.Keys({CharKey('E'), CharKey('A')});
    // Records the prompt row the first time "ARC command line: " appears, so the text offered for
    // editing can be checked after Enter accepts it.
    console.onInput = [&edit](con::HeadlessConsole& c) {
        int row = c.FindRow("ARC command line: ");
        if (row && edit.empty()) edit = c.Line(row);
    };
    console.Keys({con::KeyEnter, CharKey(' ')});
    EXPECT_FALSE(archive::ArchiveCommand(archive::KeyCtrlA, archive::Mode::Submenu));
    // The offered text ends in C:\WORK\*.*, yet the line actually run carries only the archive.
    // The files still end up in WORK, as the reads below show.
    EXPECT_EQ(edit.rfind("ARC command line: C:\\WORK\\T.ARC C:\\WORK\\*.*", 0), 0u) << edit;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "ARC X   C:\\WORK\\T.ARC");
    EXPECT_EQ(f.read('C', "WORK/a.txt"), "alpha\n");
    EXPECT_EQ(f.read('C', "WORK/b.txt"), "bravo\n");
}

// A.TXT and C.TXT are tagged. A chooses Add, J answers the archive-family question with ARJ, and
// NEW.ARJ is typed as the name. The run uses ARJ U with the list file, and afterwards the archive
// holds only the tagged files and the list file is gone.
TEST_F(ArchiveScenario, AddWithArjChosenByTheFamilyQuestion) {
    Host("WORK", "cp ../SRC/a.txt ../SRC/b.txt ../SRC/c.txt .");
    ShowWork("A", "TXT");
    Tag("A");
    Tag("C");
    std::string question;
    console.onInput = [&question](con::HeadlessConsole& c) {
        if (question.empty()) question = c.Line(c.Rows() - 1) + c.Line(c.Rows());
    };
    console.Keys({CharKey('A'), CharKey('J')});
    console.Type("NEW.ARJ");
    console.Keys({con::KeyEnter});
    EXPECT_FALSE(archive::ArchiveCommand(archive::KeyCtrlA, archive::Mode::Submenu));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "ARJ U NEW.ARJ !ZMZIPLST.$$$");
    std::string listing = HostOut("WORK", "arj l NEW.ARJ");
    EXPECT_NE(listing.find("a.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("c.txt"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("b.txt"), std::string::npos) << listing;
    EXPECT_FALSE(Exists("WORK/ZMZIPLST.$$$"));
}

// Phase one adds the three tagged files to C:\OUT\SET.ZIP through PKZIP, which takes its list file
// with @. Phase two moves that zip into WORK, removes the originals and zooms into it.
TEST_F(ArchiveScenario, ZipAddZoomExtractAndDeleteThroughTheStandIns) {
    Host("WORK", "cp ../SRC/a.txt ../SRC/b.txt ../SRC/c.txt .");
    ShowWork("A", "TXT");
    Tag("A");
    Tag("B");
    Tag("C");
    console.Keys({CharKey('A')});
    console.Type("C:\\OUT\\SET.ZIP");
    console.Keys({con::KeyEnter});
    EXPECT_FALSE(archive::ArchiveCommand(archive::KeyCtrlZ, archive::Mode::Submenu));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "PKZIP -U  C:\\OUT\\SET.ZIP @ZMZIPLST.$$$");
    ASSERT_TRUE(Exists("OUT/set.zip")) << output[0];
    // The archive's directory is shown in the other pane, the new archive
    // drawn in its list at once, and the active pane still shows its own.
    EXPECT_EQ(panes::pane[2].path.view(), "C:\\OUT");
    EXPECT_EQ(panes::view.activeSide, 1);
    // Row 4 is read in both pane columns. The right pane, at column 42, already lists SET.ZIP,
    // while the left pane, at column 2, still lists its own files.
    EXPECT_EQ(console.Line(4).substr(42, 12), "SET      ZIP") << console.Dump();
    EXPECT_EQ(console.Line(4).substr(2, 12), "A        TXT") << console.Dump();

    // The originals are removed so that any extracted file can only have come from the archive.
    Host("OUT", "mv set.zip ../WORK/set.zip");
    Host("WORK", "rm a.txt b.txt c.txt");
    ShowWork("SET", "ZIP");
    // Clearing lines makes phase two's indexes start at zero.
    lines.clear();
    // Ctrl+End puts the cursor on the last entry, c.txt. F9, E and Enter extract it with an empty
    // destination, and d with Enter then deletes that same entry from the zip.
    console.Keys(
        {con::KeyCtrlEnd, con::KeyF(9), CharKey('E'), con::KeyEnter, CharKey('d'), con::KeyEnter});
    EXPECT_FALSE(archive::ArchiveCommand(13, archive::Mode::Zoom));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "PKZIP -V C:\\WORK\\SET.ZIP >C:\\ZMTEMP.XXX");
    EXPECT_EQ(lines[1], "PKUNZIP C:\\WORK\\SET.ZIP  @ZMZIPLST.$$$");
    EXPECT_EQ(lines[2], "PKZIP -d C:\\WORK\\SET.ZIP  @ZMZIPLST.$$$");
    EXPECT_EQ(f.read('C', "WORK/c.txt"), "charlie\n");
    EXPECT_FALSE(Exists("WORK/a.txt"));
    std::string left = HostOut("WORK", "unzip -l set.zip");
    EXPECT_NE(left.find("a.txt"), std::string::npos) << left;
    EXPECT_EQ(left.find("c.txt"), std::string::npos) << left;
}

// Each ZIP command with zip and unzip gone from the PATH: the stand-in says
// which program is missing, and a run that would not wait for a key keeps
// the child's screen until one.
TEST_F(ArchiveScenario, ZipCommandsWithoutZipAndUnzipSayWhichProgramIsMissing) {
    Host("WORK", "cp ../SRC/a.txt . && zip -q SET.ZIP a.txt");
    // PATH is saved so it can be restored; an unset PATH is restored as an empty string.
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    // PATH now names only a scratch path, so any zip or unzip the external programs look for on
    // PATH is not found.
    setenv("PATH", f.scratch("nothing").c_str(), 1);
    // Each case holds the keys to queue, the command key and mode, the first line expected to run,
    // and the message its output must contain. It also says whether the "Press any key" text must
    // reach the console's outside text.
    const struct {
        const char* what;
        std::vector<uint16_t> keys;
        uint8_t commandKey;
        archive::Mode mode;
        const char* ran;
        const char* missing;
        bool heldForKey;
    } cases[] = {
        {"view", {CharKey('V'), CharKey(' ')}, archive::KeyCtrlA, archive::Mode::Submenu,
         "PKZIP -V  C:\\WORK\\SET.ZIP", "PKZIP: the program unzip is missing", false},
        {"zoom", {CharKey(' ')}, 13, archive::Mode::Zoom,
         "PKZIP -V C:\\WORK\\SET.ZIP >C:\\ZMTEMP.XXX", "PKZIP: the program unzip is missing",
         true},
        {"extract", {CharKey('E'), CharKey('A'), con::KeyEnter, CharKey(' ')}, archive::KeyCtrlA,
         archive::Mode::Submenu, "PKUNZIP   C:\\WORK\\SET.ZIP C:\\WORK",
         "PKUNZIP: the program unzip is missing", false},
        {"add", {CharKey('A'), CharKey('N'), CharKey('E'), CharKey('W'), con::KeyEnter, CharKey(' ')},
         archive::KeyCtrlZ, archive::Mode::Submenu, "PKZIP -U  NEW @ZMZIPLST.$$$",
         "PKZIP: the program zip is missing", true},
    };
    for (const auto& c : cases) {
        lines.clear();
        output.clear();
        // Every capture is reset per case, so one case's output or held screen cannot satisfy the
        // next case's checks.
        console.outside.clear();
        // The add case works on a tagged A.TXT; the others on SET.ZIP.
        ShowWork(c.what == std::string("add") ? "A" : "SET", c.what == std::string("add") ? "TXT" : "ZIP");
        if (c.what == std::string("add")) Tag("A");
        for (uint16_t k : c.keys)
            console.Key(k);
        // The return value is not checked here; only the first line run and its output are.
        archive::ArchiveCommand(c.commandKey, c.mode);
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines[0], c.ran) << c.what;
        EXPECT_NE(output[0].find(c.missing), std::string::npos) << c.what << ": " << output[0];
        if (c.heldForKey)
            EXPECT_NE(console.outside.find("Press any key to return to Zelmar..."),
                      std::string::npos)
                << c.what;
    }
    setenv("PATH", savedPath.c_str(), 1);
    // With PATH back, the failed add must have left neither NEW.ZIP nor the list file in WORK.
    EXPECT_FALSE(Exists("WORK/new.zip"));
    EXPECT_FALSE(Exists("WORK/ZMZIPLST.$$$"));
}

TEST_F(ArchiveScenario, AnEmptyZipGivesNoViewAndNoMessage) {
    // Adding the only member and then deleting it leaves a zip with no entries.
    Host("WORK", "cp ../SRC/a.txt . && zip -q EMPTY.ZIP a.txt && zip -q -d EMPTY.ZIP a.txt");
    ShowWork("EMPTY", "ZIP");
    std::vector<int> delays;
    bool viewShown = false;
    // Every timed pause is logged, and any pause with "SCAN ERROR" on screen counts as a shown
    // view. The onInput hook below does the same for the drawn view of EMPTY.ZIP. The expected
    // result is one listing run, with no view, no pause, no message and no listing file left
    // behind.
    console.onDelay = [&](con::HeadlessConsole& c, int ms) {
        delays.push_back(ms);
        viewShown |= c.Shows("SCAN ERROR");
    };
    console.onInput = [&](con::HeadlessConsole& c) { viewShown |= c.Shows("Archive: EMPTY.ZIP"); };
    EXPECT_FALSE(archive::ArchiveCommand(13, archive::Mode::Zoom));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "PKZIP -V C:\\WORK\\EMPTY.ZIP >C:\\ZMTEMP.XXX");
    EXPECT_FALSE(viewShown) << console.Dump();
    EXPECT_EQ(delays, std::vector<int>{}) << console.Dump();
    EXPECT_FALSE(console.Shows("SCAN ERROR")) << console.Dump();
    EXPECT_FALSE(Exists("ZMTEMP.XXX"));
}

// A parent that ignores SIGCHLD hands that on to the stand-in, whose own
// wait for unzip must still end.
TEST_F(ArchiveScenario, TheListingEndsWhenTheParentIgnoresChildSignals) {
    Host("WORK", "cp ../SRC/a.txt . && zip -q SET.ZIP a.txt");
    // The pkzip program sits beside the test executable, whose path is read through
    // /proc/self/exe.
    const std::string self = fs::read_symlink("/proc/self/exe").parent_path() / "pkzip";
    const std::string listed = f.scratch("listed.txt");
    pid_t pid = fork();
    if (pid == 0) {
        // An ignored SIGCHLD stays ignored across execl, so pkzip starts with that setting. Its
        // stdout goes to listed.txt. Exit code 99 marks a failed execl.
        signal(SIGCHLD, SIG_IGN);
        int out = open(listed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        execl(self.c_str(), "pkzip", "-V", "C:\\WORK\\SET.ZIP", static_cast<char*>(nullptr));
        _exit(99);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    // Polls without blocking every 10 ms, up to 1000 times, about ten seconds in all.
    for (int tries = 0; tries < 1000 && waitpid(pid, &status, WNOHANG) == 0; ++tries)
        usleep(10000);
    // If the child is still running, it is killed and reaped so no zombie remains, and the test
    // fails.
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "pkzip -V did not end";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(listed);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("a.txt"), std::string::npos) << text;
}

// A.TXT is not an archive. V in the submenu shows a message held with a 1500 ms pause,
// ArchiveCommand returns true, and nothing is run.
TEST_F(ArchiveScenario, NotAnArchiveAndCancelledSubmenuRunNothing) {
    Host("WORK", "cp ../SRC/a.txt .");
    ShowWork("A", "TXT");
    std::string message;
    console.onDelay = [&message](con::HeadlessConsole& c, int ms) {
        if (ms == 1500) message = c.Line(c.Rows() - 1);
    };
    console.Keys({CharKey('V')});
    EXPECT_TRUE(archive::ArchiveCommand(archive::KeyCtrlA, archive::Mode::Submenu));
    EXPECT_NE(message.find("A.TXT not an .ARC .PAK .ZIP .ARJ or .LZH file!"), std::string::npos)
        << message;
    // With the mouse in use an arrow key cancels the submenu.
    scr::mouseActive = true;
    console.Keys({con::KeyUp});
    EXPECT_TRUE(archive::ArchiveCommand(archive::KeyCtrlA, archive::Mode::Submenu));
    // Reset so later tests do not inherit mouse mode.
    scr::mouseActive = false;
    EXPECT_TRUE(lines.empty());
}

// C:\ZMTEMP.XXX, the listing name seen in the other tests, is planted as a symlink to
// precious.txt. Zoom must run nothing and leave that file's contents unchanged.
TEST_F(ArchiveScenario, PlantedLinkUnderTheListingNameIsRefused) {
    Host("SRC", "arj a ../WORK/t.arj a.txt");
    f.drive('C').file("precious.txt", "keep me\n").link("ZMTEMP.XXX", f.host('C', "precious.txt"));
    ShowWork("T", "ARJ");
    EXPECT_FALSE(archive::ArchiveCommand(13, archive::Mode::Zoom));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(f.read('C', "precious.txt"), "keep me\n");
}

} // namespace
