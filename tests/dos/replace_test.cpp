// Files that replace others: the old file stays whole until the new one is
// complete, whatever goes wrong on the way (a failed write, a discarded or
// abandoned handle, a killed program), and temporaries are never shown.
#include "deldir/program_run.h"
#include "listing.h"
#include "support/drives.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace dos;

namespace {

std::string HostRead(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Replace : public ::testing::Test {
protected:
    DriveFixture drives;

    // Host names in a directory that are temporaries of replacements.
    std::vector<std::string> Temporaries(char drive, const std::string& dir = "") {
        std::vector<std::string> found;
        for (const std::string& n : drives.hostNames(drive, dir))
            if (n.rfind(".zmtmp-", 0) == 0) found.push_back(n);
        return found;
    }
    int Replacement(const std::string& path, const std::string& data, bool finish) {
        File f;
        if (int rc = CreateReplacement(path, 0, f); rc != Ok) return rc;
        size_t w = 0;
        if (int rc = Write(f, data.data(), data.size(), w); rc != Ok) return rc;
        if (w < data.size()) return ErrWriteFault;
        return finish ? f.close() : Discard(f);
    }
};

TEST_F(Replace, OldFileStaysUntilTheCloseAndGoesAtOnceThen) {
    drives.drive('C').file("OLD.TXT", "old");
    ASSERT_TRUE(drives.apply()) << drives.error();
    {
        File f;
        ASSERT_EQ(CreateReplacement("C:\\OLD.TXT", 0, f), Ok);
        size_t w;
        ASSERT_EQ(Write(f, "new!", 4, w), Ok);
        EXPECT_EQ(HostRead(drives.host('C', "OLD.TXT")), "old");
        // The temporary is never one of the listed files.
        EXPECT_EQ(Temporaries('C').size(), 1u);
        EXPECT_EQ(Names("C:\\*.*"), (std::vector<std::string>{"OLD.TXT"}));
        ASSERT_EQ(f.close(), Ok);
    }
    EXPECT_EQ(HostRead(drives.host('C', "OLD.TXT")), "new!");
    EXPECT_TRUE(Temporaries('C').empty());
}

TEST_F(Replace, DiscardedOrAbandonedReplacementsLeaveTheOldFile) {
    drives.drive('C').file("OLD.TXT", "old");
    ASSERT_TRUE(drives.apply()) << drives.error();
    EXPECT_EQ(Replacement("C:\\OLD.TXT", "new", false), Ok);
    {
        File f;
        ASSERT_EQ(CreateReplacement("C:\\OLD.TXT", 0, f), Ok);
    } // never closed
    EXPECT_EQ(HostRead(drives.host('C', "OLD.TXT")), "old");
    EXPECT_TRUE(Temporaries('C').empty());
}

// On a diskette the file being replaced counts as free, as DOS frees it
// when it truncates; a copy too big even then fails and leaves the old one.
TEST_F(Replace, DisketteCountsTheReplacedFileAsFree) {
    drives.diskette('A', 8192).file("OLD.DAT", std::string(6000, 'o'));
    ASSERT_TRUE(drives.apply()) << drives.error();
    EXPECT_EQ(Replacement("A:\\OLD.DAT", std::string(7000, 'n'), true), Ok);
    EXPECT_EQ(HostRead(drives.host('A', "OLD.DAT")), std::string(7000, 'n'));
    EXPECT_EQ(Replacement("A:\\OLD.DAT", std::string(9000, 'x'), true), ErrWriteFault);
    EXPECT_EQ(HostRead(drives.host('A', "OLD.DAT")), std::string(7000, 'n'));
    EXPECT_TRUE(Temporaries('A').empty());
}

// A link is replaced by the new file; what it pointed to stays as it was.
TEST_F(Replace, ALinkIsReplacedNeverWrittenThrough) {
    drives.drive('C').file("OUT/PRECIOUS.TXT", "precious");
    drives.drive('D').link("L.TXT", drives.host('C', "OUT/PRECIOUS.TXT"));
    ASSERT_TRUE(drives.apply()) << drives.error();
    EXPECT_EQ(Replacement("D:\\L.TXT", "new", true), Ok);
    EXPECT_EQ(HostRead(drives.host('C', "OUT/PRECIOUS.TXT")), "precious");
    struct stat st;
    ASSERT_EQ(lstat(drives.host('D', "L.TXT").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(HostRead(drives.host('D', "L.TXT")), "new");
}

TEST_F(Replace, ReadOnlyTargetsAndDirectoriesAreRefused) {
    drives.drive('C').file("RO.TXT", "ro").dir("SUB");
    ASSERT_TRUE(drives.apply()) << drives.error();
    ASSERT_EQ(SetAttr("C:\\RO.TXT", AttrReadOnly), Ok);
    EXPECT_EQ(Replacement("C:\\RO.TXT", "x", true), ErrAccessDenied);
    EXPECT_EQ(Replacement("C:\\SUB", "x", true), ErrAccessDenied);
    EXPECT_EQ(HostRead(drives.host('C', "RO.TXT")), "ro");
    EXPECT_TRUE(Temporaries('C').empty());
}

// A real program killed half-way through a replacement: by SIGTERM, SIGHUP
// or SIGINT it removes its temporary; by SIGKILL it cannot, and the
// leftover stays out of every listing and goes at the next read of its
// directory. The old file is whole in every case.
TEST_F(Replace, KilledHalfWayTheOldFileIsWhole) {
    drives.drive('C').file("BIG.DAT", std::string(300000, 'o'));
    ASSERT_TRUE(drives.apply()) << drives.error();
    const std::string map = drives.writeMap();
    e2e::Drives unused; // only for the program runner's output files
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGKILL}) {
        e2e::Interaction kill;
        kill.during = [&](pid_t child, const std::filesystem::path& out, int) {
            ASSERT_TRUE(e2e::WaitForOutput(out, "half"));
            ::kill(child, sig);
        };
        // The last run's "half" must not count for this one.
        std::filesystem::remove(unused.base() / "stdout.txt");
        // The runner points ZMDRIVES at its own map: give it ours.
        std::filesystem::copy_file(map, unused.MapFile(),
                                   std::filesystem::copy_options::overwrite_existing);
        e2e::Result r = e2e::Run(unused, "replace_probe", {"C:\\BIG.DAT", "4000000"}, "",
                                 drives.root('C'), kill);
        EXPECT_EQ(r.exitCode, 128 + sig) << sig << " " << r.err;
        EXPECT_EQ(HostRead(drives.host('C', "BIG.DAT")), std::string(300000, 'o')) << sig;
        if (sig != SIGKILL) {
            EXPECT_TRUE(Temporaries('C').empty()) << sig;
            continue;
        }
        ASSERT_EQ(Temporaries('C').size(), 1u) << ::testing::PrintToString(drives.hostNames('C'));
        EXPECT_EQ(Names("C:\\*.*"), (std::vector<std::string>{"BIG.DAT"}));
        EXPECT_TRUE(Temporaries('C').empty());
    }
}

} // namespace
