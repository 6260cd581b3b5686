// Where the main loop hands commands to the other subsystems. Each command
// has one entry here; those whose subsystem is not in the program yet do
// nothing (the loop redraws the menu and the bar around them as usual).
#include <string>
#include <vector>

#include "archive/archive.h"
#include "core/core.h"
#include "fileops/utilities.h"

namespace core {

std::vector<std::string> unbuiltCalls;

namespace {
// Notes which command was asked for, so that the dispatch to it can be
// checked while the command itself is not there.
void Unbuilt(const char* name) {
    unbuiltCalls.emplace_back(name);
}
} // namespace

void TagDuplicatesCommand() {
    fileops::TagDuplicates();
}
void MultiDiskFill() {
    fileops::FillCommand();
}
void ExecCommand() {
    Unbuilt("ExecCommand");
}
void PickCommand() {
    Unbuilt("PickCommand");
}
void LinkMenu() {
    Unbuilt("LinkMenu");
}
void LinkAction(char letter) {
    Unbuilt("LinkAction");
    unbuiltCalls.back() += std::string(" ") + letter;
}
bool PullDownMenu(KeyPair&) {
    Unbuilt("PullDownMenu");
    return false;
}
// As if the help was left with Esc: a lower-case "h", which does nothing.
uint8_t HelpScreens() {
    Unbuilt("HelpScreens");
    return 'h';
}
// As if the zoom had nothing to show: the loop goes on with the pair.
namespace {
// The archive commands take the start state and defaults as they are now.
void ArchiveSetup() {
    archive::setup.altarc = defaults.altarc;
    archive::setup.lst = defaults.lst;
    archive::setup.startDir = start.startDir.str();
    archive::setup.workDir = start.workDir.str();
    archive::setup.startTall = (start.startMode & ModeFont8x8) != 0;
    archive::setup.setupMouse = SetupMouse;
}
} // namespace
bool ArchiveZoom(KeyPair& pair) {
    ArchiveSetup();
    return archive::ArchiveCommand(pair.key, archive::Mode::Zoom);
}
bool ArchiveMenu(KeyPair& pair) {
    ArchiveSetup();
    return archive::ArchiveCommand(pair.key, archive::Mode::Submenu);
}
void BackupTagged() {
    fileops::BackupCommand();
}
void DosPromptLine() {
    Unbuilt("DosPromptLine");
}
void DosShell() {
    Unbuilt("DosShell");
}
void XcopyCommand() {
    Unbuilt("XcopyCommand");
}
void PrinterMenu() {
    fileops::PrinterMenu();
}

} // namespace core
