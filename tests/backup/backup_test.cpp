// Backup of tagged files into the other pane's directory, on real drives.
#include <sys/stat.h>

#include "panes/panes.h"
#include "utilities_fixture.h"

using namespace utilTest;

namespace {

using Names = std::vector<std::string>;

// Fixture over UtilityTest, whose drives, Show, Tag, IndexOf, Listed and shown captures these
// tests use. SetUp zeroes panes::copyFailed, fillMode and scopeCancelled so each test starts with
// them clear.
class BackupTest : public UtilityTest {
protected:
    void SetUp() override {
        UtilityTest::SetUp();
        panes::copyFailed = panes::fillMode = panes::scopeCancelled = 0;
    }
    // C:\WORK shown on the left, C:\SAVE on the right, the left pane active.
    void ShowBoth() {
        ASSERT_TRUE(drives.apply());
        Show(1, "C:\\WORK");
        Show(2, "C:\\SAVE");
        panes::view.activeSide = 1;
    }
    // Starts at 0xFF, so a failed GetAttr, already reported by EXPECT_EQ, returns a value no check
    // expects.
    uint8_t Attr(const std::string& dosPath) {
        uint8_t a = 0xFF;
        EXPECT_EQ(dos::GetAttr(dosPath, a), dos::Ok) << dosPath;
        return a;
    }
};

// Each case gets its own DriveFixture, so files never carry over between cases. Equal minutes
// count as not older, so "same date and minute" keeps the target. Day and year boundaries are
// compared in full.
TEST_F(BackupTest, CopiesOnlyWhereTheTargetIsOlder) {
    struct Case {
        const char* name;
        std::time_t source, target;
        bool copied;
    } cases[] = {
        {"same date, target later time", LocalTime(1993, 5, 1, 10, 0), LocalTime(1993, 5, 1, 10, 1),
         false},
        {"same date and minute", LocalTime(1993, 5, 1, 10, 0), LocalTime(1993, 5, 1, 10, 0), false},
        {"same date, target earlier time", LocalTime(1993, 5, 1, 10, 0),
         LocalTime(1993, 5, 1, 9, 59), true},
        {"target a day older", LocalTime(1993, 5, 2, 8, 0), LocalTime(1993, 5, 1, 23, 0), true},
        {"target a day newer", LocalTime(1993, 5, 1, 23, 0), LocalTime(1993, 5, 2, 8, 0), false},
        // The whole year counts: a 2001 file is newer than its 1999 copy.
        {"source 2001, copy 1999", LocalTime(2001, 1, 1, 8, 0), LocalTime(1999, 12, 31, 23, 0),
         true},
        {"source 1999, copy 2001", LocalTime(1999, 12, 31, 23, 0), LocalTime(2001, 1, 1, 8, 0),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriveFixture d;
        d.drive('C')
            .file("WORK/REPORT.TXT", "new text", c.source)
            .file("SAVE/REPORT.TXT", "old", c.target);
        ASSERT_TRUE(d.apply());
        Show(1, "C:\\WORK");
        Show(2, "C:\\SAVE");
        panes::view.activeSide = 1;
        Tag(1, "REPORT.TXT");
        const int i = IndexOf(1, "REPORT.TXT");
        // Checked before the copy with the left entry's index: true means the target is kept. For
        // example, 10:00 against 10:00 gives true, and 10:00 against 9:59 gives false.
        EXPECT_EQ(fileops::TargetIsNewer(i), !c.copied);
        // Enter accepts the Backup question.
        console.Key(con::KeyEnter);
        fileops::BackupCommand();
        EXPECT_EQ(d.read('C', "SAVE/REPORT.TXT"), c.copied ? "new text" : "old");
        EXPECT_TRUE(console.ScriptDone());
    }
}

TEST_F(BackupTest, QuestionThenCopiesTaggedFilesWithStampAndAttributes) {
    drives.drive('C')
        .file("WORK/A.TXT", "aaa", LocalTime(1992, 7, 4, 12, 30))
        .file("WORK/B.TXT", "bbb", LocalTime(1992, 7, 4, 12, 30))
        .file("WORK/UNTAGGED.TXT", "u", LocalTime(1992, 7, 4, 12, 30))
        .dir("SAVE")
        // A hidden source without its archive bit.
        .attrib("WORK/B.TXT", std::string("0x2\0", 4));
    ShowBoth();
    Tag(1, "A.TXT");
    Tag(1, "B.TXT");
    std::string question;
    // Captures the prompt row the first time a key is read, which is when the question is on
    // screen.
    console.onInput = [&](con::HeadlessConsole& h) {
        if (question.empty()) question = Trim(h.Line(scr::promptRow));
    };
    console.Key('y');
    fileops::BackupCommand();
    EXPECT_EQ(question, "Backup C:\\WORK to C:\\SAVE?");
    EXPECT_EQ(drives.read('C', "SAVE/A.TXT"), "aaa");
    EXPECT_EQ(drives.read('C', "SAVE/B.TXT"), "bbb");
    EXPECT_FALSE(drives.exists('C', "SAVE/UNTAGGED.TXT"));
    uint16_t t1 = 0, d1 = 0, t2 = 0, d2 = 0;
    ASSERT_EQ(dos::GetStamp("C:\\WORK\\B.TXT", t1, d1), dos::Ok);
    ASSERT_EQ(dos::GetStamp("C:\\SAVE\\B.TXT", t2, d2), dos::Ok);
    EXPECT_EQ(t1, t2);
    EXPECT_EQ(d1, d2);
    EXPECT_EQ(Attr("C:\\SAVE\\B.TXT"), dos::AttrHidden | dos::AttrArchive);
    // The source keeps its attributes: the archive bit is not cleared or set.
    EXPECT_EQ(Attr("C:\\WORK\\B.TXT"), dos::AttrHidden);
    EXPECT_EQ(Attr("C:\\WORK\\A.TXT"), dos::AttrArchive);
    // The other pane was read again and lists the copies.
    EXPECT_EQ(Listed(2), (Names{"\"PARENT\"", "A.TXT", "B.TXT"}));
}

// Both copies are read-only, and the target is also hidden. The copy still replaces it, the target
// ends with the source's ReadOnly and Archive bits, and no message is shown.
TEST_F(BackupTest, ReplacesAReadOnlyCopyOfAnEarlierBackup) {
    drives.drive('C')
        .file("WORK/DATA.DB", "version 2", LocalTime(1993, 6, 2, 9, 0))
        .file("SAVE/DATA.DB", "version 1", LocalTime(1993, 6, 1, 9, 0));
    ASSERT_TRUE(drives.apply());
    ASSERT_EQ(dos::SetAttr("C:\\WORK\\DATA.DB", dos::AttrReadOnly | dos::AttrArchive), dos::Ok);
    ASSERT_EQ(dos::SetAttr("C:\\SAVE\\DATA.DB", dos::AttrReadOnly | dos::AttrHidden), dos::Ok);
    Show(1, "C:\\WORK");
    Show(2, "C:\\SAVE");
    panes::view.activeSide = 1;
    Tag(1, "DATA.DB");
    console.Key(con::KeyEnter);
    fileops::BackupCommand();
    EXPECT_EQ(drives.read('C', "SAVE/DATA.DB"), "version 2");
    EXPECT_EQ(Attr("C:\\SAVE\\DATA.DB"), dos::AttrReadOnly | dos::AttrArchive);
    EXPECT_EQ(Attr("C:\\WORK\\DATA.DB"), dos::AttrReadOnly | dos::AttrArchive);
    EXPECT_TRUE(shown.empty()) << shown.front();
}

TEST_F(BackupTest, NothingWithoutTheRightPaneOrAfterNo) {
    drives.drive('C').file("WORK/A.TXT", "a").dir("SAVE");
    ASSERT_TRUE(drives.apply());
    Show(1, "C:\\WORK");
    Tag(1, "A.TXT");
    // Right pane not in use: no question, no key read.
    const std::string before = console.Line(scr::promptRow);
    fileops::BackupCommand();
    EXPECT_EQ(console.exhaustedReads, 0);
    EXPECT_EQ(console.Line(scr::promptRow), before);
    EXPECT_FALSE(drives.exists('C', "SAVE/A.TXT"));

    Show(2, "C:\\SAVE");
    panes::view.activeSide = 1;
    // 'n' and Esc each decline the question. ScriptDone confirms that exactly that one key was
    // read.
    for (uint16_t no : {uint16_t('n'), con::KeyEsc}) {
        console.Key(no);
        fileops::BackupCommand();
        EXPECT_TRUE(console.ScriptDone());
        EXPECT_FALSE(drives.exists('C', "SAVE/A.TXT"));
    }
}

// The diskette holds 8192 bytes. A1.DAT, at 3000 bytes, fits; A2.DAT, at 9000 bytes, cannot. Enter
// accepts the Backup question and 'N' refuses a new disk. A3.DAT, only 100 bytes, is then never
// written, which shows the run stopped at the first failure.
TEST_F(BackupTest, StopsAtTheFirstFailureWithoutRereading) {
    drives.drive('C')
        .file("WORK/A1.DAT", std::string(3000, 'a'))
        .file("WORK/A2.DAT", std::string(9000, 'b'))
        .file("WORK/A3.DAT", std::string(100, 'c'));
    drives.diskette('A', 8192);
    ASSERT_TRUE(drives.apply());
    Show(1, "C:\\WORK");
    Show(2, "A:\\");
    panes::view.activeSide = 1;
    Tag(1, "A1.DAT");
    Tag(1, "A2.DAT");
    Tag(1, "A3.DAT");
    std::string diskQuestion;
    console.onInput = [&](con::HeadlessConsole& h) {
        if (h.Line(scr::promptRow).find("Disk write error") != std::string::npos)
            diskQuestion = Trim(h.Line(scr::promptRow));
    };
    console.Keys({con::KeyEnter, 'N'});
    fileops::BackupCommand();
    EXPECT_EQ(diskQuestion,
              "Disk write error: Do you wish to insert a new disk and continue?  [Y]/N");
    // After the refusal a single message is shown, held for 1500 ms.
    EXPECT_EQ(shown, (std::vector<std::string>{"Target drive not ready..."}));
    EXPECT_EQ(shownMs, (std::vector<int>{1500}));
    EXPECT_EQ(drives.hostNames('A'), (Names{"A1.DAT"}));
    // The right pane still shows the empty diskette it showed before.
    EXPECT_EQ(panes::pane[2].count, 0);
}

} // namespace
