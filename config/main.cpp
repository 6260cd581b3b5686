// ZMCFG: changes the defaults stored inside ZELMAR's program file.
#include <cstdio>
#include <string>
#include <vector>

#include "config/zmcfg.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "platform/usage.h"

namespace {

constexpr std::string_view Help =
    "Usage: zmcfg [/M] [/NOVICE] [/EGA|/VGA|/CGA] [/I] [/MOUSE] [/LIST] [/SWAP] [/ALL]\n"
    "Change the defaults stored inside zelmar's own program file: sort order,\n"
    "file mask, archiver, screen settings, confirm on exit and colours, from\n"
    "a menu; each switch first asks to flip one mode:\n"
    "\n"
    "  /M              use the monochrome colours and copy them over the colour set\n"
    "  /NOVICE         novice or intermediate user level\n"
    "  /EGA /VGA /CGA  43/50-line or 25-line screen\n"
    "  /I              size and date sorted descending or ascending\n"
    "  /MOUSE          mouse on or off\n"
    "  /LIST           file viewer ZMLIST or LIST\n"
    "  /SWAP           swap zelmar out while programs run\n"
    "  /ALL            all six mode questions\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "ZELMAR.EXE is looked for in the current directory, beside zmcfg, then on\n"
    "PATH; the file keeps its length and time stamp. See zmcfg(1).\n";

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Help and version are answered before DOS or the terminal is set up, so they need neither and
    // print through usage::Answer.
    if (usage::Asked asked = usage::StandardOption(args); asked != usage::Asked::Nothing)
        return usage::Answer(asked, "zmcfg", Help);
    std::string error;
    // DOS support must be ready before the terminal is opened; either failure is reported on
    // stderr and ends with status 1.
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
    // Run's exit status comes from Finish: 0 on a normal or quiet end, 1 after a file error.
    int rc = zmcfg::Run(args);
    // On the PC the last screen stayed when the program ended; the terminal
    // goes back to the shell's screen, so its text is written there.
    std::string text = zmcfg::ScreenText();
    // The text is taken before suspending, while the console still holds the last screen, then
    // written once the shell's screen is back; it covers rows up to the cursor row, with trailing
    // blanks trimmed.
    console->Suspend();
    console->WriteOutside(text);
    return rc;
}
