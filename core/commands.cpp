// Where the main loop hands commands to the other subsystems: each command
// has one entry here, which fills in what its subsystem needs to know of the
// program and calls it.
#include <string>
#include <vector>

#include "archive/archive.h"
#include "core/core.h"
#include "fileops/fileops.h"
#include "menus/menus.h"
#include "tree/tree.h"

namespace core {

std::vector<std::string> reachedCommands;

namespace {
// Notes a command that starts another program, so that the dispatch to it
// can be checked without watching the child run.
void Reached(const char* name) {
    reachedCommands.emplace_back(name);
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
    reachedCommands.back() += std::string(" ") + letter;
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
