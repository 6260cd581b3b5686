// ZMDELDIR against links named as the tree or on the way to it, a directory
// swapped for a link while the question waits, and memory running out: in
// every case, what is left on the host, outside files included.
#include "deldir/deldir.h"
#include "deldir/program_run.h"

#include <gtest/gtest.h>

namespace {

using e2e::Drives;
using e2e::MakeFile;
namespace fs = std::filesystem;

const std::string Question =
    "Enter \"YES\" if you're ABSOLUTELY SURE you want to delete this directory...\n\n"
    "Are you sure? ";

class DeldirSafety : public ::testing::Test {
protected:
    Drives drives;
    fs::path c = drives.Map('C');
    fs::path outside = drives.base() / "outside";

    void SetUp() override {
        MakeFile(outside / "precious.txt", 100);
        MakeFile(outside / "sub" / "deep.txt", 100);
    }
    void ExpectOutsideIntact() {
        EXPECT_TRUE(fs::exists(outside / "precious.txt"));
        EXPECT_TRUE(fs::exists(outside / "sub" / "deep.txt"));
    }
    e2e::Result Deldir(const std::string& arg, const std::string& input,
                       const e2e::Interaction& during = {}) {
        return e2e::Run(drives, "zmdeldir", {arg}, input, c, during);
    }
};

// A link named as the tree goes as a link; nothing behind it is counted or
// touched.
TEST_F(DeldirSafety, LinkNamedAsTheTreeIsRemovedAsALink) {
    fs::create_directory_symlink(outside, c / "lnk");
    e2e::Result r = Deldir("C:\\LNK", "YES\n");
    EXPECT_EQ(r.out, "Checking directory \"C:\\LNK\"..."
                     "Directory \"C:\\LNK\" has:\n"
                     "       0 files \n"
                     "       0 subdirectories\n"
                     "       0 bytes\n\n" +
                         Question + "\n\n\nC:\\LNK deleted.\n\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(c / "lnk")));
    ExpectOutsideIntact();
}

// A tree reached through a link is refused as a directory that does not
// exist, whether the link is the first step or a later one.
TEST_F(DeldirSafety, TreeReachedThroughALinkIsRefused) {
    fs::create_directory_symlink(outside, c / "lnk");
    fs::create_directories(c / "real");
    fs::create_directory_symlink(outside, c / "real" / "inner");
    for (std::string arg : {"C:\\LNK\\SUB", "C:\\REAL\\INNER\\SUB", "C:\\REAL\\INNER"}) {
        e2e::Result r = Deldir(arg, "YES\n");
        if (arg == "C:\\REAL\\INNER") {
            // Named itself, the link is the tree: it goes, its target stays.
            EXPECT_EQ(r.exitCode, 0) << arg;
            continue;
        }
        EXPECT_EQ(r.exitCode, 1) << arg;
        EXPECT_EQ(r.out, "Illegal directory: " + arg + "\n\n" + deldir::UsageText()) << arg;
    }
    EXPECT_TRUE(fs::is_symlink(c / "lnk"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(c / "real" / "inner")));
    ExpectOutsideIntact();
}

// While the question waits, a scanned subdirectory is moved away and a link
// to an outside directory put in its place: the deletion must not follow
// it, and the moved directory (no longer in the tree) keeps its files.
TEST_F(DeldirSafety, DirectorySwappedForALinkAfterTheScanIsNotFollowed) {
    fs::path junk = c / "junk";
    MakeFile(junk / "sub" / "deep.txt", 10);
    MakeFile(junk / "sub" / "precious.txt", 10);
    MakeFile(junk / "top.txt", 10);
    e2e::Interaction swap;
    swap.during = [&](pid_t, const fs::path& out, int in) {
        ASSERT_TRUE(e2e::WaitForOutput(out, "Are you sure? "));
        fs::rename(junk / "sub", c / "moved");
        fs::create_directory_symlink(outside, junk / "sub");
        ASSERT_EQ(::write(in, "YES\n", 4), 4);
    };
    e2e::Result r = Deldir("C:\\JUNK", "", swap);
    ExpectOutsideIntact();
    EXPECT_TRUE(fs::exists(c / "moved" / "deep.txt"));
    EXPECT_TRUE(fs::exists(c / "moved" / "precious.txt"));
    EXPECT_FALSE(fs::exists(junk / "top.txt"));
    EXPECT_NE(r.out.find("Error deleting C:\\JUNK\\SUB\\DEEP.TXT\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Error removing C:\\JUNK\\SUB\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Error removing C:\\JUNK\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.exitCode, 1);
}

// The named directory itself swapped for a link: the deletion stays with
// the directory that was scanned, now elsewhere, and touches neither it
// through its old name nor what the link shows.
TEST_F(DeldirSafety, NamedDirectorySwappedForALinkIsNotFollowed) {
    fs::path junk = c / "junk";
    MakeFile(junk / "a.txt", 10);
    e2e::Interaction swap;
    swap.during = [&](pid_t, const fs::path& out, int in) {
        ASSERT_TRUE(e2e::WaitForOutput(out, "Are you sure? "));
        fs::rename(junk, c / "moved");
        fs::create_directory_symlink(outside, junk);
        ASSERT_EQ(::write(in, "YES\n", 4), 4);
    };
    e2e::Result r = Deldir("C:\\JUNK", "", swap);
    ExpectOutsideIntact();
    EXPECT_TRUE(fs::is_symlink(junk));
    EXPECT_NE(r.out.find("Error removing C:\\JUNK\n"), std::string::npos) << r.out;
}

// Under a tightening memory limit the program either cannot start, or
// reports the whole tree, or says memory ran out, ends with 1 and deletes
// nothing; never a part of the tree.
TEST_F(DeldirSafety, MemoryRunningOutDeletesNothing) {
    fs::path junk = c / "junk";
    const int dirs = 30, files = 400;
    for (int i = 0; i < dirs; ++i) {
        fs::create_directories(junk / ("d" + std::to_string(i)));
        for (int f = 0; f < files; ++f)
            std::ofstream(junk / ("d" + std::to_string(i)) /
                          ("a-rather-long-file-name-" + std::to_string(f) + ".txt"));
    }
    const std::string fullReport =
        "Directory \"C:\\JUNK\" has:\n   12000 files \n      30 subdirectories";
    bool ranOut = false;
    for (rlim_t mb = 40; mb >= 4 && !ranOut; mb -= 2) {
        e2e::Interaction limit;
        limit.memoryLimit = mb << 20;
        // A whole report is answered YES only at the end; a partial one would
        // show in the counts.
        e2e::Result r = Deldir("C:\\JUNK", "NO\n", limit);
        if (r.out.find("Insufficient memory to run ZMDELDIR...\n\n") != std::string::npos) {
            ranOut = true;
            EXPECT_EQ(r.exitCode, 1) << mb;
            EXPECT_EQ(r.out.find("Directory \"C:"), std::string::npos) << mb;
        } else if (r.out.find("Checking directory") != std::string::npos) {
            ASSERT_NE(r.out.find(fullReport), std::string::npos) << mb << " MB:\n" << r.out;
        }
        size_t left = 0;
        for (auto it = fs::recursive_directory_iterator(junk);
             it != fs::recursive_directory_iterator(); ++it)
            left += it->is_regular_file();
        ASSERT_EQ(left, size_t(dirs * files)) << mb;
    }
    EXPECT_TRUE(ranOut);
}

} // namespace
