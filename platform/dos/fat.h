// Drives that are FAT12 or FAT16 file-system images (diskette images and
// hard-disk images of up to 2 GB, bare or with one MBR partition): the DOS
// rules live in the image itself, so names, attributes, dates, the label
// and free space are the image's own. The DOS calls hand an image drive's
// work to the entry points below; the engine behind them reads and writes
// the image through one descriptor.
//
// Nothing is corrupted by an interrupted program: every change writes the
// data first, then the FAT copies, then the directory entry, so that a kill
// at any point leaves at worst clusters that no entry owns. The image is
// locked (flock) against a second writer for each change and while a file
// is open for writing. A replaced image file (another diskette) is noticed
// on the next call and nothing read from the old one is used again.
#pragma once

#include "platform/dos/internal.h"

#include <memory>
#include <string>
#include <string_view>

namespace dos {

// An open file on an image drive (what a dos::File holds for it).
struct ImageFile;

namespace fat {

// ---- Boot sector (fat_volume.cpp) -----------------------------------------

struct Geometry {
    uint64_t base = 0;         // byte offset of the volume in the image
    uint32_t sectorBytes = 0;  // bytes per sector
    uint32_t clusterBytes = 0; // bytes per cluster
    uint32_t fatCount = 0;
    uint32_t fatBytes = 0; // size of one FAT copy
    uint32_t rootEntries = 0;
    uint32_t clusters = 0;     // data clusters: numbers 2 .. clusters + 1
    int bits = 0;              // 12 or 16
    uint64_t fatOffset = 0;    // image offsets of the first FAT,
    uint64_t rootOffset = 0;   // the root directory,
    uint64_t dataOffset = 0;   // cluster 2,
    uint64_t end = 0;          // and the first byte after the volume
    bool hasBootLabel = false; // the extended boot record (label at 0x2B)
};

// Reads a volume's geometry from its boot sector `sector`, found `base`
// bytes into an image of `imageBytes` bytes. False with the reason (for
// the one-line error naming the image) otherwise.
bool ParseBootSector(const uint8_t* sector, uint64_t base, uint64_t imageBytes, Geometry& g,
                     std::string& why);

// Checks that `path` names a usable image: its error names the reason.
bool CheckImage(const std::string& path, std::string& why);

// ---- Dispatch --------------------------------------------------------------

bool OnImage(char drive);                // 0 = the current drive
bool OnImagePath(std::string_view path); // the drive the path names
// A new drive map: every image is closed (open files on them go stale).
void ForgetVolumes();

int FindFirst(std::string_view pathPattern, uint8_t attrMask, SearchRec& rec);
int FindForWalk(std::string_view pathPattern, uint8_t attrMask, std::vector<WalkRec>& out);
bool OwnsSearch(const SearchRec& rec);
int FindNext(SearchRec& rec);

int Create(std::string_view path, uint8_t attr, bool mustBeNew, std::shared_ptr<ImageFile>& f);
int Open(std::string_view path, OpenMode mode, std::shared_ptr<ImageFile>& f);
int Read(ImageFile& f, void* buf, size_t n, size_t& got);
int Write(ImageFile& f, const void* buf, size_t n, size_t& written);
int Seek(ImageFile& f, int64_t offset, int whence, int64_t& pos);
int Truncate(ImageFile& f);
int GetFileTime(ImageFile& f, uint16_t& time, uint16_t& date);
int SetFileTime(ImageFile& f, uint16_t time, uint16_t date);
int Close(ImageFile& f);
// A file that takes the place of `path` only when it is closed: its data
// go to free clusters, and the close points the entry at them in one write
// and frees the old clusters after, so the old file stays whole until
// then. Discard (and a program killed before the close) leaves the old
// file as it was, at worst with lost clusters.
int CreateReplacement(std::string_view path, uint8_t attr, std::shared_ptr<ImageFile>& f);
bool IsReplacement(const ImageFile& f);
int Discard(ImageFile& f);
// True when `path` names the file open in `f`.
bool IsSameFile(ImageFile& f, std::string_view path);
// True when two paths name one existing entry of one image.
bool SameEntry(std::string_view a, std::string_view b);

int Delete(std::string_view path);
int Rename(std::string_view from, std::string_view to);
int GetAttr(std::string_view path, uint8_t& attr);
int SetAttr(std::string_view path, uint8_t attr);
int GetStamp(std::string_view path, uint16_t& time, uint16_t& date);
int SetStamp(std::string_view path, uint16_t time, uint16_t date);
int MakeDir(std::string_view path);
int RemoveDir(std::string_view path);
// A directory that exists: its drive and components from the root.
int LocateDir(std::string_view path, char& drive, std::vector<std::string>& parts);
int FreeSpace(char drive, int64_t& freeBytes);
int TotalSpace(char drive, int64_t& totalBytes);
int GetLabel(char drive, std::string& label);
int SetLabel(char drive, const std::string& label); // already checked and upper case
int DeleteLabel(char drive);
// ---- Trees removed by the directories a scan saw (fat_dir.cpp) ---------------
// A directory of an image as a walk holds it: the volume it was read from
// and its first cluster (0 = the root). Entries are known by an identity
// (their place in the image and their first cluster) that a directory
// found again must still have, so a diskette changed or a directory
// replaced while the user thinks it over stops the walk.
struct TreeDir {
    char drive = 0;
    uint32_t cluster = 0;
    uint64_t generation = 0;
};
struct TreeItem {
    std::string name; // 8.3
    uint8_t attr = 0;
    int32_t size = 0;
    bool isDir = false;
    uint64_t id = 0;
};
// The directory holding the directory `path` names, its name and identity
// (3 when it is missing or no directory; a root cannot be named).
int LocateTree(std::string_view path, TreeDir& parent, std::string& name, uint64_t& id);
int ReadTree(const TreeDir& dir, std::vector<TreeItem>& items); // "." and ".." left out
int OpenSubtree(const TreeDir& dir, const std::string& name, uint64_t id, TreeDir& sub);
int DeleteIn(const TreeDir& dir, const std::string& name);
int RemoveDirIn(const TreeDir& dir, const std::string& name, uint64_t id);

// The full DOS path, long names typed in it read as their 8.3 names.
int FullPath(std::string_view path, std::string& full);
// A text that names one entry of the image and nothing on the host.
int HostPath(std::string_view path, std::string& host);

} // namespace fat
} // namespace dos
