// Drive map, current drives and directories, paths confined to their drive.
#include "listing.h"
#include "support/drives.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace dos;

// Lines starting with "#" or ";" are skipped. "[a:]" is read as drive A, and blanks around keys
// and values are dropped. The label is upper-cased, and A counts as removable without a removable
// key.
TEST(DriveMap, ParsesSectionsAndOptions) {
    std::vector<DriveSpec> d;
    std::string err;
    ASSERT_TRUE(ParseDriveMap("# comment\n; other\n[C]\nroot = /srv/c\nlabel = Work Disk\n"
                              "[a:]\n root=/srv/a \ncapacity = 1457664\nreadonly = yes\n"
                              "[D]\nroot=/srv/d\nremovable=yes\ncluster=1024\n",
                              d, err))
        << err;
    // Three sections give three specs, in the order they appear in the text.
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].letter, 'C');
    EXPECT_EQ(d[0].root, "/srv/c");
    EXPECT_TRUE(d[0].hasLabel);
    EXPECT_EQ(d[0].label, "WORK DISK");
    EXPECT_FALSE(d[0].removable);
    EXPECT_EQ(d[1].letter, 'A');
    EXPECT_TRUE(d[1].removable); // diskette by default
    EXPECT_TRUE(d[1].readOnly);
    EXPECT_EQ(d[1].capacity, 1457664);
    EXPECT_TRUE(d[2].removable);
    EXPECT_EQ(d[2].cluster, 1024u);
}

TEST(DriveMap, MalformedMapNamesTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"root = /x\n", "drive map line 1: key outside a [drive] section"},
        {"[C]\nroot = /x\n\nflavour = mint\n", "drive map line 4: unknown key: flavour"},
        {"[C]\nroot /x\n", "drive map line 2: expected key = value: root /x"},
        {"[CD]\nroot = /x\n", "drive map line 1: not a drive letter: [CD]"},
        {"[C\n", "drive map line 1: section not closed: [C"},
        {"[C]\nroot = /x\n[c]\nroot = /y\n", "drive map line 3: drive C: given twice"},
        {"[C]\nroot = relative\n", "drive map line 2: root must be an absolute path: relative"},
        {"[C]\nroot = /x\nreadonly = maybe\n", "drive map line 3: readonly must be yes or no"},
        {"[C]\nroot = /x\ncapacity = 1.4M\n",
         "drive map line 3: capacity must be a number of bytes"},
        {"[C]\nroot = /x\nlabel = TWELVE CHARS\n",
         "drive map line 3: label longer than 11 characters"},
        {"# c\n[C]\nlabel = X\n", "drive map line 2: drive C: has no root"},
        // Bytes from the map are shown escaped, never sent to the terminal.
        {"[C]\nroot = /x\nlabel = A\x1B[2J\n",
         "drive map line 3: label holds a control character: A\\x1B[2J"},
        {"[C]\nroot /x\x07\\\n", "drive map line 2: expected key = value: root /x\\x07\\\\"},
    };
    for (const auto& [text, message] : cases) {
        std::vector<DriveSpec> d;
        std::string err;
        EXPECT_FALSE(ParseDriveMap(text, d, err)) << text;
        EXPECT_EQ(err, message);
        // A failed parse leaves the output vector empty, with none of the drives before the bad
        // line kept.
        EXPECT_TRUE(d.empty());
    }
}

// The missing root is not a parse error; it is found only when the map is applied, and the message
// names the drive and the host path.
TEST(DriveMap, RootThatDoesNotExistIsReported) {
    DriveFixture f;
    f.drive('C');
    f.map('E', f.scratch("missing"));
    EXPECT_FALSE(f.apply());
    EXPECT_EQ(f.error(), "drive E: root " + f.scratch("missing") + " does not exist");
}

// The map file replaces the drive set, so C, which the file does not name, is gone. A parse error
// gets the map's path in front of the line message.
TEST(DriveMap, InitialiseReadsTheFileNamedByZmdrives) {
    DriveFixture f;
    f.drive('C').dir("HOME");
    std::string map = f.scratch("drives");
    std::ofstream(map) << "[G]\nroot = " << f.root('C') << "\nlabel = FROMFILE\n";
    setenv("ZMDRIVES", map.c_str(), 1);
    std::string err;
    EXPECT_TRUE(Initialise(err)) << err;
    ASSERT_NE(Drive('G'), nullptr);
    EXPECT_EQ(Drive('G')->label, "FROMFILE");
    EXPECT_EQ(Drive('C'), nullptr);
    std::ofstream(map) << "[G]\nroot = " << f.root('C') << "\nbogus\n";
    EXPECT_FALSE(Initialise(err));
    EXPECT_EQ(err, map + ": drive map line 3: expected key = value: bogus");
    // ZMDRIVES is cleared so that later tests in the process do not read this map.
    unsetenv("ZMDRIVES");
}

// Each case fails before parsing starts, with the reason after the path. The empty file is the
// exception: it is read, and then fails because it names no drive.
TEST(DriveMap, ZmdrivesThatIsNoMapFileIsAOneLineError) {
    DriveFixture f;
    f.drive('C');
    std::string empty = f.scratch("empty"), big = f.scratch("big");
    std::ofstream{empty};
    // Everything after the root is one comment line, but it pushes the file past the 64 KB read
    // limit.
    std::ofstream(big) << "[C]\nroot = " << f.root('C') << "\n" << std::string(70000, '#') << "\n";
    const std::pair<std::string, std::string> cases[] = {
        {"/dev/zero", "cannot read drive map /dev/zero: it is not a regular file"},
        {f.root('C'), "cannot read drive map " + f.root('C') + ": it is a directory"},
        {empty, empty + ": the drive map names no drive"},
        {big, "cannot read drive map " + big + ": larger than 64 KB"},
        {f.scratch("none"), "cannot read drive map " + f.scratch("none") +
                                ": No such file or directory"},
    };
    for (const auto& [map, message] : cases) {
        setenv("ZMDRIVES", map.c_str(), 1);
        std::string err;
        EXPECT_FALSE(Initialise(err)) << map;
        EXPECT_EQ(err, message);
    }
    unsetenv("ZMDRIVES");
}

// The programs' own files go to a private work drive that every map gets,
// unless it maps Z itself; searches of the fixed drives leave it out.
TEST(DriveMap, InitialiseAddsTheWorkDrive) {
    // With no Z in the map, the work drive's root is "zelmar" under XDG_STATE_HOME. It is created
    // with owner-only permissions 0700, counted as removable, and takes new files through a Z:
    // path.
    DriveFixture f;
    f.drive('C');
    std::string map = f.scratch("drives");
    std::ofstream(map) << "[C]\nroot = " << f.root('C') << "\n";
    setenv("ZMDRIVES", map.c_str(), 1);
    setenv("XDG_STATE_HOME", f.scratch("state").c_str(), 1);
    std::string err;
    ASSERT_TRUE(Initialise(err)) << err;
    ASSERT_NE(Drive(WorkDrive), nullptr);
    EXPECT_EQ(Drive(WorkDrive)->root, f.scratch("state") + "/zelmar");
    EXPECT_TRUE(DriveRemovable(WorkDrive));
    struct stat st;
    ASSERT_EQ(stat((f.scratch("state") + "/zelmar").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    File out;
    ASSERT_EQ(Create("Z:\\ZMPATHC.FIL", 0, out), Ok);
    out.close();

    // Once the map names Z itself, its root is used as given, and the drive is fixed rather than
    // removable.
    std::ofstream(map) << "[C]\nroot = " << f.root('C') << "\n[Z]\nroot = " << f.root('C') << "\n";
    ASSERT_TRUE(Initialise(err)) << err;
    EXPECT_EQ(Drive(WorkDrive)->root, f.root('C'));
    EXPECT_FALSE(DriveRemovable(WorkDrive));
    unsetenv("ZMDRIVES");
    unsetenv("XDG_STATE_HOME");
}

// With only C mapped, LastDrive still reports 5. D below that is invalid, and both SetCurrentDrive
// and GetCurrentDir refuse an unmapped letter.
TEST(Drives, LastDriveAndInvalidLetters) {
    DriveFixture f;
    f.drive('C');
    ASSERT_TRUE(f.apply());
    EXPECT_EQ(LastDrive(), 5); // at least E
    EXPECT_FALSE(DriveValid('D'));
    EXPECT_EQ(SetCurrentDrive('D'), ErrInvalidDrive);
    std::string s;
    EXPECT_EQ(GetCurrentDir('Q', s), ErrInvalidDrive);
    DriveFixture g;
    g.drive('C');
    g.diskette('A', 1457664);
    g.drive('H');
    ASSERT_TRUE(g.apply());
    // The highest mapped letter, H, sets LastDrive to 8; diskette A is removable and C is not.
    EXPECT_EQ(LastDrive(), 8);
    EXPECT_TRUE(DriveRemovable('A'));
    EXPECT_FALSE(DriveRemovable('C'));
}

// Each drive keeps its own current directory. "D:DATA" moves D's directory without changing the
// current drive, and the host working directory follows whichever drive is current.
TEST(Drives, EachDriveKeepsItsCurrentDirectoryAndTheHostFollows) {
    DriveFixture f;
    f.drive('C').dir("WORK/SUB");
    f.drive('D').dir("DATA");
    ASSERT_TRUE(f.apply());
    EXPECT_EQ(CurrentDrive(), 'C');
    EXPECT_EQ(ChangeDir("work\\sub"), Ok);
    EXPECT_EQ(ChangeDir("D:DATA"), Ok); // D's directory; C stays current
    std::string p;
    EXPECT_EQ(GetCurrentDir(0, p), Ok);
    EXPECT_EQ(p, "C:\\WORK\\SUB");
    EXPECT_EQ(GetCurrentDir('D', p), Ok);
    EXPECT_EQ(p, "D:\\DATA");
    char cwd[4096];
    EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), f.host('C', "WORK/SUB"));
    EXPECT_EQ(SetCurrentDrive('D'), Ok);
    EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), f.host('D', "DATA"));
    // Passing true also makes C the current drive again.
    EXPECT_EQ(ChangeDir("C:\\WORK", true), Ok);
    EXPECT_EQ(CurrentDrive(), 'C');
    EXPECT_EQ(ChangeDir("NOPE"), ErrPathNotFound);
    EXPECT_EQ(ChangeDir("Q:\\"), ErrInvalidDrive);
}

// ".." stops at the root in ChangeDir, FullPath and HostPath, so no DOS path reaches a host
// directory above the drive's root.
TEST(Drives, DotDotNeverLeavesTheDrive) {
    DriveFixture f;
    f.drive('C').dir("A/B").file("TOP.TXT");
    ASSERT_TRUE(f.apply());
    EXPECT_EQ(ChangeDir("C:\\A\\B"), Ok);
    EXPECT_EQ(ChangeDir("..\\..\\..\\..\\.."), Ok);
    std::string p;
    GetCurrentDir(0, p);
    EXPECT_EQ(p, "C:\\");
    EXPECT_EQ(FullPath("C:..\\..\\x", p), Ok);
    EXPECT_EQ(p, "C:\\X");
    std::string host;
    EXPECT_EQ(HostPath("C:\\..\\..\\TOP.TXT", host), Ok);
    EXPECT_EQ(host, f.host('C', "TOP.TXT"));
    // The root has no "." and ".." entries.
    EXPECT_EQ(Names("C:\\*.*", 0x10), (std::vector<std::string>{"A", "TOP.TXT"}));
}

// A current directory of 63 characters is accepted, but one of 66 is refused even though it exists
// on the host; the current directory stays as it was.
TEST(Drives, TooLongPathCannotBeMadeCurrent) {
    DriveFixture f;
    // 7 levels of 8 characters: "\DIRNAME1...\DIRNAME7" is 63 characters.
    std::string deep = "DIRNAME1/DIRNAME2/DIRNAME3/DIRNAME4/DIRNAME5/DIRNAME6/DIRNAME7";
    f.drive('C').dir(deep + "/AB").dir(deep + "/ABC");
    ASSERT_TRUE(f.apply());
    std::string dos = "C:\\" + deep;
    for (char& c : dos)
        if (c == '/') c = '\\';
    EXPECT_EQ(ChangeDir(dos), Ok);
    EXPECT_EQ(ChangeDir(dos + "\\AB"), ErrPathNotFound); // 66 characters
    std::string p;
    GetCurrentDir(0, p);
    EXPECT_EQ(p, dos);
    // MakeDir has no current-directory limit, so it creates an entry below the deep path anyway.
    EXPECT_EQ(MakeDir(dos + "\\NEW"), Ok); // exists, but cannot be current
    EXPECT_EQ(ChangeDir("C:\\"), Ok);
}

// The specs list D first, yet C becomes current because the host working directory lies under C's
// root. The empty second argument names no map file.
TEST(Drives, StartsWhereTheHostWorkingDirectoryIs) {
    DriveFixture f;
    f.drive('C').dir("Projects/long named dir");
    f.drive('D');
    ASSERT_EQ(chdir(f.host('C', "Projects/long named dir").c_str()), 0);
    std::vector<DriveSpec> specs(2);
    specs[0].letter = 'D';
    specs[0].root = f.root('D');
    specs[1].letter = 'C';
    specs[1].root = f.root('C');
    std::string err;
    ASSERT_TRUE(UseDrives(specs, "", err)) << err;
    EXPECT_EQ(CurrentDrive(), 'C');
    std::string p;
    GetCurrentDir(0, p);
    // "Projects" fits eight characters and is only upper-cased; the long name with spaces gets the
    // alias LONGNA~1.
    EXPECT_EQ(p, "C:\\PROJECTS\\LONGNA~1");
    std::string dos;
    EXPECT_TRUE(DosPathOf(f.host('C', "Projects/long named dir"), dos));
    EXPECT_EQ(dos, "C:\\PROJECTS\\LONGNA~1");
    // A host path under no mapped root has no DOS path.
    EXPECT_FALSE(DosPathOf("/definitely/not/mapped", dos));
}

// E is mapped at the host's root. Its PROC and SYS directories neither appear in listings nor can
// be entered, while an ordinary directory such as TMP is listed.
TEST(Drives, PseudoFileSystemsAreNeverListed) {
    DriveFixture f;
    f.drive('C');
    f.map('E', "/");
    ASSERT_TRUE(f.apply());
    auto names = Names("E:\\*.*", AttrAnyFile);
    for (const char* pseudo : {"PROC", "SYS"}) {
        EXPECT_EQ(std::find(names.begin(), names.end(), pseudo), names.end()) << pseudo;
        std::string d = std::string("E:\\") + pseudo;
        EXPECT_EQ(ChangeDir(d), ErrPathNotFound) << pseudo;
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "TMP"), names.end());
}

// Space on a capacity drive is counted in whole clusters. The 1-byte ONE.TXT takes one 1024-byte
// cluster and the 1025-byte TWO.TXT takes two, leaving 10240 - 3072 = 7168. On C, free space never
// exceeds 2147483647.
TEST(Drives, FreeSpaceIsCappedAndCountsClustersOnCapacityDrives) {
    DriveFixture f;
    f.drive('C');
    f.diskette('A', 10240, false, 1024)
        .file("ONE.TXT", std::string(1, 'x'))
        .file("SUB/TWO.TXT", std::string(1025, 'y'));
    ASSERT_TRUE(f.apply());
    int64_t free = 0, total = 0;
    EXPECT_EQ(FreeSpace('A', free), Ok);
    EXPECT_EQ(free, 10240 - 1024 - 2048);
    EXPECT_EQ(TotalSpace('A', total), Ok);
    EXPECT_EQ(total, 10240);
    EXPECT_EQ(FreeSpace('C', free), Ok);
    EXPECT_GT(free, 0);
    EXPECT_LE(free, 2147483647);
    EXPECT_EQ(FreeSpace('Q', free), ErrInvalidDrive);
}
