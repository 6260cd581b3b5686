// The commands that run other programs: Exec, the DOS-prompt line (Ctrl-E),
// the DOS shell (Ctrl-S), XCOPY (Ctrl-X) and the Link submenu with its
// viewer, editor, print spooler, UNDELETE and finder. The main loop reaches
// them through the command entries of core.h.
//
// Every child gets a DOS command line run by the command interpreter of the
// DOS layer (through the swapping executor or the plain call); nothing here
// builds a host shell line.
#pragma once

#include <string>
#include <string_view>

namespace core::exec {

void Exec();                  // item 7, and Enter on an .EXE, .COM or .BAT entry
void DosPromptLine();         // Ctrl-E
void DosShell();              // Ctrl-S (the caller has refused it in novice mode)
void Xcopy();                 // Ctrl-X (the caller has found XCOPY.EXE and a right pane)
void LinkMenu();              // item 9
void LinkAction(char letter); // S, E, P, U or F: the Link action itself

// Runs a line the way Exec, the DOS-prompt line and the shell do: through
// the swapping executor when the SWP default is set (the plain call when it
// refuses), else through the plain call. The result to report.
int RunSwappedOrPlain(std::string_view line);

// The Link submenu's meaning of a left click on its prompt row: the key it
// stands for, or 0 for a column that has none.
char LinkClickKey(int column);

} // namespace core::exec
