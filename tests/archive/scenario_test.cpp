// Archive commands on real temporary drives with the real archivers: arj
// and arc from the host, PKZIP and PKUNZIP through the stand-ins over zip
// and unzip. Keys come from the headless console; every command line run
// is recorded, and run for real with its output kept.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>

#include "archive/archive.h"
#include "panes/panes.h"
#include "panes/screen_fixture.h"
#include "platform/dos/command.h"
#include "support/drives.h"

namespace fs = std::filesystem;

namespace {

namespace fs = std::filesystem;
using con::CharKey;

class ArchiveScenario : public paneTest::ScreenTest {
protected:
    DriveFixture f;
    std::vector<std::string> lines;  // command lines run, in order
    std::vector<std::string> output; // what each printed

    void SetUp() override {
        paneTest::ScreenTest::SetUp();
        f.drive('C').file("SRC/a.txt", "alpha\n").file("SRC/b.txt", "bravo\n");
        f.drive('C').file("SRC/c.txt", "charlie\n").dir("WORK").dir("OUT");
        ASSERT_TRUE(f.apply());
        // The stand-ins are programs of their own: they read the same map.
        std::string map = f.scratch("drives");
        std::ofstream(map) << "[C]\nroot = " << f.root('C') << "\n";
        setenv("ZMDRIVES", map.c_str(), 1);
        archive::setup = archive::Setup{};
        archive::setup.startDir = "C:\\";
        archive::runCommandLine = [this](std::string_view line, const dos::RunOptions& given) {
            lines.emplace_back(line);
            dos::RunOptions opt = given;
            opt.input = "/dev/null";
            opt.output = f.scratch("run.log");
            opt.hooks = false;
            int rc = dos::RunCommandLine(line, opt);
            std::ifstream in(opt.output);
            output.emplace_back(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
            return rc;
        };
    }
    void TearDown() override {
        archive::runCommandLine = [](std::string_view l, const dos::RunOptions& o) {
            return dos::RunCommandLine(l, o);
        };
        unsetenv("ZMDRIVES");
        paneTest::ScreenTest::TearDown();
    }

    // Runs a host shell line in a drive directory (building fixtures).
    void Host(const std::string& dir, const std::string& line) {
        std::string cmd =
            "cd '" + f.host('C', dir) + "' && " + line + " >/dev/null 2>&1 </dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << line;
    }
    std::string HostOut(const std::string& dir, const std::string& line) {
        std::string cmd = "cd '" + f.host('C', dir) + "' && " + line + " 2>&1 </dev/null";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[512];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0)
                out.append(buf, n);
            pclose(p);
        }
        return out;
    }

    // The left pane on C:\WORK, the highlight on `name` (8 + 3 blank-padded).
    void ShowWork(const std::string& base, const std::string& ext) {
        panes::view.activeSide = 1;
        panes::pane[1].path = "C:\\WORK";
        ASSERT_TRUE(panes::ChangeDirectory("C:\\WORK"));
        panes::ReadPane('C', 1);
        std::string b = base, e = ext;
        b.resize(8, ' ');
        e.resize(3, ' ');
        panes::LocateEntry(b, e, true);
        ASSERT_EQ(panes::ActivePane()[panes::ActivePane().cursor].name.view(), b);
    }
    void Tag(const std::string& base) {
        panes::Pane& p = panes::ActivePane();
        std::string b = base;
        b.resize(8, ' ');
        for (int i = 1; i <= p.count; ++i)
            if (p[i].name.view() == b) {
                p[i].tagged = 1;
                ++p.tagCount;
            }
    }
    bool Exists(const std::string& path) { return f.exists('C', path); }
    // The screen at the first key the program reads.
    std::string ScreenAtFirstKey() {
        std::string shot;
        console.onInput = [&shot](con::HeadlessConsole& c) {
            if (shot.empty()) shot = c.Dump();
        };
        return shot;
    }
};

TEST_F(ArchiveScenario, ArjZoomExtractsToTypedAndOwnDirectoryThenDeletes) {
    Host("SRC", "arj a ../WORK/t.arj a.txt b.txt c.txt");
    ShowWork("T", "ARJ");
    std::string firstScreen;
    console.onInput = [&firstScreen](con::HeadlessConsole& c) {
        if (firstScreen.empty()) firstScreen = c.Dump();
    };
    console.Keys({con::KeyF(9), CharKey('E')});
    console.Type("C:\\OUT");
    console.Keys({con::KeyEnter, con::KeyEnter, con::KeyDown, CharKey('E'), con::KeyEnter,
                  con::KeyDown, CharKey('D'), con::KeyEnter});
    EXPECT_FALSE(archive::ArchiveCommand(13, archive::Mode::Zoom));

    EXPECT_NE(firstScreen.find("Archive: T.ARJ"), std::string::npos) << firstScreen;
    EXPECT_NE(firstScreen.find("File Count: 3"), std::string::npos) << firstScreen;
    EXPECT_NE(firstScreen.find("c.txt"), std::string::npos) << firstScreen;
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "ARJ L C:\\WORK\\T.ARJ");
    EXPECT_EQ(lines[1], "ARJ E C:\\WORK\\T.ARJ C:\\OUT !/dev/fd/3");
    EXPECT_EQ(lines[2], "ARJ E C:\\WORK\\T.ARJ  !/dev/fd/3");
    EXPECT_EQ(lines[3], "ARJ D C:\\WORK\\T.ARJ  !/dev/fd/3");
    EXPECT_EQ(f.read('C', "OUT/a.txt"), "alpha\n");
    EXPECT_FALSE(Exists("OUT/b.txt"));
    EXPECT_EQ(f.read('C', "WORK/b.txt"), "bravo\n");
    EXPECT_FALSE(Exists("WORK/a.txt"));
    std::string left = HostOut("WORK", "arj l t.arj");
    EXPECT_NE(left.find("a.txt"), std::string::npos);
    EXPECT_EQ(left.find("c.txt"), std::string::npos) << left;
    // Temporary files are gone; the pane shows what was extracted.
    EXPECT_FALSE(Exists("ZMTEMP.XXX"));
    EXPECT_FALSE(Exists("WORK/ZMZIPLST.$$$"));
    EXPECT_TRUE(console.ScriptDone());
}

TEST_F(ArchiveScenario, ArcZoomExtractsIntoTheTypedDestination) {
    Host("SRC", "arc a ../WORK/t.arc a.txt b.txt");
    ShowWork("T", "ARC");
    console.Keys({con::KeyDown, con::KeyF(10), CharKey('E')});
    console.Type("C:\\OUT");
    console.Keys({con::KeyEnter, CharKey('Q')});
    EXPECT_FALSE(archive::ArchiveCommand(13, archive::Mode::Zoom));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ARC L C:\\WORK\\T.ARC");
    EXPECT_EQ(lines[1], "ARC X C:\\WORK\\T.ARC C:\\OUT \"b.txt\" ");
    EXPECT_EQ(f.read('C', "OUT/b.txt"), "bravo\n");
    EXPECT_FALSE(Exists("OUT/a.txt"));
}

TEST_F(ArchiveScenario, ArcViewAndTestThroughTheSubmenu) {
    Host("SRC", "arc a ../WORK/t.arc a.txt b.txt");
    ShowWork("T", "ARC");
    console.Keys({CharKey('V'), CharKey(' ')});
    EXPECT_FALSE(archive::ArchiveCommand(archive::KeyCtrlA, archive::Mode::Submenu));
    console.Keys({CharKey('t'), CharKey(' ')});
    EXPECT_FALSE(archive::ArchiveCommand(archive::KeyCtrlA, archive::Mode::Submenu));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ARC L    C:\\WORK\\T.ARC");
    EXPECT_EQ(lines[1], "ARC T   C:\\WORK\\T.ARC");
    EXPECT_NE(output[0].find("b.txt"), std::string::npos) << output[0];
    EXPECT_NE(output[1].find("No errors detected"), std::string::npos) << output[1];
}

TEST_F(ArchiveScenario, ArcExtractAllRunsInTheOfferedDirectory) {
    Host("SRC", "arc a ../WORK/t.arc a.txt b.txt");
    ShowWork("T", "ARC");
    std::string edit;
    console.Keys({CharKey('E'), CharKey('A')});
    console.onInput = [&edit](con::HeadlessConsole& c) {
        int row = c.FindRow("ARC command line: ");
        if (row && edit.empty()) edit = c.Line(row);
    };
    console.Keys({con::KeyEnter, CharKey(' ')});
    EXPECT_FALSE(archive::ArchiveCommand(archive::KeyCtrlA, archive::Mode::Submenu));
    EXPECT_EQ(edit.rfind("ARC command line: C:\\WORK\\T.ARC C:\\WORK\\*.*", 0), 0u) << edit;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "ARC X   C:\\WORK\\T.ARC");
    EXPECT_EQ(f.read('C', "WORK/a.txt"), "alpha\n");
    EXPECT_EQ(f.read('C', "WORK/b.txt"), "bravo\n");
}

TEST_F(ArchiveScenario, AddWithArjChosenByTheFamilyQuestion) {
    Host("WORK", "cp ../SRC/a.txt ../SRC/b.txt ../SRC/c.txt .");
    ShowWork("A", "TXT");
    Tag("A");
    Tag("C");
    std::string question;
    console.onInput = [&question](con::HeadlessConsole& c) {
        if (question.empty()) question = c.Line(c.Rows() - 1) + c.Line(c.Rows());
    };
    console.Keys({CharKey('A'), CharKey('J')});
    console.Type("NEW.ARJ");
    console.Keys({con::KeyEnter});
    EXPECT_FALSE(archive::ArchiveCommand(archive::KeyCtrlA, archive::Mode::Submenu));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "ARJ U NEW.ARJ !/dev/fd/3");
    std::string listing = HostOut("WORK", "arj l NEW.ARJ");
    EXPECT_NE(listing.find("a.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("c.txt"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("b.txt"), std::string::npos) << listing;
    EXPECT_FALSE(Exists("WORK/ZMZIPLST.$$$"));
}

TEST_F(ArchiveScenario, ZipAddZoomExtractAndDeleteThroughTheStandIns) {
    Host("WORK", "cp ../SRC/a.txt ../SRC/b.txt ../SRC/c.txt .");
    ShowWork("A", "TXT");
    Tag("A");
    Tag("B");
    Tag("C");
    console.Keys({CharKey('A')});
    console.Type("C:\\OUT\\SET.ZIP");
    console.Keys({con::KeyEnter});
    EXPECT_FALSE(archive::ArchiveCommand(archive::KeyCtrlZ, archive::Mode::Submenu));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "PKZIP -U  C:\\OUT\\SET.ZIP @/dev/fd/3");
    ASSERT_TRUE(Exists("OUT/set.zip")) << output[0];
    // The archive's directory is shown in the other pane, the new archive
    // drawn in its list at once, and the active pane still shows its own.
    EXPECT_EQ(panes::pane[2].path.view(), "C:\\OUT");
    EXPECT_EQ(panes::view.activeSide, 1);
    EXPECT_EQ(console.Line(4).substr(42, 12), "SET      ZIP") << console.Dump();
    EXPECT_EQ(console.Line(4).substr(2, 12), "A        TXT") << console.Dump();

    Host("OUT", "mv set.zip ../WORK/set.zip");
    Host("WORK", "rm a.txt b.txt c.txt");
    ShowWork("SET", "ZIP");
    lines.clear();
    console.Keys(
        {con::KeyCtrlEnd, con::KeyF(9), CharKey('E'), con::KeyEnter, CharKey('d'), con::KeyEnter});
    EXPECT_FALSE(archive::ArchiveCommand(13, archive::Mode::Zoom));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "PKZIP -V C:\\WORK\\SET.ZIP");
    EXPECT_EQ(lines[1], "PKUNZIP C:\\WORK\\SET.ZIP  @/dev/fd/3");
    EXPECT_EQ(lines[2], "PKZIP -d C:\\WORK\\SET.ZIP  @/dev/fd/3");
    EXPECT_EQ(f.read('C', "WORK/c.txt"), "charlie\n");
    EXPECT_FALSE(Exists("WORK/a.txt"));
    std::string left = HostOut("WORK", "unzip -l set.zip");
    EXPECT_NE(left.find("a.txt"), std::string::npos) << left;
    EXPECT_EQ(left.find("c.txt"), std::string::npos) << left;
}

// Each ZIP command with zip and unzip gone from the PATH: the stand-in says
// which program is missing, and a run that would not wait for a key keeps
// the child's screen until one.
TEST_F(ArchiveScenario, ZipCommandsWithoutZipAndUnzipSayWhichProgramIsMissing) {
    Host("WORK", "cp ../SRC/a.txt . && zip -q SET.ZIP a.txt");
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    setenv("PATH", f.scratch("nothing").c_str(), 1);
    const struct {
        const char* what;
        std::vector<uint16_t> keys;
        uint8_t commandKey;
        archive::Mode mode;
        const char* ran;
        const char* missing;
        bool heldForKey;
    } cases[] = {
        {"view", {CharKey('V'), CharKey(' ')}, archive::KeyCtrlA, archive::Mode::Submenu,
         "PKZIP -V  C:\\WORK\\SET.ZIP", "PKZIP: the program unzip is missing", false},
        {"zoom", {CharKey(' ')}, 13, archive::Mode::Zoom,
         "PKZIP -V C:\\WORK\\SET.ZIP", "PKZIP: the program unzip is missing",
         true},
        {"extract", {CharKey('E'), CharKey('A'), con::KeyEnter, CharKey(' ')}, archive::KeyCtrlA,
         archive::Mode::Submenu, "PKUNZIP   C:\\WORK\\SET.ZIP C:\\WORK",
         "PKUNZIP: the program unzip is missing", false},
        {"add", {CharKey('A'), CharKey('N'), CharKey('E'), CharKey('W'), con::KeyEnter, CharKey(' ')},
         archive::KeyCtrlZ, archive::Mode::Submenu, "PKZIP -U  NEW @/dev/fd/3",
         "PKZIP: the program zip is missing", true},
    };
    for (const auto& c : cases) {
        lines.clear();
        output.clear();
        console.outside.clear();
        ShowWork(c.what == std::string("add") ? "A" : "SET", c.what == std::string("add") ? "TXT" : "ZIP");
        if (c.what == std::string("add")) Tag("A");
        for (uint16_t k : c.keys)
            console.Key(k);
        archive::ArchiveCommand(c.commandKey, c.mode);
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines[0], c.ran) << c.what;
        EXPECT_NE(output[0].find(c.missing), std::string::npos) << c.what << ": " << output[0];
        if (c.heldForKey) {
            EXPECT_NE(console.outside.find("Press any key to return to Zelmar..."),
                      std::string::npos)
                << c.what;
        }
    }
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_FALSE(Exists("WORK/new.zip"));
    EXPECT_FALSE(Exists("WORK/ZMZIPLST.$$$"));
}

TEST_F(ArchiveScenario, AnEmptyZipGivesNoViewAndNoMessage) {
    Host("WORK", "cp ../SRC/a.txt . && zip -q EMPTY.ZIP a.txt && zip -q -d EMPTY.ZIP a.txt");
    ShowWork("EMPTY", "ZIP");
    std::vector<int> delays;
    bool viewShown = false;
    console.onDelay = [&](con::HeadlessConsole& c, int ms) {
        delays.push_back(ms);
        viewShown |= c.Shows("SCAN ERROR");
    };
    console.onInput = [&](con::HeadlessConsole& c) { viewShown |= c.Shows("Archive: EMPTY.ZIP"); };
    EXPECT_FALSE(archive::ArchiveCommand(13, archive::Mode::Zoom));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "PKZIP -V C:\\WORK\\EMPTY.ZIP");
    EXPECT_FALSE(viewShown) << console.Dump();
    EXPECT_EQ(delays, std::vector<int>{}) << console.Dump();
    EXPECT_FALSE(console.Shows("SCAN ERROR")) << console.Dump();
    EXPECT_FALSE(Exists("ZMTEMP.XXX"));
}

// A parent that ignores SIGCHLD hands that on to the stand-in, whose own
// wait for unzip must still end.
TEST_F(ArchiveScenario, TheListingEndsWhenTheParentIgnoresChildSignals) {
    Host("WORK", "cp ../SRC/a.txt . && zip -q SET.ZIP a.txt");
    const std::string self = std::string(ZM_HELPER_BUILD_DIR) + "/pkzip";
    const std::string listed = f.scratch("listed.txt");
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGCHLD, SIG_IGN);
        int out = open(listed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        execl(self.c_str(), "pkzip", "-V", "C:\\WORK\\SET.ZIP", static_cast<char*>(nullptr));
        _exit(99);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    for (int tries = 0; tries < 1000 && waitpid(pid, &status, WNOHANG) == 0; ++tries)
        usleep(10000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "pkzip -V did not end";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(listed);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("a.txt"), std::string::npos) << text;
}

TEST_F(ArchiveScenario, NotAnArchiveAndCancelledSubmenuRunNothing) {
    Host("WORK", "cp ../SRC/a.txt .");
    ShowWork("A", "TXT");
    std::string message;
    console.onDelay = [&message](con::HeadlessConsole& c, int ms) {
        if (ms == 1500) message = c.Line(c.Rows() - 1);
    };
    console.Keys({CharKey('V')});
    EXPECT_TRUE(archive::ArchiveCommand(archive::KeyCtrlA, archive::Mode::Submenu));
    EXPECT_NE(message.find("A.TXT not an .ARC .PAK .ZIP .ARJ or .LZH file!"), std::string::npos)
        << message;
    // With the mouse in use an arrow key cancels the submenu.
    scr::mouseActive = true;
    console.Keys({con::KeyUp});
    EXPECT_TRUE(archive::ArchiveCommand(archive::KeyCtrlA, archive::Mode::Submenu));
    scr::mouseActive = false;
    EXPECT_TRUE(lines.empty());
}

TEST_F(ArchiveScenario, PlantedLinkUnderTheListingNameIsRefused) {
    Host("SRC", "arj a ../WORK/t.arj a.txt");
    f.drive('C').file("precious.txt", "keep me\n").link("ZMTEMP.XXX", f.host('C', "precious.txt"));
    ShowWork("T", "ARJ");
    EXPECT_FALSE(archive::ArchiveCommand(13, archive::Mode::Zoom));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(f.read('C', "precious.txt"), "keep me\n");
}

} // namespace

// ---- Names from outside ------------------------------------------------------------

namespace {

// Runs a host program with its arguments in a directory, no shell between.
int RunIn(const std::string& dir, const std::vector<std::string>& argv) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> v;
        for (const std::string& a : argv)
            v.push_back(const_cast<char*>(a.c_str()));
        v.push_back(nullptr);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(dir.c_str()) != 0) _exit(126);
        execvp(v[0], v.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// Every entry under a host directory with what it holds, skipping `except`
// (relative paths that may change).
std::map<std::string, std::string> Snapshot(const std::string& root,
                                            const std::vector<std::string>& except) {
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        std::string rel = fs::relative(it->path(), root).string();
        bool skip = false;
        for (const std::string& e : except)
            if (rel.rfind(e, 0) == 0) skip = true;
        if (skip) {
            if (it->is_directory() && !it->is_symlink()) it.disable_recursion_pending();
            continue;
        }
        std::string what;
        if (it->is_symlink())
            what = "link " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            what = "dir";
        else {
            std::ifstream in(it->path(), std::ios::binary);
            what.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        out[rel] = what;
    }
    return out;
}

// A member name as a file name on the host that made the archive.
struct Hostile {
    const char* name;
    bool arcRefuses;  // the quoted word cannot carry it
    bool listRefuses; // a list line cannot carry it
};

// "pwn" is a program on the search path that leaves a mark: a name that
// became command syntax would run it.
constexpr Hostile HostileMembers[] = {
    {"a|pwn", false, false},  {"a>b", false, false},    {"a<b", false, false},
    {"a;pwn", false, false},  {"a&pwn", false, false},  {"$(pwn)", false, false},
    {"`pwn`", false, false},  {"it's", false, false},   {"a\"b", true, false},
    {"sp ace", false, false}, {"-d", false, true},      {"st*r", true, true},
    {"q?", true, true},       {"!list", false, true},   {"@list", false, true},
};

} // namespace

class HostileNames : public ArchiveScenario {
protected:
    std::string bin, mark;
    std::vector<std::string> messages;

    void SetUp() override {
        ArchiveScenario::SetUp();
        bin = f.scratch("bin");
        mark = f.scratch("pwned");
        fs::create_directories(bin);
        std::ofstream(bin + "/pwn") << "#!/bin/sh\ntouch '" << mark << "'\n";
        fs::permissions(bin + "/pwn", fs::perms::owner_all);
        oldPath = getenv("PATH") ? getenv("PATH") : "";
        setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
        console.onDelay = [this](con::HeadlessConsole& c, int ms) {
            if (ms == 1500) messages.push_back(c.Line(c.Rows() - 1));
        };
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        ArchiveScenario::TearDown();
    }
    std::string oldPath;

    // A fresh WORK\T.<ext> holding the member `name` ("hostile") and
    // "~keep" (which sorts and is stored after every hostile name).
    // False when the archiver cannot store the name.
    bool MakeArchive(const std::string& ext, const std::string& name) {
        fs::remove_all(f.host('C', "SRC"));
        fs::remove_all(f.host('C', "OUT"));
        fs::create_directories(f.host('C', "SRC"));
        fs::create_directories(f.host('C', "OUT"));
        for (auto& e : fs::directory_iterator(f.host('C', "WORK")))
            fs::remove_all(e.path());
        std::ofstream(f.host('C', "SRC") + "/" + name) << "hostile\n";
        std::ofstream(f.host('C', "SRC/~keep")) << "keep\n";
        std::string src = f.host('C', "SRC"), archive = f.host('C', "WORK") + "/t." + ext;
        int rc = 0;
        if (ext == "arc") rc = RunIn(src, {"arc", "a", archive, name, "~keep"});
        // ARJ takes a "!" word as a list file even after "--", ARC an "@" word.
        if ((ext == "arj" && name[0] == '!') || (ext == "arc" && name[0] == '@')) return false;
        if (ext == "arj") rc = RunIn(src, {"arj", "a", archive, "--", name, "~keep"});
        if (ext == "zip") rc = RunIn(src, {"zip", "-q", archive, "--", name, "~keep"});
        EXPECT_EQ(rc, 0);
        if (rc != 0) return false;
        ShowWork("T", ext);
        return true;
    }
    std::vector<std::string> Outside() { return {"OUT", "WORK/t."}; }
};

TEST_F(HostileNames, ZoomExtractAndDeletePassEachMemberWholeOrRefuseIt) {
    struct Family {
        std::string ext;
        bool listed;
    };
    for (const Family& fam : {Family{"arc", false}, Family{"arj", true}, Family{"zip", true}}) {
        for (const Hostile& h : HostileMembers) {
            SCOPED_TRACE(fam.ext + " member " + h.name);
            bool refused = fam.listed ? h.listRefuses : h.arcRefuses;
            if (!MakeArchive(fam.ext, h.name)) continue;
            auto before = Snapshot(f.root('C'), Outside());
            lines.clear();
            messages.clear();

            console.Keys({CharKey('E')});
            if (!refused) {
                console.Type("C:\\OUT");
                console.Keys({con::KeyEnter});
            }
            console.Keys({CharKey('Q')});
            archive::ArchiveCommand(13, archive::Mode::Zoom);
            EXPECT_TRUE(console.ScriptDone());
            if (refused) {
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_NE(messages[0].find("Not run: member"), std::string::npos) << messages[0];
                EXPECT_EQ(lines.size(), 1u); // the listing only
                EXPECT_TRUE(fs::is_empty(f.host('C', "OUT")));
            } else {
                EXPECT_TRUE(messages.empty()) << messages[0];
                EXPECT_EQ(f.read('C', std::string("OUT/") + h.name), "hostile\n")
                    << lines.back() << "\n" << output.back();
                // The tagged member and nothing else.
                EXPECT_EQ(std::distance(fs::directory_iterator(f.host('C', "OUT")),
                                        fs::directory_iterator()),
                          1);
            }

            console.Keys({CharKey('D'), con::KeyEnter});
            if (refused) console.Keys({CharKey('Q')});
            archive::ArchiveCommand(13, archive::Mode::Zoom);
            EXPECT_TRUE(console.ScriptDone());
            std::string left = HostOut("WORK", fam.ext == "zip"   ? "unzip -l t.zip"
                                               : fam.ext == "arj" ? "arj l t.arj"
                                                                  : "arc l t.arc");
            EXPECT_NE(left.find("~keep"), std::string::npos) << left;
            if (!refused) {
                EXPECT_EQ(left.find(h.name), std::string::npos) << left;
            }

            EXPECT_FALSE(fs::exists(mark)) << "a name ran a program";
            EXPECT_EQ(Snapshot(f.root('C'), Outside()), before);
        }
    }
}

TEST_F(HostileNames, AddPassesEachHostNameWholeOrRefusesItNamingTheFile) {
    // "untagged.txt" after the line break would be a second list entry: a
    // file nobody tagged.
    const std::string names[] = {"evil\nuntagged.txt", "a|pwn.txt", "$(pwn).txt", "sp ace.txt",
                                 "-d.txt",             "*.txt",     "it's.txt"};
    for (const std::string& name : names) {
        for (uint8_t key : {archive::KeyCtrlJ, archive::KeyCtrlZ, archive::KeyCtrlA}) {
            SCOPED_TRACE(name + " key " + std::to_string(key));
            // ARC asks on its input whether to cut a longer name, without end
            // when that input is empty.
            if (key == archive::KeyCtrlA && name.size() > 12) continue;
            for (auto& e : fs::directory_iterator(f.host('C', "WORK")))
                fs::remove_all(e.path());
            std::ofstream(f.host('C', "WORK") + "/" + name) << "tagged\n";
            std::ofstream(f.host('C', "WORK/untagged.txt")) << "untagged\n";
            panes::view.activeSide = 1;
            panes::pane[1].path = "C:\\WORK";
            ASSERT_TRUE(panes::ChangeDirectory("C:\\WORK"));
            panes::ReadPane('C', 1);
            panes::Pane& p = panes::ActivePane();
            std::string dosName;
            for (int i = 1; i <= p.count; ++i)
                if (!(p[i].attr & dos::AttrDirectory) && panes::EntryFileName(i) != "UNTAGGED.TXT") {
                    p[i].tagged = 1, ++p.tagCount;
                    dosName = panes::EntryFileName(i);
                }
            ASSERT_EQ(p.tagCount, 1);
            auto before = Snapshot(f.root('C'), {"WORK/new."});
            lines.clear();
            messages.clear();
            const bool listed = key != archive::KeyCtrlA;
            const std::string archiveName = key == archive::KeyCtrlJ   ? "new.arj"
                                            : key == archive::KeyCtrlZ ? "new.zip"
                                                                       : "new.arc";
            console.Keys({CharKey('A')});
            if (!listed) console.Keys({CharKey('A')}); // the ARC family, asked
            console.Type(archiveName);
            console.Keys({con::KeyEnter});
            archive::ArchiveCommand(key, archive::Mode::Submenu);
            EXPECT_TRUE(console.ScriptDone());
            EXPECT_FALSE(fs::exists(mark)) << "a name ran a program";
            EXPECT_EQ(Snapshot(f.root('C'), {"WORK/new."}), before);
            bool refused = !archive::AddNameProblem(listed, name).empty();
            if (refused) {
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_NE(messages[0].find("Not run: "), std::string::npos) << messages[0];
                EXPECT_NE(messages[0].find(dosName), std::string::npos) << messages[0];
                EXPECT_TRUE(lines.empty());
                EXPECT_FALSE(fs::exists(f.host('C', "WORK/" + archiveName)));
                continue;
            }
            // The tagged file went in, and only it.
            ASSERT_EQ(lines.size(), 1u);
            std::string listing = HostOut("WORK", key == archive::KeyCtrlJ   ? "arj l new.arj"
                                                  : key == archive::KeyCtrlZ ? "unzip -l new.zip"
                                                                             : "arc l new.arc");
            EXPECT_EQ(listing.find("untagged"), std::string::npos) << listing;
            EXPECT_NE(listing.find(name), std::string::npos) << listing << output.back();
        }
    }
}

TEST_F(ArchiveScenario, PremadeFilesAtTheTemporaryNamesAreNeitherUsedNorRemoved) {
    Host("SRC", "arj a ../WORK/t.arj a.txt b.txt");
    struct Case {
        std::string name; // where the program would make its file
        bool link;
    } cases[] = {{"ZMTEMP.XXX", true},
                 {"ZMTEMP.XXX", false},
                 {"WORK/ZMZIPLST.$$$", true},
                 {"WORK/ZMZIPLST.$$$", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (c.link ? " link" : " file"));
        f.drive('C').file("victim.txt", "victim\n");
        std::string host = f.host('C', c.name);
        if (c.link)
            fs::create_symlink(f.host('C', "victim.txt"), host);
        else
            std::ofstream(host) << "someone else's\n";
        ShowWork("T", "ARJ");
        lines.clear();
        std::string message;
        console.onDelay = [&message](con::HeadlessConsole& con, int ms) {
            if (ms == 1500) message = con.Line(con.Rows() - 1);
        };
        // Zoom, extract the current member into WORK, leave; a listing that
        // cannot be made ends the zoom before it shows.
        if (c.name != "ZMTEMP.XXX") console.Keys({CharKey('E'), con::KeyEnter, CharKey('Q')});
        archive::ArchiveCommand(13, archive::Mode::Zoom);
        EXPECT_NE(message.find("already exists"), std::string::npos) << message;
        EXPECT_EQ(f.read('C', "victim.txt"), "victim\n");
        if (c.link)
            EXPECT_TRUE(fs::is_symlink(host));
        else
            EXPECT_EQ(f.read('C', c.name), "someone else's\n");
        EXPECT_FALSE(Exists("WORK/a.txt"));
        fs::remove(host);
        EXPECT_TRUE(console.ScriptDone());
    }
}

TEST_F(ArchiveScenario, TemporaryFilesAreTheUsersOnlyAndGoneAfterwards) {
    Host("SRC", "arj a ../WORK/t.arj a.txt b.txt");
    ShowWork("T", "ARJ");
    std::vector<std::string> modes;
    auto inner = archive::runCommandLine;
    archive::runCommandLine = [&](std::string_view line, const dos::RunOptions& o) {
        for (int fd : {o.outputFd, o.listFd}) {
            struct stat st;
            if (fd >= 0 && fstat(fd, &st) == 0)
                modes.push_back(std::to_string(st.st_mode & 0777) + " " +
                                std::to_string(st.st_nlink));
        }
        return inner(line, o);
    };
    console.Keys({CharKey('E'), con::KeyEnter, CharKey('Q')});
    archive::ArchiveCommand(13, archive::Mode::Zoom);
    // 0600 = 384, each with its one name until it is removed.
    EXPECT_EQ(modes, (std::vector<std::string>{"384 1", "384 1"}));
    EXPECT_EQ(f.read('C', "WORK/a.txt"), "alpha\n");
    EXPECT_FALSE(Exists("ZMTEMP.XXX"));
    EXPECT_FALSE(Exists("WORK/ZMZIPLST.$$$"));
}
