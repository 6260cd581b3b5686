// What the FAT image engine's files share: the open volume (the image
// descriptor, its geometry and its FAT held in memory), the session that
// checks the image and locks it for one call, and the directory records.
#pragma once

#include "platform/dos/fat.h"

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dos::fat {

constexpr uint32_t EntryBytes = 32;
constexpr uint8_t AttrLongName = 0x0F; // a VFAT long-name record
constexpr uint8_t DeletedMark = 0xE5;

class Volume {
public:
    ~Volume();
    std::string path;
    int fd = -1;
    bool writable = false;
    Geometry g;
    std::vector<uint8_t> table; // the first FAT copy
    std::vector<uint8_t> dirty; // per FAT sector: changed since the last flush
    uint32_t freeClusters = 0;
    uint32_t hint = 2;       // where the search for a free cluster starts
    uint64_t generation = 0; // which reading of the image this is
    struct stat seen {};     // the image as last read or written by us
    int lockMode = 0;        // LOCK_SH, LOCK_EX or 0
    int lockDepth = 0;
    int writers = 0; // files open for writing (they keep the lock)

    uint32_t Next(uint32_t c) const;
    void SetNext(uint32_t c, uint32_t value);
    bool IsEnd(uint32_t v) const { return v >= (g.bits == 12 ? 0xFF8u : 0xFFF8u); }
    uint32_t EndMark() const { return g.bits == 12 ? 0xFFFu : 0xFFFFu; }
    bool Valid(uint32_t c) const { return c >= 2 && c < g.clusters + 2; }
    // A fresh cluster marked as the end of a chain, linked after `prev`
    // (0: a new chain); 0 when the volume is full.
    uint32_t Allocate(uint32_t prev);
    void FreeChain(uint32_t first);
    // The clusters of a chain; false when it is broken or loops.
    bool Chain(uint32_t first, std::vector<uint32_t>& out) const;
    uint64_t ClusterOffset(uint32_t c) const {
        return g.dataOffset + uint64_t(c - 2) * g.clusterBytes;
    }
    bool ReadAt(uint64_t off, void* p, size_t n) const;
    // Writes only inside the volume: nothing outside it is ever touched.
    bool WriteAt(uint64_t off, const void* p, size_t n);
    // Writes the changed FAT sectors to every copy, the first copy first.
    bool FlushFat();
    bool wrote = false; // written since the session began
};

// One DOS call's use of an image drive: the image checked against what was
// read of it (a replaced image is read afresh), locked shared for reading
// or exclusively for a change, and released at the end.
class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();
    int Begin(char drive, bool write);
    Volume& vol() { return *keep_; }
    const std::shared_ptr<Volume>& shared() const { return keep_; }
    char drive = 0;

private:
    std::shared_ptr<Volume> keep_;
};

// The volume a drive holds now, without checking the image (nullptr when
// it was not read yet).
std::shared_ptr<Volume> Current(char drive);

// ---- Directories (fat_dir.cpp) ----------------------------------------------

struct Dir {
    uint32_t cluster = 0;         // first cluster; 0 for the root
    std::vector<uint8_t> bytes;   // every slot
    std::vector<uint64_t> pieces; // image offset of each piece (cluster or root)
    uint32_t pieceBytes = 0;
    size_t slots() const { return bytes.size() / EntryBytes; }
    uint64_t OffsetOf(size_t slot) const {
        uint64_t b = uint64_t(slot) * EntryBytes;
        return pieces[b / pieceBytes] + b % pieceBytes;
    }
    const uint8_t* At(size_t slot) const { return bytes.data() + slot * EntryBytes; }
};

struct Entry {
    std::string name; // "NAME.EXT"
    uint8_t raw[32];
    uint8_t attr = 0;
    uint32_t cluster = 0;
    uint32_t size = 0;
    uint16_t time = 0, date = 0;
    size_t slot = 0;
    uint64_t offset = 0;             // image offset of the short entry
    std::vector<uint64_t> longParts; // its long-name records
    std::vector<size_t> longSlots;   // and where they are in the directory
    bool IsLabel() const { return (attr & AttrVolume) && !(attr & AttrDirectory); }
};

int LoadDir(Volume& v, uint32_t cluster, Dir& d);
// Live entries of a directory in their order, long-name records gathered
// with the short entry they belong to.
void Entries(const Dir& d, std::vector<Entry>& out);
std::string ShortName(const uint8_t* raw);
uint16_t Get16(const uint8_t* p);
uint32_t Get32(const uint8_t* p);
void Put16(uint8_t* p, uint16_t v);
void Put32(uint8_t* p, uint32_t v);
// Writes an entry's 32 bytes back.
bool StoreEntry(Volume& v, uint64_t offset, const uint8_t* raw);
void NowStamp(uint16_t& time, uint16_t& date);
// A fresh short entry stamped now.
void NewEntry(uint8_t* raw, const std::string& name, uint8_t attr, uint32_t cluster);
// A free slot of a directory (a full subdirectory grows by a cluster).
int FreeSlot(Volume& v, Dir& d, uint64_t& offset);

// A DOS path on an image drive, walked to the directory holding its last
// component.
struct Place {
    char drive = 0;
    std::vector<std::string> parts;
    Dir dir;          // the directory holding `name` (the root for the root)
    std::string name; // "" for the root
    bool exists = false;
    Entry e;
};
int Walk(Volume& v, char drive, std::string_view path, Place& p, bool pattern = false);
// Splits off the drive of a path (0: the current one) for Session::Begin.
char DriveOf(std::string_view path);

} // namespace dos::fat

namespace dos {

struct ImageFile {
    std::shared_ptr<fat::Volume> vol;
    uint64_t generation = 0;
    char drive = 0;
    uint64_t entryOffset = 0;
    uint8_t name[11] = {}; // the entry's name, to know it is still ours
    std::vector<uint32_t> chain;
    uint32_t size = 0;
    uint64_t pos = 0;
    bool canRead = false, canWrite = false;
    bool changed = false; // size or clusters differ from the entry on disk
    bool wrote = false;
    bool stampPending = false;
    uint16_t time = 0, date = 0;
    // A replacement has no entry until its close puts it in the place of
    // `path` (a full DOS path), with `attr`.
    bool replacing = false;
    std::string path;
    uint8_t attr = 0;
};

} // namespace dos
