// ZMCFG's screens and steps: the mode questions, reading the target's
// defaults, the defaults menu, the colour submenu and dialog with the sample
// display, the summary and writing back in place.
#include "config/zmcfg.h"

#include <algorithm>

#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "screen/screen.h"

namespace zmcfg {
namespace {

// ---- Program-wide state of one run --------------------------------------

struct Session {
    Counted<255> target;
    Switches sw;
    config::Defaults work;   // the working copy of the target's values
    config::Anchors anchors; // where they lie in the file
    bool versionShown = false;
    dos::EntryId readId; // the file the values were read from
    bool changed = false;
    std::array<uint8_t, 24> own{};     // what ZMCFG draws with
    std::array<uint8_t, 24> shipped{}; // for "Restore colors"
    bool monoSet = false;              // drawing with entries 13..24
    int menuItem = 1;
    int colourItem = 1;
    int fileError = 0;
    // Teletype output: where the next character goes, and in which colour.
    int col = 1, row = 1;
    uint8_t attr = 0x07;
};

Session s;

// How a step ends: carry on, end the program quietly, or end it on a file
// error (s.fileError).
enum class Flow { Go, End, Fail };

con::Console& C() {
    return con::Current();
}

// ---- Drawing -------------------------------------------------------------

uint8_t Entry(int k) {
    return s.own[k - 1 + (s.monoSet ? 12 : 0)];
}

// The screen primitives draw their fields in the colour slots: give them
// the set ZMCFG draws with.
void SyncSlots() {
    for (int k = 1; k <= 12; ++k)
        scr::colours[k] = Entry(k);
}

void ChooseOwnSet() {
    s.monoSet = scr::VideoMode() == 7 || s.sw.mono;
    SyncSlots();
}

using scr::Centre;
using scr::HideCursor;
using scr::ShowCursor;

void WriteAt(int column, int row, uint8_t attr, std::string_view text) {
    C().Write(column, row, attr, text);
}

void ScrollUp() {
    con::Console& c = C();
    for (int r = 2; r <= c.Rows(); ++r)
        for (int col = 1; col <= con::Columns; ++col) {
            con::Cell cell = c.Get(col, r);
            c.Put(col, r - 1, cell.ch, cell.attr);
        }
    c.Fill(1, c.Rows(), con::Columns, ' ', s.attr);
}

void NewLine() {
    s.col = 1;
    if (++s.row > C().Rows()) {
        ScrollUp();
        s.row = C().Rows();
    }
    C().SetCursor(s.col, s.row);
}

// Writes at the text cursor in the text colour, as DOS console output does.
void Out(std::string_view text) {
    for (char ch : text) {
        C().Put(s.col, s.row, static_cast<uint8_t>(ch), s.attr);
        if (++s.col > con::Columns) NewLine();
    }
    C().SetCursor(s.col, s.row);
}

void ClearIn(uint8_t attr) {
    s.attr = attr;
    C().Clear(attr);
    s.col = s.row = 1;
    C().SetCursor(1, 1);
}

void GotoXY(int column, int row) {
    s.col = column;
    s.row = row;
    C().SetCursor(column, row);
}

// ---- Input ---------------------------------------------------------------

// The input line for names and the mask, starting empty: Enter ends it
// (Esc too, with nothing typed).
std::string InputLine(int column, int row, int max) {
    SyncSlots();
    std::string text = scr::EditLine("", max, column, row, "\r").text;
    GotoXY(column + static_cast<int>(text.size()), row);
    return text;
}

// Keys typed before the question was shown do not answer it.
bool AskYesNo(bool defaultYes) {
    C().DrainKeys();
    return scr::AskYesNo(defaultYes);
}

// ---- The target file -----------------------------------------------------

class DosByteFile : public config::ByteFile {
public:
    explicit DosByteFile(dos::File& f) : f_(f) {}
    int Size(int64_t& size) override { return dos::Seek(f_, 0, 2, size); }
    int ReadAt(int64_t pos, void* buf, std::size_t n, std::size_t& got) override {
        int64_t at = 0;
        if (int rc = dos::Seek(f_, pos, 0, at); rc != 0) return rc;
        return dos::Read(f_, buf, n, got);
    }
    int WriteAt(int64_t pos, const void* buf, std::size_t n) override {
        int64_t at = 0;
        if (int rc = dos::Seek(f_, pos, 0, at); rc != 0) return rc;
        std::size_t written = 0;
        if (int rc = dos::Write(f_, buf, n, written); rc != 0) return rc;
        return written == n ? 0 : config::ErrShortWrite;
    }

private:
    dos::File& f_;
};

Flow Fail(int error) {
    s.fileError = error;
    return Flow::Fail;
}

enum class Located { Found, Retry, End };

// Looks the target up; when it is not there, asks for another name.
Located LocateWithPrompt(std::string& full) {
    if (dos::FindOnPath(s.target.view(), full)) return Located::Found;
    ClearIn(Entry(1));
    Out(s.target.view());
    Out(" not found...");
    NewLine();
    Out("Enter ZELMAR version 3.x filename: ");
    std::string answer = InputLine(s.col, s.row, 12);
    if (answer.empty()) {
        ShowCursor();
        return Located::End;
    }
    s.target = TargetNameFromAnswer(answer);
    return Located::Retry;
}

// Opens the target to read its values, and notes which file it is: only
// that file is ever written.
int OpenTarget(const std::string& full, dos::File& f) {
    int rc = dos::Open(full, dos::OpenMode::Read, f);
    if (rc == 0) rc = dos::GetFileId(f, s.readId);
    // A read-only file is not for patching, as DOS would not open it so.
    uint8_t attr = 0;
    if (rc == 0 && dos::GetAttr(full, attr) == 0 && (attr & dos::AttrReadOnly))
        rc = dos::ErrAccessDenied;
    return rc;
}

// Writes a patch into the target: a new version of the file that was read
// is made beside it and takes its place, with its mode and its exact time
// stamp, so that nothing but the patched bytes changes and a running
// ZELMAR is no obstacle. `refind` finds the values again in the new
// version and answers whether they still lie where they were read; `patch`
// writes them. Gone when the name no longer names the file that was read
// (it was replaced or removed since): then nothing is written.
enum class Patched { Done, Gone, Moved };
template <class Refind, class Patch>
int PatchTarget(const std::string& full, Refind refind, Patch patch, Patched& result) {
    result = Patched::Gone;
    dos::File original;
    if (dos::Open(full, dos::OpenMode::Read, original) != 0) return 0;
    dos::EntryId id;
    if (dos::GetFileId(original, id) != 0 || !(id == s.readId)) return 0;
    dos::File copy;
    if (int rc = dos::CreateRevision(original, copy); rc != 0)
        return rc == dos::ErrFileNotFound ? 0 : rc;
    DosByteFile bf(copy);
    if (!refind(bf)) {
        dos::Discard(copy);
        result = Patched::Moved;
        return 0;
    }
    if (int rc = patch(bf); rc != 0) return rc; // the copy is discarded, the file unchanged
    dos::EntryId written;
    dos::GetFileId(copy, written);
    int rc = copy.close();
    if (rc == dos::ErrFileNotFound) return 0;
    if (rc != 0) return rc;
    s.readId = written;
    result = Patched::Done;
    return 0;
}

// ---- Mode questions ------------------------------------------------------

Flow ModeQuestion(config::Mode mode) {
    const ModeTexts& t = TextsOf(mode);
    ClearIn(Entry(5));
    std::string full;
    for (;;) {
        Located l = LocateWithPrompt(full);
        if (l == Located::End) return Flow::End;
        if (l == Located::Found) break;
    }
    config::ModeFlag flag;
    {
        dos::File f;
        if (int rc = OpenTarget(full, f); rc != 0) return Fail(rc);
        DosByteFile bf(f);
        flag = config::ReadModeFlag(bf, mode);
        if (flag.error != 0) return Fail(flag.error);
        f.close();
    }
    if (!flag.found) {
        ShowCursor();
        Out(s.target.view());
        Out(" is wrong version of Zelmar..");
        NewLine();
        NewLine();
        return Flow::End;
    }
    GotoXY(1, 5);
    s.attr = Entry(1);
    Out(flag.on ? t.questionWhenOn : t.questionWhenOff);
    NewLine();
    if (AskYesNo(false)) {
        bool now = !flag.on;
        if (!dos::FindOnPath(s.target.view(), full)) {
            ShowCursor();
            return Flow::Go;
        }
        Patched p;
        int rc = PatchTarget(
            full,
            [&](config::ByteFile& bf) {
                config::ModeFlag again = config::ReadModeFlag(bf, mode);
                return again.error == 0 && again.found && again.offset == flag.offset;
            },
            [&](config::ByteFile& bf) { return config::WriteModeFlag(bf, flag.offset, now); }, p);
        if (rc != 0) return Fail(rc);
        if (p != Patched::Done) {
            // Not the file that was read: as when it has gone.
            ShowCursor();
            return Flow::Go;
        }
        s.attr = Entry(5);
        NewLine();
        NewLine();
        Out(s.target.view());
        Out(" successfully set to ");
        Out(now ? t.nowOn : t.nowOff);
        NewLine();
        scr::Delay(2000);
    } else {
        s.attr = Entry(5);
        NewLine();
        NewLine();
        Out(s.target.view());
        Out(" unchanged. ");
        NewLine();
    }
    NewLine();
    NewLine();
    ShowCursor();
    return Flow::Go;
}

// ---- Reading the defaults ------------------------------------------------

Flow ReadTargetDefaults() {
    for (;;) {
        ChooseOwnSet();
        ClearIn(Entry(1));
        Out("ZMCFG 2.1: For Zelmar versions 3.2B or newer.");
        NewLine();
        NewLine();
        std::string full;
        Located l = LocateWithPrompt(full);
        if (l == Located::End) return Flow::End;
        if (l == Located::Retry) continue;

        dos::File f;
        if (int rc = OpenTarget(full, f); rc != 0) return Fail(rc);
        DosByteFile bf(f);
        config::ReadResult r = config::ReadDefaults(bf, s.work, s.anchors);
        if (r.status == config::ReadStatus::FileError) return Fail(r.error);
        f.close();
        if (r.status != config::ReadStatus::Ok) {
            ShowCursor();
            Out(s.target.view());
            Out(r.status == config::ReadStatus::NoColours ? " is wrong version of Zelmar..."
                                                          : " is wrong version of Zelmar....");
            NewLine();
            NewLine();
            return Flow::End;
        }
        NewLine();
        NewLine();
        return Flow::Go;
    }
}

// ---- Sample display ------------------------------------------------------

void DrawSample(bool withSetting) {
    constexpr int X = 36;
    constexpr char Left = '\xDD', Right = '\xDE';
    WriteAt(X, 3, Entry(5), std::string(1, Left) + std::string(38, ' ') + Left);
    WriteAt(X + 1, 3, Entry(1), Centre("VOLUME NAME", 38));
    WriteAt(67, 3, Entry(5), "by name");
    WriteAt(X, 4, Entry(9), " " + Centre("C:\\DOS", 38) + Right);

    constexpr std::string_view Plain = " FILENAME EXT   56789 111487 10:17    ";
    struct Line {
        int row;
        std::string_view text;
        int entry;
    };
    constexpr std::array<Line, 11> Lines = {{
        {5, " <PARENT>     <DIR>   111287  8:17    ", 6},
        {6, " UTIL         <DIR>   111487 10:17    ", 6},
        {7, Plain, 6},
        {8, " TAGGED   FIL   13456 111487 10:17a   ", 10},
        {9, " CURR+TAG FIL   13456 111487 10:17a   ", 8},
        {10, Plain, 6},
        {11, " CURRENT  FIL  345678 111487 16:17aRH ", 11},
        {12, Plain, 6},
        {13, Plain, 6},
        {14, Plain, 6},
        {15, Plain, 6},
    }};
    for (const Line& l : Lines) {
        WriteAt(X, l.row, Entry(5), std::string(1, Left));
        WriteAt(X + 39, l.row, Entry(5), std::string(1, Left));
        uint8_t attr = Entry(l.entry);
        // The current-and-tagged line would vanish into the current line's
        // colour; blinking tells them apart.
        if (l.entry == 8 && Entry(8) == Entry(11)) attr ^= 0x80;
        WriteAt(X + 1, l.row, attr, l.text);
    }
    WriteAt(X, 16, Entry(9), std::string("  dir: 1553K  mrk:    0K   left:  978K ") + Right);
    WriteAt(42, 17, Entry(5), "Copy current or tagged files from");

    int col = X;
    const config::Defaults& shipped = config::Shipped();
    for (int i = 0; i < 5; ++i) {
        std::string_view word = shipped.menuWords[i].view();
        if (i == 1) {
            WriteAt(col, 18, Entry(3), " " + std::string(word) + " ");
        } else {
            WriteAt(col, 18, Entry(9), " ");
            WriteAt(col + 1, 18, Entry(12), word.substr(0, 1));
            WriteAt(col + 2, 18, Entry(9), std::string(word.substr(1)) + " ");
        }
        col += static_cast<int>(word.size()) + 2;
    }
    WriteAt(col, 18, Entry(9), " ");

    if (withSetting) {
        std::string_view label = ColourItemOf(s.colourItem).label;
        WriteAt(1, 25, Entry(4), Centre("Setting " + std::string(label), 79));
    }
}

// ---- Colour dialog -------------------------------------------------------

void DrawFrame(GridCell c) {
    int left = 3 * c.background + 3, right = left + 4;
    int top = c.foreground + 2, bottom = top + 2;
    auto put = [&](int column, int row, char ch) {
        // Bright white on the background of the grid cell underneath.
        uint8_t bg = 0;
        if (row >= 3 && row <= 18 && column >= 4 && column <= 27) bg = (column - 4) / 3;
        C().Put(column, row, static_cast<uint8_t>(ch), static_cast<uint8_t>(bg << 4 | 0x0F));
    };
    for (int col = left + 1; col < right; ++col) {
        put(col, top, '\xC4');
        put(col, bottom, '\xC4');
    }
    put(left, top, '\xDA');
    put(right, top, '\xBF');
    put(left, bottom, '\xC0');
    put(right, bottom, '\xD9');
    put(left, top + 1, '\xB3');
    put(right, top + 1, '\xB3');
}

uint8_t ColourDialog(int entry, uint8_t value) {
    GridCell cell = CellOf(value);
    C().Clear(0x07);
    DrawSample(true);
    WriteAt(8, 1, Entry(7), "Color Selections");
    WriteAt(45, 1, Entry(7), "Sample Zelmar Display");
    WriteAt(1, 21, Entry(7), Centre("Use cursor keys to select color,", 80));
    WriteAt(1, 22, Entry(7), Centre("then <Enter> to accept it, or <ESC> to abort.,", 80));
    for (int f = 0; f < 16; ++f) {
        WriteAt(1, CellRow(f), 0x07, "   ");
        for (int b = 0; b < 8; ++b)
            WriteAt(CellColumn(b), CellRow(f), static_cast<uint8_t>(b * 16 + f), " x ");
    }
    uint16_t key = 0;
    for (;;) {
        scr::SaveScreen();
        s.own[entry - 1] = ValueOf(cell);
        DrawSample(true);
        DrawFrame(cell);
        key = C().ReadKey();
        if ((key & 0xFF) == 0) cell = MoveCell(cell, static_cast<uint8_t>(key >> 8));
        scr::RestoreScreen();
        uint8_t ch = key & 0xFF;
        if (ch == 13 || ch == 27) break;
    }
    if ((key & 0xFF) == 27) {
        s.own[entry - 1] = value;
        DrawSample(true);
        return value;
    }
    DrawSample(true);
    return ValueOf(cell);
}

// ---- Defaults menu -------------------------------------------------------

void DrawMenu(bool highlight, bool instruction) {
    ClearIn(Entry(5));
    if (!s.versionShown) {
        // The menu shows the version as shipped; a write puts the "M" back.
        if (!s.work.version.empty() && s.work.version[0] == 'M')
            s.work.version = s.work.version.view().substr(1);
        s.versionShown = true;
    }
    WriteAt(5, 2, Entry(4),
            " ZMCFG 2.1 - Install Zelmar version " + s.work.version.str() + " program defaults...");
    for (int item = 1; item <= MenuCount; ++item) {
        bool selected = item == s.menuItem;
        WriteAt(5, 3 + item, selected && highlight ? Entry(11) : Entry(5), MenuLabelCell(item));
        if (item <= ItemQexit)
            WriteAt(29, 3 + item, selected ? Entry(1) : Entry(5), " = " + MenuValue(item, s.work));
    }
    if (instruction) {
        WriteAt(5, 13, Entry(1),
                " Use cursor keys to select, then <Enter> to change.  <ESC> to exit.");
        for (int row = 14; row <= 25; ++row)
            C().Fill(5, row, con::Columns - 4, ' ', Entry(5));
    }
}

void ColourMenu() {
    bool vga7 = scr::VideoMode() == 7;
    for (;;) {
        DrawMenu(false, false);
        for (int item = 1; item <= ColourItemCount; ++item)
            WriteAt(5, 12 + item, item == s.colourItem ? Entry(11) : Entry(5),
                    ColourLabelCell(item));
        WriteAt(5, 25, Entry(1),
                " Use cursor keys to select, then <Enter> to change.  <ESC> to continue.");
        uint16_t key = C().ReadKey();
        if (key == con::KeyUp || key == con::KeyDown) {
            s.colourItem = MoveSelection(s.colourItem, key == con::KeyUp ? -1 : 1, ColourItemCount);
        } else if ((key & 0xFF) == 13) {
            if (s.colourItem == RestoreItem) {
                s.work.colours = s.shipped;
                s.own = s.shipped;
                s.colourItem = 1;
                break;
            }
            int e = EditedEntry(s.colourItem, vga7);
            s.work.colours[e - 1] = ColourDialog(e, s.work.colours[e - 1]);
            C().Clear(Entry(5));
        } else if ((key & 0xFF) == 27) {
            break;
        }
    }
    s.changed = true;
}

// One press of Enter (or, for some items, the space bar) on a menu item.
// False when it leaves the menu.
bool ActOn(int item, bool space) {
    switch (item) {
    case ItemSort:
        s.work.sort = NextSort(s.work.sort);
        break;
    case ItemMask:
        if (space) break;
        C().Fill(1, 13, con::Columns, ' ', Entry(5));
        WriteAt(5, 13, Entry(1), " Enter new file mask: ");
        s.work.mask = MaskFromAnswer(InputLine(27, 13, 13));
        HideCursor();
        break;
    case ItemArchiver:
        s.work.altarc = NextArchiver(s.work.altarc);
        break;
    // Both screen-writing switches change only how the screen is reached;
    // every way of writing lands in the same console here.
    case ItemSnow:
        s.work.chksnow = !s.work.chksnow;
        break;
    case ItemDirect:
        s.work.directVideo = !s.work.directVideo;
        break;
    case ItemQexit:
        s.work.qexit = !s.work.qexit;
        break;
    case ItemColours:
        if (!space) ColourMenu();
        break;
    case ItemExit:
        if (!space) return false;
        break;
    }
    return true;
}

void DefaultsMenu() {
    for (;;) {
        DrawMenu(true, true);
        uint16_t key = C().ReadKey();
        uint8_t ch = key & 0xFF;
        if (key == con::KeyUp || key == con::KeyDown) {
            s.menuItem = MoveSelection(s.menuItem, key == con::KeyUp ? -1 : 1, MenuCount);
        } else if (ch == 13 || ch == ' ') {
            s.changed = true;
            if (!ActOn(s.menuItem, ch == ' ')) return;
        } else if (ch == 27) {
            return;
        }
    }
}

// ---- Summary and writing -------------------------------------------------

// Writes the new defaults; `written` tells whether they were.
Flow WriteTarget(bool& written) {
    written = false;
    std::string full;
    if (!dos::FindOnPath(s.target.view(), full)) return Flow::Go;
    Patched p;
    int rc = PatchTarget(
        full,
        [&](config::ByteFile& bf) {
            config::Defaults again;
            config::Anchors where;
            config::ReadResult r = config::ReadDefaults(bf, again, where);
            return r.status == config::ReadStatus::Ok && where.anchor == s.anchors.anchor &&
                   where.offsets == s.anchors.offsets;
        },
        [&](config::ByteFile& bf) { return config::WriteDefaults(bf, s.work, s.anchors); }, p);
    if (rc != 0) return Fail(rc);
    written = p == Patched::Done;
    return Flow::Go;
}

Flow SummaryAndWrite() {
    ClearIn(Entry(5));
    if (!s.changed && !s.sw.mono) return Flow::Go;
    scr::Beep();
    DrawSample(false);
    WriteAt(1, 4, Entry(3), "New defaults...");
    auto yes = [](bool on) { return std::string(on ? "Yes" : "No"); };
    const std::array<std::pair<std::string_view, std::string>, 6> lines = {{
        {"File mask........... ", s.work.mask.str()},
        {"SortChoice.......... ", std::string(SortText(s.work.sort))},
        {"ARC Utilities....... ", std::string(ArchiverSummary(s.work.altarc))},
        {"Check Snow.......... ", yes(s.work.chksnow)},
        {"Direct Video........ ", yes(s.work.directVideo)},
        {"Confirm Quit........ ", yes(s.work.qexit)},
    }};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int row = 6 + static_cast<int>(i);
        WriteAt(1, row, Entry(1), lines[i].first);
        WriteAt(1 + static_cast<int>(lines[i].first.size()), row, Entry(3), lines[i].second);
    }
    WriteAt(1, 1, Entry(1), "Do you want to write new defaults to Zelmar?  Y/[N]");
    if (!AskYesNo(false)) {
        ClearIn(Entry(5));
        return Flow::Go;
    }
    ClearIn(Entry(5));
    // Say "written" only once it is: the file may have gone since it was read.
    std::string full;
    if (!dos::FindOnPath(s.target.view(), full)) {
        Out(s.target.view());
        Out(" not found... nothing written.");
        NewLine();
        NewLine();
        return Flow::Go;
    }
    bool written = false;
    Flow w = WriteTarget(written);
    if (w != Flow::Go) return w;
    if (!written) {
        // Another file has the name now: the one read is gone.
        Out(s.target.view());
        Out(" not found... nothing written.");
        NewLine();
        NewLine();
        return Flow::Go;
    }
    Out("New defaults written to ");
    Out(s.target.view());
    Out(" (ZELMAR version ");
    Out(s.work.version.view());
    Out(")");
    NewLine();
    NewLine();
    return Flow::Go;
}

int Finish(Flow f) {
    ShowCursor();
    if (f != Flow::Fail) return 0;
    s.attr = Entry(1);
    if (s.col != 1) NewLine();
    Out("ZMCFG: file error " + std::to_string(s.fileError) + " on " + s.target.str() + ".");
    NewLine();
    return 1;
}

} // namespace

std::string ScreenText() {
    con::Console& c = C();
    int last = c.CursorRow();
    std::string text;
    for (int row = 1; row <= last && row <= c.Rows(); ++row) {
        std::string line;
        for (int col = 1; col <= con::Columns; ++col)
            line += static_cast<char>(c.Get(col, row).ch);
        std::size_t end = line.find_last_not_of(std::string(" \0", 2));
        line.erase(end == std::string::npos ? 0 : end + 1);
        text += line + "\n";
    }
    // Blank rows at the end leave nothing to keep.
    while (text.size() >= 2 && text[text.size() - 2] == '\n')
        text.pop_back();
    if (text == "\n") text.clear();
    return text;
}

int Run(const std::vector<std::string>& args) {
    s = Session{};
    s.target = "ZELMAR.EXE";
    s.sw = ParseSwitches(args);
    s.own = config::Shipped().colours;
    s.shipped = config::Shipped().colours;
    s.work = config::Shipped();
    ChooseOwnSet();
    HideCursor();

    for (config::Mode m : s.sw.questions) {
        HideCursor();
        Flow f = ModeQuestion(m);
        if (f != Flow::Go) return Finish(f);
    }
    Flow f = ReadTargetDefaults();
    if (f != Flow::Go) return Finish(f);

    s.own = s.work.colours;
    if (s.sw.mono)
        std::copy(s.work.colours.begin() + 12, s.work.colours.end(), s.work.colours.begin());
    HideCursor();
    DefaultsMenu();
    return Finish(SummaryAndWrite());
}

} // namespace zmcfg
