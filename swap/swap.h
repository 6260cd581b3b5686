// The swapping executor of ZELMAR and the plain command-interpreter call.
//
// SwapExec writes the program's swappable state to a disk file (the memory
// file), releases it, runs the command interpreter, reads the state back,
// checks it and deletes the file, so that the child gets the memory. On
// Linux there are no memory blocks or interrupt vectors to juggle: what the
// program holds in bulk (both pane lists, the saved screens, and whatever a
// subsystem registers, such as the tree table or the zoom list) is what
// goes to disk and is freed while the child runs. The interface, the result
// codes, the memory file's name and place, the free-space check, the
// restoring of the current directory, video mode and mouse, the insert-disk
// prompt and the fatal end are those of the DOS program.
//
// Every child runs through the plain call (PlainCall), which hands a DOS
// line to the command interpreter of the DOS layer. Nothing here ever builds
// a host shell line: that layer is the safety boundary.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/command.h"

namespace swap {

// ---- Result codes of SwapExec ----------------------------------------------
// 0: the interpreter ran. 1 to 18 otherwise are DOS loader codes of the
// child's start (2: interpreter missing at run time). Codes 7, 13, 14 and 18
// belong to the DOS memory chain, vectors and handle table and never arise
// here; they are named so the table of codes stays whole.
enum : int {
    SwapRan = 0,
    ErrNoInterpreter = 6, // COMSPEC names a file that does not exist
    ErrChainBroken = 7,
    ErrNoRoom = 10,       // no location has room for the memory file
    ErrInvalidDrive = 11, // a location names a drive that does not exist
    ErrWriteFile = 12,    // the memory file could not be written (it is deleted)
    ErrVector = 13,
    ErrHandleTable = 14,
    ErrLocationLong = 15,   // a location is longer than 64 characters
    ErrLocationExists = 16, // a location names a file that exists
    ErrTooManyBlocks = 18,
    ErrNoMemory = 19, // not enough memory to run the interpreter
};

// Longest command handed to the interpreter: the DOS command tail held
// "/c ", the command and a carriage return in 127 bytes.
constexpr std::size_t MaxCommand = 123;
// Longest entry of the location list.
constexpr std::size_t MaxLocation = 64;
// The memory file is written and read in pieces of at most this size.
constexpr std::size_t PieceSize = 64512;

// Runs `command` (empty: an interactive interpreter) through the command
// interpreter with the program's swappable state on disk.
// `locations`: places for the memory file, ";"-separated, each a directory
// or a file name (a relative one is relative to its drive's current
// directory); empty means the current directory of the current drive.
// `kilobytes`: how much to free; 0 frees everything that can go.
// Returns 0 when the interpreter ran, whatever the child did; any other
// value means it did not run and the caller may fall back to PlainCall.
int SwapExec(std::string_view locations, uint16_t kilobytes, std::string_view command);

// After the child, make the drive and directory current again that were
// current at the call.
void SetRestoreDirectory(bool on);
// Offer a replaced vector to the resident vector service first. The flag is
// kept for the callers' sake; with no vectors to replace it changes nothing.
void SetUseResidentService(bool on);

// ---- What is swapped ------------------------------------------------------------

// One part of the program's state that lives in the memory file while a
// child runs. `save` appends its bytes to `out`; `release` frees what it
// holds; `restore` rebuilds it from exactly the bytes saved and answers
// false when they do not make sense. A part with nothing to save appends
// nothing.
struct Swappable {
    std::string name;
    std::function<void(std::string& out)> save;
    std::function<void()> release;
    std::function<bool(std::string_view in)> restore;
};

// Adds a part after those already known (the memory file holds them in this
// order; both pane lists and the saved screens are known from the start).
// Returns a handle for RemoveSwappable. Adding a part under a name that is
// already known replaces that part.
int AddSwappable(Swappable part);
void RemoveSwappable(int handle);

// The saved form of the two built-in kinds of state, also used by tests.
void SavePaneList(int side, std::string& out);
bool RestorePaneList(int side, std::string_view in);

// ---- The plain call ---------------------------------------------------------------

// Runs a DOS command line through the command interpreter and gives back 0
// or the DOS loader code. The terminal is handed over around the child
// unless a frame (HoldTerminal) has already done so.
int PlainCall(std::string_view dosLine);

// Options for every child run here. Tests point the child's standard
// streams at files; the program leaves them empty (the terminal).
extern dos::RunOptions childOptions;

// Installs the DOS layer's child hooks: before a child the console gives
// the terminal back, after it the console takes it again, unless a frame
// holds the terminal given back. Idempotent; start-up calls it once, the
// calls here make sure of it.
void InstallChildHooks();

// What a child finds on the given-back terminal.
enum class ChildScreen {
    AsItIs,  // whatever the terminal showed last
    Cleared, // a clear screen with the cursor home, as the DOS frame leaves it
};

// While one of these exists, the terminal stays given back across children
// (a frame that waits for a key after its child, on the child's output).
class HoldTerminal {
public:
    // `screen` applies when this hold is the one that gives the terminal back.
    explicit HoldTerminal(ChildScreen screen = ChildScreen::AsItIs);
    ~HoldTerminal();
    HoldTerminal(const HoldTerminal&) = delete;
    HoldTerminal& operator=(const HoldTerminal&) = delete;
};

// ---- The fatal end --------------------------------------------------------------

// Called when the memory file cannot be read back, after the message has
// been written; ends the process with `code`. Tests replace it.
extern void (*fatalExit)(int code);

// ---- Rules (pure) -------------------------------------------------------------------

// The generated memory file name: the seconds-and-hundredths word, then the
// hours-and-minutes word, as eight capital hexadecimal digits.
std::string MemoryFileName(int hour, int minute, int second, int hundredths);
// The command as the interpreter receives it: up to the first NUL or
// carriage return, line feeds left out, at most MaxCommand characters.
std::string CommandForTail(std::string_view command);
// CRC-32 (the common reflected polynomial 0xEDB88320) of a byte string.
uint32_t Crc32(std::string_view bytes);

} // namespace swap
