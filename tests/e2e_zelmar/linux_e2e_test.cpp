// The programs as a Linux user meets them: --help and --version, and the
// shell function of the README following zelmar's last directory in a real
// bash (and zsh, where installed).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "e2e_zelmar.h"
#include "support/drives.h"

using e2e::TmuxSession;
using zme2e::Quoted;
using zme2e::Slow;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The shell function as the README gives it: the ```sh block.
std::string ReadmeFunction() {
    std::istringstream readme(ReadFile(std::string(ZM_SOURCE_DIR) + "/README.md"));
    std::string line, block;
    bool in = false;
    while (std::getline(readme, line)) {
        if (line == "```sh") {
            in = true;
        } else if (in && line == "```") {
            break;
        } else if (in) {
            block += line + "\n";
        }
    }
    return block;
}

} // namespace

TEST(LinuxOptions, HelpAndVersionOnEveryProgram) {
    for (const std::string program : {"zelmar", "zmcfg", "zmdeldir", "zmfind"}) {
        const std::string exe = zme2e::BinDir() + "/" + program;
        int status = -1;
        std::string out = e2e::RunProgram({exe, "--help"}, &status);
        EXPECT_EQ(status, 0) << program;
        EXPECT_EQ(out.rfind("Usage: " + program + " ", 0), 0u) << out;
        EXPECT_NE(out.find("--version"), std::string::npos) << out;
        out = e2e::RunProgram({exe, "--version"}, &status);
        EXPECT_EQ(status, 0) << program;
        EXPECT_EQ(out, program + " (Zelmar file manager suite) 3.2B1\n");
        // Anywhere on the line, as with other Linux programs.
        out = e2e::RunProgram({exe, "C:\\", "--help"}, &status);
        EXPECT_EQ(status, 0) << program;
        EXPECT_EQ(out.rfind("Usage: " + program + " ", 0), 0u) << out;
    }
}

class CdOnQuit : public testing::TestWithParam<const char*> {};

// Ctrl-Q leaves the shell in the active pane's directory, Quit where it
// was; the function's temporary file goes away.
TEST_P(CdOnQuit, TheShellFollowsTheDirectoryZelmarLeavesIn) {
    const std::string shell = GetParam();
    if (!zme2e::OnPath("tmux")) GTEST_SKIP() << "tmux is not installed";
    if (!zme2e::OnPath(shell)) GTEST_SKIP() << shell << " is not installed";
    const std::string function = ReadmeFunction();
    ASSERT_NE(function.find("ZELMAR_CWD_FILE"), std::string::npos) << function;

    DriveFixture f;
    f.drive('C').dir("My Project/Deep Down").file("My Project/Deep Down/NOTE.TXT", "n");
    const std::string map = f.writeMap();
    const std::string functionFile = f.scratch("function.sh");
    std::ofstream(functionFile) << function;
    const std::string tmp = f.scratch("tmp");
    fs::create_directory(tmp);
    const std::string pwdFile = f.scratch("pwd");

    // tmux keeps its own PATH for a new session: it is set on the line.
    const std::string path = zme2e::BinDir() + ":/usr/local/bin:/usr/bin:/bin";
    TmuxSession s("exec env PATH=" + Quoted(path) + " " +
                      (shell == "zsh" ? "zsh -f" : "bash --norc --noprofile"),
                  80, 25, {"ZMDRIVES=" + map, "TMPDIR=" + tmp});
    ASSERT_TRUE(s.Started());
    s.Type(". " + Quoted(functionFile) + "; cd " + Quoted(f.host('C', "My Project")) +
           " && zelmar");
    s.Keys({"Enter"});
    ASSERT_TRUE(s.WaitFor("C:\\MYPROJ~1", Slow)) << s.Capture();
    ASSERT_TRUE(s.WaitFor("DEEPDO~1", Slow)) << s.Capture();
    s.Keys({"Down", "Enter"});
    ASSERT_TRUE(s.WaitFor("NOTE     TXT", Slow)) << s.Capture();
    s.Keys({"C-q"});
    ASSERT_TRUE(zme2e::WaitUntilGone(s, "NOTE     TXT")) << s.Capture();
    s.Type("pwd > " + Quoted(pwdFile));
    s.Keys({"Enter"});
    ASSERT_TRUE(zme2e::WaitUntil([&] { return ReadFile(pwdFile).size() > 1; }));
    EXPECT_EQ(ReadFile(pwdFile), f.host('C', "My Project/Deep Down") + "\n");

    // Quit: back where zelmar started, which is where the shell is.
    fs::remove(pwdFile);
    s.Type("zelmar");
    s.Keys({"Enter"});
    ASSERT_TRUE(s.WaitFor("NOTE     TXT", Slow)) << s.Capture();
    s.Keys({"Up", "Enter"});
    ASSERT_TRUE(zme2e::WaitUntilGone(s, "NOTE     TXT")) << s.Capture();
    s.Type("q");
    ASSERT_TRUE(zme2e::WaitUntilGone(s, "DEEPDO~1")) << s.Capture();
    s.Type("pwd > " + Quoted(pwdFile));
    s.Keys({"Enter"});
    ASSERT_TRUE(zme2e::WaitUntil([&] { return ReadFile(pwdFile).size() > 1; }));
    EXPECT_EQ(ReadFile(pwdFile), f.host('C', "My Project/Deep Down") + "\n");
    EXPECT_TRUE(fs::is_empty(tmp));
}

INSTANTIATE_TEST_SUITE_P(Shells, CdOnQuit, testing::Values("bash", "zsh"));
