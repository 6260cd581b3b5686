// ZELMAR's program entry: the DOS view of the host, the program's own
// defaults, the real terminal; everything else is ZelmarMain.
#include <cstdio>
#include <string>
#include <vector>

#include "config/defaults.h"
#include "core/core.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "platform/usage.h"

namespace {

// Names the file that learns, at a quit, the host directory the user is
// left in: a program cannot change its shell's directory, a shell function
// around it can (see the README).
constexpr const char* CwdFileVariable = "ZELMAR_CWD_FILE";

constexpr std::string_view Help =
    "Usage: zelmar [DIR1] [DIR2] [/M=MASK]\n"
    "A two-pane file manager for the terminal, with the keys, screens and\n"
    "8.3 names of a DOS program.\n"
    "\n"
    "  DIR1, DIR2  the directories of the left and right pane: DOS paths\n"
    "              (C:\\WORK, D for the root of D:, ..\\SRC), long names\n"
    "              (Documents) or host directories (/etc, ~/src/My Project)\n"
    "  /M=MASK     list only the files that match MASK (for example *.TXT)\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Keys: H shows the help pages, / the menus; Q quits back in the start\n"
    "directory, Ctrl-Q quits in the active pane's directory.\n"
    "\n"
    "Environment:\n"
    "  ZMDRIVES         the drive map (default ~/.config/zelmar/drives;\n"
    "                   without one C: is / and D: is $HOME)\n"
    "  ZELMAR_CWD_FILE  a file that receives, at the end, the host path of\n"
    "                   the directory zelmar leaves you in\n"
    "  ZMPATH           the work directory for zelmar's own files\n"
    "  COMSPEC, ZMPRINTER, ZMDOSVER, NO_COLOR\n"
    "See zelmar(1).\n";

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (usage::Asked asked = usage::StandardOption(args); asked != usage::Asked::Nothing)
        return usage::Answer(asked, "zelmar", Help);
    // Taken before anything changes directory, so a relative name means
    // where the shell was.
    std::string cwdFile = dos::GetEnv(CwdFileVariable);
    if (!cwdFile.empty()) cwdFile = dos::AbsoluteHostPath(cwdFile);

    std::string error;
    // A bad drive map is reported before the screen is touched.
    if (!dos::Initialise(error)) {
        std::fprintf(stderr, "zelmar: %s\n", error.c_str());
        return 1;
    }
    const config::Defaults fromFile = config::LoadOwnDefaults("/proc/self/exe");

    core::Outcome outcome;
    {
        std::unique_ptr<con::Console> console = con::OpenTerminal(error);
        if (!console) {
            dos::ConsoleWrite("ERROR Initializing Video... program terminated.\r\n");
            if (!error.empty()) std::fprintf(stderr, "zelmar: %s\n", error.c_str());
            return 0;
        }
        core::ZelmarMain(args, *console, fromFile, outcome);
        // The terminal is given back here, before anything is written on it.
    }
    if (!outcome.message.empty()) {
        // Light red, as the PC showed it, when the output is the screen.
        const bool colour = dos::ConsoleIsTerminal() && outcome.messageAttr == 0x0C;
        if (colour) dos::ConsoleWrite("\x1B[91m");
        dos::ConsoleWrite(outcome.message);
        if (colour) dos::ConsoleWrite("\x1B[0m");
    }
    if (!cwdFile.empty() && !outcome.leftIn.empty() &&
        !dos::ReplaceHostFile(cwdFile, outcome.leftIn, error))
        std::fprintf(stderr, "zelmar: %s: %s\n", CwdFileVariable, error.c_str());
    return outcome.exitCode;
}
