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
    // After a quit, the host path of the directory the user is left in (the
    // start directory, or the active pane's after Ctrl-Q); empty otherwise.
    std::string leftIn;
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

// A beep, then "Sorry... that feature not available at the ZELMAR Novice user
// level...." on the prompt row for 2 seconds.
void NoviceRefusal();

// The Pick command (bottom-menu item 8): asks for a drive and opens its
// directory tree, which shows the chosen directory in the active pane.
// Defined in core/pick.cpp.
void PickFromTree();

// ---- Inline commands on the active pane ------------------------------------------
// Directories (make, remove, show in a pane, parent), attributes, time
// stamps, the file mask, rename, the volume label, and the move. Each starts
// by making the active directory current and re-reads what it changed.
// Defined in core/directory_commands.cpp and core/move.cpp.

// Command codes (PC scan codes) the main loop hands to these commands.
enum : int {
    CodeF1 = 59,
    CodeF2 = 60,
    CodeF3 = 61,
    CodeF4 = 62,
    CodeShiftF1 = 84, // set archive
    CodeShiftF2 = 85, // clear archive
    CodeShiftF3 = 86, // hide
    CodeShiftF4 = 87, // unhide
    CodeShiftF5 = 88, // protect
    CodeShiftF6 = 89, // unprotect
    CodeShiftF9 = 92, // time stamp
    CodeShiftF10 = 93,
    CodeAltF3 = 106,
    CodeAltF4 = 107,
};

// F1: asks for a name and makes that subdirectory in the active directory.
void MakeSubdirectory();
// F2: removes the highlighted (empty) subdirectory.
void RemoveSubdirectory();
// F3, F4: the highlighted subdirectory (or the parent entry's directory) in
// the left or right pane; Alt-F3, Alt-F4: the active directory's parent.
void ShowDirectory(int code);
// Shift-F1 to Shift-F6 on the current or tagged files.
void AttributeCommand(int code);
// Shift-F9: date and time stamp from the system clock or typed in.
void TimeStampCommand();
// Shift-F10: a new file mask, then the active pane re-read.
void FileMaskCommand();
// Bottom-menu Rename.
void RenameCommand();
// Bottom-menu Volume.
void VolumeCommand();
// Bottom-menu Move: rename into the other pane's directory, or copy then
// delete across drives.
void MoveCommand();

// The attribute a Shift-F1..Shift-F6 command gives a file that had `attr`
// (the hide command differs for the current file and tagged files).
uint8_t NewAttribute(int code, uint8_t attr, bool tagged);
// "HH:MM" and "MM-DD-YY" to packed DOS time and date. False when a part is
// not a number. Two-digit years 80-99 are 19xx, 00-79 are 20xx.
bool PackTyped(std::string_view timeText, std::string_view dateText, uint16_t& time,
               uint16_t& date);
// A typed name upper-cased, with every character outside the DOS name set
// removed.
std::string CleanName(std::string_view text);
// The 8.3 name DOS gives a cleaned name, as its name parser takes a typed
// name apart: at most eight characters before the first point, then at most
// three after it, ending at a further point ("NEW.NAME.TXT" is NEW.NAM).
std::string DosAcceptedName(std::string_view cleaned);
// Forgets drive `drive`'s directory-list file and marks an in-memory tree of
// that drive out of date.
void InvalidateTree(char drive);
// Called by InvalidateTree with the drive; the tree installs it.
extern void (*treeOutOfDate)(char drive);

// ---- Commands built elsewhere ------------------------------------------------------
// The dispatch reaches every command of the other subsystems through these,
// all defined in core/commands.cpp. Those whose subsystem is not built yet do
// nothing there; plugging one in means calling its subsystem from its body.

void TagDuplicatesCommand();      // Alt-T
void ExecCommand();               // item 7
void PickCommand();               // item 8
void LinkMenu();                  // item 9
void LinkAction(char letter);     // "S" view, "F" find
bool PullDownMenu(KeyPair& pair); // "/": false when nothing was chosen
uint8_t HelpScreens();            // "H": the key that ended the help
bool ArchiveZoom(KeyPair& pair);  // Enter on an archive
bool ArchiveMenu(KeyPair& pair);  // Ctrl-A, Ctrl-Z, Ctrl-J, Ctrl-L
void BackupTagged();              // Ctrl-B
void DosPromptLine();             // Ctrl-E
void DosShell();                  // Ctrl-S
void XcopyCommand();              // Ctrl-X
void PrinterMenu();               // Ctrl-P

// The commands above that start other programs, by name, in the order the
// dispatch reached them (the link letter after a space).
extern std::vector<std::string> reachedCommands;

} // namespace core

// ---- Running other programs (core/exec_commands.cpp) ------------------------------
// Exec, the DOS-prompt line (Ctrl-E), the DOS shell (Ctrl-S), XCOPY (Ctrl-X)
// and the Link submenu with its viewer, editor, print spooler, UNDELETE and
// finder. Every child gets a DOS command line run by the command interpreter
// of the DOS layer (through the swapping executor or the plain call); nothing
// here builds a host shell line.

namespace core::exec {

void Exec();                  // item 7, and Enter on an .EXE, .COM or .BAT entry
void DosPromptLine();         // Ctrl-E
void DosShell();              // Ctrl-S (the caller has refused it in novice mode)
void Xcopy();                 // Ctrl-X (the caller has found XCOPY.EXE and a right pane)
void LinkMenu();              // item 9
void LinkAction(char letter); // S, E, P, U or F: the Link action itself

// Runs a line the way Exec, the DOS-prompt line and the shell do: through
// the swapping executor when the SWP default is set (the plain call when it
// refuses), else through the plain call. The result to report.
int RunSwappedOrPlain(std::string_view line);

// The Link submenu's meaning of a left click on its prompt row: the key it
// stands for, or 0 for a column that has none.
char LinkClickKey(int column);

} // namespace core::exec
