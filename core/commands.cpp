// Where the main loop hands commands to the other subsystems. Each command
// has one entry here; those whose subsystem is not in the program yet do
// nothing (the loop redraws the menu and the bar around them as usual).
#include <string>
#include <vector>

#include "core/core.h"
#include "core/exec_commands.h"

namespace core {

std::vector<std::string> unbuiltCalls;

namespace {
// Notes which command was asked for, so that the dispatch to it can be
// checked while the command itself is not there.
void Unbuilt(const char* name) {
    unbuiltCalls.emplace_back(name);
}
// A built command is noted as well, so that the loop's dispatch tests keep
// seeing which command a key reached.
void Reached(const char* name) {
    Unbuilt(name);
}
} // namespace

void MakeSubdirectory() {
    Unbuilt("MakeSubdirectory");
}
void RemoveSubdirectory() {
    Unbuilt("RemoveSubdirectory");
}
void SetAttributeCommand(uint8_t code) {
    Unbuilt("SetAttributeCommand");
    unbuiltCalls.back() += " " + std::to_string(code);
}
void SetTimeStampCommand() {
    Unbuilt("SetTimeStampCommand");
}
void NewFileMaskCommand() {
    Unbuilt("NewFileMaskCommand");
}
void TagDuplicatesCommand() {
    Unbuilt("TagDuplicatesCommand");
}
void CopyToNewNameCommand() {
    Unbuilt("CopyToNewNameCommand");
}
bool CopyCommand() {
    Unbuilt("CopyCommand");
    return false;
}
void MultiDiskFill() {
    Unbuilt("MultiDiskFill");
}
void MoveCommand() {
    Unbuilt("MoveCommand");
}
bool DeleteCommand() {
    Unbuilt("DeleteCommand");
    return false;
}
void RenameCommand() {
    Unbuilt("RenameCommand");
}
void ExecCommand() {
    Reached("ExecCommand");
    exec::Exec();
}
void PickCommand() {
    Unbuilt("PickCommand");
}
void LinkMenu() {
    Reached("LinkMenu");
    exec::LinkMenu();
}
void VolumeCommand() {
    Unbuilt("VolumeCommand");
}
void LinkAction(char letter) {
    Reached("LinkAction");
    unbuiltCalls.back() += std::string(" ") + letter;
    exec::LinkAction(letter);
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
bool ArchiveZoom(KeyPair&) {
    Unbuilt("ArchiveZoom");
    return true;
}
bool ArchiveMenu(KeyPair&) {
    Unbuilt("ArchiveMenu");
    return true;
}
void BackupTagged() {
    Unbuilt("BackupTagged");
}
void DosPromptLine() {
    Reached("DosPromptLine");
    exec::DosPromptLine();
}
void DosShell() {
    Reached("DosShell");
    exec::DosShell();
}
void XcopyCommand() {
    Reached("XcopyCommand");
    exec::Xcopy();
}
void PrinterMenu() {
    Unbuilt("PrinterMenu");
}

} // namespace core
