// The commands the main loop runs inline on the active pane: directories
// (make, remove, show in a pane, parent), attributes, time stamps, the file
// mask, rename, the volume label, and the move. Each starts by making the
// active directory current and re-reads what it changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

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
// Forgets drive `drive`'s directory-list file and marks an in-memory tree of
// that drive out of date.
void InvalidateTree(char drive);
// Called by InvalidateTree with the drive; the tree installs it.
extern void (*treeOutOfDate)(char drive);

} // namespace core
