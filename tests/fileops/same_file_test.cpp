// Copies, moves and backups where the target is the source under another
// name (a linked directory, a link, a hard link) or shares only the source's
// alias: what is left on the host afterwards.
#include <sys/stat.h>
#include <unistd.h>

#include "core/core.h"
#include "fileops/fileops.h"
#include "fixture.h"

using namespace opsTest;

namespace {

enum class Way { LinkedDirectory, LinkBack, HardLink };

struct SameFileCase {
    const char* name;
    Way way;
};

class SameFile : public Ops, public ::testing::WithParamInterface<SameFileCase> {
protected:
    // C:\SRC\A.TXT and C:\DST, joined as the case says. Returns the DOS
    // directory to copy into.
    std::string Build() {
        drives.drive('C').file("SRC/A.TXT", "the only copy").dir("DST");
        std::string into = "C:\\DST";
        switch (GetParam().way) {
        case Way::LinkedDirectory:
            // The source directory, seen again as a subdirectory of the target.
            drives.drive('C').link("DST/LNKDIR", drives.host('C', "SRC"));
            into = "C:\\DST\\LNKDIR";
            break;
        case Way::LinkBack:
            drives.drive('C').link("DST/A.TXT", drives.host('C', "SRC/A.TXT"));
            break;
        case Way::HardLink:
            EXPECT_EQ(::link(drives.host('C', "SRC/A.TXT").c_str(),
                             drives.host('C', "DST/A.TXT").c_str()),
                      0);
            break;
        }
        EXPECT_TRUE(drives.apply()) << drives.error();
        return into;
    }
};

TEST_P(SameFile, CopyIsRefusedAndTheSourceKeepsItsBytes) {
    const std::string into = Build();
    Show(2, into);
    Show(1, "C:\\SRC");
    Cursor(1, "A.TXT");
    console.Key(con::KeyEnter); // Copy ... to <into>?  [Y]/N
    panes::view.menuItem = 2;
    EXPECT_FALSE(fileops::CopyCommand().copied);
    EXPECT_TRUE(Saw("A file may not be copied onto ifself")) << SeenDump();
    EXPECT_EQ(drives.read('C', "SRC/A.TXT"), "the only copy");
}

TEST_P(SameFile, BackupIsRefusedAndTheSourceKeepsItsBytes) {
    const std::string into = Build();
    Show(2, into);
    Show(1, "C:\\SRC");
    Tag(1, "A.TXT");
    // Older than the source, so that Backup would copy.
    panes::pane[1][Find(1, "A.TXT")].stamp += 1u << 16;
    console.Key(con::KeyEnter); // Backup ... ?
    fileops::BackupCommand();
    EXPECT_EQ(drives.read('C', "SRC/A.TXT"), "the only copy");
}

INSTANTIATE_TEST_SUITE_P(Ways, SameFile,
                         ::testing::Values(SameFileCase{"LinkedDirectory", Way::LinkedDirectory},
                                           SameFileCase{"LinkBack", Way::LinkBack},
                                           SameFileCase{"HardLink", Way::HardLink}),
                         [](const auto& info) { return std::string(info.param.name); });

// Move across drives is a copy, then a delete of what was copied: with the
// target a hard link of the source on another drive, the copy is refused
// and the source is not deleted.
TEST_F(Ops, MoveAcrossDrivesOntoTheSameFileKeepsIt) {
    drives.drive('C').file("A.TXT", "the only copy");
    drives.drive('D').dir("DST");
    ASSERT_TRUE(drives.apply()) << drives.error();
    ASSERT_EQ(::link(drives.host('C', "A.TXT").c_str(), drives.host('D', "DST/A.TXT").c_str()), 0);
    Show(2, "D:\\DST");
    Show(1, "C:\\");
    Cursor(1, "A.TXT");
    // COPY, then DELETE?  Yes; Copy ... to D:\DST?  Yes; then the delete's
    // own question, which must not come.
    console.Keys({con::KeyEnter, con::KeyEnter, 'y'});
    core::MoveCommand();
    EXPECT_TRUE(Saw("A file may not be copied onto ifself")) << SeenDump();
    EXPECT_EQ(drives.read('C', "A.TXT"), "the only copy");
    EXPECT_EQ(drives.read('D', "DST/A.TXT"), "the only copy");
}

// One alias, two files: longfilename_one.txt in the source and
// longfilename_two.txt in the target are both LONGFI~1.TXT. Every way of
// putting the first into the target makes longfilename_one.txt there and
// leaves longfilename_two.txt as it was.
class AliasClash : public Ops {
protected:
    void Build() {
        drives.drive('C')
            .file("SRC/longfilename_one.txt", "one")
            .file("DST/longfilename_two.txt", "two");
        ASSERT_TRUE(drives.apply()) << drives.error();
        Show(2, "C:\\DST");
        Show(1, "C:\\SRC");
        ASSERT_NE(Find(2, "LONGFI~1.TXT"), 0);
        Cursor(1, "LONGFI~1.TXT");
    }
    void ExpectBoth() {
        EXPECT_EQ(drives.read('C', "DST/longfilename_two.txt"), "two");
        EXPECT_EQ(drives.read('C', "DST/longfilename_one.txt"), "one");
    }
};

TEST_F(AliasClash, CopyNamesTheTargetByTheHostName) {
    Build();
    console.Key(con::KeyEnter);
    panes::view.menuItem = 2;
    EXPECT_TRUE(fileops::CopyCommand().copied);
    ExpectBoth();
    // The copy was given its own alias in the target and the source's
    // attributes, and the other file kept its own.
    EXPECT_NE(Find(2, "LONGFI~2.TXT"), 0);
    EXPECT_EQ(Attr("C:\\DST\\LONGFI~1.TXT"), 0x20);
    EXPECT_EQ(drives.hostNames('C', "DST"),
              (std::vector<std::string>{"longfilename_one.txt", "longfilename_two.txt"}));
}

TEST_F(AliasClash, MoveNamesTheTargetByTheHostName) {
    Build();
    console.Key(con::KeyEnter); // MOVE ... ?  [Y]/N
    core::MoveCommand();
    ExpectBoth();
    EXPECT_FALSE(drives.exists('C', "SRC/longfilename_one.txt"));
}

TEST_F(AliasClash, BackupNamesTheTargetByTheHostName) {
    Build();
    Tag(1, "LONGFI~1.TXT");
    console.Key(con::KeyEnter);
    fileops::BackupCommand();
    ExpectBoth();
}

} // namespace
