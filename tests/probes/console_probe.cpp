// A small program on the real terminal console for end-to-end tests: it
// draws a known screen and shows every key and mouse button it reads.
//   console_probe [--tall] [--release]
// Row 1 says READY; row 20 shows "N=<count> KEY=<hex pair> AT=<col>,<row>"
// for the last input, row 21 the pointer's place when it moves. The key q
// ends it, p shows the pointer, s gives the terminal to a pretend child.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/console/console.h"

int main(int argc, char** argv) {
    bool tall = false, release = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--tall")) tall = true;
        if (!std::strcmp(argv[i], "--release")) release = true;
    }
    std::string error;
    auto console = con::OpenTerminal(error);
    if (!console) {
        std::fprintf(stderr, "console_probe: %s\n", error.c_str());
        return 1;
    }
    con::Console& c = *console;
    c.SetTallMode(tall);
    c.Clear(0x07);
    c.SetCursorShape(15, 0);
    // A single-line box, a double-line box and coloured words.
    c.Write(3, 3, 0x07, "\xDA\xC4\xC4\xC4\xC4\xBF  \xC9\xCD\xCD\xBB");
    c.Write(3, 4, 0x07, "\xB3ZM  \xB3  \xBA\x10\x11\xBA");
    c.Write(3, 5, 0x07, "\xC0\xC4\xC4\xC4\xC4\xD9  \xC8\xCD\xCD\xBC");
    c.Write(3, 7, 0x4F, "WHITE-ON-RED");
    c.Write(3, 8, 0x1E, "YELLOW-ON-BLUE");
    c.Write(3, 9, 0x70, "BLACK-ON-GREY");
    c.Write(1, c.Rows(), 0x74, "BOTTOM ROW " + std::to_string(c.Rows()));
    if (c.MouseReset()) {
        c.SetClickOnRelease(release);
        c.SetPointerMasks(0x00FF, 0x2E00);
    }
    c.Write(1, 1, 0x07,
            std::string("READY mode=") + std::to_string(c.VideoMode()) +
                " pid=" + std::to_string(getpid()) + " ");
    int n = 0;
    for (;;) {
        // Hover: the pointer's place is shown whenever it moves.
        if (!c.WaitInput(-1)) {
            c.Write(40, 21, 0x07,
                    "PTR=" + std::to_string(c.PointerColumn()) + "," +
                        std::to_string(c.PointerRow()) + "   ");
            continue;
        }
        uint16_t k = c.ReadKey();
        char line[80];
        std::snprintf(line, sizeof line, "N=%d KEY=%04X AT=%d,%d   ", ++n, k, c.PointerColumn(),
                      c.PointerRow());
        c.Write(1, 20, 0x07, line);
        if (k == 0x1071) break; // q
        if (k == 0x1970) {      // p: show the mouse pointer
            c.ShowPointer();
        } else if (k == 0x1F73) { // s: a child program's turn on the terminal
            c.Suspend();
            c.WriteOutside("CHILD SCREEN\r\nPress any key to return...");
            c.ReadKey();
            c.Resume();
        }
    }
    return 0;
}
