// Screen and dialog primitives of ZELMAR: colour slots, text at a place,
// saved screens, the line editor, yes/no questions, timed messages and the
// standard error texts. Every screen of the program is drawn through these.
// Columns and rows are 1-based; the screen is 80 columns wide.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"

namespace scr {

// The twelve colour slots (index 1..12; index 0 unused).
extern std::array<uint8_t, 13> colours;
// Fills the slots from the 24-byte colour table: bytes 1..12 on a colour
// display, 13..24 in BIOS video mode 7.
void SelectColours(const std::array<uint8_t, 24>& table);

// Sticky: set when an edit ended with Esc or a right/centre button.
extern bool editEscaped;
// Set by the prompt-row helpers' callers; screen rows minus 1 (24, 42, 49).
extern int promptRow;
// The work directory ("<NONE>" when none), used by ForgetTreeFile.
extern std::string workDir;
// The prompt row and colour slot n, as every screen's rows and colours are
// named.
inline int R() {
    return promptRow;
}
inline uint8_t Slot(int n) {
    return colours[size_t(n)];
}
// Whether the mouse is in use (set by SetupMouse).
extern bool mouseActive;
// Redraws the bottom menu with item 1 selected; installed by the panes
// layer so that ShowMessage can put the help line back.
extern void (*redrawBottomMenu)();

// ---- Text and colour -----------------------------------------------------

void SetColour(uint8_t attr);
uint8_t CurrentColour();
void WriteAt(int column, int row, uint8_t attr, std::string_view text);
std::string Centre(std::string_view text, int width);
std::string RepeatChar(char c, int n);
void UseNormalColour();
uint8_t VideoMode();
void HideCursor();
void ShowCursor();
void SetVideoEnable(bool on);
void ClearScreen();

// ---- Saved screens -------------------------------------------------------

void SaveScreen();
void RestoreScreen();
// The saved levels as they stand, outermost first, and putting a stack back
// (the swapping executor keeps them on disk while a child program runs).
std::vector<std::vector<con::Cell>> SavedScreens();
void SetSavedScreens(std::vector<std::vector<con::Cell>> levels);

// ---- Input ---------------------------------------------------------------

// Reads one key or mouse button as a BIOS pair (character in the low byte,
// scan code in the high byte; buttons 0xEF00, 0xEE00, 0xEC00).
uint16_t ReadKeyWord();
bool KeyPressed();

struct EditResult {
    std::string text;
    int key = 13;
};
// How an edit begins: a new field (the cursor on its first place, and a
// first printable key replaces the offered text) or one that goes on after
// the caller added to it (the cursor after the text, every key edits it).
enum class EditStart { Fresh, GoOn };
// `terminators` holds the key codes that end the edit (13, 17, 5, 24, 26, 27).
EditResult EditLine(std::string_view text, int maxLength, int column, int row,
                    std::string_view terminators = "\r", EditStart start = EditStart::Fresh);
std::string PromptLine(std::string_view prompt, int maxLength);
bool AskYesNo(bool defaultYes);
void WaitAfterProgram();

// ---- Messages ------------------------------------------------------------

void ClearPromptRow();
void ClearBottomRow();
void ShowMessage(std::string_view text);
void Beep();
void OutOfMemoryBox();
void ShowExecError(int code);
void Delay(int ms);

// ---- Files ---------------------------------------------------------------

bool FileExists(std::string_view name);
void ForgetTreeFile(char driveLetter);
std::string TreeFileName(char driveLetter);

} // namespace scr
