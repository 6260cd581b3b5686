// The built zmcfg in a real terminal (tmux), on a copy of a program file that
// carries the defaults trailer: a mode switch, the menu, the write, and what
// stays on the shell's screen afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "config/defaults.h"
#include "deldir/program_run.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;

TEST(ZmcfgE2E, NoviceSwitchThenWriteFromTheMenu) {
    const std::string zmcfg = e2e::BinDir() + "/zmcfg";
    if (!fs::exists(zmcfg)) GTEST_SKIP() << "zmcfg is not built";
    fs::path dir = fs::temp_directory_path() / ("zmcfg-e2e-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path target = dir / "zelmar";
    std::ofstream(target, std::ios::binary)
        << std::string(4096, '\x90') + config::EncodeTrailer(config::Shipped());
    fs::permissions(target, fs::perms::owner_all, fs::perm_options::add);

    // The drive map puts C: on the directory, so nothing else can be found.
    // The shell lingers after the program so that its screen can be read
    // as the user sees it (tmux redraws a pane whose program has ended).
    fs::path map = dir / "drives";
    std::ofstream(map) << "[C]\nroot = " << dir.string() << "\n";
    e2e::TmuxSession s("cd " + dir.string() + " && " + zmcfg + " /NOVICE; echo EXIT=$?; sleep 30",
                       80, 25, {"ZMDRIVES=" + map.string(), "PATH=/usr/bin:/bin"});
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitFor("Change to NOVICE?  Y/[N]")) << s.Capture();
    s.Type("y");
    ASSERT_TRUE(s.WaitFor("Install Zelmar version 3.2B1 program defaults")) << s.Capture();
    s.Keys({"Up", "Enter"});
    ASSERT_TRUE(s.WaitFor("Do you want to write new defaults to Zelmar?")) << s.Capture();
    s.Type("y");
    ASSERT_TRUE(s.WaitFor("EXIT=0")) << s.Capture();
    EXPECT_NE(s.Capture().find("New defaults written to ZELMAR.EXE (ZELMAR version 3.2B1)"),
              std::string::npos)
        << s.Capture();

    std::ifstream in(target, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    config::Defaults d;
    ASSERT_TRUE(config::DecodeBlock(reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size() -
                                        config::TrailerSize,
                                    config::BlockSize, d));
    EXPECT_TRUE(d.novice);
    EXPECT_EQ(d.version.view(), "M3.2B1");
    fs::remove_all(dir);
}

} // namespace
