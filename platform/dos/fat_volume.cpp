// The image itself: its boot sector (or a partition table naming one FAT
// partition), the FAT held in memory and written back to every copy, the
// image file checked on each call for a diskette change, and the lock that
// keeps a second writer out.
#include "platform/dos/fat_engine.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace dos::fat {

using namespace detail;

uint16_t Get16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

bool ParseBootSector(const uint8_t* s, uint64_t base, uint64_t imageBytes, Geometry& g,
                     std::string& why) {
    g = Geometry{};
    // Fields of the boot sector at their fixed offsets: sector size, sectors per cluster, reserved
    // sectors, FAT count, root entries, media byte and FAT size in sectors.
    uint32_t bps = Get16(s + 0x0B), spc = s[0x0D], reserved = Get16(s + 0x0E), fats = s[0x10];
    uint32_t rootEntries = Get16(s + 0x11), media = s[0x15], fatSectors = Get16(s + 0x16);
    // The 16-bit sector total is zero when the volume is too large for it, and the 32-bit total at
    // 0x20 counts instead.
    uint32_t total = Get16(s + 0x13) ? Get16(s + 0x13) : Get32(s + 0x20);
    bool jump = s[0] == 0xEB || s[0] == 0xE9;
    bool bpsOk = bps == 512 || bps == 1024 || bps == 2048 || bps == 4096;
    // Keeps only powers of two: x & (x - 1) clears the lowest set bit, so 8 & 7 is 0 and passes,
    // while 6 & 5 is 4 and fails.
    bool spcOk = spc != 0 && (spc & (spc - 1)) == 0;
    if (!jump || !bpsOk || !spcOk || reserved == 0 || fats == 0 || fats > 4 || media < 0xF0) {
        why = "no FAT boot sector";
        return false;
    }
    // FAT32 leaves both 16-bit fields zero, since it keeps its FAT size elsewhere and has no fixed
    // root directory.
    if (fatSectors == 0 || rootEntries == 0) {
        why = "a FAT32 file system (only FAT12 and FAT16 are supported)";
        return false;
    }
    if (uint64_t(bps) * spc > 32768) {
        why = "clusters larger than 32 KB";
        return false;
    }
    // Rounded up, so a partly used last sector of the root directory still counts as a whole
    // sector.
    uint32_t rootSectors = (rootEntries * EntryBytes + bps - 1) / bps;
    uint64_t meta = uint64_t(reserved) + uint64_t(fats) * fatSectors + rootSectors;
    if (total == 0 || meta >= total) {
        why = "a boot sector whose areas do not fit the volume";
        return false;
    }
    // Example, a 1.44 MB diskette: 2880 sectors, 1 reserved, 2 FATs of 9 sectors and a 14-sector
    // root give meta 33, so 2847 clusters at one sector each.
    uint64_t clusters = (total - meta) / spc;
    if (clusters >= 65525) {
        why = "too many clusters for FAT16 (FAT32 is not supported)";
        return false;
    }
    // The FAT type follows from the cluster count alone: the 2847 clusters above give FAT12.
    g.bits = clusters < 4085 ? 12 : 16;
    // The FAT must hold an entry for each cluster plus the two reserved ones. Example: 9 sectors *
    // 512 * 8 / 12 bits is 3072 entries, and 3072 is not below 2849.
    if (uint64_t(fatSectors) * bps * 8 / uint64_t(g.bits) < clusters + 2) {
        why = "a FAT too small for its clusters";
        return false;
    }
    g.base = base;
    g.sectorBytes = bps;
    g.clusterBytes = bps * spc;
    g.fatCount = fats;
    g.fatBytes = fatSectors * bps;
    g.rootEntries = rootEntries;
    g.clusters = uint32_t(clusters);
    // All offsets are absolute in the image file, counted from the volume's base: FATs after the
    // reserved sectors, then the root, then data.
    g.fatOffset = base + uint64_t(reserved) * bps;
    g.rootOffset = g.fatOffset + uint64_t(fats) * g.fatBytes;
    g.dataOffset = base + meta * bps;
    g.end = base + uint64_t(total) * bps;
    // 0x29 is the extended boot signature, without which the label field is not there.
    g.hasBootLabel = s[0x26] == 0x29;
    if (g.end > imageBytes) {
        why = "an image shorter than its file system (" + std::to_string(imageBytes) + " of " +
              std::to_string(g.end) + " bytes)";
        return false;
    }
    return true;
}

namespace {

// Loops over short reads and retries EINTR; reaching the end of the file (a zero return) counts as
// failure.
bool ReadFully(int fd, uint64_t off, void* p, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = pread(fd, static_cast<char*>(p) + done, n - done, off_t(off + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += size_t(r);
    }
    return true;
}

// The volume of an image: a bare FAT volume, or the one FAT partition of a
// partition table.
bool Probe(int fd, uint64_t size, Geometry& g, std::string& why) {
    uint8_t s[512];
    if (size < 512 || !ReadFully(fd, 0, s, sizeof s)) {
        why = "too short for a file system";
        return false;
    }
    if (ParseBootSector(s, 0, size, g, why)) return true;
    // No 0x55AA signature means no partition table either, and `why` keeps the bare volume's
    // reason.
    if (s[510] != 0x55 || s[511] != 0xAA) return false;
    std::string bare = why;
    int used = 0, fatIndex = -1;
    for (int i = 0; i < 4; ++i) {
        const uint8_t* p = s + 0x1BE + 16 * i;
        if (p[4] == 0) continue;
        // Each of the four 16-byte entries at 0x1BE starts with a status byte of 0 or 0x80; any
        // other value means the sector was a boot sector after all.
        if (p[0] != 0 && p[0] != 0x80) {
            why = bare; // not a partition table after all
            return false;
        }
        ++used;
        // The partition type codes taken here as FAT12 or FAT16; the last one found wins, and a
        // second used entry is refused below.
        if (p[4] == 0x01 || p[4] == 0x04 || p[4] == 0x06 || p[4] == 0x0E) fatIndex = i;
    }
    if (used == 0) return false;
    if (used > 1) {
        why = "a partition table with " + std::to_string(used) +
              " partitions (only one is supported)";
        return false;
    }
    if (fatIndex < 0) {
        why = "a partition that is not FAT12 or FAT16";
        return false;
    }
    // The start is counted in 512-byte units, whatever sector size the volume itself uses.
    uint64_t base = uint64_t(Get32(s + 0x1BE + 16 * fatIndex + 8)) * 512;
    uint8_t b[512];
    // A start of 0 would point back at the partition table itself.
    if (base == 0 || base + 512 > size || !ReadFully(fd, base, b, sizeof b)) {
        why = "a partition outside the image";
        return false;
    }
    if (!ParseBootSector(b, base, size, g, why)) {
        why = "partition " + std::to_string(fatIndex + 1) + ": " + why;
        return false;
    }
    return true;
}

// Keeps only the first FAT copy in memory; FlushFat writes it back to every copy. The static
// counter gives each load a new generation, so holders of data from an earlier load can tell it
// apart, and `seen` is the stat that Begin later compares against.
bool Load(Volume& v, std::string& why) {
    struct stat st;
    if (fstat(v.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return false;
    }
    if (!Probe(v.fd, uint64_t(st.st_size), v.g, why)) return false;
    v.table.assign(v.g.fatBytes, 0);
    if (!ReadFully(v.fd, v.g.fatOffset, v.table.data(), v.table.size())) {
        why = "its FAT cannot be read";
        return false;
    }
    v.dirty.assign(v.g.fatBytes / v.g.sectorBytes, 0);
    v.freeClusters = 0;
    // Cluster numbers run from 2 to clusters + 1; an entry of 0 marks a free cluster.
    for (uint32_t c = 2; c < v.g.clusters + 2; ++c)
        if (v.Next(c) == 0) ++v.freeClusters;
    v.hint = 2;
    static uint64_t generations = 0;
    v.generation = ++generations;
    v.seen = st;
    return true;
}

int OpenImage(const std::string& path, bool wantWrite, std::shared_ptr<Volume>& out,
              std::string& why) {
    auto v = std::make_shared<Volume>();
    v->path = path;
    // Never through a link: the image is the file the map named, and a link
    // put in its place later must not lead the writes elsewhere.
    int flags = O_CLOEXEC | O_NOFOLLOW;
    // Read-write is tried first and read-only is the fallback, so `writable` records which of the
    // two opens succeeded.
    if (wantWrite) {
        v->fd = open(path.c_str(), O_RDWR | flags);
        v->writable = v->fd >= 0;
        struct stat st;
        // The superuser may open anything for writing: an image without any
        // write permission is a write-protected diskette all the same.
        if (v->fd >= 0 && fstat(v->fd, &st) == 0 && (st.st_mode & 0222) == 0) {
            close(v->fd);
            v->fd = -1;
            v->writable = false;
        }
    }
    if (v->fd < 0) v->fd = open(path.c_str(), O_RDONLY | flags);
    if (v->fd < 0) {
        // O_NOFOLLOW makes open fail with ELOOP on a symbolic link.
        why = errno == ELOOP ? "a symbolic link" : std::strerror(errno);
        return ErrNotReady; // no diskette, or not one we may read
    }
    // On failure the Volume is dropped here, and its destructor closes the descriptor.
    if (!Load(*v, why)) return ErrNotReady;
    out = std::move(v);
    return Ok;
}

// One volume per drive letter, indexed by letter - 'A'.
std::array<std::shared_ptr<Volume>, 26>& Slots() {
    static std::array<std::shared_ptr<Volume>, 26> slots;
    return slots;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Any change in size or in modification time, to the nanosecond, counts as a change of diskette.
bool Unchanged(const struct stat& a, const struct stat& b) {
    return SameFile(a, b) && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Another program (a second copy of ours, or the host's FAT tools) may be
// changing the image: wait a moment for it, then report the drive busy.
bool TakeLock(Volume& v, int mode) {
    // An exclusive lock covers a shared request, so an exclusive lock already held is never traded
    // down; a shared lock held while exclusive is wanted goes to flock, which converts it.
    if (v.lockMode == LOCK_EX || v.lockMode == mode) return true;
    // 50 tries 20 ms apart: about one second of waiting.
    for (int tries = 0; tries < 50; ++tries) {
        if (flock(v.fd, mode | LOCK_NB) == 0) {
            v.lockMode = mode;
            return true;
        }
        // Only contention and interruption are retried; any other error fails at once.
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        struct timespec pause = {0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

// The current directory of a drive whose diskette changed stays only when
// the new diskette has it too; else the drive is at its root again.
void KeepCurrentDir(DriveState& d, Volume& v) {
    if (d.cwd == "\\") return;
    Place p;
    // Builds a full path such as "A:\DIR" so that Walk looks it up on the new volume.
    std::string path = std::string(1, d.mapping.letter) + ":" + d.cwd;
    if (Walk(v, d.mapping.letter, path, p) != Ok || !p.exists || !(p.e.attr & AttrDirectory))
        d.cwd = "\\";
}

} // namespace

Volume::~Volume() {
    if (fd >= 0) close(fd);
}

uint32_t Volume::Next(uint32_t c) const {
    // FAT16 uses two bytes per entry. FAT12 packs 12-bit entries into 1.5 bytes: cluster 2 starts
    // at byte 3 and takes the low 12 bits, cluster 3 starts at byte 4 and takes the high 12 bits.
    if (g.bits == 16) return Get16(&table[size_t(c) * 2]);
    size_t off = size_t(c) + c / 2;
    uint32_t v = Get16(&table[off]);
    return (c & 1) ? v >> 4 : v & 0xFFF;
}

void Volume::SetNext(uint32_t c, uint32_t value) {
    size_t off, n = 2;
    if (g.bits == 16) {
        off = size_t(c) * 2;
        Put16(&table[off], uint16_t(value));
    } else {
        off = size_t(c) + c / 2;
        uint16_t old = Get16(&table[off]);
        // Only the entry's own 12 bits change; the nibble it shares with its neighbour is kept.
        uint16_t now = (c & 1) ? uint16_t((old & 0x000F) | (value << 4))
                               : uint16_t((old & 0xF000) | (value & 0xFFF));
        Put16(&table[off], now);
    }
    // A FAT12 entry may straddle two sectors.
    dirty[off / g.sectorBytes] = 1;
    // Example: offset 511 with 512-byte sectors marks both sector 0 and sector 1.
    dirty[(off + n - 1) / g.sectorBytes] = 1;
}

uint32_t Volume::Allocate(uint32_t prev) {
    // 0 means no cluster, since clusters start at 2.
    if (freeClusters == 0) return 0;
    // Right after the chain's last cluster when that is free, so that files
    // stay in one piece and read and write in long runs.
    uint32_t start = prev && Valid(prev + 1) ? prev + 1 : hint;
    // Wraps around from `start` and visits each cluster once: with 10 clusters and start 11, the
    // scan goes 11, then 2 through 10.
    for (uint32_t i = 0; i < g.clusters; ++i) {
        uint32_t c = 2 + (start - 2 + i) % g.clusters;
        if (Next(c) != 0) continue;
        // The new cluster is marked as the end before prev links to it, so the chain always ends
        // in a mark.
        SetNext(c, EndMark());
        if (prev) SetNext(prev, c);
        --freeClusters;
        hint = Valid(c + 1) ? c + 1 : 2;
        return c;
    }
    return 0;
}

void Volume::FreeChain(uint32_t first) {
    std::vector<uint32_t> chain;
    // Frees whatever clusters Chain collected and ignores its result.
    Chain(first, chain);
    for (uint32_t c : chain) {
        SetNext(c, 0);
        ++freeClusters;
    }
}

bool Volume::Chain(uint32_t first, std::vector<uint32_t>& out) const {
    out.clear();
    uint32_t c = first;
    while (Valid(c)) {
        // More clusters than the volume has means the chain revisits one.
        if (out.size() > g.clusters) return false; // a loop
        out.push_back(c);
        uint32_t n = Next(c);
        if (IsEnd(n)) return true;
        if (!Valid(n)) return false;
        c = n;
    }
    // Reached when `c` is not a valid cluster number; only a first cluster of 0 (an empty chain)
    // counts as a success here.
    return first == 0;
}

bool Volume::ReadAt(uint64_t off, void* p, size_t n) const {
    if (off + n > g.end) return false;
    return ReadFully(fd, off, p, n);
}

bool Volume::WriteAt(uint64_t off, const void* p, size_t n) {
    // Writes never reach below the volume's base, so a partition table stays untouched. `wrote` is
    // set before the attempt, so even a failed write makes the destructor refresh `seen`.
    if (!writable || off < g.base || off + n > g.end) return false;
    wrote = true;
    size_t done = 0;
    while (done < n) {
        ssize_t w = pwrite(fd, static_cast<const char*>(p) + done, n - done, off_t(off + done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += size_t(w);
    }
    return true;
}

bool Volume::FlushFat() {
    bool ok = true;
    // Each dirty sector goes to every FAT copy. `&& ok` comes after the call, so later sectors are
    // still written after a failure.
    for (uint32_t copy = 0; copy < g.fatCount; ++copy)
        for (size_t s = 0; s < dirty.size(); ++s)
            if (dirty[s])
                ok = WriteAt(g.fatOffset + uint64_t(copy) * g.fatBytes + s * g.sectorBytes,
                             &table[s * g.sectorBytes], g.sectorBytes) &&
                     ok;
    // Dirty flags survive a failure, so a later flush tries those sectors again.
    if (ok) std::fill(dirty.begin(), dirty.end(), 0);
    return ok;
}

Session::~Session() {
    if (!keep_) return;
    Volume& v = *keep_;
    if (v.wrote) {
        // Our own writes move the image's time stamp: remember it, so that
        // only someone else's change looks like a new diskette.
        fstat(v.fd, &v.seen);
        v.wrote = false;
    }
    // Sessions nest; the lock is released only when the last one ends and no file is open for
    // writing.
    if (--v.lockDepth == 0 && v.writers == 0 && v.lockMode) {
        flock(v.fd, LOCK_UN);
        v.lockMode = 0;
    }
}

int Session::Begin(char letter, bool write) {
    DriveState* d = State(letter ? letter : CurrentDrive());
    if (!d || d->mapping.image.empty()) return ErrInvalidDrive;
    drive = d->mapping.letter;
    if (write && d->mapping.readOnly) return ErrWriteProtected;
    auto& slot = Slots()[size_t(drive - 'A')];
    struct stat st;
    // lstat does not follow a link, so a link placed at the image's path reads as no diskette.
    if (lstat(d->mapping.image.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        slot.reset(); // no diskette in the drive
        return ErrNotReady;
    }
    std::string why;
    bool changed = false;
    if (!slot || !SameFile(slot->seen, st)) {
        // A first open is not a change; only replacing a volume already held counts as one.
        changed = slot != nullptr;
        slot.reset();
        if (int rc = OpenImage(d->mapping.image, !d->mapping.readOnly, slot, why); rc != Ok)
            return rc;
    }
    Volume& v = *slot;
    if (!TakeLock(v, write ? LOCK_EX : LOCK_SH)) return ErrSharingViolation;
    // Set before the later returns, so the destructor undoes lockDepth and the lock on each of
    // them.
    keep_ = slot;
    ++v.lockDepth;
    if (fstat(v.fd, &st) != 0) return ErrNotReady;
    if (!Unchanged(st, v.seen)) {
        // Written by someone else since we looked: nothing we hold is valid.
        if (v.writers > 0 || !Load(v, why)) {
            slot.reset();
            return ErrNotReady;
        }
        changed = true;
    }
    if (changed) KeepCurrentDir(*d, v);
    if (write && !v.writable) return ErrWriteProtected;
    return Ok;
}

std::shared_ptr<Volume> Current(char drive) {
    DriveState* d = State(drive ? drive : CurrentDrive());
    // May be null when the drive has no loaded volume.
    return d ? Slots()[size_t(d->mapping.letter - 'A')] : nullptr;
}

void ForgetVolumes() {
    for (auto& s : Slots())
        s.reset();
}

bool CheckImage(const std::string& path, std::string& why) {
    std::shared_ptr<Volume> v;
    // Opened read-only, and the volume is released again on return.
    return OpenImage(path, false, v, why) == Ok;
}

bool OnImage(char drive) {
    DriveState* d = State(drive ? drive : CurrentDrive());
    return d && !d->mapping.image.empty();
}

char DriveOf(std::string_view path) {
    char drive;
    std::string_view rest;
    SplitDrive(path, drive, rest);
    return drive;
}

bool OnImagePath(std::string_view path) {
    return OnImage(DriveOf(path));
}

int FreeSpace(char drive, int64_t& freeBytes) {
    Session s;
    if (int rc = s.Begin(drive, false); rc != Ok) return rc;
    // Capped at 2147483647, the largest signed 32-bit value. The session ends at return, which
    // releases its lock.
    freeBytes =
        std::min<int64_t>(int64_t(s.vol().freeClusters) * s.vol().g.clusterBytes, 2147483647);
    return Ok;
}

int TotalSpace(char drive, int64_t& totalBytes) {
    Session s;
    if (int rc = s.Begin(drive, false); rc != Ok) return rc;
    totalBytes =
        std::min<int64_t>(int64_t(s.vol().g.clusters) * s.vol().g.clusterBytes, 2147483647);
    return Ok;
}

} // namespace dos::fat
