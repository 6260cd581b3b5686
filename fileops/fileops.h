// File operations of ZELMAR on the active pane: copying (the set, the Copy
// command, the copy to a new name) and deleting (the Delete command with its
// questions for marked files and the write-protection test on diskettes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fileops {

// Which entries a command acts on when the caller has already decided.
enum class Scope { Ask, Current, Tagged };

struct CopyResult {
    bool copied = false;     // every file of the chosen set was copied
    bool currentOnly = true; // the set was the current entry (else the tagged ones)
};

// Copies the current entry (`currentOnly`) or every tagged entry of the
// active pane from directory `source` into directory `target`, carrying each
// file's date, time and attributes (plus archive) over to its copy, then
// re-reads the other pane. True when every file of the set was copied.
bool CopySet(std::string_view source, std::string_view target, bool currentOnly);

// The Copy command on the active pane: scope, destination, confirmation.
CopyResult CopyCommand();

// Alt-C: copies the current file to a new name in the same directory.
void CopyToNewName();

// The Delete command on the active pane. `scope` other than Ask takes the
// current or tagged entries without the scope question (the move's
// copy-then-delete passes on what it copied).
void DeleteCommand(Scope scope = Scope::Ask);

// Asks once more for a file marked read-only, hidden or system (twice for
// a system file). True to go on deleting it.
bool ConfirmMarkedFile(uint8_t attr, std::string_view fileName);

// which 1: "... File not deleted!", 2: "... File not renamed!".
void ShowWriteProtected(int which);

// Runs a DOS command line through the plain command-interpreter call; tests
// may replace it to see the line instead of running it.
extern int (*runCommandLine)(std::string_view line);

} // namespace fileops
