// Changes made through the DOS calls on image drives, checked with the
// host's own FAT tools: fsck.fat finds every image clean, and mdir, mtype,
// mattrib and mlabel see exactly what was written.
#include "image.h"
#include "support/drives.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <sstream>

using namespace dos;

namespace {

// Byte i is (i * 131 + seed * 7 + i / 511) & 0xFF. The i * 131 term alone repeats every 256 bytes,
// which would make every sector alike; i / 511 adds one every 511 bytes so the sectors differ.
// With seed 1, bytes 0 and 256 are both 7 but byte 512 is 8. Different seeds give different
// contents, so files are not mistaken for each other.
std::string Pattern(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char((i * 131 + seed * 7 + i / 511) & 0xFF);
    return s;
}

} // namespace

TEST(ImageWrite, FilesWrittenAreWhatTheHostToolsRead) {
    ImageDrives f;
    std::string a = f.format("a.img", 720);
    ASSERT_TRUE(f.map({{'A', a}})) << f.error();
    std::string big = Pattern(100000, 1);
    // 100000 bytes take 98 of the 1024-byte clusters, so the file's chain crosses many FAT
    // entries.
    ASSERT_EQ(WriteAll("A:\\BIG.DAT", big), Ok);
    // An empty file gets an entry and no cluster.
    ASSERT_EQ(WriteAll("A:\\EMPTY.TXT", ""), Ok);
    ASSERT_EQ(MakeDir("A:\\SUB"), Ok);
    ASSERT_EQ(WriteAll("A:\\SUB\\NOTE.TXT", "note"), Ok);
    // A directory that outgrows its first cluster (16 entries of 32 bytes
    // in a 1024-byte cluster).
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(WriteAll("A:\\SUB\\F" + std::to_string(i) + ".TXT", std::to_string(i)), Ok);
    // NOTE.TXT becomes read-only, hidden and archive, which mattrib prints as A, H and R.
    ASSERT_EQ(SetAttr("A:\\SUB\\NOTE.TXT", AttrReadOnly | AttrHidden | AttrArchive), Ok);
    // The time is 9:30 with 5 in the two-second field, that is 10 seconds; the date stores the
    // year as 1991 - 1980 = 11, with month 3 and day 7. mdir shows only hours and minutes.
    ASSERT_EQ(
        SetStamp("A:\\BIG.DAT", (9 << 11) | (30 << 5) | 5, ((1991 - 1980) << 9) | (3 << 5) | 7),
        Ok);
    // The label is typed in lower case; mdir and mlabel read it back in upper case, and mlabel
    // pads it to eleven characters.
    ASSERT_EQ(SetLabel('A', "backup 1"), Ok);

    EXPECT_EQ(f.fsck(a), "");
    EXPECT_EQ(f.mtools("mtype", a, {"::BIG.DAT"}), big);
    EXPECT_EQ(f.mtools("mtype", a, {"::SUB/F39.TXT"}), "39");
    std::string dir = f.mtools("mdir", a, {"::"});
    EXPECT_NE(dir.find("BIG      DAT    100000 1991-03-07   9:30"), std::string::npos) << dir;
    EXPECT_NE(dir.find("EMPTY    TXT         0"), std::string::npos) << dir;
    EXPECT_NE(dir.find("Volume in drive : is BACKUP 1"), std::string::npos) << dir;
    EXPECT_EQ(f.mtools("mattrib", a, {"::SUB/NOTE.TXT"}), "  A   HR     ::/SUB/NOTE.TXT\n");
    EXPECT_EQ(f.mtools("mlabel", a, {"-s", "::"}), " Volume label is BACKUP 1   \n");
    EXPECT_EQ(ReadAll("A:\\BIG.DAT"), big);
    // 43 entries are the 40 F files, NOTE.TXT, and the . and .. entries; at 32 bytes each that is
    // 1376 bytes, more than one 1024-byte cluster, so SUB had to grow.
    EXPECT_EQ(Listing("A:\\SUB\\*.*", AttrAnyFile).size(), 43u);

    // Rewriting a file in place, cutting it and growing it again.
    File h;
    ASSERT_EQ(Open("A:\\BIG.DAT", OpenMode::ReadWrite, h), Ok);
    int64_t pos;
    size_t n;
    // Method 0 counts the offset from the start of the file.
    ASSERT_EQ(Seek(h, 5000, 0, pos), Ok);
    ASSERT_EQ(Write(h, "XYZ", 3, n), Ok);
    ASSERT_EQ(Seek(h, 20000, 0, pos), Ok);
    // Truncate cuts the file at the current position, 20000, and frees the clusters past it.
    ASSERT_EQ(Truncate(h), Ok);
    ASSERT_EQ(Seek(h, 30000, 0, pos), Ok);
    // Writing at 30000, past the 20000-byte end, leaves a 10000-byte gap that reads back as zeros,
    // and the file ends at 30003 bytes.
    ASSERT_EQ(Write(h, "END", 3, n), Ok);
    ASSERT_EQ(h.close(), Ok);
    std::string want = big.substr(0, 20000) + std::string(10000, '\0') + "END";
    want.replace(5000, 3, "XYZ");
    EXPECT_EQ(f.fsck(a), "");
    EXPECT_EQ(f.mtools("mtype", a, {"::BIG.DAT"}), want);

    ASSERT_EQ(DeleteLabel('A'), Ok);
    std::string label;
    // With the label entry gone, asking for the label ends with no more files.
    EXPECT_EQ(GetLabel('A', label), ErrNoMoreFiles);
    EXPECT_EQ(f.mtools("mlabel", a, {"-s", "::"}), " Volume has no label\n");
    EXPECT_EQ(f.fsck(a), "");
}

TEST(ImageWrite, DeleteRenameAndDirectoriesKeepLongNamesConsistent) {
    ImageDrives f;
    std::string a = f.format("a.img", 1440);
    f.mtools("mcopy", a,
             {f.file("First Long Name.txt", "one"), f.file("Second Long Name.txt", "two"),
              f.file("Third Long Name.txt", "three"), "::"});
    f.mtools("mmd", a, {"::Long Directory"});
    ASSERT_TRUE(f.map({{'A', a}})) << f.error();
    // An ASSERT, so the later steps run only on the expected layout with the short aliases mtools
    // chose.
    ASSERT_EQ(Listing("A:\\*.*", AttrAnyFile),
              (std::vector<std::string>{"FIRSTL~1.TXT 20 3", "SECOND~1.TXT 20 3",
                                        "THIRDL~1.TXT 20 5", "LONGDI~1 10 0"}));
    // Deleting by the short name also removes the long-name entries; the mdir -a check below finds
    // no First Long Name.
    EXPECT_EQ(Delete("A:\\FIRSTL~1.TXT"), Ok);
    // A rename to an 8.3 name drops the old long name.
    EXPECT_EQ(Rename("A:\\SECOND~1.TXT", "A:\\TWO.TXT"), Ok);
    // The file moves into another directory, and mtype then reaches it through that directory's
    // long name.
    EXPECT_EQ(Rename("A:\\THIRDL~1.TXT", "A:\\LONGDI~1\\THREE.TXT"), Ok);
    EXPECT_EQ(MakeDir("A:\\LONGDI~1\\INNER"), Ok);
    // A directory moves up; the later mdir of INNER still finds its .. entry.
    EXPECT_EQ(Rename("A:\\LONGDI~1\\INNER", "A:\\INNER"), Ok);       // a directory moves up
    EXPECT_EQ(Rename("A:\\INNER", "A:\\INNER\\X"), ErrAccessDenied); // never below itself
    // The target name already exists, so the rename is refused.
    EXPECT_EQ(Rename("A:\\TWO.TXT", "A:\\LONGDI~1\\THREE.TXT"), ErrAccessDenied);
    // Delete refuses a directory; only RemoveDir removes one, and only when it is empty.
    EXPECT_EQ(Delete("A:\\LONGDI~1"), ErrAccessDenied);
    EXPECT_EQ(RemoveDir("A:\\LONGDI~1"), ErrAccessDenied); // not empty
    EXPECT_EQ(f.fsck(a), "");
    std::string root = f.mtools("mdir", a, {"-a", "::"});
    EXPECT_EQ(root.find("First Long Name"), std::string::npos) << root;
    EXPECT_EQ(root.find("Second Long Name"), std::string::npos) << root;
    EXPECT_NE(root.find("TWO      TXT         3"), std::string::npos) << root;
    EXPECT_NE(root.find("Long Directory"), std::string::npos) << root;
    EXPECT_EQ(f.mtools("mtype", a, {"::Long Directory/THREE.TXT"}), "three");
    EXPECT_NE(f.mtools("mdir", a, {"::INNER"}).find(".."), std::string::npos);

    EXPECT_EQ(Delete("A:\\LONGDI~1\\THREE.TXT"), Ok);
    EXPECT_EQ(RemoveDir("A:\\LONGDI~1"), Ok);
    EXPECT_EQ(RemoveDir("A:\\INNER"), Ok);
    EXPECT_EQ(f.fsck(a), "");
    EXPECT_EQ(Listing("A:\\*.*", AttrAnyFile), (std::vector<std::string>{"TWO.TXT 20 3"}));
    int64_t freeBytes;
    ASSERT_EQ(FreeSpace('A', freeBytes), Ok);
    // With both directories removed, only the one cluster of TWO.TXT is still in use.
    EXPECT_EQ(freeBytes, (2847 - 1) * 512);
}

TEST(ImageWrite, FullDiskGivesAShortWriteAndStaysClean) {
    ImageDrives f;
    std::string a = f.format("a.img", 360);
    ASSERT_TRUE(f.map({{'A', a}})) << f.error();
    int64_t freeBytes;
    ASSERT_EQ(FreeSpace('A', freeBytes), Ok);
    // The data are 5000 bytes more than the free space, so the write has to stop short.
    std::string data = Pattern(size_t(freeBytes) + 5000, 3);
    size_t written = 0;
    // WriteAll still returns Ok; the shortfall shows only in written, which equals the free bytes
    // counted before.
    ASSERT_EQ(WriteAll("A:\\FULL.DAT", data, &written), Ok);
    EXPECT_EQ(written, size_t(freeBytes));
    ASSERT_EQ(FreeSpace('A', freeBytes), Ok);
    EXPECT_EQ(freeBytes, 0);
    // No cluster is left for a new directory's first cluster, so MakeDir is refused with access
    // denied.
    EXPECT_EQ(MakeDir("A:\\NOROOM"), ErrAccessDenied);
    EXPECT_EQ(f.fsck(a), "");
    // The part that was written is exactly what the image holds.
    EXPECT_EQ(f.mtools("mtype", a, {"::FULL.DAT"}), data.substr(0, written));
    ASSERT_EQ(Delete("A:\\FULL.DAT"), Ok);
    EXPECT_EQ(f.fsck(a), "");
}

TEST(ImageWrite, WriteProtectedImages) {
    ImageDrives f;
    std::string a = f.format("a.img", 720);
    std::string b = f.format("b.img", 720);
    f.mtools("mcopy", a, {f.file("x.txt", "x"), "::X.TXT"});
    f.mtools("mcopy", b, {f.file("x.txt", "x"), "::X.TXT"});
    chmod(b.c_str(), 0444); // read-only even for the superuser
    // The third field marks A read-only in the map; B is protected only by its file mode, and both
    // must give the same answers.
    ASSERT_TRUE(f.map({{'A', a, true}, {'B', b}})) << f.error();
    for (const char* d : {"A:", "B:"}) {
        std::string x = std::string(d) + "\\X.TXT";
        File h;
        EXPECT_EQ(Create(std::string(d) + "\\NEW.TXT", 0, h), ErrWriteProtected) << d;
        EXPECT_EQ(Delete(x), ErrWriteProtected);
        EXPECT_EQ(Rename(x, std::string(d) + "\\Y.TXT"), ErrWriteProtected);
        EXPECT_EQ(SetAttr(x, AttrHidden), ErrWriteProtected);
        EXPECT_EQ(MakeDir(std::string(d) + "\\DIR"), ErrWriteProtected);
        EXPECT_EQ(SetLabel(d[0], "NOPE"), ErrWriteProtected);
        // Opening for read and write is allowed; only the write itself is refused.
        ASSERT_EQ(Open(x, OpenMode::ReadWrite, h), Ok);
        size_t n;
        EXPECT_EQ(Write(h, "y", 1, n), ErrWriteProtected);
        h.close();
        // Every refused call left the file as it was.
        EXPECT_EQ(ReadAll(x), "x");
    }
    EXPECT_EQ(f.fsck(a), "");
}

TEST(ImageWrite, AReplacedImageIsANewDiskette) {
    ImageDrives f;
    std::string a = f.format("a.img", 720);
    std::string other = f.format("other.img", 720, "-n SECOND");
    f.mtools("mcopy", other, {f.file("o.txt", "other disk"), "::OTHER.TXT"});
    ASSERT_TRUE(f.map({{'A', a}})) << f.error();
    ASSERT_EQ(WriteAll("A:\\FIRST.TXT", "first disk"), Ok);
    ASSERT_EQ(MakeDir("A:\\SUB"), Ok);
    ASSERT_EQ(ChangeDir("A:\\SUB"), Ok);
    File reading, writing;
    ASSERT_EQ(Open("A:\\FIRST.TXT", OpenMode::Read, reading), Ok);
    ASSERT_EQ(Create("A:\\HALF.TXT", 0, writing), Ok);
    size_t n;
    ASSERT_EQ(Write(writing, "half", 4, n), Ok);

    // The diskette changes: another image takes the file's place.
    ASSERT_EQ(std::rename(other.c_str(), a.c_str()), 0);
    EXPECT_EQ(Listing("A:\\*.*", AttrAnyFile),
              (std::vector<std::string>{"SECOND 08 0", "OTHER.TXT 20 10"}));
    std::string cwd;
    GetCurrentDir('A', cwd);
    // The current directory falls back to the root when the new diskette has no SUB.
    EXPECT_EQ(cwd, "A:\\"); // the new diskette has no SUB
    char buf[16];
    // Handles opened on the old diskette fail with not ready instead of reading from the new one.
    EXPECT_EQ(Read(reading, buf, sizeof buf, n), ErrNotReady);
    EXPECT_EQ(Write(writing, "more", 4, n), ErrNotReady);
    EXPECT_EQ(writing.close(), ErrNotReady); // nothing of the old disk lands on the new
    EXPECT_EQ(f.fsck(a), "");
    EXPECT_EQ(ReadAll("A:\\OTHER.TXT"), "other disk");

    // Copied over the same file (the same inode, new contents).
    std::string third = f.format("third.img", 720, "-n THIRD");
    // cp writes into the existing file and keeps its inode; the new contents are still seen, with
    // label THIRD and no OTHER.TXT.
    ImageDrives::run("cp " + ImageDrives::Quote(third) + " " + ImageDrives::Quote(a));
    std::string label;
    ASSERT_EQ(GetLabel('A', label), Ok);
    EXPECT_EQ(label, "THIRD");
    EXPECT_EQ(ReadAll("A:\\OTHER.TXT"), "<error 2>");

    // No diskette at all.
    unlink(a.c_str());
    int64_t freeBytes;
    // With the image file gone, the drive reports not ready.
    EXPECT_EQ(FreeSpace('A', freeBytes), ErrNotReady);
}

TEST(ImageWrite, ASecondWriterIsToldTheDriveIsBusy) {
    ImageDrives f;
    std::string a = f.format("a.img", 720);
    ASSERT_TRUE(f.map({{'A', a}})) << f.error();
    File writing;
    ASSERT_EQ(Create("A:\\OPEN.TXT", 0, writing), Ok);
    // Another program (flock(1) stands for a second copy of ours) cannot
    // take the image while the file is open for writing.
    int status = 0;
    // With -n, flock fails at once instead of waiting, so a nonzero status means the image is
    // locked while OPEN.TXT is open for writing.
    ImageDrives::run("flock -n -x " + ImageDrives::Quote(a) + " true", &status);
    EXPECT_NE(status, 0);
    ASSERT_EQ(writing.close(), Ok);
    // After the close the lock is gone and flock takes it.
    ImageDrives::run("flock -n -x " + ImageDrives::Quote(a) + " true", &status);
    EXPECT_EQ(status, 0);
    // And while another holds it, our change waits a moment, then gives up.
    pid_t holder = fork();
    if (holder == 0) {
        // The child becomes flock holding an exclusive lock while sleep runs for 30 seconds;
        // _exit(127) runs only if the exec fails.
        execlp("flock", "flock", "-o", "-x", a.c_str(), "sleep", "30", (char*)nullptr);
        _exit(127);
    }
    // Waits up to 500 times 10 ms, 5 seconds, until a non-blocking shared lock fails, which shows
    // the holder has its exclusive lock before MakeDir is tried.
    for (int i = 0; i < 500; ++i) { // until the holder has it
        ImageDrives::run("flock -n -s " + ImageDrives::Quote(a) + " true", &status);
        if (status != 0) break;
        usleep(10 * 1000);
    }
    // The change waits a moment for the lock, then gives up with a sharing violation.
    EXPECT_EQ(MakeDir("A:\\LATER"), ErrSharingViolation);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    // Killing the holder frees its lock, and the same call now succeeds.
    EXPECT_EQ(MakeDir("A:\\LATER"), Ok);
}

// A program killed at any moment while it writes leaves the files that
// were there intact, and at worst clusters that no file owns.
TEST(ImageWrite, KilledWriterLeavesAtWorstLostClusters) {
    ImageDrives f;
    std::string a = f.format("a.img", 720);
    std::string keep = Pattern(30000, 9);
    f.mtools("mcopy", a, {f.file("keep.dat", keep), "::KEEP.DAT"});
    // KEEP.DAT is never touched by the writer; OLD.DAT gets bytes appended and cut back, so both
    // must keep their 30000 bytes.
    f.mtools("mcopy", a, {f.file("old.dat", keep), "::OLD.DAT"});
    // The checker's words for what an interruption may leave: clusters no
    // file owns, a chain longer than its file, a file under two names after
    // a move, the copies of the FAT not yet alike.
    const char* allowed[] = {"fsck.fat",
                             "Checking",
                             "unused clusters",
                             "Reclaim",
                             "Free cluster summary",
                             "File size is",
                             "Truncating file",
                             "cluster chain length",
                             "share clusters",
                             "FATs differ",
                             "Leaving filesystem",
                             "files,",
                             "lost",
                             "Perform changes",
                             "  "};
    for (int round = 0; round < 24; ++round) {
        // The image is mapped again each round, after the previous round's repair.
        ASSERT_TRUE(f.map({{'A', a}})) << f.error();
        pid_t child = fork();
        if (child == 0) {
            // The child loops until it is killed and never returns into the test body.
            for (int i = 0;; ++i) {
                std::string name = "A:\\F" + std::to_string(i % 7) + ".DAT";
                // The size is 20000 + (i * 1000 % 90000), from 20000 to 109000 bytes; i = 95 gives
                // 25000. The seed i makes each version's bytes differ.
                WriteAll(name, Pattern(20000 + size_t(i) * 1000 % 90000, unsigned(i)));
                File h;
                if (Open("A:\\OLD.DAT", OpenMode::ReadWrite, h) == Ok) {
                    int64_t pos;
                    size_t n;
                    // Method 2 seeks from the end: tail is appended and the file is cut back to
                    // 30000, so each full cycle leaves OLD.DAT as it was.
                    Seek(h, 0, 2, pos);
                    Write(h, "tail", 4, n);
                    Seek(h, 30000, 0, pos);
                    Truncate(h);
                    h.close();
                }
                MakeDir("A:\\D" + std::to_string(i % 3));
                // The file just written moves into D0, D1 or D2 under the name M followed by i.
                Rename(name, "A:\\D" + std::to_string(i % 3) + "\\M" + std::to_string(i) + ".DAT");
                // On odd i another of the three directories is tried, which fails while it still
                // holds files.
                if (i % 2) RemoveDir("A:\\D" + std::to_string((i + 1) % 3));
                // Deletes the file moved three iterations earlier, which went into the same
                // directory because (i - 3) % 3 equals i % 3; for i below 3 no such file exists.
                Delete("A:\\D" + std::to_string(i % 3) + "\\M" + std::to_string(i - 3) + ".DAT");
            }
        }
        // The delay in microseconds is 3000 + (round * 4000 % 50000) + (round * 37 % 1000); round
        // 13 gives 3000 + 2000 + 481 = 5481, so the kills land at varied points.
        usleep(useconds_t(3000 + round * 4000 % 50000 + round * 37 % 1000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        std::string report = f.fsck(a);
        std::istringstream lines(report);
        std::string line;
        while (std::getline(lines, line)) {
            // Each line of the report must be empty, start with a path, or contain one of the
            // allowed phrases.
            bool ok = line.empty() || line[0] == '/'; // the name a remark is about
            for (const char* w : allowed)
                ok = ok || line.find(w) != std::string::npos;
            EXPECT_TRUE(ok) << "round " << round << ": " << line << "\n" << report;
        }
        EXPECT_EQ(f.mtools("mtype", a, {"::KEEP.DAT"}), keep);
        std::string old = f.mtools("mtype", a, {"::OLD.DAT"});
        // Only the first 30000 bytes are compared, since a kill between the append and the
        // truncate can leave the tail in place.
        EXPECT_EQ(old.substr(0, 30000), keep) << "round " << round;
        // Repair as a user would before the next round.
        ImageDrives::run("fsck.fat -a " + ImageDrives::Quote(a) + " >/dev/null 2>&1");
        ASSERT_EQ(f.fsck(a), "");
    }
}

// Every standard diskette size, a FAT16 disk and the largest FAT16 disk:
// a file written near the start and one filling what is left, checked by
// the host's tools, and the free space as mdir counts it.
TEST(ImageWrite, StandardSizesUpToTwoGigabytes) {
    // The last size is 2 * 1024 * 1024 - 64 KB, 64 KB short of 2 GiB.
    const std::pair<long, const char*> sizes[] = {{360, ""},
                                                  {720, ""},
                                                  {1200, ""},
                                                  {1440, ""},
                                                  {2880, ""},
                                                  {65536, "-F 16"},
                                                  {2 * 1024 * 1024 - 64, "-F 16"}};
    for (const auto& [kb, options] : sizes) {
        SCOPED_TRACE(kb);
        ImageDrives f;
        std::string a = f.format("a.img", kb, options);
        ASSERT_TRUE(f.map({{'A', a}})) << f.error();
        std::string mdir = f.mtools("mdir", a, {"::"});
        int64_t freeBytes;
        ASSERT_EQ(FreeSpace('A', freeBytes), Ok);
        // The count is capped at 2147483647, the largest 32-bit signed value.
        std::string shown = std::to_string(std::min<int64_t>(freeBytes, 2147483647));
        // mdir groups the digits in threes.
        std::string grouped;
        // A space goes before a digit when the digits from it to the end are a multiple of three:
        // 1457664 becomes "1 457 664".
        for (size_t i = 0; i < shown.size(); ++i) {
            if (i && (shown.size() - i) % 3 == 0) grouped += ' ';
            grouped += shown[i];
        }
        // The image near 2 GiB is left out of the mdir comparison.
        if (kb < 2000000) {
            EXPECT_NE(mdir.find(grouped + " bytes free"), std::string::npos) << mdir;
        }
        ASSERT_EQ(WriteAll("A:\\FIRST.DAT", Pattern(70000, 5)), Ok);
        // Only diskettes are filled: asking for one byte more than is free must stop at exactly
        // the free count.
        if (kb <= 2880) {
            ASSERT_EQ(FreeSpace('A', freeBytes), Ok);
            size_t written = 0;
            ASSERT_EQ(WriteAll("A:\\REST.DAT", Pattern(size_t(freeBytes) + 1, 6), &written), Ok);
            EXPECT_EQ(written, size_t(freeBytes));
        }
        // On a full diskette no cluster remains for the directory, while the FAT16 disks still
        // have room.
        ASSERT_EQ(MakeDir("A:\\DIR"), kb <= 2880 ? ErrAccessDenied : Ok);
        EXPECT_EQ(f.fsck(a), "");
        EXPECT_EQ(f.mtools("mtype", a, {"::FIRST.DAT"}), Pattern(70000, 5));
    }
}

TEST(ImageWrite, AFullRootDirectoryRefusesOneMore) {
    ImageDrives f;
    std::string a = f.format("a.img", 360); // 112 root entries
    ASSERT_TRUE(f.map({{'A', a}})) << f.error();
    // One-byte files fill all 112 root slots.
    for (int i = 0; i < 112; ++i)
        ASSERT_EQ(WriteAll("A:\\F" + std::to_string(i), "x"), Ok) << i;
    File h;
    // The fixed root has no slot for a 113th entry, whether file or directory.
    EXPECT_EQ(Create("A:\\ONEMORE", 0, h), ErrAccessDenied);
    EXPECT_EQ(MakeDir("A:\\DIR"), ErrAccessDenied);
    ASSERT_EQ(Delete("A:\\F7"), Ok);
    EXPECT_EQ(MakeDir("A:\\DIR"), Ok); // in the freed slot
    // The image was formatted without a label, so there is no label entry to delete.
    ASSERT_EQ(DeleteLabel('A'), ErrFileNotFound);
    EXPECT_EQ(f.fsck(a), "");
}
