// The per-directory alias maps, kept for the whole run so that an alias once
// shown stays with its file. A map is re-read when the directory's time
// stamps moved, or when it was read in the same clock tick as the last
// change (a later change in that tick would not move the stamps).
#include "platform/dos/internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace dos::detail {
namespace {

struct DirCache {
    AliasTable table;
    struct timespec mtime {};
    struct timespec ctime {};
    ino_t ino = 0;
    dev_t dev = 0;
    int64_t snapshotNs = 0;
    bool listed = false;           // `listing` matches the directory
    std::vector<uint32_t> listing; // entry numbers of `table`, in host order
};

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

bool ReadNames(const std::string& hostDir, std::vector<std::string>& names) {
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
    }
    closedir(d);
    return true;
}

// Reads the directory again and brings its table and listing up to date.
DirCache* Refresh(const std::string& hostDir, const struct stat& st) {
    // The clock is read first: a change made while we read is then newer
    // than the snapshot and the next look reads again.
    int64_t now = CoarseNowNs();
    std::vector<std::string> names;
    if (!ReadNames(hostDir, names)) return nullptr;
    DirCache& c = Maps()[hostDir];
    c.table.Assign(names); // takes copies of the new names only
    c.listing.clear();
    c.listing.reserve(names.size());
    for (const auto& n : names)
        c.listing.push_back(c.table.Find(n));
    c.listed = true;
    Stamp(c, st, now);
    return &c;
}

DirCache* CacheFor(const std::string& hostDir) {
    struct stat st;
    if (stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    auto it = Maps().find(hostDir);
    if (it != Maps().end() && Fresh(it->second, st)) return &it->second;
    return Refresh(hostDir, st);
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
    if (!c->listed) {
        struct stat st;
        if (stat(hostDir.c_str(), &st) != 0) return false;
        c = Refresh(hostDir, st);
        if (!c) return false;
    }
    out.table = &c->table;
    out.entries = &c->listing;
    return true;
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

void NoteOwnChange(const std::string& hostDir) {
    auto it = Maps().find(hostDir);
    if (it == Maps().end()) return;
    static StampHandles handles;
    struct stat st;
    if (!handles.Stat(hostDir, st)) {
        Maps().erase(it);
        NewAliasEpoch();
        return;
    }
    // The table is right (the caller recorded its change); the listing is
    // read again when next asked for.
    Stamp(it->second, st, std::max(Ns(st.st_mtim), Ns(st.st_ctim)) + 1);
    it->second.listed = false;
    std::vector<uint32_t>().swap(it->second.listing);
}

void ForgetMaps() {
    Maps().clear();
    NewAliasEpoch();
}

} // namespace dos::detail
