// Symbolic and hard links to files outside the drive: every call that
// changes an entry by name acts on the link and leaves what it points to
// exactly as it was (permissions, stored attributes, time, content).
#include "listing.h"
#include "support/drives.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace dos;

namespace {

// What another program would notice of a host file.
struct HostState {
    mode_t mode = 0;
    std::string xattr;
    int64_t mtime = 0;
    std::string content;
    bool operator==(const HostState&) const = default;
};

HostState StateOf(const std::string& path) {
    HostState s;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return s;
    s.mode = st.st_mode;
    s.mtime = st.st_mtim.tv_sec;
    char v[64];
    ssize_t n = getxattr(path.c_str(), "user.DOSATTRIB", v, sizeof v);
    if (n > 0) s.xattr.assign(v, size_t(n));
    if (S_ISREG(st.st_mode)) {
        std::ifstream in(path, std::ios::binary);
        s.content.assign(std::istreambuf_iterator<char>(in), {});
    }
    return s;
}

// C:\W holds RO.LNK, RW.LNK and DIR.LNK, links to a read-only file, a
// writable hidden file and a directory in a place no drive maps.
struct Outside {
    DriveFixture f;
    std::string ro, rw, dir;
    Outside() {
        ro = f.scratch("outside/ro.txt");
        rw = f.scratch("outside/rw.txt");
        dir = f.scratch("outside/dir");
        std::filesystem::create_directories(dir);
        std::ofstream(ro) << "read only";
        std::ofstream(rw) << "writable";
        std::ofstream(dir + "/inner.txt") << "inner";
        chmod(ro.c_str(), 0444);
        setxattr(rw.c_str(), "user.DOSATTRIB", "0x2\0", 4, 0);
        setxattr(dir.c_str(), "user.DOSATTRIB", "0x10\0", 5, 0);
        struct timeval old[2] = {{700000000, 0}, {700000000, 0}};
        utimes(rw.c_str(), old);
        f.drive('C').dir("W").link("W/RO.LNK", ro).link("W/RW.LNK", rw).link("W/DIR.LNK", dir);
    }
    std::vector<HostState> targets() {
        return {StateOf(ro), StateOf(rw), StateOf(dir), StateOf(dir + "/inner.txt")};
    }
};

struct LinkCase {
    const char* what;
    std::function<int()> call;
    int rc;
    const char* link; // the entry the call is about (host name under W)
    bool linkStays;
};

} // namespace

TEST(Links, CallsByNameNeverChangeWhatALinkPointsTo) {
    uint16_t t92 = uint16_t(10 << 11), d92 = uint16_t(12 << 9 | 3 << 5 | 4);
    const std::vector<LinkCase> cases = {
        {"delete a link to a read-only file", [] { return Delete("C:\\W\\RO.LNK"); }, Ok, "RO.LNK",
         false},
        {"clear a read-only link's attributes", [] { return SetAttr("C:\\W\\RO.LNK", 0); },
         ErrAccessDenied, "RO.LNK", true},
        {"the usual clear-then-delete",
         [] {
             SetAttr("C:\\W\\RO.LNK", 0);
             return Delete("C:\\W\\RO.LNK");
         },
         Ok, "RO.LNK", false},
        {"make a link read-only",
         [] { return SetAttr("C:\\W\\RW.LNK", AttrReadOnly | AttrHidden); }, ErrAccessDenied,
         "RW.LNK", true},
        {"clear the hidden bit through a link", [] { return SetAttr("C:\\W\\RW.LNK", 0); },
         ErrAccessDenied, "RW.LNK", true},
        {"put back what a link shows",
         [] {
             uint8_t a = 0;
             GetAttr("C:\\W\\RO.LNK", a);
             return SetAttr("C:\\W\\RO.LNK", a);
         },
         Ok, "RO.LNK", true},
        {"hide a link to a directory",
         [] { return SetAttr("C:\\W\\DIR.LNK", AttrDirectory | AttrHidden); }, ErrAccessDenied,
         "DIR.LNK", true},
        {"stamp a link", [&] { return SetStamp("C:\\W\\RW.LNK", t92, d92); }, ErrAccessDenied,
         "RW.LNK", true},
        {"create over a link with other attributes",
         [] {
             File h;
             return Create("C:\\W\\RW.LNK", AttrReadOnly, h);
         },
         ErrAccessDenied, "RW.LNK", true},
        {"remove a link to a directory", [] { return RemoveDir("C:\\W\\DIR.LNK"); }, Ok, "DIR.LNK",
         false},
        {"delete a link to a directory", [] { return Delete("C:\\W\\DIR.LNK"); }, ErrAccessDenied,
         "DIR.LNK", true},
        {"move a link", [] { return Rename("C:\\W\\RO.LNK", "C:\\MOVED.LNK"); }, Ok, "RO.LNK",
         false},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        Outside o;
        ASSERT_TRUE(o.f.apply());
        std::vector<HostState> before = o.targets();
        EXPECT_EQ(c.call(), c.rc);
        EXPECT_EQ(o.f.exists('C', std::string("W/") + c.link), c.linkStays);
        EXPECT_TRUE(o.targets() == before);
    }
}

TEST(Links, MovedLinkStillPointsToTheSameFile) {
    Outside o;
    ASSERT_TRUE(o.f.apply());
    ASSERT_EQ(Rename("C:\\W\\RO.LNK", "C:\\MOVED.LNK"), Ok);
    struct stat st;
    ASSERT_EQ(lstat(o.f.host('C', "moved.lnk").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(std::filesystem::read_symlink(o.f.host('C', "moved.lnk")).string(), o.ro);
}

// A move to another host file system (a directory reached through a link
// to /dev/shm) makes the same link there; the file stays where it was.
TEST(Links, LinkMovedAcrossFileSystemsIsStillALink) {
    struct stat here, shm;
    Outside o;
    if (stat("/dev/shm", &shm) != 0 || stat(o.f.root('C').c_str(), &here) != 0 ||
        here.st_dev == shm.st_dev)
        GTEST_SKIP() << "needs /dev/shm on another file system";
    char tmpl[] = "/dev/shm/zm-links-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string away = tmpl;
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } cleanup{away};
    o.f.drive('C').link("AWAY", away);
    ASSERT_TRUE(o.f.apply());
    HostState before = StateOf(o.ro);
    EXPECT_EQ(Rename("C:\\W\\RO.LNK", "C:\\AWAY\\RO.LNK"), Ok);
    EXPECT_FALSE(o.f.exists('C', "W/RO.LNK"));
    EXPECT_EQ(std::filesystem::read_symlink(away + "/RO.LNK").string(), o.ro);
    EXPECT_TRUE(StateOf(o.ro) == before);
}

// The content is reached through a link, as its listing promises; the
// archive bit a write sets is the only attribute that follows.
TEST(Links, WritingThroughALinkWritesTheFileItShows) {
    Outside o;
    ASSERT_TRUE(o.f.apply());
    File h;
    ASSERT_EQ(Create("C:\\W\\RW.LNK", AttrHidden, h), Ok);
    size_t w;
    ASSERT_EQ(Write(h, "new", 3, w), Ok);
    EXPECT_EQ(h.close(), Ok);
    HostState s = StateOf(o.rw);
    EXPECT_EQ(s.content, "new");
    EXPECT_EQ(s.xattr, std::string("0x22\0", 5));
    EXPECT_EQ(Open("C:\\W\\RO.LNK", OpenMode::Write, h), ErrAccessDenied);
}

// A read-only file with a second name outside the drive: deleting the name
// on the drive needs no clearing of the bit, which the outside name shares.
TEST(Links, HardLinkToAReadOnlyFileIsDeletedWithoutTouchingIt) {
    Outside o;
    ASSERT_EQ(link(o.ro.c_str(), o.f.host('C', "W/hard.txt").c_str()), 0);
    ASSERT_TRUE(o.f.apply());
    uint8_t a = 0;
    ASSERT_EQ(GetAttr("C:\\W\\HARD.TXT", a), Ok);
    EXPECT_EQ(a & AttrReadOnly, AttrReadOnly);
    EXPECT_EQ(Delete("C:\\W\\HARD.TXT"), Ok);
    EXPECT_FALSE(o.f.exists('C', "W/hard.txt"));
    EXPECT_EQ(StateOf(o.ro).mode & 0222, 0u);
    EXPECT_EQ(StateOf(o.ro).content, "read only");
}
