// DOS file handles and the calls on files by name: create, open, read,
// write (with a capacity drive's disk-full short write), time stamps,
// delete and rename (copy and delete across host file systems).
#include "platform/dos/fat.h"
#include "platform/dos/internal.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace dos {

using namespace detail;

struct FileAccess {
    static int& fd(File& f) { return f.fd_; }
    static char& drive(File& f) { return f.drive_; }
    static std::string& host(File& f) { return f.host_; }
    static bool& wrote(File& f) { return f.wrote_; }
    static bool& stampPending(File& f) { return f.stampPending_; }
    static uint16_t& time(File& f) { return f.pendingTime_; }
    static uint16_t& date(File& f) { return f.pendingDate_; }
    static ImageFile& image(File& f) { return *f.image_; }
    // Hands a file of an image drive to `file`.
    static int Adopt(File& f, int rc, std::shared_ptr<ImageFile>& image) {
        if (rc != Ok) return rc;
        f.close();
        f.image_ = std::move(image);
        return Ok;
    }
};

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

} // namespace

File::~File() {
    close();
}

File::File(File&& o) noexcept {
    *this = std::move(o);
}

File& File::operator=(File&& o) noexcept {
    if (this != &o) {
        close();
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
    if (::close(fd_) != 0 && rc == Ok) rc = errno == EIO ? ErrWriteFault : FromErrno(errno);
    fd_ = -1;
    stampPending_ = false;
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
    if (int rc = Locate(to, b); rc != Ok) return rc;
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
    MapFor(b.hostDir);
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
    EntryRenamed(a.hostDir, a.hostName, b.hostDir, hostName, b.name);
    return Ok;
}

int GetStamp(std::string_view path, uint16_t& time, uint16_t& date) {
    if (fat::OnImagePath(path)) return fat::GetStamp(path, time, date);
    Target t;
    if (int rc = Locate(path, t); rc != Ok) return rc;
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
    if (int rc = Locate(path, t); rc != Ok) return rc;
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
