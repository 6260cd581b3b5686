// The file utilities beside the copy engine: backup of newer files, the
// multi-disk fill, the printer submenu and duplicate tagging. The main loop
// reaches them through these calls; each acts on the two panes as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "panes/panes.h"

namespace fileops {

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
