// LPT1 over a host file or a print command.
#include "platform/printer/printer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace printer {

namespace {

bool IsPipe(const std::string& target) {
    return !target.empty() && target[0] == '|';
}

// Writes with SIGPIPE held back: a print command that has gone away must
// give EPIPE, not end the program. A SIGPIPE raised here is taken off again
// so that it is never delivered later.
ssize_t WriteNoSigpipe(int fd, const void* buf, size_t n) {
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    bool wasPending = sigismember(&pendingBefore, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    ssize_t r;
    do {
        r = ::write(fd, buf, n);
    } while (r < 0 && errno == EINTR);
    int saved = errno;
    // The kernel raises SIGPIPE also for a write that went out in part
    // before the reader left, so look at what is pending, not at the result.
    sigset_t pendingAfter;
    sigpending(&pendingAfter);
    if (!wasPending && sigismember(&pendingAfter, SIGPIPE)) {
        timespec zero{0, 0};
        sigtimedwait(&pipeSet, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = saved;
    return r;
}

} // namespace

Device::Device(std::string target) : target_(std::move(target)) {}

Device::~Device() {
    EndJob();
}

void Device::fail(uint8_t status, int error) {
    status_ = status;
    lastError_ = error;
}

bool Device::open() {
    if (fd_ >= 0) return true;
    if (StatusIsError(status_)) return false; // stays in error until Initialise
    if (target_.empty()) {
        fail(StatusNotResponding, ErrNotReady);
        return false;
    }
    if (!IsPipe(target_)) {
        fd_ = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ < 0) {
            fail(StatusNotResponding, ErrNotReady);
            return false;
        }
        status_ = StatusReady;
        return true;
    }

    // A print command: everything for the child is prepared before fork.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        fail(StatusNotResponding, ErrNotReady);
        return false;
    }
    int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    std::string command = target_.substr(1);
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t pid = fork();
    if (pid == 0) {
        // The child takes the default signal handling the program changed.
        for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGCHLD, SIGWINCH})
            signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // A group of its own, so that giving it up stops what it started too.
        setpgid(0, 0);
        dup2(fds[0], 0);
        if (devNull >= 0) {
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        execve("/bin/sh", const_cast<char* const*>(argv), environ);
        _exit(127);
    }
    ::close(fds[0]);
    if (devNull >= 0) ::close(devNull);
    if (pid < 0) {
        ::close(fds[1]);
        fail(StatusNotResponding, ErrNotReady);
        return false;
    }
    // Writes wait for room themselves, so that a command that stops
    // reading is noticed after the time-out instead of holding the program.
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    fd_ = fds[1];
    child_ = pid;
    status_ = StatusReady;
    return true;
}

uint8_t Device::Initialise() {
    EndJob();
    status_ = StatusReady;
    lastError_ = Ok;
    open();
    return Status();
}

uint8_t Device::Status() {
    if (!open()) return status_;
    if (child_ > 0) {
        // A command that already ended can take nothing more.
        int st;
        pid_t r = waitpid(child_, &st, WNOHANG);
        if (r == child_) {
            child_ = -1;
            ::close(fd_);
            fd_ = -1;
            fail(StatusNotResponding, ErrNotReady);
        }
    }
    return status_;
}

int Device::Write(uint8_t byte) {
    char c = static_cast<char>(byte);
    return Write(std::string_view(&c, 1));
}

int Device::Write(std::string_view bytes) {
    if (!open()) return lastError_;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = WriteNoSigpipe(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            int r;
            do {
                r = ::poll(&p, 1, timeoutMs_);
            } while (r < 0 && errno == EINTR);
            if (r > 0) continue;
            GiveUp();
            fail(StatusNotResponding, ErrNotReady);
            return lastError_;
        }
        int e = n < 0 ? errno : ENOSPC; // a write of nothing: no room left
        if (e == ENOSPC || e == EDQUOT || e == EFBIG)
            fail(StatusNoPaper, ErrOutOfPaper);
        else if (e == EPIPE)
            fail(StatusNotResponding, ErrNotReady);
        else
            fail(StatusFault, ErrWriteFault);
        return lastError_;
    }
    // The bytes went out: a printer given paper again is ready again.
    status_ = StatusReady;
    lastError_ = Ok;
    return Ok;
}

int Device::Flush() {
    return lastError_;
}

int Device::EndJob() {
    int result = Ok;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (child_ > 0) {
        // The command has its input's end; it gets the time-out to finish.
        int st = 0;
        pid_t r = 0;
        for (int waited = 0; r == 0; waited += 10) {
            r = waitpid(child_, &st, WNOHANG);
            if (r == 0 && waited >= timeoutMs_) {
                GiveUp();
                return ErrWriteFault;
            }
            if (r == 0) usleep(10000);
            if (r < 0 && errno == EINTR) r = 0;
        }
        child_ = -1;
        if (r < 0 || !WIFEXITED(st) || WEXITSTATUS(st) != 0) result = ErrWriteFault;
    }
    return result;
}

void Device::GiveUp() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (child_ > 0) {
        kill(-child_, SIGKILL);
        kill(child_, SIGKILL);
        while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
    }
}

// ---- The program's LPT1 -------------------------------------------------------

namespace {
std::unique_ptr<Device>& Lpt1Slot() {
    static std::unique_ptr<Device> device;
    return device;
}
} // namespace

Device& Lpt1() {
    auto& slot = Lpt1Slot();
    if (!slot) {
        const char* env = std::getenv("ZMPRINTER");
        slot = std::make_unique<Device>(env ? env : "");
    }
    return *slot;
}

void UseLpt1(std::string target) {
    Lpt1Slot() = std::make_unique<Device>(std::move(target));
}

void ResetLpt1() {
    Lpt1Slot().reset();
}

} // namespace printer
