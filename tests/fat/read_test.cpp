// Image drives seen as a PC sees them: what mtools wrote (long names,
// attributes, times, directories, the label) through the DOS calls, and
// images that cannot be used reported with their reason.
#include "image.h"
#include "support/drives.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

using namespace dos;

// The image is built and filled only with mtools before it is mapped, so every expectation below
// checks how the DOS calls read a file system that they did not write.
TEST(ImageRead, ShowsWhatTheHostToolsWrote) {
    ImageDrives f;
    // A 1440 KB diskette whose label DISK ONE is set by the formatter; it later lists as an entry
    // of its own with attribute 08.
    std::string a = f.format("a.img", 1440, "-n 'DISK ONE'");
    std::string readme = f.file("readme.txt", "hello\r\n");
    std::string report = f.file("My Long Report.txt", std::string(3000, 'r'));
    std::time_t when = LocalTime(1994, 6, 15, 13, 42, 10);
    struct timeval tv[2] = {{when, 0}, {when, 0}};
    // utimes sets both host times of readme.txt to 13:42:10 on 1994-06-15, and mcopy -m carries
    // the modification time into the image; PackTime later packs the same instant for the
    // comparison.
    utimes(readme.c_str(), tv);
    f.mtools("mcopy", a, {"-m", readme, report, "::"});
    f.mtools("mmd", a, {"::Docs and Notes"});
    f.mtools("mcopy", a, {readme, "::Docs and Notes/inner.txt"});
    // README.TXT gets hidden and read-only on top of archive, so it lists as 23 (0x20 | 0x02 |
    // 0x01) and drops out of the listing with mask 0.
    f.mtools("mattrib", a, {"+h", "+r", "::readme.txt"});
    ASSERT_TRUE(f.map({{'A', a}})) << f.error();

    // Each string is the short name, the attribute in two hex digits and the size; the long names
    // come back only as their ~1 short aliases.
    EXPECT_EQ(Listing("A:\\*.*", AttrAnyFile),
              (std::vector<std::string>{"DISK ONE 08 0", "README.TXT 23 7", "MYLONG~1.TXT 20 3000",
                                        "DOCSAN~1 10 0"}));
    // Hidden needs its bit in the mask; the label only its own.
    EXPECT_EQ(Listing("A:\\*.*", 0), (std::vector<std::string>{"MYLONG~1.TXT 20 3000"}));
    // With only the volume bit in the mask, the label alone is found, not the plain file that mask
    // 0 shows.
    EXPECT_EQ(Listing("A:\\*.*", AttrVolume), (std::vector<std::string>{"DISK ONE 08 0"}));
    EXPECT_EQ(Listing("A:\\DOCSAN~1\\*.*", AttrDirectory),
              (std::vector<std::string>{". 10 0", ".. 10 0", "INNER.TXT 20 7"}));
    // The question marks match README.TXT and MYLONG~1.TXT; read-only needs no mask bit and hidden
    // is given, so both are counted.
    EXPECT_EQ(Listing("A:\\????????.T?T", AttrHidden).size(), 2u);
    // A walk's search: the matches, and the subdirectories whatever their names.
    std::vector<WalkRec> walk;
    // 0x37 asks for read-only, hidden, system, directory and archive entries. DOCSAN~1 comes back
    // although it fails *.TXT, because it is a directory, and it is marked by matches being false.
    ASSERT_EQ(FindForWalk("A:\\*.TXT", 0x37, walk), Ok);
    std::vector<std::string> seen;
    for (const WalkRec& w : walk)
        seen.push_back(w.name + (w.matches ? " +" : " -"));
    EXPECT_EQ(seen, (std::vector<std::string>{"README.TXT +", "MYLONG~1.TXT +", "DOCSAN~1 -"}));

    EXPECT_EQ(ReadAll("A:\\README.TXT"), "hello\r\n");
    EXPECT_EQ(ReadAll("A:\\MYLONG~1.TXT"), std::string(3000, 'r'));
    EXPECT_EQ(ReadAll("A:\\DOCSAN~1\\INNER.TXT"), "hello\r\n");
    // ReadAll turns a failure into "<error N>"; 2 is the DOS code for file not found.
    EXPECT_EQ(ReadAll("A:\\NOPE.TXT"), "<error 2>");

    uint16_t time, date, wantTime, wantDate;
    PackTime(when, wantTime, wantDate);
    ASSERT_EQ(GetStamp("A:\\README.TXT", time, date), Ok);
    EXPECT_EQ(time, wantTime);
    EXPECT_EQ(date, wantDate);
    uint8_t attr;
    // The directory made by mmd carries the directory bit alone, 0x10, with no archive bit.
    ASSERT_EQ(GetAttr("A:\\DOCSAN~1", attr), Ok);
    EXPECT_EQ(attr, AttrDirectory);
    std::string label;
    ASSERT_EQ(GetLabel('A', label), Ok);
    EXPECT_EQ(label, "DISK ONE");

    ASSERT_EQ(ChangeDir("A:\\DOCSAN~1", true), Ok);
    std::string cwd;
    GetCurrentDir('A', cwd);
    EXPECT_EQ(cwd, "A:\\DOCSAN~1");
    // A name with no drive or path is resolved against the current directory just set on A.
    EXPECT_EQ(ReadAll("INNER.TXT"), "hello\r\n");
    // A file cannot become the current directory; this is reported as path not found.
    EXPECT_EQ(ChangeDir("A:\\README.TXT"), ErrPathNotFound);

    int64_t freeBytes = 0, total = 0;
    ASSERT_EQ(FreeSpace('A', freeBytes), Ok);
    ASSERT_EQ(TotalSpace('A', total), Ok);
    // The 1440 KB image counts 2847 clusters of one 512-byte sector each, so the total is 2847 *
    // 512 bytes.
    EXPECT_EQ(total, 2847 * 512);
    // Four clusters used: two files of 7 bytes, one of 3000 (six clusters),
    // and the directory: 2847 - 9.
    EXPECT_EQ(freeBytes, (2847 - 9) * 512);
}

TEST(ImageRead, Fat16DiskWithAPartitionTable) {
    ImageDrives f;
    // A 40 MB disk: one FAT16 partition starting at sector 2048.
    std::string disk = f.path("disk.img");
    // 40 * 1024 - 1024 KB is 39936 KB, which leaves room for the 1 MiB placed in front so the
    // whole disk is 40 MiB.
    std::string part = f.format("part.img", 40 * 1024 - 1024, "-F 16 -n HARDDISK");
    f.mtools("mcopy", part, {f.file("deep.txt", "in the partition"), "::DEEP.TXT"});
    // 2048 sectors of 512 zero bytes make the region before the partition, whose image follows
    // directly at sector 2048.
    std::string mbr(2048 * 512, '\0');
    const unsigned char entry[16] = {0, 0, 0, 0, 6, 0, 0, 0, 0x00, 0x08, 0, 0, 0x00, 0x98, 0x01, 0};
    // Offset 446 is the first of the four 16-byte partition entries of a master boot record, and
    // bytes 510 and 511 hold its 0x55 0xAA signature.
    mbr.replace(446, 16, reinterpret_cast<const char*>(entry), 16);
    mbr[510] = char(0x55);
    mbr[511] = char(0xAA);
    std::ofstream(disk, std::ios::binary) << mbr << std::ifstream(part, std::ios::binary).rdbuf();
    ASSERT_TRUE(f.map({{'D', disk}})) << f.error();
    EXPECT_EQ(ReadAll("D:\\DEEP.TXT"), "in the partition");
    std::string label;
    ASSERT_EQ(GetLabel('D', label), Ok);
    EXPECT_EQ(label, "HARDDISK");
}

TEST(ImageRead, UnusableImagesNameTheFileAndTheReason) {
    ImageDrives f;
    // 368640 bytes is the size of a 360 KB diskette, but every byte is zero, so there is no boot
    // sector to recognise.
    std::string zeros = f.file("zeros.img", std::string(368640, '\0'));
    std::string fat32 = f.format("fat32.img", 40 * 1024, "-F 32");
    std::string cut = f.format("cut.img", 720);
    // A 720 KB image is 737280 bytes; cutting it to 200 KB leaves 204800, the two numbers the
    // expected message quotes.
    truncate(cut.c_str(), 200 * 1024);
    std::string tiny = f.file("tiny.img", "FAT");
    const std::pair<std::string, std::string> cases[] = {
        {zeros, "no FAT boot sector"},
        {fat32, "a FAT32 file system (only FAT12 and FAT16 are supported)"},
        {cut, "an image shorter than its file system (204800 of 737280 bytes)"},
        {tiny, "too short for a file system"},
        {f.path("missing.img"), "does not exist"},
    };
    // Each bad image is mapped alone on A, so the message names drive A and the image path before
    // the reason.
    for (const auto& [image, why] : cases) {
        EXPECT_FALSE(f.map({{'A', image}})) << image;
        EXPECT_EQ(f.error(), "drive A: image " + image + ": " + why);
    }
    // Two drives on one image would each keep their own FAT and spoil it.
    std::string good = f.format("good.img", 360);
    // The same good image given to A and B is refused, and the error is reported against drive A.
    EXPECT_FALSE(f.map({{'A', good}, {'B', good}}));
    EXPECT_EQ(f.error(), "drive A: image " + good + ": given to two drives");
}

TEST(ImageRead, DriveMapNamesAnImage) {
    std::vector<DriveSpec> d;
    std::string err;
    ASSERT_TRUE(ParseDriveMap("[A]\nimage = /srv/a.img\nreadonly = yes\n", d, err)) << err;
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].image, "/srv/a.img");
    EXPECT_TRUE(d[0].root.empty());
    EXPECT_TRUE(d[0].readOnly);
    // An image drive has no root and is removable, although the map text does not say so.
    EXPECT_TRUE(d[0].removable);
    EXPECT_FALSE(ParseDriveMap("[A]\nimage = /a.img\nroot = /srv\n", d, err));
    EXPECT_EQ(err, "drive map line 1: drive A: has both a root and an image");
    EXPECT_FALSE(ParseDriveMap("[A]\nimage = a.img\n", d, err));
    EXPECT_EQ(err, "drive map line 2: image must be an absolute path: a.img");
}

// Long names typed as the long-name DOS versions read them: a component
// that is no 8.3 name is matched against the entries' long names.
TEST(ImageRead, TypedLongNamesFindTheirEntries) {
    ImageDrives f;
    std::string a = f.format("a.img", 1440);
    f.mtools("mmd", a, {"::Project Files"});
    f.mtools("mcopy", a, {f.file("Budget 1994.txt", "money"), "::Project Files/"});
    ASSERT_TRUE(f.map({{'A', a}})) << f.error();
    // Both components are typed in a different case from the one mtools stored, so the long names
    // are matched without regard to case.
    EXPECT_EQ(ReadAll("A:\\project files\\BUDGET 1994.TXT"), "money");
    std::string full;
    ASSERT_EQ(FullPath("A:\\Project Files\\Budget 1994.txt", full), Ok);
    // FullPath replaces each long component by its short alias.
    EXPECT_EQ(full, "A:\\PROJEC~1\\BUDGET~1.TXT");
    ASSERT_EQ(ChangeDir("A:\\Project Files"), Ok);
    EXPECT_EQ(ReadAll("A:Budget 1994.txt"), "money");
    // The directory is found by its long name, but a final long name with no entry gives 3, path
    // not found, where a missing 8.3 name gave 2.
    EXPECT_EQ(ReadAll("A:\\Project Files\\Other file.txt"), "<error 3>");
    ASSERT_EQ(FullPath("A:\\NEW\\FILE.TXT", full), Ok); // need not exist
    EXPECT_EQ(full, "A:\\NEW\\FILE.TXT");
}
