// Names resolved from the alias tables as they were last read: whatever
// happened to the host in between, a known name reaches its own entry or
// nothing, and changes made by others are still seen.
#include "listing.h"
#include "support/drives.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace dos;

namespace {

std::string Content(const std::string& path) {
    File f;
    if (Open(path, OpenMode::Read, f) != Ok) return "<none>";
    char buf[64];
    size_t got = 0;
    Read(f, buf, sizeof buf, got);
    return std::string(buf, got);
}

} // namespace

// The directory on the way is renamed and another one takes its name: the
// known path now leads into the newcomer, as a fresh look would.
TEST(Resolve, ADirectoryReplacedOnTheWayIsFollowedByItsName) {
    DriveFixture f;
    f.drive('C').file("W/A.TXT", "old").file("W/B.TXT", "old b");
    ASSERT_TRUE(f.apply());
    EXPECT_EQ(Content("C:\\W\\A.TXT"), "old");
    std::filesystem::rename(f.host('C', "W"), f.host('C', "MOVED"));
    EXPECT_EQ(Delete("C:\\W\\B.TXT"), ErrPathNotFound);
    EXPECT_TRUE(f.exists('C', "MOVED/B.TXT"));
    f.drive('C').file("W/A.TXT", "new");
    EXPECT_EQ(Content("C:\\W\\A.TXT"), "new");
    EXPECT_EQ(Delete("C:\\W\\A.TXT"), Ok);
    EXPECT_EQ(Content("C:\\MOVED\\A.TXT"), "old");
}

// A run of deletions does not look at the directory, yet an entry another
// program adds meanwhile is listed and reachable, and a deleted entry's
// alias is not handed on.
TEST(Resolve, DeletionsStillSeeWhatOthersAdd) {
    DriveFixture f;
    f.drive('C').file("W/zebra document.txt", "doc").file("W/X.TXT", "x");
    ASSERT_TRUE(f.apply());
    EXPECT_EQ(Names("C:\\W\\*.*", 0), (std::vector<std::string>{"X.TXT", "ZEBRAD~1.TXT"}));
    EXPECT_EQ(Delete("C:\\W\\ZEBRAD~1.TXT"), Ok);
    f.drive('C').file("W/zebra dance.txt", "dance");
    EXPECT_EQ(Delete("C:\\W\\X.TXT"), Ok);
    EXPECT_EQ(Names("C:\\W\\*.*", 0), (std::vector<std::string>{"ZEBRAD~2.TXT"}));
    EXPECT_EQ(Content("C:\\W\\ZEBRAD~2.TXT"), "dance");
    EXPECT_EQ(Delete("C:\\W\\ZEBRAD~1.TXT"), ErrFileNotFound);
}

// Removing a directory and making one of the same name: the new one is
// reached, with names of its own.
TEST(Resolve, ADirectoryRemovedAndMadeAgainIsReached) {
    DriveFixture f;
    f.drive('C').file("W/D/OLD.TXT", "old");
    ASSERT_TRUE(f.apply());
    EXPECT_EQ(Content("C:\\W\\D\\OLD.TXT"), "old");
    EXPECT_EQ(Delete("C:\\W\\D\\OLD.TXT"), Ok);
    EXPECT_EQ(RemoveDir("C:\\W\\D"), Ok);
    EXPECT_EQ(MakeDir("C:\\W\\D"), Ok);
    File h;
    ASSERT_EQ(Create("C:\\W\\D\\NEW.TXT", 0, h), Ok);
    size_t w;
    Write(h, "new", 3, w);
    h.close();
    EXPECT_EQ(Content("C:\\W\\D\\NEW.TXT"), "new");
    EXPECT_EQ(f.read('C', "W/D/new.txt"), "new"); // the old host name comes back
    EXPECT_EQ(Content("C:\\W\\D\\OLD.TXT"), "<none>");
}
