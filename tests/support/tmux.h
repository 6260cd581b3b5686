// End-to-end harness: runs a program in a detached tmux session of a given
// size on a private tmux server, types keys into it, clicks, and reads the
// screen back (as text, or with its colours as escape sequences). Waits are
// always for something to appear on the screen, never fixed sleeps.
//
//   TmuxSession s(ZM_BIN_DIR "/zelmar", 80, 25);
//   ASSERT_TRUE(s.WaitFor("READY"));
//   s.Keys({"F1", "S-F3", "M-x", "C-Home", "Escape"});
//   s.Click(10, 5);
//   std::string screen = s.Capture();
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace e2e {

// Runs a program (no shell) and returns its standard output; `status` gets
// the exit status (-1 when it could not run).
inline std::string RunProgram(const std::vector<std::string>& args, int* status = nullptr) {
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, size_t(n));
    close(out[0]);
    int st = -1;
    waitpid(pid, &st, 0);
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return text;
}

class TmuxSession {
public:
    // Starts `command` (a shell command line) in an 80-column session of
    // `rows` rows. `env` entries ("NAME=value") are set for the program.
    TmuxSession(const std::string& command, int columns = 80, int rows = 25,
                const std::vector<std::string>& env = {}) {
        static std::atomic<int> counter{0};
        socket_ = "zmtest-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        std::vector<std::string> args = {"tmux",
                                         "-L",
                                         socket_,
                                         "-f",
                                         "/dev/null",
                                         "new-session",
                                         "-d",
                                         "-s",
                                         "t",
                                         "-x",
                                         std::to_string(columns),
                                         "-y",
                                         std::to_string(rows)};
        for (const auto& e : env) {
            args.push_back("-e");
            args.push_back(e);
        }
        // The programs' work drive (their list and temporary files) is the
        // session's own, so that sessions running side by side never share it.
        char state[] = "/tmp/zmtest-state-XXXXXX";
        if (mkdtemp(state)) {
            state_ = state;
            args.push_back("-e");
            args.push_back("XDG_STATE_HOME=" + state_);
        }
        args.push_back(command);
        int st = 0;
        RunProgram(args, &st);
        started_ = st == 0;
        // Keep the pane after the program ends so its last screen can be read.
        Tmux({"set-option", "-t", "t", "remain-on-exit", "on"});
    }
    ~TmuxSession() {
        Tmux({"kill-server"});
        if (!state_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(state_, ec);
        }
    }
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool Started() const { return started_; }

    // Keys by tmux's names: "F1", "S-F1", "M-F3", "C-a", "M-x", "Home",
    // "NPage", "BTab", "Escape", "Enter", "Up".
    void Keys(const std::vector<std::string>& keys) {
        for (const auto& k : keys)
            Tmux({"send-keys", "-t", "t", k});
    }
    // Text typed as it stands.
    void Type(const std::string& text) { Tmux({"send-keys", "-t", "t", "-l", text}); }
    // Raw bytes as a terminal would send them (escape sequences).
    void SendBytes(const std::string& bytes) {
        std::vector<std::string> args = {"send-keys", "-t", "t", "-H"};
        char hex[4];
        for (unsigned char c : bytes) {
            std::snprintf(hex, sizeof hex, "%02x", c);
            args.push_back(hex);
        }
        Tmux(args);
    }
    // A click of the left (0), middle (1) or right (2) button at a 1-based
    // cell, as xterm reports it with SGR coordinates: press, then release.
    void Click(int column, int row, int button = 0) {
        std::string at =
            std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row);
        SendBytes("\x1B[<" + at + "M");
        SendBytes("\x1B[<" + at + "m");
    }
    // Text pasted into the pane, bracketed as a terminal does when the
    // program asked for it (line feeds become carriage returns, as tmux
    // pastes them).
    void Paste(const std::string& text) {
        Tmux({"set-buffer", "-b", "zmpaste", "--", text});
        Tmux({"paste-buffer", "-p", "-b", "zmpaste", "-t", "t"});
    }
    void MoveMouse(int column, int row) {
        SendBytes("\x1B[<35;" + std::to_string(column) + ";" + std::to_string(row) + "M");
    }

    // The screen as text lines; with `colours`, with the SGR sequences tmux
    // keeps for each cell.
    std::string Capture(bool colours = false) {
        std::vector<std::string> args = {"capture-pane", "-p", "-t", "t"};
        if (colours) args.push_back("-e");
        return Tmux(args);
    }
    std::vector<std::string> Lines(bool colours = false) {
        std::vector<std::string> lines;
        std::string text = Capture(colours), line;
        for (char c : text) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        if (!line.empty()) lines.push_back(line);
        return lines;
    }

    // Waits until the screen shows `text` (UTF-8); false after the timeout.
    bool WaitFor(const std::string& text, int timeoutMs = 5000, bool colours = false) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (Capture(colours).find(text) != std::string::npos) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }

    // A tmux format of the pane ("#{alternate_on}", "#{mouse_any_flag}",
    // "#{cursor_flag}"), expanded.
    std::string Format(const std::string& format) {
        std::string v = Tmux({"display-message", "-p", "-t", "t", format});
        if (!v.empty() && v.back() == '\n') v.pop_back();
        return v;
    }
    // Waits until a format expands to `value`.
    bool WaitForFormat(const std::string& format, const std::string& value, int timeoutMs = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Format(format) != value) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        return true;
    }

    // Whether the program in the pane has ended.
    bool PaneDead() { return Tmux({"display-message", "-p", "-t", "t", "#{pane_dead}"}) == "1\n"; }
    bool WaitForExit(int timeoutMs = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!PaneDead()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        return true;
    }

    std::string Tmux(std::vector<std::string> args) {
        args.insert(args.begin(), {"tmux", "-L", socket_});
        return RunProgram(args);
    }

private:
    std::string socket_;
    bool started_ = false;
    std::string state_;
};

} // namespace e2e
