// Trees removed through the DOS layer's directory handles on a diskette
// image, as ZMDELDIR and Delete remove them: the image stays clean for the
// host's own FAT tools and nothing beside the tree is touched.
#include "deldir/program_run.h"
#include "image.h"

#include <gtest/gtest.h>

using namespace dos;

namespace {

// Empties `dir` depth first, as the deletion walks do.
int Empty(const DirHandle& dir) {
    std::vector<TreeEntry> entries;
    if (int rc = ReadTree(dir, entries); rc != Ok) return rc;
    for (const TreeEntry& e : entries) {
        if (!e.isDir) {
            if (int rc = DeleteIn(dir, e.hostName); rc != Ok) return rc;
            continue;
        }
        DirHandle sub;
        if (int rc = OpenSubtree(dir, e.hostName, e.id, sub); rc != Ok) return rc;
        if (int rc = Empty(sub); rc != Ok) return rc;
        if (int rc = RemoveDirIn(dir, e.hostName, e.id); rc != Ok) return rc;
    }
    return Ok;
}

} // namespace

TEST(ImageTreeHandles, RemoveATreeOnADisketteImage) {
    ImageDrives f;
    std::string a = f.format("a.img", 1440);
    f.mtools("mmd", a, {"::Top Level", "::Top Level/inner", "::KEEP"});
    f.mtools("mcopy", a, {f.file("x.txt", "x"), "::Top Level/inner/X.TXT"});
    f.mtools("mcopy", a, {f.file("y.txt", "y"), "::Top Level/Y.TXT"});
    f.mtools("mcopy", a, {f.file("k.txt", "k"), "::KEEP/K.TXT"});
    f.mtools("mattrib", a, {"+r", "::Top Level/Y.TXT"});
    ASSERT_TRUE(f.map({{'A', a}})) << f.error();

    TreeTop top;
    EXPECT_EQ(LocateTree("A:\\TOPLEV~1\\Y.TXT", top), ErrPathNotFound); // no directory
    ASSERT_EQ(LocateTree("A:\\TOPLEV~1", top), Ok);
    EXPECT_FALSE(top.isLink);
    DirHandle tree;
    ASSERT_EQ(OpenSubtree(top, tree), Ok);
    std::vector<TreeEntry> entries;
    ASSERT_EQ(ReadTree(tree, entries), Ok);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "INNER");
    EXPECT_EQ(entries[1].attr & AttrReadOnly, AttrReadOnly);
    EXPECT_EQ(RemoveTreeTop(top), ErrAccessDenied); // not empty yet
    ASSERT_EQ(Empty(tree), Ok);
    ASSERT_EQ(RemoveTreeTop(top), Ok);

    EXPECT_EQ(f.fsck(a), "");
    std::string dir = f.mtools("mdir", a, {"-a", "::"});
    EXPECT_EQ(dir.find("Top Level"), std::string::npos) << dir;
    EXPECT_EQ(f.mtools("mtype", a, {"::KEEP/K.TXT"}), "k");
}

// The program itself, as a user runs it with C: current.
TEST(ImageTreeHandles, ZmdeldirDeletesATreeOnADisketteImage) {
    ImageDrives f;
    std::string a = f.format("a.img", 1440);
    f.mtools("mmd", a, {"::Top Level", "::Top Level/inner", "::KEEP"});
    f.mtools("mcopy", a, {f.file("x.txt", "x"), "::Top Level/inner/X.TXT"});
    f.mtools("mcopy", a, {f.file("k.txt", "k"), "::KEEP/K.TXT"});

    e2e::Drives drives;
    e2e::fs::path c = drives.Map('C');
    e2e::WriteText(drives.MapFile(), e2e::ReadAll(drives.MapFile()) + "[A]\nimage = " + a + "\n");
    e2e::Result r = e2e::Run(drives, "zmdeldir", {"A:\\TOPLEV~1"}, "YES\n", c);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("A:\\TOPLEV~1 deleted."), std::string::npos) << r.out;
    EXPECT_EQ(f.fsck(a), "");
    std::string dir = f.mtools("mdir", a, {"-a", "::"});
    EXPECT_EQ(dir.find("Top Level"), std::string::npos) << dir;
    EXPECT_EQ(f.mtools("mtype", a, {"::KEEP/K.TXT"}), "k");
}
