// What the DOS layer's files share among themselves: the DOS rules as pure
// functions (names, paths, attribute values), the drive table, the per
// directory alias maps and the resolution of a DOS path to a host entry.
// Nothing above platform/dos includes this.
#pragma once

#include "platform/dos/dos.h"

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dos::detail {

// ---- Names (names.cpp) ---------------------------------------------------

bool IsDosNameChar(unsigned char c);
std::string UpperAscii(std::string_view s);
std::string LowerAscii(std::string_view s);

// The name and extension fields of an 8.3 name as DOS compares them: split at
// the last point, upper-cased, space-padded to 8 and 3 ("." and ".." are all
// name).
struct FcbName {
    char name[8];
    char ext[3];
};
FcbName ExpandFcb(std::string_view name);

// The parts a generated alias is built from: base without points, spaces and
// foreign characters (uncut), extension of at most 3.
struct AliasStem {
    std::string base;
    std::string ext;
};
AliasStem StemOf(std::string_view hostName);
// BASE~N.EXT with the base cut so that "~N" fits in 8.
std::string GeneratedAlias(const AliasStem& stem, unsigned n);

// One directory's aliases. Assign() gives aliases to host names it has not
// seen; names it has seen keep theirs for the whole run, even after they
// disappear, so an alias never moves to another file.
class AliasTable {
public:
    // Names need not be sorted or new; the table sorts the new ones.
    void Assign(std::vector<std::string> hostNames);
    // Gives `host` exactly this alias (a file created under a typed name);
    // a previous owner that has gone loses it.
    void Claim(const std::string& host, const std::string& alias);
    void Forget(const std::string& host);
    const std::string* AliasOf(const std::string& host) const;
    const std::string* HostOf(const std::string& alias) const;
    size_t size() const { return aliasOf_.size(); }

private:
    bool Taken(const std::string& alias) const { return hostOf_.count(alias) != 0; }
    void Give(const std::string& host, const std::string& alias);
    std::unordered_map<std::string, std::string> aliasOf_; // host name -> alias
    std::unordered_map<std::string, std::string> hostOf_;  // alias -> host name
    // Next number to try per stem: aliases are never freed by Assign, so the
    // smallest free number never goes down and the walk stays linear.
    std::unordered_map<std::string, unsigned> nextNumber_;
};

// ---- Paths (paths.cpp) ---------------------------------------------------

// Splits "X:rest" into its drive letter (upper case, 0 when none) and rest.
void SplitDrive(std::string_view path, char& drive, std::string_view& rest);
// Normalises one DOS component the way DOS does: upper case, name cut to 8
// and extension to 3. False when a character is not allowed (wildcards only
// when `wild`).
bool NormaliseComponent(std::string_view in, bool wild, std::string& out);
// Joins `rest` to the drive's current directory ("\A\B", "\" for the root),
// folds "." and ".." (never above the root) and validates each component.
// With `lastIsPattern` the last component is kept as a search pattern.
// Returns Ok or ErrPathNotFound.
int NormaliseParts(std::string_view cwd, std::string_view rest, bool lastIsPattern,
                   std::vector<std::string>& parts);
std::string JoinDos(char drive, const std::vector<std::string>& parts, size_t count);
std::string JoinDos(char drive, const std::vector<std::string>& parts);

// ---- Drives (drives.cpp) -------------------------------------------------

struct DriveState {
    DriveSpec spec;
    std::string cwd = "\\"; // DOS path after "X:"
};
DriveState* State(char letter);
std::string HostJoin(const std::string& dir, const std::string& name);
// True for a mount point of a pseudo file system directly in `hostDir`.
bool IsPseudoMount(const std::string& hostDir, const std::string& name);
// Bytes a capacity drive still has (whole clusters).
int64_t CapacityFree(const DriveState& d);
// Keeps the host working directory on the current DOS directory.
void FollowHostCwd();
// Where label changes are written ("" = nowhere).
const std::string& MapFilePath();
// Rewrites a drive map text with the drive's label set or removed.
std::string MapWithLabel(std::string_view text, const DriveSpec& d);
std::string FormatDriveMap(const std::vector<DriveSpec>& drives);
// Writes a file by a temporary beside it and a rename, so a reader never
// sees half of it.
bool WriteFileAtomically(const std::string& path, std::string_view text);

// ---- Alias maps (aliases.cpp) --------------------------------------------

// The alias table of a host directory, brought up to date with the
// directory when it changed. nullptr when the directory cannot be read.
AliasTable* MapFor(const std::string& hostDir);
// A directory's entries in the order the host lists them, each with its
// alias; kept while the directory does not change, so listing a big
// directory again reads neither it nor the alias table.
struct NameAlias {
    std::string host;
    std::string alias;
};
const std::vector<NameAlias>* ListingFor(const std::string& hostDir);
// The coarse clock the kernel stamps files with, in nanoseconds.
int64_t CoarseNowNs();
// After a change made through this layer: the table is still right apart
// from the change the caller records, so it stays valid for the directory's
// new time stamps.
void NoteOwnChange(const std::string& hostDir);
void ForgetMaps();

// ---- Resolution (resolve.cpp) --------------------------------------------

struct Target {
    char drive = 0;
    std::vector<std::string> parts; // DOS components from the root
    std::string hostDir;            // host directory holding the last component
    std::string name;               // last DOS component ("" for a root)
    std::string hostName;           // its host name ("" when not in the map)
    bool exists = false;            // a host entry is there (lstat)
    struct stat st {};              // lstat of it when it exists
    std::string host() const { return name.empty() ? hostDir : HostJoin(hostDir, hostName); }
    DriveState& drv() const { return *State(drive); }
};
// Resolves a DOS path to its host entry: 15 bad drive, 3 when a directory on
// the way is missing or a name is malformed.
int Locate(std::string_view path, Target& t, bool lastIsPattern = false);
// Host path of a DOS directory given by its components.
int HostDirOf(char drive, const std::vector<std::string>& parts, size_t count, std::string& host);
// The drive and DOS components of an existing host path, by the drive whose
// root is its longest prefix.
bool DosPartsOfHost(const std::string& hostPath, char& drive, std::vector<std::string>& parts);
// The host name a new entry named `dosName` gets in `t.hostDir`.
int NewHostName(const Target& t, std::string& hostName);
int FromErrno(int e, int notFound = ErrFileNotFound);

// ---- Attributes (attributes.cpp) -----------------------------------------

// Parses a user.DOSATTRIB value (legacy text or Samba's binary versions).
std::optional<uint8_t> ParseDosAttrib(std::string_view value);
std::string FormatDosAttrib(uint8_t attr);
// The DOS attribute byte of a host entry from its lstat, following links.
// `isDirOut` tells whether it acts as a directory.
// With `dirFd` (the open directory holding it) names are looked up from
// there, which saves walking the path again for every entry of a listing.
uint8_t AttrOfHost(const std::string& hostPath, const std::string& hostName, const struct stat& lst,
                   struct stat& target, bool& isDirOut, int dirFd = -1);
bool ReadOnlyMode(mode_t mode);
// Sets hidden/system/archive (and, for directories, read-only) in the xattr.
int StoreAttrBits(const std::string& hostPath, uint8_t attr);
// Marks a file as changed since the last backup when it keeps an xattr.
void SetArchiveBit(const std::string& hostPath);

// ---- Dates (dates.cpp) ---------------------------------------------------
void PackTm(const std::tm& tm, uint16_t& time, uint16_t& date);

} // namespace dos::detail
