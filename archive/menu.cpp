// The archive submenu and the archiver commands it runs: extract all, view,
// test, add (with the family question and the list file or batches), and
// the zoom scan that hands an archiver's listing to the zoom view.
#include <cctype>

#include "archive/internal.h"
#include "panes/panes.h"
#include "platform/console/console.h"
#include "platform/dos/command.h"
#include "platform/dos/dos.h"
#include "screen/screen.h"
#include "swap/swap.h"

namespace archive {

// Holds the shipped defaults shown in the header until start-up assigns the real values.
Setup setup;
// Every archiver line goes through this one function, from both RunOnCleanScreen and
// RunOnChildScreen, so replacing it captures or redirects all of them.
std::function<int(std::string_view)> runCommandLine = [](std::string_view line) {
    return dos::RunCommandLine(line);
};

namespace {
using scr::R;

// LongMessageMs also sets the pause after a scan error; CommentHintMs is the longer pause after
// the PKZIP comment hint.
constexpr int LongMessageMs = 1500;
constexpr int CommentHintMs = 4000;
constexpr uint8_t Esc = 27, Enter = 13;

// `n` indexes the colour table without a range check.
uint8_t Colour(int n) {
    return scr::colours[size_t(n)];
}

// The prompt row is R() and the bottom row is R() + 1. The prompt text is centred over 80 columns
// and the bottom text over 79.
void PromptRowText(std::string_view text) {
    scr::WriteAt(1, R(), Colour(1), scr::Centre(text, 80));
}
void BottomRowText(std::string_view text, int colour) {
    scr::WriteAt(1, R() + 1, Colour(colour), scr::Centre(text, 79));
}

std::string Trim(std::string_view s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(' ');
    return std::string(s.substr(a, b - a + 1));
}

// Only whether the file is on the path matters; the full name it finds is dropped.
bool Found(std::string_view name) {
    std::string full;
    return dos::FindOnPath(name, full);
}

// A key or mouse button, the pointer shown while waiting.
uint16_t WaitKey() {
    con::Console& c = con::Current();
    if (scr::mouseActive) c.ShowPointer();
    uint16_t k = scr::ReadKeyWord();
    if (scr::mouseActive) c.HidePointer();
    return k;
}

// Only the low byte is used, so a key that carries only a scan code gives 0.
uint8_t UpperChar(uint16_t k) {
    return uint8_t(std::toupper(k & 0xFF));
}

// ---- Submenu ---------------------------------------------------------------

struct ClickColumns {
    // A left click on the prompt row whose column lies in from..to, both inclusive, acts as `key`.
    int from, to;
    uint8_t key;
};
// A left click between these ranges leaves key 0, and the submenu keeps waiting.
constexpr ClickColumns SubmenuClicks[] = {
    {19, 23, 'A'}, {27, 35, 'E'}, {39, 44, 'V'}, {48, 53, 'T'}, {57, 62, 'Z'}, {66, 79, Esc},
};

// Loops until Esc, A, E, T, V or Z arrives, then clears the prompt and bottom rows. The family
// label depends on whether LHA.EXE is found at that moment.
uint8_t Submenu(const Command& cmd) {
    panes::DrawCursor();
    PromptRowText(std::string(MenuLabel(cmd.kind, LhaPresent())) +
                  "   <A>dd   <E>xtract   <V>iew   <T>est   <Z>oom   <ESC> Quit");
    BottomRowText(NoteLine(cmd.kind), 5);
    uint8_t key = 0;
    for (;;) {
        uint16_t k = WaitKey();
        key = 0;
        // When the mouse is active, any button, or any key with a zero low byte, counts as Esc,
        // except a left click on the prompt row, which is mapped by column. When the mouse is not
        // active such keys give 0 and are ignored.
        if (scr::mouseActive && (k == con::MouseLeft || k == con::MouseRight ||
                                 k == con::MouseCentre || (k & 0xFF) == 0)) {
            key = Esc;
            if (k == con::MouseLeft && con::Current().PointerRow() == R()) {
                key = 0;
                int col = con::Current().PointerColumn();
                for (const auto& c : SubmenuClicks)
                    if (col >= c.from && col <= c.to) key = c.key;
            }
        } else {
            key = UpperChar(k);
        }
        // "L" works as another key for Zoom.
        if (key == 'L') key = 'Z';
        if (key == Esc || key == 'A' || key == 'E' || key == 'T' || key == 'V' || key == 'Z') break;
    }
    scr::ClearPromptRow();
    scr::ClearBottomRow();
    return key;
}

// ---- Family question -----------------------------------------------------------

constexpr std::string_view AltarcHint(int altarc) {
    switch (altarc) {
    case 0:
        return "Press \"A\" for Varno ARCA";
    case 1:
        return "Press \"A\" for Tovi PKARC";
    case 2:
        return "Press \"A\" for Tovi PKPAK";
    case 4:
        return "Press \"A\" for NoGate PAK";
    default:
        return "Press \"A\" for SEA ARC+Plus";
    }
}

// When none of PKZIP.EXE, ARJ.EXE and LHA.EXE is found, 'A' is returned without asking. Otherwise
// only the families found are offered; with ZIP and ARJ alone the prompt reads "ARC, ZIP, ARJ?
// [A]/Z/J". A or Enter gives 'A', and a letter for a family that was not found beeps.
uint8_t FamilyQuestion() {
    bool zip = Found("PKZIP.EXE"), arj = Found("ARJ.EXE"), lha = Found("LHA.EXE");
    if (!zip && !arj && !lha) return 'A';
    std::string q = "ARC";
    if (zip) q += ", ZIP";
    if (lha) q += ", LHZ";
    if (arj) q += ", ARJ";
    q += "?  [A]";
    if (zip) q += "/Z";
    if (lha) q += "/L";
    if (arj) q += "/J";
    PromptRowText(q);
    std::string hint(AltarcHint(setup.altarc));
    if (zip) hint += " | \"Z\" for PKZIP";
    if (lha) hint += " | \"L\" for LHArc";
    if (arj) hint += " | \"J\" for ARJ";
    BottomRowText(hint, 5);
    for (;;) {
        uint16_t k = WaitKey();
        uint8_t c = UpperChar(k);
        if (c == 'A' || c == Enter) return 'A';
        if ((c == 'Z' && zip) || (c == 'J' && arj) || (c == 'L' && lha)) return c;
        scr::Beep();
    }
}

// ---- Running ---------------------------------------------------------------------

void ToStartMode() {
    con::Current().SetTallMode(setup.startTall);
}
void BackFromStartMode() {
    if (R() > 26) con::Current().SetTallMode(true);
}

// Extract all, view and test: the archiver runs in the start directory (the
// archive and destination paths are complete) on a cleared screen.
void RunOnCleanScreen(const Command& cmd, std::string_view line, bool extract,
                      std::string_view runIn) {
    std::string dir = runIn.empty() ? setup.startDir : std::string(runIn);
    if (!panes::ChangeDirectory(dir)) {
        NotResponding();
        return;
    }
    panes::DrawBottomMenu(1);
    scr::SaveScreen();
    scr::SetColour(Colour(5));
    scr::ClearScreen();
    ToStartMode();
    int rc;
    {
        // The archiver's output (a View listing above all) must stay
        // readable under the key wait.
        swap::HoldTerminal hold(swap::ChildScreen::Cleared);
        // The hold ends with this block, before any error message is shown on the program's own
        // screen.
        rc = runCommandLine(line);
        scr::WaitAfterProgram();
    }
    if (rc != 0) scr::ShowExecError(rc);
    BackFromStartMode();
    if (setup.setupMouse) setup.setupMouse();
    scr::RestoreScreen();
    if (extract) RereadActive(cmd.name);
}

// Real ARC writes what it extracts to the current directory and takes its
// names as member patterns, so "X:\DIR\*.*" is run as the archive alone in
// X:\DIR. Other tails run as typed.
void ExtractAll(const Command& cmd, const std::string& prefix) {
    std::string dest = ExtractAllDestination(cmd.kind, cmd.ext, panes::ActivePane().path.view());
    std::string tail = cmd.archivePath + " " + dest;
    std::string_view label = CommandLineLabel(cmd.kind);
    scr::ClearBottomRow();
    scr::WriteAt(1, R() + 1, Colour(1), label);
    std::string edited = scr::EditLine(tail, 56, 1 + int(label.size()), R() + 1, "\r").text;
    if (Trim(edited).empty()) return;
    std::string runIn;
    std::string line = prefix + edited;
    if (cmd.kind == KindSeaArc) {
        std::string t = Trim(edited);
        size_t blank = t.find(' ');
        if (blank != std::string::npos && t.size() > 4 && t.ends_with("\\*.*") &&
            t.find(' ', blank + 1) == std::string::npos) {
            runIn = t.substr(blank + 1, t.size() - blank - 1 - 4);
            if (runIn.size() == 2) runIn += '\\';
            line = prefix + t.substr(0, blank);
        }
    }
    RunOnCleanScreen(cmd, line, true, runIn);
}

// ---- Zoom scan -------------------------------------------------------------------

void ShowScanError(int kind) {
    scr::WriteAt(1, R(), Colour(1), scr::Centre("SCAN ERROR: Zoom aborted...", 79));
    scr::Beep();
    if (kind == KindPkzip) {
        BottomRowText("Probably non-standard comment - Run 'PKZIP -Z' and change.", 1);
        scr::Delay(CommentHintMs);
    } else {
        scr::Delay(LongMessageMs);
    }
}

// Reads, closes and deletes the listing; opens the view when it has items.
void ReadListingFile(const std::string& tempName, Command& cmd) {
    dos::File f;
    if (dos::Open(tempName, dos::OpenMode::Read, f, dos::NoFollow) != dos::Ok) return;
    std::string text;
    char buf[4096];
    size_t got = 0;
    while (dos::Read(f, buf, sizeof buf, got) == dos::Ok && got > 0)
        text.append(buf, got);
    f.close();
    dos::Delete(tempName);
    Listing listing = ReadListing(cmd.kind, text);
    if (listing.scanError) {
        ShowScanError(cmd.kind);
        return;
    }
    if (!listing.items.empty()) ZoomView(cmd, listing.items);
}

// The kind is chosen again from ALTARC, the extension and the key, so the zoom does not depend on
// the submenu's choice.
void ZoomScan(Command& cmd) {
    panes::Pane& active = panes::ActivePane();
    cmd.kind = ChooseKind(setup.altarc, cmd.ext, cmd.key);
    BottomRowText("Scanning contents of " + cmd.name + ", please wait...", 1);
    std::string tempName = TempListingName(setup.workDir, setup.startDir);
    // An empty name means a diskette start drive. At least 1024 free bytes are required on drive
    // 0, and then the listing goes to the current directory under its bare name. The message names
    // the active pane's drive.
    if (tempName.empty()) {
        int64_t freeBytes = 0;
        if (dos::FreeSpace(0, freeBytes) != dos::Ok || freeBytes < 1024) {
            std::string drive = active.path.empty() ? "?" : std::string(1, active.path[0]);
            LongMessage("Insufficient disk space for ArcZoom on drive " + drive + ":");
            panes::DrawBottomMenu(1);
            return;
        }
        tempName = "ZMTEMP.XXX";
    }
    // The listing is made here first so that a link planted under the fixed
    // name is refused before the shell's redirection would follow it.
    {
        dos::File f;
        // The file is created with NoFollow and closed when `f` leaves the block; the shell's ">"
        // redirection then writes into it.
        int rc = dos::Create(tempName, 0, f, dos::NoFollow);
        if (rc != dos::Ok) {
            scr::ShowExecError(rc);
            panes::DrawBottomMenu(1);
            return;
        }
    }
    // For kind 3 this gives, for example, "PKZIP -V C:\WORK\DATA.ZIP >C:\ZMTEMP.XXX".
    std::string line =
        std::string(Prefix(cmd.kind, Op::Scan, LhaPresent())) + cmd.archivePath + " >" + tempName;
    con::Current().SetCursor(2, R() - 2);
    if (cmd.kind == KindLha) scr::SaveScreen();
    int rc = RunOnChildScreen(line);
    if (cmd.kind == KindLha) scr::RestoreScreen();
    if (setup.setupMouse) setup.setupMouse();
    // After a failed run the listing is deleted here; after a successful one, ReadListingFile
    // deletes it once it has been read.
    if (rc != 0) {
        scr::ShowExecError(rc);
        dos::Delete(tempName);
    } else {
        ReadListingFile(tempName, cmd);
    }
    RereadActive(cmd.name);
    panes::DrawBottomMenu(1);
}

// ---- Add -------------------------------------------------------------------------

bool Add(Command& cmd, std::string prefix) {
    if (cmd.key != KeyCtrlJ && cmd.key != KeyCtrlL && cmd.key != KeyCtrlZ) {
        uint8_t family = FamilyQuestion();
        if (family == 'Z') {
            cmd.kind = KindPkzip;
            prefix = "PKZIP -U ";
        } else if (family == 'J') {
            cmd.kind = KindArj;
            prefix = "ARJ U ";
        } else if (family == 'L') {
            cmd.kind = KindLha;
            prefix = std::string(Prefix(KindLha, Op::Add, LhaPresent()));
        }
        scr::ClearPromptRow();
        scr::ClearBottomRow();
    }
    panes::Pane& active = panes::ActivePane();
    // The tag count is checked before the archive name is asked for.
    if (active.tagCount == 0) {
        LongMessage("No tagged files!  You must tag one or more files to compress.");
        return true;
    }
    std::string typed = Trim(scr::PromptLine(FilenameLabel(cmd.kind), 28));
    if (typed.empty()) {
        panes::DrawBottomMenu(1);
        return true;
    }
    // This base is used by kind 0 only. A typed name without "\" or ":" is placed in the pane's
    // directory.
    bool hasPath = typed.find_first_of("\\:") != std::string::npos;
    std::string archiveDir = ArchiveDirectory(typed, cmd.directory);
    std::string base = hasPath ? prefix + typed + " " : prefix + cmd.directory + typed + " ";

    scr::HideCursor();
    panes::DrawBottomMenu(1);
    std::string activePath = active.path.str();
    // The tagged names are bare, so the archivers run in the active pane's directory.
    if (!panes::ChangeDirectory(activePath)) {
        NotResponding();
        return false;
    }
    scr::SaveScreen();
    scr::SetColour(Colour(5));
    scr::ClearScreen();

    // Entries are numbered from 1. Tagged directories are left out.
    std::vector<std::string> dosNames;
    for (int i = 1; i <= active.count; ++i)
        if (active[i].tagged && !(active[i].attr & dos::AttrDirectory))
            dosNames.push_back(panes::EntryFileName(i));

    // ARCA gets one run per file, for example prefix + "C:\WORK\NEW C:\WORK\A.TXT".
    if (cmd.kind == KindArcx) {
        for (const std::string& n : dosNames)
            RunReported(base + cmd.directory + n);
    } else {
        // The other families take the typed name as given, relative to the active directory that
        // is now current.
        base = prefix + typed + " ";
        // Kind 5 uses a list file only when LHA.EXE is found; LHARC gets batches of names instead.
        bool lha = cmd.kind == KindLha && LhaPresent();
        if (cmd.kind == KindPkzip || cmd.kind == KindArj || lha) {
            // Host archivers look the names up on the host: the list holds
            // the host names of the tagged files.
            std::vector<std::string> lines;
            for (const std::string& n : dosNames)
                lines.push_back(HostName(n));
            if (WriteListFile(lines)) {
                // ARJ reads its list after "!", PKZIP and LHA after "@".
                RunReported(base + (cmd.kind == KindArj ? "!" : "@") + std::string(ListFile));
                DeleteListFile();
            } else {
                // When the list cannot be written, the archiver is not run, and the failure is
                // shown as access denied.
                scr::ShowExecError(dos::ErrAccessDenied);
            }
        } else {
            // Runs for PAK, PKARC, PKPAK, SEA ARC and LHARC are cut once a line passes 80
            // characters.
            for (const std::string& run : Batches(base, dosNames, 80))
                RunReported(run);
        }
    }
    scr::RestoreScreen();

    // When the archive's directory differs from the active one, the other pane is set to that
    // directory and drawn.
    std::string full;
    if (panes::ChangeDirectory(archiveDir) && dos::GetCurrentDir(0, full) == dos::Ok) {
        if (full != activePath) {
            // Drawn as the active side (the list drawing works on that one),
            // from its first entry: the new archive may be one row more
            // than the pane showed before.
            const int16_t side = panes::view.activeSide;
            const int other = panes::OtherSide();
            panes::pane[size_t(other)].path = full;
            panes::view.activeSide = static_cast<int16_t>(other);
            panes::ReadPane(full[0], other);
            panes::DrawList(1, R() - 4);
            panes::view.activeSide = side;
        }
    }
    // A new archive beside the tagged files shows up in the active pane.
    RereadActive(cmd.name);
    // false: child programs have run, so the caller sets the screen and the mouse up again.
    return false;
}

} // namespace

// ---- Shared helpers ----------------------------------------------------------------

bool LhaPresent() {
    return Found("LHA.EXE");
}

void LongMessage(std::string_view text) {
    PromptRowText(text);
    scr::Delay(LongMessageMs);
}

void NotResponding() {
    scr::Beep();
    scr::ShowMessage("Selected drive/directory does not respond...");
}

// The first TakeChildExitCode discards any code left from an earlier child. The screen then waits
// for a key only when the interpreter returned 0 and the child's code is 127. The interpreter's
// own result is returned.
int RunOnChildScreen(std::string_view line) {
    // What the shell answers for a program it cannot find; the ZIP
    // stand-ins answer the same when their host zip or unzip is missing.
    constexpr int ExitNotFound = 127;
    swap::HoldTerminal hold(swap::ChildScreen::Cleared);
    dos::TakeChildExitCode();
    const int rc = runCommandLine(line);
    if (rc == 0 && dos::TakeChildExitCode() == ExitNotFound) scr::WaitAfterProgram();
    return rc;
}

void RunReported(std::string_view line) {
    int rc = RunOnChildScreen(line);
    if (rc != 0) scr::ShowExecError(rc);
    if (setup.setupMouse) setup.setupMouse();
}

// The file is created with NoFollow, and an empty list still creates it. True only when every byte
// was written and the close succeeded.
bool WriteListFile(const std::vector<std::string>& lines) {
    dos::File f;
    if (dos::Create(ListFile, 0, f, dos::NoFollow) != dos::Ok) return false;
    std::string text;
    // Line feeds only: the archivers reading the list are host programs.
    for (const std::string& l : lines)
        text += l + "\n";
    size_t written = 0;
    bool ok = text.empty() || (dos::Write(f, text.data(), text.size(), written) == dos::Ok &&
                               written == text.size());
    return f.close() == dos::Ok && ok;
}

void DeleteListFile() {
    dos::Delete(ListFile);
}

// The name is split at its first point, with the base padded or cut to 8 characters and the
// extension to 3, so "DATA.ARC" is looked up as "DATA    " and "ARC". When the directory cannot be
// entered, nothing is read again.
void RereadActive(std::string_view name) {
    panes::Pane& active = panes::ActivePane();
    if (!panes::ChangeDirectory(active.path.view())) return;
    panes::ReadPane(active.path[0], panes::view.activeSide);
    size_t dot = name.find('.');
    std::string base(name.substr(0, dot));
    std::string ext = dot == std::string_view::npos ? "" : std::string(name.substr(dot + 1));
    base.resize(8, ' ');
    ext.resize(3, ' ');
    panes::LocateEntry(base, ext, true);
}

// Only the last part of the host path is returned. When the host path cannot be found, the DOS
// name is used.
std::string HostName(std::string_view dosName) {
    std::string host;
    if (dos::HostPath(dosName, host) != dos::Ok) return std::string(dosName);
    size_t slash = host.find_last_of('/');
    return slash == std::string::npos ? host : host.substr(slash + 1);
}

// ---- The command -------------------------------------------------------------------

bool ArchiveCommand(uint8_t commandKey, Mode mode) {
    panes::Pane& active = panes::ActivePane();
    if (active.count == 0 || active.cursor < 1 || active.cursor > active.count) return true;
    Command cmd;
    cmd.key = commandKey;
    const panes::FileEntry& e = active[active.cursor];
    cmd.ext = Trim(e.ext.view());
    cmd.name = panes::EntryFileName(active.cursor);
    // The kind is chosen before the submenu so that its label and note match the archive.
    cmd.kind = ChooseKind(setup.altarc, cmd.ext, commandKey);

    uint8_t op = 'Z';
    if (mode == Mode::Submenu) {
        op = Submenu(cmd);
        if (op == Esc) return true;
    }
    cmd.directory = DirectoryText(active.path.view());
    cmd.archivePath = cmd.directory + cmd.name;
    // E and Z both map to the Extract prefix; the zoom builds its own command line from the Scan
    // prefix.
    Op which = op == 'A' ? Op::Add : op == 'V' ? Op::View : op == 'T' ? Op::Test : Op::Extract;
    std::string prefix = std::string(Prefix(cmd.kind, which, LhaPresent())) + " ";

    // Add needs no archive under the cursor. The other operations accept only these extensions,
    // EXE included.
    if (op != 'A') {
        static constexpr std::string_view ArchiveExts[] = {"ARC", "PAK", "ZIP",
                                                           "LZH", "ARJ", "EXE"};
        bool isArchive = false;
        for (std::string_view x : ArchiveExts)
            if (cmd.ext == x) isArchive = true;
        if (!isArchive) {
            LongMessage(cmd.name + " not an .ARC .PAK .ZIP .ARJ or .LZH file!");
            panes::DrawBottomMenu(1);
            return true;
        }
    }

    switch (op) {
    case 'A':
        return Add(cmd, prefix);
    case 'V':
        RunOnCleanScreen(cmd, prefix + cmd.archivePath, false, "");
        return false;
    case 'T':
        // Kind 0 tests through ARCE with " /T" appended.
        RunOnCleanScreen(cmd, prefix + cmd.archivePath + (cmd.kind == KindArcx ? " /T" : ""), false,
                         "");
        return false;
    case 'Z':
        ZoomScan(cmd);
        return false;
    default:
        break;
    }
    // Extract: all files, or the zoom to pick them.
    BottomRowText("<A>ll files or <I>ndividual files?   [A]/I", 1);
    uint8_t answer = 0;
    while (answer != 'A' && answer != 'I') {
        uint16_t k = WaitKey();
        uint8_t c = UpperChar(k);
        if (c == Enter) c = 'A';
        if (c == Esc) {
            panes::DrawBottomMenu(1);
            return false;
        }
        answer = c;
    }
    if (answer == 'I')
        ZoomScan(cmd);
    else
        ExtractAll(cmd, prefix);
    return false;
}

} // namespace archive
