// Copying tagged files with the copy engine, side by side with `cp -p` of
// the same files: 1,000 files of 100 bytes into an empty directory, and 20
// files into a directory of 100,000 entries. The pane that would be read
// again afterwards is left out on both sides (cp does not list either).
//
//     build/bench/bench_copy_files [rounds]      (TMPDIR picks the disk)
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "fileops/fileops.h"
#include "panes/panes.h"
#include "platform/console/console.h"
#include "screen/screen.h"
#include "tests/support/drives.h"

namespace {

using bench::Cost;
using bench::CpuSeconds;
using bench::Measure;

double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Row(const char* what, const std::vector<Cost>& ours, const std::vector<Cost>& host) {
    auto wall = [](const std::vector<Cost>& v) {
        std::vector<double> w;
        for (const Cost& c : v)
            w.push_back(c.wall * 1000);
        return MedianOf(w);
    };
    auto cpu = [](const std::vector<Cost>& v) {
        std::vector<double> w;
        for (const Cost& c : v)
            w.push_back(c.cpu * 1000);
        return MedianOf(w);
    };
    std::printf("%-34s %9.1f %9.1f %6.2fx   %9.1f %9.1f %6.2fx\n", what, wall(ours), wall(host),
                wall(ours) / wall(host), cpu(ours), cpu(host), cpu(ours) / cpu(host));
}

void Shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

// Shows `dir` in the active left pane with every file tagged; the right
// pane shows nothing, so the engine reads no pane again afterwards.
bool TagAll(const std::string& dir) {
    panes::view.activeSide = 1;
    if (!panes::ChangeDirectory(dir)) return false;
    panes::ReadPane(dir[0], 1);
    panes::Pane& p = panes::pane[1];
    for (int i = 1; i <= p.count; ++i)
        if (p[i].kind.view() == "1") {
            p[i].tagged = 1;
            ++p.tagCount;
        }
    panes::pane[2].path = "";
    return p.tagCount > 0;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    con::HeadlessConsole console(25);
    con::ScopedConsole scope(console);
    scr::promptRow = 24;
    panes::view.sortKey = panes::ByName;

    DriveFixture drives;
    auto c = drives.drive('C');
    const std::string payload(100, 'x');
    for (int i = 0; i < 1000; ++i)
        c.file("MANY/f" + std::to_string(i) + ".txt", payload);
    for (int i = 0; i < 20; ++i)
        c.file("FEW/g" + std::to_string(i) + ".txt", payload);
    std::printf("building a directory of 100,000 entries ...\n");
    c.dir("BIG");
    for (int i = 0; i < 100000; ++i) {
        int fd = open(drives.host('C', "BIG/Entry number " + std::to_string(i) + ".dat").c_str(),
                      O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) close(fd);
    }
    for (int r = 0; r < rounds; ++r) {
        c.dir("TO" + std::to_string(r));
        c.dir("CP" + std::to_string(r));
    }
    if (!drives.apply()) {
        std::fprintf(stderr, "cannot map drives: %s\n", drives.error().c_str());
        return 1;
    }
    const std::string root = drives.root('C');

    std::vector<Cost> many, manyCp, few, fewCp;
    for (int r = 0; r < rounds; ++r) {
        if (!TagAll("C:\\MANY")) return 1;
        const std::string to = "C:\\TO" + std::to_string(r);
        bool copied = false;
        many.push_back(Measure([&] { copied = fileops::CopySet("C:\\MANY", to, false); }));
        if (!copied) std::printf("round %d: no copy\n", r);
        const std::string cp = root + "/CP" + std::to_string(r);
        manyCp.push_back(Measure([&] { Shell("cp -p " + root + "/MANY/* " + cp); }));
    }
    // The big directory as its pane would have read it before the copy.
    dos::SearchRec rec;
    for (int rc = dos::FindFirst("C:\\BIG\\*.*", 0x37, rec); rc == dos::Ok;
         rc = dos::FindNext(rec)) {
    }
    for (int r = 0; r < rounds; ++r) {
        if (!TagAll("C:\\FEW")) return 1;
        bool copied = false;
        few.push_back(Measure([&] { copied = fileops::CopySet("C:\\FEW", "C:\\BIG", false); }));
        if (!copied || !drives.exists('C', "BIG/g19.txt")) std::printf("round %d: no copy\n", r);
        for (int i = 0; i < 20; ++i)
            dos::Delete("C:\\BIG\\G" + std::to_string(i) + ".TXT");
        fewCp.push_back(Measure([&] { Shell("cp -p " + root + "/FEW/* " + root + "/BIG"); }));
        Shell("rm -f " + root + "/BIG/g*.txt");
        // The host's own copies changed the directory behind our back.
        for (int rc = dos::FindFirst("C:\\BIG\\*.*", 0x37, rec); rc == dos::Ok;
             rc = dos::FindNext(rec)) {
        }
    }
    std::printf("\n%-34s %9s %9s %7s   %9s %9s %7s\n", "milliseconds (median)", "copy", "cp -p",
                "ratio", "copy cpu", "cp cpu", "ratio");
    Row("1,000 files of 100 bytes", many, manyCp);
    Row("20 files into 100,000 entries", few, fewCp);
    for (int r = 0; r < rounds; ++r) {
        auto n = drives.hostNames('C', "TO" + std::to_string(r)).size();
        if (n != 1000) std::printf("round %d copied %zu files, not 1000\n", r, n);
    }
    panes::ResetPanes();
    return 0;
}
