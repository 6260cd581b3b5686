// Archives in zelmar in a real terminal: Enter on an archive made by the
// real archiver opens the zoom view with its members; one tagged member is
// extracted into the pane's own directory and the pane then lists it.
// ARJ goes through Debian's arj, ZIP through the PKZIP/PKUNZIP stand-ins
// among the suite's helpers.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e_zelmar.h"
#include "support/drives.h"

using e2e::TmuxSession;
using zme2e::Quoted;
using zme2e::Slow;

namespace {

namespace fs = std::filesystem;

struct ArchiveCase {
    const char* name;
    std::vector<std::string> tools; // host programs the case needs
    std::string archive;            // host name
    std::vector<std::string> make;  // the command that makes it from member1.txt, member2.txt
    std::string listed;             // how the pane shows it
};

std::ostream& operator<<(std::ostream& os, const ArchiveCase& c) {
    return os << c.name;
}

class ArchiveE2E : public testing::TestWithParam<ArchiveCase> {
protected:
    // The archive made by the real archiver in `dir` of drive C from two
    // members, which are then removed: the archive is all `dir` holds.
    static void MakeArchive(DriveFixture& f, const std::string& dir) {
        const ArchiveCase& c = GetParam();
        const std::string prefix = dir.empty() ? "" : dir + "/";
        f.drive('C').file(prefix + "member1.txt", "one\n").file(prefix + "member2.txt", "two\n");
        const fs::path here = fs::current_path();
        fs::current_path(f.host('C', dir));
        int status = -1;
        e2e::RunProgram(c.make, &status);
        fs::current_path(here);
        ASSERT_EQ(status, 0) << c.make[0] << " failed";
        fs::remove(f.host('C', prefix + "member1.txt"));
        fs::remove(f.host('C', prefix + "member2.txt"));
        ASSERT_EQ(f.hostNames('C', dir), std::vector<std::string>{c.archive});
    }
};

TEST_P(ArchiveE2E, ZoomTagsOneMemberAndExtractsItIntoThePanesDirectory) {
    const ArchiveCase& c = GetParam();
    if (!zme2e::OnPath("tmux")) GTEST_SKIP() << "tmux is not installed";
    for (const std::string& tool : c.tools)
        if (!zme2e::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";

    DriveFixture f;
    // The archive lies in C:\WORK, where zelmar starts; the zoom listing
    // goes to the root of the start drive.
    MakeArchive(f, "WORK");
    if (HasFatalFailure()) return;

    const std::string map = f.writeMap();
    TmuxSession s("cd " + Quoted(f.host('C', "WORK")) + " && exec " + Quoted(zme2e::Zelmar()), 80,
                  25, {"ZMDRIVES=" + map});
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitFor(c.listed, Slow)) << s.Capture();

    // The bar starts on the parent entry; the archive is the next and last.
    s.Keys({"Down", "Enter"});
    ASSERT_TRUE(s.WaitFor("File Count: 2", Slow)) << s.Capture();
    const std::string zoom = s.Capture();
    EXPECT_NE(zoom.find("member1.txt"), std::string::npos) << zoom;
    EXPECT_NE(zoom.find("member2.txt"), std::string::npos) << zoom;
    EXPECT_NE(zoom.find("<F9>:Tag/UnTag"), std::string::npos) << zoom;

    // Down to the second member, F9 tags it, E extracts into the offered
    // directory: the pane's own.
    s.Keys({"Down", "F9", "E"});
    ASSERT_TRUE(s.WaitFor("Extract files to drive/directory: C:\\WORK", Slow)) << s.Capture();
    s.Keys({"Enter"});
    ASSERT_TRUE(zme2e::WaitUntil([&] { return f.read('C', "WORK/member2.txt") == "two\n"; }))
        << s.Capture();
    // The view stays open after an extract; Esc leaves it.
    ASSERT_TRUE(s.WaitFor("File Count: 2", Slow)) << s.Capture();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("MEMBER2  TXT", Slow)) << s.Capture();
    EXPECT_EQ(s.Capture().find("File Count:"), std::string::npos) << s.Capture();

    // Only the tagged member came out, and no temporary file stayed behind.
    EXPECT_EQ(f.hostNames('C', "WORK"), (std::vector<std::string>{c.archive, "member2.txt"}));
    EXPECT_EQ(f.hostNames('C'), std::vector<std::string>{"WORK"});
    EXPECT_EQ(s.Capture().find("MEMBER1"), std::string::npos) << s.Capture();
}

TEST_P(ArchiveE2E, ViewLeavesTheArchiversListingReadableUnderTheKeyWait) {
    const ArchiveCase& c = GetParam();
    if (!zme2e::OnPath("tmux")) GTEST_SKIP() << "tmux is not installed";
    for (const std::string& tool : c.tools)
        if (!zme2e::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";

    DriveFixture f;
    MakeArchive(f, "");
    if (HasFatalFailure()) return;

    const std::string map = f.writeMap();
    TmuxSession s("cd " + Quoted(f.root('C')) + " && exec " + Quoted(zme2e::Zelmar()), 80, 25,
                  {"ZMDRIVES=" + map});
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitFor(c.listed, Slow)) << s.Capture();
    const std::string panes = s.Capture();

    // Ctrl-A opens the archive submenu; V runs the archiver's listing.
    s.Keys({"C-a"});
    ASSERT_TRUE(s.WaitFor("<V>iew", Slow)) << s.Capture();
    s.Type("V");
    ASSERT_TRUE(s.WaitFor("Press any key to return to Zelmar...", Slow)) << s.Capture();
    // The listing is what the user waits over: still on the screen.
    const std::string listing = s.Capture();
    EXPECT_NE(listing.find("member1.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("member2.txt"), std::string::npos) << listing;
    EXPECT_EQ(s.Format("#{alternate_on}"), "0");

    s.Keys({"Space"});
    ASSERT_TRUE(s.WaitForFormat("#{alternate_on}", "1", Slow));
    EXPECT_TRUE(zme2e::WaitUntil([&] { return s.Capture() == panes; })) << s.Capture();
    EXPECT_EQ(f.hostNames('C'), std::vector<std::string>{c.archive});
}

INSTANTIATE_TEST_SUITE_P(
    Archivers, ArchiveE2E,
    testing::Values(ArchiveCase{"Arj",
                                {"arj"},
                                "data.arj",
                                {"arj", "a", "data.arj", "member1.txt", "member2.txt"},
                                "DATA     ARJ"},
                    ArchiveCase{"Zip",
                                {"zip", "unzip"},
                                "data.zip",
                                {"zip", "-q", "data.zip", "member1.txt", "member2.txt"},
                                "DATA     ZIP"}),
    [](const testing::TestParamInfo<ArchiveCase>& info) { return std::string(info.param.name); });

} // namespace
