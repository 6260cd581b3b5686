// Listing speed of the DOS view against the host's own tools: a directory
// of 10,000 long-named entries against `ls -f`, and a walk of a tree of
// 100,000 files through find first / find next against `find ROOT -ls`.
// Builds its trees in a temporary directory and removes them at the end.
#include "platform/dos/dos.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "bench/measure.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using bench::Cost;
using bench::CpuSeconds;
using bench::Measure;

// Median of a few runs, so one slow moment does not decide.
Cost Median(int runs, const std::function<void()>& f) {
    // Each run is measured once, then the wall and CPU medians are taken separately, so the
    // returned pair may come from two different runs; runs must be at least one.
    std::vector<Cost> t;
    for (int i = 0; i < runs; ++i)
        t.push_back(Measure(f));
    auto mid = [&](auto key) {
        std::vector<double> v;
        for (auto& c : t)
            v.push_back(key(c));
        std::sort(v.begin(), v.end());
        // The middle of the sorted values: for 5 runs index 2, for 3 runs index 1.
        return v[v.size() / 2];
    };
    return {mid([](const Cost& c) { return c.wall; }), mid([](const Cost& c) { return c.cpu; })};
}

void Row(const char* what, Cost dos, Cost host) {
    // Times print in milliseconds; each ratio is DOS over host, so 2.00x means the DOS side took
    // twice as long.
    std::printf("%-40s %8.1f %8.1f %6.2fx   %8.1f %8.1f %6.2fx\n", what, dos.wall * 1000,
                host.wall * 1000, dos.wall / host.wall, dos.cpu * 1000, host.cpu * 1000,
                dos.cpu / host.cpu);
}

void Touch(const std::string& path) {
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
        // Each file gets one byte, so no entry is empty.
        if (write(fd, "x", 1) != 1) {
        }
        close(fd);
    }
}

long ListDos(const std::string& pattern) {
    long n = 0;
    dos::SearchRec r;
    // Counts entries until FindFirst or FindNext returns anything other than Ok, so a pattern that
    // matches nothing gives 0.
    for (int rc = dos::FindFirst(pattern, 0x37, r); rc == dos::Ok; rc = dos::FindNext(r))
        ++n;
    return n;
}

// A walk as the tree and delete programs make it: into plain directories only.
long WalkDos(const std::string& dir) {
    long n = 0;
    std::vector<std::string> subdirs;
    dos::SearchRec r;
    for (int rc = dos::FindFirst(dir + "\\*.*", 0x37, r); rc == dos::Ok; rc = dos::FindNext(r)) {
        // The dot entries are neither counted nor followed; following them would walk the same
        // directory or its parent again without end.
        if (r.name == "." || r.name == "..") continue;
        ++n;
        // An exact match, not a bit test: a directory carrying any further attribute bit is
        // counted but not entered.
        if (r.attr == dos::AttrDirectory) subdirs.push_back(dir + "\\" + r.name);
    }
    // Subdirectories are walked only after this directory's search has ended.
    for (const auto& s : subdirs)
        n += WalkDos(s);
    return n;
}

void Shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

} // namespace

int main() {
    // mkdtemp fills in the XXXXXX of base in place.
    std::string base = std::filesystem::temp_directory_path().string() + "/zm-bench-XXXXXX";
    if (!mkdtemp(base.data())) return 1;
    std::string flat = base + "/flat", tree = base + "/tree";
    std::filesystem::create_directories(flat);
    std::printf("building %s ...\n", base.c_str());
    // Long names with spaces and brackets, so each entry needs an alias on the DOS side.
    for (int i = 0; i < 10000; ++i)
        Touch(flat + "/Quarterly report number " + std::to_string(i) + " (final).txt");
    // 100 branches × 10 leaves × 100 files gives 100,000 files; with the 1,000 leaves and 100
    // branches that is the 101,100 entries the walk rows name.
    for (int a = 0; a < 100; ++a)
        for (int b = 0; b < 10; ++b) {
            std::string d = tree + "/branch " + std::to_string(a) + "/leaf" + std::to_string(b);
            std::filesystem::create_directories(d);
            for (int c = 0; c < 100; ++c)
                Touch(d + "/file number " + std::to_string(c) + ".dat");
        }

    // Drive C is the temporary directory itself, so C:\FLAT and C:\TREE reach the two trees built
    // above.
    dos::DriveSpec c;
    c.letter = 'C';
    c.root = base;
    std::string err;
    if (!dos::UseDrives({c}, "", err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    // Both trees are read once beforehand, so no timed run pays for a cold cache.
    Shell("ls -f " + flat + " >/dev/null; find " + tree + " -ls >/dev/null"); // warm caches

    long listed = 0, walked = 0;
    // The first listing is timed alone, outside the median, because it is the one that makes the
    // aliases.
    Cost firstList = Measure([&] { listed = ListDos("C:\\FLAT\\*.*"); });
    Cost list = Median(5, [&] { listed = ListDos("C:\\FLAT\\*.*"); });
    Cost ls = Median(5, [&] { Shell("ls -f " + flat + " >/dev/null"); });
    Cost firstWalk = Measure([&] { walked = WalkDos("C:\\TREE"); });
    Cost walk = Median(3, [&] { walked = WalkDos("C:\\TREE"); });
    Cost find = Median(3, [&] { Shell("find " + tree + " -ls >/dev/null"); });

    std::printf("\n%-40s %8s %8s %7s   %8s %8s %7s\n", "milliseconds", "DOS", "host", "ratio",
                "DOS cpu", "host cpu", "ratio");
    Row("list 10,000 (first: makes the aliases)", firstList, ls);
    Row("list 10,000 vs ls -f", list, ls);
    Row("walk 101,100 (first: makes the aliases)", firstWalk, find);
    Row("walk 101,100 vs find -ls", walk, find);
    std::printf("(entries: listed %ld, walked %ld)\n", listed, walked);

    // The process leaves the temporary tree before it is removed.
    if (chdir("/") != 0) {
    }
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    return 0;
}
