// Shared parts of the archiver stand-ins: the DOS start, the host runs and
// the path mapping.
#include "archive/standins/standin.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/dos/dos.h"

extern char** environ;

namespace standin {

namespace {

// The stand-in's name in its messages.
const char* self = "PKZIP";

} // namespace

bool StartDos(const char* program) {
    self = program;
    // A parent that ignores SIGCHLD hands that on; children of ours would
    // then be reaped by the system and never waited for.
    signal(SIGCHLD, SIG_DFL);
    std::string error;
    if (!dos::Initialise(error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return false;
    }
    return true;
}

namespace {

// Waits for a child; a wait that fails for another reason than a signal
// ends with a message instead of trying for ever.
int Wait(pid_t pid, const std::string& program) {
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, 0) == pid) break;
        if (errno == EINTR) continue;
        std::fprintf(stderr, "%s: lost track of %s: %s\n", self, program.c_str(),
                     std::strerror(errno));
        return ExitFailed;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::vector<char*> Argv(const std::vector<std::string>& argv) {
    std::vector<char*> v;
    for (const std::string& a : argv)
        v.push_back(const_cast<char*>(a.c_str()));
    v.push_back(nullptr);
    return v;
}

// Says plainly which host program could not be started; the exit code.
int CannotRun(const std::string& program, int error) {
    if (error == ENOENT) {
        std::fprintf(stderr, "%s: the program %s is missing (not found on the PATH)\n", self,
                     program.c_str());
        return ExitNotFound;
    }
    std::fprintf(stderr, "%s: cannot run %s: %s\n", self, program.c_str(), std::strerror(error));
    return ExitFailed;
}

} // namespace

int RunHost(const std::vector<std::string>& argv) {
    std::fflush(stdout);
    pid_t pid;
    std::vector<char*> v = Argv(argv);
    if (int rc = posix_spawnp(&pid, v[0], nullptr, nullptr, v.data(), environ); rc != 0)
        return CannotRun(argv[0], rc);
    return Wait(pid, argv[0]);
}

int CaptureHost(const std::vector<std::string>& argv, std::string& output) {
    std::fflush(stdout);
    int p[2];
    if (pipe(p) != 0) return CannotRun(argv[0], errno);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, p[1], 1);
    posix_spawn_file_actions_addclose(&fa, p[0]);
    posix_spawn_file_actions_addclose(&fa, p[1]);
    pid_t pid;
    std::vector<char*> v = Argv(argv);
    int rc = posix_spawnp(&pid, v[0], &fa, nullptr, v.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(p[1]);
    if (rc != 0) {
        close(p[0]);
        return CannotRun(argv[0], rc);
    }
    char buf[4096];
    bool readFailed = false;
    for (;;) {
        ssize_t n = read(p[0], buf, sizeof buf);
        if (n > 0) {
            output.append(buf, size_t(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            std::fprintf(stderr, "%s: cannot read what %s printed: %s\n", self, argv[0].c_str(),
                         std::strerror(errno));
            readFailed = true;
            break;
        }
    }
    // Closed first: a child still writing gets a broken pipe and ends.
    close(p[0]);
    int status = Wait(pid, argv[0]);
    return readFailed ? ExitFailed : status;
}

bool HostOf(std::string_view dosPath, std::string& host) {
    return dos::HostPath(dosPath, host) == dos::Ok;
}

bool IsDirectory(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadList(std::string_view dosPath, std::vector<std::string>& lines) {
    std::string host;
    if (!HostOf(dosPath, host)) return false;
    std::ifstream in(host, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return true;
}

bool ZipFile(std::string_view word, std::string& host) {
    std::string name(word);
    size_t cut = name.find_last_of("\\:");
    std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
    if (last.find('.') == std::string::npos) name += ".ZIP";
    return HostOf(name, host);
}

bool IsEmptyZip(const std::string& host) {
    // Nothing but the end-of-central-directory record (and its comment),
    // counting no entries.
    std::ifstream in(host, std::ios::binary);
    std::string bytes(65557, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    auto u16 = [&](size_t at) { return unsigned(uint8_t(bytes[at])) | unsigned(uint8_t(bytes[at + 1])) << 8; };
    return bytes.size() >= 22 && bytes.compare(0, 4, "PK\x05\x06") == 0 && u16(8) == 0 &&
           u16(10) == 0 && 22 + u16(20) == bytes.size();
}

bool IsOption(std::string_view w) {
    return !w.empty() && (w[0] == '-' || w[0] == '/');
}

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

} // namespace standin

namespace standin {

namespace {

struct Member {
    long long length = 0, size = 0;
    std::string method, ratio, date, time, crc, name;
};

// One member line of "unzip -v": seven figures, then the name after two
// blanks (the name may hold blanks of its own).
bool ParseMember(const std::string& line, Member& m) {
    size_t pos = 0;
    std::vector<std::string> f;
    for (int i = 0; i < 7; ++i) {
        size_t a = line.find_first_not_of(' ', pos);
        if (a == std::string::npos) return false;
        size_t b = line.find(' ', a);
        if (b == std::string::npos) return false;
        f.push_back(line.substr(a, b - a));
        pos = b;
    }
    if (line.compare(pos, 2, "  ") != 0) return false;
    m.name = line.substr(pos + 2);
    char* end = nullptr;
    m.length = std::strtoll(f[0].c_str(), &end, 10);
    if (*end) return false;
    m.method = f[1];
    m.size = std::strtoll(f[2].c_str(), &end, 10);
    if (*end) return false;
    m.ratio = f[3];
    // unzip writes YYYY-MM-DD (or MM-DD-YY in older builds); DOS lists MM-DD-YY.
    if (f[4].size() == 10 && f[4][4] == '-')
        m.date = f[4].substr(5, 2) + "-" + f[4].substr(8, 2) + "-" + f[4].substr(2, 2);
    else
        m.date = f[4];
    m.time = f[5];
    m.crc = f[6];
    return true;
}

} // namespace

int PrintListing(const std::string& hostZip, std::string_view dosName) {
    // unzip calls an archive without members a failure; it is a listing of
    // no files.
    std::string out;
    if (!IsEmptyZip(hostZip)) {
        int rc = CaptureHost({"unzip", "-v", hostZip}, out);
        if (rc == ExitNotFound || rc == ExitFailed) return rc;
        if (rc != 0) {
            std::printf("PKZIP: %s is not a ZIP file or cannot be read\n",
                        std::string(dosName).c_str());
            return rc;
        }
    }
    std::printf("Searching ZIP: %s\n\n", std::string(dosName).c_str());
    std::printf(" Length  Method Ratio    Size   Date     Time     CRC-32  Attr    Name\n");
    std::printf(" ------  ------ -----  ------ --------  -----  --------  ----    ----\n");
    long long totalLength = 0, totalSize = 0;
    int count = 0;
    bool inList = false;
    size_t start = 0;
    while (start < out.size()) {
        size_t nl = out.find('\n', start);
        std::string line =
            out.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        start = nl == std::string::npos ? out.size() : nl + 1;
        if (line.rfind("--------", 0) == 0) {
            if (inList) break;
            inList = true;
            continue;
        }
        Member m;
        if (!inList || !ParseMember(line, m)) continue;
        int ratio = std::atoi(m.ratio.c_str());
        // Columns: length 1-8, method 11-16, ratio 17-20, size 21-28, date
        // 30-37, time 40-44, CRC 47-54, attributes 56-59, name from 62.
        std::printf("%8lld  %-6.6s%3d%%%8lld %-8.8s  %-5.5s  %-8.8s --w-  %s\n", m.length,
                    m.method.c_str(), ratio, m.size, m.date.c_str(), m.time.c_str(), m.crc.c_str(),
                    m.name.c_str());
        totalLength += m.length;
        totalSize += m.size;
        ++count;
    }
    std::printf(" ------         ------\n");
    std::printf("%8lld      %8lld  %d file%s\n", totalLength, totalSize, count,
                count == 1 ? "" : "s");
    return 0;
}

} // namespace standin
