// Runs a built console program (zmdeldir, zmfind) as a user would, on drives
// mapped to a temporary directory tree: standard input from a text, standard
// output captured, the exit code returned. Shared by the deldir and find
// end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include "support/drives.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

inline std::string BinDir() {
    const char* env = std::getenv("ZM_BIN_DIR");
    return env && *env ? env : ZM_BIN_DIR;
}

inline std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

inline void SetMtime(const fs::path& p, std::time_t t) {
    timespec ts[2] = {{t, 0}, {t, 0}};
    ::utimensat(AT_FDCWD, p.c_str(), ts, AT_SYMLINK_NOFOLLOW);
}

// A file of `size` bytes, dated 1 June 1993 10:00 unless told otherwise.
inline void MakeFile(const fs::path& p, std::size_t size, std::time_t when = 0) {
    WriteText(p, std::string(size, 'x'));
    SetMtime(p, when ? when : LocalTime(1993, 6, 1, 10, 0));
}

// Sets DOS attribute bits kept beside the file (hidden, system, archive).
inline void SetDosAttr(const fs::path& p, int attr) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", attr);
    ASSERT_EQ(::setxattr(p.c_str(), "user.DOSATTRIB", text, std::strlen(text) + 1, 0), 0)
        << p << " " << std::strerror(errno);
}

inline void MakeReadOnly(const fs::path& p) {
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// A temporary directory with drive roots below it and a drive map file.
class Drives {
public:
    Drives() {
        char tmpl[] = "/tmp/zmtoolsXXXXXX";
        base_ = ::mkdtemp(tmpl);
    }
    ~Drives() {
        std::error_code ec;
        // Read-only files and directories must not outlive the test.
        for (auto it = fs::recursive_directory_iterator(base_, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_symlink())
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(base_, ec);
    }
    const fs::path& base() const { return base_; }

    // Maps a drive letter to a new directory below the base; extra lines go
    // into its section ("label = WORK", "removable = yes", "readonly = yes").
    fs::path Map(char letter, const std::string& extra = "") {
        fs::path root = base_ / (std::string("drive_") + letter);
        fs::create_directories(root);
        map_ += std::string("[") + letter + "]\nroot = " + root.string() + "\n" + extra;
        if (!extra.empty() && extra.back() != '\n') map_ += "\n";
        WriteText(MapFile(), map_);
        return root;
    }
    fs::path MapFile() const { return base_ / "drives.ini"; }

private:
    fs::path base_;
    std::string map_;
};

struct Result {
    int exitCode = -1; // exit status, or 128 + signal when killed
    std::string out;   // standard output
    std::string err;   // standard error
};

// What to do while the program runs (after it has started): sees the child's
// pid and the output file, may write to its standard input.
struct Interaction {
    std::function<void(pid_t child, const fs::path& outFile, int stdinFd)> during;
    // The child's address-space limit in bytes (0: none), as `ulimit -v`.
    rlim_t memoryLimit = 0;
};

inline Result Run(const Drives& drives, const std::string& program,
                  const std::vector<std::string>& args, const std::string& input,
                  const fs::path& cwd, const Interaction& interaction = {}) {
    fs::path outFile = drives.base() / "stdout.txt";
    fs::path errFile = drives.base() / "stderr.txt";
    int in[2];
    if (::pipe(in) != 0) return {};
    std::string exe = BinDir() + "/" + program;
    pid_t pid = ::fork();
    if (pid == 0) {
        // No controlling terminal: the program must not read the keys of
        // whoever runs the tests.
        ::setsid();
        ::dup2(in[0], 0);
        ::close(in[0]);
        ::close(in[1]);
        int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        if (interaction.memoryLimit) {
            rlimit lim{interaction.memoryLimit, interaction.memoryLimit};
            ::setrlimit(RLIMIT_AS, &lim);
        }
        ::setenv("ZMDRIVES", drives.MapFile().c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(exe.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::signal(SIGPIPE, SIG_IGN);
    if (interaction.during) interaction.during(pid, outFile, in[1]);
    if (!input.empty()) {
        ssize_t n = ::write(in[1], input.data(), input.size());
        (void)n;
    }
    ::close(in[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Result r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadAll(outFile);
    r.err = ReadAll(errFile);
    return r;
}

// Waits (up to 10 s) until the output file holds the text.
inline bool WaitForOutput(const fs::path& outFile, const std::string& text) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        if (ReadAll(outFile).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

} // namespace e2e
