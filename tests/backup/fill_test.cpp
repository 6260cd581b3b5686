// The multi-disk fill on real size-limited diskettes: the test plays the
// user, answering the boxes and changing the diskette in drive A between
// passes (the files of a full diskette are put on the shelf).
#include <filesystem>
#include <fstream>
#include <functional>

#include "panes/panes.h"
#include "utilities_fixture.h"

using namespace utilTest;
namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

class FillTest : public UtilityTest {
protected:
    void SetUp() override {
        UtilityTest::SetUp();
        panes::copyFailed = panes::fillMode = panes::scopeCancelled = 0;
    }

    // C:\SRC on the left (active), A:\ on the right.
    void ShowSourceAndDiskette() {
        ASSERT_TRUE(drives.apply());
        Show(1, "C:\\SRC");
        Show(2, "A:\\");
        panes::view.activeSide = 1;
        panes::LocateEntry(panes::pane[1][1].name, panes::pane[1][1].ext, true);
    }

    // The user: answers each box as it shows (once the typed-ahead keys are
    // used up) and notes what the screen showed.
    int tagOption = 2;
    bool offerAnswer = true;
    // Returns false to answer the disk-full box with Esc.
    std::function<bool()> changeDisk = [this] {
        Shelve();
        return true;
    };
    int offers = 0, diskBoxes = 0, optionBoxes = 0;
    bool sawDiskWriteError = false;
    std::vector<Names> disks; // what each full diskette held when it was taken out

    void PlayUser() {
        console.onInput = [this](con::HeadlessConsole& h) {
            if (h.Line(scr::promptRow).find("Disk write error") != std::string::npos)
                sawDiskWriteError = true;
            if (!h.ScriptDone()) return;
            if (h.Shows("Continue by FILLING multiple disks?")) {
                ++offers;
                h.Key(offerAnswer ? 'Y' : 'N');
            } else if (h.Shows("Current disk full.")) {
                ++diskBoxes;
                h.Key(changeDisk() ? 'y' : con::KeyEsc);
            } else if (h.Shows("FILL complete.  Select tag option:")) {
                ++optionBoxes;
                h.Key(uint16_t('0' + tagOption));
            }
        };
    }
    // Takes the diskette out of drive A and puts an empty one in.
    void Shelve() {
        const std::string shelf = drives.scratch("disk" + std::to_string(disks.size() + 1));
        fs::create_directories(shelf);
        disks.push_back(drives.hostNames('A'));
        for (const std::string& n : disks.back())
            fs::rename(drives.host('A', n), shelf + "/" + n);
    }
};

// 700K, 500K, 300K and 100K files onto diskettes with 713K free each.
void MakeExampleFiles(DriveFixture& d) {
    d.drive('C')
        .file("SRC/ONE.DAT", std::string(100000, '1'), LocalTime(1993, 1, 1, 1, 0))
        .file("SRC/SEVEN.DAT", std::string(700000, '7'), LocalTime(1993, 1, 1, 7, 0))
        .file("SRC/README.TXT", "not tagged", LocalTime(1993, 1, 1, 9, 0))
        .file("SRC/THREE.DAT", std::string(300000, '3'), LocalTime(1993, 1, 1, 3, 0))
        .file("SRC/FIVE.DAT", std::string(500000, '5'), LocalTime(1993, 1, 1, 5, 0));
    d.diskette('A', 713216); // 713K free in whole 512-byte units
}

TEST_F(FillTest, ExampleSpreadsLargestFirstOverThreeDiskettes) {
    for (int option : {1, 2, 3}) {
        SCOPED_TRACE(option);
        DriveFixture d;
        MakeExampleFiles(d);
        ASSERT_TRUE(d.apply());
        Show(1, "C:\\SRC");
        Show(2, "A:\\");
        panes::view.activeSide = 1;
        for (const char* n : {"ONE.DAT", "SEVEN.DAT", "THREE.DAT", "FIVE.DAT"})
            Tag(1, n);
        ASSERT_EQ(panes::pane[2].freeK, 713);
        ASSERT_TRUE(fileops::FillOffered());
        const Names before = Listed(1);
        panes::pane[1].cursor = static_cast<int16_t>(IndexOf(1, "README.TXT"));

        disks.clear();
        offers = diskBoxes = optionBoxes = 0;
        sawDiskWriteError = false;
        tagOption = option;
        changeDisk = [&] {
            const std::string shelf = d.scratch("disk" + std::to_string(disks.size() + 1));
            fs::create_directories(shelf);
            disks.push_back(d.hostNames('A'));
            for (const std::string& n : disks.back())
                fs::rename(d.host('A', n), shelf + "/" + n);
            return true;
        };
        PlayUser();
        fileops::CopyItem();

        disks.push_back(d.hostNames('A'));
        EXPECT_EQ(disks,
                  (std::vector<Names>{{"SEVEN.DAT"}, {"FIVE.DAT", "ONE.DAT"}, {"THREE.DAT"}}));
        EXPECT_EQ(d.read('C', "SRC/THREE.DAT"), d.read('A', "THREE.DAT"));
        EXPECT_EQ(offers, 1);
        EXPECT_EQ(diskBoxes, 2);
        EXPECT_EQ(optionBoxes, 1);
        EXPECT_FALSE(sawDiskWriteError);
        EXPECT_EQ(panes::fillMode, 0);

        // Tags as the option says, the list in its order, the highlight back.
        EXPECT_EQ(Listed(1), before);
        Names wantTagged;
        if (option != 3)
            for (const std::string& n : before)
                if (n != "README.TXT" && n != "\"PARENT\"") wantTagged.push_back(n);
        EXPECT_EQ(Tagged(1), wantTagged);
        EXPECT_EQ(panes::pane[1].tagCount, int(wantTagged.size()));
        EXPECT_EQ(panes::pane[1].cursor, IndexOf(1, "README.TXT"));
        for (int i = 1; i <= panes::pane[1].count; ++i)
            EXPECT_EQ(panes::pane[1][i].done, 0);
        // The right pane shows the last diskette.
        EXPECT_EQ(Listed(2), (Names{"THREE.DAT"}));
    }
}

TEST_F(FillTest, OfferBoxAndTagOptionBoxAsDrawn) {
    MakeExampleFiles(drives);
    ShowSourceAndDiskette();
    Tag(1, "SEVEN.DAT");
    Tag(1, "FIVE.DAT");
    std::vector<std::string> offerRows, optionRows;
    console.onInput = [&](con::HeadlessConsole& h) {
        if (!h.ScriptDone()) return;
        if (h.Shows("Continue by FILLING")) {
            for (int row = 8; row <= 11; ++row)
                offerRows.push_back(h.Line(row).substr(10, 59));
            EXPECT_EQ(h.AttrAt(11, 8), scr::colours[1]);
            h.Key(con::KeyEnter);
        } else if (h.Shows("Current disk full.")) {
            h.Key(con::KeyEsc);
        } else if (h.Shows("FILL complete.")) {
            for (int row = 8; row <= 13; ++row)
                optionRows.push_back(h.Line(row).substr(12, 55));
            h.Keys({con::KeyEsc, 'x', '3'});
        }
    };
    fileops::CopyItem();
    const std::string line57(57, '\xC4'), line53(53, '\xC4');
    EXPECT_EQ(offerRows, (std::vector<std::string>{
                             "\xDA" + line57 + "\xBF",
                             "\xB3  Marked files may exceed free space on target drive...  \xB3",
                             "\xB3       Continue by FILLING multiple disks?  [Y]/N        \xB3",
                             "\xC0" + line57 + "\xD9"}));
    EXPECT_EQ(optionRows, (std::vector<std::string>{
                              "\xDA" + line53 + "\xBF",
                              "\xB3    FILL complete.  Select tag option:               \xB3",
                              "\xB3      1 - Retain ALL original tags.                  \xB3",
                              "\xB3      2 - Tag files that were successfully COPIED.   \xB3",
                              "\xB3      3 - Tag files that were NOT COPIED.            \xB3",
                              "\xC0" + line53 + "\xD9"}));
    // Esc at the disk box ended the fill after SEVEN.DAT; Esc and x at the
    // options were passed over; option 3 leaves FIVE.DAT tagged.
    EXPECT_EQ(drives.hostNames('A'), (Names{"SEVEN.DAT"}));
    EXPECT_EQ(Tagged(1), (Names{"FIVE.DAT"}));
    EXPECT_TRUE(console.ScriptDone());
}

TEST_F(FillTest, DeclinedOfferRunsTheOrdinaryCopy) {
    MakeExampleFiles(drives);
    ShowSourceAndDiskette();
    Tag(1, "SEVEN.DAT");
    Tag(1, "FIVE.DAT");
    offerAnswer = false;
    panes::view.menuItem = 2; // the main loop's Copy item
    PlayUser();
    std::string scope;
    auto user = console.onInput;
    console.onInput = [&](con::HeadlessConsole& h) {
        user(h);
        if (h.Shows("To copy 2 files from C:\\SRC") && h.ScriptDone()) {
            scope = "asked";
            h.Key(con::KeyEsc);
        }
    };
    fileops::CopyItem();
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(scope, "asked");
    EXPECT_EQ(drives.hostNames('A'), Names{});
    EXPECT_EQ(Tagged(1), (Names{"FIVE.DAT", "SEVEN.DAT"}));
}

// A file that fails while being written (here it grew after the pane was
// read, so the free space looked enough): no disk-write-error question, the
// partial copy is removed, the file waits still tagged, and the next smaller
// file still goes onto the diskette.
TEST_F(FillTest, FileFailingOnAFullDisketteWaitsWithoutTheQuestion) {
    drives.drive('C')
        .file("SRC/GROWN.DAT", std::string(3000, 'g'))
        .file("SRC/SMALL.DAT", std::string(50, 's'));
    drives.diskette('A', 6 * 512);
    ShowSourceAndDiskette();
    std::ofstream(drives.host('C', "SRC/GROWN.DAT"), std::ios::app) << std::string(9000, 'g');
    Tag(1, "GROWN.DAT");
    Tag(1, "SMALL.DAT");
    ASSERT_TRUE(fileops::FillOffered());
    tagOption = 3;
    changeDisk = [] { return false; };
    PlayUser();
    fileops::CopyItem();
    EXPECT_FALSE(sawDiskWriteError);
    EXPECT_TRUE(WasShown("Target drive not ready..."));
    EXPECT_EQ(diskBoxes, 1);
    EXPECT_EQ(drives.hostNames('A'), (Names{"SMALL.DAT"})); // no partial GROWN.DAT
    EXPECT_EQ(Tagged(1), (Names{"GROWN.DAT"}));
}

// A write-protected diskette takes nothing; what was not copied is not
// counted as copied.
TEST_F(FillTest, WriteProtectedDisketteCopiesNothingAndMarksNothing) {
    drives.drive('C')
        .file("SRC/A.DAT", std::string(3000, 'a'))
        .file("SRC/B.DAT", std::string(2500, 'b'));
    drives.diskette('A', 4000, true);
    ShowSourceAndDiskette();
    Tag(1, "A.DAT");
    Tag(1, "B.DAT");
    ASSERT_TRUE(fileops::FillOffered());
    tagOption = 2; // tag the files that were copied: none
    changeDisk = [] { return false; };
    PlayUser();
    fileops::CopyItem();
    EXPECT_EQ(drives.hostNames('A'), Names{});
    EXPECT_EQ(diskBoxes, 1);
    EXPECT_EQ(Tagged(1), Names{});
}

TEST_F(FillTest, NoTagsAndAlmostFullDisketteGoesStraightToTheOptions) {
    drives.drive('C').file("SRC/A.DAT", "a");
    drives.diskette('A', 2048);
    ShowSourceAndDiskette();
    ASSERT_EQ(panes::pane[2].freeK, 2);
    ASSERT_TRUE(fileops::FillOffered());
    tagOption = 1;
    PlayUser();
    fileops::CopyItem();
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(diskBoxes, 0);
    EXPECT_EQ(optionBoxes, 1);
    EXPECT_EQ(drives.hostNames('A'), Names{});
    EXPECT_EQ(Tagged(1), Names{});
}

TEST_F(FillTest, OfferOnlyForDisketteTargetsThatLookTooSmall) {
    drives.drive('C').file("SRC/A.DAT", std::string(5000, 'a')).dir("DEST");
    drives.diskette('A', 100000);
    drives.diskette('B', 7000);
    ASSERT_TRUE(drives.apply());
    Show(1, "C:\\SRC");
    panes::view.activeSide = 1;
    Tag(1, "A.DAT");
    struct Case {
        const char* target;
        bool offered;
    } cases[] = {{"A:\\", false}, {"B:\\", true}, {"C:\\DEST", false}};
    for (const Case& c : cases) {
        Show(2, c.target);
        panes::view.activeSide = 1;
        EXPECT_EQ(fileops::FillOffered(), c.offered) << c.target;
    }
}

// The fill sorts by size for its passes and gives the pane back in the order
// the user had: unsorted (directory order), by name, and inverted.
TEST_F(FillTest, PaneKeepsItsOrder) {
    struct Case {
        const char* name;
        int16_t sortKey;
        bool invert;
    } cases[] = {{"unsorted", panes::Unsorted, false},
                 {"by name", panes::ByName, false},
                 {"by name, inverted", panes::ByName, true},
                 {"by size, inverted", panes::BySize, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriveFixture d;
        d.drive('C')
            .file("SRC/MIDDLE.DAT", std::string(2000, 'm'))
            .file("SRC/BIG.DAT", std::string(3000, 'b'))
            .file("SRC/SMALL.DAT", std::string(1000, 's'))
            .file("SRC/ZERO.DAT", "");
        d.diskette('A', 4000);
        ASSERT_TRUE(d.apply());
        panes::view.sortKey = c.sortKey;
        panes::view.invertSort = 0;
        Show(1, "C:\\SRC");
        Show(2, "A:\\");
        panes::view.activeSide = 1;
        if (c.invert) {
            panes::view.invertSort = 1;
            panes::ReverseFiles();
        }
        for (const char* n : {"MIDDLE.DAT", "BIG.DAT", "SMALL.DAT"})
            Tag(1, n);
        const Names before = Listed(1);
        tagOption = 1;
        changeDisk = [] { return false; };
        PlayUser();
        fileops::CopyItem();
        EXPECT_EQ(Listed(1), before);
        EXPECT_EQ(panes::view.sortKey, c.sortKey);
        EXPECT_EQ(Tagged(1).size(), 3u);
        // BIG.DAT went onto the diskette first, then nothing else fitted.
        EXPECT_EQ(d.hostNames('A'), (Names{"BIG.DAT"}));
    }
}

} // namespace
