// The operation prompts: scope question, destination path, the copy of one
// file, the pane's "New Drive/Dir", the volume label and the standard
// drive messages.
#include "panes/panes.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <vector>

#include "panes/panes.h"
#include "platform/console/console.h"
#include "screen/screen.h"

namespace panes {

uint8_t copyFailed = 0;
uint8_t copyOntoItself = 0;
uint8_t fillMode = 0;
uint8_t scopeCancelled = 0;

namespace {
using scr::R;
using scr::Slot;

struct VerbRow {
    int item;
    const char* verb;
};
constexpr VerbRow Verbs[] = {
    {2, "To copy"},
    {3, "To move"},
    {4, "To delete"},
    {84, "To set Archive bit on"},
    {85, "To clear Archive bit on"},
    {86, "To hide"},
    {87, "To unhide"},
    {88, "To protect"},
    {89, "To unprotect"},
    {92, "Time stamp"},
};

std::string Upper(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Cut(std::string s, size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

// The bottom row's two choices; the chosen one stands out.
void DrawChoice(bool current) {
    const int row = R() + 1;
    scr::WriteAt(31, row, current ? Slot(9) : Slot(5), "-Current-");
    scr::WriteAt(40, row, Slot(5), "  ");
    scr::WriteAt(42, row, current ? Slot(5) : Slot(9), "-Tagged-");
}

} // namespace

std::string_view ScopeVerb(int menuItem) {
    for (const auto& v : Verbs)
        if (v.item == menuItem) return v.verb;
    return {};
}

void ShowDriveNotResponding() {
    scr::Beep();
    scr::ShowMessage("Selected drive/directory does not respond...");
}

void ShowAlreadyDisplayed() {
    scr::ShowMessage("Selected directory already displayed...");
}

bool ConfirmScope() {
    Pane& p = ActivePane();
    scr::WriteAt(1, R() + 1, Slot(1), scr::Centre(" ", 79));
    const std::string verb(ScopeVerb(view.menuItem));
    const std::string tagged =
        Cut(verb + " " + std::to_string(p.tagCount) + " files from " + p.path.str(), 80);
    const std::string current =
        Cut(verb + " " + (p.count > 0 ? EntryFileName(p.cursor) : std::string()), 80);
    bool chooseCurrent = p.tagCount < 1;

    con::Console& c = con::Current();
    const int savedCol = c.PointerColumn(), savedRow = c.PointerRow();
    char answer = 0;
    for (;;) {
        scr::WriteAt(1, R(), Slot(1), scr::Centre(chooseCurrent ? current : tagged, 80));
        DrawChoice(chooseCurrent);
        if (scr::mouseActive) {
            c.MovePointer(45, R() + 1);
            c.ShowPointer();
        }
        const uint16_t k = scr::ReadKeyWord();
        if (scr::mouseActive) c.HidePointer();
        char ch = static_cast<char>(std::toupper(k & 0xFF));
        if (scr::mouseActive && (k & 0xFF) == 0) {
            ch = 27;
            if (k == con::MouseLeft && c.PointerRow() == R() + 1) {
                const int x = c.PointerColumn();
                if (x >= 31 && x <= 39) ch = 'C';
                if (x >= 42 && x <= 49) ch = 'T';
            }
        }
        if (ch == 13 || ch == 27 || ch == 'C' || ch == 'M' || ch == 'T') {
            answer = ch;
            break;
        }
        chooseCurrent = !chooseCurrent;
    }
    if (scr::mouseActive) c.MovePointer(savedCol, savedRow);
    if (answer == 27) {
        scopeCancelled = 1;
        return false;
    }
    scopeCancelled = 0;
    if (answer == 13) return chooseCurrent;
    return answer == 'C';
}

std::string AskDestination() {
    scr::WriteAt(1, R(), Slot(1), scr::Centre(" ", 80));
    scr::WriteAt(1, R() + 1, Slot(1), scr::Centre(" ", 79));
    const std::string prompt = "Destination Path: ";
    scr::WriteAt(1, R() + 1, Slot(1), prompt);
    std::string typed = scr::EditLine("", 50, 1 + int(prompt.size()), R() + 1, "\r").text;
    // Blanks go before the drive rule, so "a " still means the root of A.
    std::string text;
    for (char c : typed)
        if (c != ' ') text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (text.empty()) return {};
    if (text.size() == 1) text += ':';
    if (text.size() == 2) text += '\\';
    // A long name keeps its blanks: when the text without them does not
    // answer, the text as typed is tried (blanks at its ends removed).
    const size_t from = typed.find_first_not_of(' ');
    const std::string asTyped = typed.substr(from, typed.find_last_not_of(' ') + 1 - from);
    std::string full;
    const bool blanksInside = asTyped.find(' ') != std::string::npos;
    if ((!ChangeDirectory(text) && (!blanksInside || !ChangeDirectory(asTyped))) ||
        dos::GetCurrentDir(0, full) != dos::Ok) {
        ShowDriveNotResponding();
        return {};
    }
    OtherPane().path = full;
    return full;
}

int CopyOneFile(std::string_view source, std::string_view destination) {
    copyOntoItself = 0;
    for (;;) {
        copyFailed = 0;
        std::vector<uint8_t> buffer;
        try {
            buffer.resize(CopyBufferSize);
        } catch (const std::bad_alloc&) {
            return -1;
        }
        // The source is opened before the destination is created, so that a
        // source that cannot be read never costs an existing target its data.
        dos::File in;
        if (dos::Open(source, dos::OpenMode::Read, in) != dos::Ok) return -1;
        // One host file under two names (a link, overlapping drives): a
        // copy onto it is refused before anything is written.
        if (dos::IsSameFile(in, destination)) {
            copyOntoItself = 1;
            return -1;
        }
        // The copy is written beside the target and takes its place only
        // when complete, so an interrupted or failed copy leaves the old
        // target as it was.
        dos::File out;
        if (dos::CreateReplacement(destination, 0, out) != dos::Ok) return -1;

        bool readFailed = false, writeFailed = false, inKernel = false;
        if (dos::CopyInKernel(in, out, inKernel) != dos::Ok) writeFailed = true;
        while (!inKernel && !writeFailed) {
            size_t got = 0, written = 0;
            if (dos::Read(in, buffer.data(), buffer.size(), got) != dos::Ok) {
                readFailed = true;
                break;
            }
            if (got == 0) break;
            if (dos::Write(out, buffer.data(), got, written) != dos::Ok || written < got) {
                writeFailed = true;
                break;
            }
        }
        in.close();
        if (readFailed || writeFailed)
            dos::Discard(out);
        else if (out.close() != dos::Ok) // a failed close may have lost the last bytes
            writeFailed = true;
        if (!readFailed && !writeFailed) return 1;

        if (readFailed) return -1;
        if (fillMode) {
            copyFailed = 1;
            return -1;
        }
        scr::WriteAt(
            1, R(), Slot(1),
            scr::Centre("Disk write error: Do you wish to insert a new disk and continue?  "
                        "[Y]/N",
                        80));
        if (!scr::AskYesNo(true)) {
            copyFailed = 1;
            return -1;
        }
    }
}

void ChangePaneDirectory(int side, bool ask) {
    Pane& p = pane[side];
    Pane& other = pane[3 - side];
    std::string text, name, ext;
    if (ask) {
        text = Upper(scr::PromptLine("New Drive/Dir: ", 64));
        DrawBottomMenu(1);
        if (text.size() == 1) text += ":\\";
        if (!text.empty() && text[0] == '\\') {
            const Pane& active = ActivePane();
            ChangeDirectory(active.path.view());
            text = std::string(active.path.view().substr(0, 2)) + text;
        }
    } else {
        if (p.cursor >= 1 && p.cursor <= p.count) {
            name = p[p.cursor].name.str();
            ext = p[p.cursor].ext.str();
        }
        text = p.path.str();
    }
    if (text.empty()) return;
    std::string full;
    if (!ChangeDirectory(text) || dos::GetCurrentDir(0, full) != dos::Ok) {
        ShowDriveNotResponding();
        return;
    }
    if (full == other.path.view()) {
        ShowAlreadyDisplayed();
        if (!p.path.empty() && !ChangeDirectory(p.path.view())) ShowDriveNotResponding();
        return;
    }
    view.activeSide = static_cast<int16_t>(side);
    ReadPane(full[0], side);
    if (ask || p.count == 0)
        DrawList(1, R() - 4);
    else
        LocateEntry(name, ext, true);
    if (view.invertSort) ReverseFiles();
}

std::string CleanLabel(std::string_view text) {
    static constexpr std::string_view Allowed = " !#$%&()-@_{}";
    std::string out;
    for (char c : Upper(text)) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        Allowed.find(c) != std::string_view::npos;
        if (ok) out += c;
    }
    return Cut(out, 11);
}

void EditVolumeLabel(char drive) {
    ReadVolumeLabel(drive);
    Pane& p = ActivePane();
    const std::string typed = scr::PromptLine("New volume label for " + p.label.str() + " : ", 11);
    const std::string label = CleanLabel(typed);
    if (label.empty()) return;
    // The pane shows the new label only once DOS has taken it.
    if (dos::SetLabel(drive, label) != dos::Ok) {
        scr::WriteAt(1, R(), Slot(1), scr::Centre("Error in modifying label...", 80));
        scr::Delay(1200);
        return;
    }
    p.label = label;
}

} // namespace panes
