// `cmake --install` of the built tree into a temporary prefix, with and
// without --strip, and the installed programs run from there in a real
// terminal: the layout, no debug information, zelmar's defaults block that
// zmcfg reads, and the viewer found among the helpers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "config/defaults.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

class Install : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        char tmpl[] = "/tmp/zminstallXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Installs the build tree under dir/<name>; the prefix, or "" on failure.
    fs::path InstallTo(const std::string& name, bool strip) {
        fs::path prefix = dir / name;
        std::vector<std::string> cmd{"cmake", "--install", ZM_BUILD_DIR, "--prefix",
                                     prefix.string()};
        if (strip) cmd.push_back("--strip");
        int status = -1;
        std::string out = e2e::RunProgram(cmd, &status);
        EXPECT_EQ(status, 0) << out;
        return status == 0 ? prefix : fs::path();
    }
};

TEST_F(Install, ProgramsAndHelpersWithTheirDefaultsWithAndWithoutStrip) {
    for (bool strip : {false, true}) {
        const fs::path prefix = InstallTo(strip ? "stripped" : "plain", strip);
        ASSERT_FALSE(prefix.empty());
        // On PATH only the four programs: the helpers never shadow a user's
        // own pkzip or viewer.
        EXPECT_EQ(Names(prefix / "bin"),
                  (std::set<std::string>{"zelmar", "zmcfg", "zmdeldir", "zmfind"}));
        const std::set<std::string> helpers{"pkzip", "pkunzip", "zmlist", "zmed", "ZMPATH.CFG"};
        for (const std::string& h : helpers)
            EXPECT_TRUE(fs::exists(prefix / "libexec/zelmar" / h)) << h;
        for (const fs::path& p :
             {prefix / "bin/zelmar", prefix / "bin/zmfind", prefix / "libexec/zelmar/zmlist"}) {
            const std::string bytes = ReadAll(p);
            EXPECT_EQ(bytes.find(".debug_info"), std::string::npos) << p;
            EXPECT_NE(fs::status(p).permissions() & fs::perms::owner_exec, fs::perms::none) << p;
        }
        const std::string zelmar = ReadAll(prefix / "bin/zelmar");
        ASSERT_GT(zelmar.size(), config::TrailerSize);
        config::Defaults d;
        ASSERT_TRUE(config::DecodeBlock(reinterpret_cast<const uint8_t*>(zelmar.data()) +
                                            zelmar.size() - config::TrailerSize,
                                        config::BlockSize, d))
            << (strip ? "--strip" : "plain");
        EXPECT_EQ(d.version.view(), config::Shipped().version.view());
    }
}

// The installed tree as a user starts it, with nothing of the suite on PATH
// and the drives on a scratch directory.
TEST_F(Install, InstalledProgramsFindTheirDefaultsAndTheViewer) {
    const fs::path prefix = InstallTo("usr", true);
    ASSERT_FALSE(prefix.empty());
    const fs::path root = dir / "c";
    fs::create_directories(root);
    std::ofstream(root / "DOC.TXT") << "hello\n";
    const fs::path map = dir / "drives";
    // C: holds the installed tree, D: the files the user works on.
    std::ofstream(map) << "[C]\nroot = " << dir.string() << "\n[D]\nroot = " << root.string()
                       << "\n";
    const fs::path pager = dir / "pager";
    std::ofstream(pager) << "#!/bin/sh\necho \"PAGER GOT: $*\"\nsleep 30\n";
    fs::permissions(pager, fs::perms::owner_all);
    const std::vector<std::string> env{"ZMDRIVES=" + map.string(), "PATH=/usr/bin:/bin",
                                       "HOME=" + dir.string(), "PAGER=" + pager.string()};

    // zmcfg finds the installed zelmar by the program search and reads its
    // defaults block: a damaged block would be "wrong version".
    {
        e2e::TmuxSession s("cd " + root.string() + " && " + (prefix / "bin/zmcfg").string() +
                               " /NOVICE; echo EXIT=$?; sleep 30",
                           80, 25, env);
        ASSERT_TRUE(s.Started());
        ASSERT_TRUE(s.WaitFor("Change to NOVICE?  Y/[N]")) << s.Capture();
    }
    // zelmar's S runs the suite's viewer from the helpers, which runs $PAGER.
    e2e::TmuxSession s("cd " + root.string() + " && " + (prefix / "bin/zelmar").string(), 80, 25,
                       env);
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitFor("DOC      TXT")) << s.Capture();
    s.Type("s");
    ASSERT_TRUE(s.WaitFor("PAGER GOT: " + (root / "DOC.TXT").string())) << s.Capture();
}

} // namespace
