// Key and scan codes of the PC keyboard and the mouse driver's buttons,
// named once for every program.
#pragma once

#include <cstdint>

namespace con {

// ---- Key words -----------------------------------------------------------
// A key is a BIOS pair: character in the low byte, scan code in the high
// byte (character 0 for an extended key). Mouse buttons come as key words
// with a zero low byte.

constexpr uint16_t KeyEnter = 0x1C0D;
constexpr uint16_t KeyCtrlEnter = 0x1C0A;
constexpr uint16_t KeyCtrlJ = 0x240A;
constexpr uint16_t KeyEsc = 0x011B;
constexpr uint16_t KeyTab = 0x0F09;
constexpr uint16_t KeyShiftTab = 0x0F00;
constexpr uint16_t KeyBackspace = 0x0E08;
constexpr uint16_t KeyUp = 0x4800;
constexpr uint16_t KeyDown = 0x5000;
constexpr uint16_t KeyLeft = 0x4B00;
constexpr uint16_t KeyRight = 0x4D00;
constexpr uint16_t KeyHome = 0x4700;
constexpr uint16_t KeyEnd = 0x4F00;
constexpr uint16_t KeyPgUp = 0x4900;
constexpr uint16_t KeyPgDn = 0x5100;
constexpr uint16_t KeyIns = 0x5200;
constexpr uint16_t KeyDel = 0x5300;
constexpr uint16_t KeyCtrlHome = 0x7700;
constexpr uint16_t KeyCtrlEnd = 0x7500;
constexpr uint16_t KeyCtrlPgUp = 0x8400;
constexpr uint16_t KeyCtrlPgDn = 0x7600;
constexpr uint16_t KeyCtrlLeft = 0x7300;
constexpr uint16_t KeyCtrlRight = 0x7400;
// F1..F10 (n = 1..10) alone and with Shift, Ctrl and Alt.
constexpr uint16_t KeyF(int n) {
    return uint16_t((0x3A + n) << 8);
}
constexpr uint16_t KeyShiftF(int n) {
    return uint16_t((0x53 + n) << 8);
}
constexpr uint16_t KeyCtrlF(int n) {
    return uint16_t((0x5D + n) << 8);
}
constexpr uint16_t KeyAltF(int n) {
    return uint16_t((0x67 + n) << 8);
}

constexpr uint16_t MouseLeft = 0xEF00;
constexpr uint16_t MouseRight = 0xEE00;
constexpr uint16_t MouseCentre = 0xEC00;

// ---- Scan codes ----------------------------------------------------------
// The high byte of an extended key's pair (its character is 0), as the
// programs compare them once a key is split into character and scan code.

namespace scancode {
constexpr uint8_t ScanShiftTab = 0x0F;
constexpr uint8_t ScanAltR = 0x13;
constexpr uint8_t ScanAltT = 0x14;
constexpr uint8_t ScanAltI = 0x17;
constexpr uint8_t ScanAltS = 0x1F;
constexpr uint8_t ScanAltX = 0x2D;
constexpr uint8_t ScanAltC = 0x2E;
constexpr uint8_t ScanF1 = 0x3B;
constexpr uint8_t ScanF2 = 0x3C;
constexpr uint8_t ScanF3 = 0x3D;
constexpr uint8_t ScanF4 = 0x3E;
constexpr uint8_t ScanF5 = 0x3F;
constexpr uint8_t ScanF6 = 0x40;
constexpr uint8_t ScanF7 = 0x41;
constexpr uint8_t ScanF8 = 0x42;
constexpr uint8_t ScanF9 = 0x43;
constexpr uint8_t ScanF10 = 0x44;
constexpr uint8_t ScanHome = 0x47;
constexpr uint8_t ScanUp = 0x48;
constexpr uint8_t ScanPgUp = 0x49;
constexpr uint8_t ScanLeft = 0x4B;
constexpr uint8_t ScanRight = 0x4D;
constexpr uint8_t ScanEnd = 0x4F;
constexpr uint8_t ScanDown = 0x50;
constexpr uint8_t ScanPgDn = 0x51;
constexpr uint8_t ScanIns = 0x52;
constexpr uint8_t ScanDel = 0x53;
constexpr uint8_t ScanShiftF1 = 0x54;
constexpr uint8_t ScanShiftF6 = 0x59;
constexpr uint8_t ScanShiftF7 = 0x5A;
constexpr uint8_t ScanShiftF8 = 0x5B;
constexpr uint8_t ScanShiftF9 = 0x5C;
constexpr uint8_t ScanShiftF10 = 0x5D;
constexpr uint8_t ScanAltF3 = 0x6A;
constexpr uint8_t ScanAltF4 = 0x6B;
constexpr uint8_t ScanCtrlEnd = 0x75;
constexpr uint8_t ScanCtrlHome = 0x77;
} // namespace scancode

// ---- Key characters ------------------------------------------------------
// The low byte of a pair for the control keys, as the programs compare them
// once a key is split into character and scan code.

namespace keychar {
constexpr uint8_t KeyCtrlA = 1;
constexpr uint8_t KeyCtrlB = 2;
constexpr uint8_t KeyCtrlD = 4;
constexpr uint8_t KeyCtrlE = 5;
constexpr uint8_t KeyTab = 9;
constexpr uint8_t KeyCtrlJ = 10;
constexpr uint8_t KeyCtrlL = 12;
constexpr uint8_t KeyEnter = 13;
constexpr uint8_t KeyShiftTab = 15; // the main loop's own: Shift-Tab's scan code as a key
constexpr uint8_t KeyCtrlP = 16;
constexpr uint8_t KeyCtrlQ = 17;
constexpr uint8_t KeyCtrlR = 18;
constexpr uint8_t KeyCtrlS = 19;
constexpr uint8_t KeyCtrlX = 24;
constexpr uint8_t KeyCtrlZ = 26;
constexpr uint8_t KeyEsc = 27;
} // namespace keychar

} // namespace con
