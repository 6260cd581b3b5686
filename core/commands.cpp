// Where the main loop hands commands to the other subsystems. Each command
// has one entry here; those whose subsystem is not in the program yet do
// nothing (the loop redraws the menu and the bar around them as usual).
#include <string>
#include <vector>

#include "archive/archive.h"
#include "core/core.h"
#include "core/exec_commands.h"
#include "core/pick.h"
#include "fileops/fileops.h"
#include "menus/menus.h"
#include "tree/tree.h"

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

void TagDuplicatesCommand() {
    fileops::TagDuplicates();
}
void ExecCommand() {
    Reached("ExecCommand");
    exec::Exec();
}
void PickCommand() {
    PickFromTree();
}
void LinkMenu() {
    Reached("LinkMenu");
    exec::LinkMenu();
}
void LinkAction(char letter) {
    Reached("LinkAction");
    unbuiltCalls.back() += std::string(" ") + letter;
    exec::LinkAction(letter);
}
bool PullDownMenu(KeyPair& pair) {
    // "Disable Mouse" turns the program's own MSE setting off, so that the
    // mouse stays off after every later set-up too.
    menus::disableMouse = [] {
        defaults.mse = false;
        SetupMouse();
    };
    const menus::KeyPair chosen = menus::MenuBar();
    if (chosen == menus::KeyPair{}) return false;
    pair = {chosen.ch, chosen.scan};
    return true;
}
uint8_t HelpScreens() {
    uint8_t key = 'H';
    tree::ShowHelp(key);
    return key;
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
    fileops::PrinterMenu();
}

} // namespace core
