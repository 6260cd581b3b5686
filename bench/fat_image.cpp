// Image drives against the host's mtools: copying a 1.44 MB diskette's
// worth of files onto a diskette image (the DOS calls against one `mcopy`
// of the same files), and listing a FAT16 directory of 1,000 entries (find
// first / find next against `mdir`). Each side starts from the same fresh
// image; the DOS side reads the image afresh each time, as a new program
// would. Needs mkfs.fat and mtools.
#include "platform/dos/dos.h"

#include <sys/resource.h>
#include <unistd.h>

#include "bench/measure.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using bench::Cost;
using bench::CpuSeconds;
using bench::Measure;

// Median of a few runs; `prepare` runs before each, outside the clock.
Cost Median(int runs, const std::function<void()>& prepare, const std::function<void()>& f) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        prepare();
        double c0 = CpuSeconds();
        auto t0 = std::chrono::steady_clock::now();
        f();
        wall.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        cpu.push_back(CpuSeconds() - c0);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

void Row(const char* what, Cost dos, Cost host) {
    std::printf("%-36s %8.1f %8.1f %6.2fx   %8.1f %8.1f %6.2fx\n", what, dos.wall * 1000,
                host.wall * 1000, dos.wall / host.wall, dos.cpu * 1000, host.cpu * 1000,
                dos.cpu / host.cpu);
}

void Shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

bool Map(const std::string& hostDir, const std::string& image) {
    dos::DriveSpec c, a;
    c.letter = 'C';
    c.root = hostDir;
    a.letter = 'A';
    a.image = image;
    a.removable = true;
    std::string err;
    if (!dos::UseDrives({c, a}, "", err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return false;
    }
    return true;
}

// Copies a host file onto the image the way the programs copy: read a
// buffer, write it, close.
void CopyIn(const std::string& from, const std::string& to) {
    dos::File in, out;
    if (dos::Open(from, dos::OpenMode::Read, in) != dos::Ok ||
        dos::Create(to, 0x20, out) != dos::Ok) {
        std::fprintf(stderr, "cannot copy %s\n", from.c_str());
        return;
    }
    static char buf[65024];
    size_t got, written;
    while (dos::Read(in, buf, sizeof buf, got) == dos::Ok && got > 0)
        dos::Write(out, buf, got, written);
    out.close();
}

} // namespace

int main() {
    // In memory when the host offers it: on a disk shared with other work,
    // write-back of the images decides the wall time of either side.
    const char* dir = std::getenv("BENCH_DIR");
    std::string top = dir && *dir ? dir
                      : std::filesystem::is_directory("/dev/shm")
                          ? "/dev/shm"
                          : std::filesystem::temp_directory_path().string();
    std::string base = top + "/zm-fatbench-XXXXXX";
    if (!mkdtemp(base.data())) return 1;
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
    std::string src = base + "/src", img = base + "/a.img", big = base + "/big.img";
    std::filesystem::create_directories(src);
    // 1.44 MB of files of mixed sizes, as a diskette of programs holds.
    std::vector<std::string> names;
    long bytes = 0;
    for (int i = 0;; ++i) {
        long size = 2000 + (i * 7919) % 90000;
        if (bytes + size > 1400000) break; // what fits on the diskette, clusters rounded
        std::string n = "FILE" + std::to_string(i) + ".DAT";
        std::ofstream(src + "/" + n) << std::string(size_t(size), char('a' + i % 26));
        names.push_back(n);
        bytes += size;
    }
    std::string hostList;
    for (const auto& n : names)
        hostList += " " + src + "/" + n;
    auto fresh = [&] { Shell("mkfs.fat -C " + img + " 1440 >/dev/null && rm -f " + img + ".x"); };
    auto freshImage = [&] {
        std::filesystem::remove(img);
        fresh();
    };

    Cost ours = Median(5, freshImage, [&] {
        Map(src, img);
        for (const auto& n : names)
            CopyIn("C:\\" + n, "A:\\" + n);
    });
    Shell("fsck.fat -n " + img + " >/dev/null"); // what we wrote is clean
    Cost mcopy = Median(5, freshImage, [&] { Shell("mcopy -i " + img + hostList + " ::"); });

    // A FAT16 image with a directory of 1,000 entries.
    Shell("mkfs.fat -C -F 16 " + big + " 65536 >/dev/null");
    Map(src, big);
    dos::MakeDir("A:\\MANY");
    for (int i = 0; i < 1000; ++i) {
        dos::File f;
        dos::Create("A:\\MANY\\ENTRY" + std::to_string(i) + ".TXT", 0x20, f);
        size_t w;
        dos::Write(f, "x", 1, w);
        f.close();
    }
    long listed = 0;
    Cost list = Median(
        7, [] {},
        [&] {
            Map(src, big);
            listed = 0;
            dos::SearchRec r;
            for (int rc = dos::FindFirst("A:\\MANY\\*.*", 0x37, r); rc == dos::Ok;
                 rc = dos::FindNext(r))
                ++listed;
        });
    Cost mdir = Median(
        7, [] {}, [&] { Shell("mdir -i " + big + " ::MANY >/dev/null"); });

    std::printf("\n%-36s %8s %8s %7s   %8s %8s %7s\n", "milliseconds", "DOS", "mtools", "ratio",
                "DOS cpu", "mt cpu", "ratio");
    Row("copy 1.44 MB (files) vs mcopy", ours, mcopy);
    Row("list 1,000 entries vs mdir", list, mdir);
    std::printf("(%zu files, %ld bytes copied; %ld entries listed)\n", names.size(), bytes, listed);

    if (chdir("/") != 0) {
    }
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    return 0;
}
