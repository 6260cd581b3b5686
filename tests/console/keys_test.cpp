// The key decoder: terminal bytes in, BIOS pairs and mouse reports out.
#include <gtest/gtest.h>

#include <vector>

#include "platform/console/console.h"

using namespace con;

namespace {

// Decodes a whole byte string as the terminal reader does after the
// timeout: every key, in order; dropped sequences leave nothing.
std::vector<uint16_t> KeysOf(std::string_view bytes, const InputDialect& dialect = {}) {
    // Passing true tells DecodeInput the timeout has passed, so a partial sequence must resolve
    // instead of waiting. The loop stops on NeedMore or on zero bytes used, since either would
    // never shrink the input.
    std::vector<uint16_t> keys;
    while (!bytes.empty()) {
        DecodeResult r = DecodeInput(bytes, true, dialect);
        EXPECT_NE(r.kind, Decoded::NeedMore);
        EXPECT_GT(r.used, 0u);
        if (r.kind == Decoded::NeedMore || r.used == 0) break;
        // Only Key results are collected; mouse reports, paste marks and dropped bytes add
        // nothing.
        if (r.kind == Decoded::Key) keys.push_back(r.key);
        bytes.remove_prefix(r.used);
    }
    return keys;
}

// A table row: the terminal bytes, the BIOS pair expected from them, and a label printed on
// failure.
struct KeyCase {
    const char* bytes;
    uint16_t key;
    const char* what;
};

} // namespace

// BIOS pairs hold the scan code in the high byte and the character in the low byte. Extended and
// Alt keys have a zero low byte, so Alt-C and Alt-Shift-C are the same pair. The middle CSI
// parameter is the xterm modifier: 2 is Shift, 3 is Alt, 5 is Ctrl. Shift alone is ignored on Up,
// and a character with no code page 437 form still gives one key, 0x0000.
TEST(Decode, SingleKeys) {
    const KeyCase cases[] = {
        {"a", 0x1E61, "a"},
        {"A", 0x1E41, "A"},
        {"1", 0x0231, "1"},
        {"!", 0x0221, "!"},
        {" ", 0x3920, "space"},
        {"/", 0x352F, "slash"},
        {"\r", 0x1C0D, "Enter"},
        {"\n", 0x240A, "Ctrl-J stays distinct"},
        {"\t", 0x0F09, "Tab"},
        {"\x7F", 0x0E08, "Backspace (DEL byte)"},
        {"\x08", 0x0E08, "Backspace (^H)"},
        {"\x01", 0x1E01, "Ctrl-A"},
        {"\x02", 0x3002, "Ctrl-B"},
        {"\x04", 0x2004, "Ctrl-D"},
        {"\x11", 0x1011, "Ctrl-Q"},
        {"\x1A", 0x2C1A, "Ctrl-Z is a key, not a stop"},
        {"\x03", 0x2E03, "Ctrl-C is a key"},
        {"\x1B", 0x011B, "Esc after the timeout"},
        {"\x1B[27u", 0x011B, "Esc by CSI-u"},
        // xterm
        {"\x1BOP", 0x3B00, "F1 SS3"},
        {"\x1BOS", 0x3E00, "F4 SS3"},
        {"\x1B[11~", 0x3B00, "F1 tilde"},
        {"\x1B[15~", 0x3F00, "F5"},
        {"\x1B[17~", 0x4000, "F6"},
        {"\x1B[21~", 0x4400, "F10"},
        {"\x1B[1;2P", 0x5400, "Shift-F1"},
        {"\x1B[1;2S", 0x5700, "Shift-F4"},
        {"\x1B[15;2~", 0x5800, "Shift-F5"},
        {"\x1B[21;2~", 0x5D00, "Shift-F10"},
        {"\x1B[1;5P", 0x5E00, "Ctrl-F1"},
        {"\x1B[13;3~", 0x6A00, "Alt-F3 tilde"},
        {"\x1B[1;3R", 0x6A00, "Alt-F3"},
        {"\x1B[1;3S", 0x6B00, "Alt-F4"},
        {"\x1B[21;3~", 0x7100, "Alt-F10"},
        {"\x1B[A", 0x4800, "Up"},
        {"\x1B[B", 0x5000, "Down"},
        {"\x1B[C", 0x4D00, "Right"},
        {"\x1B[D", 0x4B00, "Left"},
        {"\x1BOA", 0x4800, "Up SS3"},
        {"\x1B[H", 0x4700, "Home"},
        {"\x1B[F", 0x4F00, "End"},
        {"\x1BOH", 0x4700, "Home SS3"},
        {"\x1B[1;5H", 0x7700, "Ctrl-Home"},
        {"\x1B[1;5F", 0x7500, "Ctrl-End"},
        {"\x1B[1;5D", 0x7300, "Ctrl-Left"},
        {"\x1B[1;3A", 0x9800, "Alt-Up"},
        {"\x1B[1;2A", 0x4800, "Shift-Up is Up"},
        {"\x1B[2~", 0x5200, "Ins"},
        {"\x1B[3~", 0x5300, "Del"},
        {"\x1B[5~", 0x4900, "PgUp"},
        {"\x1B[6~", 0x5100, "PgDn"},
        {"\x1B[5;5~", 0x8400, "Ctrl-PgUp"},
        {"\x1B[6;5~", 0x7600, "Ctrl-PgDn"},
        {"\x1B[Z", 0x0F00, "Shift-Tab"},
        // screen and tmux
        {"\x1B[1~", 0x4700, "Home tilde"},
        {"\x1B[4~", 0x4F00, "End tilde"},
        // Linux console
        {"\x1B[[A", 0x3B00, "F1 linux"},
        {"\x1B[[E", 0x3F00, "F5 linux"},
        // rxvt
        {"\x1B[7~", 0x4700, "Home rxvt"},
        {"\x1B[8~", 0x4F00, "End rxvt"},
        {"\x1B[7^", 0x7700, "Ctrl-Home rxvt"},
        {"\x1B[8^", 0x7500, "Ctrl-End rxvt"},
        {"\x1B[13^", 0x6000, "Ctrl-F3 rxvt"},
        {"\x1B\x1B[A", 0x9800, "Alt-Up rxvt"},
        // Alt (meta sends Esc)
        {"\x1B"
         "c",
         0x2E00, "Alt-C"},
        {"\x1B"
         "C",
         0x2E00, "Alt-Shift-C"},
        {"\x1Br", 0x1300, "Alt-R"},
        {"\x1Bx", 0x2D00, "Alt-X"},
        {"\x1B"
         "1",
         0x7800, "Alt-1"},
        {"\x1B\r", 0x1C00, "Alt-Enter"},
        // modifyOtherKeys and CSI-u
        {"\x1B[27;5;13~", 0x1C0A, "Ctrl-Enter modifyOtherKeys"},
        {"\x1B[13;5u", 0x1C0A, "Ctrl-Enter CSI-u"},
        {"\x1B[27;3;97~", 0x1E00, "Alt-a modifyOtherKeys"},
        {"\x1B[97;3u", 0x1E00, "Alt-a CSI-u"},
        {"\x1B[97;5u", 0x1E01, "Ctrl-a CSI-u"},
        {"\x1B[106;5u", 0x240A, "Ctrl-J CSI-u"},
        {"\x1B[109;5u", 0x320D, "Ctrl-M CSI-u"},
        {"\x1B[97;2u", 0x1E41, "Shift-a CSI-u"},
        {"\x1B[97:65;2u", 0x1E41, "Shift-a with alternate key"},
        {"\x1B[9;2u", 0x0F00, "Shift-Tab CSI-u"},
        {"\x1B[127u", 0x0E08, "Backspace CSI-u"},
        // UTF-8 back to code page 437
        {"\xC3\xA9", 0x0082, "e acute"},
        {"\xE2\x94\x80", 0x00C4, "box horizontal"},
        {"\xE2\x82\xAC", 0x0000, "euro sign has no code"},
    };
    // Every case must give exactly one key; a failure prints the label and the value in hex.
    for (const auto& c : cases) {
        auto keys = KeysOf(c.bytes);
        ASSERT_EQ(keys.size(), 1u) << c.what;
        EXPECT_EQ(keys[0], c.key) << c.what << std::hex << " got 0x" << keys[0];
    }
}

// Each of these inputs, decoded with the timeout passed, must leave no key at all: unknown
// sequences, terminal answers, paste marks, overlong parameters and stray high bytes. The message
// skips the first byte so the leading Esc does not garble the output.
TEST(Decode, UnknownAndBrokenSequencesLeaveNoStrayKeys) {
    const char* cases[] = {
        "\x1B[99~",      // unknown tilde number
        "\x1B[?1;2c",    // device attributes answer
        "\x1B[>0;95;0c", // secondary attributes
        "\x1B[1;2;3;4;5;6;7;8;9;10A",
        "\x1B[200~", // paste markers
        "\x1B[I",    // focus in
        "\x1B[5;5E", // keypad 5
        "\x1BOz",    // unknown SS3
        "\x1B[1 q",  // intermediate byte
        "\x1B[12345678901234567890~",
        "\x1B[57358u", // a private-use key code (Caps Lock)
        "\xFF",
        "\x80",
    };
    for (const char* c : cases)
        EXPECT_TRUE(KeysOf(c).empty()) << c + 1;
}

// A control byte inside a sequence ends it: the sequence is dropped and the byte is decoded as a
// key. A lead UTF-8 byte followed by 'q' is dropped, leaving 'q' as 0x1071.
TEST(Decode, BrokenSequenceKeepsTheByteThatBrokeIt) {
    // A control byte inside a sequence ends it: the sequence goes, the key stays.
    EXPECT_EQ(KeysOf("\x1B[1\r"), std::vector<uint16_t>{KeyEnter});
    // A sequence still open at the timeout gives nothing, not its bytes as separate keys.
    EXPECT_EQ(KeysOf("\x1B[12;"), std::vector<uint16_t>{}) << "cut off at the timeout";
    EXPECT_EQ(KeysOf("\xC3"), std::vector<uint16_t>{}) << "half a UTF-8 character";
    EXPECT_EQ(KeysOf("\xC3q"), std::vector<uint16_t>{0x1071});
}

// One read can carry several keys; each decode takes only its own bytes, so the five keys come out
// in order.
TEST(Decode, SeveralKeysInOneRead) {
    std::vector<uint16_t> want = {0x1E61, 0x4800, 0x3B00, 0x011B, 0x1C0D};
    EXPECT_EQ(KeysOf("a\x1B[A\x1BOP\x1B[27u\r"), want);
}

// Each input here is a valid beginning. Before the timeout it must ask for more bytes; after the
// timeout it must not. mouseOn is needed so that the partial SGR and X10 mouse forms count as
// beginnings.
TEST(Decode, IncompleteSequencesNeedMoreBytes) {
    const char* cases[] = {"\x1B",     "\x1B[",    "\x1B[1;",     "\x1B[1;5",
                           "\x1BO",    "\x1B[[",   "\x1B[<0;10",  "\x1B[M!",
                           "\xE2\x94", "\x1B\x1B", "\x1B[27;5;1", "\x1B\xC3"};
    InputDialect mouseOn;
    mouseOn.mouseOn = true;
    for (const char* c : cases) {
        DecodeResult r = DecodeInput(c, false, mouseOn);
        EXPECT_EQ(r.kind, Decoded::NeedMore) << c + 1;
        DecodeResult f = DecodeInput(c, true, mouseOn);
        EXPECT_NE(f.kind, Decoded::NeedMore) << c + 1;
    }
}

// In the SGR form, M is a press or motion and m is a release. Code 0 is left (button 1), 2 is
// right (2) and 1 is middle (4). Adding 32 marks motion, 16 (Ctrl) is ignored, and 64 or 65 is a
// wheel step. In the X10 form each byte is the value plus 32: '`' is 96, so 64, a wheel up, at
// column 5, row 6. Places outside the screen are passed through unchanged.
TEST(Decode, MouseReports) {
    struct Case {
        const char* bytes;
        MouseAction action;
        uint8_t button;
        int col, row;
    } cases[] = {
        {"\x1B[<0;10;5M", MouseAction::Press, 1, 10, 5},
        {"\x1B[<0;10;5m", MouseAction::Release, 1, 10, 5},
        {"\x1B[<2;80;25M", MouseAction::Press, 2, 80, 25},
        {"\x1B[<1;3;4M", MouseAction::Press, 4, 3, 4},
        {"\x1B[<35;41;3M", MouseAction::Motion, 0, 41, 3},
        {"\x1B[<32;41;3M", MouseAction::Motion, 0, 41, 3},
        {"\x1B[<16;2;2M", MouseAction::Press, 1, 2, 2}, // with Ctrl
        {"\x1B[<64;5;6M", MouseAction::WheelUp, 0, 5, 6},
        {"\x1B[<65;5;6M", MouseAction::WheelDown, 0, 5, 6},
        {"\x1B[<160;7;8M", MouseAction::Motion, 0, 7, 8},    // moved with "back" held
        {"\x1B[<0;120;40M", MouseAction::Press, 1, 120, 40}, // the console judges the place
        {"\x1B[M !!", MouseAction::Press, 1, 1, 1},          // X10 form
        {"\x1B[M#!!", MouseAction::Release, 0, 1, 1},
        {"\x1B[M`%&", MouseAction::WheelUp, 0, 5, 6},
    };
    InputDialect mouseOn;
    mouseOn.mouseOn = true;
    for (const auto& c : cases) {
        DecodeResult r = DecodeInput(c.bytes, false, mouseOn);
        ASSERT_EQ(r.kind, Decoded::Mouse) << c.bytes + 1;
        // A mouse report must use exactly its own bytes, so nothing of it is left over for the key
        // decoder.
        EXPECT_EQ(r.used, std::string_view(c.bytes).size());
        EXPECT_EQ(r.mouse.action, c.action) << c.bytes + 1;
        EXPECT_EQ(r.mouse.button, c.button) << c.bytes + 1;
        EXPECT_EQ(r.mouse.column, c.col);
        EXPECT_EQ(r.mouse.row, c.row);
    }
}

// The trailing 'x' must decode to 0x2D78 after each report, which shows the report consumed its
// whole length and no more.
TEST(Decode, OtherButtonsAreNoInput) {
    // Back and forward (128..131), the horizontal wheel (66, 67), in both
    // encodings; the key typed after each still arrives.
    const char* cases[] = {"\x1B[<128;10;5M", "\x1B[<128;10;5m", "\x1B[<129;10;5M",
                           "\x1B[<130;10;5M", "\x1B[<131;10;5M", "\x1B[<131;10;5m",
                           "\x1B[<66;10;5M",  "\x1B[<67;10;5M",  "\x1B[M\xA0*%",
                           "\x1B[Mb*%"};
    InputDialect mouseOn;
    mouseOn.mouseOn = true;
    for (const char* c : cases) {
        std::string bytes = std::string(c) + "x";
        EXPECT_EQ(KeysOf(bytes, mouseOn), std::vector<uint16_t>{0x2D78}) << c + 1;
        // A second pass checks that no piece of the input is reported as a mouse event, even when
        // it is not a key.
        for (std::string_view rest = bytes; !rest.empty();) {
            DecodeResult r = DecodeInput(rest, true, mouseOn);
            EXPECT_NE(r.kind, Decoded::Mouse) << c + 1;
            rest.remove_prefix(r.used);
        }
    }
}

// Bytes from each terminal family, and the key they are (0: no key at all).
// A typed "x" follows every sequence and must survive it.
TEST(Decode, KeysByTerminalFamily) {
    using F = TermFamily;
    struct Case {
        F family;
        const char* bytes;
        uint16_t key;
        const char* what;
    } cases[] = {
        // xterm and its kind: VTE, kitty, foot, Alacritty, tmux, screen.
        {F::Xterm, "\x1B[23~", 0x8500, "F11"},
        {F::Xterm, "\x1B[24~", 0x8600, "F12"},
        {F::Xterm, "\x1B[23;2~", 0x8700, "Shift-F11"},
        {F::Xterm, "\x1B[25~", 0, "F13"},
        {F::Xterm, "\x1B[34~", 0, "F20"},
        {F::Xterm, "\x1B[1;2P", 0x5400, "Shift-F1"},
        {F::Xterm, "\x1B[1;2Q", 0x5500, "Shift-F2"},
        {F::Xterm, "\x1B[P", 0x3B00, "F1 under the keyboard protocol"},
        {F::Xterm, "\x1B[M", 0, "no report with the mouse off"},
        {F::Xterm, "\x1B[57414u", KeyEnter, "keypad Enter"},
        {F::Xterm, "\x1B[57417u", KeyLeft, "keypad Left"},
        {F::Xterm, "\x1B[57418u", KeyRight, "keypad Right"},
        {F::Xterm, "\x1B[57419u", KeyUp, "keypad Up"},
        {F::Xterm, "\x1B[57420u", KeyDown, "keypad Down"},
        {F::Xterm, "\x1B[57421u", KeyPgUp, "keypad PgUp"},
        {F::Xterm, "\x1B[57422u", KeyPgDn, "keypad PgDn"},
        {F::Xterm, "\x1B[57423u", KeyHome, "keypad Home"},
        {F::Xterm, "\x1B[57424u", KeyEnd, "keypad End"},
        {F::Xterm, "\x1B[57425u", KeyIns, "keypad Ins"},
        {F::Xterm, "\x1B[57426u", KeyDel, "keypad Del"},
        {F::Xterm, "\x1B[57419;5u", 0x8D00, "keypad Ctrl-Up"},
        {F::Xterm, "\x1B[57414;5u", KeyCtrlEnter, "keypad Ctrl-Enter"},
        {F::Xterm, "\x1B[57400u", 0x0231, "keypad 1"},
        {F::Xterm, "\x1B[57413u", 0x0D2B, "keypad +"},
        {F::Xterm, "\x1B[57427u", 0, "keypad Begin"},
        {F::Xterm, "\x1B\xC3\xB6", 0, "Alt-o-umlaut is not Esc"},
        {F::Xterm, "\x1B\xE2\x82\xAC", 0, "Alt-euro is not Esc"},
        // rxvt and urxvt
        {F::Rxvt, "\x1B[23~", 0x5400, "Shift-F1"},
        {F::Rxvt, "\x1B[24~", 0x5500, "Shift-F2"},
        {F::Rxvt, "\x1B[25~", 0x5600, "Shift-F3"},
        {F::Rxvt, "\x1B[28~", 0x5800, "Shift-F5"},
        {F::Rxvt, "\x1B[34~", 0x5D00, "Shift-F10"},
        {F::Rxvt, "\x1B[23$", 0x8700, "Shift-F11"},
        {F::Rxvt, "\x1B[25$", 0, "Shift-F13"},
        {F::Rxvt, "\x1B[23^", 0x5E00, "Ctrl-Shift-F1 as Ctrl-F1"},
        {F::Rxvt, "\x1B[7$", KeyHome, "Shift-Home"},
        {F::Rxvt, "\x1B[8$", KeyEnd, "Shift-End"},
        {F::Rxvt, "\x1B[5$", KeyPgUp, "Shift-PgUp"},
        {F::Rxvt, "\x1B[6$", KeyPgDn, "Shift-PgDn"},
        {F::Rxvt, "\x1B[2$", KeyIns, "Shift-Ins"},
        {F::Rxvt, "\x1B[a", KeyUp, "Shift-Up"},
        {F::Rxvt, "\x1B[b", KeyDown, "Shift-Down"},
        {F::Rxvt, "\x1B[c", KeyRight, "Shift-Right"},
        {F::Rxvt, "\x1B[d", KeyLeft, "Shift-Left"},
        {F::Rxvt, "\x1BOa", 0x8D00, "Ctrl-Up"},
        {F::Rxvt, "\x1BOd", KeyCtrlLeft, "Ctrl-Left"},
        {F::Rxvt, "\x1B[7^", KeyCtrlHome, "Ctrl-Home"},
        {F::Rxvt, "\x1B\xC3\xB6", 0, "Alt-o-umlaut is not Esc"},
        // The Linux console with the kernel's keymap
        {F::Linux, "\x1B[23~", 0x5400, "Shift-F1 (and F11)"},
        {F::Linux, "\x1B[24~", 0x5500, "Shift-F2 (and F12)"},
        {F::Linux, "\x1B[25~", 0x5600, "Shift-F3"},
        {F::Linux, "\x1B[34~", 0x5D00, "Shift-F10"},
        {F::Linux, "\x1B[[A", 0x3B00, "F1"},
        {F::Linux, "\x1B[P", 0, "Pause"},
        {F::Linux, "\x1B[M", 0, "Macro"},
        // The Linux console with kbd's keymap
        {F::LinuxKbd, "\x1B[23~", 0x8500, "F11"},
        {F::LinuxKbd, "\x1B[24~", 0x8600, "F12"},
        {F::LinuxKbd, "\x1B[25~", 0x5400, "Shift-F1"},
        {F::LinuxKbd, "\x1B[26~", 0x5500, "Shift-F2"},
        {F::LinuxKbd, "\x1B[28~", 0x5600, "Shift-F3"},
        {F::LinuxKbd, "\x1B[34~", 0x5B00, "Shift-F8"},
        {F::LinuxKbd, "\x1B[P", 0, "Pause"},
        {F::LinuxKbd, "\x1B[M", 0, "Macro"},
        // TERM=linux with a keymap nobody could read, and unknown terminals
        {F::LinuxOther, "\x1B[23~", 0, "F11 or Shift-F1"},
        {F::LinuxOther, "\x1B[25~", 0, "Shift-F1 or Shift-F3"},
        {F::LinuxOther, "\x1B[P", 0, "Pause"},
        {F::LinuxOther, "\x1B[M", 0, "Macro"},
        {F::LinuxOther, "\x1B[[E", 0x3F00, "F5"},
        {F::Unknown, "\x1B[23~", 0, "F11 or Shift-F1"},
        {F::Unknown, "\x1B[24~", 0, "F12 or Shift-F2"},
        {F::Unknown, "\x1B[26~", 0, "Shift-F2 or Shift-F4"},
        {F::Unknown, "\x1B[P", 0, "F1 or Pause"},
        {F::Unknown, "\x1B[15~", 0x3F00, "F5 is F5 everywhere"},
    };
    // The expected keys are the table key, if it is nonzero, followed by the 'x'. This shows a
    // dropped sequence does not swallow the byte after it.
    for (const auto& c : cases) {
        InputDialect d;
        d.family = c.family;
        std::vector<uint16_t> want;
        if (c.key) want.push_back(c.key);
        want.push_back(0x2D78);
        EXPECT_EQ(KeysOf(std::string(c.bytes) + "x", d), want)
            << c.what << " (" << int(c.family) << ") " << c.bytes + 1;
    }
}

// On the Linux console these three bytes are the Macro key, and with the mouse on they also begin
// an X10 report.
TEST(Decode, MacroKeyDoesNotTakeTheKeysTypedAfterIt) {
    // Under the mouse the same three bytes begin a report; at the timeout
    // an unfinished one gives its bytes back.
    InputDialect d;
    d.family = TermFamily::Linux;
    d.mouseOn = true;
    EXPECT_EQ(KeysOf("\x1B[M", d), std::vector<uint16_t>{});
    EXPECT_EQ(KeysOf("\x1B[M\r", d), std::vector<uint16_t>{KeyEnter});
    // KeyReader stamps each feed with a millisecond time. Next(now) waits while a sequence is
    // incomplete and the Esc timeout has not passed since the feed.
    KeyReader r;
    r.SetDialect(d);
    r.Feed("\x1B[M", 0);
    EXPECT_EQ(r.Next(0).kind, Decoded::NeedMore);
    // At the timeout the half report is dropped and nothing is returned, yet the reader is empty,
    // so later keys decode from a clean start.
    DecodeResult none = r.Next(EscTimeoutMs);
    EXPECT_EQ(none.kind, Decoded::NeedMore);
    EXPECT_TRUE(r.Empty());
    r.Feed("abc", 100);
    EXPECT_EQ(r.Next(100).key, 0x1E61);
}

// FamilyOf combines the TERM name, the number from the secondary device attributes answer (-1 for
// no answer) and the console keymap. A keymap read from the console decides even under an xterm
// name. Answer 85 marks rxvt even under an xterm name, while a name saying rxvt with a different
// answer is Unknown. TERM=linux with no readable keymap is LinuxOther.
TEST(Decode, TerminalFamilyFromTermAndAnswers) {
    using F = TermFamily;
    using M = LinuxKeymap;
    struct Case {
        const char* term;
        int da2;
        M keymap;
        F family;
    } cases[] = {
        {"xterm-256color", 41, M::NotAConsole, F::Xterm},
        {"xterm-256color", 65, M::NotAConsole, F::Xterm}, // VTE
        {"xterm-kitty", 1, M::NotAConsole, F::Xterm},     // kitty
        {"foot", 1, M::NotAConsole, F::Xterm},            // foot
        {"alacritty", 0, M::NotAConsole, F::Xterm},       // Alacritty
        {"tmux-256color", 84, M::NotAConsole, F::Xterm},  // tmux
        {"screen", 83, M::NotAConsole, F::Xterm},         // screen
        {"xterm-256color", 85, M::NotAConsole, F::Rxvt},  // urxvt under an xterm name
        {"rxvt-unicode-256color", 85, M::NotAConsole, F::Rxvt},
        {"rxvt", -1, M::NotAConsole, F::Rxvt},
        {"rxvt-unicode", 41, M::NotAConsole, F::Unknown}, // says rxvt, answers otherwise
        {"linux", -1, M::Kernel, F::Linux},
        {"linux", -1, M::Kbd, F::LinuxKbd},
        {"linux", -1, M::Other, F::LinuxOther},
        {"linux", -1, M::NotAConsole, F::LinuxOther}, // over ssh
        {"xterm", -1, M::Kernel, F::Linux},           // the console answers for itself
        {"vt220", -1, M::NotAConsole, F::Unknown},
        {"", -1, M::NotAConsole, F::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FamilyOf(c.term, c.da2, c.keymap), c.family) << c.term << " " << c.da2;
}

// Bracketed-paste markers come out as PasteStart and PasteEnd around the keys between them. The
// key after the end marker is ordinary again.
TEST(KeyReader, PasteMarksComeOutAroundThePastedKeys) {
    KeyReader r;
    r.Feed("\x1B[200~Dy\x1B[201~q", 0);
    std::vector<Decoded> kinds;
    for (DecodeResult d = r.Next(100); d.kind != Decoded::NeedMore; d = r.Next(100))
        kinds.push_back(d.kind);
    std::vector<Decoded> want = {Decoded::PasteStart, Decoded::Key, Decoded::Key, Decoded::PasteEnd,
                                 Decoded::Key};
    EXPECT_EQ(kinds, want);
}

// An Esc alone is held until EscTimeoutMs after its feed time: 10 ms after the feed, EscTimeoutMs
// - 10 remain, one ms short still waits, and the exact deadline returns Esc.
TEST(KeyReader, LoneEscWaitsForTheTimeoutOnTheInjectedClock) {
    KeyReader r;
    r.Feed("\x1B", 1000);
    EXPECT_EQ(r.Next(1000).kind, Decoded::NeedMore);
    EXPECT_EQ(r.MsUntilTimeout(1010), EscTimeoutMs - 10);
    EXPECT_EQ(r.Next(1000 + EscTimeoutMs - 1).kind, Decoded::NeedMore);
    DecodeResult d = r.Next(1000 + EscTimeoutMs);
    EXPECT_EQ(d.kind, Decoded::Key);
    EXPECT_EQ(d.key, KeyEsc);
    EXPECT_TRUE(r.Empty());
}

// The bytes of a sequence split over two feeds are kept and joined; once complete, it decodes at
// once as Alt-F4.
TEST(KeyReader, SequenceSplitAcrossReadsIsOneKey) {
    KeyReader r;
    r.Feed("\x1B[1", 0);
    EXPECT_EQ(r.Next(5).kind, Decoded::NeedMore);
    r.Feed(";3S", 10);
    DecodeResult d = r.Next(40);
    EXPECT_EQ(d.kind, Decoded::Key);
    EXPECT_EQ(d.key, KeyAltF(4));
}

// A dropped sequence is skipped inside the same Next call, so the key behind it comes out
// directly.
TEST(KeyReader, DroppedSequencesAreSkipped) {
    KeyReader r;
    r.Feed("\x1B[99~x", 0);
    DecodeResult d = r.Next(0);
    EXPECT_EQ(d.kind, Decoded::Key);
    EXPECT_EQ(d.key, 0x2D78);
    EXPECT_EQ(r.Next(0).kind, Decoded::NeedMore);
}

// CtrlKey keeps the letter's scan code and uses the control code as the low byte: 'Z' gives 0x2C
// and 0x1A. CharKey puts the byte in the low half with a zero scan code.
TEST(Keys, HelpersGiveBiosPairs) {
    EXPECT_EQ(CtrlKey('a'), 0x1E01);
    EXPECT_EQ(CtrlKey('Z'), 0x2C1A);
    EXPECT_EQ(AltKey('c'), 0x2E00);
    EXPECT_EQ(KeyF(10), 0x4400);
    EXPECT_EQ(KeyShiftF(1), 0x5400);
    EXPECT_EQ(KeyCtrlF(10), 0x6700);
    EXPECT_EQ(KeyAltF(3), 0x6A00);
    EXPECT_EQ(CharKey(0x82), 0x0082);
}

// Each code page 437 byte from 0x80 to 0xFF has a UTF-8 form that decodes back to CharKey of that
// byte, so the value equals the byte. Low bytes map to glyphs too, and byte 0 maps to a space.
TEST(Cp437, AllGlyphsRoundTripAboveAscii) {
    for (int b = 0x80; b < 0x100; ++b) {
        std::string_view u = Cp437ToUtf8(uint8_t(b));
        ASSERT_FALSE(u.empty());
        auto keys = KeysOf(u);
        ASSERT_EQ(keys.size(), 1u) << b;
        EXPECT_EQ(keys[0], b) << b;
    }
    EXPECT_EQ(Cp437ToUtf8(0x01), "\xE2\x98\xBA");
    EXPECT_EQ(Cp437ToUtf8(0x10), "\xE2\x96\xBA");
    EXPECT_EQ(Cp437ToUtf8(0x7F), "\xE2\x8C\x82");
    EXPECT_EQ(Cp437ToUtf8(0xB3), "\xE2\x94\x82");
    EXPECT_EQ(Cp437ToUtf8(0xFA), "\xC2\xB7");
    EXPECT_EQ(Cp437ToUtf8(0x00), " ");
}
