// The real terminal console in tmux: the drawn screen, keys as BIOS pairs,
// mouse clicks, and the terminal given back at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "support/tmux.h"

using e2e::TmuxSession;

namespace {

const std::string Probe = std::string(ZM_BIN_DIR) + "/console_probe";

// Sends one key and returns the pair the probe read ("KEY=xxxx").
struct ProbeSession {
    TmuxSession s;
    int count = 0;
    // `prefix` goes before the program on its command line (env TERM=...:
    // tmux sets TERM itself over the session's environment).
    explicit ProbeSession(const std::string& args = "", int rows = 25,
                          std::vector<std::string> env = {}, const std::string& prefix = "")
        : s(prefix + Probe + args, 80, rows, env) {}
    bool Ready() { return s.WaitFor("READY"); }
    std::string Next() {
        std::string want = "N=" + std::to_string(++count) + " KEY=";
        if (!s.WaitFor(want, 3000)) return "timeout";
        for (const auto& line : s.Lines()) {
            size_t at = line.find(want);
            if (at != std::string::npos) return line.substr(at + want.size(), 4);
        }
        return "missing";
    }
    std::string Press(const std::string& key) {
        s.Keys({key});
        return Next();
    }
};

// The probe's process id, from its READY line.
pid_t ProbePid(TmuxSession& s) {
    std::string screen = s.Capture();
    size_t at = screen.find("pid=");
    return at == std::string::npos ? 0 : pid_t(std::atoi(screen.c_str() + at + 4));
}

} // namespace

TEST(ConsoleE2E, DrawsBoxesInCodePage437AndColours) {
    ProbeSession p;
    ASSERT_TRUE(p.Ready()) << p.s.Capture();
    auto lines = p.s.Lines();
    ASSERT_GE(lines.size(), 25u);
    EXPECT_EQ(lines[2].substr(0, 2 + 6 * 3 + 2 + 4 * 3), "  ┌────┐  ╔══╗");
    EXPECT_EQ(lines[3], "  │ZM  │  ║►◄║");
    EXPECT_EQ(lines[4], "  └────┘  ╚══╝");
    EXPECT_EQ(lines[24], "BOTTOM ROW 25");
    std::string coloured = p.s.Capture(true);
    // BIOS white on red (0x4F) is bright white on ANSI red; yellow on blue
    // (0x1E) is bright yellow on ANSI blue.
    EXPECT_NE(coloured.find("\x1B[97m\x1B[41mWHITE-ON-RED"), std::string::npos) << coloured;
    EXPECT_NE(coloured.find("\x1B[93m\x1B[44mYELLOW-ON-BLUE"), std::string::npos) << coloured;
    EXPECT_NE(coloured.find("\x1B[30m\x1B[47mBLACK-ON-GREY"), std::string::npos) << coloured;
    p.s.Keys({"q"});
    EXPECT_TRUE(p.s.WaitForExit());
}

TEST(ConsoleE2E, KeysArriveAsBiosPairs) {
    ProbeSession p;
    ASSERT_TRUE(p.Ready()) << p.s.Capture();
    const std::pair<const char*, const char*> cases[] = {
        {"F1", "3B00"},     {"F2", "3C00"},    {"F3", "3D00"},     {"F4", "3E00"},
        {"F5", "3F00"},     {"F6", "4000"},    {"F7", "4100"},     {"F8", "4200"},
        {"F9", "4300"},     {"F10", "4400"},   {"S-F1", "5400"},   {"S-F2", "5500"},
        {"S-F3", "5600"},   {"S-F4", "5700"},  {"S-F5", "5800"},   {"S-F6", "5900"},
        {"S-F7", "5A00"},   {"S-F8", "5B00"},  {"S-F9", "5C00"},   {"S-F10", "5D00"},
        {"M-F3", "6A00"},   {"M-F4", "6B00"},  {"M-c", "2E00"},    {"M-r", "1300"},
        {"M-x", "2D00"},    {"C-a", "1E01"},   {"C-d", "2004"},    {"C-z", "2C1A"},
        {"C-j", "240A"},    {"Enter", "1C0D"}, {"Up", "4800"},     {"Down", "5000"},
        {"Left", "4B00"},   {"Right", "4D00"}, {"Home", "4700"},   {"End", "4F00"},
        {"PPage", "4900"},  {"NPage", "5100"}, {"C-Home", "7700"}, {"C-End", "7500"},
        {"IC", "5200"},     {"DC", "5300"},    {"BTab", "0F00"},   {"Tab", "0F09"},
        {"BSpace", "0E08"}, {"a", "1E61"},     {"Z", "2C5A"},      {"Escape", "011B"},
    };
    for (const auto& [key, want] : cases)
        EXPECT_EQ(p.Press(key), want) << key;
    p.s.Type("\xC3\xA9"); // e acute, typed as UTF-8
    EXPECT_EQ(p.Next(), "0082");
}

TEST(ConsoleE2E, AmbiguousKeysAreReadByTheTerminalFamily) {
    // tmux answers for itself whatever TERM says; a key typed after a
    // sequence that is nothing on that family still arrives.
    struct Case {
        const char* term;
        const char* bytes;
        const char* want;
    } cases[] = {
        {"", "\x1B[23~", "8500"},               // tmux: F11, not Shift-F1
        {"rxvt-unicode", "\x1B[23~a", "1E61"},  // says rxvt, answers as tmux
        {"linux", "\x1B[Pa", "1E61"},           // the console's Pause
        {"linux", "\x1B[Ma", "1E61"},           // its Macro key
        {"xterm-256color", "\x1B[24~", "8600"}, // F12
    };
    for (const auto& c : cases) {
        std::string term = *c.term ? std::string("env TERM=") + c.term + " " : "";
        ProbeSession p("", 25, {}, term);
        ASSERT_TRUE(p.Ready()) << p.s.Capture();
        p.s.SendBytes(c.bytes);
        EXPECT_EQ(p.Next(), c.want) << c.bytes + 1 << " " << c.term;
    }
}

TEST(ConsoleE2E, MouseClickArrivesAtTheRightCell) {
    ProbeSession p;
    ASSERT_TRUE(p.Ready()) << p.s.Capture();
    p.s.Click(33, 12);
    EXPECT_EQ(p.Next(), "EF00");
    EXPECT_TRUE(p.s.WaitFor("AT=33,12"));
    p.s.Click(5, 6, 2);
    EXPECT_EQ(p.Next(), "EE00");
    EXPECT_TRUE(p.s.WaitFor("AT=5,6"));
}

TEST(ConsoleE2E, TallModeUsesFiftyRowsWhenTheTerminalHasThem) {
    ProbeSession p(" --tall", 50);
    ASSERT_TRUE(p.Ready()) << p.s.Capture();
    EXPECT_TRUE(p.s.WaitFor("BOTTOM ROW 50"));
    ProbeSession q(" --tall", 45);
    ASSERT_TRUE(q.Ready());
    EXPECT_TRUE(q.s.WaitFor("BOTTOM ROW 43"));
}

TEST(ConsoleE2E, TooSmallTerminalShowsANoticeUntilEnlarged) {
    ProbeSession p("", 20);
    ASSERT_TRUE(p.s.WaitFor("Please enlarge the terminal")) << p.s.Capture();
    p.s.Tmux({"resize-window", "-t", "t", "-x", "80", "-y", "25"});
    EXPECT_TRUE(p.s.WaitFor("READY")) << p.s.Capture();
    EXPECT_TRUE(p.s.WaitFor("BOTTOM ROW 25"));
}

TEST(ConsoleE2E, NoColorGivesMonochromeMode) {
    ProbeSession p("", 25, {"NO_COLOR=1"});
    ASSERT_TRUE(p.s.WaitFor("READY mode=7")) << p.s.Capture();
    std::string coloured = p.s.Capture(true);
    EXPECT_EQ(coloured.find("\x1B[41m"), std::string::npos);
    EXPECT_NE(coloured.find("\x1B[7mBLACK-ON-GREY"), std::string::npos) << coloured;
}

TEST(ConsoleE2E, TerminalIsGivenBackAtExitAndOnSignals) {
    // The probe runs under a shell that prints the terminal mode afterwards
    // and then shows what a paste sends (and stays, as a dead pane's screen
    // is not reliable to read).
    // "waiting": a signal while a key is read on the given-back terminal.
    for (std::string how : {"q", "TERM", "ABRT", "waiting"}) {
        TmuxSession s(Probe + "; stty -a | grep -o -- '-\\?icanon' ; echo AFTER; cat -v", 80, 25);
        ASSERT_TRUE(s.WaitFor("READY"));
        pid_t pid = ProbePid(s);
        if (how == "q") {
            s.Keys({"q"});
        } else if (how == "waiting") {
            s.Keys({"s"});
            ASSERT_TRUE(s.WaitFor("Press any key to return..."));
            kill(pid, SIGTERM);
        } else {
            kill(pid, how == "TERM" ? SIGTERM : SIGABRT);
        }
        EXPECT_TRUE(s.WaitFor("AFTER")) << how << s.Capture();
        std::string screen = s.Capture();
        auto lines = s.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "icanon"), lines.end()) << how << screen;
        EXPECT_EQ(screen.find("READY"), std::string::npos) << "alternate screen left";
        // Bracketed paste is off again: the paste reaches cat (echoed by the
        // terminal, then written by cat) without its marks.
        s.Paste("PASTED\n");
        auto twice = [&] {
            auto lines = s.Lines();
            return std::count(lines.begin(), lines.end(), "PASTED") == 2;
        };
        for (int i = 0; i < 300 && !twice(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        EXPECT_TRUE(twice()) << how << s.Capture();
        EXPECT_EQ(s.Capture().find("200~"), std::string::npos) << how << s.Capture();
    }
}

TEST(ConsoleE2E, ClickAfterReleaseAndHover) {
    ProbeSession p(" --release");
    ASSERT_TRUE(p.Ready());
    p.s.SendBytes("\x1B[<0;7;8M");
    p.s.MoveMouse(9, 8); // a drag to a new place, still no key
    EXPECT_TRUE(p.s.WaitFor("PTR=9,8"));
    p.s.SendBytes("\x1B[<0;9;8m");
    EXPECT_EQ(p.Next(), "EF00");
    EXPECT_TRUE(p.s.WaitFor("N=1 KEY=EF00 AT=9,8"));
    p.s.MoveMouse(60, 15);
    EXPECT_TRUE(p.s.WaitFor("PTR=60,15"));
}

TEST(ConsoleE2E, PointerMaskColoursTheCellUnderIt) {
    ProbeSession p;
    ASSERT_TRUE(p.Ready());
    p.s.MoveMouse(3, 7); // over the W of WHITE-ON-RED
    ASSERT_TRUE(p.s.WaitFor("PTR=3,7"));
    EXPECT_EQ(p.Press("p"), "1970");
    // Screen mask 0x00FF, cursor mask 0x2E00: the W keeps its character in
    // attribute 0x2E (yellow on green).
    EXPECT_TRUE(p.s.WaitFor("\x1B[93m\x1B[42mW\x1B[97m\x1B[41mHITE", 3000, true))
        << p.s.Capture(true);
}

TEST(ConsoleE2E, SuspendGivesTheTerminalToAChildAndRepaintsAfter) {
    ProbeSession p;
    ASSERT_TRUE(p.Ready());
    EXPECT_EQ(p.s.Format("#{alternate_on} #{mouse_any_flag}"), "1 1");
    p.s.Keys({"s"});
    ++p.count;
    ASSERT_TRUE(p.s.WaitFor("Press any key to return...")) << p.s.Capture();
    EXPECT_EQ(p.s.Format("#{alternate_on} #{mouse_any_flag} #{cursor_flag}"), "0 0 1");
    // A paste is not "any key": the typed x ends the wait (had the paste
    // ended it, the x would be the next key the probe shows, not F1).
    p.s.Paste("pasted");
    p.s.Keys({"x"});
    EXPECT_TRUE(p.s.WaitFor("READY")) << p.s.Capture();
    EXPECT_TRUE(p.s.WaitFor("WHITE-ON-RED"));
    EXPECT_EQ(p.Press("F1"), "3B00") << "keys still decoded after the return";
}

TEST(ConsoleE2E, StopSignalGivesTheTerminalBackAndContinueRepaints) {
    // Under a shell: tmux continues a pane's own process at once when it stops.
    ProbeSession p("; sleep 60");
    ASSERT_TRUE(p.Ready());
    pid_t pid = ProbePid(p.s);
    ASSERT_GT(pid, 0);
    kill(pid, SIGTSTP);
    EXPECT_TRUE(p.s.WaitForFormat("#{alternate_on} #{mouse_any_flag}", "0 0"));
    EXPECT_FALSE(p.s.Capture().find("READY") != std::string::npos);
    kill(pid, SIGCONT);
    EXPECT_TRUE(p.s.WaitFor("READY")) << p.s.Capture();
    EXPECT_TRUE(p.s.WaitFor("BOTTOM ROW 25"));
    EXPECT_EQ(p.Press("M-F4"), "6B00");
}
