// ZELMAR from its start to the first full screen, in a terminal of its own,
// side by side with `ls -l` of the same directory (both started as a new
// process, both output read to its end): a directory of 1,500 files, and
// one of 100,000 entries.
//
//     build/bench/bench_first_screen [rounds] [zelmar]   (TMPDIR picks the disk)
//
// The first screen has come when the bottom row, the last row drawn, has
// arrived; the program is then ended with SIGTERM.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Processor time of the children waited for so far, in milliseconds: the
// machine is shared, so it is the steadier measure.
double ChildCpuMs() {
    struct rusage r;
    getrusage(RUSAGE_CHILDREN, &r);
    auto ms = [](const struct timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(r.ru_utime) + ms(r.ru_stime);
}

double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds until `marker` has come out of the program's terminal
// (negative when it never came).
double FirstScreen(const std::string& zelmar, const std::string& dir, const std::string& marker) {
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int master = -1;
    auto t0 = Clock::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return -1;
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        execl(zelmar.c_str(), zelmar.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string seen;
    double ms = -1;
    char buf[65536];
    for (;;) {
        pollfd pf{master, POLLIN, 0};
        if (poll(&pf, 1, 20000) <= 0) break;
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, size_t(n));
        if (seen.find(marker) != std::string::npos) {
            ms = Since(t0);
            break;
        }
    }
    kill(pid, SIGTERM);
    // Drain what it writes while it gives the terminal back.
    for (;;) {
        pollfd pf{master, POLLIN, 0};
        if (poll(&pf, 1, 2000) <= 0) break;
        if (read(master, buf, sizeof buf) <= 0) break;
    }
    waitpid(pid, nullptr, 0);
    close(master);
    if (ms < 0) std::fprintf(stderr, "no first screen; it showed:\n%s\n", seen.c_str());
    return ms;
}

double LsL(const std::string& dir) {
    auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execlp("ls", "ls", "-l", dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    waitpid(pid, nullptr, 0);
    return Since(t0);
}

void Touch(const std::string& path, size_t size) {
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::string data(size, 'x');
    if (write(fd, data.data(), data.size()) < 0) {
    }
    close(fd);
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    // Absolute: the program is started in the directory it shows.
    std::string zelmar =
        std::filesystem::absolute(argc > 2 ? std::filesystem::path(argv[2])
                                           : std::filesystem::path(argv[0]).parent_path() / ".." /
                                                 "bin" / "zelmar")
            .lexically_normal()
            .string();
    std::string base = std::filesystem::temp_directory_path().string() + "/zm-screen-XXXXXX";
    if (!mkdtemp(base.data())) return 1;
    const std::string small = base + "/small", big = base + "/big";
    std::filesystem::create_directories(small);
    std::filesystem::create_directories(big);
    std::printf("building %s ...\n", base.c_str());
    for (int i = 0; i < 1500; ++i)
        Touch(small + "/report " + std::to_string(i) + ".txt", size_t(i % 300));
    for (int i = 0; i < 100000; ++i)
        Touch(big + "/Entry number " + std::to_string(i) + ".dat", 0);
    {
        std::ofstream map(base + "/drives");
        map << "[C]\nroot = " << base << "\n";
    }
    setenv("ZMDRIVES", (base + "/drives").c_str(), 1);
    setenv("TERM", "xterm-256color", 1);
    // The bottom row's last menu word: drawn after everything else.
    const std::string marker = "uit ";

    std::printf("\n%-22s %9s %9s %7s   %9s %9s %7s\n", "milliseconds (median)", "zelmar", "ls -l",
                "ratio", "zm cpu", "ls cpu", "ratio");
    for (const auto& [what, dir] :
         {std::pair<const char*, std::string>{"1,500 files", small}, {"100,000 entries", big}}) {
        std::vector<double> ours, ls, oursCpu, lsCpu;
        LsL(dir); // warm the caches for both
        for (int r = 0; r < rounds; ++r) {
            double c0 = ChildCpuMs();
            ours.push_back(FirstScreen(zelmar, dir, marker));
            double c1 = ChildCpuMs();
            ls.push_back(LsL(dir));
            oursCpu.push_back(c1 - c0);
            lsCpu.push_back(ChildCpuMs() - c1);
        }
        std::printf("%-22s %9.1f %9.1f %6.2fx   %9.1f %9.1f %6.2fx\n", what, MedianOf(ours),
                    MedianOf(ls), MedianOf(ours) / MedianOf(ls), MedianOf(oursCpu), MedianOf(lsCpu),
                    MedianOf(oursCpu) / MedianOf(lsCpu));
    }
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    return 0;
}
