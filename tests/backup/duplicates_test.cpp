// Duplicate tagging on two real directories shown side by side.
#include "utilities_fixture.h"

using namespace utilTest;

namespace {

// A name and its modification time, used to build one side of a comparison.
struct FileAt {
    std::string name;
    std::time_t when;
};

class DuplicatesTest : public UtilityTest {
protected:
    // C:\LEFT and C:\RIGHT with these files, shown in the left and right pane.
    void Panes(const std::vector<FileAt>& left, const std::vector<FileAt>& right) {
        Panes(drives, left, right);
    }
    // Takes a DriveFixture so table cases can each build a fresh drive. Left files hold "l" and
    // right files hold "r"; only names and times matter.
    void Panes(DriveFixture& d, const std::vector<FileAt>& left, const std::vector<FileAt>& right) {
        auto c = d.drive('C');
        c.dir("LEFT").dir("RIGHT");
        for (const FileAt& f : left)
            c.file("LEFT/" + f.name, "l", f.when);
        for (const FileAt& f : right)
            c.file("RIGHT/" + f.name, "r", f.when);
        ASSERT_TRUE(d.apply());
        Show(1, "C:\\LEFT");
        Show(2, "C:\\RIGHT");
        panes::view.activeSide = 1;
    }
    // The two prompt rows while the result waits for its key.
    std::string message, pressKey;
    void WatchMessage() {
        console.onInput = [this](con::HeadlessConsole& h) {
            const std::string m = Trim(h.Line(scr::promptRow));
            if (m.find("duplicate file(s) found") != std::string::npos) {
                message = m;
                pressKey = Trim(h.Line(scr::promptRow + 1));
            }
        };
    }
};

using Names = std::vector<std::string>;

// The key answers the All/Newer question. N or n tag only the later copy of each pair, A or a tag
// both, and Enter takes the default, Newer. Equal times tag neither, and then no message appears.
// The message names the side or sides that got tags.
TEST_F(DuplicatesTest, ModesOnTheExamplePairs) {
    struct Case {
        const char* name;
        std::vector<FileAt> left, right;
        uint16_t key;
        Names leftTags, rightTags;
        std::string message; // "" = none
    } cases[] = {
        {"newer copy on the right",
         {{"FILE.TXT", LocalTime(1993, 3, 1, 10, 0)}},
         {{"FILE.TXT", LocalTime(1993, 3, 2, 9, 0)}},
         'N',
         {},
         {"FILE.TXT"},
         "Newer duplicate file(s) found -- Tagged on RIGHT side only."},
        {"all tags both copies",
         {{"FILE.TXT", LocalTime(1993, 3, 1, 10, 0)}},
         {{"FILE.TXT", LocalTime(1993, 3, 2, 9, 0)}},
         'a',
         {"FILE.TXT"},
         {"FILE.TXT"},
         "All duplicate file(s) found -- Tagged on BOTH sides."},
        {"same date and time: newer tags neither",
         {{"SAME.DOC", LocalTime(1993, 3, 1, 10, 0)}},
         {{"SAME.DOC", LocalTime(1993, 3, 1, 10, 0)}},
         con::KeyEnter,
         {},
         {},
         ""},
        {"same date and time: all tags both",
         {{"SAME.DOC", LocalTime(1993, 3, 1, 10, 0)}},
         {{"SAME.DOC", LocalTime(1993, 3, 1, 10, 0)}},
         'A',
         {"SAME.DOC"},
         {"SAME.DOC"},
         "All duplicate file(s) found -- Tagged on BOTH sides."},
        {"same date, 10:15 beats 9:05",
         {{"A.TXT", LocalTime(1993, 3, 1, 10, 15)}, {"B.TXT", LocalTime(1993, 3, 1, 9, 5)}},
         {{"A.TXT", LocalTime(1993, 3, 1, 9, 5)}, {"B.TXT", LocalTime(1993, 3, 1, 10, 15)}},
         'n',
         {"A.TXT"},
         {"B.TXT"},
         "Newer duplicate file(s) found -- Tagged on BOTH sides."},
        {"newer copies on the left only",
         {{"A.TXT", LocalTime(1994, 1, 1, 0, 0)}, {"ONLY.L", LocalTime(1994, 1, 1, 0, 0)}},
         {{"A.TXT", LocalTime(1993, 12, 31, 23, 59)}, {"ONLY.R", LocalTime(1999, 1, 1, 0, 0)}},
         'N',
         {"A.TXT"},
         {},
         "Newer duplicate file(s) found -- Tagged on LEFT side only."},
        // The whole year counts: a copy written in 2001 is newer than one of 1999.
        {"2001 is newer than 1999",
         {{"Y2K.DAT", LocalTime(1999, 12, 31, 23, 0)}},
         {{"Y2K.DAT", LocalTime(2001, 1, 1, 8, 0)}},
         'N',
         {},
         {"Y2K.DAT"},
         "Newer duplicate file(s) found -- Tagged on RIGHT side only."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriveFixture fresh;
        message.clear();
        pressKey.clear();
        Panes(fresh, c.left, c.right);
        WatchMessage();
        console.Key(c.key);
        // When a message is expected, an extra 'x' dismisses its "Press any key". ScriptDone then
        // checks that exactly the queued keys were read.
        if (!c.message.empty()) console.Key('x');
        fileops::TagDuplicates();
        EXPECT_EQ(Tagged(1), c.leftTags);
        EXPECT_EQ(Tagged(2), c.rightTags);
        EXPECT_EQ(message, c.message);
        if (!c.message.empty()) {
            EXPECT_EQ(pressKey, "(Press any key to continue)");
        }
        EXPECT_TRUE(console.ScriptDone());
        EXPECT_EQ(panes::view.activeSide, 1);
    }
}

// The answer A is read, yet with no common name the earlier tags on both sides are cleared, both
// counts drop to 0, and both prompt rows are left blank.
TEST_F(DuplicatesTest, NoCommonNameClearsOldTagsSilently) {
    Panes({{"ONE.TXT", LocalTime(1993, 1, 1, 1, 0)}, {"TWO.TXT", LocalTime(1993, 1, 1, 1, 0)}},
          {{"THREE.TXT", LocalTime(1993, 1, 1, 1, 0)}});
    Tag(1, "ONE.TXT");
    Tag(2, "THREE.TXT");
    console.Key('A');
    fileops::TagDuplicates();
    EXPECT_EQ(Tagged(1), Names{});
    EXPECT_EQ(Tagged(2), Names{});
    EXPECT_EQ(panes::pane[1].tagCount, 0);
    EXPECT_EQ(panes::pane[2].tagCount, 0);
    EXPECT_EQ(console.Line(scr::promptRow), std::string(80, ' '));
    EXPECT_EQ(console.Line(scr::promptRow + 1).substr(0, 79), std::string(79, ' '));
    EXPECT_TRUE(console.ScriptDone());
}

// Esc and Q each beep, giving two tones. The click at (5,5) is ignored, A is accepted, and the
// trailing Enter dismisses the result. The question is centred in 79 columns.
TEST_F(DuplicatesTest, QuestionBeepsAtEscAndOtherKeysAndIgnoresClicks) {
    Panes({{"FILE.TXT", LocalTime(1993, 3, 1, 10, 0)}},
          {{"FILE.TXT", LocalTime(1993, 3, 2, 9, 0)}});
    scr::mouseActive = true;
    console.MouseReset();
    std::string question;
    console.onInput = [&](con::HeadlessConsole& h) {
        if (question.empty()) question = h.Line(scr::promptRow + 1).substr(0, 79);
    };
    console.Keys({con::KeyEsc, 'Q'});
    console.Click(5, 5);
    console.Keys({'A', con::KeyEnter});
    fileops::TagDuplicates();
    EXPECT_EQ(question, scr::Centre("Tag [A]ll duplicates or only [N]ewer duplicates?  A/[N]", 79));
    EXPECT_EQ(console.tones.size(), 2u);
    EXPECT_EQ(Tagged(1), Names{"FILE.TXT"});
    EXPECT_EQ(Tagged(2), Names{"FILE.TXT"});
}

// Only C.TXT is newer on the left (1995 against 1993). B.TXT's times are equal, so it is tagged
// nowhere, and D.TXT exists only on the right. The cursor moves to C.TXT.
TEST_F(DuplicatesTest, HighlightOnFirstTaggedAndTotalsDrawn) {
    Panes({{"A.TXT", LocalTime(1993, 1, 1, 1, 0)},
           {"B.TXT", LocalTime(1993, 1, 1, 1, 0)},
           {"C.TXT", LocalTime(1995, 1, 1, 1, 0)}},
          {{"B.TXT", LocalTime(1993, 1, 1, 1, 0)},
           {"C.TXT", LocalTime(1993, 1, 1, 1, 0)},
           {"D.TXT", LocalTime(1995, 1, 1, 1, 0)}});
    console.Keys({'N', ' '});
    fileops::TagDuplicates();
    EXPECT_EQ(Tagged(1), Names{"C.TXT"});
    EXPECT_EQ(Tagged(2), Names{});
    EXPECT_EQ(panes::pane[1].cursor, IndexOf(1, "C.TXT"));
    EXPECT_EQ(panes::pane[1].tagCount, 1);
    // The tag mark is drawn on the row of C.TXT in the left list.
    const int row = 3 + IndexOf(1, "C.TXT") - panes::pane[1].top;
    EXPECT_EQ(console.Line(row)[1], '\x04');
}

TEST_F(DuplicatesTest, DirectoriesOnTheLeftAreNeverTagged) {
    auto c = drives.drive('C');
    c.dir("LEFT/SAME").dir("RIGHT/SAME").file("LEFT/DOC", "l", LocalTime(1993, 1, 1, 1, 0));
    c.dir("RIGHT/DOC");
    SetMtime(drives.host('C', "RIGHT/DOC"), LocalTime(1994, 1, 1, 1, 0));
    ASSERT_TRUE(drives.apply());
    Show(1, "C:\\LEFT");
    Show(2, "C:\\RIGHT");
    console.Keys({'A', ' '});
    fileops::TagDuplicates();
    // "PARENT" and SAME are directories on the left; the file DOC meets the
    // right-hand directory DOC and both are tagged.
    EXPECT_EQ(Tagged(1), Names{"DOC"});
    EXPECT_EQ(Tagged(2), Names{"DOC"});
}

} // namespace
