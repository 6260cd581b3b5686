// The video buffer, the mouse driver's state and the key queue, shared by
// every console; the program-wide current console.
#include <algorithm>

#include "platform/console/console.h"

namespace con {

namespace {

// Bit 1 gives MouseLeft, bit 2 MouseRight, and any other value (4, but also 0) gives MouseCentre.
uint16_t ButtonKey(uint8_t bit) {
    return bit == 1 ? MouseLeft : bit == 2 ? MouseRight : MouseCentre;
}

// A program polling KeyPressed in a tight loop (the hover loop) is made to
// wait a little once it has found nothing this many times in a row.
constexpr int QuickPollsBeforeWaiting = 50;
// A poll counts as quick when it comes no more than this many milliseconds after the previous
// empty one.
constexpr int QuickPollGapMs = 2;
constexpr int IdlePollWaitMs = 10;

// The programs' own error beep.
constexpr int PasteBeepHz = 1200, PasteBeepMs = 60;

} // namespace

// Every row starts damaged over all 80 columns, so the first ComposeFrame hands the renderer the
// whole screen.
Console::Console() {
    for (Cell& c : cells_)
        c = Cell{};
    for (int r = 0; r < MaxRows; ++r) {
        damageFrom_[r] = 1;
        damageTo_[r] = Columns;
    }
}

Console::~Console() = default;

// For example, a 48-row terminal gives 43 and a 42-row terminal gives 25.
int Console::TallRows() const {
    int t = TerminalRows();
    return t >= 50 ? 50 : t >= 43 ? 43 : 25;
}

// The pointer row is pulled into the new height; the pointer column and show count stay as they
// were.
int Console::SetTallMode(bool tall) {
    rows_ = tall ? TallRows() : 25;
    Clear(0x07);
    cursor_.column = cursor_.row = 1;
    pointerRow_ = std::min(pointerRow_, rows_);
    return rows_;
}

Cell Console::Get(int column, int row) const {
    if (column < 1 || column > Columns || row < 1 || row > rows_) return Cell{};
    return cells_[size_t((row - 1) * Columns + column - 1)];
}

void Console::DamageRow(int row, int from, int to) {
    int& f = damageFrom_[row - 1];
    int& t = damageTo_[row - 1];
    if (t == 0) {
        f = from;
        t = to;
    } else {
        f = std::min(f, from);
        t = std::max(t, to);
    }
}

void Console::Put(int column, int row, uint8_t ch, uint8_t attr) {
    if (column < 1 || column > Columns || row < 1 || row > rows_) return;
    cells_[size_t((row - 1) * Columns + column - 1)] = Cell{ch, attr};
    DamageRow(row, column, column);
}

// Columns below 1 are skipped but still counted, so text written at column -1 loses its first two
// characters. For example, "ABCDE" at column 78 fills 78..80 and damages 78..80.
void Console::Write(int column, int row, uint8_t attr, std::string_view text) {
    if (row < 1 || row > rows_ || column > Columns || text.empty()) return;
    int c = column;
    for (char ch : text) {
        if (c > Columns) break;
        if (c >= 1) cells_[size_t((row - 1) * Columns + c - 1)] = Cell{uint8_t(ch), attr};
        ++c;
    }
    DamageRow(row, std::max(column, 1), std::min(c - 1, Columns));
}

void Console::Fill(int column, int row, int count, uint8_t ch, uint8_t attr) {
    if (count <= 0) return;
    Write(column, row, attr, std::string(size_t(std::min(count, Columns)), char(ch)));
}

// All MaxRows rows are cleared, not just `rows_`, so rows hidden in 25-row mode are blank when the
// tall mode reveals them.
void Console::Clear(uint8_t attr) {
    for (int r = 1; r <= MaxRows; ++r) {
        for (int c = 1; c <= Columns; ++c)
            cells_[size_t((r - 1) * Columns + c - 1)] = {' ', attr};
        DamageRow(r, 1, Columns);
    }
}

std::vector<Cell> Console::SaveCells() const {
    return std::vector<Cell>(cells_.begin(), cells_.begin() + rows_ * Columns);
}

// A save from 25-row mode restored in 50-row mode fills only the top 25 rows, yet every current
// row is damaged.
void Console::RestoreCells(const std::vector<Cell>& cells) {
    size_t n = std::min(cells.size(), size_t(rows_ * Columns));
    std::copy(cells.begin(), cells.begin() + long(n), cells_.begin());
    for (int r = 1; r <= rows_; ++r)
        DamageRow(r, 1, Columns);
}

void Console::SetCursor(int column, int row) {
    cursor_.column = std::clamp(column, 1, Columns);
    cursor_.row = std::clamp(row, 1, rows_);
}

void Console::SetCursorShape(uint8_t start, uint8_t end) {
    cursor_.start = start;
    cursor_.end = end;
}

// ---- Input -------------------------------------------------------------------

bool Console::KeyPressed() {
    DropUnwantedPaste();
    if (!keys_.empty()) return true;
    Flush();
    uint64_t now = Millis();
    // The counter grows only while empty polls follow each other within QuickPollGapMs. On the
    // 50th such poll, Poll waits IdlePollWaitMs instead of returning at once.
    quickEmptyPolls_ = now - lastEmptyPoll_ <= QuickPollGapMs ? quickEmptyPolls_ + 1 : 0;
    Poll(quickEmptyPolls_ >= QuickPollsBeforeWaiting ? IdlePollWaitMs : 0);
    DropUnwantedPaste();
    if (!keys_.empty()) {
        quickEmptyPolls_ = 0;
        return true;
    }
    // Taken after Poll, so a wait of IdlePollWaitMs itself breaks the quick run on the next call.
    lastEmptyPoll_ = Millis();
    return false;
}

uint16_t Console::ReadKey() {
    // Looping is needed because a poll may bring only mouse motion or pasted keys that
    // DropUnwantedPaste removes.
    for (;;) {
        DropUnwantedPaste();
        if (!keys_.empty()) break;
        Flush();
        Poll(-1);
    }
    uint16_t k = keys_.front().key;
    keys_.pop_front();
    return k;
}

bool Console::WaitInput(int timeoutMs) {
    DropUnwantedPaste();
    if (!keys_.empty()) return true;
    Flush();
    // Cleared before the wait so that FeedMouse setting it tells the caller that the pointer moved
    // during this call, even when the result is false.
    pointerMoved_ = false;
    Poll(timeoutMs);
    DropUnwantedPaste();
    return !keys_.empty();
}

void Console::DrainKeys() {
    // A device stops reading at a full buffer; what it left is typed ahead too.
    bool full;
    // A full queue means the device left input unread, so after clearing, the device is polled
    // again until it stops filling the queue.
    do {
        Poll(0);
        full = KeyBufferFull();
        keys_.clear();
    } while (full);
}

// A key arriving at a full queue is lost.
void Console::PushKey(uint16_t key, bool pasted) {
    // The BIOS buffer holds 15 keys.
    if (!KeyBufferFull()) keys_.push_back({key, pasted});
}

void Console::DropUnwantedPaste() {
    // Only pasted keys at the head are examined; the first typed key stops the scan and shields
    // pasted keys behind it until it is read.
    while (!keys_.empty() && keys_.front().pasted) {
        uint8_t ch = uint8_t(keys_.front().key & 0xFF);
        // A pasted key survives only while some PasteAccepted lives and it is a printable
        // character (at least 0x20, not 0x7F).
        if (pasteAccepted_ > 0 && ch >= 0x20 && ch != 0x7F) return;
        keys_.pop_front();
        if (!pasteBeeped_) {
            pasteBeeped_ = true;
            Tone(PasteBeepHz, PasteBeepMs);
        }
    }
}

bool Console::KeyBufferFull() const {
    return keys_.size() >= 15;
}

// ---- Mouse ---------------------------------------------------------------------

bool Console::MouseReset() {
    if (!DeviceHasMouse()) {
        mouseInstalled_ = false;
        return false;
    }
    mouseInstalled_ = true;
    // The pointer is centred: column 40, with row 13 in 25-row mode and row 25 in 50-row mode.
    showCount_ = -1;
    pointerCol_ = Columns / 2;
    pointerRow_ = (rows_ + 1) / 2;
    screenMask_ = 0x77FF;
    cursorMask_ = 0x7700;
    clickOnRelease_ = false;
    pressAtOnce_ = nullptr;
    buttonsDown_ = pendingClicks_ = 0;
    MouseModeChanged();
    return true;
}

void Console::MouseOff() {
    mouseInstalled_ = false;
    buttonsDown_ = pendingClicks_ = 0;
    MouseModeChanged();
}

void Console::ShowPointer() {
    // The count never rises above 0, so extra shows need no matching hides, while each hide lowers
    // it further.
    if (showCount_ < 0) ++showCount_;
}

void Console::HidePointer() {
    --showCount_;
}

void Console::MovePointer(int column, int row) {
    pointerCol_ = std::clamp(column, 1, Columns);
    pointerRow_ = std::clamp(row, 1, rows_);
}

void Console::SetPointerMasks(uint16_t screenMask, uint16_t cursorMask) {
    screenMask_ = screenMask;
    cursorMask_ = cursorMask;
}

void Console::FeedMouse(const MouseReport& m) {
    if (!mouseInstalled_) return;
    // Only the screen the program draws is live: a report beyond it (the
    // blank part of a larger window, or past its edge) is no input. A
    // release there still lets the buttons go, as at the edge, so that a
    // drag ends; a click waiting for that release is dropped with it.
    bool inside = m.column >= 1 && m.column <= Columns && m.row >= 1 && m.row <= rows_;
    // An outside release still runs, but its cell is clamped to the screen edge.
    if (!inside && m.action != MouseAction::Release) return;
    int col = std::clamp(m.column, 1, Columns), row = std::clamp(m.row, 1, rows_);
    if (col != pointerCol_ || row != pointerRow_) pointerMoved_ = true;
    pointerCol_ = col;
    pointerRow_ = row;
    switch (m.action) {
    case MouseAction::Motion:
        break;
    case MouseAction::WheelUp:
    case MouseAction::WheelDown:
        // The wheel scrolls a list as the arrow keys would.
        PushKey(m.action == MouseAction::WheelUp ? KeyUp : KeyDown);
        break;
    case MouseAction::Press:
        buttonsDown_ |= m.button;
        // With clicks on release, a press is held back in `pendingClicks_` unless `pressAtOnce_`
        // accepts its cell.
        if (clickOnRelease_ && !(pressAtOnce_ && pressAtOnce_(col, row)))
            pendingClicks_ |= m.button;
        else
            PushKey(ButtonKey(m.button));
        break;
    case MouseAction::Release: {
        // A release with no button number lets go of everything held or pending.
        uint8_t released = m.button ? m.button : buttonsDown_ | pendingClicks_;
        buttonsDown_ &= uint8_t(~released);
        for (uint8_t bit : {uint8_t(1), uint8_t(2), uint8_t(4)})
            if (inside && (pendingClicks_ & released & bit)) PushKey(ButtonKey(bit));
        pendingClicks_ &= uint8_t(~released);
        break;
    }
    }
}

void Console::ComposeFrame(Cells& out, Renderer& renderer) {
    for (int r = 1; r <= MaxRows; ++r) {
        if (damageTo_[r - 1] != 0) renderer.Damage(r, damageFrom_[r - 1], damageTo_[r - 1]);
        damageFrom_[r - 1] = damageTo_[r - 1] = 0;
    }
    out = cells_;
    // The cell where the pointer was drawn last time is damaged again, so the terminal gets its
    // real content back.
    if (shownCol_) renderer.Damage(shownRow_, shownCol_, shownCol_);
    shownCol_ = shownRow_ = 0;
    if (PointerVisible()) {
        Cell& c = out[size_t((pointerRow_ - 1) * Columns + pointerCol_ - 1)];
        uint16_t word = uint16_t(c.attr << 8 | c.ch);
        // With the default masks, the character is kept and the attribute becomes (attr & 0x77) ^
        // 0x77. For example, 0x07 becomes 0x70, the inverse.
        word = uint16_t((word & screenMask_) ^ cursorMask_);
        c = Cell{uint8_t(word & 0xFF), uint8_t(word >> 8)};
        shownCol_ = pointerCol_;
        shownRow_ = pointerRow_;
        renderer.Damage(shownRow_, shownCol_, shownCol_);
    }
}

// ---- The current console -----------------------------------------------------------

namespace {
Console* current = nullptr;
}

Console& Current() {
    if (!current) {
        static HeadlessConsole standIn;
        return standIn;
    }
    return *current;
}

void SetCurrent(Console* console) {
    current = console;
}

ScopedConsole::ScopedConsole(Console& console) : previous_(current) {
    // The previous console is kept, so nested scopes unwind in order.
    current = &console;
}
ScopedConsole::~ScopedConsole() {
    current = previous_;
}

} // namespace con
