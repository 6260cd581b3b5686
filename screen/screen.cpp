// Text and colour, saved screens, the line editor, questions and messages:
// the primitives every screen of the program is drawn with.
#include <algorithm>
#include <cctype>
#include <vector>

#include "screen/screen.h"

namespace scr {

// Factory colours until SelectColours runs, so that anything drawn before
// (or in a test) is readable.
std::array<uint8_t, 13> colours = {0,    0x0E, 0x1F, 0x0F, 0x0B, 0x07, 0x17,
                                   0x03, 0x5F, 0x70, 0x71, 0x4F, 0x74};
// Only set in this file, never cleared here, so a caller that tests it sees every escape since it
// last cleared the flag itself.
bool editEscaped = false;
int promptRow = 24;
std::string workDir = "<NONE>";
bool mouseActive = false;
// ShowMessage calls it after its delay when it is not null; with it null the message stays on the
// prompt row.
void (*redrawBottomMenu)() = nullptr;

namespace {

// The attribute last given to SetColour. ClearScreen fills with it, and WriteAt sets it to the
// attribute it writes with.
uint8_t currentColour = 0x07;

// The saved-screen stack: three levels, as the program was built with.
constexpr int MaxSavedScreens = 3;
// Levels fill from index 0 and savedLevels counts them, so level i holds a screen only while i <
// savedLevels.
std::array<std::vector<con::Cell>, MaxSavedScreens> savedScreens;
int savedLevels = 0;

con::Console& Con() {
    return con::Current();
}

// Message times (milliseconds).
constexpr int MessageMs = 1200;
constexpr int BoxMs = 2000;

} // namespace

// Slot i takes table[base + i - 1]. In mode 7 base is 12, so slot 1 gets table[12] (byte 13) and
// slot 12 gets table[23]. Otherwise slot 1 gets table[0]. Slot 0 is never touched.
void SelectColours(const std::array<uint8_t, 24>& table) {
    size_t base = VideoMode() == 7 ? 12 : 0;
    for (size_t i = 1; i <= 12; ++i)
        colours[i] = table[base + i - 1];
}

// ---- Text and colour -----------------------------------------------------

void SetColour(uint8_t attr) {
    currentColour = attr;
}
uint8_t CurrentColour() {
    return currentColour;
}

void WriteAt(int column, int row, uint8_t attr, std::string_view text) {
    SetColour(attr);
    // Text longer than the screen width is cut to that width before it is written, and the cursor
    // then sits just after the written text.
    if (text.size() > size_t(con::Columns)) text = text.substr(0, con::Columns);
    Con().Write(column, row, attr, text);
    Con().SetCursor(column + int(text.size()), row);
}

std::string Centre(std::string_view text, int width) {
    int len = int(text.size());
    // An odd spare place goes to the right: text of 5 in width 10 gives 2 spaces left and 3 right.
    // Text wider than the width comes back whole, with no padding.
    int left = (width - len) / 2;
    if (left < 0) left = 0;
    int right = width - len - left;
    if (right < 0) right = 0;
    return std::string(size_t(left), ' ') + std::string(text) + std::string(size_t(right), ' ');
}

std::string RepeatChar(char c, int n) {
    // Negative counts give an empty string, and counts over the screen width give one row's worth.
    n = std::clamp(n, 0, con::Columns);
    return std::string(size_t(n), c);
}

void UseNormalColour() {
    SetColour(colours[5]);
}

uint8_t VideoMode() {
    return Con().VideoMode();
}

void HideCursor() {
    Con().SetCursorShape(15, 0);
}

void ShowCursor() {
    if (VideoMode() == 7)
        Con().SetCursorShape(12, 13);
    else
        Con().SetCursorShape(6, 7);
}

// The adapter's mode-control register kept a CGA from showing snow while the
// display memory was copied. The terminal has no such register and no snow:
// nothing to do.
void SetVideoEnable(bool) {}

void ClearScreen() {
    Con().Clear(currentColour);
    Con().SetCursor(1, 1);
}

// ---- Saved screens -------------------------------------------------------

void SaveScreen() {
    // A fourth save is dropped and leaves savedLevels at 3, so its matching RestoreScreen takes
    // back an outer level.
    if (savedLevels >= MaxSavedScreens) return;
    SetVideoEnable(false);
    savedScreens[size_t(savedLevels++)] = Con().SaveCells();
    SetVideoEnable(true);
}

// Copies the filled levels, outermost (index 0) first, and leaves the stack itself as it is.
std::vector<std::vector<con::Cell>> SavedScreens() {
    return {savedScreens.begin(), savedScreens.begin() + savedLevels};
}

// Every old level is emptied first. Only the first three given levels are kept; any more are
// dropped.
void SetSavedScreens(std::vector<std::vector<con::Cell>> levels) {
    for (auto& buffer : savedScreens)
        buffer.clear();
    savedLevels = 0;
    for (auto& level : levels) {
        if (savedLevels >= MaxSavedScreens) break;
        savedScreens[size_t(savedLevels++)] = std::move(level);
    }
}

void RestoreScreen() {
    // A refused fourth save is not counted, so its restore gives back the
    // third level early and the outermost restore finds nothing left.
    if (savedLevels == 0) return;
    SetVideoEnable(false);
    // The innermost level is restored and then its memory freed, so a screen's cells are held only
    // while that level is in use.
    auto& buffer = savedScreens[size_t(--savedLevels)];
    Con().RestoreCells(buffer);
    buffer.clear();
    buffer.shrink_to_fit();
    SetVideoEnable(true);
}

// ---- Input ---------------------------------------------------------------

uint16_t ReadKeyWord() {
    return Con().ReadKey();
}
bool KeyPressed() {
    return Con().KeyPressed();
}

namespace {

using namespace con::scancode;

// The three mouse button codes ReadKeyWord can give. EditLine and AskYesNo ignore them unless
// mouseActive is set.
bool IsButton(uint16_t k) {
    return k == con::MouseLeft || k == con::MouseRight || k == con::MouseCentre;
}

// Codes the extended keys become for a caller's terminator set.
int TerminatorCode(uint8_t scan) {
    // Maps an extended key's scan code to the control code a caller lists in its terminator
    // string: F1 gives 17, Up gives 5. Any other scan gives 0, which never ends an edit.
    switch (scan) {
    case ScanF1:
        return 17;
    case ScanUp:
        return 5;
    case ScanDown:
        return 24;
    case ScanF10:
        return 26;
    case 0x1B: // the extended key with scan code 0x1B (Alt-[)
        return 27;
    default:
        return 0;
    }
}

// Pads the text with fill up to maxLength and writes it in slot 1's colour. '_' marks free places
// while editing; ' ' erases them when the edit ends.
void DrawField(const std::string& text, int maxLength, int column, int row, char fill) {
    std::string field = text;
    if (int(field.size()) < maxLength) field.append(size_t(maxLength - int(field.size())), fill);
    Con().Write(column, row, colours[1], field);
    SetColour(colours[1]);
}

} // namespace

EditResult EditLine(std::string_view text, int maxLength, int column, int row,
                    std::string_view terminators, EditStart start) {
    if (maxLength < 0) maxLength = 0;
    EditResult result;
    // The offered text is cut to maxLength, so pos and t.size() stay within 0..maxLength
    // throughout the edit.
    std::string t(text.substr(0, std::min(text.size(), size_t(maxLength))));
    ShowCursor();
    DrawField(t, maxLength, column, row, '_');
    const bool goOn = start == EditStart::GoOn;
    int pos = goOn ? int(t.size()) : 0;
    // In a fresh edit a printable first key replaces the whole offered text. Any other first key
    // leaves the text to be edited.
    bool firstKey = !goOn;
    auto ends = [&](int code) { return terminators.find(char(code)) != std::string_view::npos; };
    // Text pasted into the field is typed text here, and only here.
    con::Console::PasteAccepted pasteIsText(Con());
    for (;;) {
        Con().SetCursor(column + pos, row);
        uint16_t k = ReadKeyWord();
        // first is taken before any test, so an ignored button, Enter or an arrow as the first key
        // also uses up the chance to replace the text.
        bool first = firstKey;
        firstKey = false;
        uint8_t ch = uint8_t(k & 0xFF), scan = uint8_t(k >> 8);
        if (IsButton(k)) {
            if (!mouseActive) continue;
            // A left button acts as Enter and the others as Esc; they go through the same checks
            // as the keys below.
            ch = k == con::MouseLeft ? 13 : 27;
        }
        // Esc empties the text and reports key 13, whether or not 13 is a terminator. Only
        // editEscaped tells it apart from Enter.
        if (ch == 27) {
            t.clear();
            editEscaped = true;
            result.key = 13;
            break;
        }
        // Enter ends the edit only when the caller listed 13; otherwise it is ignored and the
        // field is not redrawn.
        if (ch == 13) {
            if (ends(13)) {
                result.key = 13;
                break;
            }
            continue;
        }
        if (ch >= 32 && ch <= 126) {
            if (first) t.clear(), pos = 0;
            if (pos < maxLength) {
                // Typing into a full field inserts at pos and drops the last character. For
                // example, "ABCD" with maxLength 4, pos 1 and 'x' gives "AxBC". At pos ==
                // maxLength nothing is typed.
                if (int(t.size()) >= maxLength) t.pop_back();
                t.insert(size_t(pos), 1, char(ch));
                ++pos;
            }
        } else if (ch == 8) {
            if (pos > 0) t.erase(size_t(--pos), 1);
        } else if (ch == 0) {
            switch (scan) {
            case ScanDel:
                if (pos < int(t.size())) t.erase(size_t(pos), 1);
                break;
            case ScanLeft:
                if (pos > 0) --pos;
                break;
            case ScanRight:
                if (pos < int(t.size())) ++pos;
                break;
            case ScanHome:
                pos = 0;
                break;
            case ScanEnd:
                pos = int(t.size());
                break;
            case ScanF4:
                t.clear();
                pos = 0;
                break;
            default: {
                // Any other extended key ends the edit only if it maps to a listed terminator. The
                // text is then returned as it stands and shown without underscores.
                int code = TerminatorCode(scan);
                if (code && ends(code)) {
                    result.key = code;
                    result.text = t;
                    DrawField(t, maxLength, column, row, ' ');
                    Con().SetCursor(column + int(t.size()), row);
                    HideCursor();
                    return result;
                }
                break;
            }
            }
        }
        DrawField(t, maxLength, column, row, '_');
    }
    // Reached by Esc or by Enter. The field is redrawn padded with spaces, and the cursor is left
    // after the text and hidden.
    result.text = t;
    DrawField(t, maxLength, column, row, ' ');
    Con().SetCursor(column + int(t.size()), row);
    HideCursor();
    return result;
}

// The hint goes on the prompt row and the question on the row below it, with the edit starting
// right after the question. Only the text comes back, so an Esc shows as an empty string plus
// editEscaped.
std::string PromptLine(std::string_view prompt, int maxLength) {
    ClearPromptRow();
    WriteAt(1, promptRow, colours[5], Centre("Press <ESC> to abort...", con::Columns));
    ClearBottomRow();
    WriteAt(1, promptRow + 1, colours[1], prompt);
    return EditLine("", maxLength, 1 + int(prompt.size()), promptRow + 1, "\r").text;
}

// Waits for a deciding key: Enter gives defaultYes, Esc or n gives false, y gives true. With the
// mouse in use, the left button means yes and the others no. All other keys are ignored.
bool AskYesNo(bool defaultYes) {
    for (;;) {
        uint16_t k = ReadKeyWord();
        if (IsButton(k)) {
            if (!mouseActive) continue;
            return k == con::MouseLeft;
        }
        switch (k & 0xFF) {
        case 13:
            return defaultYes;
        case 27:
        case 'n':
        case 'N':
            return false;
        case 'y':
        case 'Y':
            return true;
        default:
            break;
        }
    }
}

// Writes outside the program's screen, after a child program's output, and waits for one key,
// whose value is discarded.
void WaitAfterProgram() {
    Con().WriteOutside("\r\nPress any key to return to Zelmar...");
    ReadKeyWord();
}

// ---- Messages ------------------------------------------------------------

void ClearPromptRow() {
    // Always 80 spaces from column 1: the whole prompt row in the normal colour.
    WriteAt(1, promptRow, colours[5], RepeatChar(' ', 80));
}

// The last cell is left alone: on the PC writing it would scroll the screen.
void ClearBottomRow() {
    WriteAt(1, promptRow + 1, colours[5], RepeatChar(' ', 79));
}

// The message is centred on the prompt row in slot 1's colour and stays for 1.2 seconds. Only the
// bottom-menu redraw, when installed, replaces it here.
void ShowMessage(std::string_view text) {
    WriteAt(1, promptRow, colours[1], Centre(text, con::Columns));
    Delay(MessageMs);
    if (redrawBottomMenu) redrawBottomMenu();
}

void Beep() {
    Con().Tone(1200, 60);
}

// The box is drawn over a saved screen, and that screen is restored after two seconds.
void OutOfMemoryBox() {
    SaveScreen();
    std::string top = "\xDA" + RepeatChar('\xC4', 38) + "\xBF";
    std::string bottom = "\xC0" + RepeatChar('\xC4', 38) + "\xD9";
    WriteAt(20, 9, colours[1], top);
    WriteAt(20, 10, colours[1], "\xB3            Out of memory...          \xB3");
    WriteAt(20, 11, colours[1], "\xB3  Displayed data may not be complete! \xB3");
    WriteAt(20, 12, colours[1], bottom);
    Delay(BoxMs);
    RestoreScreen();
}

namespace {

struct ExecErrorText {
    int code;
    const char* text;
};
// Codes -1 and -4 share code 8's text. A code not listed keeps the "Other error (n)" text built
// below.
constexpr ExecErrorText ExecErrors[] = {
    {1, "Invalid function"},         {2, "File not found"},       {3, "Path nor found"},
    {4, "No free handles"},          {5, "Access denied"},        {6, "Invalid handle"},
    {7, "Control blocks destroyed"}, {8, "Insufficient memory"},  {-1, "Insufficient memory"},
    {-4, "Insufficient memory"},     {9, "Invalid memory block"}, {10, "Invalid environment"},
    {11, "Invalid format"},          {12, "Invalid access code"}, {13, "Invalid data"},
    {14, "Invalid drive spec"},
};

} // namespace

void ShowExecError(int code) {
    std::string line;
    // Code -2 has its own line and is not looked up in the table.
    if (code == -2) {
        line = "Setblock error - Do NOT run mem-res (TSR) programs from ZELMAR";
    } else {
        std::string text = "Other error (" + std::to_string(code) + ")";
        // With no match the text stays as built, so code 42 gives "Other error (42)".
        for (const auto& e : ExecErrors)
            if (e.code == code) text = e.text;
        line = "ERROR on EXEC return: " + text + "... ";
    }
    WriteAt(1, promptRow, colours[1], Centre(line, con::Columns));
    Delay(BoxMs);
}

void Delay(int ms) {
    Con().Delay(ms);
}

// ---- Files ---------------------------------------------------------------

std::string TreeFileName(char driveLetter) {
    // The letter is upper-cased, so 'c' and 'C' give the same name. Without a work directory the
    // list is C:\ZMPATH.FIL in the drive's root. With work directory D:\WORK it is
    // D:\WORK\ZMPATHC.FIL, one file per drive.
    char d = char(std::toupper(static_cast<unsigned char>(driveLetter)));
    if (workDir == "<NONE>") return std::string(1, d) + ":\\ZMPATH.FIL";
    // A bare drive ("C:") or a root ("C:\") already ends where the name goes.
    if (workDir.size() == 2 || (!workDir.empty() && workDir.back() == '\\'))
        return workDir + "ZMPATH" + d + ".FIL";
    return workDir + "\\ZMPATH" + d + ".FIL";
}

} // namespace scr
