// Exec, the DOS-prompt line, the DOS shell, XCOPY and the Link submenu: the
// frame that leaves the panes for a child and comes back, and the command
// lines each command hands to the command interpreter.
#include "core/core.h"

#include <cctype>
#include <optional>

#include "panes/panes.h"
#include "platform/dos/command.h"
#include "platform/dos/dos.h"
#include "screen/screen.h"
#include "swap/swap.h"

namespace core::exec {

namespace {
using scr::R;
using scr::Slot;

using panes::ActivePane;

con::Console& Con() {
    return con::Current();
}

// A text cut or padded to a row's width.
std::string Wide(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

bool HasCurrent() {
    const panes::Pane& p = ActivePane();
    return p.count > 0 && p.cursor >= 1 && p.cursor <= p.count;
}

std::string CurrentName() {
    return HasCurrent() ? panes::EntryFileName(ActivePane().cursor) : "";
}

// The current file with its path.
std::string CurrentWithPath() {
    return panes::WithBackslash(ActivePane().path.view()) + CurrentName();
}

std::string LeadingSpacesRemoved(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    return s;
}

// A prompt on the bottom row; nullopt when it was left with Esc.
std::optional<std::string> Ask(std::string_view prompt, int maxLength) {
    scr::editEscaped = false;
    std::string answer = scr::PromptLine(prompt, maxLength);
    if (scr::editEscaped) {
        scr::editEscaped = false;
        return std::nullopt;
    }
    return answer;
}

void SetMode(bool tall) {
    if ((Con().Rows() > 25) != tall) Con().SetTallMode(tall);
}

void RestoreStartMode() {
    SetMode((start.startMode & ModeFont8x8) != 0);
}

// The frame around a child: the panes' screen is saved and the terminal
// given to the child; coming back takes it again in the program's own text
// mode, starts the mouse again and puts the screen back.
class Frame {
public:
    // `saveScreen` false: the caller rebuilds the whole display afterwards.
    Frame(bool withStartMode, bool saveScreen = true) : saved_(saveScreen) {
        if (saved_) scr::SaveScreen();
        // The child starts on a clean screen in the plain DOS attribute.
        scr::SetColour(0x07);
        if (saved_) scr::ClearScreen();
        scr::ShowCursor();
        if (withStartMode) RestoreStartMode();
        // The terminal shows the child's screen: cleared like the DOS one,
        // so that nothing of an earlier child is left on it.
        hold_.emplace(swap::ChildScreen::Cleared);
    }
    // Text on the child's screen (the given-back terminal) in a colour.
    void Say(std::string_view text, uint8_t colour) { Con().WriteOutside(text, colour); }
    // Back to the panes; `wait` first asks for a key under the child's output.
    void ComeBack(bool wait, int delayMs = 0) {
        scr::HideCursor();
        if (wait) scr::WaitAfterProgram();
        if (delayMs) scr::Delay(delayMs);
        hold_.reset();
        // The program's own row count, whichever mode the child ran in.
        SetMode(R() > 26);
        SetupMouse();
        if (saved_) scr::RestoreScreen();
    }

private:
    bool saved_;
    std::optional<swap::HoldTerminal> hold_;
};

void Report(int rc) {
    if (rc != 0) scr::ShowExecError(rc);
}

bool SpoolerReady() {
    return dos::Version() >= 0x300 && dos::SpoolerInstalled();
}

bool Found(const char* name) {
    std::string full;
    return dos::FindOnPath(name, full);
}

void NotFound(std::string_view program) {
    scr::WriteAt(
        1, R(), Slot(1),
        Wide(std::string(program) + " not found in current directory or in a pathed directory...",
             80));
    scr::Delay(2500);
}

// The Link submenu's mouse columns on its prompt row.
struct LinkColumns {
    int from, to;
    char key;
};
constexpr LinkColumns LinkMouse[] = {
    {2, 9, 'S'},   {12, 17, 'E'}, {20, 28, 'P'}, {31, 44, 'C'},
    {47, 56, 'U'}, {59, 64, 'F'}, {70, 79, 27},
};

} // namespace

int RunSwappedOrPlain(std::string_view line) {
    if (defaults.swp) {
        swap::SetRestoreDirectory(true);
        swap::SetUseResidentService(true);
        // Whatever kept the swapped call from running the interpreter, the
        // plain call runs the line, and only its result counts.
        if (swap::SwapExec("", 0, line) == 0) return 0;
    }
    return swap::PlainCall(line);
}

char LinkClickKey(int column) {
    for (const LinkColumns& c : LinkMouse)
        if (column >= c.from && column <= c.to) return c.key;
    return 0;
}

// ---- Exec -------------------------------------------------------------------------------

void Exec() {
    if (!DriveCheck() || !HasCurrent()) return;
    const std::string name = CurrentName();
    std::string_view ext = ActivePane()[ActivePane().cursor].ext.view();
    if (ext != "COM" && ext != "EXE" && ext != "BAT") {
        scr::WriteAt(1, R(), Slot(1), Wide(name + " is not an executable file...", 80));
        scr::Delay(1200);
        return;
    }
    std::optional<std::string> args = Ask("Command line to pass to " + name + ": ", 40);
    if (!args) return;
    int rc;
    {
        Frame frame(true);
        rc = RunSwappedOrPlain(name + " " + *args);
        frame.ComeBack(true);
    }
    // Shown on the panes once they are back, where it can be read.
    Report(rc);
}

// ---- The DOS-prompt line ------------------------------------------------------------------

void DosPromptLine() {
    const std::string file = CurrentWithPath();
    const std::string startDir = start.startDir.str();
    scr::WriteAt(1, R(), Slot(5),
                 Wide("Enter DOS prompt command line.  Press <F10> for " + file, 80));
    scr::ClearBottomRow();
    scr::WriteAt(1, R() + 1, Slot(1), startDir + "> ");
    const int column = int(startDir.size()) + 3;
    const int width = 77 - int(startDir.size());
    scr::editEscaped = false;
    scr::EditResult edit = scr::EditLine("", width, column, R() + 1, "\r\x1A\x1B");
    if (edit.key == 26) {
        // F10 adds the current file once; from then on it does nothing.
        // Editing goes on where the name ends, so what is typed next adds
        // to the line instead of replacing it.
        std::string text = edit.text;
        if (!text.empty() && text.back() != ' ') text += ' ';
        text += file;
        edit = scr::EditLine(text, width, column, R() + 1, "\r\x1B", scr::EditStart::GoOn);
    }
    scr::editEscaped = false;
    std::string line = LeadingSpacesRemoved(edit.text);
    if (line.empty()) {
        panes::DrawBottomMenu(1);
        return;
    }
    scr::ClearPromptRow();
    scr::ClearBottomRow();
    if (!panes::ChangeDirectory(startDir)) {
        panes::ShowDriveNotResponding();
        return;
    }
    int rc;
    {
        Frame frame(true);
        rc = RunSwappedOrPlain(line);
        frame.ComeBack(true);
    }
    Report(rc);
    panes::ChangePaneDirectory(panes::view.activeSide, false);
    panes::DrawCursor();
    panes::DrawBottomMenu(1);
}

// ---- The DOS shell ------------------------------------------------------------------------------

void DosShell() {
    if (!DriveCheck()) return;
    int rc;
    {
        Frame frame(true);
        frame.Say(" Type EXIT to return to ZELMAR... ", Slot(9));
        Con().WriteOutside("\r\n");
        rc = RunSwappedOrPlain("");
        frame.ComeBack(false);
    }
    Report(rc);
    // The directory may have gone while the shell ran: then the drive's
    // root, or the start directory, is shown instead of asking for ever.
    panes::Pane& p = ActivePane();
    if (panes::ChangeDirectory(p.path.view())) return;
    panes::ShowDriveNotResponding();
    std::string root = p.path.str().substr(0, 2) + "\\";
    p.path = panes::ChangeDirectory(root) ? root : start.startDir.str();
    panes::ChangePaneDirectory(panes::view.activeSide, false);
    panes::DrawCursor();
}

// ---- XCOPY --------------------------------------------------------------------------------------

void Xcopy() {
    const std::string from = panes::WithBackslash(ActivePane().path.view());
    const std::string to = panes::WithBackslash(panes::OtherPane().path.view());
    scr::ClearPromptRow();
    scr::WriteAt(3, R(), Slot(1), "Press \"Y\" to XCOPY \x1A " + from);
    scr::ClearBottomRow();
    scr::WriteAt(19, R() + 1, Slot(1), "to \x1A " + to);
    if (!scr::AskYesNo(false)) return;
    scr::ClearPromptRow();
    scr::ClearBottomRow();
    std::optional<std::string> mask =
        Ask("Enter a file mask for XCOPY (default=\"*.*\", all files): ", 12);
    if (!mask) return;
    *mask = LeadingSpacesRemoved(*mask);
    if (mask->empty()) *mask = "*.*";
    std::optional<std::string> switches = Ask("Enter switches for XCOPY (default=\"/s /e\"): ", 18);
    if (!switches) return;
    if (switches->empty()) *switches = "/s /e";
    // The main loop redisplays both panes afterwards, so no screen is kept.
    Frame frame(true, false);
    swap::PlainCall("XCOPY " + from + *mask + " " + to + " " + *switches);
    frame.ComeBack(true);
}

// ---- The Link submenu
// ------------------------------------------------------------------------------

void LinkMenu() {
    if (!DriveCheck()) return;
    scr::WriteAt(1, R(), Slot(1),
                 Wide("<S>creen  <E>dit  <P>rinter  <C>ancel print  <U>ndelete  <F>ind     <ESC> "
                      "quit",
                      80));
    scr::WriteAt(
        1, R() + 1, Slot(5),
        Wide("ZMLIST & ZMFIND must be pathed \xFE PRINT active \xFE ZMED.BAT created.", 79));
    char key = 0;
    while (!key) {
        uint16_t word = scr::ReadKeyWord();
        uint8_t ch = uint8_t(word & 0xFF);
        if (ch != 0) {
            ch = uint8_t(std::toupper(ch));
            if (std::string_view("SEPCUF\x1B").find(char(ch)) != std::string_view::npos)
                key = char(ch);
            continue;
        }
        if (!scr::mouseActive) continue;
        if (word == con::MouseLeft) {
            if (Con().PointerRow() == R())
                key = LinkClickKey(Con().PointerColumn());
            else
                key = 27;
        } else if (word == con::MouseRight || word == con::MouseCentre) {
            key = 27;
        }
    }
    if (key == 27) return;
    if (key == 'C') {
        if (SpoolerReady()) dos::SpoolerCancelAll();
        return;
    }
    if (key == 'S' && HasCurrent() && ActivePane()[ActivePane().cursor].kind.view() == "0") {
        panes::DrawBottomMenu(1);
        scr::WriteAt(1, R(), Slot(1), scr::Centre("Can't list a directory...", 80));
        scr::Delay(1200);
        return;
    }
    LinkAction(key);
}

void LinkAction(char letter) {
    scr::ClearPromptRow();
    const std::string file = CurrentWithPath();
    std::string program, argument;
    switch (letter) {
    case 'S':
        // Looked for afresh every time: the viewer may have come or gone.
        program = !defaults.lst && Found("ZMLIST.EXE") ? "ZMLIST" : "LIST      ";
        argument = file;
        break;
    case 'E':
        if (Found("ZMED.BAT"))
            program = "ZMED ";
        else if (Found("EDIT.COM"))
            program = "EDIT ";
        else
            return NotFound("EDIT.COM");
        argument = file;
        break;
    case 'P':
        program = "PRINT     ";
        argument = file;
        break;
    case 'U': {
        if (!Found("UNDELETE.EXE")) return NotFound("UNDELETE.EXE");
        program = "UNDELETE ";
        std::optional<std::string> name =
            Ask("Enter Undelete file name (default=\"*.*\", wildcards allowed): ", 12);
        if (!name) return;
        argument = " " + (name->empty() ? std::string("*.*") : *name);
        break;
    }
    case 'F': {
        program = Found("ZMFIND.EXE") ? "ZMFIND" : "SEEKIT    ";
        std::optional<std::string> pattern = Ask("Find (Wildcards allowed): ", 32);
        if (!pattern) return;
        argument = *pattern;
        break;
    }
    default:
        return;
    }
    const std::string line = program + " " + argument;
    if (letter == 'P' && !SpoolerReady()) {
        scr::WriteAt(
            1, R() + 1, Slot(1),
            Wide("PRINT.COM not installed or DOS version lower than 3.0... press any key", 79));
        scr::ReadKeyWord();
        return;
    }
    panes::DrawBottomMenu(1);
    std::string name, ext;
    if (HasCurrent()) {
        name = ActivePane()[ActivePane().cursor].name.str();
        ext = ActivePane()[ActivePane().cursor].ext.str();
    }
    // The viewer and PRINT run in the current text mode.
    const bool withStartMode = letter == 'E' || letter == 'F' || letter == 'U';
    int rc;
    {
        Frame frame(withStartMode);
        rc = swap::PlainCall(line);
        frame.ComeBack(letter == 'F' || letter == 'U', letter == 'P' ? 1200 : 0);
    }
    Report(rc);
    if (!panes::ChangeDirectory(ActivePane().path.view())) panes::ShowDriveNotResponding();
    // The edited file may have changed its size or date.
    if (letter == 'E') {
        panes::ChangePaneDirectory(panes::view.activeSide, false);
        panes::LocateEntry(name, ext, true);
    }
}

} // namespace core::exec
