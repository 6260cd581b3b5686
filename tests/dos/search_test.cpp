// Directory search on real temporary drives: masks, the label entry, the
// order of entries, links, sizes.
#include "listing.h"
#include "support/drives.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <map>
#include <thread>

using namespace dos;

TEST(Search, AttributeMaskDecidesWhichEntriesShow) {
    DriveFixture f;
    f.drive('C')
        .file("W/PLAIN.TXT", "abc")
        .file("W/HID.TXT")
        .file("W/SYS.TXT")
        .file("W/RO.TXT")
        .dir("W/SUB")
        .attrib("W/HID.TXT", "0x22")
        .attrib("W/SYS.TXT", std::string("0x24\0", 5));
    ASSERT_TRUE(f.apply());
    chmod(f.host('C', "W/RO.TXT").c_str(), 0444);
    // Each case pairs a search mask with the names it must find, sorted by name; hidden, system
    // and directory bits widen the search, while read-only and archive never narrow it.
    struct Case {
        uint8_t mask;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {0x00, {"PLAIN.TXT", "RO.TXT"}},
        {0x01 | 0x20, {"PLAIN.TXT", "RO.TXT"}}, // read-only and archive never filter
        {0x02, {"HID.TXT", "PLAIN.TXT", "RO.TXT"}},
        {0x04, {"PLAIN.TXT", "RO.TXT", "SYS.TXT"}},
        {0x10, {".", "..", "PLAIN.TXT", "RO.TXT", "SUB"}},
        {0x3F, {".", "..", "HID.TXT", "PLAIN.TXT", "RO.TXT", "SUB", "SYS.TXT"}},
    };
    for (const auto& c : cases) {
        auto names = Names("C:\\W\\*.*", c.mask);
        // Entries arrive in directory order with "." and ".." first, so those two keep their place
        // and only the rest are sorted. For mask 0x10, the first two names stay put and the other
        // three are ordered as listed in the case.
        std::sort(names.begin() + (names.size() > 1 && names[0] == "." ? 2 : 0), names.end());
        EXPECT_EQ(names, c.names) << int(c.mask);
    }
    auto all = List("C:\\W\\*.*");
    // Finds an entry by name; a missing one yields a default Listed, so the checks below fail
    // instead of reading past the list.
    auto byName = [&](const std::string& n) {
        for (auto& l : all)
            if (l.name == n) return l;
        return Listed{};
    };
    EXPECT_EQ(byName("PLAIN.TXT").attr, AttrArchive);
    EXPECT_EQ(byName("PLAIN.TXT").size, 3);
    // The 0444 host mode set above is what shows up here as the read-only bit.
    EXPECT_EQ(byName("RO.TXT").attr, AttrReadOnly | AttrArchive);
    EXPECT_EQ(byName("HID.TXT").attr, AttrHidden | AttrArchive);
    EXPECT_EQ(byName("SYS.TXT").attr, AttrSystem | AttrArchive);
    EXPECT_EQ(byName("SUB").attr, AttrDirectory);
}

TEST(Search, LabelIsAnEntryOfTheRootOnly) {
    DriveFixture f;
    f.drive('C').label("WORK DISK12").file("A.TXT").dir("SUB");
    ASSERT_TRUE(f.apply());
    auto label = List("C:\\*.*", AttrVolume);
    // The label's "WORK DISK12" comes back split into 8.3 form, the first eight characters as the
    // name and the last three as the extension.
    ASSERT_EQ(label.size(), 1u); // exactly the label bit: only the label
    EXPECT_EQ(label[0].name, "WORK DIS.K12");
    EXPECT_EQ(label[0].attr, AttrVolume);
    EXPECT_EQ(label[0].size, 0);
    // Mask 0x1F includes the volume bit 0x08, so the label is listed ahead of the files; 0x17
    // lacks it and hides the label.
    EXPECT_EQ(Names("C:\\*.*", 0x1F), (std::vector<std::string>{"WORK DIS.K12", "A.TXT", "SUB"}));
    EXPECT_EQ(Names("C:\\*.*", 0x17), (std::vector<std::string>{"A.TXT", "SUB"}));
    EXPECT_TRUE(Names("C:\\SUB\\*.*", AttrVolume).empty());
    SearchRec r;
    // A second drive with no label shows that a volume-only search there finds nothing at all.
    DriveFixture g;
    g.drive('C');
    ASSERT_TRUE(g.apply());
    EXPECT_EQ(FindFirst("C:\\*.*", AttrVolume, r), ErrNoMoreFiles);
}

TEST(Search, EntriesComeInCreationOrder) {
    DriveFixture f;
    f.drive('C');
    ASSERT_TRUE(f.apply());
    for (const char* n : {"zeta.txt", "alpha.txt", "Mid name.txt"}) {
        f.drive('C').file(n);
        // The pause gives each new file a distinct time stamp, so the expected creation order can
        // be told apart.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    EXPECT_EQ(Names("C:\\*.*"),
              (std::vector<std::string>{"ZETA.TXT", "ALPHA.TXT", "MIDNAM~1.TXT"}));
}

TEST(Search, ErrorsForBadDrivesAndPaths) {
    DriveFixture f;
    f.drive('C').file("A.TXT");
    ASSERT_TRUE(f.apply());
    SearchRec r;
    EXPECT_EQ(FindFirst("Q:\\*.*", AttrAnyFile, r), ErrInvalidDrive);
    EXPECT_EQ(FindFirst("C:\\NOPE\\*.*", AttrAnyFile, r), ErrPathNotFound);
    EXPECT_EQ(FindFirst("C:\\*.EXE", AttrAnyFile, r), ErrNoMoreFiles);
    // A name without wildcards matches only that one entry, so the search ends at the following
    // FindNext.
    EXPECT_EQ(FindFirst("C:\\A.TXT", AttrAnyFile, r), Ok);
    EXPECT_EQ(r.name, "A.TXT");
    EXPECT_EQ(FindNext(r), ErrNoMoreFiles);
}

TEST(Search, LinkToDirectoryIsDirectoryPlusSystemAndRemovesAsALink) {
    DriveFixture f;
    f.drive('C')
        .file("REAL/KEEP.TXT", "keep")
        .dir("W")
        .link("W/LINKDIR", f.host('C', "REAL"))
        .link("W/LINKFILE", f.host('C', "REAL/KEEP.TXT"))
        .link("W/DANGLING", "/nonexistent/x");
    ASSERT_TRUE(f.apply());
    // Mask 0x17 shows directories, hidden and system entries but not the label.
    auto l = List("C:\\W\\*.*", 0x17);
    std::map<std::string, Listed> by;
    for (auto& e : l)
        by[e.name] = e;
    EXPECT_EQ(by["LINKDIR"].attr, AttrDirectory | AttrSystem);
    EXPECT_EQ(by["LINKFILE"].attr, AttrArchive);
    EXPECT_EQ(by["LINKFILE"].size, 4);
    EXPECT_EQ(by["DANGLING"].attr, AttrArchive); // an empty file
    EXPECT_EQ(by["DANGLING"].size, 0);
    // The link to a directory counts as a directory, so Delete refuses it; RemoveDir then takes
    // away only the link, and the file it pointed to stays.
    EXPECT_EQ(Delete("C:\\W\\LINKDIR"), ErrAccessDenied); // a directory to DOS
    EXPECT_EQ(RemoveDir("C:\\W\\LINKDIR"), Ok);
    EXPECT_FALSE(f.exists('C', "W/LINKDIR"));
    EXPECT_EQ(f.read('C', "REAL/KEEP.TXT"), "keep");
    EXPECT_EQ(Delete("C:\\W\\LINKFILE"), Ok);
    EXPECT_EQ(f.read('C', "REAL/KEEP.TXT"), "keep");
    EXPECT_EQ(Delete("C:\\W\\DANGLING"), Ok);
    EXPECT_EQ(Names("C:\\W\\*.*", 0x17), (std::vector<std::string>{".", ".."}));
}

TEST(Search, HugeFilesReportTheLargestDosSize) {
    DriveFixture f;
    f.drive('C');
    ASSERT_TRUE(f.apply());
    int fd = open(f.host('C', "BIG.DAT").c_str(), O_CREAT | O_WRONLY, 0644);
    // 3 << 30 is 3221225472 bytes, which is above 2147483647, the largest size DOS can show, so
    // the listed size is clamped to that value.
    ASSERT_EQ(ftruncate(fd, int64_t(3) << 30), 0); // sparse: takes no space
    close(fd);
    auto l = List("C:\\BIG.DAT");
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].size, 2147483647);
}
