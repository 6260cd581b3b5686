// Exec, the DOS-prompt line, the DOS shell, XCOPY and the Link submenu
// driven through zelmar's main loop on temporary drives, with small host
// scripts as the programs and /bin/sh as the interpreter. The scripts write
// what they received into the captured output.
#include "core/core.h"
#include "core/zelmar_fixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

namespace fs = std::filesystem;

namespace {

// Fixture for running children from zelmar's main loop: SetUp sends every child to /bin/sh, puts
// drive C's BIN directory first on PATH and sends child output to a scratch file; TearDown puts
// the host environment back and checks that no file named PWNED appeared under the scratch tree.
class Exec : public coreTest::Zelmar {
protected:
    // Host path of the file that receives the child's output; the tests treat its absence as proof
    // that no child ran.
    std::string out;

    void SetUp() override {
        Zelmar::SetUp();
        // The three variables are recorded before they are overwritten, so TearDown can put the
        // runner's own environment back for later tests.
        for (const char* v : {"COMSPEC", "SHELL", "PATH"}) {
            const char* s = std::getenv(v);
            saved_.emplace_back(v, s ? std::optional<std::string>(s) : std::nullopt);
        }
        drives.drive('C').dir("BIN").dir("WORK").dir("OTHER");
        setenv("COMSPEC", "/bin/sh", 1);
        setenv("SHELL", "/bin/sh", 1);
        // BIN comes first, so scripts named list, xcopy or zmed there win over host programs;
        // /usr/bin and /bin stay so the scripts can still call basename, pwd, ls and touch.
        setenv("PATH", (drives.host('C', "BIN") + ":/usr/bin:/bin").c_str(), 1);
        out = drives.scratch("out.txt");
        // Whatever a child prints lands in this file, which is what Output() reads back.
        swap::childOptions.output = out;
        // Without swapping, Exec makes the plain call; the swapping tests set this to true before
        // Start.
        defaults.swp = false;
    }
    void TearDown() override {
        // A variable that was unset at SetUp is unset again rather than set to an empty value.
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        // Nothing anywhere may have been made by an escaped command.
        for (auto& e : fs::recursive_directory_iterator(drives.scratch("")))
            EXPECT_NE(e.path().filename(), "PWNED") << e.path();
        Zelmar::TearDown();
    }
    // An executable host script at a drive path.
    void Script(const std::string& path, const std::string& body, char drive = 'C') {
        // The shebang line makes /bin/sh run the body when the host executes the file.
        drives.drive(drive).file(path, "#!/bin/sh\n" + body + "\n");
        // Without the execute bits the host could not start the script.
        chmod(drives.host(drive, path).c_str(), 0755);
    }
    // A program that says its name, arguments and working directory.
    void Teller(const std::string& path, char drive = 'C') {
        // Prints, for example, "game.exe [-x] in /…/WORK": the host name from $0, the arguments
        // joined by spaces, and the working directory.
        Script(path, "echo \"$(basename \"$0\") [$*] in $(pwd)\"", drive);
    }
    std::string Output() {
        // Binary mode keeps the bytes exactly as written, trailing newline included.
        std::ifstream in(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string Host(const std::string& path, char drive = 'C') {
        // canonical resolves links, so the result matches what pwd prints in a child; Host("")
        // gives the drive's root.
        return fs::canonical(drives.host(drive, path)).string();
    }
    // Puts the highlight of the active pane on an entry.
    void Select(const std::string& name) {
        // Entries are numbered from 1 to count, and the match is against the DOS name the pane
        // shows, e.g. GAME.EXE for game.exe.
        panes::Pane& p = Active();
        for (int i = 1; i <= p.count; ++i) {
            if (panes::EntryFileName(i) == name) {
                p.cursor = int16_t(i);
                return;
            }
        }
        // The failure is non-fatal, so the test carries on with the highlight where it was.
        ADD_FAILURE() << name << " not listed";
    }

private:
    // Each entry pairs a variable's name with its earlier value; nullopt marks one that was unset.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// ---- Exec --------------------------------------------------------------------------------------

TEST_F(Exec, EnterOnAProgramRunsItWithTheTypedArgumentsInThePaneDirectory) {
    Teller("WORK/game.exe");
    ASSERT_TRUE(Start({"C:\\WORK"}));
    Select("GAME.EXE");
    // The panes as they stood while the arguments were asked for (the
    // scroll bars are the loop's to draw on its next turn).
    auto panesShown = [&] {
        std::string rows;
        for (int r = 1; r < R(); ++r) {
            std::string line = console.Line(r), attrs = console.Attrs(r);
            rows += line.substr(0, 39) + line.substr(40, 39) + attrs.substr(0, 39) +
                    attrs.substr(40, 39);
        }
        return rows;
    };
    std::string before;
    // Runs on each input read; it takes the snapshot only once, at the first read where the
    // argument prompt stands on the bottom row.
    console.onInput = [&](con::HeadlessConsole& c) {
        if (before.empty() && c.Line(R() + 1).find("Command line to pass to GAME.EXE: ") == 0)
            before = panesShown();
    };
    console.Key(con::KeyEnter);
    console.Type("-x");
    // The second Enter runs the program with "-x"; the z answers the key prompt that follows.
    console.Keys({con::KeyEnter, con::CharKey('z')}); // the z returns to the panes
    Run();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(Output(), "game.exe [-x] in " + Host("WORK") + "\n");
    // The only text written outside the panes is the key prompt; one suspend and one resume show
    // the screen was left once and restored once.
    EXPECT_EQ(console.outside, "\r\nPress any key to return to Zelmar...");
    EXPECT_EQ(console.suspends, 1);
    EXPECT_EQ(console.resumes, 1);
    EXPECT_EQ(panesShown(), before);
}

TEST_F(Exec, ExecOnAFileThatIsNoProgramSaysSoAndRunsNothing) {
    drives.drive('C').file("WORK/README.TXT", "text");
    ASSERT_TRUE(Start({"C:\\WORK"}));
    Select("README.TXT");
    WatchMessages();
    // 'e' asks for Exec on the highlighted file.
    console.Key(con::CharKey('e'));
    Run();
    EXPECT_TRUE(MessageShown("README.TXT is not an executable file...")) << console.Dump();
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(console.suspends, 0);
}

TEST_F(Exec, EscapeAtTheArgumentsRunsNothing) {
    Teller("WORK/game.exe");
    ASSERT_TRUE(Start({"C:\\WORK"}));
    Select("GAME.EXE");
    // Enter opens the argument prompt, and Esc there abandons the run.
    console.Keys({con::KeyEnter, con::KeyEsc});
    Run();
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(console.suspends, 0);
}

TEST_F(Exec, SwappingWritesTheMemoryFileBesideTheProgramAndRemovesIt) {
    // The script lists its own directory while it runs, so the memory file shows up in the output
    // as eight lowercase hexadecimal digits.
    Script("WORK/game.exe", "ls");
    drives.drive('C').file("WORK/data.txt");
    defaults.swp = true;
    ASSERT_TRUE(Start({"C:\\WORK"}));
    Select("GAME.EXE");
    console.Keys({con::KeyEnter, con::KeyEnter, con::CharKey('z')});
    Run();
    EXPECT_TRUE(std::regex_match(Output(), std::regex("[0-9a-f]{8}\ndata.txt\ngame.exe\n")))
        << Output();
    // After the run, only the two real files are left in WORK.
    EXPECT_EQ(drives.hostNames('C', "WORK"), (std::vector<std::string>{"data.txt", "game.exe"}));
}

TEST_F(Exec, SwappingWithoutRoomRunsTheProgramThroughThePlainCall) {
    // A 6144-byte diskette already holding 4096 bytes: the program still has to run, and no memory
    // file may remain.
    drives.diskette('A', 6144).file("FILL.DAT", std::string(4096, 'f'));
    Teller("game.exe", 'A');
    defaults.swp = true;
    ASSERT_TRUE(Start({"A:\\"}));
    Select("GAME.EXE");
    // Enter opens the prompt, "-y" is typed, Enter runs it, and z answers the key prompt.
    console.Type("\r-y\rz");
    Run();
    EXPECT_EQ(Output(), "game.exe [-y] in " + Host("", 'A') + "\n");
    EXPECT_EQ(drives.hostNames('A'), (std::vector<std::string>{"FILL.DAT", "game.exe"}));
    EXPECT_EQ(console.suspends, 1);
}

TEST_F(Exec, AProgramThatCannotStartIsReportedOnThePanes) {
    drives.drive('C').file("WORK/BROKEN.EXE", "not a program");
    // COMSPEC names an interpreter that does not exist, so the child cannot be started at all.
    setenv("COMSPEC", drives.host('C', "BIN/nosh").c_str(), 1);
    ASSERT_TRUE(Start({"C:\\WORK"}));
    Select("BROKEN.EXE");
    WatchMessages();
    console.Type("\r\rz");
    Run();
    EXPECT_TRUE(MessageShown("ERROR on EXEC return: File not found... ")) << console.Dump();
}

// ---- The DOS-prompt line -----------------------------------------------------------------------

TEST_F(Exec, CtrlEWithF10RunsTheCurrentFileByItsPathFromTheStartDirectory) {
    // The script leaves made.txt beside itself, which lets the test see whether the pane is read
    // again afterwards.
    Script("WORK/game.exe", "echo \"[$*] in $(pwd)\"; touch \"$(dirname \"$0\")/made.txt\"");
    // The second argument is the start directory; the expected pwd of OTHER shows that the line
    // runs there, not in the pane's WORK.
    ASSERT_TRUE(Start({"C:\\WORK"}, "C:\\OTHER"));
    Select("GAME.EXE");
    std::string prompt, bottom;
    // Without an emptiness check the last frame wins, so these hold the line as it stood when
    // Enter was read.
    console.onInput = [&](con::HeadlessConsole& c) {
        if (c.Line(R()).find("Enter DOS prompt") == 0) {
            prompt = c.Line(R());
            bottom = c.Line(R() + 1);
        }
    };
    // The second F10 adds nothing.
    console.Keys({con::CtrlKey('E'), con::KeyF(10), con::KeyF(10), con::KeyEnter});
    console.Key(con::CharKey('z'));
    Run();
    EXPECT_EQ(prompt.substr(0, 64),
              "Enter DOS prompt command line.  Press <F10> for C:\\WORK\\GAME.EXE");
    EXPECT_EQ(bottom.substr(0, 28), "C:\\OTHER> C:\\WORK\\GAME.EXE__");
    EXPECT_EQ(Output(), "[] in " + Host("OTHER") + "\n");
    // The active pane was read again and shows what the program made.
    bool listed = false;
    // MADE.TXT appears in the left pane only if it was listed again after the child returned.
    for (int i = 1; i <= Left().count; ++i)
        listed |= panes::EntryFileName(i) == "MADE.TXT";
    EXPECT_TRUE(listed);
}

TEST_F(Exec, CtrlETypingGoesOnAfterTheNameF10Added) {
    Script("WORK/game.exe", "true");
    ASSERT_TRUE(Start({"C:\\WORK"}, "C:\\OTHER"));
    Select("GAME.EXE");
    std::string bottom;
    console.onInput = [&](con::HeadlessConsole& c) {
        if (c.Line(R()).find("Enter DOS prompt") == 0) bottom = c.Line(R() + 1);
    };
    // A first key after F10 must not wipe the line, nor land before the name.
    console.Key(con::CtrlKey('E'));
    console.Type("echo");
    console.Key(con::KeyF(10));
    // The redirect goes to a DOS path; the text read back from the host's note.txt is the host
    // path of game.exe, which shows the F10 name was translated before reaching the shell.
    console.Type(" >C:\\OTHER\\NOTE.TXT\r");
    console.Key(con::CharKey('z'));
    Run();
    EXPECT_EQ(bottom.rfind("C:\\OTHER> echo C:\\WORK\\GAME.EXE >C:\\OTHER\\NOTE.TXT_", 0), 0u)
        << bottom;
    std::ifstream note(drives.host('C', "OTHER/note.txt"));
    std::string text((std::istreambuf_iterator<char>(note)), {});
    EXPECT_EQ(text, drives.host('C', "WORK/game.exe") + "\n");
}

TEST_F(Exec, CtrlEWithAnEmptyLineRunsNothing) {
    ASSERT_TRUE(Start({"C:\\WORK"}));
    // 0x05 is Ctrl-E as a raw character; a line of three blanks followed by Enter must run
    // nothing, and the second prompt is left with Esc.
    console.Type("\x05   \r");
    console.Keys({con::CtrlKey('E'), con::KeyEsc});
    Run();
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(console.suspends, 0);
}

TEST_F(Exec, CtrlETypedLineRunsThroughTheInterpreter) {
    ASSERT_TRUE(Start({"C:\\WORK"}));
    console.Key(con::CtrlKey('E'));
    console.Type("ECHO typed >C:\\OTHER\\NOTE.TXT\r");
    console.Key(con::CharKey('z'));
    Run();
    // The DOS redirect target C:\OTHER\NOTE.TXT ends up as OTHER/note.txt on the host.
    EXPECT_EQ(drives.read('C', "OTHER/note.txt"), "typed\n");
}

// ---- The DOS shell
// ---------------------------------------------------------------------------------

TEST_F(Exec, CtrlSStartsTheShellAndComesBackWithoutAKey) {
    Script("BIN/myshell", "echo shell in $(pwd)");
    setenv("SHELL", drives.host('C', "BIN/myshell").c_str(), 1);
    ASSERT_TRUE(Start({"C:\\WORK"}));
    console.Key(con::CtrlKey('S'));
    Run();
    EXPECT_EQ(Output(), "shell in " + Host("WORK") + "\n");
    EXPECT_EQ(console.outside, " Type EXIT to return to ZELMAR... \r\n");
    EXPECT_EQ(CurrentDir(), "C:\\"); // quit goes back to the start directory
}

TEST_F(Exec, ADirectoryRemovedInTheShellGivesWayToTheDriveRoot) {
    drives.drive('C').dir("WORK/GONE");
    // The shell removes the very directory the pane was showing, so on return the pane has to fall
    // back to the drive root.
    Script("BIN/myshell", "cd / && rmdir \"" + drives.host('C', "WORK/GONE") + "\"");
    setenv("SHELL", drives.host('C', "BIN/myshell").c_str(), 1);
    ASSERT_TRUE(Start({"C:\\WORK\\GONE"}));
    WatchMessages();
    console.Key(con::CtrlKey('S'));
    Run();
    EXPECT_TRUE(MessageShown("Selected drive/directory does not respond..."));
    EXPECT_EQ(Left().path.view(), "C:\\");
}

// ---- XCOPY
// ---------------------------------------------------------------------------------------------

TEST_F(Exec, CtrlXWithEmptyAnswersCopiesEverythingWithSubdirectories) {
    Teller("BIN/xcopy");
    drives.drive('C').file("WORK/ONE.TXT");
    ASSERT_TRUE(Start({"C:\\WORK", "C:\\OTHER"}));
    int asked = 0;
    // Counts the input reads at which both rows of the XCOPY question are on screen.
    console.onInput = [&](con::HeadlessConsole& c) {
        if (c.Line(R()).find("  Press \"Y\" to XCOPY \x1A C:\\WORK\\") == 0 &&
            c.Line(R() + 1).find("                  to \x1A C:\\OTHER\\") == 0)
            ++asked;
    };
    // 0x18 is Ctrl-X, y confirms, the two Enters leave both answers empty, and z answers the key
    // prompt.
    console.Type("\x18y\r\rz");
    Run();
    EXPECT_GT(asked, 0);
    // Source and target reach xcopy as host paths, for instance …/WORK/ONE.TXT and …/OTHER,
    // followed by /s /e, and the program runs in WORK.
    EXPECT_EQ(Output(), "xcopy [" + Host("WORK") + "/ONE.TXT " + Host("OTHER") + " /s /e] in " +
                            Host("WORK") + "\n");
    EXPECT_EQ(console.outside, "\r\nPress any key to return to Zelmar...");
}

TEST_F(Exec, CtrlXAnsweredNoRunsNothing) {
    Teller("BIN/xcopy");
    ASSERT_TRUE(Start({"C:\\WORK", "C:\\OTHER"}));
    console.Type("\x18n");
    Run();
    EXPECT_FALSE(fs::exists(out));
}

// ---- The Link submenu
// ------------------------------------------------------------------------------

TEST_F(Exec, LinkLettersRunTheirProgramsWithTheirLines) {
    drives.drive('C').file("WORK/DOC.TXT", "doc");
    Teller("BIN/list");
    Teller("BIN/zmed"); // found as ZMED.BAT
    Teller("BIN/undelete");
    Teller("BIN/seekit");
    const std::string doc = Host("WORK") + "/DOC.TXT";
    const std::string in = " in " + Host("WORK") + "\n";
    // keys is typed after 'l' opens the submenu; outside is the text expected outside the panes,
    // and an empty string there means the program came back without a key prompt.
    struct Case {
        std::string keys;
        std::string output; // "" = nothing ran
        std::string outside;
    } cases[] = {
        {"ls", "list [" + doc + "]" + in, ""},
        {"le", "zmed [" + doc + "]" + in, ""},
        // "*.*" reaches a host program as the shell's expansion.
        {"lu\r\x1b", "undelete [" + doc + "]" + in, "\r\nPress any key to return to Zelmar..."},
        {"luOLD.TXT\r\x1b", "undelete [OLD.TXT]" + in, "\r\nPress any key to return to Zelmar..."},
        // F with a pattern is left out: the suite's own ZMFIND beside the test
        // program is found first and would search the whole host.
        {"lf\x1b", "", ""},
        {"lx\x1b", "", ""},
    };
    for (const auto& c : cases) {
        // Each case begins with no output file and a cleared outside log, so it sees only its own
        // child.
        fs::remove(out);
        console.outside.clear();
        ASSERT_TRUE(Start({"C:\\WORK"}));
        Select("DOC.TXT");
        console.Type(c.keys);
        Run();
        // A missing output file compares as "", the "nothing ran" case.
        EXPECT_EQ(fs::exists(out) ? Output() : "", c.output) << c.keys;
        EXPECT_EQ(console.outside, c.outside) << c.keys;
    }
}

TEST_F(Exec, LinkPrintWithoutTheSpoolerSaysSo) {
    drives.drive('C').file("WORK/DOC.TXT", "doc");
    ASSERT_TRUE(Start({"C:\\WORK"}));
    Select("DOC.TXT");
    std::string shown;
    console.onInput = [&](con::HeadlessConsole& c) {
        if (c.Line(R() + 1).find("PRINT.COM") == 0) shown = c.Line(R() + 1);
    };
    // 'p' chooses Printer, and the space answers its "press any key" message.
    console.Type("lp ");
    Run();
    EXPECT_EQ(shown.substr(0, 70),
              "PRINT.COM not installed or DOS version lower than 3.0... press any key");
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(Exec, LinkShowsItsLinesAndListsNoDirectory) {
    drives.drive('C').dir("WORK/SUB");
    Teller("BIN/list");
    ASSERT_TRUE(Start({"C:\\WORK"}));
    // A directory is highlighted, so Screen must refuse and run nothing.
    Select("SUB");
    std::string prompt, bottom;
    console.onInput = [&](con::HeadlessConsole& c) {
        if (prompt.empty() && c.Line(R()).find("<S>creen") == 0) {
            prompt = c.Line(R());
            bottom = c.Line(R() + 1);
        }
    };
    WatchMessages();
    console.Type("ls");
    Run();
    std::string menu =
        "<S>creen  <E>dit  <P>rinter  <C>ancel print  <U>ndelete  <F>ind     <ESC> quit";
    std::string note = "ZMLIST & ZMFIND must be pathed \xFE PRINT active \xFE ZMED.BAT created.";
    // The menu row is padded to the full 80 columns, the note row to 79.
    EXPECT_EQ(prompt, menu + std::string(80 - menu.size(), ' '));
    EXPECT_EQ(bottom.substr(0, 79), note + std::string(79 - note.size(), ' '));
    EXPECT_TRUE(MessageShown("Can't list a directory..."));
    EXPECT_FALSE(fs::exists(out));
}

TEST(LinkClickKey, Columns) {
    struct Case {
        int column;
        char key;
    } cases[] = {{1, 0},    {2, 'S'},  {9, 'S'},  {10, 0},   {12, 'E'}, {17, 'E'},
                 {20, 'P'}, {28, 'P'}, {31, 'C'}, {44, 'C'}, {47, 'U'}, {56, 'U'},
                 {59, 'F'}, {64, 'F'}, {65, 0},   {70, 27},  {79, 27},  {80, 0}};
    // The table probes the first and last column of each menu word and the gaps between words; 0
    // means no key, and 27 is the Escape that closes the menu.
    for (auto c : cases)
        EXPECT_EQ(core::exec::LinkClickKey(c.column), c.key) << c.column;
}

TEST_F(Exec, LinkClicksChooseOnTheMenuRowAndRightClickCloses) {
    drives.drive('C').file("WORK/DOC.TXT", "doc");
    Teller("BIN/zmed"); // found as ZMED.BAT
    defaults.mse = true;
    ASSERT_TRUE(Start({"C:\\WORK"}));
    Select("DOC.TXT");
    console.Key(con::CharKey('l'));
    // A right click on a pane row closes the submenu without running anything.
    console.Click(40, R() - 6, con::MouseRight);
    Run();
    EXPECT_FALSE(fs::exists(out));

    ASSERT_TRUE(Start({"C:\\WORK"}));
    Select("DOC.TXT");
    console.Key(con::CharKey('l'));
    // Column 14 lies inside the 12–17 range that LinkClickKey maps to 'E'.
    console.Click(14, R()); // the word Edit
    Run();
    EXPECT_EQ(Output(), "zmed [" + Host("WORK") + "/DOC.TXT] in " + Host("WORK") + "\n");
}

// ---- Nothing but the named program runs --------------------------------------------------------

TEST_F(Exec, HostileNamesAndTypedTextNeverReachTheShell) {
    // Each name carries shell metacharacters; a script that runs as itself only appends to the log
    // and never creates PWNED.
    const std::vector<std::string> programs = {"$(touch PWNED).exe", "a;b.exe",      "x&y.bat",
                                               "`id`.com",           "$&(){}!'.exe", "a~b{c}.bat"};
    // Both programs of a turn write to one log; the output file holds only
    // the last child's.
    const std::string log = drives.scratch("log.txt");
    // Every program, and list below, appends to one log, because the output file keeps only the
    // last child's text.
    for (const auto& p : programs)
        Script("WORK/" + p, "echo \"ran [$*]\" >>'" + log + "'");
    Script("BIN/list", "echo \"list [$*]\" >>'" + log + "'");
    const std::string typed = "$(touch PWNED) `touch PWNED` a;touch PWNED & x";
    for (const auto& p : programs) {
        fs::remove(log);
        ASSERT_TRUE(Start({"C:\\WORK"}));
        std::string alias;
        // The pane lists the DOS alias, so the test selects the name after the last backslash of
        // the DOS path.
        ASSERT_TRUE(dos::DosPathOf(drives.host('C', "WORK/" + p), alias));
        alias = alias.substr(alias.rfind('\\') + 1);
        Select(alias);
        console.Key(con::KeyEnter);
        // Only the first 40 characters are typed; the first log line has to repeat them word for
        // word, which shows no substitution or command separator took effect.
        console.Type(typed.substr(0, 40) + "\rz");
        // 's' runs list on the same file, and its log line must carry the full host path with the
        // hostile name unchanged.
        console.Key(con::CharKey('s')); // the viewer on the same file
        Run();
        std::ifstream in(log, std::ios::binary);
        std::string got(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(got.substr(0, got.find('\n') + 1), "ran [" + typed.substr(0, 40) + "]\n") << p;
        EXPECT_NE(got.find("list [" + Host("WORK") + "/" + p + "]"), std::string::npos)
            << p << ": " << got;
    }
    // The DOS-prompt line with the same text.
    fs::remove(out);
    ASSERT_TRUE(Start({"C:\\WORK"}));
    console.Key(con::CtrlKey('E'));
    console.Type("ECHO " + typed + "\rz");
    Run();
    // Through the prompt line the whole text comes back literally, with no file made, which
    // TearDown checks.
    EXPECT_EQ(Output(), typed + "\n");
}

} // namespace
