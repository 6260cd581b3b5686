// The per-directory alias maps, kept for the whole run so that an alias once
// shown stays with its file. A map is re-read when the directory's time
// stamps moved, or when it was read in the same clock tick as the last
// change (a later change in that tick would not move the stamps).
#include "platform/dos/internal.h"

#include <dirent.h>
#include <time.h>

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
    bool listed = false; // `listing` matches the directory
    std::vector<NameAlias> listing;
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
    c.table.Assign(names);
    c.listing.clear();
    c.listing.reserve(names.size());
    for (auto& n : names) {
        const std::string* a = c.table.AliasOf(n);
        c.listing.push_back({std::move(n), a ? *a : std::string()});
    }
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

const std::vector<NameAlias>* ListingFor(const std::string& hostDir) {
    DirCache* c = CacheFor(hostDir);
    if (!c) return nullptr;
    if (!c->listed) {
        struct stat st;
        if (stat(hostDir.c_str(), &st) != 0) return nullptr;
        c = Refresh(hostDir, st);
    }
    return c ? &c->listing : nullptr;
}

void NoteOwnChange(const std::string& hostDir) {
    auto it = Maps().find(hostDir);
    if (it == Maps().end()) return;
    struct stat st;
    if (stat(hostDir.c_str(), &st) != 0) {
        Maps().erase(it);
        return;
    }
    // The table is right (the caller recorded its change); the listing is
    // read again when next asked for.
    Stamp(it->second, st, std::max(Ns(st.st_mtim), Ns(st.st_ctim)) + 1);
    it->second.listed = false;
}

void ForgetMaps() {
    Maps().clear();
}

} // namespace dos::detail
