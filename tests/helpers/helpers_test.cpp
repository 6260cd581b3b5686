// The viewer ZMLIST and the editor ZMED as built, run as zelmar runs them:
// which program of the user's settings and fallbacks they start, and that
// the settings and file names reach it as whole arguments only. Stand-in
// pagers and editors are small scripts that write down what they got.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Helpers : public ::testing::Test {
protected:
    fs::path dir, bin, log;

    void SetUp() override {
        char tmpl[] = "/tmp/zmhelpersXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        bin = dir / "bin";
        log = dir / "log.txt";
        fs::create_directories(bin);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A program in bin/ that writes its name and each argument on a line.
    void Recorder(const std::string& name) {
        fs::path p = bin / name;
        std::ofstream(p) << "#!/bin/sh\n{ echo \"" << name
                         << "\"; for a in \"$@\"; do echo \"$a\"; done; } >>'" << log.string()
                         << "'\n";
        fs::permissions(p, fs::perms::owner_all);
    }

    // Runs a helper with exactly this environment (PATH is bin/ unless
    // given), standard input from `input`, and in a session of its own, so
    // that a wait for Enter can never reach the terminal of the test.
    int Run(const std::string& helper, const std::vector<std::string>& args,
            std::map<std::string, std::string> env, const std::string& input = "") {
        if (!env.count("PATH")) env["PATH"] = bin.string();
        fs::path in = dir / "stdin.txt", err = dir / "stderr.txt";
        std::ofstream(in) << input;
        std::vector<std::string> words{std::string(ZM_HELPER_BUILD_DIR) + "/" + helper};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<std::string> vars;
        for (auto& [k, v] : env)
            vars.push_back(k + "=" + v);
        std::vector<char*> argv, envp;
        for (auto& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        for (auto& v : vars)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t at;
        posix_spawnattr_init(&at);
        posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSID);
        pid_t pid;
        int rc = posix_spawn(&pid, argv[0], &fa, &at, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        posix_spawnattr_destroy(&at);
        if (rc != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        stderrText = ReadAll(err);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string stderrText;
};

TEST_F(Helpers, TheViewerStartsThePagerOfTheSettingsOrTheFallbacks) {
    const std::string file = (dir / "My Notes.txt").string();
    std::ofstream(file) << "text";
    struct Case {
        std::vector<std::string> recorders; // programs present in bin/
        std::string pager;                  // "-" = PAGER unset
        std::vector<std::string> args;
        std::string log;
    } cases[] = {
        {{"less", "more", "mypager"}, "mypager", {file}, "mypager\n" + file + "\n"},
        // Options in the setting are split at blanks only.
        {{"less", "mypager"}, "  mypager  -R\t-X ", {file}, "mypager\n-R\n-X\n" + file + "\n"},
        {{"less", "more"}, "-", {file}, "less\n" + file + "\n"},
        {{"less", "more"}, "", {file}, "less\n" + file + "\n"},
        {{"more"}, "-", {file}, "more\n" + file + "\n"},
        // A pager that is not there gives way to the next choice.
        {{"less"}, "nosuchpager -R", {file}, "less\n" + file + "\n"},
        // The archive zoom pipes its listing in with /S: no file argument.
        {{"less"}, "-", {"/S"}, "less\n"},
        {{"less"}, "-", {"-n"}, "less\n./-n\n"},
    };
    for (const auto& c : cases) {
        fs::remove_all(bin);
        fs::create_directories(bin);
        fs::remove(log);
        for (const auto& r : c.recorders)
            Recorder(r);
        std::map<std::string, std::string> env;
        if (c.pager != "-") env["PAGER"] = c.pager;
        EXPECT_EQ(Run("zmlist", c.args, env), 0) << c.pager;
        EXPECT_EQ(ReadAll(log), c.log) << c.pager;
    }
}

TEST_F(Helpers, TheViewerShowsStandardInputWithS) {
    fs::path p = bin / "less";
    std::ofstream(p) << "#!/bin/sh\nexec /bin/cat >'" << log.string() << "'\n";
    fs::permissions(p, fs::perms::owner_all);
    EXPECT_EQ(Run("zmlist", {"/S"}, {}, "Archive listing\n"), 0);
    EXPECT_EQ(ReadAll(log), "Archive listing\n");
}

TEST_F(Helpers, TheEditorStartsVisualThenEditorThenAnInstalledOne) {
    const std::string file = (dir / "a.txt").string();
    struct Case {
        std::vector<std::string> recorders;
        std::map<std::string, std::string> env;
        std::string log;
    } cases[] = {
        {{"vis", "ed1", "nano"}, {{"VISUAL", "vis"}, {"EDITOR", "ed1"}}, "vis\n" + file + "\n"},
        {{"vis", "ed1", "nano"}, {{"VISUAL", ""}, {"EDITOR", "ed1 -w"}}, "ed1\n-w\n" + file + "\n"},
        {{"editor", "nano", "vi"}, {}, "editor\n" + file + "\n"},
        {{"nano", "vi"}, {}, "nano\n" + file + "\n"},
        {{"vi"}, {{"EDITOR", "gone"}}, "vi\n" + file + "\n"},
    };
    for (const auto& c : cases) {
        fs::remove_all(bin);
        fs::create_directories(bin);
        fs::remove(log);
        for (const auto& r : c.recorders)
            Recorder(r);
        EXPECT_EQ(Run("zmed", {file}, c.env), 0) << c.log;
        EXPECT_EQ(ReadAll(log), c.log);
    }
}

TEST_F(Helpers, SettingsAreWordsNeverShellText) {
    Recorder("mypager");
    const fs::path pwned = dir / "PWNED";
    const std::string hostile = "mypager $(touch " + pwned.string() + ") `touch " + pwned.string() +
                                "`;touch " + pwned.string() + " |x";
    const std::string file = (dir / "$(touch PWNED);x.txt").string();
    EXPECT_EQ(Run("zmlist", {file}, {{"PAGER", hostile}}), 0);
    EXPECT_FALSE(fs::exists(pwned));
    EXPECT_EQ(ReadAll(log), "mypager\n$(touch\n" + pwned.string() + ")\n`touch\n" + pwned.string() +
                                "`;touch\n" + pwned.string() + "\n|x\n" + file + "\n");
    fs::remove(log);
    EXPECT_EQ(Run("zmed", {file}, {{"VISUAL", hostile}}), 0);
    EXPECT_FALSE(fs::exists(pwned));
}

TEST_F(Helpers, NothingToStartIsSaidAndFails) {
    EXPECT_EQ(Run("zmlist", {"x.txt"}, {{"PAGER", "gone"}}), 127);
    EXPECT_EQ(stderrText, "zmlist: no pager found (set PAGER, or install less)\n");
    EXPECT_EQ(Run("zmed", {"x.txt"}, {}), 127);
    EXPECT_EQ(stderrText, "zmed: no editor found (set VISUAL or EDITOR, or install nano)\n");
}

} // namespace
