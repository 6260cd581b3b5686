// Delete on a directory hands it to zmdeldir, which lies beside zelmar: its
// report and its result stay readable until the user presses a key, and
// the pane then no longer lists the directory.
#include <gtest/gtest.h>

#include "e2e_zelmar.h"
#include "support/drives.h"

using e2e::TmuxSession;
using zme2e::Quoted;
using zme2e::Slow;

namespace {

TEST(DeleteDirectoryE2E, ZmdeldirRemovesTheTreeAndItsReportStaysUnderTheKeyWait) {
    if (!zme2e::OnPath("tmux")) GTEST_SKIP() << "tmux is not installed";
    DriveFixture f;
    f.drive('C').file("OLD/A.TXT", "a").file("OLD/SUB/B.TXT", "bb").file("KEEP.TXT", "k");
    const std::string map = f.writeMap();
    TmuxSession s("unset COMSPEC; cd " + Quoted(f.root('C')) + " && exec " +
                      Quoted(zme2e::Zelmar()),
                  80, 25, {"ZMDRIVES=" + map});
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitFor("KEEP     TXT", Slow)) << s.Capture();
    ASSERT_TRUE(s.WaitFor("OLD          <DIR>", Slow)) << s.Capture();

    // Directories come first: OLD carries the bar.
    s.Type("d");
    ASSERT_TRUE(s.WaitFor("Delete directory C:\\OLD", Slow)) << s.Capture();
    s.Type("y");
    ASSERT_TRUE(s.WaitFor("Directory \"C:\\OLD\" has:", Slow)) << s.Capture();
    EXPECT_NE(s.Capture().find("       2 files"), std::string::npos) << s.Capture();
    EXPECT_NE(s.Capture().find("       1 subdirectories"), std::string::npos) << s.Capture();
    s.Type("YES");
    s.Keys({"Enter"});

    ASSERT_TRUE(s.WaitFor("Press any key to return to Zelmar...", Slow)) << s.Capture();
    EXPECT_NE(s.Capture().find("C:\\OLD deleted."), std::string::npos) << s.Capture();
    EXPECT_EQ(f.hostNames('C'), std::vector<std::string>{"KEEP.TXT"});

    s.Keys({"Space"});
    ASSERT_TRUE(s.WaitFor("KEEP     TXT", Slow)) << s.Capture();
    EXPECT_TRUE(zme2e::WaitUntilGone(s, "OLD          <DIR>")) << s.Capture();
    EXPECT_FALSE(s.PaneDead());
}

} // namespace
