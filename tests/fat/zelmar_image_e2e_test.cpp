// The built zelmar in a real terminal (tmux) with drive A: a diskette
// image made by mkfs.fat and filled by mcopy: the pane shows the image's
// own names and label, and a copy from it lands on the host.
#include "image.h"
#include "support/tmux.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

TEST(ImageE2E, ZelmarShowsAndCopiesFromADisketteImage) {
    if (ImageDrives::run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    ImageDrives f;
    std::string a = f.format("a.img", 1440, "-n MYDISK");
    f.mtools("mcopy", a, {f.file("My Long Report.txt", "long text"), "::"});
    std::string map = f.path("drives");
    std::ofstream(map) << "[C]\nroot = " << f.path("c") << "\n[A]\nimage = " << a << "\n";
    e2e::TmuxSession s("cd '" + f.path("c") + "' && exec '" + ZM_BIN_DIR + "/zelmar'", 80, 25,
                       {"ZMDRIVES=" + map, "XDG_STATE_HOME=" + f.path("state")});
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitFor("UnTagAll", 15000)) << s.Capture();
    s.Keys({"F6"});
    ASSERT_TRUE(s.WaitFor("New Drive/Dir:", 15000)) << s.Capture();
    s.Type("A:");
    s.Keys({"Enter"});
    ASSERT_TRUE(s.WaitFor("MYLONG~1 TXT", 15000)) << s.Capture();
    EXPECT_TRUE(s.WaitFor("MYDISK")) << s.Capture();
    s.Type("c");
    ASSERT_TRUE(s.WaitFor("Copy A:\\MYLONG~1.TXT to C:\\?", 15000)) << s.Capture();
    s.Type("y");
    std::string copied;
    for (int i = 0; i < 300 && copied.empty(); ++i) {
        std::ifstream in(f.path("c/mylong~1.txt"));
        copied.assign(std::istreambuf_iterator<char>(in), {});
        if (copied.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(copied, "long text");
    s.Keys({"Escape"});
    EXPECT_EQ(f.fsck(a), "");
}
