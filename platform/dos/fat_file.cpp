// Open files on an image: their clusters are read and written in long
// runs; the FAT and the directory entry are brought up to date when the
// file is closed (or cut), data first, then the FAT copies, then the entry,
// so an interrupted program leaves the file as it was before plus at worst
// clusters that nothing owns. A file open for writing keeps the image
// locked until it is closed.
#include "platform/dos/fat_engine.h"

#include <sys/file.h>

#include <algorithm>
#include <cstring>

namespace dos::fat {

using namespace detail;

namespace {

bool WritableDrive(char drive, const Volume& v) {
    DriveState* d = State(drive);
    return d && !d->mapping.readOnly && v.writable;
}

// The file's volume, still the one in the drive: after a diskette change
// nothing of the old one may be read or written.
int Live(ImageFile& f, Session& s, bool write) {
    if (int rc = s.Begin(f.drive, write); rc != Ok) return rc;
    if (s.shared() != f.vol || f.vol->generation != f.generation) return ErrNotReady;
    return Ok;
}

void ReleaseWriter(ImageFile& f) {
    if (!f.canWrite || !f.vol) return;
    Volume& v = *f.vol;
    f.canWrite = false;
    if (--v.writers == 0 && v.lockDepth == 0 && v.lockMode) {
        flock(v.fd, LOCK_UN);
        v.lockMode = 0;
    }
}

// Reads or writes `n` bytes at the file's position through its clusters,
// a run of neighbouring clusters at a time.
bool Transfer(ImageFile& f, char* buf, size_t n, bool write) {
    Volume& v = *f.vol;
    uint64_t cb = v.g.clusterBytes;
    size_t done = 0;
    while (done < n) {
        uint64_t at = f.pos + done;
        size_t i = size_t(at / cb), j = i + 1;
        uint64_t off = at % cb;
        while (j < f.chain.size() && f.chain[j] == f.chain[j - 1] + 1 &&
               (j - i) * cb < off + n - done)
            ++j;
        size_t len = size_t(std::min<uint64_t>(n - done, (j - i) * cb - off));
        uint64_t where = v.ClusterOffset(f.chain[i]) + off;
        bool ok = write ? v.WriteAt(where, buf + done, len) : v.ReadAt(where, buf + done, len);
        if (!ok) return false;
        done += len;
    }
    return true;
}

// Writes at the position, growing the chain as far as the volume allows.
int Put(ImageFile& f, const char* buf, size_t n, size_t& written) {
    Volume& v = *f.vol;
    uint64_t cb = v.g.clusterBytes;
    uint64_t end = std::min<uint64_t>(f.pos + n, 0xFFFFFFFFu);
    while (f.chain.size() * cb < end) {
        uint32_t c = v.Allocate(f.chain.empty() ? 0 : f.chain.back());
        if (c == 0) break; // the disk is full: a short write
        f.chain.push_back(c);
        f.changed = true;
    }
    uint64_t room = f.chain.size() * cb;
    size_t m = room > f.pos ? size_t(std::min<uint64_t>(end - f.pos, room - f.pos)) : 0;
    if (m && !Transfer(f, const_cast<char*>(buf), m, true)) return ErrWriteFault;
    f.pos += m;
    if (f.pos > f.size) {
        f.size = uint32_t(f.pos);
        f.changed = true;
    }
    written = m;
    if (m) f.wrote = true;
    return Ok;
}

// Fills the gap between the end of the file and the position with zeros,
// as a write beyond the end does.
int FillGap(ImageFile& f) {
    if (f.pos <= f.size) return Ok;
    uint64_t target = f.pos;
    f.pos = f.size;
    std::vector<char> zero(65536, 0);
    while (f.pos < target) {
        size_t n = size_t(std::min<uint64_t>(zero.size(), target - f.pos)), w;
        if (int rc = Put(f, zero.data(), n, w); rc != Ok) return rc;
        if (w < n) return ErrAccessDenied; // full: DOS cannot place the position
    }
    return Ok;
}

// Brings the directory entry up to date with the file (its first cluster,
// size, the archive bit and the stamp); the FAT is written first, so that
// the entry never points at clusters the FAT does not give it.
int Commit(ImageFile& f, bool stampNow) {
    Volume& v = *f.vol;
    if (!v.FlushFat()) return ErrWriteFault;
    uint8_t raw[32];
    if (!v.ReadAt(f.entryOffset, raw, 32)) return ErrWriteFault;
    // Deleted meanwhile (its slot perhaps given to another file): the
    // clusters it had are left for the checker to reclaim.
    if (std::memcmp(raw, f.name, 11) != 0) return Ok;
    Put16(raw + 26, uint16_t(f.chain.empty() ? 0 : f.chain[0]));
    Put32(raw + 28, f.size);
    if (f.wrote) raw[11] |= AttrArchive;
    if (f.stampPending) {
        Put16(raw + 22, f.time);
        Put16(raw + 24, f.date);
    } else if (stampNow) {
        NowStamp(f.time, f.date);
        Put16(raw + 22, f.time);
        Put16(raw + 24, f.date);
    }
    if (!StoreEntry(v, f.entryOffset, raw)) return ErrWriteFault;
    f.changed = false;
    return Ok;
}

void Attach(std::shared_ptr<ImageFile>& out, Session& s, const Entry& e, bool read, bool write) {
    auto f = std::make_shared<ImageFile>();
    f->vol = s.shared();
    f->generation = s.vol().generation;
    f->drive = s.drive;
    f->entryOffset = e.offset;
    std::memcpy(f->name, e.raw, 11);
    f->size = e.size;
    f->time = e.time;
    f->date = e.date;
    f->canRead = read;
    f->canWrite = write;
    if (s.vol().Valid(e.cluster)) s.vol().Chain(e.cluster, f->chain);
    // What a broken chain still holds is all there is to read.
    f->size =
        uint32_t(std::min<uint64_t>(f->size, f->chain.size() * uint64_t(s.vol().g.clusterBytes)));
    if (write) ++s.vol().writers;
    out = std::move(f);
}

} // namespace

int Create(std::string_view path, uint8_t attr, bool mustBeNew, std::shared_ptr<ImageFile>& out) {
    Session s;
    if (int rc = s.Begin(DriveOf(path), true); rc != Ok) return rc;
    Place p;
    if (int rc = Walk(s.vol(), s.drive, path, p); rc != Ok) return rc;
    if (p.name.empty() || (attr & (AttrVolume | AttrDirectory))) return ErrAccessDenied;
    Volume& v = s.vol();
    Entry e;
    if (p.exists) {
        if (mustBeNew) return ErrFileExists;
        if (p.e.attr & (AttrDirectory | AttrVolume | AttrReadOnly)) return ErrAccessDenied;
        // Emptied entry first, clusters freed after: an interruption leaves
        // lost clusters, never an entry on freed ones.
        e = p.e;
        uint32_t old = e.cluster;
        e.raw[11] = uint8_t((attr & 0x27) | AttrArchive);
        Put16(e.raw + 26, 0);
        Put32(e.raw + 28, 0);
        uint16_t t, d;
        NowStamp(t, d);
        Put16(e.raw + 22, t);
        Put16(e.raw + 24, d);
        if (!StoreEntry(v, e.offset, e.raw)) return ErrWriteFault;
        if (v.Valid(old)) {
            v.FreeChain(old);
            if (!v.FlushFat()) return ErrWriteFault;
        }
        e.cluster = 0;
        e.size = 0;
        e.time = t;
        e.date = d;
    } else {
        uint64_t slot;
        if (int rc = FreeSlot(v, p.dir, slot); rc != Ok) return rc;
        std::memset(e.raw, 0, 32);
        NewEntry(e.raw, p.name, uint8_t((attr & 0x27) | AttrArchive), 0);
        if (!StoreEntry(v, slot, e.raw)) return ErrWriteFault;
        e.offset = slot;
        e.time = Get16(e.raw + 22);
        e.date = Get16(e.raw + 24);
    }
    Attach(out, s, e, true, true);
    return Ok;
}

int Open(std::string_view path, OpenMode mode, std::shared_ptr<ImageFile>& out) {
    bool wantWrite = mode != OpenMode::Read;
    bool writable;
    {
        // Opening for writing on a write-protected diskette succeeds; the
        // writes fail with 19, as DOS does.
        Session probe;
        if (int rc = probe.Begin(DriveOf(path), false); rc != Ok) return rc;
        writable = WritableDrive(probe.drive, probe.vol());
    }
    Session s;
    if (int rc = s.Begin(DriveOf(path), wantWrite && writable); rc != Ok) return rc;
    Place p;
    if (int rc = Walk(s.vol(), s.drive, path, p); rc != Ok) return rc;
    if (p.name.empty()) return ErrAccessDenied;
    if (!p.exists) return ErrFileNotFound;
    if (p.e.attr & (AttrDirectory | AttrVolume)) return ErrAccessDenied;
    if (wantWrite && (p.e.attr & AttrReadOnly)) return ErrAccessDenied;
    Attach(out, s, p.e, mode != OpenMode::Write, wantWrite && writable);
    return Ok;
}

int Read(ImageFile& f, void* buf, size_t n, size_t& got) {
    got = 0;
    if (!f.canRead) return ErrAccessDenied;
    Session s;
    if (int rc = Live(f, s, false); rc != Ok) return rc;
    if (f.pos >= f.size) return Ok;
    size_t m = size_t(std::min<uint64_t>(n, f.size - f.pos));
    if (!Transfer(f, static_cast<char*>(buf), m, false)) return ErrReadFault;
    f.pos += m;
    got = m;
    return Ok;
}

int Write(ImageFile& f, const void* buf, size_t n, size_t& written) {
    written = 0;
    if (!f.canWrite)
        return f.vol && !WritableDrive(f.drive, *f.vol) ? ErrWriteProtected : ErrAccessDenied;
    if (n == 0) return Ok;
    Session s;
    if (int rc = Live(f, s, true); rc != Ok) return rc;
    if (int rc = FillGap(f); rc != Ok) return rc;
    return Put(f, static_cast<const char*>(buf), n, written);
}

int Seek(ImageFile& f, int64_t offset, int whence, int64_t& pos) {
    int64_t base = whence == 0 ? 0 : whence == 1 ? int64_t(f.pos) : whence == 2 ? f.size : -1;
    if (base < 0 || base + offset < 0) return ErrInvalidFunction;
    f.pos = uint64_t(base + offset);
    pos = int64_t(f.pos);
    return Ok;
}

int Truncate(ImageFile& f) {
    if (!f.canWrite)
        return f.vol && !WritableDrive(f.drive, *f.vol) ? ErrWriteProtected : ErrAccessDenied;
    Session s;
    if (int rc = Live(f, s, true); rc != Ok) return rc;
    f.wrote = true;
    if (f.pos >= f.size) return FillGap(f);
    Volume& v = *f.vol;
    size_t keep = size_t((f.pos + v.g.clusterBytes - 1) / v.g.clusterBytes);
    f.size = uint32_t(f.pos);
    std::vector<uint32_t> cut(f.chain.begin() + long(std::min(keep, f.chain.size())),
                              f.chain.end());
    // The entry is made shorter before the clusters after the cut are
    // freed: an interruption leaves a chain longer than its file.
    f.chain.resize(std::min(keep, f.chain.size()));
    if (!f.replacing)
        if (int rc = Commit(f, true); rc != Ok) return rc;
    if (!cut.empty()) {
        if (!f.chain.empty()) v.SetNext(f.chain.back(), v.EndMark());
        for (uint32_t c : cut) {
            v.SetNext(c, 0);
            ++v.freeClusters;
        }
        if (!v.FlushFat()) return ErrWriteFault;
    }
    return Ok;
}

int GetFileTime(ImageFile& f, uint16_t& time, uint16_t& date) {
    time = f.time;
    date = f.date;
    return Ok;
}

int SetFileTime(ImageFile& f, uint16_t time, uint16_t date) {
    if (f.vol && !WritableDrive(f.drive, *f.vol)) return ErrWriteProtected;
    f.stampPending = true;
    f.time = time;
    f.date = date;
    return Ok;
}

namespace {

// Puts a finished replacement in its place: the new clusters are claimed in
// the FAT first, then the entry is pointed at them in one write (a new
// entry for a new name), then the old clusters are freed.
int FinishReplacement(ImageFile& f) {
    Volume& v = *f.vol;
    uint16_t t = f.time, d = f.date;
    if (!f.stampPending) NowStamp(t, d);
    auto giveUp = [&](int rc) {
        if (!f.chain.empty()) v.FreeChain(f.chain[0]);
        f.chain.clear();
        v.FlushFat();
        return rc;
    };
    if (!v.FlushFat()) return giveUp(ErrWriteFault);
    Place p;
    if (int rc = Walk(v, f.drive, f.path, p); rc != Ok) return giveUp(rc);
    if (p.exists && (p.e.attr & (AttrDirectory | AttrVolume | AttrReadOnly)))
        return giveUp(ErrAccessDenied);
    uint8_t raw[32];
    uint64_t offset;
    uint32_t old = 0;
    if (p.exists) {
        std::memcpy(raw, p.e.raw, 32);
        offset = p.e.offset;
        old = p.e.cluster;
    } else {
        if (int rc = FreeSlot(v, p.dir, offset); rc != Ok) return giveUp(rc);
        NewEntry(raw, p.name, 0, 0);
    }
    raw[11] = uint8_t((f.attr & 0x27) | AttrArchive);
    Put16(raw + 22, t);
    Put16(raw + 24, d);
    Put16(raw + 26, uint16_t(f.chain.empty() ? 0 : f.chain[0]));
    Put32(raw + 28, f.size);
    if (!StoreEntry(v, offset, raw)) return giveUp(ErrWriteFault);
    if (v.Valid(old)) {
        v.FreeChain(old);
        if (!v.FlushFat()) return ErrWriteFault;
    }
    return Ok;
}

} // namespace

int CreateReplacement(std::string_view path, uint8_t attr, std::shared_ptr<ImageFile>& out) {
    Session s;
    if (int rc = s.Begin(DriveOf(path), true); rc != Ok) return rc;
    Place p;
    if (int rc = Walk(s.vol(), s.drive, path, p); rc != Ok) return rc;
    if (p.name.empty() || (attr & (AttrVolume | AttrDirectory))) return ErrAccessDenied;
    if (p.exists && (p.e.attr & (AttrDirectory | AttrVolume | AttrReadOnly)))
        return ErrAccessDenied;
    Entry none;
    Attach(out, s, none, true, true);
    out->replacing = true;
    out->path = JoinDos(p.drive, p.parts);
    out->attr = attr;
    NowStamp(out->time, out->date);
    return Ok;
}

bool IsReplacement(const ImageFile& f) {
    return f.replacing;
}

int Discard(ImageFile& f) {
    if (f.replacing && f.vol) {
        Session s;
        if (Live(f, s, true) == Ok && !f.chain.empty()) {
            // Nothing points at the new clusters: they go back.
            f.vol->FreeChain(f.chain[0]);
            f.vol->FlushFat();
        }
        f.chain.clear();
        f.changed = f.wrote = f.stampPending = f.replacing = false;
    }
    return Close(f);
}

bool IsSameFile(ImageFile& f, std::string_view path) {
    if (f.replacing || !f.vol) return false;
    Session s;
    if (s.Begin(DriveOf(path), false) != Ok || s.shared() != f.vol) return false;
    Place p;
    return Walk(s.vol(), s.drive, path, p) == Ok && p.exists && p.e.offset == f.entryOffset;
}

int Close(ImageFile& f) {
    int rc = Ok;
    if (f.replacing) {
        f.replacing = false;
        Session s;
        rc = Live(f, s, true);
        if (rc == Ok) rc = FinishReplacement(f);
        ReleaseWriter(f);
        f.vol.reset();
        return rc;
    }
    if (f.changed || f.stampPending || f.wrote) {
        Session s;
        rc = Live(f, s, true);
        if (rc == Ok) rc = Commit(f, f.wrote);
        ReleaseWriter(f);
    } else {
        ReleaseWriter(f);
    }
    f.vol.reset();
    return rc;
}

} // namespace dos::fat
