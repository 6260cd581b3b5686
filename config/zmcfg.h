// ZMCFG, the configurator: the rules behind its questions, menus and colour
// dialog (pure functions, tested on their own) and the program's entry.
// Private to config/ and its tests; the rest of the suite uses defaults.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/defaults.h"
#include "platform/console/keycodes.h"

namespace zmcfg {

// ---- Command line --------------------------------------------------------

struct Switches {
    bool mono = false; // "/M"
    // The mode questions to ask before the menu, in the order asked.
    std::vector<config::Mode> questions;
};

// Each argument is compared whole, in upper case; others are ignored.
// "/EGA", "/VGA" and "/CGA" each ask the screen-lines question once, so
// "/EGA /VGA" asks it twice. "/ALL" stands for "/NOVICE /EGA /I /MOUSE
// /LIST /SWAP"; a switch given twice counts once.
Switches ParseSwitches(const std::vector<std::string>& args);

// ---- Mode questions ------------------------------------------------------

struct ModeTexts {
    std::string_view questionWhenOn;
    std::string_view questionWhenOff;
    std::string_view nowOn;
    std::string_view nowOff;
};
const ModeTexts& TextsOf(config::Mode m);

// The name typed at the not-found prompt as the target name: ".EXE" added
// when it has no point, then upper case.
std::string TargetNameFromAnswer(std::string_view answer);

// ---- Defaults menu -------------------------------------------------------

constexpr int MenuCount = 8;
enum MenuItem {
    ItemSort = 1,
    ItemMask,
    ItemArchiver,
    ItemSnow,
    ItemDirect,
    ItemQexit,
    ItemColours,
    ItemExit
};

// Up and Down: the next item, wrapping between 1 and `count`.
int MoveSelection(int item, int delta, int count);

uint16_t NextSort(uint16_t sort);             // 0..4, from 4 (or beyond) back to 0
uint8_t NextArchiver(uint8_t code);           // 0, 1, 2, 4, 7 and back to 0
std::string_view SortText(uint16_t sort);     // "" beyond 4
std::string_view ArchiverLabel(uint8_t code); // "" for codes not offered
std::string_view ArchiverSummary(uint8_t code);

// " Label......... " as the menu shows it: 24 columns from column 5.
std::string MenuLabelCell(int item);
// The value after " = " (empty for Colors and Exit).
std::string MenuValue(int item, const config::Defaults& d);
std::string_view YesNo(bool on); // "Yes" or "No "

// A typed mask: cut to 12 characters, "*.*" when empty.
std::string MaskFromAnswer(std::string_view answer);

// ---- Colours -------------------------------------------------------------

constexpr int ColourItemCount = 11;
constexpr int RestoreItem = 11;

struct ColourItem {
    std::string_view label;
    int entry; // 1..12 of the colour table; 0 for "restore"
};
const ColourItem& ColourItemOf(int item); // 1..11

// " Label       ... " for the colour submenu: 52 columns from column 5.
std::string ColourLabelCell(int item);

// The table entry (1..24) an item edits: the monochrome half on a display
// in BIOS video mode 7.
int EditedEntry(int item, bool videoMode7);

// A cell of the 128-colour grid: background 0..7 across, foreground 0..15 down.
struct GridCell {
    int background = 0;
    int foreground = 0;
};
GridCell CellOf(uint8_t value);
uint8_t ValueOf(GridCell c);
// Arrow keys (scan codes 0x48 up, 0x50 down, 0x4B left, 0x4D right) move the
// cell, wrapping at the edges; other keys leave it.
GridCell MoveCell(GridCell c, uint8_t scan);
// Screen position of a cell's three columns and of its frame.
inline int CellColumn(int background) {
    return 3 * background + 4;
}
inline int CellRow(int foreground) {
    return foreground + 3;
}

// ---- Keys ----------------------------------------------------------------

using con::scancode::ScanDown;
using con::scancode::ScanLeft;
using con::scancode::ScanRight;
using con::scancode::ScanUp;

// ---- The program ---------------------------------------------------------

// Runs ZMCFG with its arguments on the console; returns the exit code.
int Run(const std::vector<std::string>& args);

// The screen's text from the top down to the cursor's row, each row without
// its trailing blanks, one line each: what stays for the shell to show.
std::string ScreenText();

} // namespace zmcfg
