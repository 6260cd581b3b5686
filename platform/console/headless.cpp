// The headless console: scripted keys and clicks, a readable screen and a
// virtual clock, for tests of everything that draws or reads keys.
#include <cstdio>
#include <cstdlib>

#include "platform/console/console.h"

namespace con {

namespace {

// Right gives bit 2 and centre bit 4; any other word, left included, gives bit 1, matching the
// bits FeedMouse receives.
uint8_t ButtonBitOf(uint16_t button) {
    return button == MouseRight ? 2 : button == MouseCentre ? 4 : 1;
}

// A program still reading keys this long after its script ran out is in a
// loop the test did not expect; stopping beats hanging the test run.
constexpr int MaxExhaustedReads = 1000;

} // namespace

HeadlessConsole::HeadlessConsole(int terminalRows, uint8_t mode) : terminalRows_(terminalRows) {
    SetVideoModeByte(mode);
}

void HeadlessConsole::Key(uint16_t key) {
    script_.push_back({Event::Key, key});
}

void HeadlessConsole::Keys(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys)
        Key(k);
}

void HeadlessConsole::Type(std::string_view text) {
    for (char c : text)
        Key(CharKey(uint8_t(c)));
}

// Decodes with final set, so a trailing lone Esc becomes a key instead of waiting for more. Only
// decoded keys enter the script, all marked pasted and the first also marked as the paste's start;
// mouse reports and dropped bytes are skipped.
void HeadlessConsole::Paste(std::string_view bytes) {
    bool first = true;
    while (!bytes.empty()) {
        DecodeResult r = DecodeInput(bytes, true);
        if (r.kind == Decoded::Key) {
            script_.push_back({Event::Key, r.key, 0, 0, 0, true, first});
            first = false;
        }
        // A result that used nothing still skips one byte, so the loop always ends.
        bytes.remove_prefix(r.used ? r.used : 1);
    }
}

void HeadlessConsole::Click(int column, int row, uint16_t button) {
    Press(column, row, button);
    Release(column, row, button);
}

void HeadlessConsole::Press(int column, int row, uint16_t button) {
    script_.push_back({Event::Press, button, column, row});
}

void HeadlessConsole::Release(int column, int row, uint16_t button) {
    script_.push_back({Event::Release, button, column, row});
}

void HeadlessConsole::MoveTo(int column, int row) {
    script_.push_back({Event::Move, 0, column, row});
}

void HeadlessConsole::Pause(int ms) {
    script_.push_back({Event::Pause, 0, 0, 0, ms});
}

// Each call delivers at most one event; pauses in front of it are spent on the virtual clock, not
// in real time.
void HeadlessConsole::Poll(int timeoutMs) {
    if (onInput) onInput(*this);
    for (;;) {
        if (script_.empty()) {
            // With the script empty, a non-blocking read advances the clock by its timeout and
            // returns nothing; only a blocking read (negative timeout) gets the Esc below.
            if (timeoutMs > 0) now_ += uint64_t(timeoutMs);
            if (timeoutMs >= 0) return;
            if (++exhaustedReads > MaxExhaustedReads) {
                std::fprintf(stderr, "headless console: program reads on after its script\n%s",
                             Dump().c_str());
                std::abort();
            }
            // Each blocking read past the script's end gets Esc, so the program usually backs out;
            // after 1000 such reads the run aborts with the screen dumped.
            PushKey(KeyEsc);
            return;
        }
        Event e = script_.front();
        if (e.kind == Event::Pause) {
            // The end time is fixed on first reaching the pause, so several short polls wear down
            // the same pause. Pause(500) at now 0 followed by Poll(200) three times: 200, then
            // 400, then the clock jumps to 500, the pause is popped and the next event is
            // delivered in the same call.
            if (!pauseStarted_) {
                pauseUntil_ = now_ + uint64_t(e.ms);
                pauseStarted_ = true;
            }
            if (now_ < pauseUntil_) {
                // A zero timeout only peeks: the clock stays put.
                if (timeoutMs == 0) return;
                uint64_t left = pauseUntil_ - now_;
                if (timeoutMs > 0 && uint64_t(timeoutMs) < left) {
                    now_ += uint64_t(timeoutMs);
                    return;
                }
                // A negative timeout waits out the whole remaining pause.
                now_ = pauseUntil_;
            }
            script_.pop_front();
            pauseStarted_ = false;
            continue;
        }
        script_.pop_front();
        MouseReport m;
        m.column = e.column;
        m.row = e.row;
        m.button = ButtonBitOf(e.key);
        switch (e.kind) {
        case Event::Key:
            if (e.pasteBegins) PasteBegins();
            PushKey(e.key, e.pasted);
            break;
        case Event::Press:
            m.action = MouseAction::Press;
            FeedMouse(m);
            break;
        case Event::Release:
            m.action = MouseAction::Release;
            FeedMouse(m);
            break;
        case Event::Move:
            m.action = MouseAction::Motion;
            m.button = 0;
            FeedMouse(m);
            break;
        case Event::Pause:
            break;
        }
        return;
    }
}

// Flushes before the hook runs, so onDelay sees the drawn screen; the delay is recorded and added
// to the clock.
void HeadlessConsole::Delay(int ms) {
    Flush();
    if (onDelay) onDelay(*this, ms);
    delays.push_back(ms);
    if (ms > 0) now_ += uint64_t(ms);
}

void HeadlessConsole::Tone(int hz, int ms) {
    tones.push_back({hz, ms});
    if (ms > 0) now_ += uint64_t(ms);
}

void HeadlessConsole::Suspend() {
    ++suspends;
    suspended = true;
}

void HeadlessConsole::Resume() {
    ++resumes;
    suspended = false;
}

void HeadlessConsole::WriteOutside(std::string_view text) {
    outside.append(text);
}

void HeadlessConsole::WriteOutside(std::string_view text, uint8_t attr) {
    outside.append(text);
    outsideColoured.push_back({std::string(text), attr});
}

// Only counts clears; outside and outsideColoured keep their text.
void HeadlessConsole::ClearOutside() {
    ++outsideClears;
}

std::string HeadlessConsole::Line(int row) const {
    std::string s;
    for (int c = 1; c <= Columns; ++c)
        s += char(Get(c, row).ch);
    return s;
}

std::string HeadlessConsole::Attrs(int row) const {
    std::string s;
    for (int c = 1; c <= Columns; ++c)
        s += char(Get(c, row).attr);
    return s;
}

// Returns the first 1-based row whose text contains the string, or 0 when none does; empty text
// matches row 1.
int HeadlessConsole::FindRow(std::string_view text) const {
    for (int r = 1; r <= Rows(); ++r)
        if (Line(r).find(text) != std::string::npos) return r;
    return 0;
}

std::string HeadlessConsole::Dump() const {
    std::string out;
    for (int r = 1; r <= Rows(); ++r) {
        char num[16];
        // Each row is prefixed with its number, padded to two places, and closed by a bar.
        std::snprintf(num, sizeof num, "%2d|", r);
        out += num;
        for (int c = 1; c <= Columns; ++c)
            out += Cp437ToUtf8(Get(c, r).ch);
        out += "|\n";
    }
    return out;
}

} // namespace con
