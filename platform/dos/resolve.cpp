// From DOS paths to host entries and back: each component goes through its
// directory's alias map, a component typed as a long name is matched
// against its directory's host names, a new last component gets its host
// name by the naming rules, and host errors become DOS result codes.
#include "platform/dos/conio_cp437.h"
#include "platform/dos/internal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace dos {
namespace detail {

namespace {
bool HostExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}
} // namespace

int FromErrno(int e, int notFound) {
    switch (e) {
    case ENOENT:
        return notFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return ErrPathNotFound;
    case EACCES:
    case EPERM:
    case ENOTEMPTY:
    case EBUSY:
    case EISDIR:
    case ELOOP:
    case EINVAL:
    case ENOSPC:
    case ENOTSUP:
        return ErrAccessDenied;
    case EROFS:
        return ErrWriteProtected;
    case EMFILE:
    case ENFILE:
        return ErrTooManyOpenFiles;
    case EEXIST:
        return ErrFileExists;
    case EXDEV:
        return ErrNotSameDevice;
    case EBADF:
        return ErrInvalidHandle;
    default:
        return ErrGeneralFailure;
    }
}

namespace {

// The walk through the tables as they were last read, without looking at
// the directories. Sound because a table never takes an alias back from an
// entry (it only gives new ones, and our own changes update it at once):
// a name found in a table as it was last read stands for the same host
// entry that reading the directory again would give. Whether that entry
// still exists is for the caller to find out (a look at the entry itself
// proves every directory on the way). False when a table is not cached or
// lacks the name: then the directories must be read.
bool KnownHostDir(const DriveState& d, const std::vector<std::string>& parts, size_t count,
                  std::string& host, const AliasTable** table) {
    // The last directory walked, with its own table: calls on the entries
    // of one directory follow each other, and each would walk the same
    // tables again. Tables stay where they are until one is dropped, which
    // starts a new epoch.
    static struct {
        uint64_t epoch = 0;
        char drive = 0;
        std::vector<std::string> parts;
        std::string host;
        const AliasTable* table = nullptr;
    } last;
    if (last.epoch == AliasEpoch() && last.drive == d.mapping.letter &&
        last.parts.size() == count &&
        std::equal(last.parts.begin(), last.parts.end(), parts.begin())) {
        host = last.host;
        if (table) {
            if (!last.table) last.table = KnownMap(last.host);
            *table = last.table;
        }
        return true;
    }
    host = d.mapping.root;
    for (size_t i = 0; i < count; ++i) {
        const std::string* h = KnownHostOf(host, parts[i]);
        if (!h) return false;
        host = HostJoin(host, *h);
    }
    last.epoch = AliasEpoch();
    last.drive = d.mapping.letter;
    last.parts.assign(parts.begin(), parts.begin() + long(count));
    last.host = host;
    last.table = KnownMap(host);
    if (table) *table = last.table;
    return true;
}

} // namespace

int HostDirOf(char drive, const std::vector<std::string>& parts, size_t count, std::string& host,
              const AliasTable** table) {
    DriveState* d = State(drive);
    if (!d) return ErrInvalidDrive;
    if (table) *table = nullptr;
    if (KnownHostDir(*d, parts, count, host, table)) return Ok;
    host = d->mapping.root;
    for (size_t i = 0; i < count; ++i) {
        AliasTable* m = MapFor(host);
        const std::string* h = m ? m->HostOf(parts[i]) : nullptr;
        if (!h) return ErrPathNotFound;
        host = HostJoin(host, *h);
    }
    return Ok;
}

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y && !(x < 0x80 && y < 0x80 && std::tolower(x) == std::tolower(y))) return false;
    }
    return true;
}

// Text typed on the PC's screen arrives in its character set, a command
// line in UTF-8: "résumé" may come as either, so both readings are tried.
std::string PcTextAsUtf8(std::string_view text) {
    std::string out(text.size() * 3, '\0');
    size_t consumed = 0;
    out.resize(cp437::ToUtf8(text, out.data(), out.size(), consumed));
    return out;
}

} // namespace

int ResolveLongNames(char drive, std::vector<std::string>& parts,
                     const std::vector<TypedLong>& longNames) {
    for (const TypedLong& l : longNames) {
        const bool last = l.index + 1 == parts.size();
        const int notFound = last ? ErrFileNotFound : ErrPathNotFound;
        std::string hostDir;
        Listing listing;
        if (HostDirOf(drive, parts, l.index, hostDir) != Ok || !ListingFor(hostDir, listing)) {
            // The way there is missing: the 8.3 form fails as it would have.
            if (parts[l.index].empty()) return ErrPathNotFound;
            continue;
        }
        const bool pcText = std::any_of(l.text.begin(), l.text.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        });
        const std::string asUtf8 = pcText ? PcTextAsUtf8(l.text) : std::string();
        uint32_t found = AliasTable::None;
        for (uint32_t e : *listing.entries) {
            const std::string& host = listing.table->HostAt(e);
            if (!SameIgnoringCase(host, l.text) && !(pcText && SameIgnoringCase(host, asUtf8)))
                continue;
            // Two host names that differ only in case: the user must say
            // which by its alias.
            if (found != AliasTable::None && found != e) return notFound;
            found = e;
        }
        if (found != AliasTable::None) {
            parts[l.index] = listing.table->AliasAt(found);
        } else if (parts[l.index].empty()) {
            // Neither a host name nor an 8.3 name: nothing can be made
            // under it either.
            return ErrPathNotFound;
        }
        // Otherwise the name DOS cuts it to stands, as on a plain DOS.
    }
    return Ok;
}

int TypedParts(std::string_view cwd, std::string_view rest, char drive, bool lastIsPattern,
               std::vector<std::string>& parts) {
    std::vector<TypedLong> longNames;
    if (int rc = NormaliseParts(cwd, rest, lastIsPattern, parts, &longNames); rc != Ok) return rc;
    return longNames.empty() ? Ok : ResolveLongNames(drive, parts, longNames);
}

int Locate(std::string_view path, Target& t, bool lastIsPattern) {
    t = Target{};
    char drive;
    std::string_view rest;
    SplitDrive(path, drive, rest);
    DriveState* d = State(drive ? drive : CurrentDrive());
    if (!d) return ErrInvalidDrive;
    t.drive = d->mapping.letter;
    if (int rc = TypedParts(d->cwd, rest, t.drive, lastIsPattern, t.parts); rc != Ok) return rc;
    if (t.parts.empty()) {
        t.hostDir = d->mapping.root;
        t.exists = lstat(t.hostDir.c_str(), &t.st) == 0;
        return t.exists ? Ok : ErrPathNotFound;
    }
    const AliasTable* known = nullptr;
    if (HostDirOf(t.drive, t.parts, t.parts.size() - 1, t.hostDir, &known) != Ok)
        return ErrPathNotFound;
    t.name = t.parts.back();
    if (!lastIsPattern) {
        // An entry already known and still there needs no look at its
        // directory: the name cannot stand for another entry (see
        // KnownHostDir), and finding the entry proves the way to it.
        if (const std::string* h = known ? known->HostOf(t.name) : nullptr) {
            std::string host = HostJoin(t.hostDir, *h);
            RootRelative r = BelowRoot(t.drive, host);
            if (fstatat(r.fd, r.path, &t.st, AT_SYMLINK_NOFOLLOW) == 0) {
                t.hostName = *h;
                t.exists = true;
                return Ok;
            }
        }
    }
    // A pattern's directory is only read here: the search decides which
    // aliases it needs.
    if (lastIsPattern) return DirectoryReadable(t.hostDir) ? Ok : ErrPathNotFound;
    AliasTable* m = MapFor(t.hostDir);
    if (!m) return ErrPathNotFound;
    if (const std::string* h = m->HostOf(t.name)) {
        t.hostName = *h;
        t.exists = lstat(t.host().c_str(), &t.st) == 0;
    }
    return Ok;
}

namespace {
struct RootHandle {
    std::string root;
    int fd = -1;
};
std::array<RootHandle, 26>& RootHandles() {
    static std::array<RootHandle, 26> handles;
    return handles;
}
} // namespace

void ForgetRootHandles() {
    for (RootHandle& h : RootHandles()) {
        if (h.fd >= 0) close(h.fd);
        h = RootHandle{};
    }
}

RootRelative BelowRoot(char drive, const std::string& host) {
    auto& handles = RootHandles();
    DriveState* d = State(drive);
    if (!d) return {AT_FDCWD, host.c_str()};
    const std::string& root = d->mapping.root;
    RootHandle& h = handles[size_t(d->mapping.letter - 'A')];
    if (h.fd < 0 || h.root != root) {
        if (h.fd >= 0) close(h.fd);
        h.root = root;
        h.fd = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    size_t n = root == "/" ? 1 : root.size() + 1;
    bool below = h.fd >= 0 && host.size() > n && host.compare(0, root.size(), root) == 0 &&
                 (root == "/" || host[root.size()] == '/');
    if (!below) return {AT_FDCWD, host.c_str()};
    return {h.fd, host.c_str() + n};
}

int NewHostName(const Target& t, std::string& hostName) {
    // The alias still belongs to a file that has gone: it comes back under
    // its old host name (a file deleted and written again keeps its name).
    if (!t.hostName.empty() && !HostExists(HostJoin(t.hostDir, t.hostName))) {
        hostName = t.hostName;
        return Ok;
    }
    // Copies are made from the current directory by the bare alias; the copy
    // takes the original's host name, so long names survive.
    DriveState* cur = State(CurrentDrive());
    std::vector<std::string> curParts;
    std::string curHost;
    if (cur && NormaliseParts("\\", cur->cwd, false, curParts) == Ok &&
        HostDirOf(cur->mapping.letter, curParts, curParts.size(), curHost) == Ok &&
        curHost != t.hostDir) {
        AliasTable* m = MapFor(curHost);
        const std::string* h = m ? m->HostOf(t.name) : nullptr;
        if (h && HostExists(HostJoin(curHost, *h)) && !HostExists(HostJoin(t.hostDir, *h))) {
            hostName = *h;
            return Ok;
        }
    }
    for (const std::string& c : {LowerAscii(t.name), t.name}) {
        if (!HostExists(HostJoin(t.hostDir, c))) {
            hostName = c;
            return Ok;
        }
    }
    return ErrAccessDenied;
}

bool DosPartsOfHost(const std::string& hostPath, char& drive, std::vector<std::string>& parts) {
    drive = 0;
    size_t best = 0;
    for (char l = 'A'; l <= 'Z'; ++l) {
        DriveState* d = State(l);
        if (!d) continue;
        const std::string& r = d->mapping.root;
        bool holds = r == "/" ? (!hostPath.empty() && hostPath[0] == '/')
                              : hostPath == r || (hostPath.size() > r.size() &&
                                                  hostPath.compare(0, r.size(), r) == 0 &&
                                                  hostPath[r.size()] == '/');
        size_t len = r == "/" ? 1 : r.size() + 1;
        if (holds && len > best) {
            best = len;
            drive = l;
        }
    }
    if (!drive) return false;
    parts.clear();
    std::string host = State(drive)->mapping.root;
    size_t i =
        std::min(hostPath.size(),
                 State(drive)->mapping.root == "/" ? size_t(1) : State(drive)->mapping.root.size());
    while (i < hostPath.size()) {
        while (i < hostPath.size() && hostPath[i] == '/')
            ++i;
        size_t j = hostPath.find('/', i);
        if (j == std::string::npos) j = hostPath.size();
        if (j == i) break;
        std::string name = hostPath.substr(i, j - i);
        AliasTable* m = MapFor(host);
        const std::string* a = m ? m->AliasOf(name) : nullptr;
        if (!a) return false;
        parts.push_back(*a);
        host = HostJoin(host, name);
        i = j;
    }
    return true;
}

} // namespace detail

using namespace detail;

int FullPath(std::string_view path, std::string& full) {
    char drive;
    std::string_view rest;
    SplitDrive(path, drive, rest);
    DriveState* d = State(drive ? drive : CurrentDrive());
    if (!d) return ErrInvalidDrive;
    std::vector<std::string> parts;
    if (int rc = TypedParts(d->cwd, rest, d->mapping.letter, false, parts); rc != Ok) return rc;
    full = JoinDos(d->mapping.letter, parts);
    return Ok;
}

int HostPath(std::string_view path, std::string& host) {
    Target t;
    if (int rc = Locate(path, t); rc != Ok) return rc;
    host =
        t.hostName.empty() && !t.name.empty() ? HostJoin(t.hostDir, LowerAscii(t.name)) : t.host();
    return Ok;
}

bool DosPathOf(std::string_view hostPath, std::string& dosPath) {
    std::string p(hostPath);
    if (char* real = realpath(p.c_str(), nullptr)) {
        p = real;
        free(real);
    }
    char drive;
    std::vector<std::string> parts;
    if (!DosPartsOfHost(p, drive, parts)) return false;
    dosPath = JoinDos(drive, parts);
    return true;
}

int DosPathOfHostDir(std::string_view hostPath, std::string& dosPath) {
    // A drive or a backslash makes it a DOS path, whatever the host holds:
    // "ZMDELDIR C:\JUNK" must never reach a host directory of that name.
    char drive;
    std::string_view rest;
    SplitDrive(hostPath, drive, rest);
    if (drive || hostPath.find('\\') != std::string_view::npos) return ErrPathNotFound;
    std::string p(hostPath);
    struct stat st;
    if (p.empty() || stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ErrPathNotFound;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
    // Only the directory above is made real: a last component that is a
    // link stays the link, as the user named it.
    const bool wholePath = base.empty() || base == "." || base == "..";
    char* real = realpath((wholePath ? p : dir).c_str(), nullptr);
    if (!real) return ErrPathNotFound;
    std::string full = real;
    free(real);
    if (!wholePath) full = HostJoin(full, base);
    std::vector<std::string> parts;
    if (!DosPartsOfHost(full, drive, parts)) return ErrInvalidDrive;
    dosPath = JoinDos(drive, parts);
    return Ok;
}

} // namespace dos
