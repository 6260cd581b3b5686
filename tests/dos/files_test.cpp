// Files by handle and by name on real temporary drives: names given to new
// files, long names kept by copies and moves, full and write-protected
// diskettes, attributes and time stamps.
#include "listing.h"
#include "support/drives.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace dos;

namespace {

// The first failing step's code is returned, and the written count is stored even when Write
// fails. Close is the last step, so an error at close is returned too.
int WriteFile(const std::string& path, const std::string& data, size_t* written = nullptr) {
    File f;
    if (int rc = Create(path, 0, f); rc != Ok) return rc;
    size_t w = 0;
    int rc = Write(f, data.data(), data.size(), w);
    if (written) *written = w;
    if (rc != Ok) return rc;
    return f.close();
}

// Reads in 100-byte pieces until a read returns nothing or fails. A file that cannot be opened
// gives a marker text that no test file holds.
std::string ReadFile(const std::string& path) {
    File f;
    if (Open(path, OpenMode::Read, f) != Ok) return "<open failed>";
    std::string out;
    char buf[100];
    size_t got;
    while (Read(f, buf, sizeof buf, got) == Ok && got > 0)
        out.append(buf, got);
    return out;
}

// Copies the way the programs do: from the current directory by the bare
// alias into another directory.
int CopyByAlias(const std::string& alias, const std::string& targetDir) {
    File in, out;
    if (int rc = Open(alias, OpenMode::Read, in); rc != Ok) return rc;
    // The target name is the directory plus the same alias, so the host name it gets comes from
    // the drive layer, not from this helper.
    if (int rc = Create(targetDir + "\\" + alias, 0, out); rc != Ok) return rc;
    char buf[4096];
    size_t got, w;
    while (Read(in, buf, sizeof buf, got) == Ok && got > 0)
        Write(out, buf, got, w);
    // Write results inside the loop are not checked; only the close result decides the return
    // value.
    return out.close();
}

} // namespace

// DOS names are stored lower-case on the host and looked up in any case. A missing file gives
// ErrFileNotFound, a missing directory ErrPathNotFound, and "+" in a name ErrPathNotFound. Listing
// with attribute 0 leaves NEWDIR out.
TEST(Files, NewNamesAreLowerCaseOnTheHost) {
    DriveFixture f;
    f.drive('C').dir("W");
    ASSERT_TRUE(f.apply());
    EXPECT_EQ(WriteFile("C:\\W\\NEWFILE.TXT", "hello"), Ok);
    EXPECT_EQ(MakeDir("C:\\W\\NEWDIR"), Ok);
    EXPECT_EQ(f.hostNames('C', "W"), (std::vector<std::string>{"newdir", "newfile.txt"}));
    EXPECT_EQ(ReadFile("c:\\w\\newfile.txt"), "hello");
    EXPECT_EQ(Names("C:\\W\\*.*", 0), (std::vector<std::string>{"NEWFILE.TXT"}));
    File h;
    EXPECT_EQ(CreateNew("C:\\W\\NEWFILE.TXT", 0, h), ErrFileExists);
    EXPECT_EQ(MakeDir("C:\\W\\NEWDIR"), ErrAccessDenied);
    EXPECT_EQ(Open("C:\\W\\GONE.TXT", OpenMode::Read, h), ErrFileNotFound);
    EXPECT_EQ(Open("C:\\NOPE\\GONE.TXT", OpenMode::Read, h), ErrPathNotFound);
    EXPECT_EQ(Create("C:\\W\\BAD+NAME.TXT", 0, h), ErrPathNotFound);
}

TEST(Files, CopyFromTheCurrentDirectoryKeepsTheLongHostName) {
    DriveFixture f;
    f.drive('C').file("SRC/My Report.pdf", "pdf data").dir("DST");
    f.drive('D').file("Other/My Report.pdf", "taken");
    ASSERT_TRUE(f.apply());
    ASSERT_EQ(ChangeDir("C:\\SRC", true), Ok);
    // "My Report.pdf" has the alias MYREPO~1.PDF, and the copy into DST comes out under the full
    // long host name.
    EXPECT_EQ(CopyByAlias("MYREPO~1.PDF", "C:\\DST"), Ok);
    EXPECT_EQ(f.read('C', "DST/My Report.pdf"), "pdf data");
    EXPECT_EQ(Names("C:\\DST\\*.*", 0), (std::vector<std::string>{"MYREPO~1.PDF"}));
    // Where the host name is taken, the copy gets the lower-case DOS name.
    EXPECT_EQ(MakeDir("D:\\OTHER\\SUB"), Ok);
    EXPECT_EQ(CopyByAlias("MYREPO~1.PDF", "D:\\OTHER\\SUB"), Ok);
    // The new directory was made by MakeDir, so it is "sub" on the host, while the copied file
    // still keeps its long name.
    EXPECT_TRUE(f.exists('D', "Other/sub/My Report.pdf"));
    // Into a directory that already has a long name with that alias, the
    // copy overwrites the entry the user sees under it.
    EXPECT_EQ(CopyByAlias("MYREPO~1.PDF", "D:\\OTHER"), Ok);
    EXPECT_EQ(f.read('D', "Other/My Report.pdf"), "pdf data");
}

// Renaming to the same alias in another directory moves the host file with its long name. Renaming
// to a new DOS name gives a lower-case host name. Renaming onto an existing name is refused, as is
// any rename between drives.
TEST(Files, MoveKeepsTheHostNameAndRenameGivesANewOne) {
    DriveFixture f;
    f.drive('C').file("SRC/Long Name.txt", "x").dir("DST");
    ASSERT_TRUE(f.apply());
    EXPECT_EQ(Rename("C:\\SRC\\LONGNA~1.TXT", "C:\\DST\\LONGNA~1.TXT"), Ok);
    EXPECT_EQ(f.hostNames('C', "DST"), (std::vector<std::string>{"Long Name.txt"}));
    EXPECT_EQ(Rename("C:\\DST\\LONGNA~1.TXT", "C:\\DST\\SHORT.TXT"), Ok);
    EXPECT_EQ(f.hostNames('C', "DST"), (std::vector<std::string>{"short.txt"}));
    EXPECT_EQ(WriteFile("C:\\DST\\OTHER.TXT", "o"), Ok);
    EXPECT_EQ(Rename("C:\\DST\\SHORT.TXT", "C:\\DST\\OTHER.TXT"), ErrAccessDenied);
    EXPECT_EQ(Rename("C:\\DST\\NONE.TXT", "C:\\DST\\X.TXT"), ErrFileNotFound);
    DriveFixture g;
    g.drive('C').file("A.TXT");
    g.drive('D');
    ASSERT_TRUE(g.apply());
    EXPECT_EQ(Rename("C:\\A.TXT", "D:\\A.TXT"), ErrNotSameDevice);
}

// An alias, once given, stays with its file. "zebra dance.txt" gets ~2 although it sorts before
// "zebra document.txt". After ~1's file goes, the next new file gets ~3 rather than the freed
// number.
TEST(Files, AliasesStayPutWhenEntriesAreAddedLater) {
    DriveFixture f;
    f.drive('C').file("W/zebra document.txt", "zebra");
    ASSERT_TRUE(f.apply());
    EXPECT_EQ(Names("C:\\W\\*.TXT"), (std::vector<std::string>{"ZEBRAD~1.TXT"}));
    // A name that sorts first and would have taken ~1 in a fresh directory.
    f.drive('C').file("W/zebra dance.txt", "dance");
    EXPECT_EQ(ReadFile("C:\\W\\ZEBRAD~1.TXT"), "zebra");
    EXPECT_EQ(ReadFile("C:\\W\\ZEBRAD~2.TXT"), "dance");
    // The file the user saw goes: its alias does not pass to another one.
    unlink(f.host('C', "W/zebra document.txt").c_str());
    f.drive('C').file("W/zebra dog.txt", "dog");
    File h;
    EXPECT_EQ(Open("C:\\W\\ZEBRAD~1.TXT", OpenMode::Read, h), ErrFileNotFound);
    EXPECT_EQ(ReadFile("C:\\W\\ZEBRAD~3.TXT"), "dog");
}

// Host bytes that are not valid UTF-8 still yield an alias that opens the file. Renaming through
// that alias gives it an ordinary name.
TEST(Files, HostNamesThatAreNotUtf8Work) {
    DriveFixture f;
    f.drive('C').file("W/caf\xE9 \xFF.txt", "latin1");
    ASSERT_TRUE(f.apply());
    auto names = Names("C:\\W\\*.*", 0);
    ASSERT_EQ(names, (std::vector<std::string>{"CAF__~1.TXT"}));
    EXPECT_EQ(ReadFile("C:\\W\\CAF__~1.TXT"), "latin1");
    EXPECT_EQ(Rename("C:\\W\\CAF__~1.TXT", "C:\\W\\CAFE.TXT"), Ok);
    EXPECT_EQ(ReadFile("C:\\W\\CAFE.TXT"), "latin1");
}

// Capacity is 4096 with 512-byte clusters, and OLD.DAT's 1000 bytes take two clusters, leaving
// 3072 free. A 5000-byte write stores 3072, returns Ok, and leaves no free space.
TEST(Files, CapacityDriveFillsUpWithAShortWrite) {
    DriveFixture f;
    f.drive('C');
    f.diskette('A', 4096, false, 512).file("OLD.DAT", std::string(1000, 'o')); // 2 clusters
    ASSERT_TRUE(f.apply());
    size_t written = 0;
    EXPECT_EQ(WriteFile("A:\\NEW.DAT", std::string(5000, 'n'), &written), Ok);
    EXPECT_EQ(written, 4096u - 1024u); // what fits, and no error: DOS reports a short count
    int64_t free = -1;
    EXPECT_EQ(FreeSpace('A', free), Ok);
    EXPECT_EQ(free, 0);
    // Rewriting in place needs no new cluster.
    File h;
    ASSERT_EQ(Open("A:\\OLD.DAT", OpenMode::ReadWrite, h), Ok);
    EXPECT_EQ(Write(h, "abc", 3, written), Ok);
    EXPECT_EQ(written, 3u);
    // Seeking with mode 2 goes to the end, at 1000. The second cluster holds 1024 bytes, so only
    // 24 more fit.
    int64_t pos;
    Seek(h, 0, 2, pos);
    EXPECT_EQ(Write(h, std::string(100, 'z').data(), 100, written), Ok);
    EXPECT_EQ(written, 24u); // the rest of OLD.DAT's last cluster
    h.close();
    // Deleting NEW.DAT frees its six clusters. OLD.DAT, now 1024 bytes, still holds two, leaving
    // 3072 free.
    EXPECT_EQ(Delete("A:\\NEW.DAT"), Ok);
    EXPECT_EQ(FreeSpace('A', free), Ok);
    EXPECT_EQ(free, 4096 - 1024);
}

// On a write-protected diskette, every change by name fails with ErrWriteProtected. Opening for
// read-write still succeeds, but writing, truncating and stamping through the handle then fail.
TEST(Files, EveryWriteOnAWriteProtectedDriveGives19) {
    DriveFixture f;
    f.drive('C');
    f.diskette('A', 1457664, true).file("X.TXT", "x").dir("SUB").label("DISK");
    ASSERT_TRUE(f.apply());
    File h;
    std::vector<std::pair<const char*, int>> results = {
        {"create", Create("A:\\NEW.TXT", 0, h)},
        {"create new", CreateNew("A:\\NEW.TXT", 0, h)},
        {"delete", Delete("A:\\X.TXT")},
        {"rename", Rename("A:\\X.TXT", "A:\\Y.TXT")},
        {"set attributes", SetAttr("A:\\X.TXT", AttrHidden)},
        {"set stamp", SetStamp("A:\\X.TXT", 0, 0x21)},
        {"mkdir", MakeDir("A:\\NEWDIR")},
        {"rmdir", RemoveDir("A:\\SUB")},
        {"set label", SetLabel('A', "OTHER")},
        {"delete label", DeleteLabel('A')},
    };
    for (const auto& [what, rc] : results)
        EXPECT_EQ(rc, ErrWriteProtected) << what;
    ASSERT_EQ(Open("A:\\X.TXT", OpenMode::ReadWrite, h), Ok);
    // 99 is set beforehand to show that a refused write resets the count to zero.
    size_t w = 99;
    EXPECT_EQ(Write(h, "y", 1, w), ErrWriteProtected);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(Truncate(h), ErrWriteProtected);
    EXPECT_EQ(SetFileTime(h, 0, 0x21), ErrWriteProtected);
    EXPECT_EQ(IoResultFor(ErrWriteProtected), 150);
    h.close();
    EXPECT_EQ(f.read('A', "X.TXT"), "x");
    EXPECT_EQ(f.hostNames('A'), (std::vector<std::string>{"SUB", "X.TXT"}));
    // The same diskette, write protection removed.
    DriveSpec s = *Drive('A');
    s.readOnly = false;
    ASSERT_TRUE(ChangeDrive(s));
    EXPECT_EQ(Delete("A:\\X.TXT"), Ok);
}

TEST(Files, AttributesLiveInPermissionsAndTheExtendedAttribute) {
    DriveFixture f;
    f.drive('C').file(".profile").file("PLAIN.TXT").dir("D");
    ASSERT_TRUE(f.apply());
    uint8_t a = 0;
    // ".profile" gets the alias PROFIL~1 and, starting with a dot, reads as hidden plus archive.
    // Setting archive alone clears the hidden bit.
    EXPECT_EQ(GetAttr("C:\\PROFIL~1", a), Ok);
    EXPECT_EQ(a, AttrHidden | AttrArchive); // dot files are hidden by default
    EXPECT_EQ(SetAttr("C:\\PROFIL~1", AttrArchive), Ok);
    EXPECT_EQ(GetAttr("C:\\PROFIL~1", a), Ok);
    EXPECT_EQ(a, AttrArchive);
    EXPECT_EQ(SetAttr("C:\\PLAIN.TXT", AttrReadOnly | AttrSystem), Ok);
    EXPECT_EQ(GetAttr("C:\\PLAIN.TXT", a), Ok);
    EXPECT_EQ(a, AttrReadOnly | AttrSystem);
    struct stat st;
    stat(f.host('C', "PLAIN.TXT").c_str(), &st);
    // A read-only file loses every host write bit. The full attribute byte, 0x5 for read-only plus
    // system, is stored as text with its NUL in user.DOSATTRIB.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    char v[16] = {};
    ssize_t n = getxattr(f.host('C', "PLAIN.TXT").c_str(), "user.DOSATTRIB", v, sizeof v);
    EXPECT_EQ(std::string(v, size_t(n)), std::string("0x5\0", 4));
    File h;
    // Read-only blocks opening for write, deleting and re-creating, each with ErrAccessDenied,
    // until the attributes are cleared.
    EXPECT_EQ(Open("C:\\PLAIN.TXT", OpenMode::Write, h), ErrAccessDenied);
    EXPECT_EQ(Delete("C:\\PLAIN.TXT"), ErrAccessDenied);
    EXPECT_EQ(Create("C:\\PLAIN.TXT", 0, h), ErrAccessDenied);
    EXPECT_EQ(SetAttr("C:\\PLAIN.TXT", 0), Ok);
    // Writing sets the archive bit again.
    EXPECT_EQ(WriteFile("C:\\PLAIN.TXT", "changed"), Ok);
    EXPECT_EQ(GetAttr("C:\\PLAIN.TXT", a), Ok);
    EXPECT_EQ(a, AttrArchive);
    // Directories keep read-only in the attribute, never in permissions.
    EXPECT_EQ(SetAttr("C:\\D", AttrDirectory | AttrReadOnly | AttrHidden), Ok);
    EXPECT_EQ(GetAttr("C:\\D", a), Ok);
    EXPECT_EQ(a, AttrDirectory | AttrReadOnly | AttrHidden);
    stat(f.host('C', "D").c_str(), &st);
    // A read-only directory keeps its owner write bit, so files can still be created inside it.
    EXPECT_NE(st.st_mode & 0200, 0u);
    EXPECT_EQ(WriteFile("C:\\D\\INSIDE.TXT", "ok"), Ok);
    // The directory and volume bits cannot be put on a file.
    EXPECT_EQ(SetAttr("C:\\PLAIN.TXT", AttrDirectory), ErrAccessDenied);
    EXPECT_EQ(SetAttr("C:\\PLAIN.TXT", AttrVolume), ErrAccessDenied);
    EXPECT_EQ(SetAttr("C:\\MISSING", 0), ErrFileNotFound);
}

TEST(Files, CreateWithAttributesAndHiddenNeedsTheExtendedAttribute) {
    DriveFixture f;
    f.drive('C');
    ASSERT_TRUE(f.apply());
    File h;
    // The attributes take effect on the name, but the handle from Create still writes. Archive is
    // added, and listing with attribute 0 skips the hidden file.
    ASSERT_EQ(Create("C:\\SECRET.DAT", AttrHidden | AttrReadOnly, h), Ok);
    size_t w;
    EXPECT_EQ(Write(h, "s", 1, w), Ok); // the handle still writes
    h.close();
    uint8_t a;
    EXPECT_EQ(GetAttr("C:\\SECRET.DAT", a), Ok);
    EXPECT_EQ(a, AttrHidden | AttrReadOnly | AttrArchive);
    EXPECT_EQ(Names("C:\\*.*", 0), std::vector<std::string>{});
}

TEST(Files, TimeStampSetOnAHandleIsAppliedAtClose) {
    DriveFixture f;
    f.drive('C').file("OLD.TXT", "x", 700000000);
    ASSERT_TRUE(f.apply());
    // The DOS time packs hours from bit 11 and minutes from bit 5; the date packs years since 1980
    // from bit 9, then month and day.
    uint16_t t = uint16_t(10 << 11 | 30 << 5),
             d = uint16_t(12 << 9 | 3 << 5 | 4); // 1992-03-04 10:30
    File h;
    ASSERT_EQ(Create("C:\\NEW.TXT", 0, h), Ok);
    EXPECT_EQ(SetFileTime(h, t, d), Ok);
    size_t w;
    // The stamp is set before this write, and close applies it afterwards, so the write does not
    // replace it with the current time.
    Write(h, "late write", 10, w); // DOS stamps at close, after every write
    EXPECT_EQ(h.close(), Ok);
    uint16_t t2, d2;
    EXPECT_EQ(GetStamp("C:\\NEW.TXT", t2, d2), Ok);
    EXPECT_EQ(t2, t);
    EXPECT_EQ(d2, d);
    EXPECT_EQ(SetStamp("C:\\OLD.TXT", t, d), Ok);
    EXPECT_EQ(GetStamp("C:\\OLD.TXT", t2, d2), Ok);
    EXPECT_EQ(d2, d);
    // A handle closed once is invalid, so closing it again fails.
    EXPECT_EQ(h.close(), ErrInvalidHandle);
}

// With NoFollow, a symbolic link planted under the name is refused for both create and open, and
// its target keeps its contents. A name with no link is created normally.
TEST(Files, NoFollowRefusesALinkPlantedUnderAFixedName) {
    DriveFixture f;
    f.drive('C').file("TARGET.TXT", "precious").link("ZMTEMP.XXX", f.host('C', "TARGET.TXT"));
    ASSERT_TRUE(f.apply());
    File h;
    EXPECT_EQ(Create("C:\\ZMTEMP.XXX", 0, h, NoFollow), ErrAccessDenied);
    EXPECT_EQ(Open("C:\\ZMTEMP.XXX", OpenMode::Read, h, NoFollow), ErrAccessDenied);
    EXPECT_EQ(f.read('C', "TARGET.TXT"), "precious");
    EXPECT_EQ(Create("C:\\ZMZIPLST.$$$", 0, h, NoFollow), Ok);
}

// A directory that holds files gives ErrAccessDenied, and a missing name or a file gives
// ErrPathNotFound. The drive's current directory cannot be removed, and an empty directory can.
TEST(Files, RemoveDirRules) {
    DriveFixture f;
    f.drive('C').file("FULL/X.TXT").dir("EMPTY").dir("CUR");
    ASSERT_TRUE(f.apply());
    EXPECT_EQ(RemoveDir("C:\\FULL"), ErrAccessDenied);
    EXPECT_EQ(RemoveDir("C:\\NONE"), ErrPathNotFound);
    EXPECT_EQ(RemoveDir("C:\\FULL\\X.TXT"), ErrPathNotFound);
    ASSERT_EQ(ChangeDir("C:\\CUR"), Ok);
    EXPECT_EQ(RemoveDir("C:\\CUR"), ErrCurrentDirectory);
    EXPECT_EQ(RemoveDir("C:\\EMPTY"), Ok);
    EXPECT_FALSE(f.exists('C', "EMPTY"));
}

// The host lets only a writer change a file's extended attributes: an
// ordinary user's read-only file still takes hidden and gives up read-only
// and hidden again, in either order.
TEST(Files, ReadOnlyFileOfTheUserChangesItsOtherBits) {
    DriveFixture f;
    f.drive('C').file("RO.TXT", "ro");
    ASSERT_TRUE(f.apply()) << f.error();
    struct {
        uint8_t set, shown;
    } steps[] = {{0x21, 0x21}, {0x23, 0x23}, {0x02, 0x02}, {0x03, 0x03}, {0x00, 0x00}, {0x01, 0x01},
                 {0x00, 0x00}};
    // Each step sets the whole attribute byte and reads it back unchanged, going read-only with
    // archive, adding hidden, dropping read-only, and back again. The last step leaves no bits, so
    // the file can be deleted.
    for (const auto& s : steps) {
        EXPECT_EQ(SetAttr("C:\\RO.TXT", s.set), Ok) << int(s.set);
        uint8_t a = 0xFF;
        ASSERT_EQ(GetAttr("C:\\RO.TXT", a), Ok);
        EXPECT_EQ(a, s.shown) << int(s.set);
    }
    EXPECT_EQ(Delete("C:\\RO.TXT"), Ok);
}
