// Console I/O through DOS for the line-oriented programs (zmdeldir, zmfind),
// and the Ctrl-C / Ctrl-Break vector.
//
// Decisions, as a DOS program running in a Linux terminal should behave:
// - Standard output is the DOS console. Bytes go out as the program wrote
//   them; when standard output is a terminal, PC characters above 0x7F are
//   written as their UTF-8 form, so box and accented characters look right.
//   Redirected output gets the PC bytes unchanged. Line ends stay "\n": the
//   terminal adds its own return, and a redirected listing is a Linux text
//   file.
// - Terminal output is written at once (a progress line ending in "\r" must
//   show); redirected output is collected and written in large blocks, as the
//   C library did for a file, and flushed before any input and at exit.
// - Clearing the screen writes escape codes only to a terminal: a redirected
//   listing never carries them.
// - Keys come from /dev/tty, even when standard output or input is
//   redirected, so Esc can stop a search whose listing goes to a file. While
//   keys are polled the terminal is in non-canonical, no-echo mode (signals
//   still work); the saved mode comes back at exit, on fatal signals and
//   around Ctrl-Z. A program in the background never touches the terminal.
//   An escape sequence (an arrow, a function key) reads as one extended key
//   (character 0), never as Esc.
// - Line input (the typed YES) reads standard input, as DOS's buffered input
//   does: from a terminal it is the terminal's own line editing and echo;
//   from a pipe or file it is the next line, without echo. At most `max`
//   characters are kept; the rest of the line is read and dropped.
// - Ctrl-C (Ctrl-Break is the same key on Linux) with a break handler set is
//   noted by the signal and the handler runs at the next console call, as DOS
//   checks for a break only during character I/O. A line being typed is
//   dropped by the terminal and the input starts again, as on DOS.
#include "platform/dos/conio_cp437.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace dos {

namespace cp437 {

namespace {
constexpr char16_t UpperTable[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
} // namespace

char32_t Upper(unsigned char c) {
    return c < 0x80 ? c : UpperTable[c - 0x80];
}

std::size_t ToUtf8(std::string_view text, char* out, std::size_t cap, std::size_t& consumed) {
    std::size_t n = 0;
    consumed = 0;
    for (unsigned char c : text) {
        if (c < 0x80) {
            if (n + 1 > cap) break;
            out[n++] = static_cast<char>(c);
        } else {
            char32_t cp = UpperTable[c - 0x80];
            if (cp < 0x800) {
                if (n + 2 > cap) break;
                out[n++] = static_cast<char>(0xC0 | (cp >> 6));
                out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                if (n + 3 > cap) break;
                out[n++] = static_cast<char>(0xE0 | (cp >> 12));
                out[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
            }
        }
        ++consumed;
    }
    return n;
}

unsigned char FromUnicode(char32_t cp) {
    if (cp < 0x80) return static_cast<unsigned char>(cp);
    for (int i = 0; i < 128; ++i)
        if (UpperTable[i] == cp) return static_cast<unsigned char>(0x80 + i);
    return '?';
}

} // namespace cp437

namespace {

// ---- Output ----------------------------------------------------------------

constexpr std::size_t OutCap = 32768;
char outBuf[OutCap];
std::size_t outLen = 0;
int outIsTerminal = -1; // not yet asked
volatile sig_atomic_t outBusy = 0;

bool StdoutIsTerminal() {
    if (outIsTerminal < 0) outIsTerminal = ::isatty(1) ? 1 : 0;
    return outIsTerminal == 1;
}

void WriteAll(const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(1, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return; // a closed pipe or a full disk: DOS would not tell either
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void FlushOutput() {
    outBusy = 1;
    WriteAll(outBuf, outLen);
    outLen = 0;
    outBusy = 0;
}

// ---- Break -----------------------------------------------------------------

void (*breakHandler)() = nullptr;
volatile sig_atomic_t breakPending = 0;
bool inBreak = false;

void RunPendingBreak() {
    while (breakPending && breakHandler && !inBreak) {
        breakPending = 0;
        inBreak = true;
        breakHandler();
        inBreak = false;
    }
}

// ---- Keys ------------------------------------------------------------------

struct KeyTerminal {
    int fd = -1;
    bool opened = false;
    bool saved = false;
    volatile sig_atomic_t raw = 0;
    termios cooked{};
    unsigned char queue[64];
    int head = 0, tail = 0;
    timespec lastPoll{};
};
KeyTerminal keys;

// While a line is read from the terminal, bracketed paste is on, so that
// pasted text comes marked and is never taken as the typed answer.
volatile sig_atomic_t pasteMarks = 0;
int pasteFd = -1; // the terminal, written to switch the marks

constexpr char PasteOn[] = "\x1b[?2004h";
constexpr char PasteOff[] = "\x1b[?2004l";

void PasteMarksOn() {
    if (pasteFd < 0) pasteFd = ::open("/dev/tty", O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (pasteFd < 0 || pasteMarks) return;
    (void)!::write(pasteFd, PasteOn, sizeof PasteOn - 1);
    pasteMarks = 1;
}

// Async-signal-safe: only write.
void PasteMarksOff() {
    if (!pasteMarks) return;
    (void)!::write(pasteFd, PasteOff, sizeof PasteOff - 1);
    pasteMarks = 0;
}

bool Foreground() {
    return keys.fd >= 0 && ::tcgetpgrp(keys.fd) == ::getpgrp();
}

// Async-signal-safe: only tcsetattr.
void RestoreTerminal() {
    if (keys.raw && keys.saved) {
        ::tcsetattr(keys.fd, TCSANOW, &keys.cooked);
        keys.raw = 0;
    }
}

void MakeRaw() {
    if (keys.fd < 0 || keys.raw || !keys.saved || !Foreground()) return;
    termios t = keys.cooked;
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    // TCSANOW, not TCSAFLUSH: an Esc typed ahead must not be lost.
    if (::tcsetattr(keys.fd, TCSANOW, &t) == 0) keys.raw = 1;
}

void InstallSignals();

extern "C" void OnFatalSignal(int sig) {
    PasteMarksOff();
    if (!outBusy && outLen > 0 && outIsTerminal == 0) {
        // What the program wrote before it was stopped still reaches the file.
        WriteAll(outBuf, outLen);
        outLen = 0;
    }
    RestoreTerminal();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

extern "C" void OnInterrupt(int sig) {
    if (breakHandler) {
        breakPending = 1;
        return;
    }
    OnFatalSignal(sig);
}

extern "C" void OnStop(int) {
    int saveErrno = errno;
    bool wasRaw = keys.raw;
    bool wasMarking = pasteMarks;
    PasteMarksOff();
    RestoreTerminal();
    ::signal(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);
    // Continued: take the terminal again, when we are in front.
    struct sigaction sa {};
    sa.sa_handler = OnStop;
    ::sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTSTP, &sa, nullptr);
    if (wasRaw) MakeRaw();
    if (wasMarking) PasteMarksOn();
    errno = saveErrno;
}

void SetSignal(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_flags = flags;
    ::sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
}

void InstallSignals() {
    // No SA_RESTART for SIGINT: a read waiting for a line must return so that
    // the break handler can run.
    if (breakHandler || keys.saved)
        SetSignal(SIGINT, OnInterrupt, 0);
    else
        SetSignal(SIGINT, SIG_DFL, 0);
    if (keys.saved) {
        SetSignal(SIGTERM, OnFatalSignal, 0);
        SetSignal(SIGHUP, OnFatalSignal, 0);
        SetSignal(SIGQUIT, OnFatalSignal, 0);
        SetSignal(SIGTSTP, OnStop, SA_RESTART);
    }
}

void AtExit() {
    FlushOutput();
    PasteMarksOff();
    RestoreTerminal();
}

void RegisterAtExit() {
    static bool done = false;
    if (!done) {
        done = true;
        std::atexit(AtExit);
    }
}

void OpenKeys() {
    if (keys.opened) return;
    keys.opened = true;
    RegisterAtExit();
    keys.fd = ::open("/dev/tty", O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (keys.fd < 0) return; // no terminal: no key ever comes
    if (::tcgetattr(keys.fd, &keys.cooked) == 0) keys.saved = true;
    InstallSignals();
    MakeRaw();
}

int Pending() {
    return keys.tail - keys.head;
}

// Reads what the terminal holds without waiting.
void Fill() {
    if (keys.fd < 0 || !Foreground()) return; // a background read would stop us
    MakeRaw();
    if (keys.head == keys.tail) keys.head = keys.tail = 0;
    if (keys.tail >= static_cast<int>(sizeof keys.queue)) return;
    ssize_t n = ::read(keys.fd, keys.queue + keys.tail, sizeof keys.queue - keys.tail);
    if (n > 0) keys.tail += static_cast<int>(n);
}

bool WaitReadable(int ms) {
    pollfd p{keys.fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0 && (p.revents & POLLIN);
}

int TakeByte() {
    return keys.queue[keys.head++];
}

// Drops the rest of an escape sequence whose Esc was taken. CSI: parameters
// and intermediates, then one final byte; SS3 and Alt-key: one more byte.
void DropSequence() {
    auto next = [](int waitMs) -> int {
        if (Pending() == 0) {
            if (waitMs > 0 && !WaitReadable(waitMs)) return -1;
            Fill();
        }
        return Pending() > 0 ? TakeByte() : -1;
    };
    int c = next(0);
    if (c == '[') {
        while ((c = next(25)) >= 0)
            if (c >= 0x40 && c <= 0x7E) break;
    } else if (c == 'O') {
        next(25);
    }
}

// UTF-8 from the terminal back to a PC character.
int DecodeUtf8(int lead) {
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    char32_t cp = static_cast<char32_t>(lead & (0x3F >> more));
    for (int i = 0; i < more; ++i) {
        if (Pending() == 0) {
            if (!WaitReadable(25)) return '?';
            Fill();
            if (Pending() == 0) return '?';
        }
        cp = (cp << 6) | (TakeByte() & 0x3F);
    }
    return cp437::FromUnicode(cp);
}

// ---- Pasted text ---------------------------------------------------------------

// Takes the marks out of a line read from the terminal, and what lies
// between them: the bytes that were typed come out of Feed.
struct PasteFilter {
    bool pasting = false;
    std::string held; // an Esc and what followed it, while it may be a mark

    std::string Feed(char c) {
        static constexpr std::string_view Start = "\x1b[200~", End = "\x1b[201~";
        if (held.empty() && c != 0x1b) return pasting ? std::string() : std::string(1, c);
        held += c;
        if (held == Start || held == End) {
            pasting = held == Start;
            held.clear();
            return {};
        }
        if (Start.substr(0, held.size()) == held || End.substr(0, held.size()) == held) return {};
        std::string out;
        out.swap(held);
        return pasting ? std::string() : out;
    }
};

} // namespace

// ---- The DOS calls -----------------------------------------------------------

void ConsoleWrite(std::string_view text) {
    RunPendingBreak();
    RegisterAtExit();
    if (StdoutIsTerminal()) {
        char chunk[3 * 512];
        while (!text.empty()) {
            std::size_t used = 0;
            std::size_t n = cp437::ToUtf8(text.substr(0, 512), chunk, sizeof chunk, used);
            WriteAll(chunk, n);
            text.remove_prefix(used);
        }
        return;
    }
    while (!text.empty()) {
        if (outLen == OutCap) FlushOutput();
        std::size_t n = std::min(text.size(), OutCap - outLen);
        outBusy = 1;
        std::memcpy(outBuf + outLen, text.data(), n);
        outLen += n;
        outBusy = 0;
        text.remove_prefix(n);
    }
}

void ConsoleClear() {
    RunPendingBreak();
    if (StdoutIsTerminal()) WriteAll("\x1b[H\x1b[2J", 7);
}

bool ConsoleIsTerminal() {
    return StdoutIsTerminal();
}

bool ConsoleKeyReady() {
    RunPendingBreak();
    OpenKeys();
    if (Pending() > 0) return true;
    if (keys.fd < 0) return false;
    // A search asks before every directory entry; the terminal is asked at
    // most every few milliseconds, which no typist can tell from "always".
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    long elapsedUs = (now.tv_sec - keys.lastPoll.tv_sec) * 1000000L +
                     (now.tv_nsec - keys.lastPoll.tv_nsec) / 1000;
    if (elapsedUs < 5000) return false;
    keys.lastPoll = now;
    Fill();
    return Pending() > 0;
}

int ConsoleReadKey() {
    OpenKeys();
    for (;;) {
        RunPendingBreak();
        if (Pending() > 0) break;
        if (keys.fd < 0) return -1;
        if (!Foreground()) {
            ::usleep(100000);
            continue;
        }
        MakeRaw();
        WaitReadable(-1);
        Fill();
    }
    int c = TakeByte();
    if (c == 0x1B) {
        // A lone Esc, or the start of a key's sequence: more bytes arriving at
        // once mean a sequence.
        if (Pending() == 0 && WaitReadable(25)) Fill();
        if (Pending() == 0) return 0x1B;
        DropSequence();
        return 0;
    }
    if (c >= 0xC0) return DecodeUtf8(c);
    return c;
}

std::string ConsoleReadLine(std::size_t max) {
    RunPendingBreak();
    RegisterAtExit();
    FlushOutput();
    // Line input wants the terminal's own editing and echo back.
    bool wasRaw = keys.raw;
    RestoreTerminal();
    bool fromTerminal = ::isatty(0);
    // Pasted text is no answer: the terminal marks it, and it is dropped.
    if (fromTerminal) PasteMarksOn();
    PasteFilter paste;
    std::string line;
    std::string utf8;
    // One byte of the line; true when it ends the line.
    auto take = [&](char c) {
        if (c == '\n') return true;
        if (c == '\r') return false;
        unsigned char u = static_cast<unsigned char>(c);
        if (fromTerminal && u >= 0x80) {
            // Typed text arrives as UTF-8; DOS has the PC character.
            if (u >= 0xC0)
                utf8.assign(1, c);
            else if (!utf8.empty())
                utf8 += c;
            unsigned char lead = static_cast<unsigned char>(utf8.empty() ? 0 : utf8[0]);
            std::size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (utf8.size() < want) return false;
            char32_t cp = static_cast<char32_t>(lead & (0x7F >> want));
            for (std::size_t i = 1; i < want; ++i)
                cp = (cp << 6) | (utf8[i] & 0x3F);
            utf8.clear();
            c = static_cast<char>(cp437::FromUnicode(cp));
        }
        if (line.size() < max) line += c;
        return false;
    };
    for (bool done = false; !done;) {
        char c;
        ssize_t n = ::read(0, &c, 1);
        if (n < 0) {
            if (errno == EINTR) {
                if (breakPending && breakHandler) {
                    RunPendingBreak();
                    // The terminal dropped the line typed so far.
                    if (fromTerminal) line.clear();
                }
                continue;
            }
            break;
        }
        if (n == 0) break;
        if (!fromTerminal) {
            done = take(c);
            continue;
        }
        bool wasPasting = paste.pasting;
        for (char typed : paste.Feed(c))
            if (!done) done = take(typed);
        if (paste.pasting && !wasPasting) WriteAll("\a", 1);
    }
    if (fromTerminal) PasteMarksOff();
    if (wasRaw) MakeRaw();
    return line;
}

void SetBreakHandler(void (*handler)()) {
    breakHandler = handler;
    breakPending = 0;
    InstallSignals();
}

} // namespace dos
