// Directories of an image: reading them, walking a DOS path through them,
// find first / find next over the real entries, and the calls that change
// entries by name (delete, rename, attributes, stamps, directories, the
// label). Long-name records are not shown (DOS shows the 8.3 name) but go
// with their entry when it is deleted or renamed, so the image stays valid.
#include "platform/dos/conio_cp437.h"
#include "platform/dos/fat_engine.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>

namespace dos::fat {

using namespace detail;

namespace {

uint8_t LongChecksum(const uint8_t* raw) {
    uint8_t sum = 0;
    for (int i = 0; i < 11; ++i)
        sum = uint8_t(((sum & 1) << 7) + (sum >> 1) + raw[i]);
    return sum;
}

// Calls `each` for every live entry in directory order; stops when it
// returns true.
template <typename F> void Scan(const Dir& d, F&& each) {
    std::vector<uint64_t> longParts;
    std::vector<size_t> longSlots;
    uint8_t longSum = 0;
    for (size_t i = 0; i < d.slots(); ++i) {
        const uint8_t* p = d.At(i);
        if (p[0] == 0) break; // nothing is used after the end mark
        if (p[0] == DeletedMark) {
            longParts.clear();
            longSlots.clear();
            continue;
        }
        if ((p[11] & 0x3F) == AttrLongName) {
            if (p[0] & 0x40) { // the first record of a name
                longParts.clear();
                longSlots.clear();
            }
            longParts.push_back(d.OffsetOf(i));
            longSlots.push_back(i);
            longSum = p[13];
            continue;
        }
        Entry e;
        std::memcpy(e.raw, p, 32);
        e.name = ShortName(p);
        e.attr = p[11];
        e.cluster = Get16(p + 26);
        e.size = Get32(p + 28);
        e.time = Get16(p + 22);
        e.date = Get16(p + 24);
        e.slot = i;
        e.offset = d.OffsetOf(i);
        // Records whose checksum is another name's are orphans: not ours.
        if (!longParts.empty() && longSum == LongChecksum(p)) {
            e.longParts = longParts;
            e.longSlots = longSlots;
        }
        longParts.clear();
        longSlots.clear();
        if (each(e)) return;
    }
}

bool FindIn(const Dir& d, const std::string& name, Entry& out) {
    bool found = false;
    Scan(d, [&](Entry& e) {
        if (e.IsLabel() || e.name != name) return false;
        out = std::move(e);
        return found = true;
    });
    return found;
}

// An entry's long name in PC characters ('?' for what code page 437
// lacks); "" when it has none. The records run from the name's end to its
// start.
std::string LongNameOf(const Dir& d, const Entry& e) {
    static constexpr int Chars[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    std::string out;
    for (auto it = e.longSlots.rbegin(); it != e.longSlots.rend(); ++it) {
        const uint8_t* r = d.At(*it);
        for (int o : Chars) {
            char16_t c = char16_t(r[o] | (r[o + 1] << 8));
            if (c == 0 || c == 0xFFFF) return out;
            out += c < 0x80 ? char(c) : char(cp437::FromUnicode(c));
        }
    }
    return out;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && UpperAscii(a) == UpperAscii(b);
}

// A component typed as a long name becomes the 8.3 name of the entry that
// has that long name, as the long-name DOS versions read it; else the name
// DOS cuts it to stands, and a text without one is not found.
int ResolveTyped(const Dir& d, std::vector<std::string>& parts, const TypedLong& typed) {
    bool found = false;
    Scan(d, [&](Entry& e) {
        if (e.IsLabel() || e.longSlots.empty() || !SameIgnoringCase(LongNameOf(d, e), typed.text))
            return false;
        parts[typed.index] = e.name;
        return found = true;
    });
    return found || !parts[typed.index].empty() ? Ok : ErrPathNotFound;
}

// The 11 name bytes of a DOS name, with a leading E5 kept as 05.
void PutName(uint8_t* raw, const std::string& name) {
    FcbName f = ExpandFcb(name);
    std::memcpy(raw, f.name, 8);
    std::memcpy(raw + 8, f.ext, 3);
    if (raw[0] == DeletedMark) raw[0] = 0x05;
}

// Takes an entry out of its directory: its long-name records first, so that
// an interruption leaves a valid entry without its long name rather than
// records that belong to nothing.
bool Unlink(Volume& v, const Entry& e) {
    const uint8_t mark = DeletedMark;
    for (uint64_t off : e.longParts)
        if (!v.WriteAt(off, &mark, 1)) return false;
    return v.WriteAt(e.offset, &mark, 1);
}

// Takes a file or an empty directory away: the entry first, its clusters
// after, so that an interruption leaves clusters nothing owns.
int Remove(Volume& v, const Entry& e) {
    if (!Unlink(v, e)) return ErrWriteFault;
    if (v.Valid(e.cluster)) v.FreeChain(e.cluster);
    return v.FlushFat() ? Ok : ErrWriteFault;
}

bool EmptyDir(Volume& v, const Entry& e) {
    Dir inside;
    if (!v.Valid(e.cluster)) return true;
    if (LoadDir(v, e.cluster, inside) != Ok) return false;
    bool empty = true;
    Scan(inside, [&](Entry& x) {
        if (x.name == "." || x.name == "..") return false;
        empty = false;
        return true;
    });
    return empty;
}

bool MaskAdmits(uint8_t attr, uint8_t mask) {
    return (attr & (AttrHidden | AttrSystem | AttrDirectory) & ~mask) == 0;
}

struct Found {
    std::string name;
    uint8_t attr = 0;
    uint16_t time = 0, date = 0;
    int32_t size = 0;
    bool matches = true;
};

struct Search {
    std::vector<Found> items;
    size_t next = 0;
};

// The deleter's type marks a search as ours.
struct SearchDeleter {
    void operator()(Search* s) const { delete s; }
};

int StartWrite(std::string_view path, Session& s, Place& p) {
    if (int rc = s.Begin(DriveOf(path), true); rc != Ok) return rc;
    return Walk(s.vol(), s.drive, path, p);
}

int StartRead(std::string_view path, Session& s, Place& p) {
    if (int rc = s.Begin(DriveOf(path), false); rc != Ok) return rc;
    return Walk(s.vol(), s.drive, path, p);
}

bool FindLabel(const Dir& root, Entry& out) {
    bool found = false;
    Scan(root, [&](Entry& e) {
        if (!e.IsLabel() || (e.attr & 0x3F) == AttrLongName) return false;
        out = std::move(e);
        return found = true;
    });
    return found;
}

bool WriteBootLabel(Volume& v, const uint8_t* name11) {
    if (!v.g.hasBootLabel) return true;
    return v.WriteAt(v.g.base + 0x2B, name11, 11);
}

} // namespace

void NewEntry(uint8_t* raw, const std::string& name, uint8_t attr, uint32_t cluster) {
    std::memset(raw, 0, 32);
    PutName(raw, name);
    raw[11] = attr;
    uint16_t t, d;
    NowStamp(t, d);
    Put16(raw + 14, t); // created
    Put16(raw + 16, d);
    Put16(raw + 18, d); // last access
    Put16(raw + 22, t); // written
    Put16(raw + 24, d);
    Put16(raw + 26, uint16_t(cluster));
}

// A free slot of a directory; a full subdirectory grows by a cluster (a
// full root cannot grow: DOS says access denied).
int FreeSlot(Volume& v, Dir& d, uint64_t& offset) {
    for (size_t i = 0; i < d.slots(); ++i) {
        uint8_t b = d.At(i)[0];
        if (b == 0 || b == DeletedMark) {
            offset = d.OffsetOf(i);
            return Ok;
        }
    }
    if (d.cluster == 0) return ErrAccessDenied;
    std::vector<uint32_t> chain;
    v.Chain(d.cluster, chain);
    uint32_t c = chain.empty() ? 0 : v.Allocate(chain.back());
    if (c == 0) return ErrAccessDenied;
    // The new cluster is blank before the chain reaches it, so the
    // directory never shows what was left in it.
    std::vector<uint8_t> zero(v.g.clusterBytes, 0);
    if (!v.WriteAt(v.ClusterOffset(c), zero.data(), zero.size()) || !v.FlushFat())
        return ErrWriteFault;
    offset = v.ClusterOffset(c);
    d.pieces.push_back(offset);
    d.bytes.insert(d.bytes.end(), zero.begin(), zero.end());
    return Ok;
}

std::string ShortName(const uint8_t* raw) {
    std::string n(reinterpret_cast<const char*>(raw), 8);
    if (!n.empty() && uint8_t(n[0]) == 0x05) n[0] = char(DeletedMark);
    while (!n.empty() && n.back() == ' ')
        n.pop_back();
    std::string e(reinterpret_cast<const char*>(raw + 8), 3);
    while (!e.empty() && e.back() == ' ')
        e.pop_back();
    return e.empty() ? n : n + "." + e;
}

void NowStamp(uint16_t& time, uint16_t& date) {
    PackTime(std::time(nullptr), time, date);
}

bool StoreEntry(Volume& v, uint64_t offset, const uint8_t* raw) {
    return v.WriteAt(offset, raw, 32);
}

int LoadDir(Volume& v, uint32_t cluster, Dir& d) {
    d = Dir{};
    d.cluster = cluster;
    if (cluster == 0) {
        d.pieceBytes = v.g.rootEntries * EntryBytes;
        d.pieces.push_back(v.g.rootOffset);
        d.bytes.resize(d.pieceBytes);
        return v.ReadAt(v.g.rootOffset, d.bytes.data(), d.bytes.size()) ? Ok : ErrReadFault;
    }
    std::vector<uint32_t> chain;
    v.Chain(cluster, chain); // a broken chain: what it still holds
    if (chain.empty()) return ErrPathNotFound;
    d.pieceBytes = v.g.clusterBytes;
    d.bytes.resize(chain.size() * size_t(v.g.clusterBytes));
    for (size_t i = 0; i < chain.size();) {
        size_t j = i + 1;
        while (j < chain.size() && chain[j] == chain[j - 1] + 1)
            ++j;
        if (!v.ReadAt(v.ClusterOffset(chain[i]), d.bytes.data() + i * v.g.clusterBytes,
                      (j - i) * v.g.clusterBytes))
            return ErrReadFault;
        for (size_t k = i; k < j; ++k)
            d.pieces.push_back(v.ClusterOffset(chain[k]));
        i = j;
    }
    return Ok;
}

void Entries(const Dir& d, std::vector<Entry>& out) {
    Scan(d, [&](Entry& e) {
        out.push_back(std::move(e));
        return false;
    });
}

int Walk(Volume& v, char drive, std::string_view path, Place& p, bool pattern) {
    p = Place{};
    p.drive = drive;
    char named;
    std::string_view rest;
    SplitDrive(path, named, rest);
    DriveState* d = State(drive);
    if (!d) return ErrInvalidDrive;
    std::vector<TypedLong> typed;
    if (int rc = NormaliseParts(d->cwd, rest, pattern, p.parts, &typed); rc != Ok) return rc;
    size_t nextTyped = 0;
    auto resolve = [&](size_t i) {
        int rc = Ok;
        for (; rc == Ok && nextTyped < typed.size() && typed[nextTyped].index == i; ++nextTyped)
            rc = ResolveTyped(p.dir, p.parts, typed[nextTyped]);
        return rc;
    };
    uint32_t cluster = 0;
    for (size_t i = 0; i + 1 < p.parts.size(); ++i) {
        if (LoadDir(v, cluster, p.dir) != Ok || resolve(i) != Ok) return ErrPathNotFound;
        Entry e;
        if (!FindIn(p.dir, p.parts[i], e) || !(e.attr & AttrDirectory) || !v.Valid(e.cluster))
            return ErrPathNotFound;
        cluster = e.cluster;
    }
    if (int rc = LoadDir(v, cluster, p.dir); rc != Ok) return ErrPathNotFound;
    if (p.parts.empty()) return Ok;
    if (int rc = resolve(p.parts.size() - 1); rc != Ok) return rc;
    p.name = p.parts.back();
    if (!pattern) p.exists = FindIn(p.dir, p.name, p.e);
    return Ok;
}

// ---- Search ---------------------------------------------------------------

namespace {

// What a search of the image finds, in directory order. With
// `withDirectories`, the subdirectories come too whatever their names,
// marked as not matching (for a walk through a tree).
int Gather(std::string_view pathPattern, uint8_t mask, bool withDirectories,
           std::vector<Found>& items) {
    Session s;
    if (int rc = s.Begin(DriveOf(pathPattern), false); rc != Ok) return rc;
    Place p;
    if (int rc = Walk(s.vol(), s.drive, pathPattern, p, true); rc != Ok)
        return rc == ErrInvalidDrive ? rc : ErrPathNotFound;
    if (p.name.empty()) return ErrNoMoreFiles;
    bool root = p.parts.size() == 1;
    Scan(p.dir, [&](Entry& e) {
        if (e.IsLabel()) {
            if (!(mask & AttrVolume) || !root) return false;
        } else if (mask == AttrVolume || !MaskAdmits(e.attr, mask)) {
            // A mask of exactly the label bit asks for the label alone.
            return false;
        }
        bool matches = WildcardMatch(p.name, e.name);
        bool subdir = (e.attr & AttrDirectory) && !e.IsLabel() && e.name != "." && e.name != "..";
        if (!matches && !(withDirectories && subdir)) return false;
        bool dir = e.attr & (AttrDirectory | AttrVolume);
        items.push_back({e.name, e.attr, e.time, e.date,
                         dir ? 0 : int32_t(std::min<uint32_t>(e.size, INT32_MAX)), matches});
        return false;
    });
    return Ok;
}

} // namespace

int FindFirst(std::string_view pathPattern, uint8_t mask, SearchRec& rec) {
    rec.state.reset();
    std::shared_ptr<Search> found(new Search, SearchDeleter{});
    if (int rc = Gather(pathPattern, mask, false, found->items); rc != Ok) return rc;
    rec.state = found;
    return fat::FindNext(rec);
}

int FindForWalk(std::string_view pathPattern, uint8_t mask, std::vector<WalkRec>& out) {
    out.clear();
    std::vector<Found> items;
    if (int rc = Gather(pathPattern, mask, true, items); rc != Ok) return rc;
    for (const Found& f : items)
        out.push_back({f.name, f.attr, f.time, f.date, f.size, f.matches});
    return out.empty() ? ErrNoMoreFiles : Ok;
}

bool OwnsSearch(const SearchRec& rec) {
    return rec.state && std::get_deleter<SearchDeleter>(rec.state) != nullptr;
}

int FindNext(SearchRec& rec) {
    auto s = std::static_pointer_cast<Search>(rec.state);
    if (!s || s->next >= s->items.size()) {
        rec.state.reset();
        return ErrNoMoreFiles;
    }
    const Found& f = s->items[s->next++];
    rec.name = f.name;
    rec.attr = f.attr;
    rec.time = f.time;
    rec.date = f.date;
    rec.size = f.size;
    return Ok;
}

// ---- Calls by name ----------------------------------------------------------

int Delete(std::string_view path) {
    Session s;
    Place p;
    if (int rc = StartWrite(path, s, p); rc != Ok) return rc;
    if (p.name.empty()) return ErrAccessDenied;
    if (!p.exists) return ErrFileNotFound;
    if (p.e.attr & (AttrDirectory | AttrVolume | AttrReadOnly)) return ErrAccessDenied;
    return Remove(s.vol(), p.e);
}

int Rename(std::string_view from, std::string_view to) {
    DriveState* da = State(DriveOf(from) ? DriveOf(from) : CurrentDrive());
    DriveState* db = State(DriveOf(to) ? DriveOf(to) : CurrentDrive());
    if (!da || !db) return ErrInvalidDrive;
    if (da != db) return ErrNotSameDevice;
    Session s;
    Place a, b;
    if (int rc = StartWrite(from, s, a); rc != Ok) return rc;
    if (int rc = Walk(s.vol(), s.drive, to, b); rc != Ok) return rc;
    if (a.name.empty() || b.name.empty()) return ErrAccessDenied;
    if (!a.exists) return ErrFileNotFound;
    if (b.exists) return b.e.offset == a.e.offset ? Ok : ErrAccessDenied;
    bool isDir = a.e.attr & AttrDirectory;
    // A directory cannot go below itself.
    if (isDir && b.parts.size() > a.parts.size() &&
        std::equal(a.parts.begin(), a.parts.end(), b.parts.begin()))
        return ErrAccessDenied;
    Volume& v = s.vol();
    uint8_t raw[32];
    std::memcpy(raw, a.e.raw, 32);
    PutName(raw, b.name);
    raw[12] = 0; // the case of the name as typed: upper
    if (a.dir.cluster == b.dir.cluster) {
        // The old long name no longer belongs to the new short one.
        Entry gone = a.e;
        const uint8_t mark = DeletedMark;
        for (uint64_t off : gone.longParts)
            if (!v.WriteAt(off, &mark, 1)) return ErrWriteFault;
        return StoreEntry(v, a.e.offset, raw) ? Ok : ErrWriteFault;
    }
    // A move: the new entry is written before the old one goes, so that an
    // interruption leaves the file under two names (which the checker
    // settles) rather than under none.
    uint64_t slot;
    if (int rc = FreeSlot(v, b.dir, slot); rc != Ok) return rc;
    if (!StoreEntry(v, slot, raw)) return ErrWriteFault;
    if (isDir && v.Valid(a.e.cluster)) {
        uint8_t dots[32];
        uint64_t off = v.ClusterOffset(a.e.cluster) + EntryBytes;
        if (v.ReadAt(off, dots, 32) && dots[0] == '.' && dots[1] == '.') {
            Put16(dots + 26, uint16_t(b.dir.cluster));
            if (!StoreEntry(v, off, dots)) return ErrWriteFault;
        }
    }
    return Unlink(v, a.e) ? Ok : ErrWriteFault;
}

int GetAttr(std::string_view path, uint8_t& attr) {
    Session s;
    Place p;
    if (int rc = StartRead(path, s, p); rc != Ok) return rc;
    if (p.name.empty()) {
        attr = AttrDirectory;
        return Ok;
    }
    if (!p.exists) return ErrFileNotFound;
    attr = p.e.attr;
    return Ok;
}

int SetAttr(std::string_view path, uint8_t attr) {
    Session s;
    Place p;
    if (int rc = StartWrite(path, s, p); rc != Ok) return rc;
    if (p.name.empty()) return ErrAccessDenied;
    if (!p.exists) return ErrFileNotFound;
    bool isDir = p.e.attr & AttrDirectory;
    if ((attr & AttrVolume) || ((attr & AttrDirectory) && !isDir)) return ErrAccessDenied;
    p.e.raw[11] = uint8_t((attr & 0x27) | (p.e.attr & AttrDirectory));
    return StoreEntry(s.vol(), p.e.offset, p.e.raw) ? Ok : ErrWriteFault;
}

int GetStamp(std::string_view path, uint16_t& time, uint16_t& date) {
    Session s;
    Place p;
    if (int rc = StartRead(path, s, p); rc != Ok) return rc;
    if (!p.exists) return ErrFileNotFound;
    time = p.e.time;
    date = p.e.date;
    return Ok;
}

int SetStamp(std::string_view path, uint16_t time, uint16_t date) {
    Session s;
    Place p;
    if (int rc = StartWrite(path, s, p); rc != Ok) return rc;
    if (!p.exists) return ErrFileNotFound;
    Put16(p.e.raw + 22, time);
    Put16(p.e.raw + 24, date);
    return StoreEntry(s.vol(), p.e.offset, p.e.raw) ? Ok : ErrWriteFault;
}

int MakeDir(std::string_view path) {
    Session s;
    Place p;
    if (int rc = StartWrite(path, s, p); rc != Ok) return rc;
    if (p.name.empty() || p.exists) return ErrAccessDenied;
    Volume& v = s.vol();
    uint32_t c = v.Allocate(0);
    if (c == 0) return ErrAccessDenied;
    // The new directory's cluster is written and claimed in the FAT before
    // its entry appears: an interruption leaves one lost cluster.
    std::vector<uint8_t> block(v.g.clusterBytes, 0);
    NewEntry(block.data(), ".", AttrDirectory, c);
    NewEntry(block.data() + 32, "..", AttrDirectory, p.dir.cluster);
    uint64_t slot;
    int rc = FreeSlot(v, p.dir, slot);
    if (rc == Ok && !v.WriteAt(v.ClusterOffset(c), block.data(), block.size())) rc = ErrWriteFault;
    if (rc != Ok) {
        v.FreeChain(c);
        v.FlushFat();
        return rc;
    }
    uint8_t raw[32];
    NewEntry(raw, p.name, AttrDirectory, c);
    if (!v.FlushFat() || !StoreEntry(v, slot, raw)) return ErrWriteFault;
    return Ok;
}

int RemoveDir(std::string_view path) {
    Session s;
    Place p;
    if (int rc = StartWrite(path, s, p); rc != Ok) return rc;
    if (p.name.empty()) return ErrAccessDenied;
    if (!p.exists || !(p.e.attr & AttrDirectory)) return ErrPathNotFound;
    if (JoinDos(p.drive, p.parts).substr(2) == State(p.drive)->cwd) return ErrCurrentDirectory;
    if (p.e.attr & AttrReadOnly) return ErrAccessDenied;
    if (!EmptyDir(s.vol(), p.e)) return ErrAccessDenied;
    return Remove(s.vol(), p.e);
}

int LocateDir(std::string_view path, char& drive, std::vector<std::string>& parts) {
    Session s;
    Place p;
    if (int rc = StartRead(path, s, p); rc != Ok) return rc;
    if (!p.name.empty() && (!p.exists || !(p.e.attr & AttrDirectory))) return ErrPathNotFound;
    drive = p.drive;
    parts = p.parts;
    return Ok;
}

// ---- The label ----------------------------------------------------------------

int GetLabel(char drive, std::string& label) {
    Session s;
    if (int rc = s.Begin(drive, false); rc != Ok) return rc;
    Dir root;
    if (int rc = LoadDir(s.vol(), 0, root); rc != Ok) return rc;
    Entry e;
    if (!FindLabel(root, e)) return ErrNoMoreFiles;
    label.assign(reinterpret_cast<const char*>(e.raw), 11);
    while (!label.empty() && label.back() == ' ')
        label.pop_back();
    return Ok;
}

int SetLabel(char drive, const std::string& label) {
    Session s;
    if (int rc = s.Begin(drive, true); rc != Ok) return rc;
    Volume& v = s.vol();
    Dir root;
    if (int rc = LoadDir(v, 0, root); rc != Ok) return rc;
    uint8_t raw[32];
    uint64_t offset;
    Entry e;
    if (FindLabel(root, e)) {
        std::memcpy(raw, e.raw, 32);
        offset = e.offset;
    } else {
        NewEntry(raw, "", AttrVolume, 0);
        if (int rc = FreeSlot(v, root, offset); rc != Ok) return rc;
    }
    std::memset(raw, ' ', 11);
    std::memcpy(raw, label.data(), std::min<size_t>(label.size(), 11));
    uint16_t t, d;
    NowStamp(t, d);
    Put16(raw + 22, t);
    Put16(raw + 24, d);
    if (!StoreEntry(v, offset, raw) || !WriteBootLabel(v, raw)) return ErrWriteFault;
    return Ok;
}

int DeleteLabel(char drive) {
    Session s;
    if (int rc = s.Begin(drive, true); rc != Ok) return rc;
    Volume& v = s.vol();
    Dir root;
    if (int rc = LoadDir(v, 0, root); rc != Ok) return rc;
    Entry e;
    if (!FindLabel(root, e)) return ErrFileNotFound;
    if (!Unlink(v, e) || !WriteBootLabel(v, reinterpret_cast<const uint8_t*>("NO NAME    ")))
        return ErrWriteFault;
    return Ok;
}

// ---- Trees ----------------------------------------------------------------------

namespace {

uint64_t IdOf(const Entry& e) {
    return (uint64_t(e.cluster) << 40) | e.offset;
}

// The directory as the walk saw it, on the diskette it saw it on.
int StartTree(const TreeDir& dir, bool write, Session& s, Dir& d) {
    if (int rc = s.Begin(dir.drive, write); rc != Ok) return rc;
    if (s.vol().generation != dir.generation) return ErrNotReady;
    return LoadDir(s.vol(), dir.cluster, d) == Ok ? Ok : ErrPathNotFound;
}

} // namespace

int LocateTree(std::string_view path, TreeDir& parent, std::string& name, uint64_t& id) {
    Session s;
    Place p;
    if (int rc = StartRead(path, s, p); rc != Ok) return rc;
    if (p.name.empty() || !p.exists || !(p.e.attr & AttrDirectory)) return ErrPathNotFound;
    parent = {s.drive, p.dir.cluster, s.vol().generation};
    name = p.name;
    id = IdOf(p.e);
    return Ok;
}

int ReadTree(const TreeDir& dir, std::vector<TreeItem>& items) {
    items.clear();
    Session s;
    Dir d;
    if (int rc = StartTree(dir, false, s, d); rc != Ok)
        return rc == ErrPathNotFound ? ErrAccessDenied : rc;
    Scan(d, [&](Entry& e) {
        if (e.IsLabel() || e.name == "." || e.name == "..") return false;
        bool isDir = e.attr & AttrDirectory;
        items.push_back({e.name, e.attr, isDir ? 0 : int32_t(std::min<uint32_t>(e.size, INT32_MAX)),
                         isDir, IdOf(e)});
        return false;
    });
    return Ok;
}

int OpenSubtree(const TreeDir& dir, const std::string& name, uint64_t id, TreeDir& sub) {
    Session s;
    Dir d;
    if (int rc = StartTree(dir, false, s, d); rc != Ok) return rc;
    Entry e;
    if (!FindIn(d, name, e) || !(e.attr & AttrDirectory) || IdOf(e) != id ||
        !s.vol().Valid(e.cluster))
        return ErrPathNotFound;
    sub = {dir.drive, e.cluster, dir.generation};
    return Ok;
}

int DeleteIn(const TreeDir& dir, const std::string& name) {
    Session s;
    Dir d;
    if (int rc = StartTree(dir, true, s, d); rc != Ok) return rc;
    Entry e;
    if (!FindIn(d, name, e)) return ErrFileNotFound;
    if (e.attr & (AttrDirectory | AttrVolume)) return ErrAccessDenied;
    return Remove(s.vol(), e);
}

int RemoveDirIn(const TreeDir& dir, const std::string& name, uint64_t id) {
    Session s;
    Dir d;
    if (int rc = StartTree(dir, true, s, d); rc != Ok) return rc;
    Entry e;
    if (!FindIn(d, name, e) || !(e.attr & AttrDirectory) || IdOf(e) != id) return ErrPathNotFound;
    if (!EmptyDir(s.vol(), e)) return ErrAccessDenied;
    return Remove(s.vol(), e);
}

bool SameEntry(std::string_view a, std::string_view b) {
    DriveState* da = State(DriveOf(a) ? DriveOf(a) : CurrentDrive());
    DriveState* db = State(DriveOf(b) ? DriveOf(b) : CurrentDrive());
    if (!da || da != db) return false;
    Session s;
    Place pa, pb;
    if (StartRead(a, s, pa) != Ok || Walk(s.vol(), s.drive, b, pb) != Ok) return false;
    if (pa.name.empty() || pb.name.empty()) return pa.name.empty() && pb.name.empty();
    return pa.exists && pb.exists && pa.e.offset == pb.e.offset;
}

int FullPath(std::string_view path, std::string& full) {
    Session s;
    Place p;
    if (StartRead(path, s, p) == Ok) {
        full = JoinDos(p.drive, p.parts);
        return Ok;
    }
    // Not on the diskette (yet): the path as DOS reads it.
    char named;
    std::string_view rest;
    SplitDrive(path, named, rest);
    DriveState* d = State(named ? named : CurrentDrive());
    if (!d) return ErrInvalidDrive;
    std::vector<std::string> parts;
    if (int rc = NormaliseParts(d->cwd, rest, false, parts); rc != Ok) return rc;
    full = JoinDos(d->mapping.letter, parts);
    return Ok;
}

int HostPath(std::string_view path, std::string& host) {
    DriveState* d = State(DriveOf(path) ? DriveOf(path) : CurrentDrive());
    if (!d) return ErrInvalidDrive;
    std::string full;
    if (int rc = FullPath(path, full); rc != Ok) return rc;
    host = d->mapping.image + ":" + full;
    return Ok;
}

} // namespace dos::fat
