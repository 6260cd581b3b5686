// ZELMAR's application core: the start state, start-up and shutdown, the
// main loop that turns keys and clicks into commands, and the commands it
// runs inline. The program entry (core/main.cpp) only opens the terminal and
// calls ZelmarMain; tests run ZelmarMain, or StartUp and MainLoop, against
// the headless console on temporary drives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/defaults.h"
#include "platform/console/console.h"
#include "platform/counted.h"

namespace core {

// ---- Start state -------------------------------------------------------------

struct StartState {
    Counted<80> startDir; // drive and directory at start, as DOS reported it
    // Text mode at start, as the screen layer names it: 3 colour, 7 mono,
    // plus 256 (the 8x8 font) when 43/50 lines were showing.
    uint16_t startMode = 3;
    Counted<80> workDir = "<NONE>"; // "<NONE>" when none was named
};
extern StartState start;

// The program's in-memory copy of its defaults block. Start-up takes it from
// the program file and may change it (LST when no ZMLIST is found); the file
// itself is never written.
extern config::Defaults defaults;

// Text mode constants of the screen layer.
constexpr uint16_t ModeColour = 3;
constexpr uint16_t ModeMono = 7;
constexpr uint16_t ModeFont8x8 = 256;

// ---- Command line (pure) ---------------------------------------------------------

struct CommandLine {
    // Directory arguments of positions 1 and 2, upper-cased, a lone drive
    // letter completed to "D:\"; empty when that position is a switch or
    // absent.
    std::string left, right;
    bool maskGiven = false;
    Counted<12> mask; // what followed "/M=", first 12 characters
};
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// ZMPATH.CFG's first line: up to the first line end, at most 80 characters.
std::string FirstLine(std::string_view fileText);

// ---- Start-up, run, shutdown -------------------------------------------------------

// What the program leaves behind on the given-back terminal once it ends.
struct Outcome {
    int exitCode = 0;
    std::string message; // written after the screen is restored (DOS output)
    uint8_t messageAttr = 0x07;
};

// Start-up up to the first display (the DOS layer is already initialised).
// False when the program must end at once; `outcome` then says how.
bool StartUp(const std::vector<std::string>& args, const config::Defaults& fromFile,
             Outcome& outcome);
// Start-up, the main loop and shutdown on `console`; returns the exit code.
int ZelmarMain(const std::vector<std::string>& args, con::Console& console,
               const config::Defaults& fromFile, Outcome& outcome);
// Back to the start text mode, a cleared screen and the normal cursor.
void Shutdown();

// Starts (or restarts) the mouse: masks, events, pointer on the active pane.
// Also run after every child program and after a change of the row count.
void SetupMouse();

// The free memory shown on the first help line.
int64_t FreeMemory();

// ---- Main loop -------------------------------------------------------------------

// One input as the loop sees it: an upper-cased character, or 0 and a PC
// scan code (a space as `code` when `key` is a character).
struct KeyPair {
    uint8_t key = 0;
    uint8_t code = 0;
    friend bool operator==(const KeyPair&, const KeyPair&) = default;
};
KeyPair PairOf(uint16_t keyWord);

// Runs until a confirmed quit; the right directory is current on return.
void MainLoop();

// Item 1..11 of the bottom menu. True when it was a confirmed quit.
bool RunMenuItem(int item);

// The drive check: makes the active pane's directory current, or shows
// "Selected drive/directory does not respond..." and answers false.
bool DriveCheck();

// Shows a directory in a pane: F3 (61), F4 (62), Alt-F3 (106), Alt-F4 (107).
void ShowDirectory(uint8_t code);

// ---- Commands built elsewhere ------------------------------------------------------
// The dispatch reaches every command of the other subsystems through these,
// all defined in core/commands.cpp. Those whose subsystem is not built yet do
// nothing there; plugging one in means calling its subsystem from its body.

void MakeSubdirectory();                // F1
void RemoveSubdirectory();              // F2
void SetAttributeCommand(uint8_t code); // Shift-F1 .. Shift-F6
void SetTimeStampCommand();             // Shift-F9
void NewFileMaskCommand();              // Shift-F10
void TagDuplicatesCommand();            // Alt-T
void CopyToNewNameCommand();            // Alt-C
bool CopyCommand();                     // item 2; true when it ran (other side re-read)
void MultiDiskFill();                   // item 2 onto a diskette that is too small
void MoveCommand();                     // item 3
bool DeleteCommand();                   // item 4; true when it ran (active side re-read)
void RenameCommand();                   // item 6
void ExecCommand();                     // item 7
void PickCommand();                     // item 8
void LinkMenu();                        // item 9
void VolumeCommand();                   // item 10
void LinkAction(char letter);           // "S" view, "F" find
bool PullDownMenu(KeyPair& pair);       // "/": false when nothing was chosen
uint8_t HelpScreens();                  // "H": the key that ended the help
bool ArchiveZoom(KeyPair& pair);        // Enter on an archive
bool ArchiveMenu(KeyPair& pair);        // Ctrl-A, Ctrl-Z, Ctrl-J, Ctrl-L
void BackupTagged();                    // Ctrl-B
void DosPromptLine();                   // Ctrl-E
void DosShell();                        // Ctrl-S
void XcopyCommand();                    // Ctrl-X
void PrinterMenu();                     // Ctrl-P

// The commands above that were asked for while their subsystem is missing,
// by name, in order (the attribute code or link letter after a space).
extern std::vector<std::string> unbuiltCalls;

} // namespace core

// ---- Pane operations defined in panes/navigation.cpp ------------------------------
// Declared here until the panes header carries them (they use nothing of
// the core, so they can move there as they are).
namespace panes {

// Moves the highlight to the next file whose name (extension under the
// extension key) starts with `letter`, moving on to later letters.
void GotoLetter(char letter, bool withBar);
// A left press on a scroll bar column: follows the thumb while the button is
// down; answers the PgUp/PgDn scan code for a click above/below it, else 0.
uint8_t DragScrollBar();
// A left click turned into the loop's pair (key, code): a character and a
// space, or 0 and a scan code; code 0 = nothing. Other keys come back
// unchanged (0 and their scan code).
std::pair<uint8_t, uint8_t> MouseOnScreen(uint16_t keyWord, int column, int row);

// The two standard messages of a change of directory.
void NotRespondingMessage(); // with the tone
void AlreadyDisplayedMessage();
// "New Drive/Dir: " for a side (ask), or the re-read of its own directory.
void ChangePaneDirectory(int side, bool ask);

} // namespace panes
