// What the archive commands share among their own files: the state of one
// command and the small screen and file helpers its steps use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"

namespace archive {

// One archive command for the active pane's current file.
struct Command {
    uint8_t key = 0; // the command key (13 for Enter on an archive)
    int kind = KindSeaArc;
    std::string name;        // the current file's full name ("DATA.ARC")
    std::string ext;         // its extension, blanks removed
    std::string directory;   // the directory text ("C:\WORK\", "A:")
    std::string archivePath; // directory text + full name
};

// The list file of the archivers that read names from a file.
constexpr std::string_view ListFile = "ZMZIPLST.$$$";

// LHA.EXE on the path (asked afresh each time, as the names depend on it).
bool LhaPresent();
// A message centred on the prompt row in colour 1, standing 1.5 seconds.
void LongMessage(std::string_view text);
// "Selected drive/directory does not respond..." with its tone.
void NotResponding();
// Runs an archiver line on a cleared child screen. When the archiver, or a
// host program it needs, could not be found (the interpreter's exit code
// 127), its complaint stays on that screen until a key.
int RunOnChildScreen(std::string_view line);
// RunOnChildScreen, then a non-zero result reported, the mouse set up again.
void RunReported(std::string_view line);
// Writes the lines to the list file in the current directory, refusing a
// link planted under its name. False when it could not be written.
bool WriteListFile(const std::vector<std::string>& lines);
void DeleteListFile();
// The active pane read again, the highlight on the archive.
void RereadActive(std::string_view name);
// The host name a file of the current directory has: what a host archiver
// must be given to find it.
std::string HostName(std::string_view dosName);

// The zoom view over a read listing (Part of the zoom scan).
void ZoomView(const Command& cmd, std::vector<ZoomItem>& items);

} // namespace archive
