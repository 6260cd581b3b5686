// ZMCFG: changes the defaults stored inside ZELMAR's program file.
#include <cstdio>
#include <string>
#include <vector>

#include "config/zmcfg.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"

int main(int argc, char** argv) {
    std::string error;
    if (!dos::Initialise(error)) {
        std::fprintf(stderr, "zmcfg: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<con::Console> console = con::OpenTerminal(error);
    if (!console) {
        std::fprintf(stderr, "zmcfg: %s\n", error.c_str());
        return 1;
    }
    con::ScopedConsole scope(*console);
    int rc = zmcfg::Run(std::vector<std::string>(argv + 1, argv + argc));
    // On the PC the last screen stayed when the program ended; the terminal
    // goes back to the shell's screen, so its text is written there.
    std::string text = zmcfg::ScreenText();
    console->Suspend();
    console->WriteOutside(text);
    return rc;
}
