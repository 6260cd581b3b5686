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
};

std::unordered_map<std::string, DirCache>& Maps() {
    static std::unordered_map<std::string, DirCache> maps;
    return maps;
}

int64_t Ns(const struct timespec& t) {
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool SameStamps(const DirCache& c, const struct stat& st) {
    return c.ino == st.st_ino && c.dev == st.st_dev && Ns(c.mtime) == Ns(st.st_mtim) &&
           Ns(c.ctime) == Ns(st.st_ctim);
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

} // namespace

int64_t CoarseNowNs() {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return Ns(t);
}

AliasTable* MapFor(const std::string& hostDir) {
    struct stat st;
    if (stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    auto& maps = Maps();
    auto it = maps.find(hostDir);
    if (it != maps.end() && SameStamps(it->second, st) &&
        it->second.snapshotNs > std::max(Ns(st.st_mtim), Ns(st.st_ctim)))
        return &it->second.table;
    int64_t now = CoarseNowNs();
    std::vector<std::string> names;
    if (!ReadNames(hostDir, names)) return nullptr;
    DirCache& c = maps[hostDir];
    c.table.Assign(std::move(names));
    Stamp(c, st, now);
    return &c.table;
}

AliasTable* MapFromListing(const std::string& hostDir, const struct stat& before,
                           int64_t snapshotNs, std::vector<std::string> names) {
    DirCache& c = Maps()[hostDir];
    c.table.Assign(std::move(names));
    Stamp(c, before, snapshotNs);
    return &c.table;
}

void NoteOwnChange(const std::string& hostDir) {
    auto it = Maps().find(hostDir);
    if (it == Maps().end()) return;
    struct stat st;
    if (stat(hostDir.c_str(), &st) != 0) {
        Maps().erase(it);
        return;
    }
    Stamp(it->second, st, std::max(Ns(st.st_mtim), Ns(st.st_ctim)) + 1);
}

void ForgetMaps() {
    Maps().clear();
}

} // namespace dos::detail
