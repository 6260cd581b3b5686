// The archiver families as tables (prefixes, labels, note lines) and the
// pure rules that turn a pane's directory, a typed name or a list of names
// into the texts of archiver command lines.
#include <array>
#include <cctype>

#include "archive/archive.h"

namespace archive {

namespace {

// One family's texts; kind 5 has a row for LHA and one for LHARC.
struct Family {
    // The label that opens the submenu's prompt row, the note shown under it, and the labels
    // written before the edited extract line and before the typed archive name.
    std::string_view menuLabel;
    std::string_view note;
    std::string_view commandLabel;
    std::string_view filenameLabel;
    // Extract, View, Add, Test, Scan: the order of Op.
    std::array<std::string_view, 5> prefix;
    // List, Extract, Delete: the order of ZoomOp.
    std::array<std::string_view, 3> zoom;
};

// Rows 0 to 7 follow the Kind numbers, so FamilyOf indexes them by kind directly; row 8 holds the
// LHARC names of kind 5. Most prefixes end in blanks, and ArchiveCommand appends one more before
// the archive path.
constexpr std::array<Family, 9> Families{{
    {"Varno ARCx:",
     "ARCA.COM, ARCE.COM and ARCV.COM must be pathed",
     "ARCE command line: ",
     "ARC Filename: ",
     {"ARCE     ", "ARCV    ", "ARCA     ", "ARCE ", "ARCV    "},
     {"ARCE    ", "ARCE    ", ""}},
    {"Tovi PKARC:",
     "PKARC.COM and PKXARC.COM must be pathed",
     "PKXARC command line: ",
     "PKARC Filename: ",
     {"PKXARC   ", "PKARC V ", "PKARC U ", "PKXARC -T ", "PKARC V "},
     {"PKXARC   -c ", "PKXARC  ", "PKARC d "}},
    {"Tovi PKPAK:",
     "PKPAK.EXE and PKUNPAK.EXE must be pathed",
     "PKUNPAK command line: ",
     "PKPAK Filename: ",
     {"PKUNPAK  ", "PKPAK V ", "PKPAK U ", "PKUNPAK -T ", "PKPAK V "},
     {"PKUNPAK  -c ", "PKUNPAK ", "PKPAK d "}},
    {"Tovi PKZIP:",
     "PKZIP.EXE and PKUNZIP.EXE must be pathed",
     "PKUNZIP command line: ",
     "PKZIP Filename: ",
     {"PKUNZIP  ", "PKZIP -V ", "PKZIP -U ", "PKUNZIP -T ", "PKZIP -V "},
     {"PKUNZIP  -c ", "PKUNZIP ", "PKZIP -d "}},
    {"NoGate PAK:",
     "PAK.EXE must be pathed",
     "PAK command line: ",
     "PAK Filename: ",
     {"PAK E  ", "PAK V   ", "PAK U  ", "PAK T  ", "PAK V "},
     {"PAK P ", "PAK E ", "PAK D "}},
    {"Ornuk LHA:",
     "LHA.EXE / LHARC.EXE must be pathed",
     "LHA command line: ",
     "LHA Filename: ",
     {"LHA E  ", "LHA L ", "LHA U ", "LHA T ", "LHA L "},
     {"LHA P ", "LHA E ", "LHA D "}},
    {"Vesk ARJ:",
     "ARJ.EXE must be pathed",
     "ARJ command line: ",
     "ARJ Filename: ",
     {"ARJ E  ", "ARJ L   ", "ARJ U  ", "ARJ T  ", "ARJ L "},
     {"ARJ P ", "ARJ E ", "ARJ D "}},
    {"SEA ARC+:",
     "ARC.EXE must be pathed",
     "ARC command line: ",
     "ARC Filename: ",
     {"ARC X  ", "ARC L   ", "ARC U  ", "ARC T  ", "ARC L "},
     {"ARC P ", "ARC X ", "ARC D "}},
    // Kind 5 when LHA.EXE is not on the path.
    {"Ornuk LHARC:",
     "LHA.EXE / LHARC.EXE must be pathed",
     "LHA command line: ",
     "LHA Filename: ",
     {"LHARC E  ", "LHARC L  ", "LHARC U ", "LHARC T ", "LHARC L "},
     {"LHARC P ", "LHARC E ", "LHARC D "}},
}};

// A kind outside 0 to 7, such as an unknown ALTARC code, falls back to the SEA ARC row. Kind 5
// takes the LHARC row when `lha` is false.
const Family& FamilyOf(int kind, bool lha) {
    if (kind < 0 || kind > 7) kind = KindSeaArc;
    if (kind == KindLha && !lha) return Families[8];
    return Families[size_t(kind)];
}

// Only blanks are stripped; a text of blanks alone gives an empty string.
std::string Trimmed(std::string_view s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(' ');
    return std::string(s.substr(a, b - a + 1));
}

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

} // namespace

// Each later test overrides the earlier ones. For example, altarc 7, extension " zip" and Ctrl-L
// first give 3 for ZIP, then 5 for Ctrl-L, so 5 is returned. Any other extension or key leaves the
// ALTARC code unchanged, even one out of range; FamilyOf clamps it later.
int ChooseKind(int altarc, std::string_view ext, uint8_t commandKey) {
    std::string e = Upper(Trimmed(ext));
    int kind = altarc;
    if (e == "ZIP" || commandKey == KeyCtrlZ) kind = KindPkzip;
    if (e == "PAK") kind = KindPak;
    if (e == "LZH" || commandKey == KeyCtrlL) kind = KindLha;
    if (e == "ARJ" || commandKey == KeyCtrlJ) kind = KindArj;
    return kind;
}

// The Op and ZoomOp values index the family's arrays in the order of their enums.
std::string_view Prefix(int kind, Op op, bool lha) {
    return FamilyOf(kind, lha).prefix[size_t(op)];
}
std::string_view MenuLabel(int kind, bool lha) {
    return FamilyOf(kind, lha).menuLabel;
}
// The kind-5 rows for LHA and LHARC carry the same note and labels, so passing true for `lha`
// changes nothing here or in the two label functions below.
std::string_view NoteLine(int kind) {
    return FamilyOf(kind, true).note;
}
std::string_view CommandLineLabel(int kind) {
    return FamilyOf(kind, true).commandLabel;
}
std::string_view FilenameLabel(int kind) {
    return FamilyOf(kind, true).filenameLabel;
}
std::string_view ZoomPrefix(int kind, ZoomOp op, bool lha) {
    return FamilyOf(kind, lha).zoom[size_t(op)];
}

// "C:\WORK" becomes "C:\WORK\", and "C:\" stays as it is. "A:\" and "b:" both end as the bare
// drive ("A:", "b:"). An empty path becomes "\".
std::string DirectoryText(std::string_view panePath) {
    std::string d(panePath);
    if (d.empty() || d.back() != '\\') d += '\\';
    char drive = d.empty() ? 0 : char(std::toupper(static_cast<unsigned char>(d[0])));
    // "A:\FILE.ARC" would be read by the archivers as is; DOS kept diskette
    // roots as "A:" so that the name follows the colon directly.
    if (d.size() == 3 && (drive == 'A' || drive == 'B')) d.pop_back();
    return d;
}

// With kind 7 and path "C:\WORK" the result is "C:\WORK\*.*". An LZH file on "C:\WORK" gives
// "C:\WORK\". withBackslash adds only a missing backslash, so an LZH file under kind 7 does not
// get two.
std::string ExtractAllDestination(int kind, std::string_view ext, std::string_view panePath) {
    std::string dest(panePath);
    auto withBackslash = [&] {
        if (dest.empty() || dest.back() != '\\') dest += '\\';
    };
    if (Upper(Trimmed(ext)) == "LZH") withBackslash();
    if (kind == KindSeaArc) {
        withBackslash();
        dest += "*.*";
    }
    return dest;
}

// "D:" gives "D:ZMTEMP.XXX". Both "D:\TMP\" and "D:\TMP" give "D:\TMP\ZMTEMP.XXX".
std::string TempListingName(std::string_view workDir, std::string_view startDir) {
    if (workDir != "<NONE>") {
        std::string name(workDir);
        // A bare drive or a root already ends where the name goes.
        if (name.size() == 2 || (!name.empty() && name.back() == '\\'))
            name += "ZMTEMP.XXX";
        else
            name += "\\ZMTEMP.XXX";
        return name;
    }
    char drive =
        startDir.empty() ? 'C' : char(std::toupper(static_cast<unsigned char>(startDir[0])));
    // Without a work directory the listing goes to the root of the start drive, C when startDir is
    // empty. Drives A and B give the empty result.
    if (drive >= 'C') return std::string(1, drive) + ":\\ZMTEMP.XXX";
    return {};
}

// A name without "\" or ":" lies in the pane's directory. "D:\ARC\NEW" gives "D:\ARC", "D:NEW"
// gives "D:", "D:\NEW" gives the root "D:\", and "\ARC\NEW" gives "\ARC".
std::string ArchiveDirectory(std::string_view typedName, std::string_view directoryText) {
    if (typedName.find_first_of("\\:") == std::string_view::npos) return std::string(directoryText);
    // The last separator, scanning back no further than the second character.
    size_t cut = std::string_view::npos;
    // Index 0 is never examined, so a single leading backslash counts as the root.
    for (size_t i = typedName.size(); i-- > 1;) {
        if (typedName[i] == '\\' || typedName[i] == ':') {
            cut = i;
            break;
        }
    }
    if (cut == std::string_view::npos) return "\\"; // "\NAME": the root of the current drive
    std::string dir(typedName.substr(0, cut + 1));
    // A root keeps its backslash; other directories lose it.
    bool root = dir == "\\" || (dir.size() == 3 && dir[1] == ':');
    if (dir.back() == '\\' && !root) dir.pop_back();
    return dir;
}

// Example with base "PAK U X " (8 characters) and limit 12: "AB" makes 11 characters and stays;
// "CD" makes 14, so one run holds both names and the line starts over. An empty name list gives no
// runs. When the base alone exceeds the limit, every name gets a run of its own.
std::vector<std::string> Batches(std::string_view base, const std::vector<std::string>& names,
                                 size_t limit, std::string_view suffix) {
    std::vector<std::string> runs;
    std::string line(base);
    bool pending = false;
    for (const std::string& n : names) {
        line += n;
        line += ' ';
        pending = true;
        if (line.size() > limit) {
            runs.push_back(line + std::string(suffix));
            line = std::string(base);
            pending = false;
        }
    }
    if (pending) runs.push_back(line + std::string(suffix));
    return runs;
}

namespace {
// The byte is read unsigned, so bytes from 0x80 up do not count as control characters.
bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}
bool HasControl(std::string_view s) {
    for (char c : s)
        if (IsControl(c)) return true;
    return false;
}
} // namespace

// The first failing check gives the reason, and an empty view means the name is accepted. Only
// kind 7 lets a name begin with '-'.
std::string_view MemberWordProblem(int kind, std::string_view name) {
    if (name.empty() || name == "." || name == "..") return "is no file name";
    if (HasControl(name)) return "holds a control character";
    if (name.find('"') != std::string_view::npos) return "holds a double quote";
    if (name.find_first_of("*?") != std::string_view::npos) return "holds a wildcard";
    if (name.find_first_of("/\\:") != std::string_view::npos) return "holds a path";
    if (kind != KindSeaArc && name[0] == '-') return "starts like a switch";
    return {};
}

// A name accepted by MemberWordProblem holds no double quote, so the quotes added here stay
// balanced.
std::string MemberWord(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// A control character would split one entry into more lines of the list file. A leading '@' or '!'
// is the list-file marker that Add puts on the command line.
std::string_view ListEntryProblem(std::string_view name) {
    if (name.empty()) return "is no file name";
    if (HasControl(name)) return "holds a line break or control character";
    if (name.find_first_of("*?") != std::string_view::npos) return "holds a wildcard";
    if (name[0] == '-' || name[0] == '@' || name[0] == '!') return "starts like a switch";
    if (name.front() == ' ' || name.back() == ' ') return "has blanks at an end";
    return {};
}

// A name that goes on the command line rather than into a list is refused only for '*', '?' or
// '['.
std::string_view AddNameProblem(bool listed, std::string_view hostName) {
    if (listed) return ListEntryProblem(hostName);
    if (hostName.find_first_of("*?[") != std::string_view::npos) return "holds a wildcard";
    return {};
}

} // namespace archive
