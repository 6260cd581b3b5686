// The two panes of ZELMAR: the file entry record, the per-side state, the view
// state both sides share, and the operations that read, order and draw them.
// Everything else in the program reaches the lists through this header.
//
// Rows on screen are relative to the prompt row, which the screen primitives
// keep (scr::promptRow: screen rows minus 1, so 24, 42 or 49). Call it R:
// list rows are 3 to R - 2, the status row R - 1, the bottom menu R + 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/counted.h"
#include "platform/dos/dos.h"

namespace panes {

// A pane lists at most MaxShown entries (directories are added without that
// check, up to the SlotCount slots).
constexpr int MaxShown = 1200;
constexpr int SlotCount = 1210;

// Sort keys (ViewState::sortKey).
enum : int16_t { Unsorted = 0, ByName = 1, ByExtension = 2, BySize = 3, ByDate = 4 };

// One directory entry. The texts are built once, when the directory is read,
// at their exact widths: the sort keys are made of them, so the padding is
// part of the order.
struct FileEntry {
    Counted<8> name;     // before the first ".", space-padded; ".." is "PARENT" in quotes
    Counted<3> ext;      // after the first ".", cut to 3, space-padded
    Counted<8> sizeText; // right-justified; 9 digits keep the first 8; " <DIR>  "
    int32_t size = 0;
    Counted<6> dateText; // MMDDYY
    Counted<5> timeText; // "HH:MM", hour with a leading space below 10
    uint32_t stamp = 0;  // DOS date in the high word, time in the low word
    Counted<1> kind;     // "0" directory, "1" file: directories sort first
    uint8_t tagged = 0;
    uint8_t done = 0;    // set by the multi-disk fill for a copied entry
    Counted<4> attrText; // 0xF9 archive, R, H, S, space-padded
    uint8_t attr = 0;
};

// One side. Entries are owned here and only here: each slot holds its own
// record; sorting and reversing move the slots, never the records.
struct Pane {
    Counted<80> path;  // "C:\UTIL", root "C:\"; an empty right path = not in use
    Counted<12> label; // volume label without trailing spaces, or "<NONE>"
    std::array<std::unique_ptr<FileEntry>, SlotCount + 1> entries; // 1-based
    int32_t count = 0;
    // 64 bits: a large disk's free space is more than a 32-bit count of K.
    int64_t totalK = 0;  // bytes of every matching file (beyond capacity too) div 1000
    int64_t taggedK = 0; // bytes of the tagged entries div 1000
    int64_t freeK = 0;   // free bytes of the drive at the last read div 1000
    int16_t top = 0;
    int16_t bottom = 0;
    int16_t tagCount = 0;
    int16_t cursor = 0;
    // How many times ReadPane filled this side: lets a caller tell whether
    // a command it ran re-read the list.
    int32_t reads = 0;

    FileEntry& operator[](int i) { return *entries[i]; }
    const FileEntry& operator[](int i) const { return *entries[i]; }
    // Releases entries 1 to count; count becomes 0.
    void Release();
};

// Shared by both sides.
struct ViewState {
    int16_t activeSide = 1;
    int16_t sortKey = ByName;
    uint8_t invertSort = 0;
    uint8_t sizeDateDescending = 0;
    Counted<12> fileMask = "*.*";
    uint8_t noviceMode = 0;
    int16_t menuItem = 1;
};

// What the panes take from the program's defaults block. Start-up fills it
// from the block; it starts with the shipped values.
struct Settings {
    Counted<11> keyLetters = "UCMDTREPLVQ";
    std::array<Counted<9>, 11> menuWords{"UnTagAll", "Copy", "Move", "Delete", "TagAll", "Rename",
                                         "Exec",     "Pick", "Link", "Volume", "Quit"};
    std::array<Counted<77>, 11> helpTexts{
        "Clear all tagged files.  (Press \"/\" for menu, \"H\" for help)   ",
        "Copy current or tagged files from active directory.",
        "Move current or tagged files from active directory.",
        "Delete current or tagged files from active directory.",
        "Tag ALL files for mass copy or delete.",
        "Rename current file (or subdirectory if DOS 3x).",
        "Run current file, then return to Zelmar.",
        "Display directory tree to select directory to be shown.",
        "List (or print, if DOS 3x) current file / Editor, PAGEMINT & SEEKIT links.",
        "Write new or different volume label to disk.",
        "End Zelmar session and return to DOS.",
    };
    Counted<8> dirText = " <DIR>  ";
    Counted<6> version = "3.2B1"; // a leading "M" marks a configured copy
    // Initial view state (SORT=, MASK=, NOVICE=, INV=).
    int16_t sortKey = ByName;
    Counted<12> fileMask = "*.*";
    bool novice = false;
    bool sizeDateDescending = false;
    // Free memory of the program in bytes, shown on item 1's help line;
    // wired by start-up (nullptr shows 0).
    int64_t (*freeMemory)() = nullptr;
};

// ---- Program-wide state ----------------------------------------------------

extern std::array<Pane, 3> pane; // 1 = left, 2 = right; index 0 unused
extern ViewState view;
extern Settings settings;

// Both panes empty (right path too, left path kept as given), the view state
// from `settings`: the start-up state.
void ResetPanes();

inline int OtherSide() {
    return 3 - view.activeSide;
}
inline Pane& ActivePane() {
    return pane[view.activeSide];
}
inline Pane& OtherPane() {
    return pane[OtherSide()];
}
// First screen column of a side's texts: 2 or 42.
inline int PaneColumn(int side) {
    return side == 2 ? 42 : 2;
}

// ---- Entries (pure) --------------------------------------------------------

std::string SizeText(int32_t size);  // 8 wide; longer numbers keep their first 8
std::string DateText(uint16_t date); // MMDDYY
std::string TimeText(uint16_t time); // "HH:MM", " 9:05"
std::string AttrText(uint8_t attr);  // 4 wide
// Fills every field of `e` from a search record (tagged and done cleared).
// The name "." gives false and is not listed; ".." becomes "PARENT" in quotes.
bool BuildEntry(const dos::SearchRec& rec, FileEntry& e);
// The list row text: 38 characters, the diamond first when tagged.
std::string RowText(const FileEntry& e);

// name "." ext of an entry of the active pane, spaces and a final "." removed.
std::string EntryFileName(int index);
// The path with a "\" appended unless it ends in one (at most 80 characters).
std::string WithBackslash(std::string_view path);
// True when the tagged entries of the active pane do NOT fit on the other
// pane's drive (files of the same name there count as space, as the copy
// replaces them).
bool TaggedFitOnOtherSide();
// Makes the directory (and its drive) current; a final "\" is dropped unless
// the path is a root. True when DOS accepted it.
bool ChangeDirectory(std::string_view path);

// ---- Order (pure) ------------------------------------------------------------

using SortKeyText = Counted<23>;
// The composite key of an entry under sort key 1 to 4.
SortKeyText SortKeyOf(const FileEntry& e, int key);
// The label of a key in the "Sorting" message: "File Name", "Extension", ...
std::string_view SortLabel(int key);
// Non-recursive quicksort of entries first..last of a pane under `key`,
// moving slots only.
void SortEntries(Pane& p, int first, int last, int key);
// Exchanges two slots of a side.
void Swap(int side, int i, int j);
// Reverses the file part of a pane; the leading directories keep their order.
void ReverseFileOrder(Pane& p);
// The order arrow: 0x18 (descending) or 0x19.
char OrderArrow();

// ---- Reading -------------------------------------------------------------------

// Reads the current directory of drive `drive` into pane `side` (the caller
// has made the directory current and set activeSide). Leaves cursor = 1 and
// the header and status line drawn; the list itself is left to the caller.
void ReadPane(char drive, int side);
// Appends one search record to the pane `side` (ReadPane's helper).
void AddEntry(int side, const dos::SearchRec& rec);
// Sets the active pane's label from the drive's volume label.
void ReadVolumeLabel(char drive);
// Re-reads the inactive pane, its highlight position kept on the same file.
void RereadOtherSide();

// ---- Sorting and reversing with their display ----------------------------

// Sorts entries first..last of `side` by view.sortKey with the progress
// message; redraws the bottom menu and header; descending size/date reverses.
void SortPane(int side, int first, int last);
// Reverses the file part of the active pane, keeps the highlight on the same
// file, redraws the list and shows the order arrow.
void ReverseFiles();

// ---- Display -------------------------------------------------------------------

void DrawFrame();
void DrawPaneHeader(int side);
void UpdateTagTotals(int side);
void DrawList(int first, int last);
void DrawCursor();
void ClearCursor();
void DrawScrollBar();
void DrawBottomMenu(int item);
void SignOnPanel();
void RefreshScreen();
// The status text of a side, "dir:    5K  tag:    1K   left:123456K", never
// wider than the pane: a figure of more than six digits goes to the next
// unit (M, G, T...: steps of 1000), and the gaps narrow for wide figures.
std::string StatusText(const Pane& p);
// One figure of it: right-justified in 5, then its unit.
std::string StatusFigure(int64_t k);
// Moves the highlight to the entry with that name and ext (the last entry
// when none has them) and redraws the list around it.
void LocateEntry(std::string_view name, std::string_view ext, bool withBar);

// ---- Navigation, mouse and changing directory --------------------------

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

// ---- Operation prompts: the current-or-tagged question, the destination,
// one-file copies, changing a pane's directory, the volume label, and the
// two standard drive messages ---------------------------------------------

// Set to 1 by CopyOneFile when a write failed and the file was given up.
extern uint8_t copyFailed;
// Set to 1 by CopyOneFile when the destination is the source itself under
// another name (a link, another drive over the same directory).
extern uint8_t copyOntoItself;
// Set by the multi-disk fill while it runs: a failed write asks nothing.
extern uint8_t fillMode;
// Set to 1 when the scope question was left with Esc.
extern uint8_t scopeCancelled;

// The buffer CopyOneFile moves a file through.
constexpr size_t CopyBufferSize = 64512;

// The verb of the scope question for a menu item or command code
// ("To copy", "To hide", ...); empty for codes without one.
std::string_view ScopeVerb(int menuItem);

// Asks current or tagged for the operation named by view.menuItem. True for
// the current file, false for the tagged files; sets scopeCancelled.
bool ConfirmScope();

// Asks for a destination directory on the bottom row. Answers its full path
// (which also becomes the other pane's path, read at its next re-read), or
// "" when nothing was typed or the directory does not respond.
std::string AskDestination();

// Copies the file `source` to `destination` (DOS paths). 1 on success, -1
// on failure; a partial copy is never left behind, and an existing
// destination keeps its data until the copy is complete. A failed write asks
// whether to insert a new disk and starts the file again on Yes; on No (or
// in fill mode) copyFailed is set.
int CopyOneFile(std::string_view source, std::string_view destination);

// With `ask`: "New Drive/Dir: " and that directory shown in pane `side`.
// Without: pane `side` re-read from its own path, its current file kept.
void ChangePaneDirectory(int side, bool ask);

// Reads drive `drive`'s label and offers to write a new one.
void EditVolumeLabel(char drive);

// "Selected drive/directory does not respond..." after a beep.
void ShowDriveNotResponding();
// "Selected directory already displayed...".
void ShowAlreadyDisplayed();

// Removes every character outside the DOS name set of a volume label and
// keeps at most 11 (the text is upper-cased first).
std::string CleanLabel(std::string_view text);

// Allocation of entry records; a test may replace it to refuse records.
// Returns nullptr when no memory is left.
extern std::unique_ptr<FileEntry> (*allocateEntry)();

} // namespace panes
