// The DOS view of the host file system: drive letters mapped to host
// directories, backslash paths, 8.3 upper-case names (aliases of the host
// names), attribute bytes, packed date and time words and DOS error codes.
// Everything above the platform layer reaches files only through here.
//
// Paths given to these calls are DOS paths: "C:\WORK\FILE.TXT", "FILE.TXT",
// "..\X", "D:" (the current directory of D), "\" (the root of the current
// drive). Letters are taken in either case. No call throws; each returns a
// DOS result code (0 = success) right away, as INT 21h does.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// ---- Result codes --------------------------------------------------------

enum : int {
    Ok = 0,
    ErrInvalidFunction = 1,
    ErrFileNotFound = 2,
    ErrPathNotFound = 3,
    ErrTooManyOpenFiles = 4,
    ErrAccessDenied = 5,
    ErrInvalidHandle = 6,
    ErrNotEnoughMemory = 8,
    ErrInvalidAccess = 12,
    ErrInvalidDrive = 15,
    ErrCurrentDirectory = 16, // removing the current directory
    ErrNotSameDevice = 17,
    ErrNoMoreFiles = 18,
    ErrWriteProtected = 19,
    ErrNotReady = 21,
    ErrWriteFault = 29,
    ErrReadFault = 30,
    ErrGeneralFailure = 31,
    ErrSharingViolation = 32, // another program is writing the drive's image
    ErrFileExists = 80,
};

// Turbo-Pascal-style I/O result for a DOS error: critical errors (19 and up)
// are reported as code + 131, so a write-protected disk gives 150.
int IoResultFor(int dosError);

// ---- Attributes ----------------------------------------------------------

constexpr uint8_t AttrReadOnly = 0x01;
constexpr uint8_t AttrHidden = 0x02;
constexpr uint8_t AttrSystem = 0x04;
constexpr uint8_t AttrVolume = 0x08;
constexpr uint8_t AttrDirectory = 0x10;
constexpr uint8_t AttrArchive = 0x20;
constexpr uint8_t AttrAnyFile = 0x3F;

// ---- Drives --------------------------------------------------------------

struct DriveSpec {
    char letter = 0;  // 'A'..'Z'
    std::string root; // host directory, absolute ("" for an image drive)
    // Or a FAT12/FAT16 image file holding the drive, absolute.
    std::string image;
    bool hasLabel = false;
    std::string label;      // up to 11 characters
    bool removable = false; // diskette semantics; default yes for A and B
    bool readOnly = false;  // write-protected: every write fails with 19
    int64_t capacity = 0;   // bytes; 0 = the host's own free space
    uint32_t cluster = 512; // allocation unit of a capacity drive
};

// Parses the INI-like drive map. On a malformed map returns false and sets
// `error` to a message naming the line ("drive map line 3: ...").
bool ParseDriveMap(std::string_view text, std::vector<DriveSpec>& out, std::string& error);

// The longest drive map read: a map is a few lines per drive.
constexpr size_t MaxDriveMapBytes = 64 * 1024;

// Text from outside (a map line, a file name) fit to show in a one-line
// message: control bytes and backslashes as \xHH / \\, the rest as is.
std::string Printable(std::string_view text);

// Loads the drive map named by ZMDRIVES, else $XDG_CONFIG_HOME/zelmar/drives
// (~/.config/zelmar/drives), else the built-in default (C: = /, D: = $HOME).
// Sets the current drive and directory from the host working directory.
// Returns false with a message (for standard error) when the map is bad or a
// root does not exist.
bool Initialise(std::string& error);

// The drive Initialise adds for the programs' own files when the map does
// not name it: a private directory of the user's.
constexpr char WorkDrive = 'Z';

// Replaces the drive map (tests, and Initialise itself). `mapFile` is where
// label changes are written back ("" = the map is not kept in a file).
// The current drive becomes the drive whose root is the longest prefix of the
// host working directory (its deepest directory whose DOS path fits in 64
// characters), else the first drive of the map.
bool UseDrives(std::vector<DriveSpec> drives, std::string mapFile, std::string& error);

// Changes a mapped drive's write protection or capacity at run time (a test
// changing the diskette). Returns false when the letter is not mapped.
bool ChangeDrive(const DriveSpec& mapping);

const DriveSpec* Drive(char letter); // nullptr when not mapped
int LastDrive(); // number of logical drives: highest mapped letter, at least 5 (E)
bool DriveValid(char letter);
bool DriveRemovable(char letter);

char CurrentDrive();              // 'A'..'Z'
int SetCurrentDrive(char letter); // 15 when not mapped

// Current directory of a drive (0 = current drive) as a full DOS path
// ("C:\WORK", root "C:\").
int GetCurrentDir(char drive, std::string& path);
// Changes the current directory of the drive named in the path (and, when
// `withDrive`, makes that drive current too, as the programs' ChangeDirectory
// does). The host working directory follows the current DOS directory.
// A path longer than 64 characters after "X:" gives 3.
int ChangeDir(std::string_view path, bool withDrive = false);
int MakeDir(std::string_view path);
int RemoveDir(std::string_view path);

// Free bytes on the drive (0 = current), capped at 2147483647; a capacity
// drive reports capacity minus the clusters its files use below its root
// (each file rounded up to whole clusters; directories take no space).
int FreeSpace(char drive, int64_t& freeBytes);
// The same without the cap, as the extended free-space call of the FAT32
// versions of DOS (int 21h, AX=7303h) reports it.
int ExtendedFreeSpace(char drive, int64_t& freeBytes);
int TotalSpace(char drive, int64_t& totalBytes);

// ---- Paths ---------------------------------------------------------------

// Full, normalised DOS path ("c:..\x" -> "C:\X"), confined to its drive root.
int FullPath(std::string_view path, std::string& full);
// The host path a DOS path stands for (the file itself need not exist; the
// last component of a new name maps to its lower-case host name).
int HostPath(std::string_view path, std::string& host);
// The DOS path of a host path (the drive whose root is its longest prefix);
// false when no drive holds it.
bool DosPathOf(std::string_view hostPath, std::string& dosPath);
// The DOS path of a host directory named on a command line (absolute, or
// relative to the host's working directory). Its last component is taken
// as it stands, so a link is named as the link, never as what it points
// to. 3 when the path names no existing directory or reads as a DOS path
// (a drive, a backslash), 15 when it names one but no drive holds it.
int DosPathOfHostDir(std::string_view hostPath, std::string& dosPath);

// ---- Names and wildcards -------------------------------------------------

// DOS wildcard match of an 8.3 pattern against an 8.3 name (both any case).
bool WildcardMatch(std::string_view pattern, std::string_view name);
// True when the text is a valid 8.3 name in the DOS character set.
bool ValidShortName(std::string_view name);

// ---- Directory search ----------------------------------------------------

struct SearchRec {
    std::string name; // 8.3 alias, upper case ("." and ".." included)
    uint8_t attr = 0;
    uint16_t time = 0;           // packed DOS time
    uint16_t date = 0;           // packed DOS date
    int32_t size = 0;            // capped at 2147483647
    std::shared_ptr<void> state; // the search in progress (opaque)
};

// Find first / find next with an attribute mask, DOS rules (see
// WildcardMatch; a mask of exactly AttrVolume returns only the label).
// 18 when nothing (more) matches, 3 for a bad path, 15 for a bad drive.
int FindFirst(std::string_view pathPattern, uint8_t attrMask, SearchRec& rec);
int FindNext(SearchRec& rec);

// One search of a directory for a walk through a tree: what find first /
// next give for `pathPattern` (`matches` set), and with it, whatever their
// names, the directories that are directories on the host (not links to
// one; `matches` clear), all in find first's order. Only those entries are
// looked at on the host, so a selective pattern costs little in a big
// directory. Codes as FindFirst's.
struct WalkRec {
    std::string name;
    uint8_t attr = 0;
    uint16_t time = 0, date = 0;
    int32_t size = 0;
    bool matches = false;
};
int FindForWalk(std::string_view pathPattern, uint8_t attrMask, std::vector<WalkRec>& out);

// ---- Volume labels (the control-block calls) -----------------------------

int GetLabel(char drive, std::string& label);     // 18 when the drive has none
int SetLabel(char drive, std::string_view label); // creates or renames
int DeleteLabel(char drive);

// ---- Files ---------------------------------------------------------------

// A file's or directory's identity on the host (device and inode).
struct EntryId {
    uint64_t dev = 0;
    uint64_t ino = 0;
    bool operator==(const EntryId&) const = default;
};

enum class OpenMode { Read = 0, Write = 1, ReadWrite = 2 };

struct ImageFile; // a file on a drive that is a FAT image

// An open DOS file handle. Closes itself.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    bool isOpen() const { return fd_ >= 0 || image_; }
    bool onImage() const { return image_ != nullptr; }
    int close(); // the DOS result of closing (a set time stamp is applied here)
    // The open host descriptor, for handing the file to a child program
    // (RunOptions) rather than letting it open the name again. -1 if closed.
    int handle() const { return fd_; }

private:
    friend struct FileAccess;
    struct FileReplacement* replacing_ = nullptr; // owned; set by CreateReplacement
    int fd_ = -1;
    char drive_ = 0;
    std::string host_;
    bool stampPending_ = false;
    uint16_t pendingTime_ = 0, pendingDate_ = 0;
    bool wrote_ = false;
    std::shared_ptr<ImageFile> image_;
};

// Options of Create, CreateNew and Open. Files the programs make under fixed
// names (temporary listings, list files, the memory file) pass NoFollow so
// that a symbolic link planted under that name is refused (error 5), and
// Private so that a new file is readable by its owner only (mode 0600): the
// directory they lie in may be shared.
enum OpenFlags : unsigned { FollowLinks = 0, NoFollow = 1, Private = 2 };

// What tells one host file from another that later takes its name.
struct FileIdentity {
    uint64_t device = 0, inode = 0;
    int64_t size = 0;
    bool ours = false; // owned by the user the program runs as
    bool operator==(const FileIdentity&) const = default;
};
int Identify(File& file, FileIdentity& id);

// Create (or truncate) a file with the given attribute; the new host name is
// the lower-case DOS name, or the host name of the same alias in the
// current directory (how copies keep long names).
int Create(std::string_view path, uint8_t attr, File& file, unsigned flags = FollowLinks);
// Creates only when no such file exists (80 otherwise).
int CreateNew(std::string_view path, uint8_t attr, File& file, unsigned flags = FollowLinks);
int Open(std::string_view path, OpenMode mode, File& file, unsigned flags = FollowLinks);
// Creates a file that takes the place of `path` only once it is complete:
// the bytes go into a temporary beside it, and a successful close renames
// that over the old file (or into the new name), so the old file stays as
// it was until then. Discard, a failed close, the handle's end without a
// close, and SIGTERM, SIGHUP or SIGINT remove the temporary instead; one
// left by a killed program is hidden from listings and removed when its
// directory is next read. The same rules as Create otherwise (a read-only
// or directory entry gives 5); an existing symbolic link is replaced, never
// written through. On a drive with a capacity, the file being replaced
// counts as free space, as it would once DOS had truncated it.
int CreateReplacement(std::string_view path, uint8_t attr, File& file);
// A new version of the file open in `original`, made beside it (beside the
// file itself, when it was reached through a link): `copy` starts as a
// replacement holding all of the original's bytes, its mode and owner, and
// on a successful close takes the original's place with its exact time
// stamps (to the nanosecond) - but only while the name still names the file
// that was opened, else nothing changes and the close gives 2. A running
// program's file can be revised this way, where writing into it cannot.
int CreateRevision(const File& original, File& copy);
// The host identity of an open file.
int GetFileId(const File& file, EntryId& id);
// Gives up a file made by CreateReplacement: the target keeps what it had.
int Discard(File& file);
// True when `path` names the host file open in `file` (device and inode,
// through links; by the naming rule of Create): copying one onto the other
// would lose it.
bool IsSameFile(const File& file, std::string_view path);
// True when two DOS paths name one existing host entry (device and inode,
// through links): one directory shown under two paths.
bool SameEntry(std::string_view a, std::string_view b);
// Copies the rest of `in` to the end of `out` inside the kernel when both
// lie on one host file system and `out`'s drive has no capacity. `done` is
// false when it could not start, and the caller copies through a buffer.
int CopyInKernel(File& in, File& out, bool& done);
// Reads up to n bytes; `got` < n at end of file.
int Read(File& file, void* buf, size_t n, size_t& got);
// Writes n bytes; on a full (capacity) drive writes what fits and reports
// written < n with result 0, as DOS does. Writing 0 bytes does nothing (use
// Truncate to cut the file).
int Write(File& file, const void* buf, size_t n, size_t& written);
int Seek(File& file, int64_t offset, int whence, int64_t& pos); // whence 0, 1, 2
int Truncate(File& file); // cut the file at the current position (write of 0 bytes)
int GetFileTime(File& file, uint16_t& time, uint16_t& date);
int SetFileTime(File& file, uint16_t time, uint16_t date);

// Symbolic links. A link entry shows what it points to (attributes, size,
// time; a link to a directory adds the system bit), and its content is
// reached through it: Open and Create of an existing link read and write
// the target (unless NoFollow). Every call that changes the entry by its
// name acts on the link alone and never on the target, which may lie
// outside the drive:
// - Delete removes the link, whatever read-only bit it shows (that bit is
//   the target's and guards the target's data, which stays as it was);
//   RemoveDir removes a link to a directory; Rename moves the link.
// - SetAttr and SetStamp cannot change a link (the host keeps no
//   attributes of a link's own): they give 5, unless they set exactly what
//   the entry already shows, which succeeds and changes nothing, so that
//   "clear the attributes, operate, put them back" still works.
// - Create of an existing link with hidden, system or read-only bits other
//   than those it shows gives 5 before anything is written.
// Likewise a read-only file that has other host names (a hard link) can be
// deleted without clearing its read-only bit first, which would change it
// under its other names.
int Delete(std::string_view path);
// Deletes `path` only while it is still the regular file `id` was taken of
// (device and inode): a temporary file's name in a shared directory may
// have been taken over meanwhile. 5 when it was.
int DeleteIfSame(std::string_view path, const FileIdentity& id);
// Renames or moves within one drive (17 across drives); 5 when the target
// exists. Keeps the host name when the DOS name does not change.
int Rename(std::string_view from, std::string_view to);
int GetAttr(std::string_view path, uint8_t& attr);
int SetAttr(std::string_view path, uint8_t attr);
// Time stamp by name (open, get/set, close in one call). A name in another
// directory under the alias of an entry of the current one means that
// entry's copy (the file of its host name), as for CreateReplacement: that
// is the file Backup compares with and Copy stamps.
int GetStamp(std::string_view path, uint16_t& time, uint16_t& date);
int SetStamp(std::string_view path, uint16_t time, uint16_t date);

// ---- Trees removed through directory handles (trees.cpp) ---------------
// What removes a whole tree works on open directories, as `rm -r` does:
// each directory is opened from the one holding it without following a
// link, checked to be the directory the scan saw (device and inode), and
// its entries are removed by name relative to it. A path recorded by the
// scan is never looked up again, so a directory swapped for a link while
// the user thinks it over cannot lead the deletion anywhere else.

// An open directory of a drive. Closes itself.
class DirHandle {
public:
    DirHandle() = default;
    ~DirHandle();
    DirHandle(DirHandle&& other) noexcept;
    DirHandle& operator=(DirHandle&& other) noexcept;
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    bool isOpen() const { return fd_ >= 0 || onImage_; }

private:
    friend struct TreeAccess;
    int fd_ = -1;
    char drive_ = 0;
    std::string host_; // for the pseudo-mount rule only; never opened again
    // A directory of an image drive: its first cluster on the diskette the
    // walk began on.
    bool onImage_ = false;
    uint32_t cluster_ = 0;
    uint64_t generation_ = 0;
};

// The entry named as a tree: the directory holding it, open, and the entry
// as it is now.
struct TreeTop {
    DirHandle parent;
    std::string hostName;
    EntryId id;
    bool isLink = false; // a symbolic link: it is removed as a link
};
// Opens the way to a DOS path component by component from the drive root,
// never through a link: 3 when something on the way is missing, is no
// directory or is a link (the tree is then reached through a link), and
// when the entry itself is neither a directory nor a link to one; 15 for a
// bad drive. A drive root cannot be named.
int LocateTree(std::string_view path, TreeTop& top);

struct TreeEntry {
    std::string hostName;
    std::string name;    // the 8.3 alias
    uint8_t attr = 0;    // as a search shows it (a link to a directory has 0x10 and 0x04)
    int32_t size = 0;    // capped at 2147483647
    bool isDir = false;  // a directory itself, never a link to one
    EntryId id;          // of the entry itself (not what a link points to)
};
// The entries of an open directory ("." and ".." and pseudo mounts left
// out), in the order the host lists them. 5 when it cannot be read, 8 when
// memory runs out.
int ReadTree(const DirHandle& dir, std::vector<TreeEntry>& entries);
// Opens the directory `hostName` of `dir` when it is still the directory
// with identity `id` (3 otherwise). With `top` set, opens the named tree
// itself.
int OpenSubtree(const DirHandle& dir, const std::string& hostName, const EntryId& id,
                DirHandle& sub);
int OpenSubtree(const TreeTop& top, DirHandle& sub);
// Removes a file or a link of `dir`: 19 on a write-protected drive, 5 when
// it is a directory.
int DeleteIn(const DirHandle& dir, const std::string& hostName);
// Removes the empty directory `hostName` of `dir` when it is still the one
// with identity `id`: 3 when it is not, 5 when it is not empty.
int RemoveDirIn(const DirHandle& dir, const std::string& hostName, const EntryId& id);
// Removes the named tree's own entry (the directory, or the link).
int RemoveTreeTop(const TreeTop& top);

// ---- Dates ---------------------------------------------------------------

// Host time to packed DOS date and time in local time, 2-second steps,
// clamped to 1 January 1980 and to the last second of 2107.
void PackTime(std::time_t t, uint16_t& time, uint16_t& date);
std::time_t UnpackTime(uint16_t time, uint16_t date);
// The clock of the day as DOS gives it.
void Today(int& year, int& month, int& day, int& dayOfWeek);
void Now(int& hour, int& minute, int& second, int& hundredths);

// ---- System --------------------------------------------------------------

// DOS version as major * 256 + minor: 5.0, or what ZMDOSVER says ("3.30").
uint16_t Version();

// Environment lookup (name compared without regard to case, as DOS does).
std::string GetEnv(std::string_view name);

// The directory the running program was loaded from, as a DOS path when a
// drive holds it, else as the host path.
std::string ProgramDir();

// Host directory of the suite's helpers (the archiver stand-ins, the viewer
// and editor, ZMPATH.CFG), installed apart from the programs so that they
// do not shadow the user's own programs of those names on PATH.
std::string HelperHostDir();

// Looks for a file: the name itself (relative to the current directory),
// the program's own directory (DOS 3 and later), each directory of the
// host PATH, then the helpers' directory, as if it ended the PATH. NAME.EXE,
// NAME.COM and NAME.BAT also match an executable host file `name`. Sets
// `full` to the full name found (a DOS path when a drive holds it, else the
// host path).
bool FindOnPath(std::string_view name, std::string& full);
// The program a command word names, as the command interpreter looks for
// it: a word whose last part has no extension is NAME.COM, NAME.EXE and
// NAME.BAT, tried in that order in each place of FindOnPath's search before
// the next place; any other word, or a bare one none of those matches, is
// looked for as FindOnPath does.
bool FindCommand(std::string_view word, std::string& full);

// ---- Host files named from outside the drives ----------------------------

// `path` made absolute against the host's present working directory.
std::string AbsoluteHostPath(std::string_view path);
// Replaces the host file `path` with `text` (mode 0600): a temporary made
// exclusively beside it, then renamed over it, so that a link planted at
// `path` is replaced, never followed, and a reader never sees half a file.
// False with the reason in `error`.
bool ReplaceHostFile(const std::string& path, std::string_view text, std::string& error);

// Ctrl-C / Ctrl-Break: the handler runs instead of ending the program (the
// DOS break vector). nullptr restores the default.
void SetBreakHandler(void (*handler)());

// ---- Console I/O through DOS (the line-oriented programs) ----------------
// Standard output is the DOS console; keys are read from the terminal even
// when standard output is redirected.

void ConsoleWrite(std::string_view text); // code page 437 text, CR LF line ends
bool ConsoleIsTerminal();                 // standard output is the screen
bool ConsoleKeyReady();                   // a key is waiting (never blocks)
int ConsoleReadKey();                     // next key character, -1 when none can come
std::string ConsoleReadLine(size_t max);  // buffered line input (INT 21h 0Ah)
void ConsoleClear();                      // clears a terminal; nothing when redirected

} // namespace dos
