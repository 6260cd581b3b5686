// Command lines run for real through /bin/sh on a temporary drive, away
// from the terminal: what they print, what they create, and what nothing
// may ever create.
#include "platform/dos/command.h"
#include "support/drives.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Hostile host names: each is also a shell command if it ever escapes.
const std::vector<std::string> HostileNames = {
    "$(touch PWNED)", "a;b",           "x&y",  "`id`",  "`touch PWNED`",
    "q;touch PWNED",  "r|touch PWNED", "it's", "$HOME", "-rf",
    "t\ntouch PWNED", "{a,b}",         "~x",   "(p)!",
};

class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"COMSPEC", "SHELL", "PATH"}) {
            const char* s = std::getenv(v);
            saved.emplace_back(v, s ? std::optional<std::string>(s) : std::nullopt);
        }
        unsetenv("COMSPEC");
        drives.drive('C').dir("WORK/SUB");
        ASSERT_TRUE(drives.apply()) << drives.error();
        ASSERT_EQ(dos::ChangeDir("C:\\WORK", true), dos::Ok);
        out = drives.scratch("out.txt");
        opt.output = out;
        opt.input = "/dev/null";
        opt.hooks = false;
    }
    void TearDown() override {
        for (auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        dos::SetChildHooks(nullptr, nullptr);
        // Nothing anywhere may have been made by an escaped command.
        for (auto& e : fs::recursive_directory_iterator(drives.root('C')))
            EXPECT_NE(e.path().filename(), "PWNED") << e.path();
        EXPECT_FALSE(fs::exists(drives.scratch("PWNED")));
    }
    std::string Output() {
        std::ifstream in(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    int Run(std::string_view line) { return dos::RunCommandLine(line, opt); }
    // The DOS path of a host file of the work directory.
    std::string Alias(const std::string& hostName) {
        std::string dos;
        EXPECT_TRUE(dos::DosPathOf(drives.host('C', "WORK/" + hostName), dos)) << hostName;
        return dos;
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    DriveFixture drives;
    std::string out;
    dos::RunOptions opt;
};

TEST_F(RunTest, RunsHostProgramsWithDosPathsAndRedirection) {
    EXPECT_EQ(Run("ECHO hello >NEW.TXT"), 0);
    EXPECT_EQ(drives.read('C', "WORK/new.txt"), "hello\n");
    EXPECT_EQ(Run("ECHO more >>C:\\WORK\\NEW.TXT"), 0);
    EXPECT_EQ(Run("TR a-z A-Z <NEW.TXT | SORT -r >SUB\\UP.TXT"), 0);
    EXPECT_EQ(drives.read('C', "WORK/SUB/up.txt"), "MORE\nHELLO\n");
    EXPECT_EQ(Run("CAT C:\\WORK\\SUB\\UP.TXT"), 0);
    EXPECT_EQ(Output(), "MORE\nHELLO\n");
}

TEST_F(RunTest, ABareCommandNameIsLookedForAsComExeAndBatInEachPlace) {
    drives.drive('C').dir("BIN");
    setenv("PATH", (drives.host('C', "BIN") + ":/usr/bin:/bin").c_str(), 1);
    // Each script says which file ran.
    for (const char* path : {"WORK/delmem.bat", "WORK/both.bat", "WORK/both.exe", "WORK/both.com",
                             "WORK/near.bat", "BIN/near.com", "BIN/far.bat", "BIN/later.exe",
                             "BIN/later.bat"}) {
        drives.drive('C').file(path, "#!/bin/sh\necho \"$(basename \"$0\")\"\n");
        fs::permissions(drives.host('C', path), fs::perms::owner_all, fs::perm_options::add);
    }
    const struct {
        const char* line;
        const char* ran;
    } cases[] = {
        {"DELMEM", "delmem.bat\n"},     // only the batch file is there
        {"delmem", "delmem.bat\n"},     // typed in lower case
        {"BOTH", "both.com\n"},         // .COM before .EXE before .BAT
        {"NEAR", "near.bat\n"},         // the current directory before the path
        {"FAR", "far.bat\n"},           // along the path
        {"LATER", "later.exe\n"},       // .EXE before .BAT in a path directory
        {"BOTH.BAT", "both.bat\n"},     // an extension given is the file meant
        {"C:\\BIN\\FAR", "far.bat\n"}, // a path without extension
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.line), 0) << c.line;
        EXPECT_EQ(Output(), c.ran) << c.line;
    }
}

TEST_F(RunTest, LongHostNamesAreReachedThroughTheirAliases) {
    drives.drive('C').file("WORK/My Report.pdf", "report\n");
    EXPECT_EQ(Run("CAT " + Alias("My Report.pdf")), 0);
    EXPECT_EQ(Output(), "report\n");
}

// A long name without blanks is a word of its own, typed in any case.
TEST_F(RunTest, LongHostNamesCanBeTyped) {
    drives.drive('C').file("WORK/Notes.2024.txt", "notes\n").file("WORK/SUB/.hidden", "h\n");
    EXPECT_EQ(Run("CAT notes.2024.TXT SUB\\.hidden"), 0);
    EXPECT_EQ(Output(), "notes\nh\n");
}

TEST_F(RunTest, PatternsExpandWithoutRegardToCase) {
    drives.drive('C').file("WORK/a.txt").file("WORK/B.TXT").file("WORK/c.doc");
    EXPECT_EQ(Run("LS -1 *.TXT"), 0);
    std::string w = drives.host('C', "WORK/");
    std::string got = Output();
    EXPECT_NE(got.find(w + "B.TXT\n"), std::string::npos) << got;
    EXPECT_NE(got.find(w + "a.txt\n"), std::string::npos) << got;
    EXPECT_EQ(got.find("c.doc"), std::string::npos) << got;
}

TEST_F(RunTest, ChildRunsInTheCurrentDosDirectory) {
    ASSERT_EQ(dos::ChangeDir("C:\\WORK\\SUB", true), dos::Ok);
    EXPECT_EQ(Run("PWD"), 0);
    EXPECT_EQ(fs::canonical(Output().substr(0, Output().size() - 1)),
              fs::canonical(drives.host('C', "WORK/SUB")));
}

TEST_F(RunTest, TypedShellSyntaxIsJustText) {
    const std::pair<std::string, std::string> cases[] = {
        {"ECHO a;touch PWNED", "a;touch PWNED\n"},
        {"ECHO $(touch PWNED)", "$(touch PWNED)\n"},
        {"ECHO `touch PWNED`", "`touch PWNED`\n"},
        {"ECHO a&&touch PWNED", "a&&touch PWNED\n"},
        {"ECHO a & touch PWNED", "a & touch PWNED\n"},
        {"ECHO a\ntouch PWNED", "a touch PWNED\n"},
        {"ECHO ${IFS}touch${IFS}PWNED $HOME ~", "${IFS}touch${IFS}PWNED $HOME ~\n"},
        {"ECHO 'a' \"b;touch PWNED\"", "'a' b;touch PWNED\n"},
        {"ECHO a||touch PWNED", "Syntax error\n"},
        {"TYPE $(touch PWNED)", ""},
        {"$(touch PWNED)", ""},
        {"ECHO x >\"$(touch PWNED)\"", ""},
    };
    for (const auto& [line, expect] : cases) {
        EXPECT_EQ(Run(line), 0) << line;
        std::string got = Output();
        if (expect.empty())
            EXPECT_EQ(got.find("PWNED\n"), std::string::npos) << line << ": " << got;
        else
            EXPECT_EQ(got, expect) << line;
    }
    // The last line made a file of that name, and nothing else.
    EXPECT_EQ(drives.read('C', "WORK/$(touch PWNED)"), "x\n");
    // No descriptor numbers: "2>X" is the word 2 and an output redirection.
    EXPECT_EQ(Run("ECHO 2>X"), 0);
    EXPECT_EQ(drives.read('C', "WORK/x"), "2\n");
}

TEST_F(RunTest, HostileHostNamesStayNames) {
    for (const std::string& name : HostileNames)
        drives.drive('C').file("WORK/" + name, name);
    drives.drive('C').file("WORK/$(touch PWNED)d/inner.txt", "inner");
    // Every name reached through its alias: as an argument, a list file, a
    // redirection, and a directory of a pattern.
    for (const std::string& name : HostileNames) {
        std::string alias = Alias(name);
        EXPECT_EQ(Run("CAT " + alias), 0);
        EXPECT_EQ(Output(), name) << alias;
        EXPECT_EQ(Run("CAT <" + alias), 0);
        EXPECT_EQ(Output(), name) << alias;
        EXPECT_EQ(Run("ECHO @" + alias + " !" + alias), 0);
        std::string host = drives.host('C', "WORK/" + name);
        EXPECT_EQ(Output(), "@" + host + " !" + host + "\n") << alias;
    }
    EXPECT_EQ(Run("CAT " + Alias("$(touch PWNED)d") + "\\*.*"), 0);
    EXPECT_EQ(Output(), "inner");
    // Globs hand the names over as they are.
    EXPECT_EQ(Run("CAT *"), 0);
    for (const std::string& name : HostileNames)
        EXPECT_NE(Output().find(name), std::string::npos);
    EXPECT_EQ(Run("ECHO x >" + Alias("x&y")), 0);
    EXPECT_EQ(drives.read('C', "WORK/x&y"), "x\n");
}

TEST_F(RunTest, ResultIsZeroWhateverTheChildDid) {
    EXPECT_EQ(Run("FALSE"), 0);
    EXPECT_EQ(Run("NOSUCHPROGRAM x"), 0);
    EXPECT_EQ(Run("SORT <NOSUCH.TXT"), 0);
    EXPECT_EQ(Output(), "File not found\n");
    EXPECT_EQ(Run("ECHO x >Q:\\OUT.TXT"), 0);
    EXPECT_EQ(Output(), "File creation error\n");
    EXPECT_EQ(Run("| MORE"), 0);
    EXPECT_EQ(Output(), "Syntax error\n");
}

TEST_F(RunTest, InterpreterComesFromComspec) {
    // COMSPEC may name the interpreter the DOS way; COMMAND.COM finds the
    // host program "command".
    drives.drive('C').file("command", "#!/bin/sh\necho via-command\nexec /bin/sh \"$@\"\n");
    fs::permissions(drives.host('C', "command"), fs::perms::owner_all);
    setenv("COMSPEC", "C:\\COMMAND.COM", 1);
    EXPECT_EQ(Run("ECHO x"), 0);
    EXPECT_EQ(Output(), "via-command\nx\n");

    const std::pair<const char*, int> failures[] = {
        {"/nonexistent/sh", dos::ErrFileNotFound},
        {"C:\\NOSUCH.COM", dos::ErrFileNotFound},
        {"Q:\\COMMAND.COM", dos::ErrFileNotFound},
        {"/etc/passwd", dos::ErrAccessDenied},
        {"/", dos::ErrAccessDenied},
    };
    for (const auto& [comspec, code] : failures) {
        setenv("COMSPEC", comspec, 1);
        EXPECT_EQ(Run("ECHO x"), code) << comspec;
    }
    // A file that is no program: the loader's "invalid format".
    drives.drive('C').file("junk", "\x7f\x45LF junk");
    fs::permissions(drives.host('C', "junk"), fs::perms::owner_all);
    setenv("COMSPEC", drives.host('C', "junk").c_str(), 1);
    EXPECT_EQ(Run("ECHO x"), 11);
}

TEST_F(RunTest, BlankLineStartsTheUsersShell) {
    std::string script = drives.scratch("typed.txt");
    std::ofstream(script) << "echo interactive $0\n";
    opt.input = script;
    setenv("SHELL", "/bin/sh", 1);
    EXPECT_EQ(Run("  "), 0);
    EXPECT_EQ(Output(), "interactive /bin/sh\n");
    setenv("SHELL", "/nonexistent/shell", 1);
    EXPECT_EQ(Run(""), dos::ErrFileNotFound);
    unsetenv("SHELL");
    EXPECT_EQ(Run(""), 0);
}

TEST_F(RunTest, HooksSurroundEveryChildAndSignalsComeBack) {
    std::vector<std::string> calls;
    dos::SetChildHooks([&] { calls.push_back("before"); }, [&] { calls.push_back("after"); });
    opt.hooks = true;
    // The program ignores Ctrl-C while it owns the terminal; the child must
    // not inherit that.
    struct sigaction ign {
    }, old{};
    ign.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ign, &old);
    EXPECT_EQ(Run("SH -c \"kill -INT $$; echo survived\""), 0);
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(Run("| x"), 0); // COMMAND.COM's message needs the terminal too
    setenv("COMSPEC", "/nonexistent", 1);
    EXPECT_EQ(Run("ECHO x"), dos::ErrFileNotFound); // nothing started: no hand-over
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "after", "before", "after"}));
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    sigaction(SIGINT, &old, nullptr);
}

TEST_F(RunTest, SpoolerIsTheHostPrintSystem) {
    std::string bin = drives.scratch("bin");
    fs::create_directories(bin);
    std::string log = drives.scratch("cancel.log");
    auto tool = [&](const std::string& name, const std::string& body) {
        std::ofstream(bin + "/" + name) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(bin + "/" + name, fs::perms::owner_all);
    };
    setenv("PATH", bin.c_str(), 1);
    EXPECT_FALSE(dos::SpoolerInstalled());
    EXPECT_EQ(dos::SpoolerCancelAll(), dos::ErrFileNotFound);
    tool("lp", "exit 0");
    EXPECT_FALSE(dos::SpoolerInstalled());
    tool("cancel", "echo \"$@\" >'" + log + "'; echo noise");
    EXPECT_TRUE(dos::SpoolerInstalled());
    EXPECT_EQ(dos::SpoolerCancelAll(), dos::Ok);
    std::ifstream in(log);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "-a\n");
    tool("cancel", "exit 1");
    EXPECT_EQ(dos::SpoolerCancelAll(), dos::ErrGeneralFailure);
}

} // namespace

namespace {

TEST(RealResolver, OurProgramsAreDosProgramsOthersAreHostPrograms) {
    DriveFixture drives;
    drives.drive('C');
    ASSERT_TRUE(drives.apply());
    dos::CommandResolver r = dos::RealResolver();
    EXPECT_EQ(r.program("ECHO").kind, dos::ProgramKind::Host);
    EXPECT_EQ(r.program("/bin/sh").kind, dos::ProgramKind::Host);
    EXPECT_EQ(r.program("NOSUCHPROGRAM").kind, dos::ProgramKind::NotFound);
    // The programs live beside this test; built or not depends on the tree.
    std::string ours = std::string(ZM_BIN_DIR) + "/zmdeldir";
    if (access(ours.c_str(), X_OK) != 0) GTEST_SKIP() << "zmdeldir is not built";
    dos::ProgramRef ref = r.program("ZMDELDIR.EXE");
    EXPECT_EQ(ref.kind, dos::ProgramKind::Suite);
    EXPECT_EQ(fs::canonical(ref.hostPath), fs::canonical(ours));
}

} // namespace
