// Replacement files on an image: the new data take the old file's place
// only at the close, in one write of its entry; given up or killed before,
// the old file stays whole.
#include "image.h"
#include "platform/dos/fat_engine.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>

using namespace dos;

namespace {

int WriteText(ImageFile& f, const std::string& s) {
    size_t n;
    return fat::Write(f, s.data(), s.size(), n);
}

} // namespace

TEST(ImageReplace, TakesThePlaceOnlyAtTheClose) {
    ImageDrives f;
    std::string a = f.format("a.img", 720);
    f.mtools("mcopy", a, {f.file("Old Long Name.txt", "old"), "::"});
    ASSERT_TRUE(f.map({{'A', a}})) << f.error();
    int64_t freeBefore;
    ASSERT_EQ(FreeSpace('A', freeBefore), Ok);

    std::shared_ptr<ImageFile> r;
    ASSERT_EQ(fat::CreateReplacement("A:\\OLDLON~1.TXT", AttrHidden, r), Ok);
    ASSERT_EQ(WriteText(*r, std::string(5000, 'n')), Ok);
    EXPECT_FALSE(fat::IsSameFile(*r, "A:\\OLDLON~1.TXT"));
    EXPECT_EQ(f.mtools("mtype", a, {"::OLDLON~1.TXT"}), "old"); // not yet
    ASSERT_EQ(fat::Close(*r), Ok);
    EXPECT_EQ(f.fsck(a), "");
    EXPECT_EQ(f.mtools("mtype", a, {"::OLDLON~1.TXT"}), std::string(5000, 'n'));
    std::string dir = f.mtools("mdir", a, {"-a", "::"});
    EXPECT_NE(dir.find("Old Long Name.txt"), std::string::npos) << dir; // the name stays
    uint8_t attr;
    ASSERT_EQ(GetAttr("A:\\OLDLON~1.TXT", attr), Ok);
    EXPECT_EQ(attr, AttrHidden | AttrArchive);

    // Given up: the file keeps what it had, the clusters come back.
    ASSERT_EQ(fat::CreateReplacement("A:\\OLDLON~1.TXT", 0, r), Ok);
    ASSERT_EQ(WriteText(*r, std::string(9000, 'x')), Ok);
    ASSERT_EQ(fat::Discard(*r), Ok);
    // A new name appears only at the close.
    ASSERT_EQ(fat::CreateReplacement("A:\\NEW.TXT", 0, r), Ok);
    ASSERT_EQ(WriteText(*r, "fresh"), Ok);
    EXPECT_EQ(Listing("A:\\NEW.TXT", 0).size(), 0u);
    ASSERT_EQ(fat::Close(*r), Ok);
    EXPECT_EQ(ReadAll("A:\\NEW.TXT"), "fresh");
    EXPECT_EQ(ReadAll("A:\\OLDLON~1.TXT"), std::string(5000, 'n'));
    EXPECT_EQ(f.fsck(a), "");
    int64_t freeAfter;
    ASSERT_EQ(FreeSpace('A', freeAfter), Ok);
    // Five clusters for the new 5000 bytes and one for NEW.TXT, less the old one.
    EXPECT_EQ(freeAfter, freeBefore - 5 * 1024);

    // Open files and paths that name one entry.
    File h;
    ASSERT_EQ(Open("A:\\NEW.TXT", OpenMode::Read, h), Ok);
    EXPECT_TRUE(fat::SameEntry("A:\\NEW.TXT", "A:\\.\\NEW.TXT"));
    EXPECT_FALSE(fat::SameEntry("A:\\NEW.TXT", "A:\\OLDLON~1.TXT"));
}

TEST(ImageReplace, KilledBeforeTheCloseLeavesTheOldFile) {
    ImageDrives f;
    std::string a = f.format("a.img", 720);
    f.mtools("mcopy", a, {f.file("keep.txt", std::string(20000, 'k')), "::KEEP.TXT"});
    ASSERT_TRUE(f.map({{'A', a}})) << f.error();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        std::shared_ptr<ImageFile> r;
        fat::CreateReplacement("A:\\KEEP.TXT", 0, r);
        WriteText(*r, std::string(300000, 'n'));
        // Another change writes the FAT with the new clusters in it.
        MakeDir("A:\\OTHER");
        if (write(ready[1], "x", 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(f.mtools("mtype", a, {"::KEEP.TXT"}), std::string(20000, 'k'));
    std::string report = f.fsck(a);
    EXPECT_NE(report.find("Reclaimed 293 unused clusters"), std::string::npos) << report;
}

// The same through the DOS calls the copy engine makes: a handle dropped
// without its close gives the replacement up, a closed one takes the place.
TEST(ImageReplace, DosCallsOnAnImageDrive) {
    ImageDrives f;
    std::string a = f.format("a.img", 720);
    f.mtools("mcopy", a, {f.file("keep.txt", "old"), "::KEEP.TXT"});
    ASSERT_TRUE(f.map({{'A', a}})) << f.error();
    {
        File r;
        ASSERT_EQ(CreateReplacement("A:\\KEEP.TXT", 0, r), Ok);
        size_t n;
        ASSERT_EQ(Write(r, "lost", 4, n), Ok);
    }
    EXPECT_EQ(ReadAll("A:\\KEEP.TXT"), "old");
    EXPECT_EQ(f.fsck(a), "");

    File in, out;
    ASSERT_EQ(Open("A:\\KEEP.TXT", OpenMode::Read, in), Ok);
    EXPECT_TRUE(IsSameFile(in, "A:\\KEEP.TXT"));
    EXPECT_FALSE(IsSameFile(in, "A:\\OTHER.TXT"));
    EXPECT_TRUE(SameEntry("A:\\KEEP.TXT", "A:\\.\\KEEP.TXT"));
    ASSERT_EQ(CreateReplacement("A:\\COPY.TXT", 0, out), Ok);
    bool done = true;
    ASSERT_EQ(CopyInKernel(in, out, done), Ok);
    EXPECT_FALSE(done); // the caller copies through its buffer
    size_t n;
    ASSERT_EQ(Write(out, "new", 3, n), Ok);
    ASSERT_EQ(out.close(), Ok);
    EXPECT_EQ(f.mtools("mtype", a, {"::COPY.TXT"}), "new");
    EXPECT_EQ(f.fsck(a), "");
}

// A tree removed by the directories the walk saw: a diskette changed in
// between stops it before anything on the new one is touched.
TEST(ImageTree, RemovesWhatTheWalkSawAndNothingElse) {
    ImageDrives f;
    std::string a = f.format("a.img", 1440);
    f.mtools("mmd", a, {"::Top Level", "::Top Level/inner"});
    f.mtools("mcopy", a, {f.file("x.txt", "x"), "::Top Level/inner/X.TXT"});
    f.mtools("mcopy", a, {f.file("y.txt", "y"), "::Top Level/Y.TXT"});
    ASSERT_TRUE(f.map({{'A', a}})) << f.error();
    fat::TreeDir parent, top, inner;
    std::string name;
    uint64_t id;
    ASSERT_EQ(fat::LocateTree("A:\\TOPLEV~1", parent, name, id), Ok);
    EXPECT_EQ(fat::LocateTree("A:\\TOPLEV~1\\Y.TXT", parent, name, id), ErrPathNotFound);
    ASSERT_EQ(fat::LocateTree("A:\\TOPLEV~1", parent, name, id), Ok);
    ASSERT_EQ(fat::OpenSubtree(parent, name, id, top), Ok);
    std::vector<fat::TreeItem> items;
    ASSERT_EQ(fat::ReadTree(top, items), Ok);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, "INNER");
    EXPECT_TRUE(items[0].isDir);
    EXPECT_EQ(items[1].name, "Y.TXT");
    EXPECT_EQ(fat::OpenSubtree(top, "INNER", items[1].id, inner), ErrPathNotFound);
    ASSERT_EQ(fat::OpenSubtree(top, "INNER", items[0].id, inner), Ok);
    EXPECT_EQ(fat::RemoveDirIn(top, "INNER", items[0].id), ErrAccessDenied); // not empty
    ASSERT_EQ(fat::DeleteIn(inner, "X.TXT"), Ok);
    ASSERT_EQ(fat::RemoveDirIn(top, "INNER", items[0].id), Ok);
    ASSERT_EQ(fat::DeleteIn(top, "Y.TXT"), Ok);
    EXPECT_EQ(f.fsck(a), "");

    // Another diskette with the same names: the walk's directories are gone.
    std::string other = f.format("other.img", 1440);
    f.mtools("mmd", other, {"::TOPLEV~1"});
    f.mtools("mcopy", other, {f.file("keep.txt", "keep"), "::TOPLEV~1/KEEP.TXT"});
    ASSERT_EQ(std::rename(other.c_str(), a.c_str()), 0);
    EXPECT_EQ(fat::DeleteIn(top, "KEEP.TXT"), ErrNotReady);
    EXPECT_EQ(fat::RemoveDirIn(parent, name, id), ErrNotReady);
    EXPECT_EQ(f.mtools("mtype", a, {"::TOPLEV~1/KEEP.TXT"}), "keep");
}
