// The directory tree of a drive and the help pages of ZELMAR.
//
// The tree table lives from one Pick to the next and is stored per drive in a
// list file (ZMPATH.FIL, or ZMPATHx.FIL in the work directory), so a drive is
// scanned only once: later Picks reuse the table in memory or read the list
// file. Making or removing a directory marks the table out of date
// (InvalidateTree); the user's Clear forces a new scan.
//
// Both the tree screen and the help pages are drawn in the side panel: the
// half of the screen the active pane does not use.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/counted.h"
#include "screen/screen.h"

namespace tree {

// ---- The tree table ------------------------------------------------------

// The root and 254 directories.
constexpr int MaxEntries = 255;
// Columns 1 to 8 of an entry hold the line characters, one per level; the
// full path follows from column 9.
constexpr int LineColumns = 8;
constexpr int MaxPathLength = 64 - LineColumns;

// The line characters of the PC character set.
constexpr char Bar = '\xB3';    // │
constexpr char Branch = '\xC3'; // ├
constexpr char Last = '\xC0';   // └
constexpr char Dash = '\xC4';   // ─

using TreeEntry = Counted<64>;

struct TreeTable {
    int16_t treeCount = 0; // 0 when no tree is in memory
    int16_t treeDepth = 0; // deepest level the last scan reached (1 = the root's level)
    std::array<std::unique_ptr<TreeEntry>, MaxEntries + 1> entries; // 1-based; 1 is the root

    TreeEntry& operator[](int i) { return *entries[size_t(i)]; }
    const TreeEntry& operator[](int i) const { return *entries[size_t(i)]; }
    // Releases every entry; treeCount becomes 0.
    void Release();
};

extern TreeTable table;
// Set when the table in memory must not be reused (a directory was made or
// removed on its drive); cleared by every ShowTree.
extern uint8_t treeStale;

// The table as bytes and back, for the swapping executor, which puts it on
// disk while a child program runs. RestoreTable answers false (and leaves
// the table empty) when the bytes are not a table SaveTable wrote.
void SaveTable(std::string& out);
bool RestoreTable(std::string_view in);

// Allocation of tree entries; a test may replace it to refuse entries.
// Returns nullptr when no memory is left.
extern std::unique_ptr<TreeEntry> (*allocateTreeEntry)();

// ---- Pure rules ------------------------------------------------------------

// The path of an entry (column 9 to the end).
std::string_view EntryPath(const TreeEntry& e);
// Number of backslashes in the path: 1 for the root and its directories.
int Level(const TreeEntry& e);

struct TreeLineText {
    std::string prefix; // three characters per level
    std::string name;   // after the last backslash, at most 12 characters
};
// The display prefix and the directory name of an entry.
TreeLineText TreeLine(const TreeEntry& e);
// The row text of entry i for the screen and the printer (without padding):
// the root as " " + its path, every other entry as " " + prefix + name.
std::string TreeRowText(int i);

// Puts entries 2 to treeCount in tree order (every directory directly
// before its own subdirectories, each parent's directories in name order).
// Expects the scanned form, backslashes held as the character 8, and turns
// them back into backslashes.
void SortTree();
// Sets columns 1 to 8 of entries 2 to treeCount from the levels.
void SetLineChars();

// ---- Scanning and the list file --------------------------------------------

// Appends the directories below `path` ("C:" for the root) depth first, in
// the order DOS returns them, at depth `depth`. False when the first search
// fails with anything but "no more files".
bool ScanLevel(std::string_view path, int depth);
// A fresh scan of drive `d` into the table: root entry, ScanLevel, sort and
// line characters. False when the drive could not be searched (the table
// then holds the root alone).
bool ScanDrive(char d);

// The list file of drive `d` (the screen layer names it for ForgetTreeFile).
inline std::string ListFileName(char d) {
    return scr::TreeFileName(d);
}
// Reads the list file of drive `d` into the (empty) table, each line cut to
// 64 characters. False when there is no such file.
bool ReadListFile(char d);
// Writes the table to the list file of drive `d`. DOS result code.
int WriteListFile(char d);

// Deletes the list file of the drive and marks the table in memory out of
// date when it is of that drive. Called after a directory is made or removed.
void InvalidateTree(char driveLetter);
// The second half alone: marks the table out of date when it is of that drive.
void MarkTreeOutOfDate(char driveLetter);

// ---- Screens ---------------------------------------------------------------

// The empty panel on the half of the screen opposite the active pane.
void DrawSidePanel();
// First column of the side panel's text: 2 when the right pane is active, 42
// when the left one is.
int TreeColumn();

// The tree screen for drive `d`: choose a directory to show in the active
// pane, print the tree, or clear it. The caller changes back to the active
// pane's directory afterwards.
void ShowTree(char d);
// Sends the tree to LPT1. False when the printer failed.
bool PrintTree();

// The two help pages. Called with the key that opened them; on return `key`
// holds the key that closed them, upper-cased, for the main loop to act on
// (a lower-case 'h' after Esc, which is no command; 0 for an extended key).
void ShowHelp(uint8_t& key);

} // namespace tree
