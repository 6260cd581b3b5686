// Trees removed through directory handles: the way to the named tree is
// opened one component at a time without following links, every directory
// below is opened from the one holding it and checked against the identity
// the scan saw, and entries are removed by name relative to their open
// directory. Nothing is resolved again from a path, so no link swapped in
// between the scan and the deletion can lead outside the tree.
#include "platform/dos/fat.h"
#include "platform/dos/internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace dos {

using namespace detail;

// Gathers in one place the reads and writes this file makes on DirHandle's fields: host
// descriptor, drive letter, host path, and the image's drive, cluster and generation.
struct TreeAccess {
    static int& fd(DirHandle& h) { return h.fd_; }
    static int fd(const DirHandle& h) { return h.fd_; }
    static char& drive(DirHandle& h) { return h.drive_; }
    static char drive(const DirHandle& h) { return h.drive_; }
    static std::string& host(DirHandle& h) { return h.host_; }
    static const std::string& host(const DirHandle& h) { return h.host_; }
    static bool onImage(const DirHandle& h) { return h.onImage_; }
    static fat::TreeDir image(const DirHandle& h) { return {h.drive_, h.cluster_, h.generation_}; }
    // Assigning a fresh handle first goes through the move assignment, which closes any descriptor
    // h held and clears its host path before the image location is set.
    static void setImage(DirHandle& h, const fat::TreeDir& d) {
        h = DirHandle{};
        h.onImage_ = true;
        h.drive_ = d.drive;
        h.cluster_ = d.cluster;
        h.generation_ = d.generation;
    }
};

namespace {

using TA = TreeAccess;

// Identity is device plus inode; image entries use device 0 with the image's own id, as LocateTree
// and ReadTree build them.
EntryId IdOf(const struct stat& st) {
    return {uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

// Takes ownership of fd; resetting h first closes any descriptor it held before.
void Attach(DirHandle& h, int fd, char drive, std::string host) {
    h = DirHandle{};
    TA::fd(h) = fd;
    TA::drive(h) = drive;
    TA::host(h) = std::move(host);
}

// A drive with no state counts as protected, the same as a read-only mapping, so callers report
// ErrWriteProtected for both.
bool Protected(const DirHandle& h) {
    DriveState* d = State(TA::drive(h));
    return !d || d->mapping.readOnly;
}

// Directories are opened for reading their entries; a directory that may
// be searched but not read is still a way through (O_PATH).
int OpenDirAt(int at, const char* name, bool forReading) {
    // O_NOFOLLOW with O_DIRECTORY makes a link standing where a directory should be fail to open
    // instead of being followed; without forReading the descriptor is O_PATH only.
    int how = O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | (forReading ? O_RDONLY : O_PATH);
    int fd = openat(at, name, how);
    if (fd < 0 && forReading && errno == EACCES) fd = openat(at, name, how | O_PATH);
    return fd;
}

} // namespace

DirHandle::~DirHandle() {
    if (fd_ >= 0) ::close(fd_);
}

DirHandle::DirHandle(DirHandle&& o) noexcept {
    *this = std::move(o);
}

// The source is left with fd -1 and onImage false, so its destructor closes nothing and the
// descriptor has exactly one owner.
DirHandle& DirHandle::operator=(DirHandle&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.fd_;
        drive_ = o.drive_;
        host_ = std::move(o.host_);
        onImage_ = o.onImage_;
        cluster_ = o.cluster_;
        generation_ = o.generation_;
        o.fd_ = -1;
        o.onImage_ = false;
    }
    return *this;
}

// On the host, the path is resolved once, and then every component below the drive root is
// reopened relative to its parent without following links. The last component is only examined by
// lstat, so top.id and top.isLink describe the entry itself even when it is a link to a directory.
int LocateTree(std::string_view path, TreeTop& top) {
    top = TreeTop{};
    if (fat::OnImagePath(path)) {
        // An image has no links: the entry is a directory or nothing.
        fat::TreeDir parent;
        uint64_t id = 0;
        if (int rc = fat::LocateTree(path, parent, top.hostName, id); rc != Ok) return rc;
        TA::setImage(top.parent, parent);
        top.id = {0, id};
        return Ok;
    }
    Target t;
    if (int rc = Locate(path, t); rc != Ok) return rc;
    // An empty name means the path is the drive root itself, which cannot be removed as a tree.
    if (t.name.empty()) return ErrAccessDenied;
    if (!t.exists) return ErrPathNotFound;
    const std::string& root = t.drv().mapping.root;
    // The drive's root is where the user put the drive; below it, every
    // component must be a directory of its own.
    int fd = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ErrPathNotFound;
    std::string host = t.host();
    // Example: root "/srv/c" and host "/srv/c/a/b/t" give at = 7, the components "a" and "b" are
    // opened in turn, and name becomes "t"; a root of "/" starts at 1 because it has no separator
    // of its own.
    size_t at = root == "/" ? 1 : root.size() + 1;
    if (host.size() <= at || host.compare(0, root.size(), root) != 0) {
        ::close(fd);
        return ErrPathNotFound;
    }
    std::string dir = root;
    for (;;) {
        size_t slash = host.find('/', at);
        if (slash == std::string::npos) break;
        std::string part = host.substr(at, slash - at);
        int next = OpenDirAt(fd, part.c_str(), false);
        ::close(fd);
        if (next < 0) return ErrPathNotFound;
        fd = next;
        dir = HostJoin(dir, part);
        at = slash + 1;
    }
    std::string name = host.substr(at);
    struct stat st, target;
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(S_ISDIR(st.st_mode) ||
          (S_ISLNK(st.st_mode) && fstatat(fd, name.c_str(), &target, 0) == 0 &&
           S_ISDIR(target.st_mode)))) {
        ::close(fd);
        return ErrPathNotFound;
    }
    // The parent handle takes over fd, so the caller must not close it.
    Attach(top.parent, fd, t.drive, dir);
    top.hostName = name;
    top.id = IdOf(st);
    top.isLink = S_ISLNK(st.st_mode);
    return Ok;
}

int ReadTree(const DirHandle& dir, std::vector<TreeEntry>& entries) {
    entries.clear();
    if (!dir.isOpen()) return ErrInvalidHandle;
    if (TA::onImage(dir)) {
        std::vector<fat::TreeItem> items;
        if (int rc = fat::ReadTree(TA::image(dir), items); rc != Ok) return rc;
        entries.reserve(items.size());
        for (fat::TreeItem& i : items)
            entries.push_back({i.name, i.name, i.attr, i.size, i.isDir, {0, i.id}});
        return Ok;
    }
    // A description of its own: the handle's offset stays where it was.
    int fd = openat(TA::fd(dir), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno == ENOMEM ? ErrNotEnoughMemory : ErrAccessDenied;
    // On success the DIR owns fd, and the closedir at the end closes it; only a failed fdopendir
    // needs the manual close.
    DIR* d = fdopendir(fd);
    if (!d) {
        int e = errno;
        ::close(fd);
        return e == ENOMEM ? ErrNotEnoughMemory : ErrAccessDenied;
    }
    int rc = Ok;
    try {
        std::vector<std::string> names;
        // errno is cleared so a null from readdir can be told apart: only ENOMEM is an error, and
        // any other failure ends the listing with the names read so far.
        errno = 0;
        while (dirent* e = readdir(d)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            if (IsPseudoMount(TA::host(dir), e->d_name)) continue;
            names.emplace_back(e->d_name);
        }
        if (errno == ENOMEM) throw std::bad_alloc();
        AliasTable aliases;
        // Aliases come from the whole list before any statx, so names that vanish before being
        // examined still took part in the assignment.
        aliases.Assign(names);
        entries.reserve(names.size());
        std::vector<int64_t> births;
        births.reserve(names.size());
        for (std::string& n : names) {
            struct statx x;
            // Skipping here keeps entries and births the same length, because both are pushed in
            // the same iteration.
            if (statx(fd, n.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &x) != 0)
                continue; // gone since the directory was read
            struct stat lst {
            }, target;
            lst.st_mode = x.stx_mode;
            lst.st_size = off_t(x.stx_size);
            lst.st_nlink = x.stx_nlink;
            // st_dev is rebuilt with makedev so IdOf gives the same value that fstat gives in
            // OpenSubtree, which it is compared against.
            lst.st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
            lst.st_ino = x.stx_ino;
            lst.st_mtim = {x.stx_mtime.tv_sec, x.stx_mtime.tv_nsec};
            TreeEntry e;
            bool isDir;
            e.attr = AttrOfHost(HostJoin(TA::host(dir), n), n, lst, target, isDir, fd);
            // Directories report 0; a 3 GiB file reports 2147483647.
            e.size = isDir ? 0 : target.st_size > 2147483647 ? 2147483647 : int32_t(target.st_size);
            // Taken from the lstat data, so a link to a directory has isDir false and the walk
            // does not descend through it.
            e.isDir = S_ISDIR(lst.st_mode);
            e.id = IdOf(lst);
            if (const std::string* a = aliases.AliasOf(n)) e.name = *a;
            e.hostName = std::move(n);
            entries.push_back(std::move(e));
            // A file system without birth times gives 0, so those entries sort first and are then
            // ordered by host name.
            births.push_back((x.stx_mask & STATX_BTIME)
                                 ? int64_t(x.stx_btime.tv_sec) * 1000000000 + x.stx_btime.tv_nsec
                                 : 0);
        }
        // The order a directory search gives: creation, then host name.
        std::vector<uint32_t> order(entries.size());
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Indices are sorted because the birth times live in their own vector; the entries are
        // then moved into that order.
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return births[a] != births[b] ? births[a] < births[b]
                                          : entries[a].hostName < entries[b].hostName;
        });
        std::vector<TreeEntry> sorted;
        sorted.reserve(entries.size());
        for (uint32_t i : order)
            sorted.push_back(std::move(entries[i]));
        entries = std::move(sorted);
    } catch (const std::bad_alloc&) {
        // On allocation failure nothing partial is returned, and the memory is released; the
        // closedir below still runs.
        entries.clear();
        entries.shrink_to_fit();
        rc = ErrNotEnoughMemory;
    }
    closedir(d);
    return rc;
}

// The named entry is opened without following links, and then its descriptor's identity is
// compared with the one the scan recorded. A directory replaced since the scan, by a link or by
// anything else, gives ErrPathNotFound instead of a handle.
int OpenSubtree(const DirHandle& dir, const std::string& hostName, const EntryId& id,
                DirHandle& sub) {
    sub = DirHandle{};
    if (!dir.isOpen()) return ErrInvalidHandle;
    if (TA::onImage(dir)) {
        fat::TreeDir d;
        if (int rc = fat::OpenSubtree(TA::image(dir), hostName, id.ino, d); rc != Ok) return rc;
        TA::setImage(sub, d);
        return Ok;
    }
    int fd = OpenDirAt(TA::fd(dir), hostName.c_str(), true);
    // errno here is that of the last openat inside OpenDirAt.
    if (fd < 0) return errno == ENOMEM ? ErrNotEnoughMemory : ErrPathNotFound;
    struct stat st;
    if (fstat(fd, &st) != 0 || !(IdOf(st) == id)) {
        ::close(fd);
        return ErrPathNotFound;
    }
    Attach(sub, fd, TA::drive(dir), HostJoin(TA::host(dir), hostName));
    return Ok;
}

int OpenSubtree(const TreeTop& top, DirHandle& sub) {
    // A top that is a link is never descended into; RemoveTreeTop removes only the link itself.
    if (top.isLink) return ErrPathNotFound;
    return OpenSubtree(top.parent, top.hostName, top.id, sub);
}

int DeleteIn(const DirHandle& dir, const std::string& hostName) {
    if (!dir.isOpen()) return ErrInvalidHandle;
    if (TA::onImage(dir)) return fat::DeleteIn(TA::image(dir), hostName);
    if (Protected(dir)) return ErrWriteProtected;
    // With flags 0 unlinkat removes a non-directory, and a link is removed without touching its
    // target.
    if (unlinkat(TA::fd(dir), hostName.c_str(), 0) != 0) return FromErrno(errno);
    return Ok;
}

int RemoveDirIn(const DirHandle& dir, const std::string& hostName, const EntryId& id) {
    if (!dir.isOpen()) return ErrInvalidHandle;
    if (TA::onImage(dir)) return fat::RemoveDirIn(TA::image(dir), hostName, id.ino);
    if (Protected(dir)) return ErrWriteProtected;
    struct stat st;
    // The entry must still be a directory with the scanned identity before it is removed.
    if (fstatat(TA::fd(dir), hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(st.st_mode) || !(IdOf(st) == id))
        return ErrPathNotFound;
    if (unlinkat(TA::fd(dir), hostName.c_str(), AT_REMOVEDIR) != 0)
        return FromErrno(errno, ErrPathNotFound);
    return Ok;
}

int RemoveTreeTop(const TreeTop& top) {
    if (!top.isLink) return RemoveDirIn(top.parent, top.hostName, top.id);
    if (!top.parent.isOpen()) return ErrInvalidHandle;
    if (Protected(top.parent)) return ErrWriteProtected;
    struct stat st;
    int fd = TA::fd(top.parent);
    // The entry must still be a link with the recorded identity; unlinking it leaves the directory
    // it points to as it was.
    if (fstatat(fd, top.hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode) ||
        !(IdOf(st) == top.id))
        return ErrPathNotFound;
    if (unlinkat(fd, top.hostName.c_str(), 0) != 0) return FromErrno(errno);
    return Ok;
}

} // namespace dos
