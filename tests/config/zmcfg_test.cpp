// ZMCFG driven on the headless console against a copy of a program file
// that carries the defaults trailer, on a temporary directory mapped as C:.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/defaults.h"
#include "config/zmcfg.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"

namespace {

namespace fs = std::filesystem;
using con::KeyDown;
using con::KeyEnter;
using con::KeyEsc;
using con::KeyLeft;
using con::KeyRight;
using con::KeyUp;
using config::TrailerSize;

std::string ProgramFile(const config::Defaults& d = config::Shipped()) {
    return std::string(6000, '\x90') + config::EncodeTrailer(d);
}

class Zmcfg : public ::testing::Test {
protected:
    fs::path dir;
    con::HeadlessConsole h{25, 3};
    std::unique_ptr<con::ScopedConsole> scope;
    // A stamp DOS can hold exactly: whole, even seconds.
    const fs::file_time_type stamp = [] {
        auto t = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() -
                                                          std::chrono::hours(24 * 400));
        if (t.time_since_epoch().count() % 2) t -= std::chrono::seconds(1);
        return fs::file_time_type(t);
    }();

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("zmcfg-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::vector<dos::DriveSpec> drives(1);
        drives[0].letter = 'C';
        drives[0].root = dir.string();
        std::string error;
        ASSERT_TRUE(dos::UseDrives(drives, "", error)) << error;
        ASSERT_EQ(dos::ChangeDir("C:\\", true), 0);
        scope = std::make_unique<con::ScopedConsole>(h);
    }
    void TearDown() override {
        fs::remove_all(dir);
        for (auto& [name, value] : savedEnv) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    // The program search must not reach a real zelmar (the build's, next to
    // the test programs, or one on PATH): DOS 2 skips the program's own
    // directory, and PATH is emptied.
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv;
    void SetEnv(const std::string& name, const std::string& value) {
        const char* old = ::getenv(name.c_str());
        savedEnv.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    void NothingElseFound() {
        SetEnv("ZMDOSVER", "2.11");
        SetEnv("PATH", "");
        std::string full;
        if (dos::FindOnPath("ZELMAR.EXE", full)) GTEST_SKIP() << "a zelmar is reachable: " << full;
    }

    // The target as the build leaves it: an executable `zelmar`, which the
    // program search finds for ZELMAR.EXE.
    fs::path Install(const std::string& bytes, const std::string& name = "zelmar") {
        fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
        fs::last_write_time(p, stamp);
        return p;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Seconds: the DOS stamp has two-second steps, the host keeps finer.
    int64_t StampOf(const fs::path& p) {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   fs::last_write_time(p).time_since_epoch())
            .count();
    }
    int64_t Original() {
        return std::chrono::duration_cast<std::chrono::seconds>(stamp.time_since_epoch()).count();
    }
    config::Defaults BlockOf(const std::string& file) {
        config::Defaults d;
        EXPECT_TRUE(config::DecodeBlock(reinterpret_cast<const uint8_t*>(file.data()) +
                                            file.size() - TrailerSize,
                                        config::BlockSize, d));
        return d;
    }
    int Run(std::vector<std::string> args = {}) { return zmcfg::Run(args); }
    std::string Block(const std::string& file, std::size_t at, std::size_t n) {
        return file.substr(file.size() - TrailerSize + at, n);
    }
    std::size_t At(const std::string& file, std::size_t offset) {
        return file.size() - TrailerSize + offset;
    }
};

// A yes/no answer typed once the question stands (keys typed ahead of a
// question are thrown away).
void Answer(con::HeadlessConsole& h, char answer) {
    h.Pause(10);
    h.Type(std::string(1, answer));
}

// Enter on "Exit" (Up from the first item wraps to it), then the answer.
void ExitAndAnswer(con::HeadlessConsole& h, char answer) {
    h.Keys({KeyUp, KeyEnter});
    Answer(h, answer);
}

TEST_F(Zmcfg, WriteWithUnchangedValuesChangesOnlyTheVersionAndKeepsTheStamp) {
    fs::path p = Install(ProgramFile());
    const std::string before = Read(p);
    ExitAndAnswer(h, 'y');
    EXPECT_EQ(Run(), 0);
    std::string after = Read(p);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        if (i < At(after, config::off::Version) || i >= At(after, config::off::Version) + 7) {
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
    EXPECT_EQ(Block(after, config::off::Version, 7), "\x06M3.2B1");
    EXPECT_EQ(StampOf(p), Original());
    EXPECT_TRUE(h.Shows("New defaults written to ZELMAR.EXE (ZELMAR version 3.2B1)")) << h.Dump();

    // The menu shows the version without its "M"; a second write changes nothing.
    ExitAndAnswer(h, 'y');
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Read(p), after);
    EXPECT_EQ(StampOf(p), Original());
}

TEST_F(Zmcfg, MenuShowsTheTargetsValues) {
    config::Defaults d = config::Shipped();
    d.sort = 4;
    d.altarc = 1;
    d.qexit = true;
    d.mask = "*.PAS";
    d.version = "M3.2B1";
    Install(ProgramFile(d));
    bool seen = false;
    h.onInput = [&](con::HeadlessConsole& c) {
        if (seen || !c.Shows("Install Zelmar")) return;
        seen = true;
        EXPECT_TRUE(c.Shows(" ZMCFG 2.1 - Install Zelmar version 3.2B1 program defaults..."));
        EXPECT_EQ(c.Line(4).substr(4, 39), " Default Sort Choice...  = by Date     ");
        EXPECT_TRUE(c.Line(5).find(" = *.PAS        ") != std::string::npos);
        EXPECT_TRUE(c.Line(6).find(" = Tovi PKARC/PKXARC ") != std::string::npos);
        EXPECT_TRUE(c.Line(9).find("Confirm Exit") != std::string::npos);
        EXPECT_TRUE(c.Line(9).find(" = Yes") != std::string::npos);
        EXPECT_EQ(c.Line(10).substr(4, 24), " Colors                 ");
        EXPECT_TRUE(c.Shows(" Use cursor keys to select, then <Enter> to change.  <ESC> to exit."));
        // The selected item stands out in entry 11, its value in entry 1.
        EXPECT_EQ(c.AttrAt(6, 4), 0x4F);
        EXPECT_EQ(c.AttrAt(32, 4), 0x0E);
        EXPECT_EQ(c.AttrAt(6, 5), 0x07);
    };
    h.Key(KeyEsc);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(seen);
}

TEST_F(Zmcfg, EscWithoutChangesAsksNothingAndWritesNothing) {
    fs::path p = Install(ProgramFile());
    const std::string before = Read(p);
    h.Key(KeyEsc);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Read(p), before);
    EXPECT_TRUE(h.tones.empty());
    EXPECT_TRUE(h.ScriptDone());
}

TEST_F(Zmcfg, ArchiverCyclesBackAfterFivePresses) {
    fs::path p = Install(ProgramFile());
    std::vector<std::string> shown;
    h.Keys({KeyDown, KeyDown});
    for (int i = 0; i < 5; ++i)
        h.Key(KeyEnter);
    h.onInput = [&](con::HeadlessConsole& c) {
        if (c.Line(6).find("ARChive") != std::string::npos)
            shown.push_back(c.Line(6).substr(31, 18));
    };
    h.Key(KeyEsc);
    Answer(h, 'n'); // the change flag is set: the question comes
    EXPECT_EQ(Run(), 0);
    std::vector<std::string> want = {
        "SEA's ARC+Plus    ", "SEA's ARC+Plus    ", "SEA's ARC+Plus    ", "Varno ARCx        ",
        "Tovi PKARC/PKXARC ", "Tovi PKPAK/PKUNPAK", "NoGate PAK        ", "SEA's ARC+Plus    "};
    EXPECT_EQ(shown, want);
    EXPECT_EQ(h.tones.size(), 1u);
}

TEST_F(Zmcfg, MenuEditsReachTheFile) {
    fs::path p = Install(ProgramFile());
    h.Key(KeyEnter); // sort: by Extension
    h.Key(KeyDown);
    h.Key(KeyEnter); // mask
    h.Type("*.txt");
    h.Key(KeyEnter);
    h.Keys({KeyDown, KeyDown});
    h.Type(" "); // space acts on snow checking
    h.Keys({KeyDown, KeyDown});
    h.Key(KeyEnter); // confirm exit
    h.Keys({KeyDown, KeyDown, KeyEnter});
    Answer(h, 'Y');
    bool seen = false;
    h.onInput = [&](con::HeadlessConsole& c) {
        if (seen || !c.Shows("New defaults...")) return;
        seen = true;
        EXPECT_TRUE(c.Shows("File mask........... *.txt"));
        EXPECT_TRUE(c.Shows("SortChoice.......... by Extension"));
        EXPECT_TRUE(c.Shows("ARC Utilities....... SEA's ARC+Plus"));
        EXPECT_TRUE(c.Shows("Check Snow.......... Yes"));
        EXPECT_TRUE(c.Shows("Direct Video........ Yes"));
        EXPECT_TRUE(c.Shows("Confirm Quit........ Yes"));
        EXPECT_TRUE(c.Shows("Do you want to write new defaults to Zelmar?  Y/[N]"));
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(seen);
    config::Defaults d = BlockOf(Read(p));
    EXPECT_EQ(d.sort, 2);
    EXPECT_EQ(d.mask.view(), "*.txt");
    EXPECT_TRUE(d.chksnow);
    EXPECT_TRUE(d.qexit);
    EXPECT_TRUE(d.directVideo);
    EXPECT_EQ(StampOf(p), Original());
}

TEST_F(Zmcfg, NoviceSwitchFlipsOnlyTheFlagByte) {
    fs::path p = Install(ProgramFile());
    const std::string before = Read(p);
    Answer(h, 'y');
    h.Key(KeyEsc); // the menu still comes; leaving it unchanged writes nothing more
    EXPECT_EQ(Run({"/novice"}), 0);
    std::string after = Read(p);
    std::string expected = before;
    expected[At(before, config::off::Novice)] = 1;
    EXPECT_EQ(after, expected);
    EXPECT_EQ(StampOf(p), Original());
    EXPECT_EQ(h.delays, std::vector<int>{2000});
}

TEST_F(Zmcfg, ModeQuestionTexts) {
    Install(ProgramFile());
    int questionRow = 0;
    h.onInput = [&](con::HeadlessConsole& c) {
        if (!questionRow)
            questionRow =
                c.FindRow("ZELMAR currently swaps to EMS/Disk... Change to not swap?  Y/[N]");
    };
    Answer(h, 'n');
    h.Key(KeyEsc);
    EXPECT_EQ(Run({"/SWAP"}), 0);
    EXPECT_EQ(questionRow, 5);
}

TEST_F(Zmcfg, AllAsksTheSixQuestionsInOrderThenOpensTheMenu) {
    fs::path p = Install(ProgramFile());
    const std::string before = Read(p);
    std::vector<std::string> asked;
    bool menu = false;
    h.onInput = [&](con::HeadlessConsole& c) {
        std::string line = c.Line(5);
        line.erase(line.find_last_not_of(' ') + 1);
        if (line.find("Y/[N]") != std::string::npos && (asked.empty() || asked.back() != line))
            asked.push_back(line);
        if (c.Shows("Install Zelmar")) menu = true;
    };
    for (int i = 0; i < 6; ++i)
        Answer(h, 'n');
    h.Key(KeyEsc);
    EXPECT_EQ(Run({"/all"}), 0);
    const std::vector<std::string> want = {
        "ZELMAR currently in INTERMEDIATE mode... Change to NOVICE?  Y/[N]",
        "ZELMAR currently in 25-line CGA mode... Change to 43/50-line EGA/VGA?  Y/[N]",
        "ZELMAR currently sorting size|date ascending... Change to descending?  Y/[N]",
        "ZELMAR currently ignores mouse. Change to recognize mouse?  Y/[N]",
        "ZELMAR currently defaults to ZMLIST.  Change to Varno's LIST?  Y/[N]",
        "ZELMAR currently swaps to EMS/Disk... Change to not swap?  Y/[N]"};
    EXPECT_EQ(asked, want);
    EXPECT_TRUE(menu);
    EXPECT_EQ(Read(p), before);
}

TEST_F(Zmcfg, FileErrorEndsWithItsNumber) {
    fs::path p = Install(ProgramFile());
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::string before = Read(p);
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(h.Shows("ZMCFG: file error 5 on ZELMAR.EXE.")) << h.Dump();
    EXPECT_EQ(Read(p), before);
}

TEST_F(Zmcfg, ScreenLinesSwitchesAskTwiceAndTwoYesesCancelOut) {
    fs::path p = Install(ProgramFile());
    const std::string before = Read(p);
    std::vector<std::string> questions;
    h.onDelay = [&](con::HeadlessConsole& c, int) {
        int row = c.FindRow("successfully set to");
        if (row) questions.push_back(c.Line(row));
    };
    Answer(h, 'y');
    Answer(h, 'y');
    h.Key(KeyEsc);
    EXPECT_EQ(Run({"/EGA", "/VGA"}), 0);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_NE(questions[0].find("ZELMAR.EXE successfully set to EGA/VGA mode."), std::string::npos);
    EXPECT_NE(questions[1].find("ZELMAR.EXE successfully set to CGA mode."), std::string::npos);
    EXPECT_EQ(Read(p), before);
}

TEST_F(Zmcfg, MonochromeSwitchWritesTheMonochromeColoursOverTheColourOnes) {
    fs::path p = Install(ProgramFile());
    h.Key(KeyEsc);
    Answer(h, 'y'); // "/M" always asks
    EXPECT_EQ(Run({"/M"}), 0);
    config::Defaults d = BlockOf(Read(p));
    const auto& s = config::Shipped().colours;
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(d.colours[i], s[i + 12]) << i;
        EXPECT_EQ(d.colours[i + 12], s[i + 12]) << i;
    }
}

TEST_F(Zmcfg, WrongVersions) {
    struct Case {
        std::string file;
        std::vector<std::string> args;
        std::string message;
    };
    config::Defaults old = config::Shipped();
    old.version = "3.1A";
    const Case cases[] = {
        {std::string(5000, 'x'), {}, "ZELMAR.EXE is wrong version of Zelmar..."},
        {ProgramFile(old), {}, "ZELMAR.EXE is wrong version of Zelmar...."},
        {std::string(5000, 'x'), {"/I"}, "ZELMAR.EXE is wrong version of Zelmar.."},
    };
    for (const Case& c : cases) {
        fs::path p = Install(c.file);
        EXPECT_EQ(Run(c.args), 0);
        int row = h.FindRow(c.message);
        ASSERT_NE(row, 0) << h.Dump();
        EXPECT_EQ(h.Line(row).substr(0, c.message.size() + 1), c.message + " ") << c.message;
        EXPECT_EQ(Read(p), c.file);
        EXPECT_TRUE(h.ScriptDone());
    }
}

TEST_F(Zmcfg, NotFoundPromptTakesAnotherName) {
    // Nothing called zelmar here; the one the user names has a name of its own.
    fs::path p = Install(ProgramFile(), "zm32");
    NothingElseFound();
    if (IsSkipped()) return;
    bool prompted = false;
    h.onInput = [&](con::HeadlessConsole& c) {
        if (prompted || !c.Shows(" not found...")) return;
        prompted = true;
        EXPECT_EQ(c.FindRow("ZELMAR.EXE not found..."), 1) << c.Dump();
        EXPECT_NE(c.Line(2).find("Enter ZELMAR version 3.x filename: "), std::string::npos);
    };
    h.Type("zm32");
    h.Key(KeyEnter);
    ExitAndAnswer(h, 'y');
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(prompted);
    EXPECT_TRUE(h.Shows("New defaults written to ZM32.EXE (ZELMAR version 3.2B1)")) << h.Dump();
    EXPECT_EQ(Block(Read(p), config::off::Version, 7), "\x06M3.2B1");
}

TEST_F(Zmcfg, NotFoundPromptEmptyAnswerEnds) {
    NothingElseFound();
    if (IsSkipped()) return;
    h.Key(KeyEnter);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(h.Shows("ZELMAR.EXE not found..."));
    EXPECT_TRUE(h.ScriptDone());
}

// ---- Colours -------------------------------------------------------------

// Down to "Colors" and into the submenu.
void IntoColours(con::HeadlessConsole& h) {
    for (int i = 0; i < 6; ++i)
        h.Key(KeyDown);
    h.Key(KeyEnter);
}

// Back in the menu on "Colors": down to "Exit", Enter, the answer.
void ExitFromColours(con::HeadlessConsole& h, char answer) {
    h.Keys({KeyDown, KeyEnter});
    Answer(h, answer);
}

TEST_F(Zmcfg, ColourDialogPreviewsAndEscRestoresBothTables) {
    fs::path p = Install(ProgramFile());
    IntoColours(h);
    h.Key(KeyEnter); // "Path Name - Program Action Prompts": entry 1, 0x0E
    h.Keys({KeyRight, KeyRight, KeyUp});
    h.Key(KeyEsc); // abort the dialog
    h.Key(KeyEsc); // leave the submenu
    ExitFromColours(h, 'y');
    bool framed = false;
    std::vector<int> previews;
    std::vector<int> menuPrompt;
    h.onInput = [&](con::HeadlessConsole& c) {
        if (c.Shows("Color Selections")) {
            // "VOLUME NAME" of the sample is drawn in the entry being set.
            previews.push_back(c.AttrAt(50, 3));
            if (framed) return;
            framed = true;
            // The frame around background 0, foreground 14: rows 16 to 18,
            // columns 3 to 7; outside the grid it is white on black.
            EXPECT_EQ(c.Get(3, 16).ch, 0xDA);
            EXPECT_EQ(c.Get(7, 18).ch, 0xD9);
            EXPECT_EQ(c.Get(3, 17).ch, 0xB3);
            EXPECT_EQ(c.AttrAt(3, 16), 0x0F);
            EXPECT_EQ(c.AttrAt(7, 16), 0x1F); // over background 1
            EXPECT_EQ(c.Get(5, 17).ch, 'x');
            EXPECT_EQ(c.AttrAt(5, 17), 0x0E);
            EXPECT_TRUE(c.Shows("Setting Path Name - Program Action Prompts")) << c.Dump();
        } else if (c.Shows("Install Zelmar")) {
            // The configurator's own entry 1, at the instruction row.
            int row = c.FindRow(" Use cursor keys to select");
            if (row) menuPrompt.push_back(c.AttrAt(6, row));
        }
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(framed);
    EXPECT_EQ(previews, (std::vector<int>{0x0E, 0x1E, 0x2E, 0x2D}));
    ASSERT_FALSE(menuPrompt.empty());
    for (int a : menuPrompt)
        EXPECT_EQ(a, 0x0E);
    EXPECT_EQ(BlockOf(Read(p)).colours, config::Shipped().colours);
}

TEST_F(Zmcfg, ColourDialogWrapsAndEnterStoresTheColour) {
    fs::path p = Install(ProgramFile());
    IntoColours(h);
    for (int i = 0; i < 6; ++i)
        h.Key(KeyDown); // item 7, "Tagged File Name": entry 10, 0x71
    h.Key(KeyEnter);
    h.Keys({KeyRight, KeyDown, KeyDown, KeyEnter}); // background 7 -> 0, foreground 1 -> 3
    h.Key(KeyUp);                                   // item 6
    h.Key(KeyEnter);
    h.Keys(
        {KeyLeft, KeyLeft, KeyLeft, KeyLeft, KeyLeft, KeyLeft, KeyLeft, KeyLeft, KeyUp, KeyEnter});
    h.Key(KeyEsc);
    ExitFromColours(h, 'y');
    EXPECT_EQ(Run(), 0);
    std::array<uint8_t, 24> want = config::Shipped().colours;
    want[9] = 0x03; // Tagged File Name
    want[8] = 0x7F; // Menu Options: 0x70 -> background 7, foreground 15
    EXPECT_EQ(BlockOf(Read(p)).colours, want);
}

TEST_F(Zmcfg, FrameEdgeStandsOnTheBackgroundUnderIt) {
    Install(ProgramFile());
    IntoColours(h);
    for (int i = 0; i < 8; ++i)
        h.Key(KeyDown); // item 9, "Currently selected File Name": 0x4F
    h.Key(KeyEnter);
    bool checked = false;
    h.onInput = [&](con::HeadlessConsole& c) {
        if (!c.Shows("Color Selections") || checked) return;
        checked = true;
        // Background 4, foreground 15: the cell's row is 18, the frame's
        // columns 15 to 19.
        EXPECT_EQ(c.Get(15, 18).ch, 0xB3); // left edge over background 3
        EXPECT_EQ(c.AttrAt(15, 18), 0x3F);
        EXPECT_EQ(c.Get(19, 18).ch, 0xB3); // right edge over background 5
        EXPECT_EQ(c.AttrAt(19, 18), 0x5F);
        EXPECT_EQ(c.Get(17, 17).ch, 0xC4); // top edge over foreground 14's cell
        EXPECT_EQ(c.AttrAt(17, 17), 0x4F);
        EXPECT_EQ(c.Get(19, 19).ch, 0xD9); // bottom row, below the grid
        EXPECT_EQ(c.AttrAt(19, 19), 0x0F);
    };
    h.Keys({KeyEsc, KeyEsc, KeyEsc});
    Answer(h, 'n');
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(checked);
}

TEST_F(Zmcfg, RestoreColoursPutsBackTheShippedTable) {
    config::Defaults d = config::Shipped();
    for (auto& c : d.colours)
        c = 0x1E;
    fs::path p = Install(ProgramFile(d));
    IntoColours(h);
    h.Key(KeyUp); // wraps to item 11
    h.Key(KeyEnter);
    ExitFromColours(h, 'y');
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(BlockOf(Read(p)).colours, config::Shipped().colours);
}

TEST_F(Zmcfg, MonochromeDisplayEditsTheMonochromeEntry) {
    con::HeadlessConsole mono(25, 7);
    con::ScopedConsole use(mono);
    fs::path p = Install(ProgramFile());
    IntoColours(mono);
    for (int i = 0; i < 6; ++i)
        mono.Key(KeyDown); // "Tagged File Name"
    mono.Key(KeyEnter);
    mono.Keys({KeyRight, KeyEnter});
    mono.Key(KeyEsc);
    ExitFromColours(mono, 'y');
    EXPECT_EQ(Run(), 0);
    std::array<uint8_t, 24> want = config::Shipped().colours;
    want[21] = 0x1F; // entry 22: 0x0F -> background 1
    EXPECT_EQ(BlockOf(Read(p)).colours, want);
}

// ---- Writing only into the file that was read ----------------------------

std::vector<std::string> Leftovers(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(".zmtmp-", 0) == 0)
            names.push_back(e.path().filename());
    return names;
}

// The patch is a new version of the file put in its place: its bytes but
// the block, its mode and its time stamp to the nanosecond are the old
// ones, and nothing is left beside it.
TEST_F(Zmcfg, PatchKeepsTheExactStampAndTheMode) {
    fs::path p = Install(ProgramFile());
    ::chmod(p.c_str(), 0751);
    timespec times[2] = {{1000000000, 123456789}, {1100000001, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
    ExitAndAnswer(h, 'y');
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(h.Shows("New defaults written to ZELMAR.EXE")) << h.Dump();
    struct stat st;
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1100000001);
    EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_EQ(Block(Read(p), config::off::Version, 7), "\x06M3.2B1");
    EXPECT_TRUE(Leftovers(dir).empty());
}

// Another file put under the program's name while the session runs (or
// the program moved away) is never written: the Part's words for a file
// that has gone, and both files as they were.
TEST_F(Zmcfg, AFileSwappedInDuringTheSessionIsNotWritten) {
    fs::path p = Install(ProgramFile());
    const std::string original = Read(p);
    const std::string stranger = ProgramFile() + "not the program";
    bool swapped = false;
    h.onInput = [&](con::HeadlessConsole& c) {
        if (swapped || !c.Shows("Do you want to write new defaults")) return;
        swapped = true;
        fs::rename(p, dir / "moved");
        std::ofstream(p, std::ios::binary) << stranger;
        fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
    };
    ExitAndAnswer(h, 'y');
    EXPECT_EQ(Run(), 0);
    ASSERT_TRUE(swapped);
    EXPECT_TRUE(h.Shows("ZELMAR.EXE not found... nothing written.")) << h.Dump();
    EXPECT_EQ(Read(p), stranger);
    EXPECT_EQ(Read(dir / "moved"), original);
    EXPECT_TRUE(Leftovers(dir).empty());
}

// Linux refuses writes into a program that is running; a new version put
// in its place is no write into it.
TEST_F(Zmcfg, ARunningProgramIsPatched) {
    const std::string sleeper = Read("/bin/sleep");
    if (sleeper.empty()) GTEST_SKIP() << "no /bin/sleep to run";
    fs::path p = Install(sleeper + config::EncodeTrailer(config::Shipped()));
    pid_t child = ::fork();
    if (child == 0) {
        ::execl(p.c_str(), "zelmar", "30", nullptr);
        ::_exit(127);
    }
    // Running once its program file is what the process executes.
    for (int i = 0; i < 500 && fs::read_symlink("/proc/" + std::to_string(child) + "/exe") != p;
         ++i)
        ::usleep(2000);
    ExitAndAnswer(h, 'y');
    EXPECT_EQ(Run(), 0);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(h.Shows("New defaults written to ZELMAR.EXE")) << h.Dump();
    EXPECT_EQ(Block(Read(p), config::off::Version, 7), "\x06M3.2B1");
}

} // namespace
