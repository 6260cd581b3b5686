// The per-directory alias maps, kept for the whole run so that an alias once
// shown stays with its file. A map is re-read when the directory's time
// stamps moved, or when it was read in the same clock tick as the last
// change (a later change in that tick would not move the stamps).
#include "platform/dos/internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace dos::detail {
namespace {

uint64_t directoryReads = 0;

struct DirCache {
    AliasTable table;
    struct timespec mtime {};
    struct timespec ctime {};
    ino_t ino = 0;
    dev_t dev = 0;
    int64_t snapshotNs = 0;
    // Entry numbers of `table` in host order, then the entries made since.
    std::vector<uint32_t> listing;
    // By entry number: 1 while the entry is in the directory. An entry that
    // leaves is only marked here; `listing` drops it when next handed out,
    // so a run of removals costs no pass over a big directory each.
    std::vector<char> present;
    size_t holes = 0; // entries of `listing` no longer present
    // By entry number: the host's file type from the read (DT_UNKNOWN for
    // an entry made since).
    std::vector<uint8_t> types;
    // Names read but not given their aliases yet, for searches that need
    // only some alias classes (see AliasClassOf). Everything else completes
    // the table before it looks.
    struct Pending {
        std::string name;
        uint8_t type;
        uint32_t aliasClass;
    };
    std::vector<Pending> pending;
};

// Tells `c` that entry `i` is in the directory; the listing gets it unless
// it has it already.
void MarkPresent(DirCache& c, uint32_t i) {
    if (c.present.size() <= i) c.present.resize(size_t(i) + 1, 0);
    if (c.present[i]) return;
    c.present[i] = 1;
    c.listing.push_back(i);
}

// Drops the entries that left, each number once (an entry that left and
// came back under its name is in the list twice).
void Compact(DirCache& c) {
    if (c.holes == 0) return;
    size_t out = 0;
    for (uint32_t i : c.listing) {
        if (c.present[i] != 1 || c.table.HostAt(i).empty()) continue;
        c.present[i] = 2;
        c.listing[out++] = i;
    }
    c.listing.resize(out);
    for (uint32_t i : c.listing)
        c.present[i] = 1;
    c.holes = 0;
}

std::unordered_map<std::string, DirCache>& Maps() {
    static std::unordered_map<std::string, DirCache> maps;
    return maps;
}

int64_t Ns(const struct timespec& t) {
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool Fresh(const DirCache& c, const struct stat& st) {
    return c.ino == st.st_ino && c.dev == st.st_dev && Ns(c.mtime) == Ns(st.st_mtim) &&
           Ns(c.ctime) == Ns(st.st_ctim) && c.snapshotNs > std::max(Ns(st.st_mtim), Ns(st.st_ctim));
}

void Stamp(DirCache& c, const struct stat& st, int64_t snapshotNs) {
    c.mtime = st.st_mtim;
    c.ctime = st.st_ctim;
    c.ino = st.st_ino;
    c.dev = st.st_dev;
    c.snapshotNs = snapshotNs;
}

bool ReadNames(const std::string& hostDir, std::vector<std::string>& names,
               std::vector<uint8_t>& types) {
    DIR* d = opendir(hostDir.c_str());
    if (!d) return false;
    while (dirent* e = readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        if (IsPseudoMount(hostDir, e->d_name)) continue;
        if (IsReplacementTemp(e->d_name)) {
            // Never one of the user's files; one whose writer has gone goes.
            RemoveIfAbandoned(hostDir, e->d_name);
            continue;
        }
        names.emplace_back(e->d_name);
        types.push_back(e->d_type);
    }
    closedir(d);
    return true;
}

// Gives the pending names of the classes `want` takes their aliases, all
// in one go: aliases of one class never depend on another class, so the
// table ends as if every name had been given its alias at the read.
template <class Want> void AssignPending(DirCache& c, Want want) {
    if (c.pending.empty()) return;
    std::vector<std::string> names;
    std::vector<uint8_t> types;
    size_t kept = 0;
    for (size_t k = 0; k < c.pending.size(); ++k) {
        auto& p = c.pending[k];
        if (want(p.aliasClass)) {
            names.push_back(std::move(p.name));
            types.push_back(p.type);
        } else {
            if (kept != k) c.pending[kept] = std::move(p);
            ++kept;
        }
    }
    c.pending.resize(kept);
    if (names.empty()) return;
    c.table.Assign(names);
    if (c.types.size() < c.table.slots()) c.types.resize(c.table.slots(), DT_UNKNOWN);
    for (size_t k = 0; k < names.size(); ++k) {
        uint32_t i = c.table.Find(names[k]);
        MarkPresent(c, i);
        c.types[i] = types[k];
    }
}

void Complete(DirCache& c) {
    AssignPending(c, [](uint32_t) { return true; });
}

// A class key could be shared by a generated alias whose number has 7
// digits ("~1000000" keeps no character of its name): never that many
// names are left pending.
constexpr size_t MaxPending = 999999;

// Reads the directory again and brings its table and listing up to date;
// with `lazily`, a directory read for the first time keeps its names
// pending until their classes are asked for.
DirCache* Refresh(const std::string& hostDir, const struct stat& st, bool lazily = false) {
    // The clock is read first: a change made while we read is then newer
    // than the snapshot and the next look reads again.
    int64_t now = CoarseNowNs();
    std::vector<std::string> names;
    std::vector<uint8_t> types;
    if (!ReadNames(hostDir, names, types)) {
        // A table that can no longer be checked against its directory is
        // not kept: changes made there cannot be recorded in it.
        if (Maps().erase(hostDir)) NewAliasEpoch();
        return nullptr;
    }
    DirCache& c = Maps()[hostDir];
    Complete(c);
    ++directoryReads;
    c.listing.clear();
    c.holes = 0;
    if (lazily && c.table.slots() == 0 && names.size() <= MaxPending) {
        c.present.clear();
        c.types.clear();
        c.pending.reserve(names.size());
        for (size_t k = 0; k < names.size(); ++k) {
            uint32_t cls = AliasClassOf(names[k]);
            c.pending.push_back({std::move(names[k]), types[k], cls});
        }
        Stamp(c, st, now);
        return &c;
    }
    c.table.Assign(names); // takes copies of the new names only
    c.listing.reserve(names.size());
    c.present.assign(c.table.slots(), 0);
    c.types.assign(c.table.slots(), DT_UNKNOWN);
    for (size_t k = 0; k < names.size(); ++k) {
        uint32_t i = c.table.Find(names[k]);
        MarkPresent(c, i);
        c.types[i] = types[k];
    }
    Stamp(c, st, now);
    return &c;
}

// The directory's cache, read again when it changed; complete unless
// `lazily`.
DirCache* CacheFor(const std::string& hostDir, bool lazily = false) {
    struct stat st;
    if (stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    auto it = Maps().find(hostDir);
    DirCache* c =
        it != Maps().end() && Fresh(it->second, st) ? &it->second : Refresh(hostDir, st, lazily);
    if (c && !lazily) Complete(*c);
    return c;
}

std::unordered_map<std::string, DirCache>::iterator Completed(const std::string& hostDir) {
    auto it = Maps().find(hostDir);
    if (it != Maps().end()) Complete(it->second);
    return it;
}

} // namespace

int64_t CoarseNowNs() {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return Ns(t);
}

AliasTable* MapFor(const std::string& hostDir) {
    DirCache* c = CacheFor(hostDir);
    return c ? &c->table : nullptr;
}

bool ListingFor(const std::string& hostDir, Listing& out) {
    DirCache* c = CacheFor(hostDir);
    if (!c) return false;
    Compact(*c);
    out.table = &c->table;
    out.entries = &c->listing;
    out.types = &c->types;
    return true;
}

bool DirectoryReadable(const std::string& hostDir) {
    return CacheFor(hostDir, true) != nullptr;
}

bool PartialListingFor(const std::string& hostDir, const FcbName& pattern, bool directories,
                       Listing& out) {
    DirCache* c = CacheFor(hostDir, true);
    if (!c) return false;
    if (!c->pending.empty()) {
        // The classes the pattern may match, and those holding a
        // directory (or what may be one) when directories are wanted.
        std::vector<uint32_t> dirClasses;
        if (directories)
            for (const auto& p : c->pending)
                if (p.type == DT_DIR || p.type == DT_UNKNOWN) dirClasses.push_back(p.aliasClass);
        std::sort(dirClasses.begin(), dirClasses.end());
        AssignPending(*c, [&](uint32_t cls) {
            return AliasClassMayMatch(cls, pattern) ||
                   std::binary_search(dirClasses.begin(), dirClasses.end(), cls);
        });
    }
    Compact(*c);
    out.table = &c->table;
    out.entries = &c->listing;
    out.types = &c->types;
    return true;
}

const std::string* KnownHostOf(const std::string& hostDir, const std::string& alias) {
    auto it = Maps().find(hostDir);
    if (it == Maps().end()) return nullptr;
    DirCache& c = it->second;
    if (const std::string* h = c.table.HostOf(alias)) return h;
    if (c.pending.empty()) return nullptr;
    uint32_t cls = AliasClassOf(alias);
    AssignPending(c, [cls](uint32_t k) { return k == cls; });
    return c.table.HostOf(alias);
}

const AliasTable* KnownMap(const std::string& hostDir) {
    auto it = Maps().find(hostDir);
    return it == Maps().end() ? nullptr : &it->second.table;
}

namespace {

// Handles on the few directories changed last, so that taking a
// directory's new time stamps after each of a run of changes does not walk
// its whole path again. Only the stamps are read through a handle: should
// the path have come to name another directory since, the inode recorded
// with them differs from what the next look by path finds, and the
// directory is read again.
class StampHandles {
public:
    ~StampHandles() {
        for (Slot& s : slots_)
            if (s.fd >= 0) close(s.fd);
    }
    bool Stat(const std::string& dir, struct stat& st) {
        Slot* use = nullptr;
        for (Slot& s : slots_)
            if (s.fd >= 0 && s.dir == dir) use = &s;
        if (!use) {
            use = &slots_[0];
            for (Slot& s : slots_)
                if (s.lastUse < use->lastUse) use = &s;
            if (use->fd >= 0) close(use->fd);
            use->dir = dir;
            use->fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (use->fd < 0) return false;
        }
        use->lastUse = ++clock_;
        return fstat(use->fd, &st) == 0;
    }

private:
    struct Slot {
        std::string dir;
        int fd = -1;
        uint64_t lastUse = 0;
    };
    std::array<Slot, 4> slots_;
    uint64_t clock_ = 0;
};

} // namespace

namespace {

// After a change made through this layer, recorded in the table and the
// listing: they are right for the directory's new time stamps. The caller
// brought the table up to date before its change, so no other change is
// hidden by taking the new stamps.
void Restamp(std::unordered_map<std::string, DirCache>::iterator it) {
    static StampHandles handles;
    struct stat st;
    if (!handles.Stat(it->first, st)) {
        Maps().erase(it);
        NewAliasEpoch();
        return;
    }
    Stamp(it->second, st, std::max(Ns(st.st_mtim), Ns(st.st_ctim)) + 1);
}

void Removed(DirCache& c, const std::string& hostName) {
    uint32_t i = c.table.Find(hostName);
    if (i == AliasTable::None || i >= c.present.size() || !c.present[i]) return;
    // The name keeps its alias, as after any read of the directory: an
    // alias never moves to another entry.
    c.present[i] = 0;
    ++c.holes;
}

void Created(DirCache& c, const std::string& hostName, const std::string& alias) {
    if (alias.empty())
        c.table.Assign({hostName}); // what a read of the directory would give it
    else
        c.table.Claim(hostName, alias);
    uint32_t i = c.table.Find(hostName);
    MarkPresent(c, i);
    // What it is now is not known without a look: a name may come back as
    // another kind of entry.
    if (i < c.types.size()) c.types[i] = DT_UNKNOWN;
}

} // namespace

void EntryCreated(const std::string& hostDir, const std::string& hostName,
                  const std::string& alias) {
    auto it = Completed(hostDir);
    if (it == Maps().end()) return;
    Created(it->second, hostName, alias);
    Restamp(it);
}

void EntryRemoved(const std::string& hostDir, const std::string& hostName) {
    auto it = Completed(hostDir);
    if (it == Maps().end()) return;
    Removed(it->second, hostName);
    Restamp(it);
}

void EntryRenamed(const std::string& fromDir, const std::string& fromName, const std::string& toDir,
                  const std::string& toName, const std::string& alias) {
    auto from = Completed(fromDir);
    if (from != Maps().end()) {
        Removed(from->second, fromName);
        Restamp(from);
    }
    auto to = Completed(toDir);
    if (to != Maps().end()) {
        Created(to->second, toName, alias);
        Restamp(to);
    }
}

uint64_t DirectoryReads() {
    return directoryReads;
}

void ReadDirectoryAgain(const std::string& hostDir) {
    struct stat st;
    if (stat(hostDir.c_str(), &st) == 0) Refresh(hostDir, st);
}

void ForgetMaps() {
    Maps().clear();
    NewAliasEpoch();
}

} // namespace dos::detail
