// Find first / find next: one read of the directory per search, aliases from
// the directory's map, DOS wildcard and attribute-mask rules, entries in
// creation order, the volume label in the root.
#include "platform/dos/internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace dos {
namespace detail {
namespace {

struct Found {
    std::string alias;
    uint8_t attr = 0;
    uint16_t time = 0, date = 0;
    int32_t size = 0;
    int64_t birth = 0;
    const std::string* host = nullptr; // into the listing, for sorting only
    bool hostDirectory = false;        // a directory itself, not a link to one
    bool matches = true;               // the pattern's, not only a directory
};

struct SearchState {
    std::vector<Found> items;
    size_t next = 0;
};

bool HasWildcard(std::string_view s) {
    return s.find_first_of("?*") != std::string_view::npos;
}

// What the label looks like as a directory entry: the 11 characters as an
// 8.3 name, trailing blanks dropped.
std::string LabelEntryName(const std::string& label) {
    std::string l = label.substr(0, 11);
    std::string n = l.substr(0, 8);
    while (!n.empty() && n.back() == ' ')
        n.pop_back();
    if (l.size() > 8) {
        std::string e = l.substr(8);
        while (!e.empty() && e.back() == ' ')
            e.pop_back();
        if (!e.empty()) n += "." + e;
    }
    return n;
}

// Entries the mask does not ask for: hidden, system and directory entries
// need their bit; read-only and archive never hide anything.
bool MaskAdmits(uint8_t attr, uint8_t mask) {
    return (attr & (AttrHidden | AttrSystem | AttrDirectory) & ~mask) == 0;
}

void StatFromStatx(const struct statx& x, struct stat& st) {
    st = {};
    st.st_mode = x.stx_mode;
    st.st_size = off_t(x.stx_size);
    st.st_ino = x.stx_ino;
    st.st_nlink = x.stx_nlink;
    st.st_mtim.tv_sec = x.stx_mtime.tv_sec;
    st.st_mtim.tv_nsec = x.stx_mtime.tv_nsec;
    st.st_ctim.tv_sec = x.stx_ctime.tv_sec;
    st.st_ctim.tv_nsec = x.stx_ctime.tv_nsec;
}

// One entry as the search shows it; false when the mask leaves it out.
bool Describe(int dirFd, const std::string& hostDir, const std::string& host,
              const std::string& alias, uint8_t mask, Found& f) {
    struct statx x;
    if (statx(dirFd, host.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &x) != 0)
        return false; // gone since the directory was read
    struct stat lst, target;
    StatFromStatx(x, lst);
    bool isDir;
    f.attr = AttrOfHost(HostJoin(hostDir, host), host, lst, target, isDir, dirFd);
    if (!MaskAdmits(f.attr, mask)) return false;
    f.alias = alias;
    f.host = &host;
    f.hostDirectory = S_ISDIR(lst.st_mode);
    f.size = isDir ? 0 : int32_t(std::min<int64_t>(target.st_size, INT32_MAX));
    PackTime(target.st_mtim.tv_sec, f.time, f.date);
    f.birth = (x.stx_mask & STATX_BTIME)
                  ? int64_t(x.stx_btime.tv_sec) * 1000000000 + x.stx_btime.tv_nsec
                  : 0;
    return true;
}

void FillRec(const Found& f, SearchRec& rec) {
    rec.name = f.alias;
    rec.attr = f.attr;
    rec.time = f.time;
    rec.date = f.date;
    rec.size = f.size;
}

// With `withDirectories`, the host's own directories come too whatever
// their names, marked as not matching.
int Gather(const Target& t, const std::string& pattern, uint8_t mask, SearchState& s,
           bool withDirectories = false) {
    const DriveState& d = t.drv();
    bool root = t.parts.size() == 1;
    struct stat dirSt;
    if (stat(t.hostDir.c_str(), &dirSt) != 0) return ErrPathNotFound;
    if ((mask & AttrVolume) && root && d.mapping.hasLabel) {
        std::string n = LabelEntryName(d.mapping.label);
        if (WildcardMatch(pattern, n)) {
            Found f;
            f.alias = n;
            f.attr = AttrVolume;
            PackTime(dirSt.st_mtim.tv_sec, f.time, f.date);
            s.items.push_back(f);
        }
    }
    // A mask of exactly the label bit asks for the label alone.
    if (mask == AttrVolume) return Ok;
    if (!root && (mask & AttrDirectory)) {
        for (const char* dot : {".", ".."}) {
            if (!WildcardMatch(pattern, dot)) continue;
            Found f;
            f.alias = dot;
            f.attr = AttrDirectory;
            PackTime(dirSt.st_mtim.tv_sec, f.time, f.date);
            s.items.push_back(f);
        }
    }
    size_t sortFrom = s.items.size();
    int dirFd = open(t.hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return ErrPathNotFound;
    if (!withDirectories && !HasWildcard(pattern) && pattern != "." && pattern != "..") {
        // One name: no need to read a big directory for it.
        AliasTable* m = MapFor(t.hostDir);
        const std::string* h = m ? m->HostOf(pattern) : nullptr;
        Found f;
        if (h && Describe(dirFd, t.hostDir, *h, pattern, mask, f)) s.items.push_back(f);
        close(dirFd);
        return Ok;
    }
    Listing listing;
    bool listed = withDirectories ? PartialListingFor(t.hostDir, ExpandFcb(pattern), true, listing)
                                  : ListingFor(t.hostDir, listing);
    if (!listed) {
        close(dirFd);
        return ErrPathNotFound;
    }
    bool all = pattern == "*.*";
    for (uint32_t e : *listing.entries) {
        const std::string& alias = listing.table->AliasAt(e);
        bool matches = all || WildcardMatch(pattern, alias);
        // Only what may be a directory is looked at for its own sake: the
        // read told which entries are files or links.
        uint8_t type = listing.TypeOf(e);
        if (!matches && !(withDirectories && (type == DT_DIR || type == DT_UNKNOWN))) continue;
        Found f;
        if (!Describe(dirFd, t.hostDir, listing.table->HostAt(e), alias, mask, f)) continue;
        if (!matches && !f.hostDirectory) continue;
        f.matches = matches;
        s.items.push_back(std::move(f));
    }
    close(dirFd);
    // The order DOS would give: the order the entries were made in.
    std::sort(s.items.begin() + long(sortFrom), s.items.end(), [](const Found& a, const Found& b) {
        return a.birth != b.birth ? a.birth < b.birth : *a.host < *b.host;
    });
    return Ok;
}

} // namespace
} // namespace detail

using namespace detail;

int FindFirst(std::string_view pathPattern, uint8_t attrMask, SearchRec& rec) {
    rec.state.reset();
    Target t;
    int rc = Locate(pathPattern, t, true);
    if (rc != Ok) return rc == ErrInvalidDrive ? rc : ErrPathNotFound;
    if (t.name.empty()) return ErrNoMoreFiles;
    auto s = std::make_shared<SearchState>();
    if (int g = Gather(t, t.name, attrMask, *s); g != Ok) return g;
    rec.state = s;
    return FindNext(rec);
}

int FindForWalk(std::string_view pathPattern, uint8_t attrMask, std::vector<WalkRec>& out) {
    out.clear();
    Target t;
    int rc = Locate(pathPattern, t, true);
    if (rc != Ok) return rc == ErrInvalidDrive ? rc : ErrPathNotFound;
    if (t.name.empty()) return ErrNoMoreFiles;
    SearchState s;
    if (int g = Gather(t, t.name, attrMask, s, true); g != Ok) return g;
    out.reserve(s.items.size());
    for (const Found& f : s.items)
        out.push_back({f.alias, f.attr, f.time, f.date, f.size, f.matches});
    return out.empty() ? ErrNoMoreFiles : Ok;
}

int FindNext(SearchRec& rec) {
    auto s = std::static_pointer_cast<SearchState>(rec.state);
    if (!s || s->next >= s->items.size()) {
        rec.state.reset();
        return ErrNoMoreFiles;
    }
    FillRec(s->items[s->next++], rec);
    return Ok;
}

} // namespace dos
