// Start-up in its fixed order, the command line, the work directory, the
// mouse set-up and the way back to DOS at the end.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "core/core.h"
#include "panes/panes.h"
#include "platform/dos/dos.h"
#include "screen/screen.h"
#include "swap/swap.h"
#include "tree/tree.h"

namespace core {

StartState start;
config::Defaults defaults = config::Shipped();

namespace {

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A directory argument as the program takes it: upper case, and a lone
// drive letter means the root of that drive.
std::string DirectoryArgument(std::string_view arg) {
    std::string d = Upper(arg);
    if (d.size() == 1 && d != "\\") d += ":\\";
    return d;
}

// Reads a file named by FindOnPath: a DOS path, or a host path when the
// program's own directory lies outside every drive. Answers a DOS or I/O
// result code.
int ReadWholeStart(const std::string& name, std::string& text) {
    text.clear();
    if (!name.empty() && name[0] == '/') {
        std::ifstream in(name, std::ios::binary);
        if (!in) return dos::ErrAccessDenied;
        char buf[512];
        in.read(buf, sizeof buf);
        text.assign(buf, size_t(in.gcount()));
        return in.bad() ? dos::ErrReadFault : dos::Ok;
    }
    dos::File f;
    int rc = dos::Open(name, dos::OpenMode::Read, f);
    if (rc != dos::Ok) return rc;
    char buf[512];
    size_t got = 0;
    rc = dos::Read(f, buf, sizeof buf, got);
    f.close();
    if (rc != dos::Ok) return rc;
    text.assign(buf, got);
    return dos::Ok;
}

// ZMPATH, else the first line of ZMPATH.CFG, else "<NONE>". False (with the
// report in `outcome`) when the file is there but cannot be read.
bool DetermineWorkDir(Outcome& outcome) {
    std::string env = dos::GetEnv("ZMPATH");
    if (!env.empty()) {
        start.workDir = env;
        return true;
    }
    std::string full;
    if (!dos::FindOnPath("ZMPATH.CFG", full)) {
        start.workDir = "<NONE>";
        return true;
    }
    std::string text;
    int rc = ReadWholeStart(full, text);
    if (rc != dos::Ok) {
        int io = dos::IoResultFor(rc);
        outcome.exitCode = io;
        outcome.message = "Runtime error " + std::to_string(io) + " reading " + full + "\r\n";
        return false;
    }
    start.workDir = FirstLine(text);
    return true;
}

void RestoreStartMode() {
    con::Console& con = con::Current();
    con.SetTallMode((start.startMode & ModeFont8x8) != 0);
    con.Clear(0x07);
    scr::SetColour(0x07);
}

// The directory argument made current and read back; false when DOS
// refused it.
bool TakeDirectory(const std::string& dir, Counted<80>& path) {
    if (!panes::ChangeDirectory(dir)) return false;
    std::string current;
    if (dos::GetCurrentDir(0, current) != dos::Ok) return false;
    path = current;
    return true;
}

void CommandLineError(const std::string& dir, Outcome& outcome) {
    panes::ChangeDirectory(start.startDir.view());
    RestoreStartMode();
    outcome.exitCode = 0;
    outcome.message = "\r\nCommand Line Error! (" + dir + " did not respond)\r\n";
    outcome.messageAttr = 0x0C;
}

bool IsMaskSwitch(std::string_view arg) {
    return Upper(arg.substr(0, 3)) == "/M=";
}

// A Linux user names directories as the shell gives them: an argument that
// names an existing host directory stands for its DOS path; everything else
// keeps its DOS meaning (an argument beginning with "/" that names no host
// directory is still a switch, a lone letter is a drive). False, with the
// report in `outcome`, when a pane's argument names a host directory that no
// drive holds.
bool TakeHostDirectories(std::vector<std::string>& args, Outcome& outcome) {
    for (size_t i = 0; i < args.size(); ++i) {
        const bool driveLetter =
            args[i].size() == 1 && std::isalpha(static_cast<unsigned char>(args[i][0]));
        if (IsMaskSwitch(args[i]) || driveLetter) continue;
        std::string dosPath;
        const int rc = dos::DosPathOfHostDir(args[i], dosPath);
        if (rc == dos::Ok) {
            args[i] = dosPath;
        } else if (rc == dos::ErrInvalidDrive && i < 2) {
            CommandLineError(args[i], outcome);
            return false;
        }
    }
    return true;
}

void TakeSettings(const config::Defaults& d) {
    panes::Settings& s = panes::settings;
    s.keyLetters = d.keyLetters;
    s.menuWords = d.menuWords;
    s.helpTexts = d.helpTexts;
    s.dirText = d.dirText;
    s.version = d.version;
    s.sortKey = static_cast<int16_t>(d.sort <= 4 ? d.sort : 1);
    s.fileMask = d.mask;
    s.novice = d.novice;
    s.sizeDateDescending = d.inv;
    s.freeMemory = FreeMemory;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!a.empty() && a[0] == '/') {
            std::string sw = Upper(a);
            if (IsMaskSwitch(sw)) {
                cl.maskGiven = true;
                cl.mask = std::string_view(sw).substr(3);
            }
            continue;
        }
        if (i == 0) cl.left = DirectoryArgument(a);
        if (i == 1) cl.right = DirectoryArgument(a);
    }
    return cl;
}

std::string FirstLine(std::string_view text) {
    size_t end = text.find_first_of("\r\n");
    if (end != std::string_view::npos) text = text.substr(0, end);
    Counted<80> line = text;
    return line.str();
}

// The program cannot measure what the host would still give it; it reports
// what a DOS program of its size had left in conventional memory.
int64_t FreeMemory() {
    constexpr int64_t Conventional = 655360;
    constexpr int64_t ProgramImage = 184320;
    int64_t entries = 0;
    for (int side = 1; side <= 2; ++side)
        entries += panes::pane[side].count;
    return Conventional - ProgramImage - entries * int64_t(sizeof(panes::FileEntry));
}

void SetupMouse() {
    con::Console& con = con::Current();
    scr::mouseActive = false;
    if (!defaults.mse) {
        con.MouseOff();
        return;
    }
    if (!con.MouseReset()) return;
    scr::mouseActive = true;
    // The pointer cell keeps its character in black on green on colour, and
    // is a diamond on monochrome.
    if (con.VideoMode() == ModeMono)
        con.SetPointerMasks(0x0000, 0x2E04);
    else
        con.SetPointerMasks(0x00FF, 0x2E00);
    con.MovePointer(panes::view.activeSide == 2 ? 44 : 3, 3);
}

bool StartUp(const std::vector<std::string>& args, const config::Defaults& fromFile,
             Outcome& outcome) {
    con::Console& con = con::Current();
    outcome = Outcome{};
    defaults = fromFile;

    std::string current;
    dos::GetCurrentDir(0, current);
    start.startDir = current;

    scr::SelectColours(defaults.colours);
    scr::UseNormalColour();

    TakeSettings(defaults);
    panes::ResetPanes();
    panes::pane[1].path = start.startDir;
    scr::redrawBottomMenu = [] { panes::DrawBottomMenu(1); };

    scr::promptRow = con.Rows() - 1;
    start.startMode = uint16_t(con.VideoMode() + (con.Rows() > 25 ? ModeFont8x8 : 0));
    if (con.VideoMode() != ModeMono && scr::promptRow < 42 && defaults.vid)
        scr::promptRow = con.SetTallMode(true) - 1;

    std::string viewer;
    if (!defaults.lst && !dos::FindOnPath("ZMLIST.EXE", viewer)) defaults.lst = true;

    if (!DetermineWorkDir(outcome)) {
        RestoreStartMode();
        return false;
    }
    scr::workDir = start.workDir.str();

    // Every child program gets the terminal for the time it runs; the tree
    // table goes to the memory file with the panes while it does.
    swap::InstallChildHooks();
    swap::AddSwappable(
        {"directory tree", tree::SaveTable, [] { tree::table.Release(); }, tree::RestoreTable});
    SetupMouse();

    std::vector<std::string> given = args;
    if (!TakeHostDirectories(given, outcome)) return false;
    const CommandLine cl = ParseCommandLine(given);
    if (cl.maskGiven) panes::view.fileMask = cl.mask;
    if (!cl.left.empty() && !TakeDirectory(cl.left, panes::pane[1].path)) {
        CommandLineError(cl.left, outcome);
        return false;
    }
    if (!cl.right.empty() && !TakeDirectory(cl.right, panes::pane[2].path)) {
        CommandLineError(cl.right, outcome);
        return false;
    }
    // The two panes never show the same directory.
    if (!panes::pane[2].path.empty() && panes::pane[2].path == panes::pane[1].path) {
        RestoreStartMode();
        return false;
    }

    panes::RefreshScreen();
    return true;
}

void Shutdown() {
    scr::SetColour(0x07);
    RestoreStartMode();
    scr::ShowCursor();
    con::Current().MouseOff();
    scr::mouseActive = false;
}

int ZelmarMain(const std::vector<std::string>& args, con::Console& console,
               const config::Defaults& fromFile, Outcome& outcome) {
    con::ScopedConsole scope(console);
    if (!StartUp(args, fromFile, outcome)) return outcome.exitCode;
    MainLoop();
    Shutdown();
    std::string current;
    if (dos::GetCurrentDir(0, current) != dos::Ok ||
        dos::HostPath(current, outcome.leftIn) != dos::Ok)
        outcome.leftIn.clear();
    outcome.exitCode = 0;
    return 0;
}

} // namespace core
