// Times the scan of a drive of 250 directories (three levels, a few files in
// each) into the tree table, against `find -type d` over the same host tree.
//
//     build/bench/bench_tree_scan [rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console/console.h"
#include "screen/screen.h"
#include "tests/support/drives.h"
#include "tree/tree.h"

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

    // 10 top directories, each with 4 below, each of those with 5 below:
    // 10 + 40 + 200 = 250 directories, with 4 files in every directory.
    DriveFixture drives;
    auto c = drives.drive('C');
    int dirs = 0;
    for (int a = 0; a < 10; ++a) {
        const std::string pa = "TOP" + std::to_string(a);
        c.dir(pa);
        ++dirs;
        for (int b = 0; b < 4; ++b) {
            const std::string pb = pa + "/MID" + std::to_string(b);
            c.dir(pb);
            ++dirs;
            for (int d = 0; d < 5; ++d) {
                const std::string pd = pb + "/LEAF" + std::to_string(d);
                c.dir(pd);
                ++dirs;
                for (int f = 0; f < 4; ++f)
                    c.file(pd + "/file" + std::to_string(f) + ".txt", "x");
            }
            for (int f = 0; f < 4; ++f)
                c.file(pb + "/file" + std::to_string(f) + ".txt", "x");
        }
    }
    if (!drives.apply()) {
        std::fprintf(stderr, "cannot map drives: %s\n", drives.error().c_str());
        return 1;
    }

    // The first scan of a run also builds the DOS names of every directory.
    if (std::system(("find '" + drives.root('C') + "' > /dev/null").c_str()) != 0) return 1;
    auto f0 = Clock::now();
    tree::ScanDrive('C');
    const double first = Ms(Clock::now() - f0);

    Clock::duration scanTotal{}, findTotal{}, startTotal{};
    int entries = 0;
    const std::string find = "find '" + drives.root('C') + "' -type d > /dev/null";
    for (int r = 0; r < rounds; ++r) {
        auto t0 = Clock::now();
        tree::ScanDrive('C');
        auto t1 = Clock::now();
        if (std::system(find.c_str()) != 0) return 1;
        auto t2 = Clock::now();
        // What starting a shell and a program costs, so find's own walk can
        // be told apart from it.
        if (std::system("find /dev/null > /dev/null") != 0) return 1;
        auto t3 = Clock::now();
        scanTotal += t1 - t0;
        findTotal += t2 - t1;
        startTotal += t3 - t2;
        entries = tree::table.treeCount;
    }
    const double scan = Ms(scanTotal) / rounds, found = Ms(findTotal) / rounds;
    const double walk = found - Ms(startTotal) / rounds;
    std::printf("tree scan of %d directories (%d entries with the root), %d rounds\n", dirs,
                entries, rounds);
    std::printf("%-28s %10.2f ms\n", "first ScanDrive of the run", first);
    std::printf("%-28s %10.2f ms\n", "ScanDrive (scan, sort, lines)", scan);
    std::printf("%-28s %10.2f ms\n", "find -type d (process incl.)", found);
    std::printf("%-28s %10.2f ms\n", "find's walk (start-up off)", walk);
    std::printf("ratio to find %.2f, to find's walk alone %.2f (first scan %.2f) (limit 3)\n",
                scan / found, walk > 0 ? scan / walk : 0.0, walk > 0 ? first / walk : 0.0);
    return 0;
}
