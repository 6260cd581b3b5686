// Copying on real drives: what a copy carries over, long host names, the
// full diskette and the new disk, write protection, failures part-way, the
// copy onto itself and Alt-C.
#include "fileops/fileops.h"
#include "fixture.h"

using namespace opsTest;

namespace {

class Copy : public Ops {
protected:
    // As the main loop runs the Copy item.
    fileops::CopyResult CopyItem() {
        // Setting the menu item before the call matters because CopyCommand runs the scope
        // question and prompts for this item.
        panes::view.menuItem = 2;
        return fileops::CopyCommand();
    }
};

TEST_F(Copy, CurrentFileCarriesStampAndAttributesPlusArchive) {
    const std::time_t when = LocalTime(1993, 6, 14, 9, 30, 10);
    drives.drive('C')
        .file("SRC/DATA.BIN", std::string(100000, 'x'), when)
        .attrib("SRC/DATA.BIN", std::string("0x02\0", 5))
        .dir("DST");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(2, "C:\\DST");
    Show(1, "C:\\SRC");
    Cursor(1, "DATA.BIN");
    // The source is read-only as well as hidden.
    ASSERT_EQ(dos::SetAttr("C:\\SRC\\DATA.BIN", 0x03), dos::Ok);
    // The pane entry is brought in line with the new attribute, so the command sees the file as
    // read-only and hidden, as the disk reports it.
    panes::pane[1][panes::pane[1].cursor].attr = 0x03;

    // A single Enter takes the default [Y]; a current file gets no scope question.
    console.Key(con::KeyEnter); // Copy ... to C:\DST?  [Y]/N
    fileops::CopyResult r = CopyItem();

    EXPECT_TRUE(r.copied);
    EXPECT_TRUE(Saw("Copy C:\\SRC\\DATA.BIN to C:\\DST?  [Y]/N")) << SeenDump();
    EXPECT_EQ(drives.read('C', "DST/DATA.BIN"), std::string(100000, 'x'));
    // The source's 0x03 with the archive bit 0x20 added gives 0x23.
    EXPECT_EQ(Attr("C:\\DST\\DATA.BIN"), 0x23);
    // The expected stamp is the one the source pane entry holds, so the copy must carry the stamp
    // over rather than take the time of copying.
    EXPECT_EQ(Stamp("C:\\DST\\DATA.BIN"), panes::pane[1][panes::pane[1].cursor].stamp);
    // The other pane was read again and lists the copy.
    EXPECT_NE(Find(2, "DATA.BIN"), 0);
}

TEST_F(Copy, TaggedFilesKeepLongHostNamesAndTags) {
    drives.drive('C')
        .file("SRC/My Report.pdf", "report")
        .file("SRC/notes.txt", "notes")
        .file("SRC/SKIP.TXT", "skip")
        .dir("DST");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(2, "C:\\DST");
    Show(1, "C:\\SRC");
    // The pane lists the short name of "My Report.pdf", so tagging goes by that name while the
    // copy below must keep the long host name.
    Tag(1, "MYREPO~1.PDF");
    Tag(1, "NOTES.TXT");

    console.Keys({con::KeyEnter, con::KeyEnter}); // scope: tagged; yes to the question
    EXPECT_TRUE(CopyItem().copied);

    EXPECT_TRUE(Saw("To copy 2 files from C:\\SRC")) << SeenDump();
    EXPECT_TRUE(Saw("Copy 2 files from C:\\SRC to C:\\DST?  [Y]/N")) << SeenDump();
    // Only the two tagged files arrive, under their long host names; SKIP.TXT stays behind.
    EXPECT_EQ(drives.hostNames('C', "DST"),
              (std::vector<std::string>{"My Report.pdf", "notes.txt"}));
    EXPECT_EQ(drives.read('C', "DST/My Report.pdf"), "report");
    // Copying leaves the source tags in place: both files are still tagged afterwards.
    EXPECT_EQ(panes::pane[1].tagCount, 2);
    EXPECT_TRUE(panes::pane[1][Find(1, "NOTES.TXT")].tagged);
}

TEST_F(Copy, FullDisketteAsksForANewDiskAndStartsTheFileAgain) {
    // BIG.DAT at 30000 bytes cannot fit on the 20480-byte diskette set up next, while SMALL.DAT
    // can.
    drives.drive('C').file("BIG.DAT", std::string(30000, 'b')).file("SMALL.DAT", "s");
    drives.diskette('A', 20480);
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(2, "A:\\");
    Show(1, "C:\\");
    Tag(1, "BIG.DAT");
    Tag(1, "SMALL.DAT");

    int questions = 0;
    bool partialGone = false;
    // The hook runs at each wait for input; Record keeps the screen text for Saw, and the check
    // waits until both scripted Enters are used so it fires only at the write-error question.
    console.onInput = [&](con::HeadlessConsole& c) {
        Record();
        if (c.FindRow("Disk write error: Do you wish to insert a new disk and continue?  [Y]/N") &&
            c.ScriptLeft() == 0) {
            ++questions;
            // The partial copy is gone before the question; then a bigger disk goes in.
            partialGone = !drives.exists('A', "big.dat") && !drives.exists('A', "BIG.DAT");
            // The new disk is the same drive spec with a capacity well above 30000 bytes, swapped
            // in before the answer Y.
            dos::DriveSpec bigger = *dos::Drive('A');
            bigger.capacity = 1457664;
            ASSERT_TRUE(dos::ChangeDrive(bigger));
            c.Type("Y");
        }
    };
    console.Keys({con::KeyEnter, con::KeyEnter});
    EXPECT_TRUE(CopyItem().copied);

    // One question only: after the new disk SMALL.DAT fits without another.
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(partialGone);
    // The whole of BIG.DAT is on the new disk, so the copy started the file again instead of
    // carrying on from where it stopped.
    EXPECT_EQ(drives.read('A', "BIG.DAT"), std::string(30000, 'b'));
    EXPECT_EQ(drives.read('A', "SMALL.DAT"), "s");
}

TEST_F(Copy, FullDisketteAnsweredNoLeavesNoPartialFileAndStopsTheSet) {
    drives.drive('C')
        .file("A1.DAT", "first")
        .file("B2.DAT", std::string(30000, 'b'))
        .file("C3.DAT", "third");
    drives.diskette('A', 20480);
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(2, "A:\\");
    Show(1, "C:\\");
    Tag(1, "A1.DAT");
    Tag(1, "B2.DAT");
    Tag(1, "C3.DAT");

    // The 'N' answers the write-error question for B2.DAT.
    console.Keys({con::KeyEnter, con::KeyEnter, 'N'});
    EXPECT_FALSE(CopyItem().copied);

    EXPECT_TRUE(Saw("Disk write error")) << SeenDump();
    EXPECT_TRUE(Saw("Target drive not ready...")) << SeenDump();
    EXPECT_EQ(panes::copyFailed, 1);
    // A1.DAT got through before the failure, B2.DAT left no partial file and C3.DAT was never
    // tried.
    EXPECT_EQ(drives.hostNames('A'), (std::vector<std::string>{"A1.DAT"}));
}

TEST_F(Copy, WriteProtectedDisketteCopiesNothing) {
    drives.drive('C').file("F.TXT", "f");
    drives.diskette('A', 1457664, /*readOnly=*/true);
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(2, "A:\\");
    Show(1, "C:\\");
    Cursor(1, "F.TXT");

    console.Key(con::KeyEnter);
    EXPECT_FALSE(CopyItem().copied);

    EXPECT_TRUE(Saw("Target drive not ready...")) << SeenDump();
    EXPECT_TRUE(drives.hostNames('A').empty());
    // A failed copy also sounds at least one tone.
    EXPECT_FALSE(console.tones.empty());
}

TEST_F(Copy, FailureOnTheSecondTaggedFileSkipsTheRest) {
    drives.drive('C')
        .file("SRC/A.TXT", "a")
        .file("SRC/B.TXT", "new b")
        .file("SRC/C.TXT", "c")
        .file("DST/B.TXT", "old b");
    ASSERT_TRUE(drives.apply()) << drives.error();
    // The read-only target makes the overwrite of B.TXT fail after A.TXT has been copied.
    ASSERT_EQ(dos::SetAttr("C:\\DST\\B.TXT", 0x01), dos::Ok); // read-only target
    Show(2, "C:\\DST");
    Show(1, "C:\\SRC");
    for (const char* f : {"A.TXT", "B.TXT", "C.TXT"})
        Tag(1, f);

    console.Keys({con::KeyEnter, con::KeyEnter});
    EXPECT_FALSE(CopyItem().copied);

    EXPECT_TRUE(Saw("Target drive not ready...")) << SeenDump();
    EXPECT_EQ(drives.read('C', "DST/A.TXT"), "a");
    EXPECT_EQ(drives.read('C', "DST/B.TXT"), "old b");
    // C.TXT was skipped after the failure on B.TXT.
    EXPECT_FALSE(drives.exists('C', "DST/c.txt"));
}

TEST_F(Copy, OntoItselfIsRefused) {
    drives.drive('C').file("W/F.TXT", "keep me");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W"); // right pane not in use: the destination is asked at once
    Cursor(1, "F.TXT");

    // The destination is tried with and without a trailing backslash, and both forms must be
    // refused.
    for (const char* typed : {"c:\\w", "c:\\w\\"}) {
        seen.clear();
        console.Type(typed);
        console.Keys({con::KeyEnter, con::KeyEnter});
        EXPECT_FALSE(CopyItem().copied) << typed;
        EXPECT_TRUE(Saw("Destination Path:")) << SeenDump();
        EXPECT_TRUE(Saw("A file may not be copied onto ifself")) << SeenDump();
        EXPECT_EQ(drives.read('C', "W/F.TXT"), "keep me");
        // Clearing pane 2 and making pane 1 active again puts the next round back in the same
        // state, so the destination is asked again.
        panes::pane[2].path = "";
        Activate(1);
    }
}

TEST_F(Copy, OverlappingDrivesDoNotCopyAFileOntoItself) {
    drives.drive('C').file("HOME/F.TXT", "keep me");
    ASSERT_TRUE(drives.apply()) << drives.error();
    // D: is C:\HOME under another name.
    std::vector<dos::DriveSpec> specs = {*dos::Drive('C')};
    dos::DriveSpec d;
    d.letter = 'D';
    // D: gets C:\HOME's host directory as its root, so D:\F.TXT and C:\HOME\F.TXT are one host
    // file even though their DOS paths differ.
    d.root = drives.host('C', "HOME");
    specs.push_back(d);
    std::string error;
    ASSERT_TRUE(dos::UseDrives(specs, "", error)) << error;
    Show(2, "D:\\");
    Show(1, "C:\\HOME");
    Cursor(1, "F.TXT");

    // Enter accepts the copy to D:\; the refusal has to come from the host file being the same,
    // because the paths alone differ.
    console.Key(con::KeyEnter);
    EXPECT_FALSE(CopyItem().copied);
    EXPECT_EQ(drives.read('C', "HOME/F.TXT"), "keep me");
}

TEST_F(Copy, DirectoryAsCurrentEntryIsNotCopied) {
    drives.drive('C').dir("W/SUB").dir("D");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(2, "C:\\D");
    Show(1, "C:\\W");
    Cursor(1, "SUB");
    // No keys are scripted: the directory is refused before any question.
    CopyItem();
    EXPECT_TRUE(Saw("Can't copy a directory...")) << SeenDump();
    EXPECT_TRUE(drives.hostNames('C', "D").empty());
}

TEST_F(Copy, ZeroLengthFileCopiesWithItsStamp) {
    drives.drive('C').file("S/EMPTY", "", LocalTime(1999, 12, 31, 23, 58)).dir("T");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(2, "C:\\T");
    Show(1, "C:\\S");
    Cursor(1, "EMPTY");
    console.Key(con::KeyEnter);
    EXPECT_TRUE(CopyItem().copied);
    EXPECT_EQ(drives.read('C', "T/EMPTY"), "");
    EXPECT_EQ(Stamp("C:\\T\\EMPTY"), Stamp("C:\\S\\EMPTY"));
}

TEST_F(Copy, NoToTheOtherPaneAsksForADestination) {
    drives.drive('C').file("S/F.TXT", "f").dir("OTHER").dir("ELSE");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(2, "C:\\OTHER");
    Show(1, "C:\\S");
    Cursor(1, "F.TXT");
    console.Key('N');
    console.Type("c:\\else ");
    console.Keys({con::KeyEnter, con::KeyEnter});
    EXPECT_TRUE(CopyItem().copied);
    EXPECT_EQ(drives.read('C', "ELSE/F.TXT"), "f");
    // After the copy the other pane shows the typed destination.
    EXPECT_EQ(panes::pane[2].path.view(), "C:\\ELSE");
    EXPECT_NE(Find(2, "F.TXT"), 0);
}

TEST_F(Copy, NewNameIsCleanedAndGetsArchiveOnly) {
    drives.drive('C').file("W/README", "text", LocalTime(1990, 1, 1, 12, 0));
    ASSERT_TRUE(drives.apply()) << drives.error();
    ASSERT_EQ(dos::SetAttr("C:\\W\\README", 0x03), dos::Ok);
    Show(1, "C:\\W");
    Cursor(1, "README");

    // The '*' has to be dropped, which leaves newfile.txt.
    console.Type("new*file.txt");
    console.Key(con::KeyEnter);
    fileops::CopyToNewName();

    EXPECT_TRUE(Saw("New name to copy README to:")) << SeenDump();
    EXPECT_EQ(drives.read('C', "W/newfile.txt"), "text");
    // The new copy gets the archive bit 0x20 alone, not the source's 0x03.
    EXPECT_EQ(Attr("C:\\W\\NEWFILE.TXT"), 0x20);
    // Unlike a copy to another directory, a copy to a new name does not keep the source stamp.
    EXPECT_NE(Stamp("C:\\W\\NEWFILE.TXT"), Stamp("C:\\W\\README"));
}

TEST_F(Copy, NewNameThatExistsIsRefused) {
    drives.drive('C').file("W/README", "text").file("W/OTHER", "other");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W");
    Cursor(1, "README");
    // "other" matches the existing OTHER, so the name counts as taken.
    console.Type("other");
    console.Key(con::KeyEnter);
    fileops::CopyToNewName();
    EXPECT_TRUE(Saw("Filename exists... not copied!")) << SeenDump();
    EXPECT_EQ(drives.read('C', "W/OTHER"), "other");
}

} // namespace
