// The main loop on real drive trees: the bottom menu, Enter on the kinds of
// entries, showing directories, tagging, sorting, Goto, quitting, novice
// refusals and the cursor keys.
#include <algorithm>

#include "zelmar_fixture.h"

using namespace coreTest;

namespace {

class MainLoop : public Zelmar {};

} // namespace

TEST_F(MainLoop, TabThreeTimesThenXRunsDelete) {
    drives.drive('C').file("A.TXT");
    ASSERT_TRUE(Start());
    WatchPrompts();
    console.Keys({con::KeyTab, con::KeyTab, con::KeyTab});
    console.Type("x");
    Run();
    EXPECT_TRUE(Asked("Delete C:\\A.TXT?  Y/[N]")) << ::testing::PrintToString(asked);
}

TEST_F(MainLoop, SpaceMovesTheSelectionAndAnArrowResetsIt) {
    drives.drive('C').file("A.TXT").file("B.TXT");
    ASSERT_TRUE(Start());
    WatchPrompts();
    // Space, space: Move; Down resets to UnTagAll; then Tab and X: Copy.
    console.Type("  ");
    console.Key(con::KeyDown);
    console.Key(con::KeyTab);
    console.Type("X");
    Run();
    // With no right pane the copy asks where to.
    EXPECT_TRUE(Asked("Destination Path: ")) << ::testing::PrintToString(asked);
}

TEST_F(MainLoop, ShiftTabFromItemOneSelectsQuit) {
    drives.drive('C').file("A.TXT");
    ASSERT_TRUE(Start());
    console.Key(con::KeyShiftTab);
    console.Type("X");
    console.Type("t"); // never read: the program has quit
    Run();
    EXPECT_EQ(console.ScriptLeft(), 1u);
}

TEST_F(MainLoop, EnterByKindOfEntry) {
    drives.drive('C')
        .dir("SUB")
        .dir("TOOL.EXE")
        .file("README.TXT")
        .file("PROG.EXE")
        .file("DATA.ZIP")
        .file("RUN.BAT");
    struct Case {
        std::string entry;
        std::string call; // the command reached, "" for none
        std::string leftPath;
    } cases[] = {
        {"README.TXT", "", "C:\\"},
        {"PROG.EXE", "ExecCommand", "C:\\"},
        {"RUN.BAT", "ExecCommand", "C:\\"},
        // The archive zoom is built: nothing unbuilt is reached.
        {"DATA.ZIP", "", "C:\\"},
        {"SUB", "", "C:\\SUB"},
        // A directory with a program's extension is run like a program.
        {"TOOL.EXE", "ExecCommand", "C:\\"},
    };
    for (const auto& c : cases) {
        core::reachedCommands.clear();
        ASSERT_TRUE(Start());
        panes::Pane& p = Left();
        int i = 1;
        while (i <= p.count && panes::EntryFileName(i) != c.entry)
            ++i;
        ASSERT_LE(i, p.count) << c.entry;
        p.cursor = static_cast<int16_t>(i);
        console.Key(con::KeyEnter);
        Run();
        EXPECT_EQ(core::reachedCommands.empty() ? "" : core::reachedCommands.front(), c.call) << c.entry;
        EXPECT_EQ(Left().path.view(), c.leftPath) << c.entry;
    }
}

TEST_F(MainLoop, F3FromTheRightPaneOpensTheDirectoryOnTheLeft) {
    drives.drive('C').dir("WORK").dir("SUB").file("SUB/IN.TXT");
    ASSERT_TRUE(Start({"c:\\work", "c:\\"}));
    console.Key(con::KeyRight); // the right pane: SUB, WORK
    console.Key(con::KeyF(3));
    Run();
    EXPECT_EQ(Left().path.view(), "C:\\SUB");
    EXPECT_EQ(Right().path.view(), "C:\\");
    EXPECT_EQ(panes::view.activeSide, 1);
}

TEST_F(MainLoop, ParentKeysAndTheAlreadyDisplayedRefusal) {
    drives.drive('C').dir("A/B");
    WatchMessages();
    ASSERT_TRUE(Start({"c:\\a\\b", "c:\\"}));
    // Alt-F4 from C:\A\B shows C:\A on the right; "." then shows C:\ there
    // (the right pane is active now); at the root it stays.
    console.Key(con::KeyAltF(4));
    Run();
    EXPECT_EQ(Right().path.view(), "C:\\A");
    EXPECT_EQ(panes::view.activeSide, 2);

    ASSERT_TRUE(Start({"c:\\a", "c:\\a\\b"}));
    console.Key(con::KeyDown); // "PARENT", then B
    console.Key(con::KeyF(4)); // B is on the right already: it just becomes active
    console.Key(con::KeyLeft);
    console.Key(con::KeyF(3)); // B into the left pane: shown on the right, refused
    Run();
    EXPECT_EQ(Left().path.view(), "C:\\A");
    EXPECT_TRUE(MessageShown("Selected directory already displayed..."));

    ASSERT_TRUE(Start({"c:\\"}));
    console.Type("<");
    Run();
    EXPECT_EQ(Left().path.view(), "C:\\");
}

TEST_F(MainLoop, PlusOnADirectoryIsRefusedAndTheCursorStays) {
    drives.drive('C').dir("SUB").file("A.TXT");
    WatchMessages();
    ASSERT_TRUE(Start());
    console.Type("+");
    Run();
    EXPECT_TRUE(MessageShown("Can't mark a directory..."));
    EXPECT_EQ(Left().cursor, 1);
    EXPECT_EQ(Left().tagCount, 0);
}

TEST_F(MainLoop, PlusTagsAndMovesDownMinusOnlyToggles) {
    drives.drive('C').file("A.TXT", "12345").file("B.TXT", "1").file("C.TXT");
    ASSERT_TRUE(Start());
    console.Type("+-");
    Run();
    EXPECT_EQ(Left()[1].tagged, 1);
    EXPECT_EQ(Left()[2].tagged, 1);
    EXPECT_EQ(Left().cursor, 2);
    EXPECT_EQ(Left().tagCount, 2);
    // The tagged row that the bar left shows its diamond.
    EXPECT_EQ(console.Line(3)[1], '\x04');
}

TEST_F(MainLoop, EscapeQuitsAtOnceWithoutQexit) {
    drives.drive('C').dir("SUB");
    ASSERT_TRUE(Start({}, "C:\\SUB"));
    console.Keys({con::KeyEsc, con::KeyTab});
    Run();
    EXPECT_EQ(console.ScriptLeft(), 1u);
    EXPECT_EQ(CurrentDir(), "C:\\SUB");
}

TEST_F(MainLoop, QexitAsksAndNoKeepsRunning) {
    drives.drive('C').dir("SUB");
    defaults.qexit = true;
    ASSERT_TRUE(Start());
    bool boxSeen = false;
    console.onInput = [&](con::HeadlessConsole& c) {
        // Three rows of 42 characters from column 19, frame and text aligned.
        if (c.Line(9).substr(18, 42) == "\xB3  Quit Zelmar and return to DOS?  [Y]/N \xB3" &&
            c.Line(8).substr(18, 42) == "\xDA" + std::string(40, '\xC4') + "\xBF" &&
            c.Line(10).substr(18, 42) == "\xC0" + std::string(40, '\xC4') + "\xD9")
            boxSeen = true;
    };
    console.Key(con::KeyEsc);
    console.Type("n");
    console.Key(con::KeyF(4)); // still running: SUB opens on the right
    console.Type("qy");
    Run();
    EXPECT_TRUE(boxSeen);
    EXPECT_EQ(Right().path.view(), "C:\\SUB");
    EXPECT_TRUE(console.ScriptDone());
    // The box is taken off again.
    EXPECT_EQ(console.Line(9).find("Quit Zelmar"), std::string::npos);
}

TEST_F(MainLoop, CtrlQStaysInTheActivePaneQuitReturnsToStart) {
    drives.drive('C').dir("SUB").dir("OTHER");
    ASSERT_TRUE(Start({}, "C:\\OTHER"));
    console.Keys({con::KeyF(4)}); // OTHER's "PARENT": C:\ on the right
    console.Key(con::CtrlKey('Q'));
    Run();
    EXPECT_EQ(CurrentDir(), "C:\\");

    ASSERT_TRUE(Start({}, "C:\\OTHER"));
    console.Keys({con::KeyF(4)});
    console.Type("q");
    Run();
    EXPECT_EQ(CurrentDir(), "C:\\OTHER");
}

TEST_F(MainLoop, HomeGoesToTheFirstVisibleRowCtrlHomeToTheFirstEntry) {
    ManyFiles(drives.drive('C'), 100);
    ASSERT_TRUE(Start());
    console.Keys({con::KeyPgDn, con::KeyPgDn, con::KeyDown, con::KeyDown, con::KeyHome});
    Run();
    const int page = 24 - 5;
    EXPECT_EQ(Left().top, 1 + 2 * page);
    EXPECT_EQ(Left().cursor, Left().top);

    ASSERT_TRUE(Start());
    console.Keys({con::KeyPgDn, con::KeyPgDn, con::KeyCtrlHome});
    Run();
    EXPECT_EQ(Left().cursor, 1);
    EXPECT_EQ(Left().top, 1);
}

TEST_F(MainLoop, CursorKeysFollowTheirArithmetic) {
    ManyFiles(drives.drive('C'), 50);
    // R = 24: 20 list rows, a page step of 19.
    struct Case {
        std::vector<uint16_t> keys;
        int cursor, top, bottom;
    } cases[] = {
        {{con::KeyDown}, 2, 1, 20},
        {{con::KeyUp}, 1, 1, 20},
        {{con::KeyEnd}, 20, 1, 20},
        {{con::KeyEnd, con::KeyDown}, 21, 2, 21},
        {{con::KeyPgDn}, 20, 20, 39},
        {{con::KeyPgDn, con::KeyPgDn, con::KeyPgDn}, 50, 31, 50},
        {{con::KeyPgDn, con::KeyPgUp}, 1, 1, 20},
        {{con::KeyCtrlEnd}, 50, 31, 50},
        {{con::KeyCtrlEnd, con::KeyHome}, 31, 31, 50},
        {{con::KeyCtrlEnd, con::KeyPgUp}, 31, 12, 31},
        {{con::KeyCtrlEnd, con::KeyHome, con::KeyUp}, 30, 30, 49},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Start());
        for (uint16_t k : c.keys)
            console.Key(k);
        Run();
        EXPECT_EQ(Left().cursor, c.cursor) << ::testing::PrintToString(c.keys);
        EXPECT_EQ(Left().top, c.top) << ::testing::PrintToString(c.keys);
        EXPECT_EQ(Left().bottom, c.bottom) << ::testing::PrintToString(c.keys);
    }
}

TEST_F(MainLoop, NoviceModeRefusesAttributesAndTheShell) {
    drives.drive('C').file("A.TXT");
    defaults.novice = true;
    WatchMessages();
    ASSERT_TRUE(Start());
    console.Key(con::KeyShiftF(5));
    console.Key(con::CtrlKey('S'));
    Run();
    EXPECT_TRUE(core::reachedCommands.empty());
    int refusals = 0;
    for (const auto& m : messages)
        if (m.find("Sorry... that feature not available at the ZELMAR Novice user level.") !=
            std::string::npos)
            ++refusals;
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(std::count(console.delays.begin(), console.delays.end(), 2000), 2);
    ASSERT_GE(console.tones.size(), 2u);
    EXPECT_EQ(console.tones[0].hz, 1200);

    // Without novice mode the same keys reach their commands.
    defaults.novice = false;
    ASSERT_TRUE(Start());
    console.Key(con::KeyShiftF(5));
    console.Key(con::CtrlKey('S'));
    Run();
    EXPECT_EQ(core::reachedCommands, (std::vector<std::string>{"DosShell"}));
    EXPECT_EQ(panes::pane[1][1].attr & dos::AttrReadOnly, dos::AttrReadOnly);
}

TEST_F(MainLoop, TagAllAsksAboutTheFilesOnly) {
    drives.drive('C').dir("D1").dir("D2").dir("D3");
    for (const char* f : {"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT"})
        drives.drive('C').file(std::string("D1/") + f, "x");
    std::string asked;
    console.onInput = [&](con::HeadlessConsole& c) {
        std::string line = c.Line(scr::promptRow);
        if (line.find("Tag all") != std::string::npos) asked = line;
    };
    // C:\D1: "PARENT" and 5 files; C:\ has only directories.
    ASSERT_TRUE(Start({"c:\\d1"}));
    console.Type("ty");
    Run();
    EXPECT_NE(asked.find("Tag all 5 files in C:\\D1?  Y/[N]"), std::string::npos) << asked;
    EXPECT_EQ(Left().tagCount, 5);
    EXPECT_EQ(Left()[1].tagged, 0);

    asked.clear();
    ASSERT_TRUE(Start({"c:\\"}));
    console.Type("t");
    Run();
    EXPECT_EQ(asked, "");
    EXPECT_EQ(Left().tagCount, 0);
}

TEST_F(MainLoop, AltIInvertsFileTagsAndUnTagAllClears) {
    drives.drive('C').dir("SUB").file("A.TXT").file("B.TXT");
    ASSERT_TRUE(Start());
    console.Keys({con::KeyDown, con::KeyF(9), con::AltKey('I')});
    Run();
    EXPECT_EQ(Left()[1].tagged, 0); // the directory keeps its (absent) tag
    EXPECT_EQ(Left()[2].tagged, 0);
    EXPECT_EQ(Left()[3].tagged, 1);
    EXPECT_EQ(Left().tagCount, 1);

    ASSERT_TRUE(Start());
    console.Type("t");
    console.Type("y");
    console.Type("u");
    Run();
    EXPECT_EQ(Left().tagCount, 0);
}

TEST_F(MainLoop, SortKeysKeepTheCurrentFileAndAltSRereads) {
    drives.drive('C').file("B.ZZZ", "12").file("A.YYY", "1").file("C.AAA", "123");
    ASSERT_TRUE(Start());
    console.Key(con::KeyDown); // by name: A, B, C -> B.ZZZ
    console.Key(con::KeyF(8)); // by extension: C.AAA, A.YYY, B.ZZZ
    Run();
    EXPECT_EQ(panes::view.sortKey, panes::ByExtension);
    EXPECT_EQ(panes::EntryFileName(1), "C.AAA");
    EXPECT_EQ(CurrentName(), "B.ZZZ");
    EXPECT_EQ(Left().cursor, 3);

    ASSERT_TRUE(Start());
    console.Key(con::KeyDown);
    console.Key(con::AltKey('S')); // unsorted: re-read in the order of the directory
    Run();
    EXPECT_EQ(panes::view.sortKey, panes::Unsorted);
    EXPECT_EQ(CurrentName(), "B.ZZZ");
}

TEST_F(MainLoop, InvertReversesTheFilesOfTheActivePane) {
    drives.drive('C').dir("SUB").file("A.TXT").file("B.TXT").file("C.TXT");
    ASSERT_TRUE(Start());
    console.Type("i");
    Run();
    EXPECT_EQ(panes::view.invertSort, 1);
    EXPECT_EQ(panes::EntryFileName(1), "SUB");
    EXPECT_EQ(panes::EntryFileName(2), "C.TXT");
    EXPECT_EQ(panes::EntryFileName(4), "A.TXT");
}

TEST_F(MainLoop, GotoMovesOnToLaterLetters) {
    drives.drive('C').dir("MDIR");
    for (const char* f : {"A.TXT", "B.TXT", "N.TXT", "P.TXT", "T.TXT"})
        drives.drive('C').file(f);
    struct Case {
        std::vector<uint16_t> keys;
        std::string current;
    } cases[] = {
        {{'G', 'M'}, "N.TXT"},              // no M file (the M directory is no target)
        {{con::KeyEnd, 'G', 'B'}, "B.TXT"}, // from T: restarts at the top
        {{'G', 'U'}, "T.TXT"},              // none up to Z: the last entry
        {{'G', 'P'}, "P.TXT"},
        {{con::KeyDown, con::KeyDown, 'G', 'B'}, "N.TXT"}, // no later B: C, D, ... N
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Start());
        for (uint16_t k : c.keys)
            console.Key(k < 0x100 ? con::CharKey(uint8_t(k)) : k);
        Run();
        EXPECT_EQ(CurrentName(), c.current) << ::testing::PrintToString(c.keys);
    }
}

TEST_F(MainLoop, GotoPromptNamesTheExtensionUnderTheExtensionKey) {
    drives.drive('C').file("A.TXT");
    std::string prompt;
    console.onInput = [&](con::HeadlessConsole& c) {
        std::string line = c.Line(scr::promptRow);
        if (line.find("Goto:") != std::string::npos) prompt = line;
    };
    ASSERT_TRUE(Start());
    console.Key(con::KeyF(8));
    console.Type("gx");
    Run();
    EXPECT_NE(prompt.find("Goto: Press first letter of the file EXTENSION to jump to..."),
              std::string::npos);
}

TEST_F(MainLoop, CtrlDSwitchesBetween25And50Lines) {
    ManyFiles(drives.drive('C'), 60);
    ASSERT_TRUE(Start());
    console.Keys({con::KeyPgDn, con::KeyDown, con::CtrlKey('D')});
    Run();
    EXPECT_EQ(console.Rows(), 50);
    EXPECT_EQ(scr::promptRow, 49);
    EXPECT_EQ(CurrentName(), "F021.TXT");
    EXPECT_EQ(console.Line(50).substr(0, 10), " UnTagAll ");

    console.Key(con::CtrlKey('D'));
    Run();
    EXPECT_EQ(console.Rows(), 25);
    EXPECT_EQ(CurrentName(), "F021.TXT");
}

// The terminal is resized between keys: the rows the main loop shows after
// each key, with the bottom menu on the last of them.
TEST_F(MainLoop, ATallScreenFallsBackTo25RowsWhileTheTerminalIsShort) {
    ManyFiles(drives.drive('C'), 60);
    defaults.vid = true;
    struct Step {
        int terminalRows; // set once the key before was read
        int rows;         // what the next key then finds
    };
    struct Case {
        const char* what;
        int startRows;
        std::vector<uint16_t> keys;
        std::vector<Step> steps;
    } cases[] = {
        {"shrink and grow", 50, {con::KeyDown, con::KeyDown, con::KeyDown}, {{25, 25}, {50, 50}}},
        {"to 43 and back", 50, {con::KeyDown, con::KeyDown, con::KeyDown}, {{45, 43}, {60, 50}}},
        {"started short", 25, {con::KeyDown, con::KeyDown}, {{50, 50}}},
        // Ctrl-D while it waits for room chooses 25 rows for good.
        {"ctrl-d gives up", 50, {con::KeyDown, con::CtrlKey('D'), con::KeyDown, con::KeyDown},
         {{25, 25}, {25, 25}, {50, 25}}},
    };
    for (const auto& c : cases) {
        console.SetTerminalRows(c.startRows);
        console.SetTallMode(false); // a new start finds the 25-row mode
        ASSERT_TRUE(Start());
        ASSERT_EQ(console.Rows(), c.startRows >= 50 ? 50 : 25) << c.what;
        for (uint16_t k : c.keys)
            console.Key(k);
        std::vector<int> rowsSeen, menuRows;
        const size_t keys = c.keys.size();
        // At the first poll after each key: what the screen is now, then
        // the terminal's next size.
        console.onInput = [&](con::HeadlessConsole& h) {
            const size_t read = keys - h.ScriptLeft();
            if (read == 0 || read > c.steps.size() + 1 || rowsSeen.size() >= read) return;
            rowsSeen.push_back(read >= 2 ? h.Rows() : 0);
            menuRows.push_back(read >= 2 ? h.FindRow(" UnTagAll ") : 0);
            if (read <= c.steps.size()) h.SetTerminalRows(c.steps[read - 1].terminalRows);
        };
        Run();
        console.onInput = nullptr;
        std::vector<int> want{0}, wantMenu{0};
        for (const Step& st : c.steps) {
            want.push_back(st.rows);
            wantMenu.push_back(st.rows);
        }
        EXPECT_EQ(rowsSeen, want) << c.what;
        EXPECT_EQ(menuRows, wantMenu) << c.what;
        EXPECT_EQ(scr::promptRow, console.Rows() - 1) << c.what;
    }
}

TEST_F(MainLoop, F5AsksForADriveAndCtrlRRereadsInPlace) {
    drives.drive('C').file("A.TXT").file("B.TXT");
    drives.drive('D').file("D.TXT");
    WatchMessages();
    ASSERT_TRUE(Start());
    console.Key(con::KeyF(6));
    console.Type("d\r");
    console.Key(con::KeyF(6));
    console.Type("c\r"); // shown on the left already
    console.Key(con::KeyF(5));
    console.Type("q\r"); // no such drive
    Run();
    EXPECT_EQ(Right().path.view(), "D:\\");
    EXPECT_TRUE(MessageShown("Selected directory already displayed..."));
    EXPECT_TRUE(MessageShown("Selected drive/directory does not respond..."));
    EXPECT_EQ(Left().path.view(), "C:\\");

    ASSERT_TRUE(Start());
    console.Key(con::KeyDown);
    drives.drive('C').file("0NEW.TXT");
    console.Key(con::CtrlKey('R'));
    Run();
    EXPECT_EQ(Left().count, 3);
    EXPECT_EQ(CurrentName(), "B.TXT");
}

TEST_F(MainLoop, UnknownKeysAndRightClicksOnlyResetTheMenu) {
    drives.drive('C').file("A.TXT");
    defaults.mse = true;
    ASSERT_TRUE(Start());
    console.Keys({con::KeyTab, con::KeyTab});
    console.Click(10, 10, con::MouseRight);
    console.Type("x"); // runs UnTagAll, not Move
    console.Keys({con::KeyTab, con::KeyTab});
    console.Type("z");
    console.Type("x");
    Run();
    EXPECT_TRUE(core::reachedCommands.empty()) << ::testing::PrintToString(core::reachedCommands);
}

TEST_F(MainLoop, CommandsOfOtherPartsAreReached) {
    drives.drive('C').file("A.TXT");
    drives.drive('D');
    ASSERT_TRUE(Start({"c:\\", "d"}));
    struct Case {
        uint16_t key;
        std::string call;
    } cases[] = {
        {con::KeyF(1), "?New subdirectory for "},
        {con::KeyShiftF(9), "?Enter TIME as HH:MM"},
        {con::KeyShiftF(10), "?Enter new file mask (*.*): "},
        {con::AltKey('C'), "?New name to copy A.TXT to: "},
        {con::CharKey('c'), "?Copy C:\\A.TXT to D:\\?  [Y]/N"},
        {con::CharKey('m'), "?True MOVE not possible."},
        {con::CharKey('r'), "?New name for A.TXT: "},
        {con::CharKey('e'), "ExecCommand"},
        {con::CharKey('l'), "LinkMenu"},
        {con::CharKey('v'), "?New volume label for "},
        {con::CharKey('s'), "LinkAction S"},
        {con::CharKey('f'), "LinkAction F"},
        {con::CtrlKey('A'), "?SEA ARC+:   <A>dd   <E>xtract"},
        {con::CtrlKey('E'), "DosPromptLine"},
    };
    WatchPrompts();
    // "?text": a built command, known by what it asks; otherwise the name of
    // a command whose subsystem is not in the program yet.
    for (const auto& c : cases) {
        core::reachedCommands.clear();
        asked.clear();
        console.Key(c.key);
        Run();
        if (c.call[0] == '?') {
            EXPECT_TRUE(Asked(c.call.substr(1))) << c.call << ::testing::PrintToString(asked);
        } else {
            ASSERT_FALSE(core::reachedCommands.empty()) << c.call;
            EXPECT_EQ(core::reachedCommands.front(), c.call);
        }
    }
}
