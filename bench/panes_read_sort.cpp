// Times reading a 1,500-file directory into a pane (1,200 entries kept) and
// sorting it under each key, on a real temporary directory mapped as C:.
//
//     build/bench/bench_panes_read_sort [rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "panes/panes.h"
#include "platform/console/console.h"
#include "screen/screen.h"
#include "tests/support/drives.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    con::HeadlessConsole console(25);
    con::ScopedConsole scope(console);
    scr::promptRow = 24;

    DriveFixture drives;
    auto c = drives.drive('C');
    for (int i = 0; i < 10; ++i)
        c.dir("BIG/DIR" + std::to_string(i));
    for (int i = 0; i < 1500; ++i) {
        // Varied sizes, times and extensions so every key has work to do.
        char name[32];
        std::snprintf(name, sizeof name, "BIG/F%04d.%c%c%c", (i * 7919) % 10000, 'A' + i % 26,
                      'A' + (i / 26) % 26, 'X');
        c.file(name, std::string(static_cast<size_t>((i * 37) % 4000), 'x'),
               946684800 + static_cast<std::time_t>(i) * 86400 * 3);
    }
    if (!drives.apply()) {
        std::fprintf(stderr, "cannot map drives: %s\n", drives.error().c_str());
        return 1;
    }
    if (!panes::ChangeDirectory("C:\\BIG")) return 1;

    std::printf("ReadPane + SortPane, 10 directories + 1500 files (1200 listed), %d rounds\n",
                rounds);
    std::printf("%-10s %12s %12s %12s\n", "key", "read+sort", "sort only", "entries");
    for (int key = panes::Unsorted; key <= panes::ByDate; ++key) {
        panes::view.sortKey = static_cast<int16_t>(key);
        panes::view.activeSide = 1;
        Clock::duration readTotal{}, sortTotal{};
        for (int r = 0; r < rounds; ++r) {
            auto t0 = Clock::now();
            panes::ReadPane('C', 1);
            auto t1 = Clock::now();
            readTotal += t1 - t0;
            if (key != panes::Unsorted) {
                // Sort a scrambled copy of the order again, on its own.
                panes::ReverseFileOrder(panes::pane[1]);
                auto t2 = Clock::now();
                panes::SortPane(1, 1, panes::pane[1].count);
                sortTotal += Clock::now() - t2;
            }
        }
        std::printf("%-10s %9.3f ms %9.3f ms %12d\n",
                    key == 0 ? "unsorted" : std::string(panes::SortLabel(key)).c_str(),
                    Ms(readTotal) / rounds, Ms(sortTotal) / rounds, panes::pane[1].count);
    }
    panes::ResetPanes();
    return 0;
}
