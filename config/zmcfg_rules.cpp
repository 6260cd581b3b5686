// The configurator's rules: switches, question texts, menu values and the
// colour grid. No screen or file access here.
#include <algorithm>
#include <cctype>

#include "config/zmcfg.h"

namespace zmcfg {

using config::Mode;

namespace {

// Each character goes through unsigned char first, since std::toupper is undefined for negative
// values other than EOF.
std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

struct SwitchWord {
    std::string_view word;
    int flag;
};
// FlagCount sizes both the word table and the on/off array in ParseSwitches, so a new switch needs
// an enumerator before FlagCount and a row in SwitchWords.
enum Flag { FMono, FNovice, FEga, FVga, FCga, FInv, FMouse, FList, FSwap, FAll, FlagCount };
constexpr std::array<SwitchWord, FlagCount> SwitchWords = {{
    {"/M", FMono},
    {"/NOVICE", FNovice},
    {"/EGA", FEga},
    {"/VGA", FVga},
    {"/CGA", FCga},
    {"/I", FInv},
    {"/MOUSE", FMouse},
    {"/LIST", FList},
    {"/SWAP", FSwap},
    {"/ALL", FAll},
}};

// TextsOf uses the Mode value directly as the row index, so the rows must follow the order of the
// Mode enumerators.
constexpr std::array<ModeTexts, 6> ModeTextTable = {{
    {"ZELMAR currently in NOVICE mode... Change to INTERMEDIATE?  Y/[N]",
     "ZELMAR currently in INTERMEDIATE mode... Change to NOVICE?  Y/[N]", "NOVICE mode.",
     "INTERMEDIATE mode."},
    {"ZELMAR currently in 43/50-line EGA/VGA mode... Change to 25-line CGA?  Y/[N]",
     "ZELMAR currently in 25-line CGA mode... Change to 43/50-line EGA/VGA?  Y/[N]",
     "EGA/VGA mode.", "CGA mode."},
    {"ZELMAR currently sorting size|date descending... Change to ascending?  Y/[N]",
     "ZELMAR currently sorting size|date ascending... Change to descending?  Y/[N]",
     "size|date descending.", "size|date ascending."},
    {"ZELMAR currently recognizes mouse. Change to ignore mouse?  Y/[N]",
     "ZELMAR currently ignores mouse. Change to recognize mouse?  Y/[N]", "recognize mouse.",
     "ignore mouse."},
    {"ZELMAR currently defaults to Varno's LIST.  Change to ZMLIST?  Y/[N]",
     "ZELMAR currently defaults to ZMLIST.  Change to Varno's LIST?  Y/[N]", "use Varno's LIST.",
     "use ZMLIST."},
    {"ZELMAR currently swaps to EMS/Disk... Change to not swap?  Y/[N]",
     "ZELMAR currently does not swap... Change to swap to EMS/Disk?  Y/[N]", "swap to EMS/Disk.",
     "NOT swap to EMS/Disk."},
}};

// All five texts are 12 characters wide, so the menu value has the same width for every sort code
// 0..4.
constexpr std::array<std::string_view, 5> SortTexts = {
    "Unsorted    ", "by Name     ", "by Extension", "by Size     ", "by Date     ",
};

struct Archiver {
    uint8_t code;
    std::string_view label;
    std::string_view summary;
};
// NextArchiver depends on the rows being in ascending code order.
constexpr std::array<Archiver, 5> Archivers = {{
    {0, "Varno ARCx        ", "ARCx"},
    {1, "Tovi PKARC/PKXARC ", "PKARC"},
    {2, "Tovi PKPAK/PKUNPAK", "PKPAK"},
    {4, "NoGate PAK        ", "PAK"},
    {7, "SEA's ARC+Plus    ", "SEA's ARC+Plus    "},
}};

constexpr std::array<std::string_view, MenuCount> MenuLabels = {
    "Default Sort Choice",  "Default File Mask", "ARChive utility", "Check Snow on CGA",
    "Direct Screen Writes", "Confirm Exit",      "Colors",          "Exit",
};

constexpr std::array<ColourItem, ColourItemCount> ColourItems = {{
    {"Path Name - Program Action Prompts", 1},
    {"Currently selected Menu Option - Help Highlights", 3},
    {"Display Border - Help Screens", 5},
    {"Normal File Name Display", 6},
    {"Help prompt on Sign-on Screen", 4},
    {"Menu Options - Path - Directory Size / Space Left", 9},
    {"Tagged File Name", 10},
    {"Current and Tagged File Name", 8},
    {"Currently selected File Name", 11},
    {"Key letters of Menu Options", 12},
    {"Restore colors to original Zelmar defaults", 0},
}};

// A code absent from the table yields nullptr, which ArchiverLabel and ArchiverSummary turn into
// an empty view.
const Archiver* FindArchiver(uint8_t code) {
    for (const Archiver& a : Archivers)
        if (a.code == code) return &a;
    return nullptr;
}

// Only widens: a string already at or past the width comes back whole, never cut.
std::string PadTo(std::string_view s, std::size_t width, char fill) {
    std::string out(s);
    if (out.size() < width) out.append(width - out.size(), fill);
    return out;
}

} // namespace

// Arguments only set flags, so repeats collapse and the argument order is lost. The question order
// is fixed by the pushes below: "/swap /Vga /ega" gives Video, Video, Swap.
Switches ParseSwitches(const std::vector<std::string>& args) {
    std::array<bool, FlagCount> on{};
    for (const std::string& a : args) {
        std::string u = Upper(a);
        for (const SwitchWord& s : SwitchWords)
            if (u == s.word) on[s.flag] = true;
    }
    // /ALL is expanded after the scan and adds /EGA but not /VGA, /CGA or /M, so "/ALL /VGA" asks
    // the screen-lines question twice.
    if (on[FAll]) on[FNovice] = on[FEga] = on[FInv] = on[FMouse] = on[FList] = on[FSwap] = true;
    Switches sw;
    sw.mono = on[FMono];
    if (on[FNovice]) sw.questions.push_back(Mode::Novice);
    for (int f : {FEga, FVga, FCga})
        if (on[f]) sw.questions.push_back(Mode::Video);
    if (on[FInv]) sw.questions.push_back(Mode::InverseSort);
    if (on[FMouse]) sw.questions.push_back(Mode::Mouse);
    if (on[FList]) sw.questions.push_back(Mode::ListViewer);
    if (on[FSwap]) sw.questions.push_back(Mode::Swap);
    return sw;
}

const ModeTexts& TextsOf(Mode m) {
    return ModeTextTable[static_cast<int>(m)];
}

// "zelmar" becomes "ZELMAR.EXE" and "zm.com" stays "ZM.COM". Any point, even a leading one, stops
// the suffix, and an empty answer gives ".EXE".
std::string TargetNameFromAnswer(std::string_view answer) {
    std::string name(answer);
    if (name.find('.') == std::string::npos) name += ".EXE";
    return Upper(name);
}

// A result outside 1..count goes to the far end rather than being wrapped by the remainder: with
// count 8, 7+3 gives 1, and 1-1 gives 8.
int MoveSelection(int item, int delta, int count) {
    item += delta;
    if (item < 1) item = count;
    if (item > count) item = 1;
    return item;
}

// Values past 4 also restart at 0, so an out-of-range stored sort leads back into range.
uint16_t NextSort(uint16_t sort) {
    return sort >= 4 ? 0 : static_cast<uint16_t>(sort + 1);
}

uint8_t NextArchiver(uint8_t code) {
    // A code not offered steps to the next one that is, as if it sat in order.
    for (const Archiver& a : Archivers)
        if (a.code > code) return a.code;
    // No code above `code` (7 or more) means a wrap to the first row. For example, 3 steps to 4
    // and 7 steps to 0.
    return Archivers[0].code;
}

std::string_view SortText(uint16_t sort) {
    return sort < SortTexts.size() ? SortTexts[sort] : "";
}

std::string_view ArchiverLabel(uint8_t code) {
    const Archiver* a = FindArchiver(code);
    return a ? a->label : "";
}

std::string_view ArchiverSummary(uint8_t code) {
    const Archiver* a = FindArchiver(code);
    return a ? a->summary : "";
}

std::string_view YesNo(bool on) {
    return on ? "Yes" : "No ";
}

// Items 1..6 are dot-filled because a value follows them; Colors and Exit are blank-filled. For
// example, "Colors" becomes a blank, "Colors", 16 blanks and a blank: 24 columns.
std::string MenuLabelCell(int item) {
    char fill = item <= ItemQexit ? '.' : ' ';
    return " " + PadTo(MenuLabels[item - 1], 22, fill) + " ";
}

// Items 7 and 8, any out-of-range item, and an archiver code not in the table all give an empty
// value.
std::string MenuValue(int item, const config::Defaults& d) {
    switch (item) {
    case ItemSort:
        return std::string(SortText(d.sort));
    case ItemMask:
        return d.mask.str() + "        ";
    case ItemArchiver:
        return std::string(ArchiverLabel(d.altarc));
    case ItemSnow:
        return std::string(YesNo(d.chksnow));
    case ItemDirect:
        return std::string(YesNo(d.directVideo));
    case ItemQexit:
        return std::string(YesNo(d.qexit));
    default:
        return "";
    }
}

// Only the first 12 characters are kept, so "ABCDEFGHIJKLMN" becomes "ABCDEFGHIJKL". The case is
// left as typed.
std::string MaskFromAnswer(std::string_view answer) {
    if (answer.empty()) return "*.*";
    return std::string(answer.substr(0, 12));
}

const ColourItem& ColourItemOf(int item) {
    return ColourItems[item - 1];
}

std::string ColourLabelCell(int item) {
    return " " + PadTo(ColourItemOf(item).label, 50, ' ') + " ";
}

// Mode 7 adds 12 to reach the monochrome half. Item 4 edits entry 6, or 18 in mode 7; the restore
// item stays 0 either way.
int EditedEntry(int item, bool videoMode7) {
    int e = ColourItemOf(item).entry;
    return videoMode7 && e > 0 ? e + 12 : e;
}

// The high nibble is the background and the low nibble the foreground. 0x1E gives background 1 and
// foreground 14, and ValueOf gives back 1*16+14 = 30.
GridCell CellOf(uint8_t value) {
    return {(value / 16) % 16, value % 16};
}

uint8_t ValueOf(GridCell c) {
    return static_cast<uint8_t>(c.background * 16 + c.foreground);
}

// Background wraps within 0..7 and foreground within 0..15: Right from 7 gives 0, and Up from 0
// gives 15.
GridCell MoveCell(GridCell c, uint8_t scan) {
    switch (scan) {
    case ScanRight:
        c.background = c.background >= 7 ? 0 : c.background + 1;
        break;
    case ScanLeft:
        c.background = c.background <= 0 ? 7 : c.background - 1;
        break;
    case ScanDown:
        c.foreground = c.foreground >= 15 ? 0 : c.foreground + 1;
        break;
    case ScanUp:
        c.foreground = c.foreground <= 0 ? 15 : c.foreground - 1;
        break;
    default:
        break;
    }
    return c;
}

} // namespace zmcfg
