// ZMDELDIR: deletes a directory tree after a typed YES.
#include "deldir/deldir.h"
#include "platform/dos/dos.h"
#include "platform/usage.h"

#include <cstdio>

namespace {

constexpr std::string_view Help =
    "Usage: zmdeldir DIRECTORY\n"
    "Delete DIRECTORY with every file and subdirectory below it, read-only,\n"
    "hidden and system files included, after showing what it holds and\n"
    "asking for a typed YES. A drive's root is never deleted.\n"
    "\n"
    "DIRECTORY is a DOS path (C:\\JUNK, ..\\OLD), a long name (\"Old Stuff\")\n"
    "or a host directory (/home/me/junk, ~/junk) inside a mapped drive.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Drives come from the map named by ZMDRIVES (default\n"
    "~/.config/zelmar/drives; without one C: is / and D: is $HOME).\n"
    "See zmdeldir(1).\n";

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    const std::vector<std::string> given(args.begin() + (argc > 0 ? 1 : 0), args.end());
    if (usage::Asked asked = usage::StandardOption(given); asked != usage::Asked::Nothing)
        return usage::Answer(asked, "zmdeldir", Help);
    std::string error;
    if (!dos::Initialise(error)) {
        std::fprintf(stderr, "ZMDELDIR: %s\n", error.c_str());
        return 1;
    }
    // A host directory as the shell names it stands for its DOS path. One
    // that no drive holds is refused: its text read as a DOS path could
    // name another tree on the current drive.
    if (args.size() >= 2) {
        std::string dosPath;
        int rc = dos::DosPathOfHostDir(args[1], dosPath);
        if (rc == dos::Ok) {
            args[1] = dosPath;
        } else if (rc == dos::ErrInvalidDrive) {
            dos::ConsoleClear();
            dos::ConsoleWrite(deldir::IllegalText(args[1]));
            dos::ConsoleWrite(deldir::UsageText());
            return 1;
        }
    }
    return deldir::RunDeldir(args);
}
