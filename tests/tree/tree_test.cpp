// The directory tree: scan order, line characters, the list file, reuse and
// staleness, the tree screen's keys and mouse, and the printed tree.
#include "tree_fixture.h"

#include <unistd.h>

namespace fs = std::filesystem;

using namespace treeTest;

namespace {

const std::string Eight(8, ' ');

class Tree : public TreeTest {
protected:
    // The example drive: BIN, DOS with UTIL, WORK (made in another order,
    // as DOS returns them by creation).
    void ExampleDrive() {
        drives.drive('C').dir("WORK").dir("DOS/UTIL").dir("BIN").file("DOS/X.TXT", "x");
    }
};

} // namespace

TEST_F(Tree, ExampleDriveEntriesScreenRowsAndListFileBytes) {
    ExampleDrive();
    Apply("C:\\DOS");
    Later({con::KeyEsc});
    tree::ShowTree('C');

    const std::vector<std::string> expected = {
        Eight + "C:\\",
        "\xC3" + std::string(7, ' ') + "C:\\BIN",
        "\xC3" + std::string(7, ' ') + "C:\\DOS",
        "\xB3\xC0" + std::string(6, ' ') + "C:\\DOS\\UTIL",
        "\xC0" + std::string(7, ' ') + "C:\\WORK",
    };
    EXPECT_EQ(Entries(), expected);

    std::string bytes;
    for (const std::string& e : expected)
        bytes += e + "\r\n";
    EXPECT_EQ(drives.read('C', "zmpath.fil"), bytes);

    // The screen as it stood while the tree was up.
    tree::table.Release();
    Later({con::KeyEsc});
    std::vector<std::string> shown;
    console.onInput = [&](con::HeadlessConsole& c) {
        if (shown.empty() && c.Shows("(Level)"))
            for (int row = 1; row <= 24; ++row)
                shown.push_back(c.Line(row));
    };
    tree::ShowTree('C');
    console.onInput = nullptr;
    ASSERT_EQ(shown.size(), 24u);
    auto area = [&](int row) { return shown[size_t(row - 1)].substr(41, 38); };
    EXPECT_EQ(area(2), Padded(" C:\\"));
    EXPECT_EQ(area(3), Padded("  \xC3\xC4"
                              "BIN"));
    // The active pane's directory is highlighted, between the pointers.
    EXPECT_EQ(area(4), Padded("\x10 \xC3\xC4"
                              "DOS",
                              37) +
                           "\x11");
    EXPECT_EQ(area(5), Padded("  \xB3  \xC0\xC4UTIL"));
    EXPECT_EQ(area(6), Padded("  \xC0\xC4WORK"));
    EXPECT_EQ(area(1), scr::Centre("C:\\DOS", 38));
    EXPECT_EQ(area(23), scr::Centre("\xC0"
                                    "1 \xC0"
                                    "2 \xC0"
                                    "3 \xC0"
                                    "4 \xC0"
                                    "5 \xC0"
                                    "6 \xC0"
                                    "7 \xC0"
                                    "8    (Level)",
                                    38));
    EXPECT_EQ(shown[23], scr::Centre("Use cursor keys to select directory.   <ESC> Abort.   "
                                     "<P> Print.   <C> Clear.",
                                     79) +
                             " ");
    // The left half still shows the pane.
    EXPECT_NE(shown[2].substr(1, 38), std::string(38, ' '));
    // After Esc the screen is the main screen again.
    EXPECT_FALSE(console.Shows("(Level)"));
}

TEST_F(Tree, RowColoursAndTheHighlightOnTheActiveDirectory) {
    ExampleDrive();
    Apply("C:\\DOS");
    Later({con::KeyUp, con::KeyEsc});
    std::vector<std::string> attrs;
    console.onInput = [&](con::HeadlessConsole& c) {
        if (attrs.empty() && c.Shows("(Level)"))
            for (int row = 1; row <= 6; ++row)
                attrs.push_back(c.Attrs(row));
    };
    tree::ShowTree('C');
    ASSERT_EQ(attrs.size(), 6u);
    // DOS is the active pane's directory: its row in slot 1, its name in slot 11.
    EXPECT_EQ(uint8_t(attrs[3][41]), Slot(1));
    EXPECT_EQ(uint8_t(attrs[3][45]), Slot(11));
    EXPECT_EQ(uint8_t(attrs[2][45]), Slot(5));
    EXPECT_EQ(uint8_t(attrs[1][42]), Slot(5));
    // The side panel's edges.
    EXPECT_EQ(console.Line(1).size(), 80u);
}

TEST_F(Tree, DirectorySortsBeforeANameWithAPoint) {
    drives.drive('C').dir("A.B").dir("A/X").dir("B");
    Apply();
    ASSERT_TRUE(tree::ScanDrive('C'));
    EXPECT_EQ(Entries(), (std::vector<std::string>{
                             Eight + "C:\\",
                             "\xC3" + std::string(7, ' ') + "C:\\A",
                             "\xB3\xC0" + std::string(6, ' ') + "C:\\A\\X",
                             "\xC3" + std::string(7, ' ') + "C:\\A.B",
                             "\xC0" + std::string(7, ' ') + "C:\\B",
                         }));
}

// While a child program runs the table lives in the memory file: its bytes
// bring back the same table, and bytes it did not write leave none.
TEST_F(Tree, TableSurvivesItsSavedForm) {
    drives.drive('C').dir("A.B").dir("A/X").dir("B");
    Apply();
    ASSERT_TRUE(tree::ScanDrive('C'));
    const std::vector<std::string> before = Entries();
    const int16_t depth = tree::table.treeDepth;
    std::string saved;
    tree::SaveTable(saved);
    tree::table.Release();
    ASSERT_TRUE(tree::RestoreTable(saved));
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(tree::table.treeDepth, depth);

    for (const std::string& broken :
         std::vector<std::string>{saved.substr(0, saved.size() - 1), saved + "x", "\x01"}) {
        EXPECT_FALSE(tree::RestoreTable(broken));
        EXPECT_EQ(tree::table.treeCount, 0);
    }
    EXPECT_TRUE(tree::RestoreTable(""));
    EXPECT_EQ(tree::table.treeCount, 0);
}

TEST_F(Tree, LineCharactersOfADeeperTree) {
    // C:\ A (P (Q), R), Z (Y): bars continue only while a later sibling follows.
    drives.drive('C').dir("A/P/Q").dir("A/R").dir("Z/Y");
    Apply();
    tree::ScanDrive('C');
    struct Row {
        const char* prefix;
        const char* name;
    } rows[] = {
        {" \xC3\xC4", "A"},       {" \xB3  \xC3\xC4", "P"}, {" \xB3  \xB3  \xC0\xC4", "Q"},
        {" \xB3  \xC0\xC4", "R"}, {" \xC0\xC4", "Z"},       {"    \xC0\xC4", "Y"},
    };
    ASSERT_EQ(tree::table.treeCount, 7);
    for (int i = 0; i < 6; ++i) {
        tree::TreeLineText t = tree::TreeLine(tree::table[i + 2]);
        EXPECT_EQ(t.prefix, rows[i].prefix) << i;
        EXPECT_EQ(t.name, rows[i].name) << i;
    }
    EXPECT_EQ(tree::TreeRowText(1), " C:\\");
}

TEST_F(Tree, SecondPickReusesTheTreeUntilADirectoryIsMade) {
    ExampleDrive();
    Apply();
    Later({con::KeyEsc});
    tree::ShowTree('C');
    ASSERT_EQ(tree::table.treeCount, 5);

    // Changed behind the program's back: the tree in memory is still used.
    drives.drive('C').dir("NEW");
    Later({con::KeyEsc});
    tree::ShowTree('C');
    EXPECT_EQ(tree::table.treeCount, 5);

    // A new program run reads the list file instead of the drive.
    tree::table.Release();
    Later({con::KeyEsc});
    tree::ShowTree('C');
    EXPECT_EQ(tree::table.treeCount, 5);

    // Make Directory on the same drive: list file gone, the next Pick scans.
    tree::InvalidateTree('c');
    EXPECT_EQ(tree::treeStale, 1);
    EXPECT_FALSE(drives.exists('C', "zmpath.fil"));
    Later({con::KeyEsc});
    tree::ShowTree('C');
    EXPECT_EQ(tree::treeStale, 0);
    EXPECT_EQ(tree::table.treeCount, 6);
    EXPECT_TRUE(drives.exists('C', "zmpath.fil"));
}

TEST_F(Tree, ChangeOnAnotherDriveKeepsTheTree) {
    ExampleDrive();
    drives.drive('D').dir("ONE");
    Apply();
    Later({con::KeyEsc});
    tree::ShowTree('C');
    tree::InvalidateTree('D');
    EXPECT_EQ(tree::treeStale, 0);
    // Picking another drive replaces the table.
    Later({con::KeyEsc});
    tree::ShowTree('D');
    EXPECT_EQ(tree::EntryPath(tree::table[2]), "D:\\ONE");
}

TEST_F(Tree, ListFileInTheWorkDirectory) {
    ExampleDrive();
    drives.drive('E').dir("TEMP");
    Apply();
    scr::workDir = "E:\\TEMP";
    Later({con::KeyEsc});
    tree::ShowTree('C');
    EXPECT_TRUE(drives.exists('E', "TEMP/zmpathc.fil"));
    EXPECT_FALSE(drives.exists('C', "zmpath.fil"));
    scr::workDir = "E:";
    tree::table.Release();
    Later({con::KeyEsc});
    tree::ShowTree('C');
    EXPECT_TRUE(drives.exists('E', "zmpathc.fil"));
}

TEST_F(Tree, DisketteIsScannedEveryTimeAndGetsNoListFile) {
    ExampleDrive();
    drives.diskette('A', 1457664).dir("DISK1");
    Apply();
    Later({con::KeyEsc});
    tree::ShowTree('A');
    EXPECT_EQ(tree::table.treeCount, 2);
    EXPECT_FALSE(drives.exists('A', "zmpath.fil"));
    // Another diskette in the drive: the next Pick shows it.
    drives.drive('A').dir("DISK2");
    Later({con::KeyEsc});
    tree::ShowTree('a');
    EXPECT_EQ(tree::table.treeCount, 3);
    EXPECT_FALSE(drives.exists('A', "zmpath.fil"));
}

TEST_F(Tree, HandShortenedListFileIsShownAsItIsAndClearReplacesIt) {
    ExampleDrive();
    Apply();
    const std::string shortList = Eight + "C:\\\r\n" + "\xC0" + std::string(7, ' ') + "C:\\BIN\r\n";
    drives.drive('C').file("zmpath.fil", shortList);
    Later({con::KeyEsc});
    tree::ShowTree('C');
    EXPECT_EQ(tree::table.treeCount, 2);
    EXPECT_EQ(drives.read('C', "zmpath.fil"), shortList);

    // Clear: the drive is scanned again and the list written anew.
    tree::table.Release();
    Later({'C'});
    console.Pause(1);
    console.Key(con::KeyEsc);
    tree::ShowTree('C');
    EXPECT_EQ(tree::table.treeCount, 5);
    EXPECT_EQ(drives.read('C', "zmpath.fil").substr(0, 13), Eight + "C:\\\r\n");
    EXPECT_NE(drives.read('C', "zmpath.fil"), shortList);
}

TEST_F(Tree, ClearScansEvenWhenTheListFileStays) {
    ExampleDrive();
    Apply();
    drives.drive('C').file("zmpath.fil", Eight + "C:\\\r\n");
    ASSERT_EQ(dos::SetAttr("C:\\ZMPATH.FIL", dos::AttrReadOnly), dos::Ok);
    Later({'c'});
    console.Pause(1);
    console.Key(con::KeyEsc);
    tree::ShowTree('C');
    EXPECT_EQ(tree::table.treeCount, 5);
}

TEST_F(Tree, ListFileLinesAreCutAndLooseLineEndsAccepted) {
    drives.drive('C');
    Apply();
    const std::string longLine = "\xC0" + std::string(7, ' ') + "C:\\" + std::string(70, 'X');
    drives.drive('C').file("zmpath.fil", Eight + "C:\\\n" + longLine + "\n\x1Ajunk\r\n");
    ASSERT_TRUE(tree::ReadListFile('C'));
    ASSERT_EQ(tree::table.treeCount, 2);
    EXPECT_EQ(tree::table[2].size(), 64u);
    EXPECT_EQ(tree::table[1].str(), Eight + "C:\\");
}

TEST_F(Tree, UnreadableDriveGivesTheRootAlone) {
    drives.drive('C');
    Apply();
    // Q is not mapped: the first search fails.
    EXPECT_FALSE(tree::ScanDrive('Q'));
    EXPECT_EQ(Entries(), std::vector<std::string>{Eight + "Q:\\"});
}

TEST_F(Tree, ScanShowsTheDirectoriesAsTheyAreFoundAndScrolls) {
    for (int i = 0; i < 30; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "D%02d", i);
        drives.drive('C').dir(name);
    }
    Apply();
    // Each entry is allocated just before its line is written: the screen
    // then shows the lines of the directories found so far.
    static con::HeadlessConsole* screen;
    static std::vector<std::vector<std::string>> frames;
    screen = &console;
    frames.clear();
    tree::allocateTreeEntry = [] {
        std::vector<std::string> f;
        for (int row = 1; row <= 23; ++row)
            f.push_back(screen->Line(row).substr(41, 38));
        frames.push_back(f);
        return std::make_unique<tree::TreeEntry>();
    };
    tree::ScanDrive('C');
    ASSERT_EQ(frames.size(), 31u); // the root, then 30 directories
    EXPECT_EQ(frames[1][0], scr::Centre("Reading Directory", 38));
    EXPECT_EQ(frames[2][1], Padded(" C:\\D00"));
    EXPECT_EQ(frames[2][2], Padded(""));
    // 21 rows: after 25 directories the first four have scrolled away.
    EXPECT_EQ(frames[26][1], Padded(" C:\\D04"));
    EXPECT_EQ(frames[26][21], Padded(" C:\\D24"));
    // Afterwards the window is empty again, ready for the tree.
    EXPECT_EQ(TreeText(10), Padded(""));
}

TEST_F(Tree, SymbolicLinksAreListedButNotFollowed) {
    drives.drive('C').dir("REAL/SUB");
    drives.drive('C').link("LOOP", ".");
    Apply();
    ASSERT_TRUE(tree::ScanDrive('C'));
    std::vector<std::string> paths;
    for (int i = 1; i <= tree::table.treeCount; ++i)
        paths.emplace_back(tree::EntryPath(tree::table[i]));
    EXPECT_EQ(paths, (std::vector<std::string>{"C:\\", "C:\\LOOP", "C:\\REAL", "C:\\REAL\\SUB"}));
}

TEST_F(Tree, LimitsOfTheTable) {
    // Nine levels: the ninth has no line column and is left out; 300
    // directories: the table keeps 255 and says the list is incomplete.
    drives.drive('C').dir("L1/L2/L3/L4/L5/L6/L7/L8/L9");
    for (int i = 0; i < 300; ++i)
        drives.drive('C').dir("MANY/D" + std::to_string(i));
    Apply();
    int boxes = 0;
    console.onDelay = [&](con::HeadlessConsole& c, int) {
        if (c.Shows("Out of memory...")) ++boxes;
    };
    tree::ScanDrive('C');
    EXPECT_EQ(tree::table.treeCount, 255);
    EXPECT_EQ(boxes, 1);
    for (int i = 1; i <= tree::table.treeCount; ++i)
        EXPECT_LE(tree::Level(tree::table[i]), 8);
}

TEST_F(Tree, RefusedAllocationLeavesTheDirectoryAndItsSubtreeOut) {
    drives.drive('C').dir("A/SUB").dir("B");
    Apply();
    static int calls;
    calls = 0;
    tree::allocateTreeEntry = [] {
        // The root, then the first directory found is refused.
        return ++calls == 2 ? nullptr : std::make_unique<tree::TreeEntry>();
    };
    tree::ScanDrive('C');
    EXPECT_EQ(tree::table.treeCount, 2);
    EXPECT_TRUE(console.delays.size() >= 1);
}

TEST_F(Tree, EnterShowsTheChosenDirectoryInTheActivePane) {
    ExampleDrive();
    Apply();
    Later({con::KeyCtrlEnd, con::KeyEnter});
    tree::ShowTree('C');
    EXPECT_EQ(panes::pane[1].path.str(), "C:\\WORK");
    EXPECT_EQ(panes::view.activeSide, 1);
    EXPECT_FALSE(console.Shows("(Level)"));
}

TEST_F(Tree, EnterOnTheOtherPanesDirectoryChangesNothing) {
    ExampleDrive();
    Apply();
    panes::pane[2].path = "C:\\BIN";
    Later({con::KeyDown, con::KeyEnter});
    tree::ShowTree('C');
    EXPECT_EQ(panes::pane[1].path.str(), "C:\\");
}

TEST_F(Tree, LeftMovesTheTreeAndEnterFillsTheRightPane) {
    ExampleDrive();
    Apply();
    std::string left;
    console.onInput = [&](con::HeadlessConsole& c) {
        if (c.Line(25).find("right side") != std::string::npos) left = c.Line(3);
    };
    Later({con::KeyLeft, con::KeyDown, con::KeyDown, con::KeyEnter});
    tree::ShowTree('C');
    EXPECT_EQ(left.substr(1, 38), Padded("  \xC3\xC4"
                                         "BIN"));
    EXPECT_EQ(panes::pane[2].path.str(), "C:\\DOS");
    EXPECT_EQ(panes::pane[1].path.str(), "C:\\");
    EXPECT_EQ(panes::view.activeSide, 1);
}

TEST_F(Tree, NavigationKeysOnALongTree) {
    for (int i = 0; i < 60; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "D%02d", i);
        drives.drive('C').dir(name);
    }
    Apply();
    // 21 rows per page at 25 lines; entry 1 is C:\, entry k + 2 is Dk.
    struct Case {
        std::vector<uint16_t> keys;
        const char* highlighted;
        const char* topRow; // entry shown on row 2
    } cases[] = {
        {{con::KeyDown}, "C:\\D00", "C:\\"},
        {{con::KeyPgDn}, "C:\\D20", "C:\\D20"},
        {{con::KeyPgDn, con::KeyUp}, "C:\\D19", "C:\\D19"},
        {{con::KeyEnd}, "C:\\D19", "C:\\"},
        {{con::KeyPgDn, con::KeyHome}, "C:\\D20", "C:\\D20"},
        {{con::KeyCtrlEnd}, "C:\\D59", "C:\\D39"},
        {{con::KeyCtrlEnd, con::KeyDown, con::KeyPgDn}, "C:\\D59", "C:\\D39"},
        {{con::KeyCtrlEnd, con::KeyCtrlHome}, "C:\\", "C:\\"},
        {{con::KeyUp, con::KeyPgUp}, "C:\\", "C:\\"},
    };
    for (const Case& c : cases) {
        tree::table.Release();
        panes::pane[1].path = "C:\\";
        std::string title, top;
        console.Pause(1);
        for (uint16_t k : c.keys)
            console.Key(k);
        console.onInput = [&](con::HeadlessConsole& h) {
            if (h.ScriptLeft() == 1) {
                title = h.Line(1).substr(41, 38);
                top = h.Line(2).substr(41, 38);
            }
        };
        console.Key(con::KeyEsc);
        tree::ShowTree('C');
        EXPECT_EQ(title, scr::Centre(c.highlighted, 38)) << c.highlighted;
        std::string_view topName = std::string_view(c.topRow).substr(3);
        EXPECT_NE(top.find(topName.empty() ? "C:\\" : std::string(topName)), std::string::npos)
            << top;
    }
}

TEST_F(Tree, PageOfTheFiftyLineMode) {
    for (int i = 0; i < 60; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "D%02d", i);
        drives.drive('C').dir(name);
    }
    Tall();
    Apply();
    std::string top, last, keyLine;
    console.onInput = [&](con::HeadlessConsole& h) {
        if (h.ScriptLeft() != 1) return;
        top = h.Line(2).substr(41, 38);
        last = h.Line(47).substr(41, 38);
        keyLine = h.Line(48).substr(41, 38);
    };
    Later({con::KeyCtrlEnd, con::KeyEsc});
    tree::ShowTree('C');
    // 46 rows: the last page starts at entry 61 - 46 + 1 = 16, D14.
    EXPECT_EQ(top, Padded("  \xC3\xC4"
                          "D14"));
    EXPECT_EQ(last, Padded("\x10 \xC0\xC4"
                           "D59",
                           37) +
                        "\x11");
    EXPECT_NE(keyLine.find("(Level)"), std::string::npos);
}

TEST_F(Tree, HighlightStartsOnTheActiveDirectoryDeepInTheList) {
    for (int i = 0; i < 60; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "D%02d", i);
        drives.drive('C').dir(name);
    }
    Apply("C:\\D30");
    std::string row12;
    console.onInput = [&](con::HeadlessConsole& h) {
        if (row12.empty()) row12 = h.Line(12).substr(41, 38);
    };
    Later({con::KeyEsc});
    tree::ShowTree('C');
    // D30 is entry 32: the page starts 10 entries earlier, at D20.
    EXPECT_EQ(row12, Padded("\x10 \xC3\xC4"
                            "D30",
                            37) +
                         "\x11");
}

TEST_F(Tree, MouseFollowsClicksAndActions) {
    ExampleDrive();
    Apply();
    UseMouse();
    // Hover over WORK (row 6), then click there: it is chosen.
    console.Pause(1);
    console.MoveTo(50, 6);
    console.Click(50, 6);
    tree::ShowTree('C');
    EXPECT_EQ(panes::pane[1].path.str(), "C:\\WORK");

    // A right click leaves.
    Apply();
    console.Pause(1);
    console.Click(50, 4, con::MouseRight);
    tree::ShowTree('C');
    EXPECT_EQ(panes::pane[1].path.str(), "C:\\");

    // A click on the other half moves the tree there; then Esc on the help line.
    std::string moved;
    console.onInput = [&](con::HeadlessConsole& h) {
        if (moved.empty() && h.Line(25).find("right side") != std::string::npos)
            moved = h.Line(2).substr(1, 38);
    };
    console.Pause(1);
    console.Click(10, 10);
    console.Click(45, 24);
    tree::ShowTree('C');
    EXPECT_EQ(moved, Padded(" C:\\"));
    EXPECT_EQ(panes::view.activeSide, 1);
    EXPECT_FALSE(console.Shows("(Level)"));
}

TEST_F(Tree, PrintSendsTheTreeToLpt1) {
    ExampleDrive();
    Apply();
    const std::string out = drives.scratch("lpt1.prn");
    printer::UseLpt1(out);
    Later({'p', con::KeyEsc});
    tree::ShowTree('C');
    printer::ResetLpt1();
    EXPECT_EQ(Slurp(out), " C:\\\r\n  \xC3\xC4"
                          "BIN\r\n  \xC3\xC4"
                          "DOS\r\n  \xB3  \xC0\xC4UTIL\r\n"
                          "  \xC0\xC4WORK\r\n\x0C\r\n");
}

TEST_F(Tree, PrintWithoutAPrinterSaysSo) {
    ExampleDrive();
    Apply();
    UseMouse();
    std::string message;
    console.onDelay = [&](con::HeadlessConsole& c, int) {
        if (message.empty()) message = c.Line(24);
    };
    console.Pause(1);
    console.Click(60, 24); // "<P> Print."
    console.Key(con::KeyEsc);
    tree::ShowTree('C');
    EXPECT_EQ(message, scr::Centre("Printer does not respond...", 80));
}

TEST_F(Tree, ListFileIsWrittenBesideAndNeverThroughWhatLiesAtItsNames) {
    ExampleDrive();
    drives.drive('C').file("victim.txt", "victim\n");
    Apply();
    ASSERT_TRUE(tree::ScanDrive('C'));
    const std::string list = drives.host('C', "zmpath.fil"), temp = drives.host('C', "zmpath.$$$");
    // A link at the list's name is replaced, its target left alone.
    fs::create_symlink(drives.host('C', "victim.txt"), list);
    EXPECT_EQ(tree::WriteListFile('C'), dos::Ok);
    EXPECT_FALSE(fs::is_symlink(list));
    EXPECT_EQ(drives.read('C', "zmpath.fil").substr(0, 13), Eight + "C:\\\r\n");
    EXPECT_EQ(fs::status(list).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(drives.read('C', "victim.txt"), "victim\n");
    // Something at the temporary name: nothing written, nothing removed.
    std::ofstream(temp) << "someone else's\n";
    EXPECT_NE(tree::WriteListFile('C'), dos::Ok);
    EXPECT_EQ(drives.read('C', "zmpath.$$$"), "someone else's\n");
    EXPECT_EQ(drives.read('C', "zmpath.fil").substr(0, 13), Eight + "C:\\\r\n");
    // A list another user left is not taken for the tree.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(list.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(tree::ReadListFile('C'));
    }
}
