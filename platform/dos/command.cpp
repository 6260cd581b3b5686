// Running command lines: the resolver over the drive map, the child process
// with its terminal hand-over and signals, and the print spooler.
#include "platform/dos/command.h"

#include "platform/dos/dos.h"

#include <array>
#include <utility>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dos {

namespace {

bool HasDrive(std::string_view w) {
    return w.size() >= 2 && w[1] == ':' &&
           ((w[0] >= 'A' && w[0] <= 'Z') || (w[0] >= 'a' && w[0] <= 'z'));
}

bool IsExecutableFile(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

std::string RunningProgramDir() {
    std::array<char, 4096> buf{};
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return "";
    std::string p(buf.data(), size_t(n));
    size_t slash = p.rfind('/');
    return slash == 0 ? "/" : p.substr(0, slash);
}

// FindOnPath gives a DOS path when a drive holds the file, else a host path.
bool HostOfFound(const std::string& found, std::string& host) {
    if (HasDrive(found)) return HostPath(found, host) == Ok;
    host = found;
    return true;
}

bool IsRoot(std::string_view dosPath) {
    std::string full;
    return FullPath(dosPath, full) == Ok && full.size() == 3;
}

// "" is the current directory of the current drive.
std::string OrCurrent(std::string_view dosPath) {
    if (!dosPath.empty()) return std::string(dosPath);
    std::string cur;
    GetCurrentDir(0, cur);
    return cur;
}

} // namespace

CommandResolver RealResolver() {
    CommandResolver r;
    r.program = [](std::string_view word) {
        ProgramRef ref;
        std::string host;
        if (!word.empty() && word[0] == '/') {
            // A host path typed as such.
            host = std::string(word);
            if (!IsExecutableFile(host)) return ref;
        } else {
            std::string found;
            if (!FindCommand(word, found) || !HostOfFound(found, host)) return ref;
        }
        ref.hostPath = host;
        // Compared by their real paths: the drive map may reach our own
        // directory through a symbolic link.
        std::string real = host;
        if (char* r = realpath(host.c_str(), nullptr)) {
            real = r;
            free(r);
        }
        ref.kind =
            IsSuiteProgram(real, RunningProgramDir()) ? ProgramKind::Suite : ProgramKind::Host;
        return ref;
    };
    r.existing = [](std::string_view p, std::string& host) {
        uint8_t attr;
        if (!IsRoot(p) && GetAttr(p, attr) != Ok) return false;
        return HostPath(p, host) == Ok;
    };
    r.directory = [](std::string_view p, std::string& host) {
        std::string path = OrCurrent(p);
        uint8_t attr = 0;
        if (!IsRoot(path) && (GetAttr(path, attr) != Ok || !(attr & AttrDirectory))) return false;
        return HostPath(path, host) == Ok;
    };
    r.creatable = [](std::string_view p, std::string& host) {
        // The host path exists for any name whose directory is there.
        return HostPath(p, host) == Ok;
    };
    return r;
}

// ---- The child process ---------------------------------------------------------

namespace {

std::function<void()>& BeforeChild() {
    static std::function<void()> f;
    return f;
}
std::function<void()>& AfterChild() {
    static std::function<void()> f;
    return f;
}

// The terminal is the child's while it runs: the hooks give it away and take
// it back, also when the child could not start.
class ChildTerminal {
public:
    explicit ChildTerminal(bool on) : on_(on) {
        if (on_ && BeforeChild()) BeforeChild()();
    }
    ~ChildTerminal() {
        if (on_ && AfterChild()) AfterChild()();
    }
    ChildTerminal(const ChildTerminal&) = delete;
    ChildTerminal& operator=(const ChildTerminal&) = delete;

private:
    bool on_;
};

// While the child runs, the program steps aside as system() does: Ctrl-C and
// Ctrl-\ belong to the child, and Ctrl-Z stops the program together with its
// child (the console's own suspend handling must not take the terminal back
// from under the child). Restored when the child has ended.
class ParentSignals {
public:
    ParentSignals() {
        Set(0, SIGINT, SIG_IGN);
        Set(1, SIGQUIT, SIG_IGN);
        Set(2, SIGTSTP, SIG_DFL);
        Set(3, SIGCONT, SIG_DFL);
        Set(4, SIGTTOU, SIG_DFL);
        Set(5, SIGTTIN, SIG_DFL);
    }
    ~ParentSignals() {
        for (const Saved& s : saved_)
            sigaction(s.sig, &s.old, nullptr);
    }
    ParentSignals(const ParentSignals&) = delete;
    ParentSignals& operator=(const ParentSignals&) = delete;

private:
    struct Saved {
        int sig;
        struct sigaction old;
    };
    void Set(size_t i, int sig, void (*handler)(int)) {
        struct sigaction sa {};
        sa.sa_handler = handler;
        sigemptyset(&sa.sa_mask);
        saved_[i].sig = sig;
        sigaction(sig, &sa, &saved_[i].old);
    }
    std::array<Saved, 6> saved_{};
};

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// The DOS program-loader error for why exec failed.
int LoaderError(int e) {
    switch (e) {
    case ENOENT:
        return ErrFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return ErrPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
        return ErrAccessDenied;
    case EMFILE:
    case ENFILE:
        return ErrTooManyOpenFiles;
    case ENOMEM:
    case EAGAIN:
        return 8; // insufficient memory
    case E2BIG:
        return 10; // invalid environment
    case ENOEXEC:
    case ELIBBAD:
        return 11; // invalid format
    default:
        return ErrGeneralFailure;
    }
}

int childExitCode = 0;

struct SpawnResult {
    int error = 0;      // DOS loader error, 0 when the program ran
    int exitStatus = 0; // what the program's wait status said (0..255, 128+signal)
};

// Starts `program` with `args` (args[0] included) and waits for it.
SpawnResult Spawn(const std::string& program, const std::vector<std::string>& args,
                  const RunOptions& opt) {
    SpawnResult res;
    // What the loader would refuse is known before the screen is given away.
    struct stat st;
    if (stat(program.c_str(), &st) != 0) {
        res.error = LoaderError(errno);
        return res;
    }
    if (!S_ISREG(st.st_mode) || access(program.c_str(), X_OK) != 0) {
        res.error = ErrAccessDenied;
        return res;
    }
    Fd in, out;
    if (!opt.input.empty()) {
        in.reset(::open(opt.input.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
        if (in.get() < 0) {
            res.error = LoaderError(errno);
            return res;
        }
    }
    if (!opt.output.empty()) {
        out.reset(
            ::open(opt.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
        if (out.get() < 0) {
            res.error = LoaderError(errno);
            return res;
        }
    }
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The child reports a failed exec through this pipe; a successful exec
    // closes it.
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) {
        res.error = LoaderError(errno);
        return res;
    }
    Fd errRead(p[0]), errWrite(p[1]);

    ChildTerminal terminal(opt.hooks);
    ParentSignals signals;
    pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        for (int sig = 1; sig < NSIG; ++sig)
            signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (in.get() >= 0) dup2(in.get(), 0);
        if (out.get() >= 0) {
            dup2(out.get(), 1);
            dup2(out.get(), 2);
        }
        execve(program.c_str(), argv.data(), environ);
        int e = errno;
        ssize_t ignored = ::write(errWrite.get(), &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    errWrite.reset();
    if (pid < 0) {
        res.error = LoaderError(errno);
        return res;
    }
    int childErrno = 0;
    ssize_t n;
    do {
        n = ::read(errRead.get(), &childErrno, sizeof childErrno);
    } while (n < 0 && errno == EINTR);
    int status = 0;
    pid_t w;
    do {
        w = waitpid(pid, &status, 0);
    } while (w < 0 && errno == EINTR);
    if (n == sizeof childErrno) {
        res.error = LoaderError(childErrno);
        return res;
    }
    if (WIFEXITED(status)) res.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) res.exitStatus = 128 + WTERMSIG(status);
    childExitCode = res.exitStatus;
    return res;
}

// The interpreter COMSPEC names (a DOS path is mapped; COMMAND.COM finds a
// host program "command" as every NAME.COM does), else /bin/sh.
bool Interpreter(std::string& host) {
    std::string comspec = GetEnv("COMSPEC");
    if (comspec.empty()) {
        host = "/bin/sh";
        return true;
    }
    if (comspec[0] == '/') {
        host = comspec;
        return true;
    }
    std::string found;
    if (FindOnPath(comspec, found) && HostOfFound(found, host)) return true;
    return HostPath(comspec, host) == Ok; // missing: the loader reports it
}

void Say(const std::string& message, const RunOptions& opt) {
    // COMMAND.COM's own complaint, where the child's output would go.
    ChildTerminal terminal(opt.hooks);
    std::string text = message + "\n";
    Fd out;
    if (!opt.output.empty())
        out.reset(::open(opt.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    ssize_t ignored = ::write(out.get() >= 0 ? out.get() : 2, text.data(), text.size());
    (void)ignored;
}

bool IsBlankLine(std::string_view line) {
    for (char c : line) {
        if (c == '\0') break;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
}

} // namespace

void SetChildHooks(std::function<void()> before, std::function<void()> after) {
    BeforeChild() = std::move(before);
    AfterChild() = std::move(after);
}

int TakeChildExitCode() {
    return std::exchange(childExitCode, 0);
}

int RunCommandLine(std::string_view dosLine) {
    return RunCommandLine(dosLine, RunOptions{});
}

int RunCommandLine(std::string_view dosLine, const RunOptions& opt) {
    if (IsBlankLine(dosLine)) {
        std::string shell = GetEnv("SHELL");
        if (shell.empty() || shell[0] != '/') shell = "/bin/sh";
        return Spawn(shell, {shell}, opt).error;
    }
    std::string interpreter;
    if (!Interpreter(interpreter)) return ErrFileNotFound;
    Translation t = TranslateCommandLine(ParseCommandLine(dosLine), RealResolver());
    if (t.error != 0) {
        Say(t.message, opt);
        return 0;
    }
    return Spawn(interpreter, {interpreter, "-c", t.hostLine}, opt).error;
}

// ---- The print spooler -----------------------------------------------------------

namespace {
bool OnHostPath(const char* name, std::string& found) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (true) {
        size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        if (!dir.empty()) {
            std::string candidate = std::string(dir) + "/" + name;
            if (IsExecutableFile(candidate)) {
                found = candidate;
                return true;
            }
        }
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}
} // namespace

bool SpoolerInstalled() {
    std::string lp, cancel;
    return OnHostPath("lp", lp) && OnHostPath("cancel", cancel);
}

int SpoolerCancelAll() {
    std::string cancel;
    if (!OnHostPath("cancel", cancel)) return ErrFileNotFound;
    RunOptions opt;
    opt.input = opt.output = "/dev/null";
    opt.hooks = false;
    SpawnResult r = Spawn(cancel, {cancel, "-a"}, opt);
    if (r.error != 0) return r.error;
    return r.exitStatus == 0 ? Ok : ErrGeneralFailure;
}

} // namespace dos
