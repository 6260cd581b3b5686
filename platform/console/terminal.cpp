// The real terminal: raw mode on /dev/tty, the alternate screen, key and
// mouse modes, signals, suspend and resume, and the renderer's output.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/kd.h>
#include <linux/keyboard.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/console/console.h"

namespace con {

namespace {

// Switched on when the terminal is taken, off in reverse when it is given
// back. Meta sends Esc (saved and restored, it is a user preference);
// modifyOtherKeys and the CSI-u protocol make Ctrl and Alt combinations and
// Esc itself unambiguous where the terminal supports them; bracketed paste
// marks pasted text so that it never runs as commands; autowrap is off so
// that the last cell of the screen never scrolls it.
constexpr char EnterModes[] =
    "\x1B[?1049h\x1B[?7l\x1B[?1036s\x1B[?1036h\x1B[>4;1m\x1B[>5u\x1B[?2004h";
constexpr char LeaveModes[] = "\x1B[?2004l\x1B[<u\x1B[>4m\x1B[?1036r\x1B[0m\x1B[0 q\x1B[?25h"
                              "\x1B[?7h\x1B[?1049l";
constexpr char PasteOn[] = "\x1B[?2004h";
constexpr char PasteOff[] = "\x1B[?2004l";
// Buttons, drag, any motion (hover), SGR coordinates.
constexpr char MouseOnModes[] = "\x1B[?1000h\x1B[?1002h\x1B[?1003h\x1B[?1006h";
constexpr char MouseOffModes[] = "\x1B[?1006l\x1B[?1003l\x1B[?1002l\x1B[?1000l";

// What the signal handlers need: plain data, touched only with
// async-signal-safe calls.
struct TtyState {
    int fd = -1;
    termios cooked{};
    termios raw{};
    volatile sig_atomic_t taken = 0;
    volatile sig_atomic_t borrowed = 0; // raw for one key read while given back
    volatile sig_atomic_t mouseOn = 0;
    int wakeRead = -1, wakeWrite = -1;
};
TtyState tty;

void WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd pf{fd, POLLOUT, 0};
                poll(&pf, 1, 100);
                continue;
            }
            return;
        }
        p += w;
        n -= size_t(w);
    }
}

void WriteText(const char* s) {
    WriteAll(tty.fd, s, std::strlen(s));
}

void Wake(char why) {
    if (tty.wakeWrite >= 0) {
        int saved = errno;
        (void)!write(tty.wakeWrite, &why, 1);
        errno = saved;
    }
}

// Async-signal-safe halves of give-back and take.
void GiveBackRaw() {
    if (!tty.taken) return;
    if (tty.mouseOn) WriteText(MouseOffModes);
    WriteText(LeaveModes);
    tcsetattr(tty.fd, TCSANOW, &tty.cooked);
    tty.taken = 0;
}

void TakeRaw() {
    if (tty.taken) return;
    tcsetattr(tty.fd, TCSANOW, &tty.raw);
    WriteText(EnterModes);
    if (tty.mouseOn) WriteText(MouseOnModes);
    tty.taken = 1;
}

// Reading a key on the given-back terminal (after a child program) needs
// raw mode for that moment only; pasted text is marked then too, so that a
// paste is not "any key".
void Borrow() {
    if (tty.taken || tty.borrowed) return;
    tty.borrowed = 1; // first: a signal from here on gives it back
    tcsetattr(tty.fd, TCSANOW, &tty.raw);
    WriteText(PasteOn);
}

void EndBorrow() {
    if (!tty.borrowed) return;
    WriteText(PasteOff);
    tcsetattr(tty.fd, TCSANOW, &tty.cooked);
    tty.borrowed = 0;
}

constexpr int FatalSignals[] = {SIGHUP,  SIGINT, SIGQUIT, SIGILL,  SIGABRT, SIGFPE,
                                SIGSEGV, SIGBUS, SIGPIPE, SIGTERM, SIGXCPU, SIGXFSZ};

void OnFatal(int sig) {
    EndBorrow();
    GiveBackRaw();
    signal(sig, SIG_DFL);
    raise(sig);
}

// Ctrl-Z cannot reach us as a signal (ISIG is off: it is a program key), but
// `kill -TSTP` can: give the terminal back, stop, and take it again on
// continue.
void OnStop(int) {
    bool wasTaken = tty.taken, wasBorrowed = tty.borrowed;
    EndBorrow();
    GiveBackRaw();
    kill(getpid(), SIGSTOP);
    if (wasBorrowed) Borrow();
    if (wasTaken) {
        TakeRaw();
        Wake('r');
    }
}

void OnContinue(int) {
    Wake('r');
}
void OnResize(int) {
    Wake('w');
}

void AtExit() {
    EndBorrow();
    GiveBackRaw();
}

void InstallHandlers() {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = OnFatal;
    for (int s : FatalSignals) {
        struct sigaction old {};
        sigaction(s, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue; // started with it ignored (nohup)
        sigaction(s, &sa, nullptr);
    }
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = OnStop;
    sigaction(SIGTSTP, &sa, nullptr);
    sa.sa_handler = OnContinue;
    sigaction(SIGCONT, &sa, nullptr);
    sa.sa_handler = OnResize;
    sigaction(SIGWINCH, &sa, nullptr);
    std::atexit(AtExit);
}

uint64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

// What the terminal can show, from the environment: NO_COLOR wins, then
// ZMCOLORS (16, 8 or 2), then what TERM and COLORTERM say.
ColourDepth DepthFromEnvironment() {
    const char* noColour = std::getenv("NO_COLOR");
    if (noColour && *noColour) return ColourDepth::Mono;
    if (const char* z = std::getenv("ZMCOLORS")) {
        int n = std::atoi(z);
        if (n >= 16) return ColourDepth::Colours16;
        if (n >= 8) return ColourDepth::Colours8;
        if (n > 0) return ColourDepth::Mono;
    }
    if (std::getenv("COLORTERM")) return ColourDepth::Colours16;
    std::string term = std::getenv("TERM") ? std::getenv("TERM") : "";
    if (term.empty() || term == "dumb" || term.rfind("vt", 0) == 0) return ColourDepth::Mono;
    for (const char* t : {"256color", "direct", "xterm", "rxvt", "tmux", "kitty", "alacritty",
                          "foot", "konsole", "gnome", "st-", "wezterm"})
        if (term.find(t) != std::string::npos) return ColourDepth::Colours16;
    return ColourDepth::Colours8; // linux, screen, ansi and their kind
}

// What Shift-F1..F10 send on a Linux virtual console, read from its keymap:
// the kernel's own map gives them the strings of F11..F20, kbd's map those
// of F13..F22. Anything else (a changed map, changed strings) is Other.
LinuxKeymap ReadLinuxKeymap(int fd) {
    constexpr int KeycodeF1 = 59;
    // The strings of F11..F22 (function numbers 10..21) in both maps.
    constexpr const char* FnStrings[] = {"\x1B[23~", "\x1B[24~", "\x1B[25~", "\x1B[26~",
                                         "\x1B[28~", "\x1B[29~", "\x1B[31~", "\x1B[32~",
                                         "\x1B[33~", "\x1B[34~", "",         ""};
    kbentry e{};
    e.kb_table = K_SHIFTTAB;
    e.kb_index = KeycodeF1;
    if (ioctl(fd, KDGKBENT, &e) != 0) return LinuxKeymap::NotAConsole;
    int first = KTYP(e.kb_value) == KT_FN ? KVAL(e.kb_value) : -1;
    if (first != 10 && first != 12) return LinuxKeymap::Other;
    for (int n = 0; n < 10; ++n) {
        e.kb_index = uint8_t(KeycodeF1 + n);
        if (ioctl(fd, KDGKBENT, &e) != 0) return LinuxKeymap::Other;
        if (KTYP(e.kb_value) != KT_FN || KVAL(e.kb_value) != first + n) return LinuxKeymap::Other;
        kbsentry str{};
        str.kb_func = uint8_t(first + n);
        if (ioctl(fd, KDGKBSENT, &str) != 0) return LinuxKeymap::Other;
        const char* want = FnStrings[first + n - 10];
        // kbd's map has no strings for F21 and F22: those keys send nothing.
        if (std::strcmp(reinterpret_cast<const char*>(str.kb_string), want) != 0)
            return LinuxKeymap::Other;
    }
    return first == 10 ? LinuxKeymap::Kernel : LinuxKeymap::Kbd;
}

// Asks the terminal who it is (secondary device attributes), with the
// primary ones behind as a sentinel that every terminal answers, and waits
// up to 300 ms for that. Returns the kind number of the secondary answer,
// -1 when none came; everything read meanwhile (keys typed ahead, the
// answers, which the decoder drops) goes to `seen`.
// Reads what the terminal sends into `seen` until `answered` says the
// awaited answer is in, for at most `ms` milliseconds.
template <typename Answered> void ReadAnswer(std::string& seen, int ms, Answered answered) {
    uint64_t end = MonotonicMs() + uint64_t(ms);
    for (uint64_t now = MonotonicMs(); now < end; now = MonotonicMs()) {
        pollfd pf{tty.fd, POLLIN, 0};
        if (poll(&pf, 1, int(end - now)) <= 0) break;
        char buf[256];
        ssize_t n = read(tty.fd, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, size_t(n));
        if (answered()) break;
    }
}

int AskTerminalKind(std::string& seen) {
    WriteText("\x1B[>c\x1B[c");
    int kind = -1;
    ReadAnswer(seen, 300, [&] {
        size_t a = seen.find("\x1B[>");
        if (a != std::string::npos && kind < 0) {
            size_t i = a + 3;
            int v = 0;
            while (i < seen.size() && seen[i] >= '0' && seen[i] <= '9' && v < 100000)
                v = v * 10 + (seen[i++] - '0');
            if (i < seen.size() && (seen[i] == ';' || seen[i] == 'c')) kind = v;
        }
        size_t p = seen.find("\x1B[?");
        return p != std::string::npos && seen.find('c', p) != std::string::npos;
    });
    return kind;
}

class TerminalConsole final : public Console {
public:
    TerminalConsole(ColourDepth depth) : depth_(depth) {
        SetVideoModeByte(depth == ColourDepth::Mono ? 7 : 3);
        if (VideoMode() == 7) SetCursorShape(12, 13);
        ReadSize();
        TakeRaw();
        // The keys that some terminals send differently are read by family.
        std::string seen;
        int kind = AskTerminalKind(seen);
        const char* term = std::getenv("TERM");
        InputDialect dialect;
        dialect.family = FamilyOf(term ? term : "", kind, ReadLinuxKeymap(tty.fd));
        reader_.SetDialect(dialect);
        reader_.Feed(seen, MonotonicMs());
        renderer_.Invalidate();
    }
    ~TerminalConsole() override {
        Flush();
        GiveBack();
    }

    void Flush() override {
        if (!tty.taken) {
            pending_.clear();
            return;
        }
        std::string out;
        out.swap(pending_);
        ComposeFrame(frame_, renderer_);
        if (termCols_ < Columns || termRows_ < Rows()) {
            if (!noticeShown_) out += SmallNotice();
            noticeShown_ = true;
        } else {
            if (noticeShown_) renderer_.Invalidate();
            noticeShown_ = false;
            out += renderer_.Frame(frame_, Rows(), Cursor(), VideoMode(), depth_);
        }
        if (!out.empty()) WriteAll(tty.fd, out.data(), out.size());
    }

    void Delay(int ms) override {
        Flush();
        uint64_t end = MonotonicMs() + uint64_t(ms > 0 ? ms : 0);
        for (uint64_t now = MonotonicMs(); now < end; now = MonotonicMs()) {
            timespec ts{time_t((end - now) / 1000), long((end - now) % 1000) * 1000000};
            nanosleep(&ts, nullptr);
        }
    }

    uint64_t Millis() override { return MonotonicMs(); }

    void Tone(int, int ms) override {
        // The terminal bell has no pitch; the time it takes is kept.
        pending_ += '\a';
        Delay(ms);
    }

    void Suspend() override {
        Flush();
        GiveBack();
    }

    void Resume() override {
        ReadSize();
        TakeRaw();
        reader_.Clear();
        inPaste_ = false;
        renderer_.Invalidate();
        Flush();
    }

    void WriteOutside(std::string_view text) override {
        std::string s = Cp437Text(text);
        WriteAll(tty.fd, s.data(), s.size());
    }

    void WriteOutside(std::string_view text, uint8_t attr) override {
        std::string s = Renderer::Sgr(attr, VideoMode(), depth_) + Cp437Text(text) + "\x1B[0m";
        WriteAll(tty.fd, s.data(), s.size());
    }

    void ClearOutside() override {
        // Only the visible screen: what earlier children printed stays in
        // the terminal's scrollback.
        WriteText("\x1B[0m\x1B[H\x1B[2J");
    }

protected:
    int TerminalRows() const override { return termRows_; }

    void MouseModeChanged() override {
        bool on = MouseInstalled();
        InputDialect d = reader_.Dialect();
        d.mouseOn = on;
        reader_.SetDialect(d);
        if (on == bool(tty.mouseOn)) return;
        tty.mouseOn = on;
        if (tty.taken) WriteText(on ? MouseOnModes : MouseOffModes);
    }

    void Poll(int timeoutMs) override {
        Borrow();
        PollTaken(timeoutMs);
        EndBorrow();
    }

private:
    void PollTaken(int timeoutMs) {
        uint64_t start = MonotonicMs();
        for (;;) {
            uint64_t now = MonotonicMs();
            bool got = false;
            for (;;) {
                // A pasted line arrives all at once: what does not fit the
                // buffer stays in the reader until the program has taken
                // keys, instead of being cut at the 15th.
                if (KeyBufferFull()) return;
                DecodeResult r = reader_.Next(now);
                if (r.kind == Decoded::PasteStart) {
                    inPaste_ = true;
                    PasteBegins();
                    continue;
                }
                if (r.kind == Decoded::PasteEnd) {
                    inPaste_ = false;
                    continue;
                }
                if (r.kind == Decoded::Key)
                    PushKey(r.key, inPaste_);
                else if (r.kind == Decoded::Mouse)
                    FeedMouseShown(r.mouse);
                else
                    break;
                got = true;
            }
            if (got) return;
            int wait = -1;
            if (timeoutMs >= 0) {
                int64_t left = int64_t(start) + timeoutMs - int64_t(now);
                wait = left > 0 ? int(left) : 0;
            }
            int esc = reader_.MsUntilTimeout(now);
            if (esc >= 0 && (wait < 0 || esc < wait)) wait = esc;
            pollfd fds[2] = {{tty.fd, POLLIN, 0}, {tty.wakeRead, POLLIN, 0}};
            int n = poll(fds, 2, wait);
            if (n < 0 && errno != EINTR) EndOfTerminal();
            if (n > 0 && (fds[1].revents & POLLIN)) HandleWake();
            if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buf[4096];
                ssize_t got = read(tty.fd, buf, sizeof buf);
                if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) EndOfTerminal();
                if (got > 0) reader_.Feed(std::string_view(buf, size_t(got)), MonotonicMs());
                continue;
            }
            if (reader_.MsUntilTimeout(MonotonicMs()) == 0) continue; // let the Esc out
            if (timeoutMs >= 0 && MonotonicMs() >= start + uint64_t(timeoutMs)) return;
            if (n > 0) return; // a resize or a repaint: let the program look again
        }
    }

    // While the terminal is too small it shows a notice, not the program's
    // screen: a click there is on nothing. A release still ends a drag.
    void FeedMouseShown(MouseReport m) {
        if (termCols_ < Columns || termRows_ < Rows()) {
            if (m.action != MouseAction::Release) return;
            m.column = 0;
        }
        FeedMouse(m);
    }

    void HandleWake() {
        char buf[64];
        ssize_t n = read(tty.wakeRead, buf, sizeof buf);
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == 'w') ReadSize();
            renderer_.Invalidate();
            noticeShown_ = false;
        }
        if (n > 0) Flush();
    }

    [[noreturn]] void EndOfTerminal() {
        // The terminal is gone or broken: nobody can answer any more.
        EndBorrow();
        GiveBackRaw();
        std::exit(1);
    }

    void ReadSize() {
        winsize ws{};
        if (ioctl(tty.fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
            termCols_ = ws.ws_col;
            termRows_ = ws.ws_row;
        }
    }

    std::string SmallNotice() const {
        std::string text = "Please enlarge the terminal to 80 x " + std::to_string(Rows()) +
                           " (now " + std::to_string(termCols_) + " x " +
                           std::to_string(termRows_) + ").";
        std::string out = "\x1B[0m\x1B[2J\x1B[?25l\x1B[H";
        // Autowrap is off: break the notice by hand.
        int width = termCols_ > 0 ? termCols_ : 1;
        for (size_t i = 0, row = 1; i < text.size(); i += size_t(width), ++row) {
            out += "\x1B[" + std::to_string(row) + "H";
            out += text.substr(i, size_t(width));
        }
        return out;
    }

    void GiveBack() {
        if (!tty.taken) return;
        if (tty.mouseOn) WriteText(MouseOffModes);
        DrainInput();
        WriteText(LeaveModes);
        tcsetattr(tty.fd, TCSANOW, &tty.cooked);
        tty.taken = 0;
    }

    // Reports already on their way (mouse motion, key releases) must not
    // reach the next program: ask for the cursor position and read up to
    // its answer, or for 200 ms.
    void DrainInput() {
        WriteText("\x1B[6n");
        std::string seen;
        ReadAnswer(seen, 200, [&] {
            size_t esc = seen.rfind("\x1B[");
            return esc != std::string::npos && seen.find('R', esc) != std::string::npos;
        });
        tcflush(tty.fd, TCIFLUSH);
        reader_.Clear();
        inPaste_ = false;
        DrainKeys();
    }

    ColourDepth depth_;
    Renderer renderer_;
    Cells frame_{};
    KeyReader reader_;
    std::string pending_;
    int termCols_ = 80, termRows_ = 25;
    bool noticeShown_ = false;
    bool inPaste_ = false; // between the marks of a bracketed paste
};

bool live = false;

} // namespace

std::unique_ptr<Console> OpenTerminal(std::string& error) {
    if (live) {
        error = "the terminal is already open";
        return nullptr;
    }
    int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::string("cannot open the terminal /dev/tty: ") + std::strerror(errno);
        return nullptr;
    }
    if (tcgetattr(fd, &tty.cooked) != 0) {
        error = std::string("/dev/tty is not a terminal: ") + std::strerror(errno);
        close(fd);
        return nullptr;
    }
    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("cannot create a pipe: ") + std::strerror(errno);
        close(fd);
        return nullptr;
    }
    tty.fd = fd;
    tty.wakeRead = wake[0];
    tty.wakeWrite = wake[1];
    tty.raw = tty.cooked;
    // Every key reaches the program as bytes, Ctrl-C and Ctrl-Z included.
    tty.raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    tty.raw.c_oflag &= ~tcflag_t(OPOST);
    tty.raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tty.raw.c_cflag &= ~tcflag_t(CSIZE | PARENB);
    tty.raw.c_cflag |= CS8;
    tty.raw.c_cc[VMIN] = 1;
    tty.raw.c_cc[VTIME] = 0;
    InstallHandlers();
    live = true;
    return std::make_unique<TerminalConsole>(DepthFromEnvironment());
}

} // namespace con
