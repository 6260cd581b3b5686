// The keyboard decoder: terminal bytes to BIOS (character, scan code) pairs
// and mouse reports. One parser per sequence family, driven by tables.
#include <cstring>

#include "platform/console/console.h"

namespace con {

namespace {

// Scan codes of the US keyboard for printable ASCII (index ch - 0x20).
constexpr uint8_t PrintableScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, // space ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35, // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C, // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,       // x y z { | } ~
};

// Modifier bits as terminals report them: parameter m - 1.
constexpr int ModShift = 1, ModAlt = 2, ModCtrl = 4;

// A key that has different BIOS pairs with Shift, Ctrl and Alt.
struct KeyForms {
    uint16_t plain, shift, ctrl, alt;
};

enum Special : uint8_t {
    KUp,
    KDown,
    KRight,
    KLeft,
    KHome,
    KEnd,
    KPgUp,
    KPgDn,
    KIns,
    KDel,
    KF1,
    KF2,
    KF3,
    KF4,
    KF5,
    KF6,
    KF7,
    KF8,
    KF9,
    KF10,
    KF11,
    KF12,
    KNone
};

constexpr KeyForms Forms[] = {
    {0x4800, 0x4800, 0x8D00, 0x9800}, // Up
    {0x5000, 0x5000, 0x9100, 0xA000}, // Down
    {0x4D00, 0x4D00, 0x7400, 0x9D00}, // Right
    {0x4B00, 0x4B00, 0x7300, 0x9B00}, // Left
    {0x4700, 0x4700, 0x7700, 0x9700}, // Home
    {0x4F00, 0x4F00, 0x7500, 0x9F00}, // End
    {0x4900, 0x4900, 0x8400, 0x9900}, // PgUp
    {0x5100, 0x5100, 0x7600, 0xA100}, // PgDn
    {0x5200, 0x5200, 0x9200, 0xA200}, // Ins
    {0x5300, 0x5300, 0x9300, 0xA300}, // Del
    {0x3B00, 0x5400, 0x5E00, 0x6800}, // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900}, {0x3D00, 0x5600, 0x6000, 0x6A00},
    {0x3E00, 0x5700, 0x6100, 0x6B00}, {0x3F00, 0x5800, 0x6200, 0x6C00},
    {0x4000, 0x5900, 0x6300, 0x6D00}, {0x4100, 0x5A00, 0x6400, 0x6E00},
    {0x4200, 0x5B00, 0x6500, 0x6F00}, {0x4300, 0x5C00, 0x6600, 0x7000},
    {0x4400, 0x5D00, 0x6700, 0x7100}, // F10
    {0x8500, 0x8700, 0x8900, 0x8B00}, // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00}, // F12
};

// The BIOS gives Alt first, then Ctrl, then Shift.
uint16_t WithMods(Special k, int mods) {
    const KeyForms& f = Forms[k];
    if (mods & ModAlt) return f.alt;
    if (mods & ModCtrl) return f.ctrl;
    if (mods & ModShift) return f.shift;
    return f.plain;
}

// `CSI n ~` numbers every terminal agrees on.
struct TildeKey {
    uint8_t n;
    Special key;
};
constexpr TildeKey TildeKeys[] = {
    {1, KHome}, {2, KIns}, {3, KDel}, {4, KEnd}, {5, KPgUp}, {6, KPgDn},
    {7, KHome}, {8, KEnd}, {11, KF1}, {12, KF2}, {13, KF3},  {14, KF4},
    {15, KF5},  {17, KF6}, {18, KF7}, {19, KF8}, {20, KF9},  {21, KF10},
};

// 23 and up are where terminals part. xterm and its kind send F11 and F12
// as 23 and 24 and Shift-F1 as `CSI 1;2P`; rxvt, and the Linux console with
// the kernel's keymap, send Shift-F1..F10 as the strings of F11..F20, which
// are 23..34 (so F11 and Shift-F1 cannot be told apart there); kbd's keymap
// gives Shift-F1..F10 the strings of F13..F22 instead, 25 and up. A number
// a family does not list is no key: read on the wrong family it could be a
// command the user never gave.
struct FamilyTildeKey {
    TermFamily family;
    uint8_t n;
    Special key;
    bool shifted;
};
constexpr FamilyTildeKey FamilyTildeKeys[] = {
    {TermFamily::Xterm, 23, KF11, false},    {TermFamily::Xterm, 24, KF12, false},
    {TermFamily::Rxvt, 23, KF1, true},       {TermFamily::Rxvt, 24, KF2, true},
    {TermFamily::Rxvt, 25, KF3, true},       {TermFamily::Rxvt, 26, KF4, true},
    {TermFamily::Rxvt, 28, KF5, true},       {TermFamily::Rxvt, 29, KF6, true},
    {TermFamily::Rxvt, 31, KF7, true},       {TermFamily::Rxvt, 32, KF8, true},
    {TermFamily::Rxvt, 33, KF9, true},       {TermFamily::Rxvt, 34, KF10, true},
    {TermFamily::Linux, 23, KF1, true},      {TermFamily::Linux, 24, KF2, true},
    {TermFamily::Linux, 25, KF3, true},      {TermFamily::Linux, 26, KF4, true},
    {TermFamily::Linux, 28, KF5, true},      {TermFamily::Linux, 29, KF6, true},
    {TermFamily::Linux, 31, KF7, true},      {TermFamily::Linux, 32, KF8, true},
    {TermFamily::Linux, 33, KF9, true},      {TermFamily::Linux, 34, KF10, true},
    {TermFamily::LinuxKbd, 23, KF11, false}, {TermFamily::LinuxKbd, 24, KF12, false},
    {TermFamily::LinuxKbd, 25, KF1, true},   {TermFamily::LinuxKbd, 26, KF2, true},
    {TermFamily::LinuxKbd, 28, KF3, true},   {TermFamily::LinuxKbd, 29, KF4, true},
    {TermFamily::LinuxKbd, 31, KF5, true},   {TermFamily::LinuxKbd, 32, KF6, true},
    {TermFamily::LinuxKbd, 33, KF7, true},   {TermFamily::LinuxKbd, 34, KF8, true},
};

// The key of `CSI n ~` (n, modifiers) on a family; KNone when it has none.
// rxvt says Shift with `$`: on a number that already means a shifted key
// (`CSI 23$`) that is Shift-F11 or Shift-F12.
Special TildeKeyOf(uint32_t n, TermFamily family, int& mods) {
    for (const auto& t : TildeKeys)
        if (t.n == n) return t.key;
    for (const auto& t : FamilyTildeKeys) {
        if (t.family != family || t.n != n) continue;
        if (!t.shifted) return t.key;
        if (mods & ModShift) return t.key == KF1 ? KF11 : t.key == KF2 ? KF12 : KNone;
        mods |= ModShift;
        return t.key;
    }
    return KNone;
}

// Keys of the CSI-u keypad (kitty's private-use codes 57399..57427), read
// as the main keyboard's keys: a Special, or a character.
struct KeypadKey {
    uint32_t code;
    Special key;
    char ch;
};
constexpr KeypadKey KeypadKeys[] = {
    {57399, KNone, '0'}, {57400, KNone, '1'}, {57401, KNone, '2'}, {57402, KNone, '3'},
    {57403, KNone, '4'}, {57404, KNone, '5'}, {57405, KNone, '6'}, {57406, KNone, '7'},
    {57407, KNone, '8'}, {57408, KNone, '9'}, {57409, KNone, '.'}, {57410, KNone, '/'},
    {57411, KNone, '*'}, {57412, KNone, '-'}, {57413, KNone, '+'}, {57414, KNone, '\r'},
    {57415, KNone, '='}, {57416, KNone, ','}, {57417, KLeft, 0},   {57418, KRight, 0},
    {57419, KUp, 0},     {57420, KDown, 0},   {57421, KPgUp, 0},   {57422, KPgDn, 0},
    {57423, KHome, 0},   {57424, KEnd, 0},    {57425, KIns, 0},    {57426, KDel, 0},
};

// Final bytes of `CSI 1;m X` and `ESC O X`.
Special LetterKey(char c) {
    switch (c) {
    case 'A':
        return KUp;
    case 'B':
        return KDown;
    case 'C':
        return KRight;
    case 'D':
        return KLeft;
    case 'H':
        return KHome;
    case 'F':
        return KEnd;
    case 'P':
        return KF1;
    case 'Q':
        return KF2;
    case 'R':
        return KF3;
    case 'S':
        return KF4;
    default:
        return KNone;
    }
}

DecodeResult KeyOf(uint16_t key, size_t used) {
    DecodeResult r;
    r.kind = Decoded::Key;
    r.key = key;
    r.used = used;
    return r;
}

DecodeResult Drop(size_t used) {
    DecodeResult r;
    r.kind = Decoded::Dropped;
    r.used = used;
    return r;
}

DecodeResult More() {
    return DecodeResult{};
}

// A lone control byte.
uint16_t ControlKey(uint8_t b) {
    switch (b) {
    case 0x00:
        return 0x0300; // Ctrl-@ (Ctrl-2)
    case 0x08:
        return KeyBackspace; // terminals set to send ^H for Backspace
    case 0x09:
        return KeyTab;
    case 0x0A:
        return KeyCtrlJ;
    case 0x0D:
        return KeyEnter;
    case 0x1B:
        return KeyEsc;
    case 0x1C:
        return 0x2B1C;
    case 0x1D:
        return 0x1B1D;
    case 0x1E:
        return 0x071E;
    case 0x1F:
        return 0x0C1F;
    case 0x7F:
        return KeyBackspace;
    default:
        return CtrlKey(char('A' + b - 1));
    }
}

// Alt with a byte typed after it (meta sends Esc).
uint16_t AltByte(uint8_t b) {
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) return AltKey(char(b));
    if (b >= '1' && b <= '9') return uint16_t((0x78 + b - '1') << 8);
    switch (b) {
    case '0':
        return 0x8100;
    case '-':
        return 0x8200;
    case '=':
        return 0x8300;
    case '[':
        return 0x1A00;
    case ']':
        return 0x1B00;
    case ';':
        return 0x2700;
    case '\'':
        return 0x2800;
    case '`':
        return 0x2900;
    case '\\':
        return 0x2B00;
    case ',':
        return 0x3300;
    case '.':
        return 0x3400;
    case '/':
        return 0x3500;
    case ' ':
        return 0x3920;
    case 0x7F:
    case 0x08:
        return 0x0E00;
    case 0x0D:
        return 0x1C00;
    case 0x09:
        return 0xA500;
    case 0x1B:
        return 0x0100;
    default:
        return 0;
    }
}

// A key reported by its Unicode code and modifiers (CSI-u, modifyOtherKeys).
uint16_t CodeKey(uint32_t code, int mods) {
    for (const auto& k : KeypadKeys) {
        if (k.code != code) continue;
        return k.key != KNone ? WithMods(k.key, mods) : CodeKey(uint8_t(k.ch), mods);
    }
    bool alt = mods & ModAlt, ctrl = mods & ModCtrl, shift = mods & ModShift;
    switch (code) {
    case 13:
        return alt ? 0x1C00 : ctrl ? KeyCtrlEnter : KeyEnter;
    case 27:
        return alt ? 0x0100 : KeyEsc;
    case 9:
        return alt ? 0xA500 : ctrl ? 0x9400 : shift ? KeyShiftTab : KeyTab;
    case 8:
    case 127:
        return alt ? 0x0E00 : ctrl ? 0x0E7F : KeyBackspace;
    case 32:
        return 0x3920;
    default:
        break;
    }
    if (code >= 0x20 && code < 0x7F) {
        char c = char(code);
        if (alt) return AltByte(uint8_t(c >= 'A' && c <= 'Z' ? c + 32 : c));
        if (ctrl) {
            if (LetterScan(c)) return CtrlKey(c);
            switch (c) {
            case '2':
            case '@':
                return 0x0300;
            case '6':
            case '^':
                return 0x071E;
            case '[':
                return 0x1A1B;
            case ']':
                return 0x1B1D;
            case '\\':
                return 0x2B1C;
            case '-':
            case '_':
                return 0x0C1F;
            default:
                return 0;
            }
        }
        if (shift && c >= 'a' && c <= 'z') c = char(c - 32);
        return CharKey(uint8_t(c));
    }
    if (alt || ctrl) return 0;
    uint8_t b = UnicodeToCp437(char32_t(code));
    return b ? CharKey(b) : 0;
}

struct Params {
    int n = 0;
    uint32_t v[8] = {};
    char prefix = 0; // '<', '?', '>' or '=' before the numbers
};

// Parses the parameter bytes of a CSI sequence (first number of each
// ';'-separated field; ':' sub-fields are alternates and ignored).
bool ParseParams(std::string_view p, Params& out) {
    size_t i = 0;
    if (!p.empty() && (p[0] == '<' || p[0] == '?' || p[0] == '>' || p[0] == '=')) {
        out.prefix = p[0];
        i = 1;
    }
    if (i == p.size()) return true;
    out.n = 1;
    bool sub = false;
    for (; i < p.size(); ++i) {
        char c = p[i];
        if (c >= '0' && c <= '9') {
            if (!sub) {
                uint32_t& x = out.v[out.n - 1];
                if (x > 1000000) return false;
                x = x * 10 + uint32_t(c - '0');
            }
        } else if (c == ';') {
            if (out.n == 8) return false;
            ++out.n;
            sub = false;
        } else if (c == ':') {
            sub = true;
        } else {
            return false;
        }
    }
    return true;
}

int ModsOf(const Params& p, int index) {
    if (p.n <= index || p.v[index] == 0) return 0;
    return int(p.v[index] - 1) & 7;
}

DecodeResult MouseOf(MouseReport m, size_t used) {
    DecodeResult r;
    r.kind = Decoded::Mouse;
    r.mouse = m;
    r.used = used;
    return r;
}

constexpr uint8_t ButtonBit[3] = {1, 4, 2}; // report order: left, middle, right

// An xterm mouse report: button byte b, 1-based cell. Only the three
// buttons and the vertical wheel are the program's; the horizontal wheel
// (66, 67) and the extra buttons (128 and up: back, forward) are no input.
DecodeResult MouseReportOf(uint32_t b, int x, int y, bool release, size_t used) {
    MouseReport m;
    m.column = x;
    m.row = y;
    if (b & 128) {
        if (!(b & 32)) return Drop(used);
        b &= ~uint32_t(128 | 64 | 3);
        b |= 3; // motion with an extra button held: the position only
    }
    if (b & 64) {
        if (release || (b & 32) || (b & 3) > 1) return Drop(used);
        m.action = (b & 1) ? MouseAction::WheelDown : MouseAction::WheelUp;
        return MouseOf(m, used);
    }
    if (b & 32) {
        m.action = MouseAction::Motion;
    } else if (release || (b & 3) == 3) {
        m.action = MouseAction::Release;
        m.button = (b & 3) == 3 ? 0 : ButtonBit[b & 3];
    } else {
        m.action = MouseAction::Press;
        m.button = ButtonBit[b & 3];
    }
    return MouseOf(m, used);
}

// Pre: "\x1B[M" has been read; `s` starts after it.
// The old X10 mouse report (three bytes, each 32 more than its value), sent
// by terminals without SGR coordinates and by the Linux console under gpm.
// The Linux console's Macro key sends the same three bytes alone: with the
// mouse off, or when what follows cannot be a report, they are that key,
// which means nothing here, and the bytes after it are left to be read.
DecodeResult ParseX10Mouse(std::string_view s, bool final, const InputDialect& d) {
    const size_t head = 3;
    if (!d.mouseOn) return Drop(head);
    for (size_t i = 0; i < 3; ++i) {
        if (i == s.size()) return final ? Drop(head) : More();
        if (uint8_t(s[i]) < 32) return Drop(head);
    }
    return MouseReportOf(uint8_t(s[0]) - 32u, uint8_t(s[1]) - 32, uint8_t(s[2]) - 32, false,
                         head + 3);
}

// Pre: "\x1B[" has been read; `s` starts after it.
DecodeResult ParseCSI(std::string_view s, bool final, const InputDialect& d) {
    const size_t head = 2;
    // Linux console F1..F5: ESC [ [ A..E.
    if (!s.empty() && s[0] == '[') {
        if (s.size() < 2) return final ? Drop(head + s.size()) : More();
        if (s[1] >= 'A' && s[1] <= 'E') return KeyOf(Forms[KF1 + (s[1] - 'A')].plain, head + 2);
        return Drop(head + 2);
    }
    if (!s.empty() && s[0] == 'M') return ParseX10Mouse(s.substr(1), final, d);
    size_t i = 0;
    while (i < s.size() && uint8_t(s[i]) >= 0x30 && uint8_t(s[i]) <= 0x3F)
        ++i;
    size_t paramsEnd = i;
    // rxvt's shifted keys end in `$` (`CSI 7$` is Shift-Home): after a bare
    // number it is the final byte, not an intermediate waiting for one.
    bool rxvtShift = i < s.size() && s[i] == '$' && i > 0 && s[0] >= '0' && s[0] <= '9' &&
                     s.substr(0, i).find(';') == std::string_view::npos;
    if (!rxvtShift) {
        while (i < s.size() && uint8_t(s[i]) >= 0x20 && uint8_t(s[i]) <= 0x2F)
            ++i;
    }
    if (i > 40) return Drop(head + i);
    if (i == s.size()) return final ? Drop(head + i) : More();
    uint8_t fin = uint8_t(s[i]);
    size_t used = head + i + 1;
    if (!rxvtShift && (fin < 0x40 || fin > 0x7E))
        return Drop(head + i);             // broken: keep the stray byte
    if (i != paramsEnd) return Drop(used); // intermediates: not a key
    Params p;
    if (!ParseParams(s.substr(0, paramsEnd), p)) return Drop(used);

    if (p.prefix == '<') {
        if ((fin != 'M' && fin != 'm') || p.n != 3) return Drop(used);
        return MouseReportOf(p.v[0], int(p.v[1]), int(p.v[2]), fin == 'm', used);
    }
    if (p.prefix) return Drop(used); // answers to queries, private reports

    switch (fin) {
    case '~':
    case '$':
    case '^':
    case '@': {
        if (p.n == 0) return Drop(used);
        if (fin == '~' && p.n == 1 && (p.v[0] == 200 || p.v[0] == 201)) {
            DecodeResult r;
            r.kind = p.v[0] == 200 ? Decoded::PasteStart : Decoded::PasteEnd;
            r.used = used;
            return r;
        }
        if (p.v[0] == 27) { // modifyOtherKeys: CSI 27;m;code ~
            if (fin != '~' || p.n < 3) return Drop(used);
            uint16_t k = CodeKey(p.v[2], ModsOf(p, 1));
            return k ? KeyOf(k, used) : Drop(used);
        }
        int mods = ModsOf(p, 1);
        // rxvt says Shift, Ctrl and both with the final byte.
        if (fin == '$') mods |= ModShift;
        if (fin == '^') mods |= ModCtrl;
        if (fin == '@') mods |= ModShift | ModCtrl;
        Special k = TildeKeyOf(p.v[0], d.family, mods);
        return k == KNone ? Drop(used) : KeyOf(WithMods(k, mods), used);
    }
    case 'u': {
        if (p.n == 0) return Drop(used);
        uint16_t k = CodeKey(p.v[0], ModsOf(p, 1));
        return k ? KeyOf(k, used) : Drop(used);
    }
    case 'Z':
        return KeyOf(KeyShiftTab, used);
    case 'a':
    case 'b':
    case 'c':
    case 'd':
        // rxvt's shifted arrows; the BIOS gives Shift-arrow as the arrow.
        if (p.n != 0) return Drop(used);
        return KeyOf(Forms[LetterKey(char(fin - 32))].shift, used);
    case 'P':
        // The Linux console's Pause key. With the keyboard protocol on, kitty
        // sends F1 so; no other terminal sends it bare.
        if (p.n == 0 && d.family != TermFamily::Xterm) return Drop(used);
        break;
    default:
        break;
    }
    Special k = LetterKey(char(fin));
    if (k == KNone) return Drop(used);
    if (p.n > 2 || (p.n >= 1 && p.v[0] > 1)) return Drop(used); // e.g. cursor reports
    return KeyOf(WithMods(k, ModsOf(p, 1)), used);
}

// Pre: "\x1BO" has been read; `s` starts after it.
// xterm in application cursor mode, and F1..F4 everywhere; some terminals
// put a modifier digit before the final byte (ESC O 2 P). rxvt sends the
// Ctrl-arrows as ESC O a..d.
DecodeResult ParseSS3(std::string_view s, bool final) {
    const size_t head = 2;
    size_t i = 0;
    int mods = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        mods = mods * 10 + (s[i] - '0');
        if (++i > 3) return Drop(head + i);
    }
    if (i == s.size()) {
        // ESC O alone at the timeout was Alt-O.
        if (!final) return More();
        return s.empty() ? KeyOf(AltKey('O'), head) : Drop(head + i);
    }
    size_t used = head + i + 1;
    if (s[i] == 'M') return KeyOf(KeyEnter, used);
    if (s[i] >= 'a' && s[i] <= 'd' && i == 0)
        return KeyOf(Forms[LetterKey(char(s[i] - 32))].ctrl, used);
    Special k = LetterKey(s[i]);
    if (k == KNone) return Drop(used);
    return KeyOf(WithMods(k, mods > 1 ? (mods - 1) & 7 : 0), used);
}

// UTF-8 text: one character back to code page 437.
DecodeResult ParseUtf8(std::string_view s, bool final) {
    uint8_t b = uint8_t(s[0]);
    size_t len = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (len == 0 || b >= 0xF8) return Drop(1);
    for (size_t i = 1; i < len; ++i) {
        if (i == s.size()) return final ? Drop(i) : More();
        if ((uint8_t(s[i]) & 0xC0) != 0x80) return Drop(i);
    }
    char32_t c = b & (0x7F >> len);
    for (size_t i = 1; i < len; ++i)
        c = (c << 6) | (uint8_t(s[i]) & 0x3F);
    uint8_t pc = UnicodeToCp437(c);
    return KeyOf(pc ? CharKey(pc) : 0, len);
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

} // namespace

TermFamily FamilyOf(std::string_view term, int da2Kind, LinuxKeymap keymap) {
    // A Linux virtual console answers for its keymap itself, whatever TERM
    // says; its strings are then known exactly.
    switch (keymap) {
    case LinuxKeymap::Kernel:
        return TermFamily::Linux;
    case LinuxKeymap::Kbd:
        return TermFamily::LinuxKbd;
    case LinuxKeymap::Other:
        return TermFamily::LinuxOther;
    case LinuxKeymap::NotAConsole:
        break;
    }
    // urxvt answers 85 ('U'), rxvt 82 ('R'), also when TERM was set to an
    // xterm name for the sake of other programs.
    constexpr int Urxvt = 85, OldRxvt = 82;
    if (da2Kind == Urxvt || da2Kind == OldRxvt) return TermFamily::Rxvt;
    if (StartsWith(term, "linux")) return TermFamily::LinuxOther;
    if (StartsWith(term, "rxvt") || StartsWith(term, "urxvt"))
        return da2Kind < 0 ? TermFamily::Rxvt : TermFamily::Unknown;
    for (std::string_view x : {"xterm", "vte", "gnome", "kitty", "foot", "alacritty", "tmux",
                               "screen", "konsole", "wezterm", "st-", "contour", "ghostty"})
        if (StartsWith(term, x)) return TermFamily::Xterm;
    if (term == "st") return TermFamily::Xterm;
    return TermFamily::Unknown;
}

uint8_t LetterScan(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 32);
    if (letter < 'A' || letter > 'Z') return 0;
    return PrintableScan[letter - 0x20];
}

uint16_t CtrlKey(char letter) {
    uint8_t scan = LetterScan(letter);
    if (!scan) return 0;
    char up = letter >= 'a' ? char(letter - 32) : letter;
    return uint16_t(scan << 8 | (up - 'A' + 1));
}

uint16_t AltKey(char letter) {
    return uint16_t(LetterScan(letter) << 8);
}

uint16_t CharKey(uint8_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return uint16_t(PrintableScan[ch - 0x20] << 8 | ch);
    return ch; // typed through Alt and the numeric keypad: scan code 0
}

DecodeResult DecodeInput(std::string_view bytes, bool final, const InputDialect& dialect) {
    if (bytes.empty()) return More();
    uint8_t b = uint8_t(bytes[0]);
    if (b == 0x1B) {
        if (bytes.size() == 1) return final ? KeyOf(KeyEsc, 1) : More();
        uint8_t c = uint8_t(bytes[1]);
        if (c == '[') return ParseCSI(bytes.substr(2), final, dialect);
        if (c == 'O') return ParseSS3(bytes.substr(2), final);
        if (c == 0x1B) {
            // rxvt sends Alt with a sequence as Esc before it.
            if (bytes.size() == 2) return final ? KeyOf(KeyEsc, 1) : More();
            uint8_t d = uint8_t(bytes[2]);
            if (d == '[' || d == 'O') {
                DecodeResult r = DecodeInput(bytes.substr(1), final, dialect);
                if (r.kind == Decoded::Key) {
                    for (const auto& f : Forms) {
                        if (r.key == f.plain || r.key == f.shift || r.key == f.ctrl) {
                            r.key = f.alt;
                            break;
                        }
                    }
                }
                if (r.kind != Decoded::NeedMore) ++r.used;
                return r;
            }
            return KeyOf(KeyEsc, 1);
        }
        uint16_t k = AltByte(c);
        if (k) return KeyOf(k, 2);
        if (c >= 0x80) {
            // Alt with a character outside ASCII: no PC key, and not Esc
            // either (that would quit or cancel).
            DecodeResult r = ParseUtf8(bytes.substr(1), final);
            if (r.kind == Decoded::NeedMore) return r;
            return Drop(1 + r.used);
        }
        return Drop(2);
    }
    if (b < 0x20 || b == 0x7F) return KeyOf(ControlKey(b), 1);
    if (b < 0x80) return KeyOf(CharKey(b), 1);
    return ParseUtf8(bytes, final);
}

void KeyReader::Feed(std::string_view bytes, uint64_t nowMs) {
    if (bytes.empty()) return;
    buffer_.append(bytes);
    lastByteMs_ = nowMs;
}

DecodeResult KeyReader::Next(uint64_t nowMs) {
    while (!buffer_.empty()) {
        bool final = nowMs >= lastByteMs_ + EscTimeoutMs;
        DecodeResult r = DecodeInput(buffer_, final, dialect_);
        if (r.kind == Decoded::NeedMore) return r;
        buffer_.erase(0, r.used);
        if (r.kind != Decoded::Dropped) return r;
    }
    return DecodeResult{};
}

int KeyReader::MsUntilTimeout(uint64_t nowMs) const {
    if (buffer_.empty()) return -1;
    uint64_t due = lastByteMs_ + EscTimeoutMs;
    return nowMs >= due ? 0 : int(due - nowMs);
}

} // namespace con
