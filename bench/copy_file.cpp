// Copies one file onto another through the copy engine, as the Copy
// command does (a temporary beside the target, put in its place once
// complete), for a side-by-side timing with `cp`:
//
//     build/bench/bench_copy_file SOURCE TARGET      (DOS paths on ZMDRIVES)
//
// Exit code 0 when the copy was made.
#include <cstdio>
#include <string>

#include "panes/panes.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "screen/screen.h"

int main(int argc, char** argv) {
    std::string error;
    if (argc != 3 || !dos::Initialise(error)) {
        std::fprintf(stderr, "usage: bench_copy_file SOURCE TARGET (ZMDRIVES set) %s\n",
                     error.c_str());
        return 2;
    }
    // A failed write would ask about a new disk: answered No by the empty
    // script of a console nobody sees.
    con::HeadlessConsole console(25);
    con::ScopedConsole scope(console);
    scr::promptRow = 24;
    return panes::CopyOneFile(argv[1], argv[2]) > 0 ? 0 : 1;
}
