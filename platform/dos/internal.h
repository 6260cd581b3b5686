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

// The alias class of a host name: the first character and the extension
// of every alias it can get (its own name upper-cased, or one generated
// from its stem while the number has at most 6 digits), packed in 32 bits.
// Aliases of different classes differ, so names of one class never take an
// alias from a name of another: each class can be given its aliases on its
// own. An alias's own class is the same function of it.
uint32_t AliasClassOf(std::string_view hostName);
// False when no alias of the class can match the expanded pattern.
bool AliasClassMayMatch(uint32_t aliasClass, const FcbName& pattern);

// Moves on whenever a name may have come to stand for another entry than
// before (an alias taken over, a table dropped), so that what was worked
// out from the tables can be kept until then.
uint64_t AliasEpoch();
void NewAliasEpoch();

// One directory's aliases. Assign() gives aliases to host names it has not
// seen; names it has seen keep theirs for the whole run, even after they
// disappear, so an alias never moves to another file.
//
// Kept compact, since a walk of a big tree keeps one per directory: each
// entry is its two names, found by host name or by alias through two open
// hash indexes of entry numbers. The pointers and references handed out
// stay valid until the table next changes.
class AliasTable {
public:
    // Names need not be sorted or new; the table sorts the new ones.
    void Assign(const std::vector<std::string>& hostNames);
    // Gives `host` exactly this alias (a file created under a typed name);
    // a previous owner that has gone loses it.
    void Claim(const std::string& host, const std::string& alias);
    void Forget(const std::string& host);
    const std::string* AliasOf(std::string_view host) const;
    const std::string* HostOf(std::string_view alias) const;
    size_t size() const { return live_; }
    // Entry numbers run from 0 to slots() - 1.
    uint32_t slots() const { return uint32_t(entries_.size()); }
    // Entries by number (numbers stay put; a forgotten entry keeps its
    // number with both names empty).
    static constexpr uint32_t None = 0xFFFFFFFF;
    uint32_t Find(std::string_view host) const { return Lookup(byHost_, host, false); }
    const std::string& HostAt(uint32_t i) const { return entries_[i].host; }
    const std::string& AliasAt(uint32_t i) const { return entries_[i].alias; }

private:
    struct Entry {
        std::string host;
        std::string alias;
    };
    const std::string& Key(uint32_t i, bool alias) const {
        return alias ? entries_[i].alias : entries_[i].host;
    }
    uint32_t Lookup(const std::vector<uint32_t>& index, std::string_view key, bool alias) const;
    void Insert(std::vector<uint32_t>& index, uint32_t i, bool alias);
    void Remove(std::vector<uint32_t>& index, uint32_t i, bool alias);
    void Grow();
    bool Taken(std::string_view alias) const { return Lookup(byAlias_, alias, true) != None; }
    void Give(std::string host, std::string alias);
    std::vector<Entry> entries_;
    std::vector<uint32_t> byHost_; // slots: entry numbers, None when free
    std::vector<uint32_t> byAlias_;
    size_t live_ = 0;
    // Next number to try per stem (its first 6 characters and extension):
    // aliases are never freed by Assign, so the smallest free number never
    // goes down and the walk stays linear.
    std::unordered_map<std::string, unsigned> nextNumber_;
};

// ---- Paths (paths.cpp) ---------------------------------------------------

// Splits "X:rest" into its drive letter (upper case, 0 when none) and rest.
void SplitDrive(std::string_view path, char& drive, std::string_view& rest);
// Normalises one DOS component the way DOS does: upper case, name cut to 8
// and extension to 3. False when a character is not allowed (wildcards only
// when `wild`).
bool NormaliseComponent(std::string_view in, bool wild, std::string& out);
// A component typed as a long name: where it stands among the parts, and
// its text as typed. Its part holds the 8.3 form DOS would cut it to, or ""
// when it has none (spaces, several points, a leading point...).
struct TypedLong {
    size_t index;
    std::string text;
};
// Whether typed text may be matched against host names: nothing that DOS
// forbids in any name (control characters and " * : < > ? |), so that a
// wildcard or a device name can never come to name an entry.
bool LongNameAllowed(std::string_view name);
// Joins `rest` to the drive's current directory ("\A\B", "\" for the root),
// folds "." and ".." (never above the root) and validates each component.
// With `lastIsPattern` the last component is kept as a search pattern.
// With `longNames`, a component that is not a whole 8.3 name is listed
// there instead of being cut or refused (LongNameAllowed decides), for
// ResolveLongNames to match against the host names.
// Returns Ok or ErrPathNotFound.
int NormaliseParts(std::string_view cwd, std::string_view rest, bool lastIsPattern,
                   std::vector<std::string>& parts, std::vector<TypedLong>* longNames = nullptr);
std::string JoinDos(char drive, const std::vector<std::string>& parts, size_t count);
std::string JoinDos(char drive, const std::vector<std::string>& parts);

// ---- Drives (drives.cpp) -------------------------------------------------

struct DriveState {
    DriveSpec mapping;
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
// A directory's entries in the order the host lists them, as entry numbers
// of its alias table; kept while the directory does not change, so listing
// a big directory again reads neither it nor the alias table.
struct Listing {
    const AliasTable* table = nullptr;
    const std::vector<uint32_t>* entries = nullptr;
    // The host's d_type by entry number as the read gave it; DT_UNKNOWN (or
    // past the end) when not known.
    const std::vector<uint8_t>* types = nullptr;
    uint8_t TypeOf(uint32_t i) const { return i < types->size() ? (*types)[i] : 0; }
};
bool ListingFor(const std::string& hostDir, Listing& out);
// The table of a host directory as it was last read, without looking at
// the directory (nullptr when it was never read). It may lack names a
// search left pending: a name it lacks is looked up through MapFor.
const AliasTable* KnownMap(const std::string& hostDir);
// The host name of `alias` in the table as last read, giving the alias's
// class its aliases first when a search left it pending.
const std::string* KnownHostOf(const std::string& hostDir, const std::string& alias);
// True when the directory can be read; reads it without giving aliases.
bool DirectoryReadable(const std::string& hostDir);
// The listing of the entries whose aliases may match `pattern` and, with
// `directories`, of what may be a directory; other names keep their
// aliases pending, so a selective search in a big directory makes few.
bool PartialListingFor(const std::string& hostDir, const FcbName& pattern, bool directories,
                       Listing& out);
// The coarse clock the kernel stamps files with, in nanoseconds.
int64_t CoarseNowNs();
void ForgetMaps();

// ---- Changes made through this layer (aliases.cpp) -----------------------

// Whatever creates, renames or removes an entry tells the directory's
// table here, right after the change: the table and listing are updated in
// place, exactly as a new read of the directory would leave them, so a
// change costs no read of a big directory. A directory never read is left
// alone.
// Pre: the directory's table was brought up to date (MapFor, or Locate of
// a new name) before the change; a change made by someone else in between
// would otherwise go unnoticed.
//
// `alias` is the DOS name the entry was created under; empty for a name
// the DOS user did not type (a temporary), which gets the alias a read
// would give it. A rename onto an existing name (a temporary renamed over
// its target) keeps the target's alias.
void EntryCreated(const std::string& hostDir, const std::string& hostName,
                  const std::string& alias = {});
void EntryRemoved(const std::string& hostDir, const std::string& hostName);
void EntryRenamed(const std::string& fromDir, const std::string& fromName, const std::string& toDir,
                  const std::string& toName, const std::string& alias = {});
// For tests: how many times a directory was read, and a read forced.
uint64_t DirectoryReads();
void ReadDirectoryAgain(const std::string& hostDir);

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
// Puts the alias of its host entry in place of each component typed as a
// long name (NormaliseParts), in order from the root: the one host name of
// its directory equal to it without regard to case. Two such host names
// (differing only in case) give "not found" (3 on the way, 2 for the last
// component); none leaves the 8.3 form DOS cuts it to, or gives 3 when it
// has none. An alias never reaches here: a whole 8.3 name is looked up as
// an alias only, so an exact alias always wins.
int ResolveLongNames(char drive, std::vector<std::string>& parts,
                     const std::vector<TypedLong>& longNames);
// NormaliseParts, then ResolveLongNames: how every typed path is read.
int TypedParts(std::string_view cwd, std::string_view rest, char drive, bool lastIsPattern,
               std::vector<std::string>& parts);
// Resolves a DOS path to its host entry: 15 bad drive, 3 when a directory on
// the way is missing or a name is malformed.
int Locate(std::string_view path, Target& t, bool lastIsPattern = false);
// Host path of a DOS directory given by its components; with `table`, also
// its alias table when it is known (nullptr otherwise).
int HostDirOf(char drive, const std::vector<std::string>& parts, size_t count, std::string& host,
              const AliasTable** table = nullptr);
// The drive and DOS components of an existing host path, by the drive whose
// root is its longest prefix.
bool DosPartsOfHost(const std::string& hostPath, char& drive, std::vector<std::string>& parts);
// A host path below a drive's root as a handle on the root and the rest of
// the path, for calls that would otherwise walk the root's own path again
// each time. The handle is the root the drive was given; `host` must lie
// below it (as every path a Target holds does). Falls back to the whole
// path (AT_FDCWD) when the root cannot be opened.
struct RootRelative {
    int fd;
    const char* path;
};
RootRelative BelowRoot(char drive, const std::string& host);
// Closes the root handles (a new drive map).
void ForgetRootHandles();
// The host name a new entry named `dosName` gets in `t.hostDir`.
int NewHostName(const Target& t, std::string& hostName);
int FromErrno(int e, int notFound = ErrFileNotFound);

// ---- Files (files.cpp) ---------------------------------------------------

// Locate for a call on a file by name that may be a copy's: a name given in
// another directory than the current one, under the alias of an entry of
// the current directory, names the file with that entry's host name there
// (whatever other entry of that directory has the same alias), since that
// is the entry's copy. Otherwise as Locate. With `onlyExisting` (a call
// that looks at a file rather than making one), only a file of that host
// name that exists there is taken.
int LocateNamed(std::string_view path, Target& t, bool onlyExisting = false);
// Temporaries of CreateReplacement: hidden from listings, and removed by
// the listing once the program that wrote one has gone.
bool IsReplacementTemp(std::string_view hostName);
void RemoveIfAbandoned(const std::string& hostDir, const std::string& hostName);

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
// Marks an open file as changed since the last backup when it keeps an
// xattr.
void SetArchiveBit(int fd);

// ---- Dates (dates.cpp) ---------------------------------------------------
void PackTm(const std::tm& tm, uint16_t& time, uint16_t& date);

} // namespace dos::detail
