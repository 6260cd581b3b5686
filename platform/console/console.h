// The PC text console on a Linux terminal: the video buffer of a colour or
// monochrome adapter (80 columns by 25, 43 or 50 rows of code page 437
// characters and attribute bytes), the BIOS keyboard as (character, scan
// code) pairs, the mouse driver's soft pointer and buttons, the speaker and
// the clock.
//
// Programs draw into the buffer and read keys; nothing reaches the terminal
// until the console is flushed, which happens by itself whenever the program
// waits for input or time (ReadKey, KeyPressed, WaitInput, Delay, Tone).
//
// Two consoles implement the same class: the real terminal (OpenTerminal)
// and a headless one for tests (HeadlessConsole) with scripted keys and
// clicks, a readable screen and a virtual clock. The screen primitives and
// every program draw through Current().
//
// Columns and rows are 1-based everywhere in this interface.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/keycodes.h"

namespace con {

constexpr int Columns = 80;
constexpr int MaxRows = 50;

// One character cell of the display memory.
struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

using Cells = std::array<Cell, Columns * MaxRows>;

// Scan code of a letter key ('A'..'Z', either case); 0 for other characters.
uint8_t LetterScan(char letter);
// The BIOS pair of Ctrl-letter (character 1..26) and Alt-letter (character 0).
uint16_t CtrlKey(char letter);
uint16_t AltKey(char letter);
// The BIOS pair a US keyboard gives for a code page 437 character typed as
// text (printable ASCII with its key's scan code; other characters scan 0).
uint16_t CharKey(uint8_t ch);

// ---- Code page 437 -------------------------------------------------------

// UTF-8 of the glyph the PC shows for a byte (the pictures of the control
// range included; 0 is a blank, 0xFF a no-break space).
std::string_view Cp437ToUtf8(uint8_t ch);
// The code page 437 byte for a Unicode character; 0 when it has none.
uint8_t UnicodeToCp437(char32_t c);
// A whole code page 437 text as UTF-8 (for messages outside the screen).
std::string Cp437Text(std::string_view text);

// ---- Input decoding (pure) -----------------------------------------------

// Which terminal sends the bytes. A few sequences mean different keys on
// different terminals; where the family is not known for certain, those
// sequences act on nothing rather than on a guess.
enum class TermFamily : uint8_t {
    Unknown,
    Xterm,      // xterm, VTE, kitty, foot, Alacritty, tmux, screen: CSI 23~/24~ are F11/F12
    Rxvt,       // rxvt and urxvt: CSI 23~..34~ are Shift-F1..F10
    Linux,      // the Linux console, kernel keymap: CSI 23~..34~ are Shift-F1..F10
    LinuxKbd,   // the Linux console, kbd's keymap: CSI 25~..34~ are Shift-F1..F8
    LinuxOther, // TERM=linux with a keymap that cannot be read (over ssh, changed)
};

// How the decoder reads ambiguous sequences: the terminal family, and
// whether mouse reporting is on (only then is the old X10 report `CSI M`
// followed by three bytes a mouse report; otherwise it is the Linux
// console's Macro key, or nothing).
struct InputDialect {
    TermFamily family = TermFamily::Unknown;
    bool mouseOn = false;
};

// What the Linux console's keymap gives Shift-F1..F10.
enum class LinuxKeymap : uint8_t {
    NotAConsole, // the keymap cannot be read: not a Linux virtual console
    Kernel,      // Shift-Fn sends the string of F(n+10): CSI 23~..34~
    Kbd,         // Shift-Fn sends the string of F(n+12): CSI 25~..34~
    Other,       // anything else
};

// The family from TERM, the kind number of the terminal's secondary device
// attributes answer (CSI > kind ; version ; x c; -1 when it gave none) and
// the console keymap.
TermFamily FamilyOf(std::string_view term, int da2Kind, LinuxKeymap keymap);

enum class MouseAction : uint8_t { Press, Release, Motion, WheelUp, WheelDown };

struct MouseReport {
    MouseAction action = MouseAction::Motion;
    uint8_t button = 0; // 1 left, 2 right, 4 centre; 0 for motion or unknown release
    int column = 1;     // 1-based cells
    int row = 1;
};

enum class Decoded : uint8_t {
    Key,        // `key` holds a BIOS pair
    Mouse,      // `mouse` holds a report
    NeedMore,   // the bytes so far begin a sequence: wait for more (or the timeout)
    Dropped,    // `used` bytes were an unknown or broken sequence: ignore them
    PasteStart, // bracketed paste: what follows was pasted, not typed
    PasteEnd,
};

struct DecodeResult {
    Decoded kind = Decoded::NeedMore;
    size_t used = 0;
    uint16_t key = 0;
    MouseReport mouse;
};

// Decodes the first key or mouse report of a byte stream from the terminal.
// `final` says that no further bytes are coming soon (the lone-Esc timeout
// has passed): a lone Esc is then the Esc key, an unfinished sequence is
// dropped whole. Never returns NeedMore when `final` is set and `bytes` is
// not empty.
DecodeResult DecodeInput(std::string_view bytes, bool final, const InputDialect& dialect = {});

// How long a lone Esc (or any unfinished sequence) waits for the bytes that
// may follow it.
constexpr int EscTimeoutMs = 25;

// Byte-stream front of the decoder with the lone-Esc timeout, on a clock the
// caller supplies (milliseconds).
class KeyReader {
public:
    void Feed(std::string_view bytes, uint64_t nowMs);
    // The next event, or Decoded::NeedMore when nothing is complete yet
    // (Dropped sequences are skipped inside).
    DecodeResult Next(uint64_t nowMs);
    // Milliseconds until an unfinished sequence times out; -1 when none.
    int MsUntilTimeout(uint64_t nowMs) const;
    bool Empty() const { return buffer_.empty(); }
    void Clear() { buffer_.clear(); }
    void SetDialect(const InputDialect& dialect) { dialect_ = dialect; }
    const InputDialect& Dialect() const { return dialect_; }

private:
    std::string buffer_;
    uint64_t lastByteMs_ = 0;
    InputDialect dialect_;
};

// ---- Rendering (pure) ----------------------------------------------------

// What the terminal can show: 16 colours, 8 colours (bright foreground as
// bold) or none (monochrome: bold, underline, reverse and blink only).
enum class ColourDepth : uint8_t { Mono, Colours8, Colours16 };

struct CursorState {
    int column = 1;
    int row = 1;
    uint8_t start = 6; // BIOS cursor scan lines; start > end or bit 5 hides it
    uint8_t end = 7;
};

// True when a BIOS cursor shape shows a cursor at all.
bool CursorVisible(uint8_t start, uint8_t end);

// Turns frames of cells into the fewest terminal bytes: keeps a copy of what
// the terminal shows and sends only changed cells of the damaged ranges.
class Renderer {
public:
    Renderer();
    // The next frame clears the terminal and sends every cell.
    void Invalidate();
    // Cells of `row` from column `from` to `to` may have changed.
    void Damage(int row, int from, int to);
    void DamageAll();
    // A whole SGR sequence (from the defaults) for one attribute byte.
    static std::string Sgr(uint8_t attr, uint8_t videoMode, ColourDepth depth);
    // The bytes that make the terminal show `cells` (rows x 80) and the
    // cursor. Empty when nothing changed.
    std::string Frame(const Cells& cells, int rows, const CursorState& cursor, uint8_t videoMode,
                      ColourDepth depth);

private:
    struct Style {
        int fg = -1, bg = -1; // SGR colour numbers; -1 unknown
        bool bold = false, blink = false, underline = false, reverse = false;
        friend bool operator==(const Style&, const Style&) = default;
    };
    static Style StyleFor(uint8_t attr, uint8_t videoMode, ColourDepth depth);
    void SetStyle(std::string& out, const Style& want);
    void MoveTo(std::string& out, int column, int row);

    Cells sent_{};
    std::array<int, MaxRows> damageFrom_{}, damageTo_{};
    bool full_ = true;
    int sentRows_ = 0;
    Style style_;
    bool styleKnown_ = false;
    int termCol_ = 0, termRow_ = 0; // where the terminal cursor is (0 = unknown)
    bool cursorShown_ = true;
    bool cursorKnown_ = false;
    int cursorShape_ = -1;
};

// ---- The console ---------------------------------------------------------

class Console {
public:
    virtual ~Console();

    // -- Video buffer --------------------------------------------------------
    int Rows() const { return rows_; }
    // BIOS video mode: 3 (80-column colour) or 7 (monochrome).
    uint8_t VideoMode() const { return mode_; }
    // Rows the 43/50-line mode gives on this terminal: 50 when it has 50
    // rows, else 43 when it has 43, else 25.
    int TallRows() const;
    // Switches between the 25-row mode and the 43/50-row mode (`tall`);
    // clears the screen as a mode set does. Returns the rows in effect.
    int SetTallMode(bool tall);

    Cell Get(int column, int row) const;
    void Put(int column, int row, uint8_t ch, uint8_t attr);
    // Writes code page 437 text from (column, row), cut at column 80.
    void Write(int column, int row, uint8_t attr, std::string_view text);
    void Fill(int column, int row, int count, uint8_t ch, uint8_t attr);
    void Clear(uint8_t attr = 0x07);
    // The whole display memory of the current mode (Rows() x 80 cells).
    std::vector<Cell> SaveCells() const;
    void RestoreCells(const std::vector<Cell>& cells);
    const Cells& Buffer() const { return cells_; }

    void SetCursor(int column, int row);
    int CursorColumn() const { return cursor_.column; }
    int CursorRow() const { return cursor_.row; }
    void SetCursorShape(uint8_t start, uint8_t end);
    uint8_t CursorStart() const { return cursor_.start; }
    uint8_t CursorEnd() const { return cursor_.end; }

    // Makes the terminal show the buffer now.
    virtual void Flush() = 0;

    // -- Keyboard and mouse buttons --------------------------------------------
    // A key or mouse button is waiting. Never blocks (a program that polls in
    // a tight loop is slowed down a little so it does not burn the CPU).
    bool KeyPressed();
    // Waits for a key or mouse button and takes it.
    uint16_t ReadKey();
    // Waits up to `timeoutMs` (-1: for ever) until a key or button is waiting
    // or the mouse pointer moved. True when a key or button is waiting.
    bool WaitInput(int timeoutMs);
    // Forgets keys typed ahead.
    void DrainKeys();

    // Pasted text (a bracketed paste) is data, never commands: while a
    // PasteAccepted lives (a line editor), its characters come through
    // ReadKey as typed text; its other keys, and everything pasted while
    // none lives, are dropped with one beep a paste.
    class PasteAccepted {
    public:
        explicit PasteAccepted(Console& console) : console_(console) { ++console_.pasteAccepted_; }
        ~PasteAccepted() { --console_.pasteAccepted_; }
        PasteAccepted(const PasteAccepted&) = delete;
        PasteAccepted& operator=(const PasteAccepted&) = delete;

    private:
        Console& console_;
    };

    // -- Mouse driver ------------------------------------------------------------
    // Resets the driver: pointer hidden (show count -1), in the middle of the
    // screen, default masks, clicks reported on press. False when there is
    // no mouse (the console then reports no buttons).
    bool MouseReset();
    void MouseOff();
    bool MouseInstalled() const { return mouseInstalled_; }
    // The driver's show/hide count: the pointer is drawn while it is 0.
    void ShowPointer();
    void HidePointer();
    bool PointerVisible() const { return mouseInstalled_ && showCount_ >= 0; }
    int PointerColumn() const { return pointerCol_; }
    int PointerRow() const { return pointerRow_; }
    void MovePointer(int column, int row);
    // Text-mode soft cursor: the cell under the pointer is shown as
    // ((attr << 8 | ch) & screenMask) ^ cursorMask. The buffer keeps its cell.
    void SetPointerMasks(uint16_t screenMask, uint16_t cursorMask);
    // Report a button as a key only once it is released (true) or at once
    // on the press (false).
    void SetClickOnRelease(bool onRelease) { clickOnRelease_ = onRelease; }
    // With clicks on release, a press on a cell where `rule` answers true is
    // still reported at once (the program follows a drag from there). Asked
    // with the press's own cell: on a terminal without hover reports the
    // pointer's last known place says nothing about where a press lands.
    void SetPressAtOnce(std::function<bool(int column, int row)> rule) {
        pressAtOnce_ = std::move(rule);
    }
    // Buttons held down now (1 left, 2 right, 4 centre).
    uint8_t ButtonsDown() const { return buttonsDown_; }

    // -- Time and sound ----------------------------------------------------------
    // Waits (the screen is flushed first).
    virtual void Delay(int ms) = 0;
    // A monotonic clock in milliseconds.
    virtual uint64_t Millis() = 0;
    // The speaker: the terminal bell, lasting `ms`.
    virtual void Tone(int hz, int ms) = 0;

    // -- Child programs -----------------------------------------------------------
    // Gives the terminal back (cooked mode, normal screen, cursor visible,
    // mouse and key modes off, pending input drained) for a child program.
    virtual void Suspend() = 0;
    // Takes the terminal again and repaints everything.
    virtual void Resume() = 0;
    // Writes text on the given-back terminal, as DOS output would appear
    // (used while suspended; code page 437).
    virtual void WriteOutside(std::string_view text) = 0;
    // The same in the colour of an attribute byte; the terminal's own
    // colours follow it again.
    virtual void WriteOutside(std::string_view text, uint8_t attr) = 0;
    // Clears the given-back terminal in its own colours and homes its
    // cursor: what the DOS screen clear before a child is on the terminal.
    virtual void ClearOutside() = 0;

protected:
    Console();
    // Reads the device: pushes keys with PushKey and mouse reports with
    // FeedMouse. Waits at most `timeoutMs` (-1: for ever, 0: not at all).
    virtual void Poll(int timeoutMs) = 0;
    // The terminal rows available now.
    virtual int TerminalRows() const = 0;
    // Whether the device can report a mouse at all.
    virtual bool DeviceHasMouse() const { return true; }
    // The mouse driver was reset or switched off.
    virtual void MouseModeChanged() {}

    // `pasted`: the key came inside a bracketed paste.
    void PushKey(uint16_t key, bool pasted = false);
    // A bracketed paste starts: the next pasted key dropped beeps again.
    void PasteBegins() { pasteBeeped_ = false; }
    // The BIOS buffer is full: a device leaves further input unread for now.
    bool KeyBufferFull() const;
    void FeedMouse(const MouseReport& report);
    void SetVideoModeByte(uint8_t mode) { mode_ = mode; }
    // The cells as the terminal should show them: the buffer with the
    // mouse pointer applied; damage since the last call goes to `renderer`.
    void ComposeFrame(Cells& out, Renderer& renderer);
    CursorState Cursor() const { return cursor_; }
    void DamageRow(int row, int from, int to);

    bool pointerMoved_ = false;

private:
    Cells cells_{};
    int rows_ = 25;
    uint8_t mode_ = 3;
    CursorState cursor_;
    std::array<int, MaxRows> damageFrom_{}, damageTo_{};

    struct QueuedKey {
        uint16_t key;
        bool pasted;
    };
    // Drops pasted keys at the head of the queue that nobody reads as text.
    void DropUnwantedPaste();
    std::deque<QueuedKey> keys_;
    int pasteAccepted_ = 0;
    bool pasteBeeped_ = false;
    bool mouseInstalled_ = false;
    int showCount_ = -1;
    int pointerCol_ = 40, pointerRow_ = 13;
    int shownCol_ = 0, shownRow_ = 0; // where the pointer was last drawn (0 = nowhere)
    uint16_t screenMask_ = 0x77FF, cursorMask_ = 0x7700;
    bool clickOnRelease_ = false;
    std::function<bool(int column, int row)> pressAtOnce_;
    uint8_t buttonsDown_ = 0;
    uint8_t pendingClicks_ = 0;
    uint64_t lastEmptyPoll_ = 0;
    int quickEmptyPolls_ = 0;
};

// The console every screen primitive uses. Until a program or test sets one,
// a headless console stands in.
Console& Current();
void SetCurrent(Console* console);

// Sets the current console for a scope (tests).
class ScopedConsole {
public:
    explicit ScopedConsole(Console& console);
    ~ScopedConsole();
    ScopedConsole(const ScopedConsole&) = delete;
    ScopedConsole& operator=(const ScopedConsole&) = delete;

private:
    Console* previous_;
};

// ---- The real terminal ---------------------------------------------------

// Opens /dev/tty and takes it: raw mode, alternate screen, key modes;
// restores it at exit, on fatal signals and around SIGTSTP. The display is
// monochrome (mode 7) when NO_COLOR is set or the terminal has no colours;
// ZMCOLORS=16, 8 or 2 overrides what TERM suggests. Returns nullptr and a
// message when there is no terminal. End of file or an error on the
// terminal ends the program (exit code 1) with the terminal restored.
std::unique_ptr<Console> OpenTerminal(std::string& error);

// ---- The headless console (tests) ----------------------------------------

class HeadlessConsole : public Console {
public:
    // `terminalRows` decides what the 43/50-line mode gives; `mode` 3 or 7.
    explicit HeadlessConsole(int terminalRows = 50, uint8_t mode = 3);

    // -- Script: events are delivered in order as the program asks for input.
    void Key(uint16_t key);
    void Keys(std::initializer_list<uint16_t> keys);
    // Each character as the key a US keyboard types it (CharKey).
    void Type(std::string_view text);
    // Bytes pasted into the terminal (a bracketed paste), read as the
    // terminal's decoder reads them, every key marked as pasted.
    void Paste(std::string_view bytes);
    // Press and release of a button (MouseLeft, MouseRight, MouseCentre) at a cell.
    void Click(int column, int row, uint16_t button = MouseLeft);
    void Press(int column, int row, uint16_t button = MouseLeft);
    void Release(int column, int row, uint16_t button = MouseLeft);
    // The pointer moves; the program sees one input poll with the new place.
    void MoveTo(int column, int row);
    // The following events arrive only `ms` of virtual time later.
    void Pause(int ms);
    bool ScriptDone() const { return script_.empty(); }
    size_t ScriptLeft() const { return script_.size(); }

    // Called every time the program polls or waits for input, before the
    // next scripted event is looked at; it may read the screen and act
    // (add events, change a diskette).
    std::function<void(HeadlessConsole&)> onInput;
    // Called at the start of every Delay with its length, the screen showing
    // what stood during it.
    std::function<void(HeadlessConsole&, int ms)> onDelay;

    // -- Screen as text: code page 437 bytes, 80 per row.
    std::string Line(int row) const;
    std::string Attrs(int row) const;
    uint8_t AttrAt(int column, int row) const { return Get(column, row).attr; }
    // Row of the first line containing `text`; 0 when none.
    int FindRow(std::string_view text) const;
    bool Shows(std::string_view text) const { return FindRow(text) != 0; }
    // The screen for a failure message (UTF-8, one line per row).
    std::string Dump() const;

    // -- Recorded effects.
    struct ToneRecord {
        int hz;
        int ms;
    };
    std::vector<ToneRecord> tones;
    std::vector<int> delays;
    std::string outside; // what was written while suspended
    struct ColouredText {
        std::string text;
        uint8_t attr;
    };
    std::vector<ColouredText> outsideColoured; // the coloured part of it
    int outsideClears = 0;
    int suspends = 0, resumes = 0, flushes = 0;
    bool suspended = false;
    // After the script is exhausted a program that reads on gets Esc; after
    // this many such reads the test program is stopped (it would loop).
    int exhaustedReads = 0;
    void SetMousePresent(bool present) { mousePresent_ = present; }
    void SetTerminalRows(int rows) { terminalRows_ = rows; }

    void Flush() override { ++flushes; }
    void Delay(int ms) override;
    uint64_t Millis() override { return now_; }
    void Tone(int hz, int ms) override;
    void Suspend() override;
    void Resume() override;
    void WriteOutside(std::string_view text) override;
    void WriteOutside(std::string_view text, uint8_t attr) override;
    void ClearOutside() override;
    void AdvanceClock(int ms) { now_ += uint64_t(ms); }

protected:
    void Poll(int timeoutMs) override;
    int TerminalRows() const override { return terminalRows_; }
    bool DeviceHasMouse() const override { return mousePresent_; }

private:
    struct Event {
        enum Kind { Key, Press, Release, Move, Pause } kind;
        uint16_t key = 0;
        int column = 0, row = 0, ms = 0;
        bool pasted = false, pasteBegins = false;
    };
    std::deque<Event> script_;
    uint64_t now_ = 0;
    uint64_t pauseUntil_ = 0;
    bool pauseStarted_ = false;
    int terminalRows_;
    bool mousePresent_ = true;
    friend class Console;
};

} // namespace con
