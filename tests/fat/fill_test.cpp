// The multi-disk fill onto real diskette images: the test plays the user,
// answering the boxes and changing the diskette in drive A (the full image
// goes on the shelf and a freshly formatted one takes its place) between
// passes; then the host's FAT tools check every diskette.
#include "backup/utilities_fixture.h"
#include "image.h"

#include <cstdio>

using namespace utilTest;

namespace {

class ImageFill : public UtilityTest {
protected:
    void SetUp() override {
        UtilityTest::SetUp();
        panes::copyFailed = panes::fillMode = panes::scopeCancelled = 0;
    }
};

} // namespace

TEST_F(ImageFill, ExampleSpreadsOverThreeDisketteImages) {
    ImageDrives images;
    drives.drive('C')
        .file("SRC/ONE.DAT", std::string(100000, '1'), LocalTime(1993, 1, 1, 1, 0))
        .file("SRC/SEVEN.DAT", std::string(700000, '7'), LocalTime(1993, 1, 1, 7, 0))
        .file("SRC/README.TXT", "not tagged", LocalTime(1993, 1, 1, 9, 0))
        .file("SRC/THREE.DAT", std::string(300000, '3'), LocalTime(1993, 1, 1, 3, 0))
        .file("SRC/FIVE.DAT", std::string(500000, '5'), LocalTime(1993, 1, 1, 5, 0));
    const std::string a = images.format("a.img", 720);
    dos::DriveSpec c, diskette;
    c.letter = 'C';
    c.root = drives.root('C');
    diskette.letter = 'A';
    diskette.image = a;
    diskette.removable = true;
    std::string error;
    ASSERT_EQ(chdir(c.root.c_str()), 0);
    ASSERT_TRUE(dos::UseDrives({c, diskette}, "", error)) << error;

    Show(1, "C:\\SRC");
    Show(2, "A:\\");
    panes::view.activeSide = 1;
    for (const char* n : {"ONE.DAT", "SEVEN.DAT", "THREE.DAT", "FIVE.DAT"})
        Tag(1, n);
    ASSERT_EQ(panes::pane[2].freeK, 730); // 713 clusters of 1024 bytes on a fresh 720K diskette
    ASSERT_TRUE(fileops::FillOffered());

    std::vector<std::string> shelf;
    int diskBoxes = 0;
    bool sawDiskWriteError = false;
    console.onInput = [&](con::HeadlessConsole& h) {
        if (h.Line(scr::promptRow).find("Disk write error") != std::string::npos)
            sawDiskWriteError = true;
        if (!h.ScriptDone()) return;
        if (h.Shows("Continue by FILLING multiple disks?")) {
            h.Key('Y');
        } else if (h.Shows("Current disk full.")) {
            ++diskBoxes;
            shelf.push_back(images.path("disk" + std::to_string(shelf.size() + 1) + ".img"));
            std::rename(a.c_str(), shelf.back().c_str());
            images.format("a.img", 720);
            h.Key('y');
        } else if (h.Shows("FILL complete.  Select tag option:")) {
            h.Key('2');
        }
    };
    fileops::CopyItem();
    shelf.push_back(a);

    EXPECT_EQ(diskBoxes, 2);
    EXPECT_FALSE(sawDiskWriteError);
    ASSERT_EQ(shelf.size(), 3u);
    const std::vector<std::vector<std::string>> want = {
        {"SEVEN    DAT"}, {"FIVE     DAT", "ONE      DAT"}, {"THREE    DAT"}};
    for (size_t i = 0; i < shelf.size(); ++i) {
        SCOPED_TRACE(shelf[i]);
        EXPECT_EQ(images.fsck(shelf[i]), "");
        std::string dir = images.mtools("mdir", shelf[i], {"::"});
        for (const std::string& n : want[i])
            EXPECT_NE(dir.find(n), std::string::npos) << dir;
        EXPECT_NE(dir.find("1993-01-01"), std::string::npos) << dir; // the sources' dates
    }
    EXPECT_EQ(images.mtools("mtype", shelf[1], {"::FIVE.DAT"}), std::string(500000, '5'));
    EXPECT_EQ(images.mtools("mtype", shelf[2], {"::THREE.DAT"}), std::string(300000, '3'));
    EXPECT_EQ(images.mtools("mattrib", shelf[2], {"::THREE.DAT"}), "  A          ::/THREE.DAT\n");
}

// CopyOneFile's disk-write-error question: the user puts another diskette
// in (another image takes the file's place) while the question waits.
TEST_F(ImageFill, FullDisketteImageIsChangedWhileTheQuestionWaits) {
    ImageDrives images;
    drives.drive('C').file("BIG.DAT", std::string(400000, 'b')).file("SMALL.DAT", "s");
    const std::string a = images.format("a.img", 360);
    const std::string bigger = images.format("bigger.img", 1440, "-n BIGGER");
    dos::DriveSpec c, diskette;
    c.letter = 'C';
    c.root = drives.root('C');
    diskette.letter = 'A';
    diskette.image = a;
    diskette.removable = true;
    std::string error;
    ASSERT_EQ(chdir(c.root.c_str()), 0);
    ASSERT_TRUE(dos::UseDrives({c, diskette}, "", error)) << error;
    Show(2, "A:\\");
    Show(1, "C:\\");
    Tag(1, "BIG.DAT");
    Tag(1, "SMALL.DAT");

    int questions = 0;
    console.onInput = [&](con::HeadlessConsole& h) {
        if (!h.ScriptDone()) return;
        if (h.Shows("Continue by FILLING multiple disks?")) {
            h.Key('N'); // a plain copy
        } else if (h.Shows("Disk write error: Do you wish to insert a new disk and continue?")) {
            ++questions;
            ASSERT_EQ(std::rename(a.c_str(), images.path("full.img").c_str()), 0);
            ASSERT_EQ(std::rename(bigger.c_str(), a.c_str()), 0);
            h.Type("Y");
        } else {
            h.Key(con::KeyEnter); // the scope: tagged files; yes to the copy
        }
    };
    fileops::CopyItem();

    EXPECT_EQ(questions, 1);
    EXPECT_EQ(images.fsck(a), "");
    EXPECT_EQ(images.mtools("mtype", a, {"::BIG.DAT"}), std::string(400000, 'b'));
    EXPECT_EQ(images.mtools("mtype", a, {"::SMALL.DAT"}), "s");
    // The part of the file on the full diskette went again.
    EXPECT_EQ(images.fsck(images.path("full.img")), "");
    EXPECT_EQ(images.mtools("mdir", images.path("full.img"), {"-b", "::"}), "");
}

// A link put in place of the image later leads nowhere: the drive is not
// ready, and the file the link points to is not touched.
TEST(ImageSafety, ALinkSwappedInForTheImageIsNotFollowed) {
    ImageDrives f;
    std::string a = f.format("a.img", 720);
    std::string elsewhere = f.format("elsewhere.img", 720);
    ASSERT_TRUE(f.map({{'A', a}})) << f.error();
    ASSERT_EQ(WriteAll("A:\\ONE.TXT", "one"), dos::Ok);
    std::string before = ImageDrives::run("md5sum < " + ImageDrives::Quote(elsewhere));
    ASSERT_EQ(std::rename(a.c_str(), f.path("shelf.img").c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), a.c_str()), 0);
    EXPECT_EQ(WriteAll("A:\\TWO.TXT", "two"), dos::ErrNotReady);
    EXPECT_EQ(dos::MakeDir("A:\\DIR"), dos::ErrNotReady);
    EXPECT_EQ(ImageDrives::run("md5sum < " + ImageDrives::Quote(elsewhere)), before);
}
