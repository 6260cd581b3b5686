// The shipped defaults and the byte layout of the defaults block.
#include "config/defaults.h"
#include "platform/usage.h"

#include <cstring>

namespace config {
namespace {

// One menu item as shipped: its word on the bottom row and its help line.
struct MenuEntry {
    std::string_view word;
    std::string_view help;
};

// One letter per menu item, in the order of ShippedMenu: each is the first letter of that item's
// word.
constexpr std::string_view ShippedKeys = "UCMDTREPLVQ";

constexpr std::array<MenuEntry, MenuItems> ShippedMenu = {{
    {"UnTagAll", "Clear all tagged files.  (Press \"/\" for menu, \"H\" for help)   "},
    {"Copy", "Copy current or tagged files from active directory."},
    {"Move", "Move current or tagged files from active directory."},
    {"Delete", "Delete current or tagged files from active directory."},
    {"TagAll", "Tag ALL files for mass copy or delete."},
    {"Rename", "Rename current file (or subdirectory if DOS 3x)."},
    {"Exec", "Run current file, then return to Zelmar."},
    {"Pick", "Display directory tree to select directory to be shown."},
    {"Link", "List (or print, if DOS 3x) current file / Editor, PAGEMINT & SEEKIT links."},
    {"Volume", "Write new or different volume label to disk."},
    {"Quit", "End Zelmar session and return to DOS."},
}};

// Entries 1..12 for a colour display, then the same roles for monochrome.
constexpr std::array<uint8_t, 24> ShippedColours = {
    0x0E, 0x1F, 0x0F, 0x0B, 0x07, 0x17, 0x03, 0x5F, 0x70, 0x71, 0x4F, 0x74,
    0x0F, 0x09, 0x0F, 0x0F, 0x07, 0x07, 0x07, 0x70, 0x70, 0x0F, 0x70, 0x70,
};

struct Marker {
    std::size_t offset; // of the length byte
    std::string_view text;
};

// The fifteen markers in layout order; EncodeBlock writes each at its offset, and DecodeBlock
// refuses a block unless every one, and NOVICE= too, is found there.
constexpr std::array<Marker, 15> Markers = {{
    {off::VidMarker, "VID="},
    {off::InvMarker, "INV="},
    {off::MseMarker, "MSE="},
    {off::LstMarker, "LST="},
    {off::SwpMarker, "SWP="},
    {off::ColoursMarker, "COLORS="},
    {off::SortMarker, "SORT="},
    {off::MaskMarker, "MASK="},
    {off::AltarcMarker, "ALTARC="},
    {off::ChksnowMarker, "CHKSNOW="},
    {off::DirectVideoMarker, "DIRECTVIDEO="},
    {off::QexitMarker, "QEXIT="},
    {off::XtrueMarker, "XTRUE="},
    {off::XfalseMarker, "XFALSE="},
    {off::VersionMarker, "VERn="},
}};
// NOVICE= is checked with the others; kept apart so the table above stays in
// the order of the layout up to the version.
constexpr Marker NoviceMarker = {off::NoviceMarker, "NOVICE="};

// The layout sums checked at compile time: NOVICE= is 1156 + 1 + 7 = 1164, its flag is the block's
// last byte (1165 - 1), and 42 + 11 x 10 = 152 and 152 + 11 x 78 = 1010 tie the two menu arrays to
// their neighbours.
static_assert(off::NoviceMarker + 1 + 7 == off::Novice);
static_assert(off::Novice + 1 == BlockSize);
static_assert(off::HelpTexts + MenuItems * HelpTextSize == off::DirText);
static_assert(off::MenuWords + MenuItems * MenuWordSize == off::HelpTexts);

// Our 257 bytes after the block: zero, then a signature at the very end.
constexpr std::string_view TrailerSignature = "\x1AZELMAR DEFAULTS TRAILER 1";

// Writes the length byte, then all N character slots. For "*.*" in the 12-character mask at 1066,
// byte 1066 holds 3 and bytes 1067..1078 follow.
template <std::size_t N> void PutCounted(Block& b, std::size_t at, const Counted<N>& s) {
    b[at] = static_cast<uint8_t>(s.size());
    // Every character byte, also those beyond the length: a counted string
    // keeps what a longer earlier value left there, and so does the file.
    for (std::size_t i = 0; i < N; ++i)
        b[at + 1 + i] = static_cast<uint8_t>(s[i]);
}

// A length byte above N is cut to N, so a stray 200 in the mask gives 12 characters. All N bytes
// are loaded first, so those beyond the length stay in the string.
template <std::size_t N> Counted<N> GetCounted(const uint8_t* p) {
    std::size_t len = p[0] < N ? p[0] : N;
    Counted<N> s(std::string_view(reinterpret_cast<const char*>(p + 1), N));
    s.resize(len);
    return s;
}

void PutMarker(Block& b, const Marker& m) {
    b[m.offset] = static_cast<uint8_t>(m.text.size());
    std::memcpy(&b[m.offset + 1], m.text.data(), m.text.size());
}

// The length byte must equal the text's size as well as the characters matching.
bool MarkerAt(const uint8_t* p, const Marker& m) {
    return p[m.offset] == m.text.size() &&
           std::memcmp(p + m.offset + 1, m.text.data(), m.text.size()) == 0;
}

// Builds the values every fallback and the build's trailer share; the version comes from the
// suite's version text.
Defaults MakeShipped() {
    Defaults d;
    d.keyLetters = ShippedKeys;
    d.vid = d.inv = d.mse = d.lst = false;
    d.swp = true;
    for (int i = 0; i < MenuItems; ++i) {
        d.menuWords[i] = ShippedMenu[i].word;
        d.helpTexts[i] = ShippedMenu[i].help;
    }
    d.dirText = " <DIR>  ";
    d.colours = ShippedColours;
    d.sort = 1;
    d.mask = "*.*";
    d.altarc = 7;
    d.chksnow = false;
    d.directVideo = true;
    d.qexit = false;
    d.version = usage::SuiteVersion;
    d.novice = false;
    return d;
}

} // namespace

// Built once, on the first call, and then handed out by reference.
const Defaults& Shipped() {
    static const Defaults shipped = MakeShipped();
    return shipped;
}

// An empty version counts as not modified.
bool UserModified(const Defaults& d) {
    return !d.version.empty() && d.version[0] == 'M';
}

Block EncodeBlock(const Defaults& d) {
    // Zero-initialised, so every byte no field writes, the fill bytes included, stays 0.
    Block b{};
    for (const Marker& m : Markers)
        PutMarker(b, m);
    PutMarker(b, NoviceMarker);
    PutCounted(b, off::KeyLetters, d.keyLetters);
    // A bool stores as 0 or 1.
    b[off::Vid] = d.vid;
    b[off::Inv] = d.inv;
    b[off::Mse] = d.mse;
    b[off::Lst] = d.lst;
    b[off::Swp] = d.swp;
    for (int i = 0; i < MenuItems; ++i) {
        PutCounted(b, off::MenuWords + i * MenuWordSize, d.menuWords[i]);
        PutCounted(b, off::HelpTexts + i * HelpTextSize, d.helpTexts[i]);
    }
    PutCounted(b, off::DirText, d.dirText);
    std::memcpy(&b[off::Colours], d.colours.data(), d.colours.size());
    // Sort is little-endian: sort 3 gives bytes 03 00.
    b[off::Sort] = static_cast<uint8_t>(d.sort & 0xFF);
    b[off::Sort + 1] = static_cast<uint8_t>(d.sort >> 8);
    PutCounted(b, off::Mask, d.mask);
    b[off::Altarc] = d.altarc;
    b[off::Chksnow] = d.chksnow;
    b[off::DirectVideo] = d.directVideo;
    b[off::Qexit] = d.qexit;
    b[off::Xtrue] = 1;
    b[off::Xfalse] = 0;
    PutCounted(b, off::Version, d.version);
    b[off::Novice] = d.novice;
    return b;
}

bool DecodeBlock(const uint8_t* p, std::size_t n, Defaults& out) {
    // All markers are checked before any value is read, and `out` is assigned only at the end, so
    // a rejected block leaves it as it was.
    if (n < BlockSize) return false;
    for (const Marker& m : Markers)
        if (!MarkerAt(p, m)) return false;
    if (!MarkerAt(p, NoviceMarker)) return false;
    Defaults d;
    d.keyLetters = GetCounted<11>(p + off::KeyLetters);
    d.vid = p[off::Vid] != 0;
    d.inv = p[off::Inv] != 0;
    d.mse = p[off::Mse] != 0;
    d.lst = p[off::Lst] != 0;
    d.swp = p[off::Swp] != 0;
    for (int i = 0; i < MenuItems; ++i) {
        d.menuWords[i] = GetCounted<9>(p + off::MenuWords + i * MenuWordSize);
        d.helpTexts[i] = GetCounted<77>(p + off::HelpTexts + i * HelpTextSize);
    }
    d.dirText = GetCounted<8>(p + off::DirText);
    std::memcpy(d.colours.data(), p + off::Colours, d.colours.size());
    // The reverse of the encoding: bytes 03 00 give 3.
    d.sort = static_cast<uint16_t>(p[off::Sort] | p[off::Sort + 1] << 8);
    d.mask = GetCounted<12>(p + off::Mask);
    d.altarc = p[off::Altarc];
    d.chksnow = p[off::Chksnow] != 0;
    d.directVideo = p[off::DirectVideo] != 0;
    d.qexit = p[off::Qexit] != 0;
    d.version = GetCounted<6>(p + off::Version);
    d.novice = p[off::Novice] != 0;
    out = d;
    return true;
}

std::string EncodeTrailer(const Defaults& d) {
    Block b = EncodeBlock(d);
    std::string t(reinterpret_cast<const char*>(b.data()), b.size());
    // Zeros fill the tail up to the signature, so the trailer is always 1165 + 257 = 1422 bytes
    // and the signature ends the file.
    t.append(TailSize - TrailerSignature.size(), '\0');
    t.append(TrailerSignature);
    return t;
}

// Only the last bytes are compared, so any tail at least as long as the signature can be passed; a
// shorter one is never a match.
bool HasTrailerSignature(std::string_view fileTail) {
    return fileTail.size() >= TrailerSignature.size() &&
           fileTail.substr(fileTail.size() - TrailerSignature.size()) == TrailerSignature;
}

} // namespace config
