// DOS file handles and the calls on files by name: create, open, read,
// write (with a capacity drive's disk-full short write), time stamps,
// delete and rename (copy and delete across host file systems).
#include "platform/dos/fat.h"
#include "platform/dos/internal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace dos {

using namespace detail;

// What a file made by CreateReplacement needs at its close: where its
// temporary lies and the name it takes.
struct FileReplacement {
    int dirFd = -1;
    std::string temp;      // host name of the temporary
    std::string finalName; // host name it takes
    std::string hostDir;
    std::string alias;     // DOS name it was created under
    int64_t allowance = 0; // bytes the replaced file holds on a capacity drive
    int slot = -1;         // in the list the signal handler cleans
    // A revision: the file the name must still stand for at the close, and
    // the time stamps the new version takes then.
    bool revision = false;
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec times[2] = {};
    ~FileReplacement() {
        if (dirFd >= 0) ::close(dirFd);
    }
};

struct FileAccess {
    static FileReplacement* replacing(File& f) { return f.replacing_; }
    // Takes the replacement away from the handle (the caller owns it).
    static std::unique_ptr<FileReplacement> release(File& f) {
        std::unique_ptr<FileReplacement> r(f.replacing_);
        f.replacing_ = nullptr;
        return r;
    }
    static void give(File& f, std::unique_ptr<FileReplacement> r) { f.replacing_ = r.release(); }
    static int fd(const File& f) { return f.fd_; }
    static int& fd(File& f) { return f.fd_; }
    static char& drive(File& f) { return f.drive_; }
    static char drive(const File& f) { return f.drive_; }
    static std::string& host(File& f) { return f.host_; }
    static bool& wrote(File& f) { return f.wrote_; }
    static bool& stampPending(File& f) { return f.stampPending_; }
    static uint16_t& time(File& f) { return f.pendingTime_; }
    static uint16_t& date(File& f) { return f.pendingDate_; }
    static ImageFile& image(const File& f) { return *f.image_; }
    static void dropImage(File& f) { f.image_.reset(); }
    // Hands a file of an image drive to `file`.
    static int Adopt(File& f, int rc, std::shared_ptr<ImageFile>& image) {
        if (rc != Ok) return rc;
        f.close();
        f.image_ = std::move(image);
        return Ok;
    }
};

namespace detail {

// Names of CreateReplacement's temporaries: ".zmtmp-PID-N".
constexpr std::string_view TempPrefix = ".zmtmp-";

int LocateNamed(std::string_view path, Target& t, bool onlyExisting) {
    if (int rc = Locate(path, t); rc != Ok) return rc;
    if (t.name.empty()) return Ok;
    DriveState* cur = State(CurrentDrive());
    std::vector<std::string> parts;
    std::string curHost;
    if (!cur || NormaliseParts("\\", cur->cwd, false, parts) != Ok ||
        HostDirOf(cur->mapping.letter, parts, parts.size(), curHost) != Ok || curHost == t.hostDir)
        return Ok;
    const AliasTable* m = MapFor(curHost);
    const std::string* h = m ? m->HostOf(t.name) : nullptr;
    if (!h || *h == t.hostName) return Ok;
    struct stat st;
    const bool there = lstat(HostJoin(t.hostDir, *h).c_str(), &st) == 0;
    if (onlyExisting && !there) return Ok;
    t.hostName = *h;
    t.exists = there;
    t.st = st;
    if (!t.exists) t.st = {};
    return Ok;
}

bool IsReplacementTemp(std::string_view hostName) {
    return hostName.substr(0, TempPrefix.size()) == TempPrefix;
}

void RemoveIfAbandoned(const std::string& hostDir, const std::string& hostName) {
    // Ours, between its close and its rename: not abandoned.
    if (std::string_view(hostName)
            .substr(TempPrefix.size())
            .starts_with(std::to_string(getpid()) + "-"))
        return;
    std::string path = HostJoin(hostDir, hostName);
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
        unlink(path.c_str());
    ::close(fd);
}

} // namespace detail

namespace {

using FA = FileAccess;

bool WriteProtected(char drive) {
    DriveState* d = State(drive);
    return d && d->mapping.readOnly;
}

void Attach(File& file, int fd, char drive, const std::string& host) {
    file.close();
    FA::fd(file) = fd;
    FA::drive(file) = drive;
    FA::host(file) = host;
    FA::wrote(file) = false;
    FA::stampPending(file) = false;
}

int CreateCommon(std::string_view path, uint8_t attr, File& file, unsigned flags, bool mustBeNew) {
    if (std::shared_ptr<ImageFile> f; fat::OnImagePath(path))
        return FA::Adopt(file, fat::Create(path, attr, mustBeNew, f), f);
    Target t;
    if (int rc = Locate(path, t); rc != Ok) return rc;
    if (t.drv().mapping.readOnly) return ErrWriteProtected;
    if (t.name.empty() || (attr & (AttrVolume | AttrDirectory))) return ErrAccessDenied;
    int nofollow = (flags & NoFollow) ? O_NOFOLLOW : 0;
    int fd;
    std::string host;
    if (t.exists) {
        if (mustBeNew) return ErrFileExists;
        host = t.host();
        struct stat target;
        bool isDir;
        uint8_t cur = AttrOfHost(host, t.hostName, t.st, target, isDir);
        if (isDir || (cur & AttrReadOnly) || !S_ISREG(target.st_mode)) return ErrAccessDenied;
        // Through a link only the content is written: attributes other than
        // the ones it already shows would have to be set on the target.
        if (S_ISLNK(t.st.st_mode) && (attr & 0x07) != (cur & 0x07)) return ErrAccessDenied;
        // No O_CREAT: a link whose target is missing must not make a file
        // somewhere outside the drive.
        fd = open(host.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC | nofollow);
        if (fd < 0) return errno == ENOENT ? ErrAccessDenied : FromErrno(errno);
    } else {
        std::string hostName;
        if (int rc = NewHostName(t, hostName); rc != Ok) return rc;
        host = HostJoin(t.hostDir, hostName);
        mode_t mode = (flags & Private) ? 0600 : 0666;
        fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | nofollow, mode);
        if (fd < 0) return FromErrno(errno, ErrPathNotFound);
        EntryCreated(t.hostDir, hostName, t.name);
    }
    // Hidden and system need the extended attribute; a file that already
    // keeps one gets the new value (with archive: creating is a change).
    uint8_t bits = uint8_t((attr & 0x27) | AttrArchive);
    char probe[64];
    if ((attr & (AttrHidden | AttrSystem)) ||
        fgetxattr(fd, "user.DOSATTRIB", probe, sizeof probe) > 0) {
        std::string v = FormatDosAttrib(bits);
        fsetxattr(fd, "user.DOSATTRIB", v.data(), v.size(), 0);
    }
    if (attr & AttrReadOnly) {
        struct stat st;
        if (fstat(fd, &st) == 0) fchmod(fd, st.st_mode & 07555);
    }
    Attach(file, fd, t.drive, host);
    return Ok;
}

// Copies a regular file with its mode, times and DOS attributes, for a
// rename that crosses host file systems.
int CopyAcross(const std::string& from, const std::string& to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) return FromErrno(errno);
    struct stat st;
    fstat(in, &st);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        int e = errno;
        close(in);
        return FromErrno(e);
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buf + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    char attr[256];
    ssize_t an = fgetxattr(in, "user.DOSATTRIB", attr, sizeof attr);
    if (an > 0) fsetxattr(out, "user.DOSATTRIB", attr, size_t(an), 0);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
    fchmod(out, st.st_mode & 07777);
    ok = close(out) == 0 && ok;
    close(in);
    if (!ok) {
        unlink(to.c_str());
        return ErrWriteFault;
    }
    if (unlink(from.c_str()) != 0) {
        int e = errno;
        unlink(to.c_str()); // never leave the file twice
        return FromErrno(e);
    }
    return Ok;
}

// Moves a symbolic link to another host file system: the same link is
// made there and the old one removed; what it points to is not touched.
int MoveLinkAcross(const std::string& from, const std::string& to) {
    std::string target(4096, '\0');
    ssize_t n = readlink(from.c_str(), target.data(), target.size());
    if (n < 0) return FromErrno(errno);
    if (size_t(n) == target.size()) return ErrAccessDenied;
    target.resize(size_t(n));
    if (symlink(target.c_str(), to.c_str()) != 0) return FromErrno(errno);
    if (unlink(from.c_str()) != 0) {
        int e = errno;
        unlink(to.c_str()); // never leave the link twice
        return FromErrno(e);
    }
    return Ok;
}

// ---- Temporaries of replacements ----
// A temporary is named ".zmtmp-PID-N" and locked while its writer lives:
// a listing hides the name, and removes the file once the lock is free
// (the writer was killed before it could clean up).
// The temporaries in progress, for the signal handler: it may only use
// what it finds here ready-made.
struct PendingTemp {
    std::atomic<int> used{0};
    int dirFd = -1;
    char name[48] = {};
};
PendingTemp pendingTemps[8];
constexpr int CleanSignals[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction previousActions[3];

void OnCleanSignal(int sig) {
    for (PendingTemp& p : pendingTemps)
        if (p.used.load()) unlinkat(p.dirFd, p.name, 0);
    for (int i = 0; i < 3; ++i) {
        if (CleanSignals[i] != sig) continue;
        const struct sigaction& prev = previousActions[i];
        if (!(prev.sa_flags & SA_SIGINFO) && prev.sa_handler != SIG_DFL &&
            prev.sa_handler != SIG_IGN) {
            prev.sa_handler(sig); // the terminal's own clean-up, which ends the program
            return;
        }
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

int Register(int dirFd, const std::string& name) {
    static bool installed = false;
    if (!installed) {
        installed = true;
        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
        sa.sa_handler = OnCleanSignal;
        for (int i = 0; i < 3; ++i) {
            sigaction(CleanSignals[i], nullptr, &previousActions[i]);
            if (previousActions[i].sa_handler == SIG_IGN) continue; // nohup
            sigaction(CleanSignals[i], &sa, nullptr);
        }
    }
    for (int i = 0; i < 8; ++i) {
        PendingTemp& p = pendingTemps[i];
        if (p.used.load()) continue;
        p.dirFd = dirFd;
        std::snprintf(p.name, sizeof p.name, "%s", name.c_str());
        p.used.store(1);
        return i;
    }
    return -1; // more at once than the list holds: a later listing cleans up
}

void Unregister(int slot) {
    if (slot >= 0) pendingTemps[slot].used.store(0);
}

std::string NewTempName() {
    static unsigned counter = 0;
    return std::string(TempPrefix) + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// The alias a new entry takes: the one it was created under, unless another
// entry that is still there has it (a copy named by its source's host
// name): then none, and it gets one of its own, as a read would give it.
// Brings the directory's table up to date, as telling it of a change needs.
std::string AliasToGive(const std::string& hostDir, const std::string& host,
                        const std::string& alias) {
    AliasTable* m = MapFor(hostDir);
    const std::string* owner = m ? m->HostOf(alias) : nullptr;
    struct stat st;
    if (owner && *owner != host && lstat(HostJoin(hostDir, *owner).c_str(), &st) == 0) return {};
    return alias;
}

// Ends a replacement: the temporary takes the final name when `commit`
// and all went well, else it goes.
int FinishReplacement(FileReplacement& r, bool commit) {
    Unregister(r.slot);
    r.slot = -1;
    struct stat st;
    if (commit && r.revision &&
        (fstatat(r.dirFd, r.finalName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
         st.st_dev != r.dev || st.st_ino != r.ino)) {
        // Another file has taken the name since it was read: not ours to
        // replace.
        unlinkat(r.dirFd, r.temp.c_str(), 0);
        return ErrFileNotFound;
    }
    if (commit) {
        // A revision keeps its name, and with it its alias.
        const std::string alias =
            r.revision ? std::string() : AliasToGive(r.hostDir, r.finalName, r.alias);
        if (renameat(r.dirFd, r.temp.c_str(), r.dirFd, r.finalName.c_str()) == 0) {
            EntryRenamed(r.hostDir, r.temp, r.hostDir, r.finalName, alias);
            return Ok;
        }
        int e = errno;
        unlinkat(r.dirFd, r.temp.c_str(), 0);
        return FromErrno(e);
    }
    unlinkat(r.dirFd, r.temp.c_str(), 0);
    return Ok;
}

} // namespace

File::~File() {
    if (replacing_ || (image_ && fat::IsReplacement(*image_)))
        Discard(*this); // never finished: the old file stays as it was
    else
        close();
}

File::File(File&& o) noexcept {
    *this = std::move(o);
}

File& File::operator=(File&& o) noexcept {
    if (this != &o) {
        if (replacing_ || (image_ && fat::IsReplacement(*image_)))
            Discard(*this);
        else
            close();
        replacing_ = o.replacing_;
        o.replacing_ = nullptr;
        fd_ = o.fd_;
        drive_ = o.drive_;
        host_ = std::move(o.host_);
        stampPending_ = o.stampPending_;
        pendingTime_ = o.pendingTime_;
        pendingDate_ = o.pendingDate_;
        wrote_ = o.wrote_;
        image_ = std::move(o.image_);
        o.fd_ = -1;
        o.stampPending_ = false;
    }
    return *this;
}

int File::close() {
    if (image_) {
        int rc = fat::Close(*image_);
        image_.reset();
        return rc;
    }
    if (fd_ < 0) return ErrInvalidHandle;
    int rc = Ok;
    if (stampPending_) {
        // DOS keeps a stamp set on a handle until the close writes the entry.
        struct timespec times[2];
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = UnpackTime(pendingTime_, pendingDate_);
        times[1].tv_nsec = 0;
        if (futimens(fd_, times) != 0) rc = FromErrno(errno);
    }
    if (replacing_ && replacing_->revision && futimens(fd_, replacing_->times) != 0 && rc == Ok)
        rc = FromErrno(errno);
    if (::close(fd_) != 0 && rc == Ok) rc = errno == EIO ? ErrWriteFault : FromErrno(errno);
    fd_ = -1;
    stampPending_ = false;
    if (replacing_) {
        // Only a file closed without a fault takes the target's place.
        std::unique_ptr<FileReplacement> r = FileAccess::release(*this);
        int done = FinishReplacement(*r, rc == Ok);
        if (rc == Ok) rc = done;
    }
    return rc;
}

int IoResultFor(int dosError) {
    return dosError >= 19 ? dosError + 131 : dosError;
}

int Create(std::string_view path, uint8_t attr, File& file, unsigned flags) {
    return CreateCommon(path, attr, file, flags, false);
}

int CreateNew(std::string_view path, uint8_t attr, File& file, unsigned flags) {
    return CreateCommon(path, attr, file, flags, true);
}

int Open(std::string_view path, OpenMode mode, File& file, unsigned flags) {
    if (std::shared_ptr<ImageFile> f; fat::OnImagePath(path))
        return FA::Adopt(file, fat::Open(path, mode, f), f);
    Target t;
    if (int rc = Locate(path, t); rc != Ok) return rc;
    if (t.name.empty()) return ErrAccessDenied;
    if (!t.exists) return ErrFileNotFound;
    if ((flags & NoFollow) && S_ISLNK(t.st.st_mode)) return ErrAccessDenied;
    std::string host = t.host();
    struct stat target;
    bool isDir;
    uint8_t attr = AttrOfHost(host, t.hostName, t.st, target, isDir);
    if (isDir || !S_ISREG(target.st_mode)) return ErrAccessDenied;
    // Checked here too: the host lets its superuser write anything.
    if (mode != OpenMode::Read && (attr & AttrReadOnly)) return ErrAccessDenied;
    int how = mode == OpenMode::Read ? O_RDONLY : mode == OpenMode::Write ? O_WRONLY : O_RDWR;
    int fd = open(host.c_str(), how | O_CLOEXEC | ((flags & NoFollow) ? O_NOFOLLOW : 0));
    if (fd < 0) return FromErrno(errno);
    Attach(file, fd, t.drive, host);
    return Ok;
}

int CreateReplacement(std::string_view path, uint8_t attr, File& file) {
    if (std::shared_ptr<ImageFile> f; fat::OnImagePath(path))
        return FA::Adopt(file, fat::CreateReplacement(path, attr, f), f);
    Target t;
    if (int rc = LocateNamed(path, t); rc != Ok) return rc;
    if (t.drv().mapping.readOnly) return ErrWriteProtected;
    if (t.name.empty() || (attr & (AttrVolume | AttrDirectory))) return ErrAccessDenied;
    std::string finalName;
    struct stat old {};
    bool replacing = t.exists;
    if (replacing) {
        struct stat target;
        bool isDir;
        uint8_t cur = AttrOfHost(t.host(), t.hostName, t.st, target, isDir);
        if (isDir) return ErrAccessDenied;
        // A link is replaced, never written through: what it points to may
        // lie outside the drive. A read-only file is refused, as DOS refuses
        // to create over it.
        if (!S_ISLNK(t.st.st_mode) && (!S_ISREG(t.st.st_mode) || (cur & AttrReadOnly)))
            return ErrAccessDenied;
        finalName = t.hostName;
        old = t.st;
    } else if (int rc = NewHostName(t, finalName); rc != Ok) {
        return rc;
    }
    auto r = std::make_unique<FileReplacement>();
    r->dirFd = open(t.hostDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (r->dirFd < 0) return FromErrno(errno, ErrPathNotFound);
    r->temp = NewTempName();
    r->finalName = finalName;
    r->hostDir = t.hostDir;
    r->alias = t.name;
    int fd =
        openat(r->dirFd, r->temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return FromErrno(errno, ErrPathNotFound);
    flock(fd, LOCK_EX); // held until the close: a lock found free means a dead writer
    r->slot = Register(r->dirFd, r->temp);
    bool hadAttr = false;
    if (replacing && S_ISREG(old.st_mode)) {
        // The new file is the old one's successor: same owner and mode.
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only the superuser may give a file away; an ordinary user
            // replaces only files it may write, which it then owns.
        }
        fchmod(fd, old.st_mode & 0777);
        char probe[64];
        hadAttr = lgetxattr(t.host().c_str(), "user.DOSATTRIB", probe, sizeof probe) > 0;
        DriveState& d = t.drv();
        if (d.mapping.capacity > 0) {
            int64_t cl = d.mapping.cluster ? d.mapping.cluster : 512;
            r->allowance = (int64_t(old.st_size) + cl - 1) / cl * cl;
        }
    }
    uint8_t bits = uint8_t((attr & 0x27) | AttrArchive);
    if ((attr & (AttrHidden | AttrSystem)) || hadAttr) {
        std::string v = FormatDosAttrib(bits);
        fsetxattr(fd, "user.DOSATTRIB", v.data(), v.size(), 0);
    }
    if (attr & AttrReadOnly) {
        struct stat st;
        if (fstat(fd, &st) == 0) fchmod(fd, st.st_mode & 07555);
    }
    Attach(file, fd, t.drive, HostJoin(t.hostDir, r->temp));
    FA::give(file, std::move(r));
    return Ok;
}

int GetFileId(const File& file, EntryId& id) {
    struct stat st;
    if (!file.isOpen()) return ErrInvalidHandle;
    if (fstat(FA::fd(file), &st) != 0) return FromErrno(errno);
    id = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
    return Ok;
}

int CreateRevision(const File& original, File& copy) {
    if (!original.isOpen()) return ErrInvalidHandle;
    if (WriteProtected(FA::drive(original))) return ErrWriteProtected;
    const int in = FA::fd(original);
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) return ErrAccessDenied;
    // Where the file itself lies now, whatever link led to it.
    char buf[4096];
    std::string self = "/proc/self/fd/" + std::to_string(in);
    ssize_t n = readlink(self.c_str(), buf, sizeof buf - 1);
    if (n <= 0 || buf[0] != '/') return ErrFileNotFound;
    std::string real(buf, size_t(n));
    size_t slash = real.rfind('/');
    auto r = std::make_unique<FileReplacement>();
    r->hostDir = slash == 0 ? "/" : real.substr(0, slash);
    r->finalName = real.substr(slash + 1);
    r->dirFd = open(r->hostDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (r->dirFd < 0) return FromErrno(errno, ErrPathNotFound);
    struct stat now;
    if (fstatat(r->dirFd, r->finalName.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        now.st_dev != st.st_dev || now.st_ino != st.st_ino)
        return ErrFileNotFound;
    r->revision = true;
    r->dev = st.st_dev;
    r->ino = st.st_ino;
    r->times[0] = st.st_atim;
    r->times[1] = st.st_mtim;
    r->temp = NewTempName();
    int fd =
        openat(r->dirFd, r->temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return FromErrno(errno, ErrPathNotFound);
    flock(fd, LOCK_EX);
    r->slot = Register(r->dirFd, r->temp);
    Attach(copy, fd, FA::drive(original), HostJoin(r->hostDir, r->temp));
    FA::give(copy, std::move(r));
    // All of the original's bytes, from its start whatever its position.
    off_t from = 0;
    for (off_t left = st.st_size; left > 0;) {
        ssize_t c = copy_file_range(in, &from, fd, nullptr, size_t(left), 0);
        if (c <= 0) {
            if (c < 0 && errno == EINTR) continue;
            char chunk[65536];
            ssize_t got = pread(in, chunk, std::min<off_t>(left, sizeof chunk), from);
            if (got <= 0 || write(fd, chunk, size_t(got)) != got) {
                Discard(copy);
                return ErrWriteFault;
            }
            c = got;
            from += got;
        }
        left -= c;
    }
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Only the superuser may give a file away; the user's own file stays
        // the user's.
    }
    fchmod(fd, st.st_mode & 07777);
    char attr[256];
    ssize_t an = fgetxattr(in, "user.DOSATTRIB", attr, sizeof attr);
    if (an > 0) fsetxattr(fd, "user.DOSATTRIB", attr, size_t(an), 0);
    return Ok;
}

int Discard(File& file) {
    if (file.onImage()) {
        int rc = fat::Discard(FA::image(file));
        FA::dropImage(file);
        return rc;
    }
    if (!FA::replacing(file)) return file.close();
    std::unique_ptr<FileReplacement> r = FA::release(file);
    FA::stampPending(file) = false;
    file.close();
    return FinishReplacement(*r, false);
}

bool IsSameFile(const File& file, std::string_view path) {
    if (file.onImage() || fat::OnImagePath(path))
        return file.onImage() && fat::OnImagePath(path) && fat::IsSameFile(FA::image(file), path);
    Target t;
    struct stat a, b;
    if (!file.isOpen() || LocateNamed(path, t, true) != Ok || !t.exists || t.name.empty())
        return false;
    if (fstat(FA::fd(file), &a) != 0 || stat(t.host().c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SameEntry(std::string_view a, std::string_view b) {
    if (fat::OnImagePath(a) || fat::OnImagePath(b))
        return fat::OnImagePath(a) && fat::OnImagePath(b) && fat::SameEntry(a, b);
    Target ta, tb;
    struct stat sa, sb;
    if (Locate(a, ta) != Ok || Locate(b, tb) != Ok || !ta.exists || !tb.exists) return false;
    if (stat(ta.host().c_str(), &sa) != 0 || stat(tb.host().c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int CopyInKernel(File& in, File& out, bool& done) {
    done = false;
    if (!in.isOpen() || !out.isOpen()) return ErrInvalidHandle;
    if (in.onImage() || out.onImage()) return Ok; // the image's clusters are ours to place
    if (WriteProtected(FA::drive(out))) return ErrWriteProtected;
    // A capacity drive counts what fits; the buffered copy does that.
    DriveState* d = State(FA::drive(out));
    if (d && d->mapping.capacity > 0) return Ok;
    struct stat si, so;
    if (fstat(FA::fd(in), &si) != 0 || fstat(FA::fd(out), &so) != 0 || si.st_dev != so.st_dev)
        return Ok;
    bool any = false;
    for (;;) {
        ssize_t n = copy_file_range(FA::fd(in), nullptr, FA::fd(out), nullptr, size_t(1) << 30, 0);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        if (!any && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                     errno == EBADF))
            return Ok; // not offered here: nothing was written yet
        done = true;
        return errno == ENOSPC || errno == EDQUOT || errno == EIO ? ErrWriteFault
                                                                  : FromErrno(errno);
    }
    done = true;
    if (any && !FA::wrote(out)) {
        FA::wrote(out) = true;
        SetArchiveBit(FA::fd(out));
    }
    return Ok;
}

int Read(File& file, void* buf, size_t n, size_t& got) {
    got = 0;
    if (file.onImage()) return fat::Read(FA::image(file), buf, n, got);
    if (!file.isOpen()) return ErrInvalidHandle;
    while (got < n) {
        ssize_t r = read(FA::fd(file), static_cast<char*>(buf) + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno == EBADF ? ErrAccessDenied : ErrReadFault;
        if (r == 0) break;
        got += size_t(r);
    }
    return Ok;
}

int Write(File& file, const void* buf, size_t n, size_t& written) {
    written = 0;
    if (file.onImage()) return fat::Write(FA::image(file), buf, n, written);
    if (!file.isOpen()) return ErrInvalidHandle;
    if (WriteProtected(FA::drive(file))) return ErrWriteProtected;
    if (n == 0) return Ok;
    int fd = FA::fd(file);
    size_t allowed = n;
    DriveState* d = State(FA::drive(file));
    if (d && d->mapping.capacity > 0) {
        struct stat st;
        off_t pos = lseek(fd, 0, SEEK_CUR);
        if (fstat(fd, &st) == 0 && pos >= 0) {
            int64_t cl = d->mapping.cluster;
            int64_t have = (int64_t(st.st_size) + cl - 1) / cl * cl; // clusters it holds
            int64_t limit = have + CapacityFree(*d);
            if (FileReplacement* r = FA::replacing(file)) limit += r->allowance;
            int64_t end = int64_t(pos) + int64_t(n);
            if (end > have) allowed = size_t(std::max<int64_t>(0, std::min(end, limit) - pos));
        }
    }
    while (written < allowed) {
        ssize_t w = write(fd, static_cast<const char*>(buf) + written, allowed - written);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == ENOSPC || errno == EDQUOT)) break; // disk full: a short write
        if (w < 0)
            return errno == EBADF ? ErrAccessDenied
                   : errno == EIO ? ErrWriteFault
                                  : FromErrno(errno);
        written += size_t(w);
    }
    if (written > 0 && !FA::wrote(file)) {
        FA::wrote(file) = true;
        SetArchiveBit(fd);
    }
    return Ok;
}

int Seek(File& file, int64_t offset, int whence, int64_t& pos) {
    if (file.onImage()) return fat::Seek(FA::image(file), offset, whence, pos);
    if (!file.isOpen()) return ErrInvalidHandle;
    int w = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : -1;
    if (w < 0) return ErrInvalidFunction;
    off_t r = lseek(FA::fd(file), off_t(offset), w);
    if (r < 0) return ErrInvalidFunction;
    pos = r;
    return Ok;
}

int Truncate(File& file) {
    if (file.onImage()) return fat::Truncate(FA::image(file));
    if (!file.isOpen()) return ErrInvalidHandle;
    if (WriteProtected(FA::drive(file))) return ErrWriteProtected;
    off_t pos = lseek(FA::fd(file), 0, SEEK_CUR);
    if (pos < 0 || ftruncate(FA::fd(file), pos) != 0)
        return errno == EINVAL || errno == EBADF ? ErrAccessDenied : FromErrno(errno);
    if (!FA::wrote(file)) {
        FA::wrote(file) = true;
        SetArchiveBit(FA::fd(file));
    }
    return Ok;
}

int GetFileTime(File& file, uint16_t& time, uint16_t& date) {
    if (file.onImage()) return fat::GetFileTime(FA::image(file), time, date);
    if (!file.isOpen()) return ErrInvalidHandle;
    if (FA::stampPending(file)) {
        time = FA::time(file);
        date = FA::date(file);
        return Ok;
    }
    struct stat st;
    if (fstat(FA::fd(file), &st) != 0) return FromErrno(errno);
    PackTime(st.st_mtim.tv_sec, time, date);
    return Ok;
}

int SetFileTime(File& file, uint16_t time, uint16_t date) {
    if (file.onImage()) return fat::SetFileTime(FA::image(file), time, date);
    if (!file.isOpen()) return ErrInvalidHandle;
    if (WriteProtected(FA::drive(file))) return ErrWriteProtected;
    FA::stampPending(file) = true;
    FA::time(file) = time;
    FA::date(file) = date;
    return Ok;
}

int Delete(std::string_view path) {
    if (fat::OnImagePath(path)) return fat::Delete(path);
    Target t;
    if (int rc = Locate(path, t); rc != Ok) return rc;
    if (t.drv().mapping.readOnly) return ErrWriteProtected;
    if (t.name.empty()) return ErrAccessDenied;
    if (!t.exists) return ErrFileNotFound;
    std::string host = t.host();
    if (S_ISLNK(t.st.st_mode)) {
        // A link goes, never what it points to. Its read-only bit is the
        // target's and guards the target's data, which removing the link
        // leaves as it was, so it does not stop the deletion: the only other
        // way would be to clear the bit first, which would change the target.
        struct stat target;
        if (stat(host.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
            return ErrAccessDenied; // a directory to DOS: RemoveDir removes the link
    } else {
        if (S_ISDIR(t.st.st_mode)) return ErrAccessDenied;
        // Read-only keeps the file's data from being deleted. A name of a
        // file that has other names (a hard link) is not its data: removing
        // it is allowed, so that clearing the bit first, which would change
        // the file under all its names, is never needed.
        if (ReadOnlyMode(t.st.st_mode) && t.st.st_nlink < 2) return ErrAccessDenied;
    }
    // The entry may have been found through the table as last read, without
    // a look at its directory: the table is brought up to date before it is
    // told of the change (a directory that cannot be read keeps none).
    MapFor(t.hostDir);
    RootRelative r = BelowRoot(t.drive, host);
    if (unlinkat(r.fd, r.path, 0) != 0) return FromErrno(errno);
    EntryRemoved(t.hostDir, t.hostName);
    return Ok;
}

int DeleteIfSame(std::string_view path, const FileIdentity& id) {
    Target t;
    if (int rc = Locate(path, t); rc != Ok) return rc;
    if (!t.exists) return ErrFileNotFound;
    // Whatever took the name since (another user's file, a link) stays.
    if (!S_ISREG(t.st.st_mode) || uint64_t(t.st.st_dev) != id.device ||
        uint64_t(t.st.st_ino) != id.inode)
        return ErrAccessDenied;
    RootRelative r = BelowRoot(t.drive, t.host());
    if (unlinkat(r.fd, r.path, 0) != 0) return FromErrno(errno);
    return Ok;
}

int Identify(File& file, FileIdentity& id) {
    if (!file.isOpen()) return ErrInvalidHandle;
    struct stat st;
    if (fstat(FA::fd(file), &st) != 0) return FromErrno(errno);
    id.device = uint64_t(st.st_dev);
    id.inode = uint64_t(st.st_ino);
    id.size = int64_t(st.st_size);
    id.ours = st.st_uid == geteuid();
    return Ok;
}

int Rename(std::string_view from, std::string_view to) {
    if (fat::OnImagePath(from) || fat::OnImagePath(to)) return fat::Rename(from, to);
    Target a, b;
    if (int rc = Locate(from, a); rc != Ok) return rc;
    // A move keeps the entry's host name: the file of that name in the
    // target directory decides, not another file that shares the alias.
    if (int rc = LocateNamed(to, b); rc != Ok) return rc;
    if (a.drive != b.drive) return ErrNotSameDevice;
    if (a.drv().mapping.readOnly) return ErrWriteProtected;
    if (a.name.empty() || b.name.empty()) return ErrAccessDenied;
    if (!a.exists) return ErrFileNotFound;
    if (b.exists) {
        // The same entry under its own name: nothing to do.
        return a.host() == b.host() ? Ok : ErrAccessDenied;
    }
    std::string hostName;
    auto freeIn = [&](const std::string& n) {
        struct stat st;
        return lstat(HostJoin(b.hostDir, n).c_str(), &st) != 0;
    };
    // A move that keeps the DOS name keeps the host name too.
    if (b.name == a.name && freeIn(a.hostName))
        hostName = a.hostName;
    else if (freeIn(LowerAscii(b.name)))
        hostName = LowerAscii(b.name);
    else if (freeIn(b.name))
        hostName = b.name;
    else
        return ErrAccessDenied;
    std::string src = a.host(), dst = HostJoin(b.hostDir, hostName);
    // As for Delete: both tables up to date before they are told.
    MapFor(a.hostDir);
    const std::string alias = AliasToGive(b.hostDir, hostName, b.name);
    if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) != 0) {
        int e = errno;
        if (e == EXDEV && S_ISREG(a.st.st_mode)) {
            if (int rc = CopyAcross(src, dst); rc != Ok) return rc;
        } else if (e == EXDEV && S_ISLNK(a.st.st_mode)) {
            if (int rc = MoveLinkAcross(src, dst); rc != Ok) return rc;
        } else {
            return e == EEXIST ? ErrAccessDenied : FromErrno(e, ErrFileNotFound);
        }
    }
    EntryRenamed(a.hostDir, a.hostName, b.hostDir, hostName, alias);
    return Ok;
}

int GetStamp(std::string_view path, uint16_t& time, uint16_t& date) {
    if (fat::OnImagePath(path)) return fat::GetStamp(path, time, date);
    Target t;
    // A copy's target: the file its source's copy would replace, or none.
    if (int rc = LocateNamed(path, t); rc != Ok) return rc;
    if (!t.exists) return ErrFileNotFound;
    struct stat target;
    bool isDir;
    AttrOfHost(t.host(), t.hostName, t.st, target, isDir);
    PackTime(target.st_mtim.tv_sec, time, date);
    return Ok;
}

int SetStamp(std::string_view path, uint16_t time, uint16_t date) {
    if (fat::OnImagePath(path)) return fat::SetStamp(path, time, date);
    Target t;
    if (int rc = LocateNamed(path, t, true); rc != Ok) return rc;
    if (t.drv().mapping.readOnly) return ErrWriteProtected;
    if (!t.exists) return ErrFileNotFound;
    if (S_ISLNK(t.st.st_mode)) {
        // A link shows its target's time; setting it by the link's name would
        // change the target, which may lie outside the drive. As with
        // SetAttr, only setting what is already shown succeeds.
        struct stat target;
        uint16_t curTime = 0, curDate = 0;
        if (stat(t.host().c_str(), &target) == 0) PackTime(target.st_mtim.tv_sec, curTime, curDate);
        return curTime == time && curDate == date ? Ok : ErrAccessDenied;
    }
    struct timespec times[2];
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = UnpackTime(time, date);
    times[1].tv_nsec = 0;
    if (utimensat(AT_FDCWD, t.host().c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return FromErrno(errno);
    return Ok;
}

} // namespace dos
