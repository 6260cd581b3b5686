// File operations of ZELMAR on the active pane: copying (the set, the Copy
// command, the copy to a new name), deleting (the Delete command with its
// questions for marked files and the write-protection test on diskettes),
// backup, the multi-disk fill, the printer menu and duplicate tagging.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "panes/panes.h"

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

// ---- Backup, the multi-disk fill, the printer menu and duplicate tagging ----

// ---- Backup (Ctrl-B) ---------------------------------------------------------

// Copies the tagged files of the active pane into the other pane's directory,
// skipping those whose namesake there is as new or newer.
void BackupCommand();
// True when the other pane lists an entry with the name and extension of
// entry `i` of the active pane dated at the same minute or later.
bool TargetIsNewer(int i);

// ---- Multi-disk fill -----------------------------------------------------------

// The Copy item's decision: true when the active pane's tagged files look too
// big for the diskette in the other pane's drive, so the fill is offered.
// Pre: the active pane has entries.
bool FillOffered();
// Offers to fill several diskettes with the tagged files of the active pane
// (a refusal runs the ordinary Copy command), fills them pass by pass and
// lets the user choose which files stay tagged.
void FillCommand();
// The Copy item of the main loop: the fill when it is offered, else Copy.
// Keeps the inverted order of the panes when invertSort is set.
void CopyItem();

// ---- Printer (Ctrl-P) ------------------------------------------------------------

// Tests the printer on LPT1, then sends a form feed, sets or cancels
// skip-over-perforation, or prints the active pane's directory listing.
void PrinterMenu();

// One line of the printed directory listing, without its line end.
std::string ListingLine(std::string_view name, std::string_view ext, std::string_view sizeText,
                        std::string_view dateText, std::string_view timeText);
// What a size text adds to the listing's total: its number once the leading
// spaces are gone, 0 for the directory text or anything else not a number.
int64_t ListingSize(std::string_view sizeText);

// ---- Duplicates (Alt-T) ----------------------------------------------------------

// Tags the files found in both panes: all of them, or only the newer copy of
// each pair that differs in date or time.
void TagDuplicates();

// When an entry was last written, to the minute (what the pane shows), as
// backup and duplicate tagging compare entries: the DOS date word, then hour
// and minute. The full year counts, so 2000 is later than 1999.
uint32_t MinuteStamp(const panes::FileEntry& e);

} // namespace fileops
