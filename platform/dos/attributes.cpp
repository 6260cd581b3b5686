// Attribute bytes: read-only from the host write permission (files), the
// other bits from the user.DOSATTRIB extended attribute that Samba, Wine and
// dosemu2 share, with defaults for files that never had one.
#include "platform/dos/fat.h"
#include "platform/dos/internal.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dos {
namespace detail {

namespace {
constexpr const char* XattrName = "user.DOSATTRIB";

// getxattrat (Linux 6.13) reads the attribute relative to an open
// directory: a listing then looks each name up once instead of walking
// the whole path again for every entry.
struct XattrArgs {
    uint64_t value;
    uint32_t size;
    uint32_t flags;
};
constexpr long SysGetxattrat = 464; // the same number on every architecture

ssize_t GetXattrAt(int dirFd, const std::string& name, const std::string& hostPath, char* buf,
                   size_t n) {
    static bool missing = false;
    if (dirFd >= 0 && !missing) {
        XattrArgs args{reinterpret_cast<uintptr_t>(buf), uint32_t(n), 0};
        long r = syscall(SysGetxattrat, dirFd, name.c_str(), 0, XattrName, &args, sizeof args);
        if (r >= 0 || errno != ENOSYS) return ssize_t(r);
        missing = true;
    }
    return getxattr(hostPath.c_str(), XattrName, buf, n);
}

std::optional<uint8_t> ReadStored(const std::string& hostPath, int dirFd = -1,
                                  const std::string& name = "") {
    char buf[256];
    ssize_t n = GetXattrAt(dirFd, name, hostPath, buf, sizeof buf);
    if (n <= 0) return std::nullopt;
    return ParseDosAttrib(std::string_view(buf, size_t(n)));
}

uint32_t Le32(std::string_view v, size_t at) {
    uint32_t r = 0;
    for (int i = 3; i >= 0; --i)
        r = r << 8 | static_cast<unsigned char>(v[at + i]);
    return r;
}
} // namespace

std::optional<uint8_t> ParseDosAttrib(std::string_view value) {
    size_t nul = value.find('\0');
    std::string_view text = value.substr(0, nul);
    bool legacy = nul == std::string_view::npos || nul + 1 == value.size();
    if (legacy || (text.size() > 2 && value.size() < nul + 8)) {
        if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
            return std::nullopt;
        unsigned v = 0;
        for (char c : text.substr(2)) {
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) return std::nullopt;
            v = (v << 4 | unsigned(d)) & 0xFFFF;
        }
        return uint8_t(v & 0xFF);
    }
    // Samba's NDR blob: a string, then (aligned) a 16-bit and a 32-bit
    // version, then the version's info: attribute first in version 1,
    // after the valid-flags word from version 2 on.
    size_t pos = nul + 1;
    pos = (pos + 1) & ~size_t(1);
    if (pos + 2 > value.size()) return std::nullopt;
    unsigned version =
        static_cast<unsigned char>(value[pos]) | static_cast<unsigned char>(value[pos + 1]) << 8;
    pos = (pos + 2 + 3) & ~size_t(3);
    pos += 4;
    if (version >= 2) pos += 4;
    if (version < 1 || version > 5 || pos + 4 > value.size()) return std::nullopt;
    return uint8_t(Le32(value, pos) & 0xFF);
}

std::string FormatDosAttrib(uint8_t attr) {
    char buf[8];
    int n = std::snprintf(buf, sizeof buf, "0x%x", attr & 0x27);
    return std::string(buf, size_t(n)) + '\0';
}

bool ReadOnlyMode(mode_t mode) {
    return (mode & 0222) == 0;
}

uint8_t AttrOfHost(const std::string& hostPath, const std::string& hostName, const struct stat& lst,
                   struct stat& target, bool& isDirOut, int dirFd) {
    bool link = S_ISLNK(lst.st_mode);
    target = lst;
    bool dangling = false;
    if (link && (dirFd >= 0 ? fstatat(dirFd, hostName.c_str(), &target, 0)
                            : stat(hostPath.c_str(), &target)) != 0) {
        // A link to nothing shows as an empty file: it can still be seen,
        // renamed and deleted, and reading it gives nothing.
        target = lst;
        target.st_size = 0;
        target.st_mode = S_IFREG | 0644;
        dangling = true;
    }
    bool isDir = S_ISDIR(target.st_mode);
    isDirOut = isDir;
    uint8_t attr = 0;
    std::optional<uint8_t> stored = dangling ? std::nullopt : ReadStored(hostPath, dirFd, hostName);
    if (stored) {
        attr = *stored & (isDir ? 0x27 : 0x26);
    } else {
        if (!hostName.empty() && hostName[0] == '.') attr |= AttrHidden;
        if (!isDir) attr |= AttrArchive;
    }
    if (isDir) {
        attr |= AttrDirectory;
        // Walks that enter only plain directories (exactly 0x10) never
        // follow a link out of the tree they were given.
        if (link) attr |= AttrSystem;
    } else {
        if (ReadOnlyMode(target.st_mode)) attr |= AttrReadOnly;
        // Pipes, sockets and devices are not files one can copy.
        if (!S_ISREG(target.st_mode)) attr |= AttrSystem;
    }
    return attr;
}

int StoreAttrBits(const std::string& hostPath, uint8_t attr) {
    std::string v = FormatDosAttrib(attr);
    // lsetxattr: should the entry have been swapped for a link since it was
    // looked at, the call fails instead of marking what the link points to.
    if (lsetxattr(hostPath.c_str(), XattrName, v.data(), v.size(), 0) == 0) return Ok;
    return errno == EROFS ? ErrWriteProtected : ErrAccessDenied;
}

void SetArchiveBit(int fd) {
    char buf[256];
    ssize_t n = fgetxattr(fd, XattrName, buf, sizeof buf);
    if (n <= 0) return;
    std::optional<uint8_t> stored = ParseDosAttrib(std::string_view(buf, size_t(n)));
    if (!stored || (*stored & AttrArchive)) return;
    std::string v = FormatDosAttrib(uint8_t(*stored | AttrArchive));
    fsetxattr(fd, XattrName, v.data(), v.size(), 0);
}

} // namespace detail

using namespace detail;

int GetAttr(std::string_view path, uint8_t& attr) {
    if (fat::OnImagePath(path)) return fat::GetAttr(path, attr);
    Target t;
    if (int rc = LocateNamed(path, t, true); rc != Ok) return rc;
    if (t.name.empty()) {
        attr = AttrDirectory;
        return Ok;
    }
    if (!t.exists) return ErrFileNotFound;
    struct stat target;
    bool isDir;
    attr = AttrOfHost(t.host(), t.hostName, t.st, target, isDir);
    return Ok;
}

int SetAttr(std::string_view path, uint8_t attr) {
    if (fat::OnImagePath(path)) return fat::SetAttr(path, attr);
    Target t;
    if (int rc = LocateNamed(path, t, true); rc != Ok) return rc;
    if (t.drv().mapping.readOnly) return ErrWriteProtected;
    if (t.name.empty()) return ErrAccessDenied;
    if (!t.exists) return ErrFileNotFound;
    std::string host = t.host();
    struct stat target;
    bool isDir;
    uint8_t cur = AttrOfHost(host, t.hostName, t.st, target, isDir);
    if ((attr & AttrVolume) || ((attr & AttrDirectory) && !isDir)) return ErrAccessDenied;
    bool link = S_ISLNK(t.st.st_mode);
    // The system bit of a link to a directory is ours, not the target's.
    uint8_t shownOnly = (isDir && link) || (!isDir && !S_ISREG(target.st_mode)) ? AttrSystem : 0;
    uint8_t keptMask = isDir ? 0x27 : 0x26;
    uint8_t want = attr & keptMask & uint8_t(~shownOnly);
    uint8_t have = cur & keptMask & uint8_t(~shownOnly);
    bool readOnlyChanges = !isDir && bool(attr & AttrReadOnly) != bool(cur & AttrReadOnly);
    if (link) {
        // A link shows the attributes of what it points to, and the host
        // keeps no permissions or extended attributes for the link itself:
        // any change would land on the target, which may lie outside the
        // drive. Setting what the entry already shows is allowed, so the
        // usual "clear, operate, put back" sequence still ends well.
        return want == have && !readOnlyChanges ? Ok : ErrAccessDenied;
    }
    // The host lets only a writer change a file's extended attributes: a
    // read-only file gets its write permission back before the bits are
    // stored, and loses it only after.
    const mode_t mode = target.st_mode & 07777;
    const bool mustStore = want != have || ReadStored(host);
    const bool lockedNow = !isDir && ReadOnlyMode(mode) && mustStore;
    auto chmodTo = [&](mode_t m) {
        return fchmodat(AT_FDCWD, host.c_str(), m, AT_SYMLINK_NOFOLLOW) != 0 ? FromErrno(errno)
                                                                             : int(Ok);
    };
    if (lockedNow)
        if (int rc = chmodTo(mode_t(mode | 0200)); rc != Ok) return rc;
    int stored = Ok;
    if (mustStore) stored = StoreAttrBits(host, uint8_t(want | (attr & AttrReadOnly)));
    mode_t final = mode;
    if (readOnlyChanges) final = (attr & AttrReadOnly) ? mode_t(mode & ~0222) : mode_t(mode | 0200);
    // Only read-only can change where the host keeps no attributes.
    if (stored != Ok && want != have) {
        if (lockedNow) chmodTo(mode);
        return stored;
    }
    if (lockedNow || readOnlyChanges)
        if (int rc = chmodTo(final); rc != Ok) return rc;
    return Ok;
}

} // namespace dos
