// ZMFIND: finds files on one drive or on all fixed drives.
#include "find/find.h"
#include "platform/dos/dos.h"
#include "platform/usage.h"

#include <cstdio>

namespace {

// The text handed to usage::Answer together with the program name when StandardOption finds one of
// the standard options among the arguments.
constexpr std::string_view Help =
    "Usage: zmfind [[DRIVE]:]NAME[.EXT]\n"
    "List every file matching a DOS wildcard pattern (? and *) in all\n"
    "directories of the current drive, of DRIVE, or, with a leading \":\",\n"
    "of all fixed drives, with its size, date, time and directory.\n"
    "Esc stops the search.\n"
    "\n"
    "  zmfind *.TXT     every .TXT file on the current drive\n"
    "  zmfind C:*.COM   every .COM file on drive C:\n"
    "  zmfind :*.BAT    every .BAT file on all fixed drives\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Drives come from the map named by ZMDRIVES (default\n"
    "~/.config/zelmar/drives; without one C: is / and D: is $HOME).\n"
    "See zmfind(1).\n";

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    // The options are looked for only after argv[0]; the argc test keeps the range from starting
    // past end() when argc is 0 and the vector is empty.
    if (usage::Asked asked = usage::StandardOption({args.begin() + (argc > 0 ? 1 : 0), args.end()});
        asked != usage::Asked::Nothing)
        return usage::Answer(asked, "zmfind", Help);
    std::string error;
    // The DOS layer is set up only after the options are handled, so the help and version answers
    // never need a drive map; a failure goes to stderr with exit code 1.
    if (!dos::Initialise(error)) {
        std::fprintf(stderr, "ZMFIND: %s\n", error.c_str());
        return 1;
    }
    // RunFind gets the whole vector with argv[0] still first, and reads the pattern from args[1].
    return zmfind::RunFind(args);
}
