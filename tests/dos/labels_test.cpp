// Volume labels written back to the drive map, the DOS version and the
// program search.
#include "listing.h"
#include "support/drives.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace dos;

// Reads the whole map file so the test can compare its exact text after the label calls have
// rewritten it.
static std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(Labels, SetAndDeleteRewriteTheMapFile) {
    DriveFixture f;
    f.drive('C');
    f.drive('D').label("OLD"); // as the map file says
    std::string map = f.scratch("drives");
    // The map opens with a comment line and gives only D a label; the expected text below keeps
    // the comment, writes C's new label line above its root line and drops D's label line.
    std::ofstream(map) << "# mine\n[C]\nroot = " << f.root('C') << "\n[D]\nroot = " << f.root('D')
                       << "\nlabel = OLD\n";
    ASSERT_TRUE(f.apply(map));
    std::string l;
    EXPECT_EQ(GetLabel('C', l), ErrNoMoreFiles);
    // The label is stored upper-cased, so "my disk" reads back as "MY DISK"; before this, C had no
    // label and GetLabel reported ErrNoMoreFiles.
    EXPECT_EQ(SetLabel('C', "my disk"), Ok);
    EXPECT_EQ(GetLabel('C', l), Ok);
    EXPECT_EQ(l, "MY DISK");
    EXPECT_EQ(DeleteLabel('D'), Ok);
    EXPECT_EQ(GetLabel('D', l), ErrNoMoreFiles);
    EXPECT_EQ(Slurp(map), "# mine\n[C]\nlabel = MY DISK\nroot = " + f.root('C') +
                              "\n[D]\nroot = " + f.root('D') + "\n");
    EXPECT_EQ(Names("C:\\*.*", AttrVolume), std::vector<std::string>{"MY DISK"});
    // A label with a wildcard is refused, deleting a label already gone gives ErrFileNotFound, and
    // an unmapped letter gives ErrInvalidDrive.
    EXPECT_EQ(SetLabel('C', "BAD*NAME"), ErrAccessDenied);
    EXPECT_EQ(DeleteLabel('D'), ErrFileNotFound);
    EXPECT_EQ(SetLabel('Q', "X"), ErrInvalidDrive);
}

TEST(Labels, MapFileIsCreatedWhenThereWasNone) {
    DriveFixture f;
    f.drive('C');
    std::string map = f.scratch("config/zelmar/drives");
    // No map file exists before SetLabel; afterwards ParseDriveMap reads one drive from it, C,
    // with its root and the new label.
    ASSERT_TRUE(f.apply(map));
    EXPECT_EQ(SetLabel('C', "NEW"), Ok);
    std::vector<DriveSpec> d;
    std::string err;
    ASSERT_TRUE(ParseDriveMap(Slurp(map), d, err)) << err;
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].root, f.root('C'));
    EXPECT_EQ(d[0].label, "NEW");
}

TEST(System, VersionFollowsZmdosver) {
    // The minor part is read as two digits: "3.30" and "3.3" both give 3 << 8 | 30 = 0x31E, "2.11"
    // gives 0x20B; an empty or unreadable value gives 0x500.
    const std::pair<const char*, uint16_t> cases[] = {
        {"", 0x500}, {"3.30", 0x31E}, {"2.11", 0x20B}, {"3.3", 0x31E}, {"junk", 0x500}};
    for (const auto& [v, want] : cases) {
        setenv("ZMDOSVER", v, 1);
        EXPECT_EQ(Version(), want) << v;
    }
    unsetenv("ZMDOSVER");
    setenv("ZmTestVar", "value", 1);
    EXPECT_EQ(GetEnv("ZMTESTVAR"), "value");
    unsetenv("ZmTestVar");
}

TEST(System, FindOnPathFindsHostProgramsUnderDosNames) {
    DriveFixture f;
    f.drive('C')
        .file("WORK/ZMPATH.CFG", "D:\\\n")
        .file("BIN/xcopy", "#!/bin/sh\n")
        .file("BIN/notexec");
    chmod(f.host('C', "BIN/xcopy").c_str(), 0755);
    ASSERT_TRUE(f.apply());
    ASSERT_EQ(ChangeDir("C:\\WORK"), Ok);
    std::string old = getenv("PATH") ? getenv("PATH") : "";
    // ZMPATH.CFG is found in the current directory C:\WORK; XCOPY.EXE matches the executable host
    // file xcopy and comes back as C:\BIN\XCOPY with no extension; notexec, lacking the exec bit,
    // is not found.
    setenv("PATH", (f.host('C', "BIN") + ":/nonexistent").c_str(), 1);
    std::string full;
    EXPECT_TRUE(FindOnPath("ZMPATH.CFG", full));
    EXPECT_EQ(full, "C:\\WORK\\ZMPATH.CFG");
    EXPECT_TRUE(FindOnPath("XCOPY.EXE", full));
    EXPECT_EQ(full, "C:\\BIN\\XCOPY");
    EXPECT_FALSE(FindOnPath("NOTEXEC.EXE", full));
    EXPECT_FALSE(FindOnPath("MISSING.COM", full));
    setenv("PATH", old.c_str(), 1);
}
