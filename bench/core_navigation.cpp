// What moving through a pane costs in the main loop: the terminal bytes a
// key sends when the highlight moves within the page (rendered as the real
// terminal renders, 16 colours), and the time of one PgDn turn through a
// 1,200-entry list, key to rendered frame.
//
//     build/bench/bench_core_navigation [pgdn-rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "config/defaults.h"
#include "core/core.h"
#include "panes/panes.h"
#include "platform/console/console.h"
#include "screen/screen.h"
#include "tests/support/drives.h"

namespace {

using Clock = std::chrono::steady_clock;

// The headless console with the real renderer behind its flush: every frame
// is turned into terminal bytes, counted per script position.
class RenderingConsole : public con::HeadlessConsole {
public:
    using HeadlessConsole::HeadlessConsole;
    void Flush() override {
        con::HeadlessConsole::Flush();
        con::Cells frame;
        ComposeFrame(frame, renderer_);
        std::string bytes =
            renderer_.Frame(frame, Rows(), Cursor(), VideoMode(), con::ColourDepth::Colours16);
        total += bytes.size();
        byScriptLeft[ScriptLeft()] += bytes.size();
    }
    size_t total = 0;
    std::map<size_t, size_t> byScriptLeft;

private:
    con::Renderer renderer_;
};

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    DriveFixture drives;
    auto c = drives.drive('C');
    for (int i = 0; i < 1200; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "F%04d.%c%c%c", i, 'A' + i % 26, 'A' + (i / 26) % 26, 'X');
        c.file(name, std::string(size_t(i % 300), 'x'));
    }
    if (!drives.apply()) {
        std::fprintf(stderr, "cannot map drives: %s\n", drives.error().c_str());
        return 1;
    }
    config::Defaults defaults = config::Shipped();
    core::Outcome outcome;

    // 1. Highlight moves within the page, one key at a time as typed.
    {
        RenderingConsole console(25);
        con::ScopedConsole scope(console);
        if (!core::StartUp({}, defaults, outcome)) return 1;
        console.Flush(); // the first full screen
        const size_t first = console.total;
        console.byScriptLeft.clear();
        for (int i = 0; i < 19; ++i) {
            console.Pause(100);
            console.Key(con::KeyDown);
        }
        for (int i = 0; i < 10; ++i) {
            console.Pause(100);
            console.Key(i % 2 ? con::KeyHome : con::KeyEnd);
        }
        core::MainLoop();
        size_t worst = 0, sum = 0, keys = 0;
        for (auto [left, bytes] : console.byScriptLeft) {
            if (left % 2 != 0) continue; // the pauses; a key's turn flushes after it
            worst = std::max(worst, bytes);
            sum += bytes;
            ++keys;
        }
        std::printf("first screen: %zu bytes\n", first);
        std::printf("highlight move within the page: %zu keys, mean %.1f bytes, worst %zu bytes "
                    "(budget 200)\n",
                    keys, keys ? double(sum) / double(keys) : 0.0, worst);
        panes::ResetPanes();
    }

    // 2. PgDn through 1,200 entries: every turn reads the key, redraws the
    //    page and renders the frame.
    for (int rows : {25, 50}) {
        RenderingConsole console(50);
        con::ScopedConsole scope(console);
        defaults.vid = rows == 50;
        if (!core::StartUp({}, defaults, outcome)) return 1;
        const int page = scr::promptRow - 5;
        const int turns = 1200 / page + 1;
        double best = 1e9, bytes = 0;
        for (int r = 0; r < rounds; ++r) {
            console.Key(con::KeyCtrlHome);
            core::MainLoop();
            for (int i = 0; i < turns; ++i)
                console.Key(con::KeyPgDn);
            const size_t before = console.total;
            auto t0 = Clock::now();
            core::MainLoop();
            bytes = double(console.total - before) / turns;
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            best = std::min(best, ms / turns);
        }
        std::printf("PgDn turn at %d rows (1200 entries, %d turns to the end): %.3f ms per turn, "
                    "%.0f bytes per turn, last cursor %d\n",
                    rows, turns, best, bytes, panes::pane[1].cursor);
        panes::ResetPanes();
    }
    return 0;
}
