// The defaults block inside ZELMAR's program file: its byte layout, the
// shipped values, and how a reader finds, reads and patches it in place.
//
// ZELMAR takes its initial settings from the block; ZMCFG finds it by its
// text markers near the end of the file and rewrites values without changing
// the length of anything. The build appends the block (and 257 bytes of our
// own) to the linked zelmar executable, so the block starts TrailerSize bytes
// before the end of the file, as it did in the DOS program's data segment.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/counted.h"

namespace config {

// ---- Layout --------------------------------------------------------------

constexpr std::size_t BlockSize = 1165;
constexpr std::size_t TailSize = 257;                     // our own bytes after the block
constexpr std::size_t TrailerSize = BlockSize + TailSize; // 1422

// Offsets from the block's first byte. A marker is stored as a counted
// string whose capacity equals its length; the offsets name its length byte.
namespace off {
constexpr std::size_t KeyLetters = 0;
constexpr std::size_t VidMarker = 12, Vid = 17;
constexpr std::size_t InvMarker = 18, Inv = 23;
constexpr std::size_t MseMarker = 24, Mse = 29;
constexpr std::size_t LstMarker = 30, Lst = 35;
constexpr std::size_t SwpMarker = 36, Swp = 41;
constexpr std::size_t MenuWords = 42;  // 11 x 10 bytes
constexpr std::size_t HelpTexts = 152; // 11 x 78 bytes
constexpr std::size_t DirText = 1010;
constexpr std::size_t ColoursMarker = 1020, Colours = 1028;
constexpr std::size_t SortMarker = 1052, Sort = 1058;
constexpr std::size_t MaskMarker = 1060, Mask = 1066;
constexpr std::size_t AltarcMarker = 1080, Altarc = 1088;
constexpr std::size_t ChksnowMarker = 1090, Chksnow = 1099;
constexpr std::size_t DirectVideoMarker = 1100, DirectVideo = 1113;
constexpr std::size_t QexitMarker = 1114, Qexit = 1122; // a fill byte between
constexpr std::size_t XtrueMarker = 1124, Xtrue = 1131;
constexpr std::size_t XfalseMarker = 1132, Xfalse = 1140;
constexpr std::size_t VersionMarker = 1142, Version = 1148;
constexpr std::size_t NoviceMarker = 1156, Novice = 1164;
} // namespace off

constexpr int MenuItems = 11;
constexpr std::size_t MenuWordSize = 10; // length byte + 9
constexpr std::size_t HelpTextSize = 78; // length byte + 77

// ---- The decoded values --------------------------------------------------

struct Defaults {
    Counted<11> keyLetters;
    bool vid = false; // 43/50-line EGA/VGA mode
    bool inv = false; // size and date sorts run descending
    bool mse = false; // recognise the mouse
    bool lst = false; // the viewer is LIST rather than ZMLIST
    bool swp = false; // run programs through the swapping executor
    std::array<Counted<9>, MenuItems> menuWords;
    std::array<Counted<77>, MenuItems> helpTexts;
    Counted<8> dirText;
    std::array<uint8_t, 24> colours{}; // 1..12 colour display, 13..24 monochrome
    uint16_t sort = 1;                 // 0 unsorted, 1 name, 2 extension, 3 size, 4 date
    Counted<12> mask;
    uint8_t altarc = 7; // archiver code: 0, 1, 2, 4 or 7
    bool chksnow = false;
    bool directVideo = true;
    bool qexit = false; // confirm before leaving
    Counted<6> version; // "M..." once the configurator wrote it
    bool novice = false;

    // Texts compare by their characters, not what lies beyond their length.
    friend bool operator==(const Defaults&, const Defaults&) = default;
};

// The values the program ships with. The compiled-in fallback, the trailer
// the build appends and the tests all take them from here.
const Defaults& Shipped();

// True when the version text marks a copy whose defaults were written by
// the configurator.
bool UserModified(const Defaults& d);

// ---- Encoding ------------------------------------------------------------

using Block = std::array<uint8_t, BlockSize>;

// The block's bytes for the values: markers in place, fill bytes zero,
// characters beyond each text's length as the counted string holds them
// (zero for freshly assigned texts), flags 0 or 1, XTRUE 1 and XFALSE 0.
Block EncodeBlock(const Defaults& d);

// Decodes a block laid out as above. False when a marker is not where the
// layout puts it (not a defaults block); `d` is then unchanged. Flags are on
// for any non-zero byte; a length byte beyond a text's capacity is cut to it.
// Characters beyond each text's length are kept in the counted string, so
// re-encoding gives the same bytes back.
bool DecodeBlock(const uint8_t* bytes, std::size_t n, Defaults& d);

// The trailer: the block followed by our own 257 bytes, which end in a
// signature so that the build can tell a file that already carries one.
std::string EncodeTrailer(const Defaults& d);
bool HasTrailerSignature(std::string_view fileTail);

// ---- The program file as a stream of bytes ------------------------------

// The few operations the searches need of an open file. Results are DOS
// result codes (0 = success); the implementations stay below this line:
// one over the DOS layer (ZMCFG), one in memory (tests), one over the host
// file (ZELMAR reading its own file, the build step).
class ByteFile {
public:
    virtual ~ByteFile() = default;
    virtual int Size(int64_t& size) = 0;
    // Reads up to n bytes at pos; `got` < n at the end of the file.
    virtual int ReadAt(int64_t pos, void* buf, std::size_t n, std::size_t& got) = 0;
    virtual int WriteAt(int64_t pos, const void* buf, std::size_t n) = 0;
};

class MemoryFile : public ByteFile {
public:
    std::string bytes;
    MemoryFile() = default;
    explicit MemoryFile(std::string b) : bytes(std::move(b)) {}
    int Size(int64_t& size) override;
    int ReadAt(int64_t pos, void* buf, std::size_t n, std::size_t& got) override;
    int WriteAt(int64_t pos, const void* buf, std::size_t n) override;
};

// Turbo Pascal's "disk read error": fewer bytes than a fixed-size read asked for.
constexpr int ErrShortRead = 100;
// ... and "disk write error": a write that did not store every byte.
constexpr int ErrShortWrite = 101;

// ---- Finding and reading ------------------------------------------------

constexpr std::size_t Window = 255;

struct FindResult {
    int error = 0; // a file error (the search then found nothing)
    bool found = false;
    int64_t offset = 0; // the marker text's first character
};

// Searches for the marker text in windows of 255 bytes, starting
// `startDistance` bytes before the end of the file and overlapping each
// window with the previous by one byte. A marker counts only when the
// window it lies in ends before the end of the file and it does not begin
// at offset 0.
FindResult FindMarker(ByteFile& f, std::string_view marker, int64_t startDistance);

// Where the configurator's values lie: the offset of the "C" of "COLORS="
// and, for each anchored value, its distance from there.
enum Anchored { AColours, ASort, AMask, AAltarc, AChksnow, ADirectVideo, AQexit, AVersion };
struct Anchors {
    int64_t anchor = 0;
    std::array<int32_t, 8> offsets{};
};

enum class ReadStatus {
    Ok,
    NoColours,       // "COLORS=" not found (or another anchored marker missing)
    VersionRejected, // the version rule refused the file
    FileError,       // `error` holds the DOS or I/O result
};
struct ReadResult {
    ReadStatus status = ReadStatus::Ok;
    int error = 0;
};

// Reads the eight anchored values (colours, sort, mask, archiver, snow,
// direct video, confirm exit, version) into `d`, leaving its other fields
// alone, and where they lie into `a`.
ReadResult ReadDefaults(ByteFile& f, Defaults& d, Anchors& a);

// The version rule: refused when the text has a point followed by a
// character below '2' and then one below 'B'. Positions past the end of the
// text count as character 0.
bool VersionAccepted(std::string_view version);

// The version a write stores: "M" put in front and cut to 6 characters,
// unless it already begins with "M" (then `write` is false).
Counted<6> VersionToWrite(const Counted<6>& version, bool& write);

// Writes the anchored values back where ReadDefaults found them. Returns a
// DOS or I/O result code.
int WriteDefaults(ByteFile& f, const Defaults& d, const Anchors& a);

// ---- Mode flags ----------------------------------------------------------

enum class Mode { Novice, Video, InverseSort, Mouse, ListViewer, Swap };

struct ModeMarker {
    Mode mode;
    std::string_view marker;
    int64_t startDistance;
};
const ModeMarker& MarkerOf(Mode m);

struct ModeFlag {
    int error = 0;      // file error
    bool found = false; // false: wrong version
    int64_t offset = 0; // of the flag byte
    bool on = false;    // any non-zero byte
};
ModeFlag ReadModeFlag(ByteFile& f, Mode m);
int WriteModeFlag(ByteFile& f, int64_t offset, bool on);

// ---- ZELMAR's own file ---------------------------------------------------

// The defaults of the program file at `hostPath`: the block at its fixed
// place before the end of the file when it is there, else the shipped
// values. `fromFile` tells which.
Defaults LoadOwnDefaults(const std::string& hostPath, bool* fromFile = nullptr);

// The build step: appends the trailer with the shipped values to the file,
// unless the file already ends in one (`appended` tells which). Returns an
// empty text, or what went wrong for the build log.
std::string AppendTrailer(const std::string& hostPath, bool& appended);

} // namespace config
