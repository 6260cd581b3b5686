// The dialogs the file operations share on the two bottom rows: the
// current-or-tagged question, the destination path, the copy of one file with
// its disk-write-error question, the change of a pane's drive and directory,
// the volume label, and the two standard drive messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace panes {

// Set to 1 by CopyOneFile when a write failed and the file was given up.
extern uint8_t copyFailed;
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
// on failure; a partial copy is never left behind. A failed write asks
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

} // namespace panes
