// Archive utilities of ZELMAR: the archive submenu that drives the archiver
// programs installed on the machine by command line (add, extract, view,
// test), and the zoom view that lists an archive's members from the listing
// an archiver printed, lets the user tag them and lists, extracts or deletes
// the tagged ones by running the archiver again.
//
// No archive format is read here. What is fixed is the command lines built
// and the listing layouts the reader accepts; both are pure functions below,
// the screens and runs around them use the panes and the screen primitives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/keycodes.h"
#include "platform/counted.h"

namespace archive {

// ---- Archiver families -------------------------------------------------------

// The archiver family of one archive command.
enum Kind : int {
    KindArcx = 0,   // Varno's ARCA / ARCE / ARCV
    KindPkarc = 1,  // PKARC / PKXARC
    KindPkpak = 2,  // PKPAK / PKUNPAK
    KindPkzip = 3,  // PKZIP / PKUNZIP
    KindPak = 4,    // NoGate PAK
    KindLha = 5,    // LHA, or LHARC when LHA.EXE is not found
    KindArj = 6,    // ARJ
    KindSeaArc = 7, // SEA's ARC
};

// Command keys that choose a family (the main loop's key characters).
using con::keychar::KeyCtrlA;
using con::keychar::KeyCtrlJ;
using con::keychar::KeyCtrlL;
using con::keychar::KeyCtrlZ;

// The kind for an archive command: the ALTARC code, then the current file's
// extension (blanks ignored) or the command key, each later rule winning:
// ZIP or Ctrl-Z -> 3, PAK -> 4, LZH or Ctrl-L -> 5, ARJ or Ctrl-J -> 6.
int ChooseKind(int altarc, std::string_view ext, uint8_t commandKey);

// Operations of the submenu.
enum class Op { Extract, View, Add, Test, Scan };

// The prefix a command line starts with (trailing blanks included).
// `lha`: kind 5 uses the LHA names, otherwise the LHARC names.
std::string_view Prefix(int kind, Op op, bool lha);
// "Vesk ARJ:", "Ornuk LHA:" ... and the note line under the submenu.
std::string_view MenuLabel(int kind, bool lha);
std::string_view NoteLine(int kind);
// "ARJ command line: " ... and "ARJ Filename: " ...
std::string_view CommandLineLabel(int kind);
std::string_view FilenameLabel(int kind);

// Prefixes of the zoom view's operations.
enum class ZoomOp { List, Extract, Delete };
std::string_view ZoomPrefix(int kind, ZoomOp op, bool lha);

// ---- Command lines (pure) -------------------------------------------------------

// The directory text of a pane path: a trailing "\" added, except at the
// root of a diskette drive ("A:").
std::string DirectoryText(std::string_view panePath);
// The destination offered by "extract all": the pane's directory, with a
// trailing "\" for LZH archives, "\*.*" for kind 7.
std::string ExtractAllDestination(int kind, std::string_view ext, std::string_view panePath);
// The zoom listing's file name for the work directory ("<NONE>" when none)
// and the start directory; empty when it must go to the current directory
// of a diskette start drive (the caller checks its free space).
std::string TempListingName(std::string_view workDir, std::string_view startDir);
// The directory an added-to archive lies in, from the name typed.
std::string ArchiveDirectory(std::string_view typedName, std::string_view directoryText);

// Runs of a command that takes names on its line: `base` followed by each
// name and a blank; a run is cut whenever the line grows beyond `limit`
// characters (the name that made it grow stays in it), and `suffix` is
// appended to every run.
std::vector<std::string> Batches(std::string_view base, const std::vector<std::string>& names,
                                 size_t limit, std::string_view suffix = "");

// ---- Zoom list (pure) ----------------------------------------------------------

constexpr int MaxZoomItems = 400;

// One member of the zoom list.
struct ZoomItem {
    Counted<60> text; // the member line as cut from the listing
    uint8_t tagged = 0;
    // The member's whole name where the cut text cannot carry it (ARJ's
    // long names on a line of their own, long ZIP names); empty otherwise.
    std::string longName;
    // The size shown in the tagged total; hasSize false when the size field
    // is empty or not a number.
    int32_t size = 0;
    bool hasSize = false;
};

struct Listing {
    bool scanError = false; // the header was never found, or nothing follows it
    std::vector<ZoomItem> items;
};

// Reads an archiver's listing by its family's header marker, end condition
// and columns; at most MaxZoomItems items. A ^Z ends the text, as in DOS.
Listing ReadListing(int kind, std::string_view text);

// The size field of an item text: characters 13 to 22, trimmed, as a 32-bit
// decimal number. False when empty or not a number.
bool SizeField(std::string_view text, int32_t& size);

// The member's name for a command line (first 12 characters, blanks
// removed at the end; kind 4 joins name and extension with a point) or for
// a list file (the whole text when it holds a "/").
std::string CommandName(int kind, const ZoomItem& item);
std::string ListFileName(const ZoomItem& item);

// ---- Program wiring -------------------------------------------------------------

// What the archive commands take from the rest of the program. Start-up
// fills it; the shipped values stand until then.
struct Setup {
    int altarc = 7;                   // the archiver code after "ALTARC="
    bool lst = false;                 // the LST setting (LIST rather than ZMLIST)
    std::string startDir = "C:\\";    // where the archivers run
    std::string workDir = "<NONE>";   // where the zoom listing goes
    bool startTall = false;           // the start text mode had 43/50 lines
    std::function<void()> setupMouse; // run after every child program
};
extern Setup setup;

// Runs a DOS command line through the command interpreter; the platform's
// plain call unless a test records the lines.
extern std::function<int(std::string_view)> runCommandLine;

enum class Mode { Submenu, Zoom };

// The archive command for the active pane's current file: the submenu
// (after Ctrl-A, Ctrl-Z, Ctrl-L or Ctrl-J; the caller has made the active
// directory current), or the zoom straight away (Enter on an archive).
// Returns false when the screen and the mouse must be set up again.
bool ArchiveCommand(uint8_t commandKey, Mode mode);

} // namespace archive
