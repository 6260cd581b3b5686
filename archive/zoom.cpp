// The zoom view: an archive's members listed in the half of the screen of
// the inactive pane, tagged by key or mouse, then listed through the file
// viewer, extracted or deleted by running the archiver again.
#include <cctype>

#include "archive/internal.h"
#include "panes/panes.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "screen/screen.h"

namespace archive {

namespace {
using scr::R;

// Character codes, compared against the low byte of the key word after it is upper-cased.
constexpr uint8_t Esc = 27, Enter = 13;
// Scan codes, compared against the high byte of the key word when the low byte is zero.
constexpr uint8_t ScanF9 = 0x43, ScanF10 = 0x44, ScanUp = 0x48, ScanDown = 0x50, ScanPgUp = 0x49,
                  ScanPgDn = 0x51, ScanHome = 0x47, ScanEnd = 0x4F, ScanCtrlHome = 0x77,
                  ScanCtrlEnd = 0x75;

uint8_t Colour(int n) {
    return scr::colours[size_t(n)];
}

// The shown part of an item: its last 35 characters.
std::string_view Shown(const ZoomItem& item) {
    std::string_view t = item.text.view();
    return t.size() > 35 ? t.substr(t.size() - 35) : t;
}

// One open zoom view over the caller's items, which it tags in place. first, last and current are
// 1-based item numbers and Item converts them; first is the top shown item and last the bottom
// one, which Normalise recomputes.
struct View {
    const Command& cmd;
    std::vector<ZoomItem>& items;
    int first = 1, last = 1, current = 1;
    int column = 2; // first column of the zoom half

    int Count() const { return int(items.size()); }
    // The list rows run from 2 to R()-2, so a page is R()-3 items, the same count Normalise shows.
    int Page() const { return R() - 3; }
    ZoomItem& Item(int i) { return items[size_t(i - 1)]; }
    int TaggedCount() const {
        int n = 0;
        for (const ZoomItem& it : items)
            n += it.tagged ? 1 : 0;
        return n;
    }

    // The empty panel the directory tree also opens on the inactive half.
    void DrawPanel() {
        // With side 2 active the panel covers columns 1-40, otherwise columns 41-80. This matches
        // the column ZoomView picks: 2 or 42.
        bool left = panes::view.activeSide == 2;
        int from = left ? 1 : 41;
        std::string edge =
            left ? scr::RepeatChar(' ', 39) + "\xDE" : "\xDD" + scr::RepeatChar(' ', 39);
        scr::WriteAt(from, 1, Colour(9), edge);
        scr::WriteAt(from, R() - 1, Colour(9), edge);
        std::string side = left ? "\xDD" + scr::RepeatChar(' ', 38) + "\xDD"
                                : "\xDE" + scr::RepeatChar(' ', 38) + "\xDE";
        for (int row = 2; row <= R() - 2; ++row)
            scr::WriteAt(from, row, Colour(5), side);
    }

    // Called at the start of every Draw, so the moves below may leave first out of range. With
    // R()=25, a page is 22 items. For 100 items and first=90, last becomes 100 and first becomes
    // 79. For 10 items, first becomes -11 and is clamped to 1.
    void Normalise() {
        if (first < 1) first = 1;
        last = first + R() - 4;
        if (last > Count()) {
            last = Count();
            first = Count() - R() + 4;
            if (first < 1) first = 1;
        }
    }

    void DrawItem(int i) {
        // Screen row of item i, which must lie within first..last.
        int row = 2 + i - first;
        ZoomItem& it = Item(i);
        std::string text(Shown(it));
        // The current item gets markers at both ends of the 38 columns, and its text is padded to
        // 35 so the right marker stays at column+37.
        if (i == current) {
            scr::WriteAt(column, row, Colour(5), "\x10 ");
            text.resize(35, ' ');
            scr::WriteAt(column + 2, row, Colour(it.tagged ? 11 : 9), text);
            scr::WriteAt(column + 37, row, Colour(5), "\x11");
        } else {
            std::string line = "  " + text;
            line.resize(38, ' ');
            scr::WriteAt(column, row, Colour(it.tagged ? 1 : 5), line);
        }
    }

    void Draw() {
        // Blanking every list row before drawing clears rows left over when the list is shorter
        // than the page.
        Normalise();
        for (int row = 2; row <= R() - 2; ++row)
            scr::WriteAt(column, row, Colour(5), scr::RepeatChar(' ', 38));
        for (int i = first; i <= last; ++i)
            DrawItem(i);
        // Only tagged items with a known size count. The total is shown in thousands by integer
        // division, so 2500 bytes shows as 2K.
        int64_t tagged = 0;
        for (const ZoomItem& it : items)
            if (it.tagged && it.hasSize) tagged += it.size;
        scr::WriteAt(column, R() - 1, Colour(9),
                     scr::Centre("File Count: " + std::to_string(Count()) +
                                     "   Tagged: " + std::to_string(tagged / 1000) + "K",
                                 38));
        std::string prompt = "Select files to extract or list, then:   <L>ist   <E>xtract";
        // ZoomView's mouse columns on this row match this text's centred position: 59 characters
        // without Delete, 69 with it.
        if (cmd.kind != KindArcx) prompt += "  <D>elete";
        scr::WriteAt(1, R(), Colour(1), scr::Centre(prompt, 80));
        scr::WriteAt(1, R() + 1, Colour(1),
                     scr::Centre("<F9>:Tag/UnTag   <F10>:<T>:Tag/UnTag and Advance   "
                                 "<Enter>:Clear   <ESC>:Quit ",
                                 79));
    }

    void Down() {
        if (current < Count()) ++current;
        // Moving past the bottom scrolls by one; the next Normalise recomputes last.
        if (current > last) ++first;
    }
    void Up() {
        if (current > 1) --current;
        if (current < first) first = current;
    }
    void PageUp() {
        current -= Page();
        if (current < 1) current = 1;
        // first moves a whole page only when current left the top. It may go below 1, which
        // Normalise clamps.
        if (current < first) first -= Page();
    }
    void PageDown() {
        current += Page();
        if (current > Count()) current = Count();
        // first may overshoot the end here; Normalise pulls it back so the last page is full.
        if (current > last) first += Page();
    }

    // "L", "E" and "D" on the tagged members (the current one when none is).
    // True when the archiver ran.
    bool Operate(ZoomOp op);
};

std::string Viewer() {
    std::string full;
    // ZMLIST is used only when setup.lst is off and ZMLIST.EXE is found on the path.
    if (!setup.lst && dos::FindOnPath("ZMLIST.EXE", full)) return "ZMLIST";
    return "LIST";
}

// Asks for the destination of an extract; empty when cancelled.
std::string AskDestination(std::string_view activePath) {
    // Asks again until the panes accept the directory; an empty answer cancels. On success the
    // current directory is left at the destination.
    for (;;) {
        scr::ClearPromptRow();
        scr::ClearBottomRow();
        const std::string label = "Extract files to drive/directory: ";
        scr::WriteAt(1, R() + 1, Colour(1), label);
        std::string dest = scr::EditLine(activePath, 30, 1 + int(label.size()), R() + 1, "\r").text;
        while (!dest.empty() && dest.back() == ' ')
            dest.pop_back();
        if (dest.empty()) return {};
        // A single character is taken as a drive, so "D" becomes "D:".
        if (dest.size() == 1) dest += ':';
        if (panes::ChangeDirectory(dest)) return dest;
        NotResponding();
    }
}

// Deleting needs a Y/N confirmation first, and ARCX archives refuse it.
bool View::Operate(ZoomOp op) {
    if (op == ZoomOp::Delete) {
        if (cmd.kind == KindArcx) return false;
        scr::SaveScreen();
        scr::WriteAt(1, R(), Colour(5), scr::RepeatChar(' ', 80));
        scr::WriteAt(1, R() + 1, Colour(1),
                     scr::Centre("Delete file(s) from " + cmd.name + "? [Y]/N", 79));
        bool yes = scr::AskYesNo(true);
        scr::RestoreScreen();
        if (!yes) return false;
    }
    // With nothing tagged, the current item is tagged for this run only. The Untag guard clears it
    // on every return, including the early refusals below.
    bool tagForThis = TaggedCount() == 0;
    if (tagForThis) Item(current).tagged = 1;
    struct Untag {
        View& v;
        bool on;
        int i;
        ~Untag() {
            if (on) v.Item(i).tagged = 0;
        }
    } untag{*this, tagForThis, current};

    // Every tagged name must be passable before anything runs: a part of
    // the tagged members extracted or deleted would be worse than none.
    bool lha = cmd.kind == KindLha && LhaPresent();
    const bool listed = cmd.kind == KindPkzip || cmd.kind == KindArj || lha;
    std::vector<std::string> names;
    for (ZoomItem& it : items) {
        if (!it.tagged) continue;
        // List-file kinds check the list-file form of each name. The others check the command-line
        // form and then replace it by its member word.
        names.push_back(listed ? ListFileName(it) : CommandName(cmd.kind, it));
        std::string_view problem =
            listed ? ListEntryProblem(names.back()) : MemberWordProblem(cmd.kind, names.back());
        if (Refused("member ", names.back(), problem)) return false;
        if (!listed) names.back() = MemberWord(names.back());
    }

    const std::string activePath = panes::ActivePane().path.str();
    // A failure here stops before any run, with no tags changed.
    if (!panes::ChangeDirectory(activePath)) {
        NotResponding();
        return false;
    }
    std::string dest = activePath;
    if (op == ZoomOp::Extract) {
        dest = AskDestination(activePath);
        if (dest.empty()) return false;
    }
    // Real ARC extracts into the current directory; it runs in the
    // destination, which the line still names.
    std::string runIn = activePath;
    if (op == ZoomOp::Extract && cmd.kind == KindSeaArc) runIn = dest;
    // A destination equal to the active path is left out of the command line.
    if (dest == activePath) dest.clear();
    // Longer LHA destinations get a closing backslash, so "C:\WORK" becomes "C:\WORK\". "C:\" and
    // "D:" stay as they are.
    if (cmd.kind == KindLha && dest.size() > 3 && dest.back() != '\\') dest += '\\';

    // SEA ARC extracts run in the destination; every other run happens in the active path.
    if (!panes::ChangeDirectory(runIn)) {
        NotResponding();
        return false;
    }
    scr::SaveScreen();
    scr::SetColour(Colour(5));
    scr::ClearScreen();
    std::string viewer;
    std::string pipe;
    // Listing sends the archiver's output through the viewer, started with /S.
    if (op == ZoomOp::List) {
        viewer = Viewer();
        scr::WriteAt(1, 1, Colour(5), "Piping output to " + viewer + ", please wait...");
        con::Current().SetCursor(1, 2);
        pipe = " | " + viewer + " /S";
    }

    const std::string archive = panes::WithBackslash(activePath) + cmd.name;
    std::string base;
    // ARCX always uses its extract prefix, and listing adds " /P" as the tail instead. Listing for
    // kinds from KindPak onward names no destination.
    if (cmd.kind == KindArcx) {
        base = std::string(ZoomPrefix(cmd.kind, ZoomOp::Extract, lha)) + archive + " ";
    } else if (op == ZoomOp::List && cmd.kind >= KindPak) {
        base = std::string(ZoomPrefix(cmd.kind, ZoomOp::List, lha)) + archive + " ";
    } else {
        base = std::string(ZoomPrefix(cmd.kind, op, lha)) + archive + " " + dest + " ";
    }

    if (listed) {
        // List-file kinds pass all names in one list.
        RunWithList(cmd.kind, base, names, pipe);
    } else {
        if (cmd.kind == KindArcx) {
            std::string tail = op == ZoomOp::List ? " /P" + pipe : " " + dest;
            // The destination follows every run, so it counts against the line.
            size_t limit = 79 >= dest.size() ? 79 - dest.size() : 0;
            for (const std::string& run : Batches(base, names, limit, tail))
                RunReported(run);
        } else {
            // Other kinds split the names over lines of at most 80, each ending in the pipe when
            // listing.
            for (const std::string& run : Batches(base, names, 80, pipe))
                RunReported(run);
        }
    }
    scr::RestoreScreen();
    scr::HideCursor();
    // Returns to the active path, since the run may have happened in the destination.
    panes::ChangeDirectory(activePath);
    return true;
}

} // namespace

void ZoomView(const Command& cmd, std::vector<ZoomItem>& items) {
    // An empty archive opens no view at all.
    if (items.empty()) return;
    View v{cmd, items};
    v.column = panes::view.activeSide == 2 ? 2 : 42;
    scr::SaveScreen();
    v.DrawPanel();
    scr::WriteAt(v.column, 1, Colour(9), scr::Centre("Archive: " + cmd.name, 38));
    scr::HideCursor();
    con::Console& c = con::Current();
    bool leave = false;
    while (!leave) {
        v.Draw();
        if (scr::mouseActive) c.ShowPointer();
        uint16_t k = scr::ReadKeyWord();
        if (scr::mouseActive) c.HidePointer();
        // The low byte is the character, upper-cased; the high byte is the scan code.
        uint8_t ch = uint8_t(std::toupper(k & 0xFF)), scan = uint8_t(k >> 8);
        if (k == con::MouseLeft || k == con::MouseRight || k == con::MouseCentre) {
            // Mouse events count only while the mouse is active. A right click leaves and a centre
            // click is ignored.
            if (!scr::mouseActive) continue;
            if (k == con::MouseRight) break;
            if (k != con::MouseLeft) continue;
            int col = c.PointerColumn(), row = c.PointerRow();
            ch = 0;
            scan = 0;
            // The prompt row: the columns cover <L>ist, <E>xtract and, outside ARCX, <D>elete as
            // Draw centres them.
            if (row == R()) {
                if (cmd.kind == KindArcx) {
                    if (col >= 52 && col <= 57) ch = 'L';
                    if (col >= 61 && col <= 69) ch = 'E';
                } else {
                    if (col >= 47 && col <= 52) ch = 'L';
                    if (col >= 56 && col <= 64) ch = 'E';
                    if (col >= 67 && col <= 74) ch = 'D';
                }
            } else if (row == R() + 1) {
                if (col >= 1 && col <= 14) scan = ScanF9;
                if (col >= 18 && col <= 48) ch = 'T';
                if (col >= 52 && col <= 64) ch = Enter;
                if (col >= 68 && col <= 79) ch = Esc;
            } else if (col >= v.column && col <= v.column + 37) {
                // Clicking the title row pages up and clicking the count row pages down.
                if (row == 1) {
                    v.PageUp();
                } else if (row == R() - 1) {
                    v.PageDown();
                } else if (row >= 2 && row <= R() - 2) {
                    int i = v.first + row - 2;
                    // The first click on an item makes it current. A second click tags it in the
                    // left half of the row, or lists from the right half.
                    if (i <= v.last && i <= v.Count()) {
                        if (i != v.current)
                            v.current = i;
                        else if (col < v.column + 19)
                            scan = ScanF9;
                        else
                            ch = 'L';
                    }
                }
            }
            // Clicks that hit no control just redraw.
            if (ch == 0 && scan == 0) continue;
        }
        // A zero character means an extended key, dispatched by its scan code.
        if (ch == 0) {
            switch (scan) {
            case ScanF9:
                v.Item(v.current).tagged ^= 1;
                break;
            case ScanF10:
                v.Item(v.current).tagged ^= 1;
                v.Down();
                break;
            case ScanUp:
                v.Up();
                break;
            case ScanDown:
                v.Down();
                break;
            case ScanPgUp:
                v.PageUp();
                break;
            case ScanPgDn:
                v.PageDown();
                break;
            case ScanHome:
                // Home and End move only within the shown page.
                v.current = v.first;
                break;
            case ScanEnd:
                v.current = v.last;
                break;
            case ScanCtrlHome:
                v.current = 1;
                v.first = 1;
                break;
            case ScanCtrlEnd:
                v.current = v.Count();
                // first can go below 1 for short lists; the next Normalise clamps it.
                v.first = v.Count() - R() + 4;
                break;
            default:
                break;
            }
            continue;
        }
        switch (ch) {
        // T does the same as F10: toggle the tag, then advance.
        case 'T':
            v.Item(v.current).tagged ^= 1;
            v.Down();
            break;
        case 'L':
        // The view stays open after listing or extracting, whatever Operate returns.
        case 'S':
            v.Operate(ZoomOp::List);
            break;
        case 'E':
            v.Operate(ZoomOp::Extract);
            break;
        case 'D':
            if (cmd.kind != KindArcx) {
                // The list no longer matches the archive once anything ran.
                if (v.Operate(ZoomOp::Delete)) leave = true;
            }
            break;
        case Enter:
        // Enter and U clear every tag.
        case 'U':
            for (ZoomItem& it : items)
                it.tagged = 0;
            break;
        case Esc:
        case 'Q':
            leave = true;
            break;
        default:
            break;
        }
    }
    // Puts back the screen saved before the panel was drawn.
    scr::RestoreScreen();
}

} // namespace archive
