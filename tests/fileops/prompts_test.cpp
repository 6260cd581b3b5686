// The operation prompts on real drives: the scope question, the destination
// path, "New Drive/Dir" and the volume label.
#include "fixture.h"

using namespace opsTest;

namespace {

class Prompts : public Ops {
protected:
    void ThreeFiles() {
        // Drive D gets long names so that destination tests can expect the aliases MYPROJ~1 and
        // DOCUME~1.
        drives.drive('C').file("W/A.TXT").file("W/B.TXT").file("W/C.TXT").dir("UTIL").dir("X");
        drives.drive('D').dir("DATA").dir("My Project").dir("Documents");
        ASSERT_TRUE(drives.apply()) << drives.error();
    }
};

// tagged is the number of files to tag, keys are queued before the call, firstText is the first
// prompt expected, current is the expected return value and cancelled is the expected
// scopeCancelled flag.
struct ScopeCase {
    int tagged;
    std::vector<uint16_t> keys;
    const char* firstText;
    bool current;
    bool cancelled;
};

TEST_F(Prompts, ConfirmScopeChoices) {
    ThreeFiles();
    const ScopeCase cases[] = {
        {0, {con::KeyEnter}, "To copy B.TXT", true, false},
        {3, {con::KeyEnter}, "To copy 3 files from C:\\W", false, false},
        {3, {' ', con::KeyEnter}, "To copy 3 files from C:\\W", true, false},
        {0, {' ', ' ', con::KeyEnter}, "To copy B.TXT", true, false},
        {0, {'m'}, "To copy B.TXT", false, false},
        {3, {'c'}, "To copy 3 files from C:\\W", true, false},
        {3, {'T'}, "To copy 3 files from C:\\W", false, false},
        {3, {con::KeyEsc}, "To copy 3 files from C:\\W", false, true},
    };
    // Each case shows the directory again, puts the cursor back on B.TXT and, when the case asks
    // for it, tags all three files.
    for (const auto& c : cases) {
        Show(1, "C:\\W");
        Cursor(1, "B.TXT");
        if (c.tagged)
            for (const char* f : {"A.TXT", "B.TXT", "C.TXT"})
                Tag(1, f);
        seen.clear();
        std::string firstText, bottom;
        uint8_t chosen = 0;
        // Only the first wait is captured. The bottom row holds "-Current-" at columns 30–38 and
        // "-Tagged-" at 41–48, so column 42 falls inside Tagged and column 31 inside Current. The
        // word read this way is the one offered first: Tagged when files are tagged, Current
        // otherwise.
        console.onInput = [&](con::HeadlessConsole& con) {
            if (firstText.empty()) {
                firstText = Trim(con.Line(R()));
                bottom = con.Line(R() + 1);
                chosen = con.AttrAt(c.tagged ? 42 : 31, R() + 1);
            }
        };
        // The keys are queued before ConfirmScope runs. By the table, Enter accepts the offered
        // word, each space switches to the other word, 'c' and 'T' choose directly, and Esc
        // cancels.
        for (uint16_t k : c.keys)
            console.Key(k);
        // With menuItem 2 every expected prompt reads "To copy".
        panes::view.menuItem = 2;
        const bool current = panes::ConfirmScope();
        EXPECT_EQ(firstText, c.firstText);
        EXPECT_EQ(bottom.substr(30, 19), "-Current-  -Tagged-");
        // The chosen word stands out.
        EXPECT_EQ(chosen, scr::colours[9]);
        EXPECT_EQ(panes::scopeCancelled, c.cancelled ? 1 : 0);
        // The return value is checked only when the prompt was not cancelled.
        if (!c.cancelled) {
            EXPECT_EQ(current, c.current) << c.firstText;
        }
    }
}

TEST_F(Prompts, ConfirmScopeMouseClickOnAWord) {
    ThreeFiles();
    Show(1, "C:\\W");
    Tag(1, "A.TXT");
    scr::mouseActive = true;
    console.MouseReset();
    // Column 33 is inside "-Current-", so ConfirmScope returns true; column 10, clicked next, is
    // outside both words and cancels.
    console.Click(33, R() + 1);
    panes::view.menuItem = 4;
    EXPECT_TRUE(panes::ConfirmScope());
    EXPECT_EQ(panes::scopeCancelled, 0);
    console.Click(10, R() + 1);
    EXPECT_FALSE(panes::ConfirmScope());
    EXPECT_EQ(panes::scopeCancelled, 1);
    scr::mouseActive = false;
}

struct DestinationCase {
    const char* typed;
    const char* answer;
};

TEST_F(Prompts, AskDestinationCompletesAndChecksTheDirectory) {
    ThreeFiles();
    const DestinationCase cases[] = {
        {"d", "D:\\"},
        {"d:", "D:\\"},
        {"c:\\util ", "C:\\UTIL"},
        {"c:\\ut il\\", "C:\\UTIL"},
        {"d:data", "D:\\DATA"},
        {"", ""},
        {"c:\\nothere", ""},
        {"q", ""},
        // Long names: blanks inside count when the text without them fails.
        {" d:\\my project ", "D:\\MYPROJ~1"},
        {"d:\\Documents", "D:\\DOCUME~1"},
        {"d:\\my pro ject", ""},
    };
    for (const auto& c : cases) {
        Show(1, "C:\\W");
        // Cleared so that the check below shows AskDestination stored its answer as pane 2's path.
        panes::pane[2].path = "";
        seen.clear();
        console.tones.clear();
        console.Type(c.typed);
        console.Key(con::KeyEnter);
        EXPECT_EQ(panes::AskDestination(), c.answer) << c.typed;
        EXPECT_TRUE(Saw("Destination Path:")) << SeenDump();
        EXPECT_EQ(panes::pane[2].path.view(), c.answer) << c.typed;
        // A failure is any non-empty input that gives an empty answer; it must show the message
        // and sound exactly one tone. Empty input returns empty with neither.
        const bool failed = *c.typed && !*c.answer;
        EXPECT_EQ(Saw("Selected drive/directory does not respond..."), failed) << c.typed;
        EXPECT_EQ(console.tones.size(), failed ? 1u : 0u) << c.typed;
    }
}

struct DriveDirCase {
    const char* typed;
    const char* shown; // the left pane's path afterwards
    const char* message;
};

TEST_F(Prompts, NewDriveDirShowsTheTypedDirectory) {
    ThreeFiles();
    const DriveDirCase cases[] = {
        {"d", "D:\\", nullptr},
        {"\\util", "C:\\UTIL", nullptr},
        {"c:\\x", "C:\\W", "Selected directory already displayed..."},
        {"c:\\nothere", "C:\\W", "Selected drive/directory does not respond..."},
        {"", "C:\\W", nullptr},
        {"D:\\My Project", "D:\\MYPROJ~1", nullptr},
        {"d:..\\documents", "D:\\DOCUME~1", nullptr},
    };
    for (const auto& c : cases) {
        // Pane 2 shows C:\X, so typing c:\x names a directory that is already displayed; pane 1 is
        // shown last so that side 1 is active.
        Show(2, "C:\\X");
        Show(1, "C:\\W");
        seen.clear();
        console.Type(c.typed);
        console.Key(con::KeyEnter);
        panes::ChangePaneDirectory(1, true);
        EXPECT_EQ(panes::pane[1].path.view(), c.shown) << c.typed;
        EXPECT_EQ(panes::view.activeSide, 1);
        if (c.message) {
            EXPECT_TRUE(Saw(c.message)) << c.typed << "\n" << SeenDump();
        }
        // The current directory is the pane's own again.
        std::string current;
        // The current directory must be the shown path even when the change was refused and the
        // pane stayed on C:\W.
        ASSERT_EQ(dos::GetCurrentDir(0, current), dos::Ok);
        EXPECT_EQ(current, c.shown) << c.typed;
    }
}

TEST_F(Prompts, RereadKeepsTheCurrentFile) {
    ThreeFiles();
    Show(1, "C:\\W");
    Cursor(1, "C.TXT");
    drives.drive('C').file("W/AA.TXT");
    // Passing false rereads the pane; the cursor must still be on C.TXT, found by name and not by
    // its old position, after AA.TXT appears.
    panes::ChangePaneDirectory(1, false);
    EXPECT_NE(Find(1, "AA.TXT"), 0);
    EXPECT_EQ(panes::EntryFileName(panes::pane[1].cursor), "C.TXT");
}

TEST_F(Prompts, VolumeLabelIsCleanedAndWritten) {
    drives.drive('C').label("OLD");
    ASSERT_TRUE(drives.apply(drives.scratch("map"))) << drives.error();
    Show(1, "C:\\");
    // The label is typed in lower case with '*', '?' and '.' added; only "MY DISK" may be written.
    console.Type("my disk*?.");
    console.Key(con::KeyEnter);
    panes::EditVolumeLabel('C');
    EXPECT_TRUE(Saw("New volume label for OLD :")) << SeenDump();
    std::string label;
    ASSERT_EQ(dos::GetLabel('C', label), dos::Ok);
    EXPECT_EQ(Trim(label), "MY DISK");
    EXPECT_EQ(panes::pane[1].label.view(), "MY DISK");
}

TEST_F(Prompts, VolumeLabelOnAWriteProtectedDiskChangesNothing) {
    // A write-protected diskette: the failed write must leave both the disk label and the pane's
    // copy at FLOPPY.
    drives.diskette('A', 1457664, /*readOnly=*/true).label("FLOPPY");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "A:\\");
    console.Type("new");
    console.Key(con::KeyEnter);
    panes::EditVolumeLabel('A');
    EXPECT_TRUE(Saw("Error in modifying label...")) << SeenDump();
    std::string label;
    ASSERT_EQ(dos::GetLabel('A', label), dos::Ok);
    EXPECT_EQ(Trim(label), "FLOPPY");
    EXPECT_EQ(panes::pane[1].label.view(), "FLOPPY");
}

TEST(CleanLabel, KeepsTheLabelCharacterSet) {
    EXPECT_EQ(panes::CleanLabel("my disk*"), "MY DISK");
    // The separators '.', ',', ';' and ':' are all dropped, and letters are upper-cased.
    EXPECT_EQ(panes::CleanLabel("a.b,c;d:e"), "ABCDE");
    EXPECT_EQ(panes::CleanLabel("{x}_(y)-@#$%&!"), "{X}_(Y)-@#$");
    // A byte above 0x7F is dropped, not kept.
    EXPECT_EQ(panes::CleanLabel("\x82tude"), "TUDE");
}

} // namespace
