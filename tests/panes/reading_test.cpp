// Reading a pane from real directories mapped as drives: the passes, the
// mask, novice mode, the capacity, the totals, the label and the re-read of
// the other side.
#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>

#include "entry_maker.h"
#include "screen_fixture.h"
#include "support/drives.h"

using namespace paneTest;
using Names_t = std::vector<std::string>;

namespace {

// Fixture for reading a pane from drive letters that are mapped onto host directories. Each test
// declares its drive contents on drives, calls apply, and only then reads. ScreenTest's SetUp
// resets the pane state first, so every test starts from empty panes.
class Reading : public ScreenTest {
protected:
    DriveFixture drives;

    // Makes the directory current and reads it into the side.
    void Read(const std::string& path, int side = 1) {
        panes::view.activeSide = static_cast<int16_t>(side);
        // ASSERT_TRUE in a void helper only returns from Read, not from the test, so the caller's
        // expectations still run, against the panes as they were before.
        ASSERT_TRUE(panes::ChangeDirectory(path)) << path;
        // The drive letter is taken from the path's first character, so every path given to Read
        // must begin with one, as in C:\\W.
        panes::ReadPane(path[0], side);
    }
};

} // namespace

// Only the parent entry is listed, and it shows as a directory. Entries are indexed from 1, so
// cursor 1 highlights that parent.
TEST_F(Reading, EmptySubdirectoryListsOnlyTheParent) {
    drives.drive('C').dir("EMPTY");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Read("C:\\EMPTY");
    const panes::Pane& p = panes::pane[1];
    EXPECT_EQ(Names(p), (Names_t{"\"PARENT\""}));
    EXPECT_EQ(p.path.view(), "C:\\EMPTY");
    EXPECT_EQ(p.cursor, 1);
    EXPECT_EQ(p[1].sizeText.view(), " <DIR>  ");
}

// A root has no parent entry, so the count is zero. Its path keeps the final backslash, unlike the
// subdirectory in the test above.
TEST_F(Reading, EmptyRootListsNothing) {
    drives.drive('C');
    ASSERT_TRUE(drives.apply()) << drives.error();
    Read("C:\\");
    EXPECT_EQ(panes::pane[1].count, 0);
    EXPECT_EQ(panes::pane[1].path.view(), "C:\\");
}

// The directories are made as B then A but are expected as A, B. The files are made as Z then Y
// and are expected in that same order.
TEST_F(Reading, UnsortedKeepsDirectoriesInNameOrderAndFilesInSearchOrder) {
    drives.drive('C').dir("W/B").dir("W/A").file("W/Z").file("W/Y");
    ASSERT_TRUE(drives.apply()) << drives.error();
    panes::view.sortKey = panes::Unsorted;
    Read("C:\\W");
    EXPECT_EQ(Names(panes::pane[1]), (Names_t{"\"PARENT\"", "A", "B", "Z", "Y"}));
    // Reading must leave the chosen sort key as it was.
    EXPECT_EQ(panes::view.sortKey, panes::Unsorted);
}

// The mask only drops files. SUB.EXE and DOCS stay as directories, and C.TXT goes.
TEST_F(Reading, MaskFiltersFilesOnlyAndTotalCountsMatchingFiles) {
    drives.drive('C')
        .dir("W/SUB.EXE")
        .dir("W/DOCS")
        .file("W/A.EXE", std::string(3000, 'a'))
        .file("W/B.EXE", std::string(2500, 'b'))
        .file("W/C.TXT", std::string(9000, 'c'));
    ASSERT_TRUE(drives.apply()) << drives.error();
    panes::view.fileMask = "*.EXE";
    Read("C:\\W");
    const panes::Pane& p = panes::pane[1];
    EXPECT_EQ(Names(p), (Names_t{"\"PARENT\"", "DOCS", "SUB.EXE", "A.EXE", "B.EXE"}));
    // Only the matching files count: (3000 + 2500) / 1000 = 5. If C.TXT were counted too, the
    // total would be 14500 / 1000 = 14.
    EXPECT_EQ(p.totalK, 5);
    // The header shows the mask while it is not *.*.
    EXPECT_EQ(console.Line(1).substr(2, 5), "*.EXE");
}

// With novice mode on, RODIR, .secret and SYS.BIN are not listed. Their bytes still reach the
// total: (4000 + 1000 + 2000) / 1000 = 7.
TEST_F(Reading, NoviceModeHidesRhsEntriesButCountsTheirBytes) {
    drives.drive('C')
        .dir("W/RODIR")
        .attrib("W/RODIR", std::string("0x11\0", 5))
        .dir("W/OPEN")
        .file("W/.secret", std::string(4000, 's'))
        .file("W/SYS.BIN", std::string(1000, 'y'))
        .attrib("W/SYS.BIN", std::string("0x24\0", 5))
        .file("W/PLAIN.TXT", std::string(2000, 'p'));
    ASSERT_TRUE(drives.apply()) << drives.error();
    panes::view.noviceMode = 1;
    Read("C:\\W");
    const panes::Pane& p = panes::pane[1];
    EXPECT_EQ(Names(p), (Names_t{"\"PARENT\"", "OPEN", "PLAIN.TXT"}));
    EXPECT_EQ(p.totalK, 7);

    panes::view.noviceMode = 0;
    Read("C:\\W");
    // With novice mode off, all six entries come back: the parent, RODIR, OPEN, .secret, SYS.BIN
    // and PLAIN.TXT.
    EXPECT_EQ(panes::pane[1].count, 6);
}

// 1500 files of 1000 bytes each. The list holds MaxShown entries, but the total is 1500 * 1000 /
// 1000 = 1500 K, so files left out still count.
TEST_F(Reading, CapacityStopsFilesAt1200ButTotalCountsAll) {
    auto c = drives.drive('C');
    for (int i = 0; i < 10; ++i)
        c.dir("BIG/D" + std::to_string(i));
    for (int i = 0; i < 1500; ++i)
        c.file("BIG/F" + std::to_string(i) + ".DAT", std::string(1000, 'x'));
    ASSERT_TRUE(drives.apply()) << drives.error();
    Read("C:\\BIG");
    const panes::Pane& p = panes::pane[1];
    EXPECT_EQ(p.count, panes::MaxShown);
    EXPECT_EQ(p.totalK, 1500);
    int dirs = 0;
    for (int i = 1; i <= p.count; ++i)
        dirs += p[i].kind.view() == "0";
    // All the directories are kept while files are cut, so the kind "0" appears 11 times among the
    // MaxShown entries.
    EXPECT_EQ(dirs, 11); // the ten and the parent
    // Strictly increasing name keys prove that the kept entries are in name order and that none is
    // repeated.
    for (int i = 1; i < p.count; ++i)
        ASSERT_LT(panes::SortKeyOf(p[i], panes::ByName), panes::SortKeyOf(p[i + 1], panes::ByName));

    // Drawing the list puts the capacity notice, centred in the pane's 38 columns, on the pane's
    // first row.
    panes::DrawList(1, scr::promptRow - 4);
    EXPECT_EQ(PaneText(1, 1), scr::Centre("ONLY FIRST 1200 FILES SHOWN!", 38));
}

// Two 1.5e9-byte files total 3e9 bytes, which is more than 2147483647. The expected 3e9 / 1000 =
// 3000000 K holds only if the sum does not wrap.
TEST_F(Reading, ByteTotalDoesNotWrapPastTwoGigabytes) {
    drives.drive('C').dir("HUGE");
    ASSERT_TRUE(drives.apply()) << drives.error();
    for (const char* name : {"ONE.IMG", "TWO.IMG"}) {
        // Sparse: 1.5 GB each without using the disk.
        std::filesystem::path host = drives.host('C', std::string("HUGE/") + name);
        { std::ofstream(host.string()); }
        std::filesystem::resize_file(host, 1500000000ull);
    }
    Read("C:\\HUGE");
    EXPECT_EQ(panes::pane[1].totalK, 3000000);
}

// The trailing spaces of "MY DISK   " are cut off. Drive D has no label and reads as <NONE>.
TEST_F(Reading, LabelWithoutTrailingSpacesOrNone) {
    drives.drive('C').label("MY DISK   ");
    drives.drive('D');
    ASSERT_TRUE(drives.apply()) << drives.error();
    Read("C:\\");
    EXPECT_EQ(panes::pane[1].label.view(), "MY DISK");
    EXPECT_EQ(PaneText(1, 1).substr(0, 33), scr::Centre("MY DISK", 38).substr(0, 33));
    // Drive D is read into side 2, which leaves side 1 and its label alone.
    Read("D:\\", 2);
    EXPECT_EQ(panes::pane[2].label.view(), "<NONE>");
}

TEST_F(Reading, FreeSpaceIsTheHostsOwnNotDossTwoGigabyteAnswer) {
    drives.drive('C').file("A.TXT", "a");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Read("C:\\");
    struct statvfs vs;
    ASSERT_EQ(statvfs(drives.host('C', "").c_str(), &vs), 0);
    // The product is taken in int64_t so that large block counts cannot overflow. Dividing by 1000
    // matches the K unit used for freeK.
    const int64_t hostK = int64_t(vs.f_bavail) * int64_t(vs.f_frsize) / 1000;
    // Other programs write to the same disk meanwhile.
    EXPECT_NEAR(double(panes::pane[1].freeK), double(hostK), 200000.0);
    int64_t dosBytes = 0;
    ASSERT_EQ(dos::FreeSpace('C', dosBytes), dos::Ok);
    EXPECT_LE(dosBytes, 2147483647); // what DOS programs are told
}

// For a 1457664-byte diskette, the 1000-byte file takes 1024 bytes of free space: (1457664 - 1024)
// / 1000 = 1456 K left. The dir total is 1000 / 1000 = 1 K.
TEST_F(Reading, FreeSpaceOfACapacityDriveAndTheStatusRow) {
    drives.diskette('A', 1457664).file("A.TXT", std::string(1000, 'a'));
    ASSERT_TRUE(drives.apply()) << drives.error();
    Read("A:\\");
    const panes::Pane& p = panes::pane[1];
    EXPECT_EQ(p.freeK, (1457664 - 1024) / 1000);
    EXPECT_EQ(p.totalK, 1);
    EXPECT_EQ(PaneText(1, 23), scr::Centre("dir:    1K  tag:    0K   left: 1456K", 38));
    EXPECT_TRUE(PaneAttr(1, 23, Slot(9)));
}

// A tag and a moved cursor are set, then B is deleted on the host. The second read must rebuild
// the list and clear the tags, tag totals and cursor.
TEST_F(Reading, ReadingAgainReleasesTheOldListAndResetsTags) {
    drives.drive('C').file("W/A").file("W/B");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Read("C:\\W");
    panes::pane[1][2].tagged = 1;
    panes::pane[1].cursor = 3;
    std::filesystem::remove(drives.host('C', "W/B"));
    Read("C:\\W");
    const panes::Pane& p = panes::pane[1];
    EXPECT_EQ(Names(p), (Names_t{"\"PARENT\"", "A"}));
    EXPECT_EQ(p.tagCount, 0);
    EXPECT_EQ(p.taggedK, 0);
    EXPECT_EQ(p.cursor, 1);
    EXPECT_EQ(p[2].tagged, 0);
}

// left is static so the captureless lambda can use it. Two allocations succeed and the rest return
// null. Each refusal is counted by the 2000 ms out-of-memory box, so the four entries give count 2
// and boxes 2.
TEST_F(Reading, RefusedRecordsShowTheOutOfMemoryBoxAndTheListKeepsTheRest) {
    drives.drive('C').file("W/A").file("W/B").file("W/C");
    ASSERT_TRUE(drives.apply()) << drives.error();
    static int left;
    left = 2;
    auto saved = panes::allocateEntry;
    panes::allocateEntry = []() -> std::unique_ptr<panes::FileEntry> {
        if (left-- <= 0) return nullptr;
        return std::make_unique<panes::FileEntry>();
    };
    int boxes = 0;
    console.onDelay = [&](con::HeadlessConsole& c, int ms) {
        if (ms == 2000 && c.Shows("Out of memory...")) ++boxes;
    };
    Read("C:\\W");
    // The hook is put back straight after the read, so later tests get the real allocator.
    panes::allocateEntry = saved;
    EXPECT_EQ(panes::pane[1].count, 2);
    EXPECT_EQ(boxes, 2);
    // The files are made without content, so the total is 0 K.
    EXPECT_EQ(panes::pane[1].totalK, 0);
}

// Before the re-read, side 2 lists parent, B, D and F, with the cursor on D at 3. A and C sort
// before D, so after the re-read D is at 5 and the cursor must follow it.
TEST_F(Reading, RereadOtherSideKeepsItsFileUnderTheHighlight) {
    drives.drive('C').file("L/X").file("R/B").file("R/D").file("R/F");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Read("C:\\R", 2);
    panes::pane[2].cursor = 3; // D
    Read("C:\\L", 1);
    drives.drive('C').file("R/A").file("R/C");
    panes::RereadOtherSide();
    // Re-reading the other side leaves side 1 active.
    EXPECT_EQ(panes::view.activeSide, 1);
    const panes::Pane& r = panes::pane[2];
    EXPECT_EQ(Names(r), (Names_t{"\"PARENT\"", "A", "B", "C", "D", "F"}));
    EXPECT_EQ(r.cursor, 5);
    EXPECT_EQ(r[r.cursor].name.view(), "D       ");
    // Redrawn without the bar: the row has the list colour.
    EXPECT_TRUE(PaneAttr(2, r.cursor - r.top + 3, Slot(6)));
}

// With descending size, LARGE (5000 bytes), MID (300) and SMALL (2) come after the directory SUB,
// which stays ahead of all files.
TEST_F(Reading, DescendingSizeDefaultListsTheLargestFileFirst) {
    drives.drive('C')
        .dir("W/SUB")
        .file("W/SMALL", "12")
        .file("W/LARGE", std::string(5000, 'l'))
        .file("W/MID", std::string(300, 'm'));
    ASSERT_TRUE(drives.apply()) << drives.error();
    panes::view.sortKey = panes::BySize;
    panes::view.sizeDateDescending = 1;
    Read("C:\\W");
    EXPECT_EQ(Names(panes::pane[1]), (Names_t{"\"PARENT\"", "SUB", "LARGE", "MID", "SMALL"}));
    // The user's invert brings the ascending order back, with the down arrow.
    panes::view.invertSort = 1;
    panes::ReverseFiles();
    EXPECT_EQ(Names(panes::pane[1]), (Names_t{"\"PARENT\"", "SUB", "SMALL", "MID", "LARGE"}));
    // Index 2 + 37 - 1 = 38 of the header row holds the sort arrow.
    EXPECT_EQ(console.Line(1)[2 + 37 - 1], '\x19');
}

// A final backslash is dropped except at a root. Changing to another drive's directory also makes
// that drive current. A missing directory gives false.
TEST(ChangeDirectory, DropsAFinalBackslashExceptAtTheRoot) {
    DriveFixture drives;
    drives.drive('C').dir("UTIL");
    drives.drive('D').dir("X");
    ASSERT_TRUE(drives.apply()) << drives.error();
    EXPECT_TRUE(panes::ChangeDirectory("C:\\UTIL\\"));
    std::string cur;
    dos::GetCurrentDir(0, cur);
    EXPECT_EQ(cur, "C:\\UTIL");
    EXPECT_TRUE(panes::ChangeDirectory("D:\\X"));
    EXPECT_EQ(dos::CurrentDrive(), 'D');
    EXPECT_TRUE(panes::ChangeDirectory("C:\\"));
    dos::GetCurrentDir(0, cur);
    EXPECT_EQ(cur, "C:\\");
    EXPECT_FALSE(panes::ChangeDirectory("C:\\NOSUCH"));
}
