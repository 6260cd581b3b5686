// FileExists and ForgetTreeFile on real temporary drives.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "screen/screen.h"
#include "support/drives.h"

// FileExists is true for plain and read-only files and ignores letter case. It is false for a
// missing file, a missing directory or an unmapped drive.
TEST(FileExists, OpensFilesOnlyReadOnlyIncluded) {
    DriveFixture f;
    f.drive('C').file("WORK/A.TXT", "abc").file("WORK/RO.TXT", "x").dir("WORK/SUB");
    ASSERT_TRUE(f.apply());
    // Mode 0444 leaves the host file readable by everyone and writable by no one.
    chmod(f.host('C', "WORK/RO.TXT").c_str(), 0444);
    EXPECT_TRUE(scr::FileExists("C:\\WORK\\A.TXT"));
    EXPECT_TRUE(scr::FileExists("c:\\work\\a.txt"));
    EXPECT_TRUE(scr::FileExists("C:\\WORK\\RO.TXT")) << "a read-only file exists too";
    EXPECT_FALSE(scr::FileExists("C:\\WORK\\NONE.TXT"));
    EXPECT_FALSE(scr::FileExists("C:\\NOWHERE\\A.TXT"));
    EXPECT_FALSE(scr::FileExists("Q:\\A.TXT"));
}

// With workDir <NONE>, the list is ZMPATH.FIL at the drive's root. Otherwise it is ZMPATH plus the
// uppercased letter in workDir, so 'd' deletes ZMPATHD.FIL and leaves the C list.
TEST(ForgetTreeFile, DeletesTheDrivesListWhereTheWorkDirectorySays) {
    DriveFixture f;
    f.drive('C').file("ZM/ZMPATHD.FIL", "list").file("ZM/ZMPATHC.FIL", "keep");
    f.drive('D').file("ZMPATH.FIL", "list");
    ASSERT_TRUE(f.apply());
    scr::workDir = "<NONE>";
    scr::ForgetTreeFile('D');
    EXPECT_FALSE(f.exists('D', "ZMPATH.FIL"));
    scr::ForgetTreeFile('D'); // already gone: no error, nothing else touched
    scr::workDir = "C:\\ZM";
    scr::ForgetTreeFile('d');
    EXPECT_FALSE(f.exists('C', "ZM/ZMPATHD.FIL"));
    EXPECT_TRUE(f.exists('C', "ZM/ZMPATHC.FIL"));
    // workDir is shared state, so it is put back for the tests that follow.
    scr::workDir = "<NONE>";
}
