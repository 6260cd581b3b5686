// Running programs from zelmar in a real terminal, with /bin/sh as the
// command interpreter: Exec of a batch file with a typed argument, the
// DOS-prompt line, and a file name made to look like a shell substitution.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "e2e_zelmar.h"
#include "support/drives.h"

using e2e::TmuxSession;
using zme2e::Quoted;
using zme2e::Slow;

namespace {

namespace fs = std::filesystem;

const std::string BackToZelmar = "Press any key to return to Zelmar...";

// An executable host shell script.
void Script(DriveFixture& f, const std::string& name, const std::string& body) {
    f.drive('C').file(name, "#!/bin/sh\n" + body + "\n");
    fs::permissions(f.host('C', name), fs::perms::owner_all, fs::perm_options::add);
}

// zelmar on drive C of the fixture, with COMSPEC unset so that the lines
// go to /bin/sh.
std::unique_ptr<TmuxSession> Start(DriveFixture& f, const std::string& program = zme2e::Zelmar()) {
    const std::string map = f.writeMap();
    return std::make_unique<TmuxSession>("unset COMSPEC; cd " + Quoted(f.root('C')) + " && exec " +
                                             Quoted(program),
                                         80, 25, std::vector<std::string>{"ZMDRIVES=" + map});
}

bool HexName(const std::string& name) {
    return name.size() == 8 &&
           name.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// With swapping (the shipped default) and without.
class ExecRun : public testing::TestWithParam<bool> {};

TEST_P(ExecRun, EnterOnABatchFileRunsItWithTheTypedArgumentsAndComesBack) {
    const bool swap = GetParam();
    if (!zme2e::OnPath("tmux")) GTEST_SKIP() << "tmux is not installed";
    DriveFixture f;
    // The script notes what its directory holds while it runs.
    const std::string seen = f.scratch("seen");
    Script(f, "run.bat", "ls -A > " + Quoted(seen) + "\necho \"RUN-MARKER:$#:$*\"");
    f.drive('C').label("FIXTURE").file("ZED.TXT", "z");
    const std::string program = f.scratch("zelmar");
    ASSERT_TRUE(zme2e::CopyZelmar(program, [&](config::Defaults& d) { d.swp = swap; }));
    auto s = Start(f, program);
    ASSERT_TRUE(s->WaitFor("ZED      TXT", Slow)) << s->Capture();
    ASSERT_TRUE(s->WaitFor("FIXTURE", Slow)) << s->Capture();
    const std::string before = s->Capture(true);

    // RUN.BAT is the first entry and carries the bar.
    s->Keys({"Enter"});
    ASSERT_TRUE(s->WaitFor("Command line to pass to RUN.BAT: ", Slow)) << s->Capture();
    s->Type("hello world");
    s->Keys({"Enter"});

    // The program writes on the normal screen, not on zelmar's.
    ASSERT_TRUE(s->WaitFor(BackToZelmar, Slow)) << s->Capture();
    EXPECT_NE(s->Capture().find("RUN-MARKER:2:hello world"), std::string::npos) << s->Capture();
    EXPECT_EQ(s->Format("#{alternate_on}"), "0");

    // Swapped, the memory image lay beside it in a file named with eight
    // hexadecimal digits; not swapped, nothing did.
    std::ifstream in(seen);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        names.push_back(line);
    EXPECT_EQ(std::count_if(names.begin(), names.end(), HexName), swap ? 1 : 0)
        << testing::PrintToString(names);

    // A key brings the whole screen back as it was, colours included.
    s->Keys({"Space"});
    ASSERT_TRUE(s->WaitForFormat("#{alternate_on}", "1", Slow));
    ASSERT_TRUE(s->WaitFor("UnTagAll", Slow)) << s->Capture();
    EXPECT_TRUE(zme2e::WaitUntil([&] { return s->Capture(true) == before; }))
        << "before:\n"
        << before << "\nafter:\n"
        << s->Capture(true);
    EXPECT_EQ(s->Capture().find("RUN-MARKER"), std::string::npos);
    EXPECT_FALSE(s->PaneDead());
    // The memory file is gone again.
    EXPECT_EQ(f.hostNames('C'), (std::vector<std::string>{"ZED.TXT", "run.bat"}));
}

INSTANTIATE_TEST_SUITE_P(ExecE2E, ExecRun, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Swapped" : "Plain");
                         });

TEST(ExecE2E, DosPromptLineRunsInTheStartDirectoryAndThePaneShowsItsFile) {
    if (!zme2e::OnPath("tmux")) GTEST_SKIP() << "tmux is not installed";
    DriveFixture f;
    f.drive('C').file("ALPHA.TXT", "a");
    auto s = Start(f);
    ASSERT_TRUE(s->WaitFor("ALPHA    TXT", Slow)) << s->Capture();

    s->Keys({"C-e"});
    ASSERT_TRUE(s->WaitFor("Enter DOS prompt command line.  Press <F10> for C:\\ALPHA.TXT", Slow))
        << s->Capture();
    ASSERT_TRUE(s->WaitFor("C:\\> ", Slow)) << s->Capture();
    // Typed in one burst, as a paste arrives: the whole line must get there.
    s->Type("echo MARKER > OUT.TXT");
    ASSERT_TRUE(s->WaitFor("C:\\> echo MARKER > OUT.TXT_", Slow)) << s->Capture();
    s->Keys({"Enter"});
    ASSERT_TRUE(s->WaitFor(BackToZelmar, Slow)) << s->Capture();
    s->Keys({"Space"});
    ASSERT_TRUE(s->WaitFor("OUT      TXT", Slow)) << s->Capture();
    // A new file made under a typed name is lower case on the host.
    EXPECT_EQ(f.read('C', "out.txt"), "MARKER\n");
    EXPECT_EQ(f.hostNames('C'), (std::vector<std::string>{"ALPHA.TXT", "out.txt"}));
}

// A line typed on the DOS-prompt line (Ctrl-E) and run; returns once the
// child's screen asks for the key back.
void RunOnPromptLine(TmuxSession& s, const std::string& line) {
    s.Keys({"C-e"});
    ASSERT_TRUE(s.WaitFor("C:\\> ", Slow)) << s.Capture();
    s.Type(line);
    ASSERT_TRUE(s.WaitFor("C:\\> " + line + "_", Slow)) << s.Capture();
    s.Keys({"Enter"});
    ASSERT_TRUE(s.WaitFor(BackToZelmar, Slow)) << s.Capture();
}

TEST(ExecE2E, EveryChildStartsOnAClearedScreenWithTheCursorHome) {
    if (!zme2e::OnPath("tmux")) GTEST_SKIP() << "tmux is not installed";
    DriveFixture f;
    f.drive('C').file("ALPHA.TXT", "a");
    auto s = Start(f);
    ASSERT_TRUE(s->WaitFor("ALPHA    TXT", Slow)) << s->Capture();
    // Two children in a row: the second must not find the first one's
    // output, nor the key prompt under it, nor the line that started zelmar.
    for (const std::string mark : {"FIRST-CHILD", "SECOND-CHILD"}) {
        RunOnPromptLine(*s, "echo " + mark);
        const std::vector<std::string> lines = s->Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], mark) << s->Capture();
        const std::string screen = s->Capture();
        EXPECT_EQ(screen.find(mark == "FIRST-CHILD" ? "SECOND-CHILD" : "FIRST-CHILD"),
                  std::string::npos)
            << screen;
        EXPECT_EQ(screen.find(BackToZelmar), screen.rfind(BackToZelmar)) << screen;
        EXPECT_EQ(screen.find("exec "), std::string::npos) << screen;
        s->Keys({"Space"});
        ASSERT_TRUE(s->WaitFor("UnTagAll", Slow)) << s->Capture();
    }
}

TEST(ExecE2E, TheShellStartsOnAClearedScreenUnderItsBannerInTheMenuColour) {
    if (!zme2e::OnPath("tmux")) GTEST_SKIP() << "tmux is not installed";
    DriveFixture f;
    f.drive('C').file("ALPHA.TXT", "a");
    auto s = Start(f);
    ASSERT_TRUE(s->WaitFor("ALPHA    TXT", Slow)) << s->Capture();
    RunOnPromptLine(*s, "echo EARLIER-CHILD");
    s->Keys({"Space"});
    ASSERT_TRUE(s->WaitFor("UnTagAll", Slow)) << s->Capture();

    s->Keys({"C-s"});
    // (tmux leaves out the trailing blank of a line.)
    const std::string banner = " Type EXIT to return to ZELMAR...";
    ASSERT_TRUE(s->WaitFor(banner, Slow)) << s->Capture();
    const std::vector<std::string> lines = s->Lines();
    EXPECT_EQ(lines[0], banner) << s->Capture();
    EXPECT_EQ(s->Capture().find("EARLIER-CHILD"), std::string::npos) << s->Capture();
    // Colour entry 9 as shipped: black on light grey, on the banner only.
    const std::string coloured = s->Lines(true)[0];
    EXPECT_EQ(coloured.rfind("\x1B[30m\x1B[47m" + banner, 0), 0u) << coloured;
    s->Type("exit");
    s->Keys({"Enter"});
    ASSERT_TRUE(s->WaitFor("UnTagAll", Slow)) << s->Capture();
    EXPECT_FALSE(s->PaneDead());
}

// Every host name below `dir` (recursively) that contains "pwned" in any
// case, apart from the batch file itself.
std::vector<std::string> Pwned(const fs::path& dir) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::end(it); it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (lower.find("pwned") != std::string::npos && lower.find(".bat") == std::string::npos)
            found.push_back(it->path().string());
    }
    return found;
}

TEST(ExecE2E, AFileNamedLikeAShellSubstitutionRunsAsItselfAndNothingElse) {
    if (!zme2e::OnPath("tmux")) GTEST_SKIP() << "tmux is not installed";
    DriveFixture f;
    // Its DOS name is $(TOUC~1.BAT, the first entry by name.
    Script(f, "$(touch PWNED).bat", "echo \"DOLLAR-RAN:$*\"");
    f.drive('C').file("ZED.TXT", "z");
    auto s = Start(f);
    ASSERT_TRUE(s->WaitFor("$(TOUC~1 BAT", Slow)) << s->Capture();

    s->Keys({"Enter"});
    ASSERT_TRUE(s->WaitFor("Command line to pass to $(TOUC~1.BAT: ", Slow)) << s->Capture();
    // The typed argument tries the same.
    s->Type("$(touch PWNED) `touch PWNED`");
    s->Keys({"Enter"});
    ASSERT_TRUE(s->WaitFor(BackToZelmar, Slow)) << s->Capture();
    EXPECT_NE(s->Capture().find("DOLLAR-RAN:$(touch PWNED) `touch PWNED`"), std::string::npos)
        << s->Capture();
    s->Keys({"Space"});
    ASSERT_TRUE(s->WaitFor("UnTagAll", Slow)) << s->Capture();

    // Nothing was made: not on the drive, not beside the drive map, not in
    // the test's own directory.
    const fs::path base = fs::path(f.root('C')).parent_path();
    EXPECT_EQ(Pwned(base), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists("PWNED"));
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_EQ(s->Capture().find("PWNED"), std::string::npos) << s->Capture();
}

} // namespace
