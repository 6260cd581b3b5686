// ZELMAR's program entry: the DOS view of the host, the program's own
// defaults, the real terminal; everything else is ZelmarMain.
#include <cstdio>
#include <string>
#include <vector>

#include "config/defaults.h"
#include "core/core.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"

int main(int argc, char** argv) {
    std::string error;
    // A bad drive map is reported before the screen is touched.
    if (!dos::Initialise(error)) {
        std::fprintf(stderr, "zelmar: %s\n", error.c_str());
        return 1;
    }
    const config::Defaults fromFile = config::LoadOwnDefaults("/proc/self/exe");
    std::vector<std::string> args(argv + 1, argv + argc);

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
    return outcome.exitCode;
}
