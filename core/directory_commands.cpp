// Inline commands on the active pane: make and remove a subdirectory, show a
// directory or the parent in a pane, attributes, time stamps, the file mask,
// rename and the volume label.
#include <algorithm>
#include <cctype>

#include "core/core.h"
#include "fileops/fileops.h"
#include "panes/panes.h"
#include "screen/screen.h"
#include "tree/tree.h"

namespace core {

// InvalidateTree checks this for null before calling it, so it may be replaced or cleared.
void (*treeOutOfDate)(char drive) = tree::MarkTreeOutOfDate;

using panes::ActivePane;
using panes::EntryFileName;
using panes::WithBackslash;

namespace {
using scr::R;
using scr::Slot;

// Cuts or fills to exactly `width`: "Hide" at width 6 becomes "Hide  ", and an 85-character line
// becomes its first 80.
std::string Padded(std::string text, size_t width) {
    if (text.size() > width) text.resize(width);
    text.resize(width, ' ');
    return text;
}

// A message on the prompt row, filled to 80 columns, for 1.2 seconds.
void Message(std::string_view text) {
    // The full 80 columns are written, so no part of a longer earlier prompt stays on the row.
    scr::WriteAt(1, R(), Slot(1), Padded(std::string(text), 80));
    scr::Delay(1200);
    panes::DrawBottomMenu(1);
}

// A kind of "0" marks a directory. IsParent picks out the entry named "PARENT" in quotes, which
// the commands treat as "..".
bool IsDirectory(const panes::FileEntry& e) {
    return e.kind.view() == "0";
}
bool IsParent(const panes::FileEntry& e) {
    return e.name.view() == "\"PARENT\"";
}

// Read the current directory into the active pane, draw it from entry 1 and
// reverse it when the inverted order is on.
void Reread() {
    // The active pane's drive letter is read into the active side, then drawn from entry 1 down to
    // four rows above the prompt row.
    panes::Pane& p = ActivePane();
    panes::ReadPane(p.path[0], panes::view.activeSide);
    panes::DrawList(1, R() - 4);
    if (panes::view.invertSort) panes::ReverseFiles();
}

struct Place {
    std::string name, ext;
};
// Keeps copies of the name and extension rather than an index, because ReadPane replaces the
// entries. A cursor outside 1..count, as in an empty pane, gives empty strings.
Place KeepPlace() {
    const panes::Pane& p = ActivePane();
    if (p.cursor < 1 || p.cursor > p.count) return {};
    return {p[p.cursor].name.str(), p[p.cursor].ext.str()};
}
// The highlight back on the remembered entry, on entry 1 when it is gone.
void BackToPlace(const Place& place) {
    panes::Pane& p = ActivePane();
    // LocateEntry is called only when a match is still in the list; a file that is gone sends the
    // highlight to entry 1 instead.
    for (int i = 1; i <= p.count; ++i) {
        if (p[i].name.view() == place.name && p[i].ext.view() == place.ext) {
            panes::LocateEntry(place.name, place.ext, false);
            return;
        }
    }
    p.cursor = 1;
    panes::DrawList(1, R() - 4);
}

void RereadInPlace(const Place& place) {
    panes::Pane& p = ActivePane();
    panes::ReadPane(p.path[0], panes::view.activeSide);
    // The list is reversed before BackToPlace, so the entry is found where the reversed list shows
    // it.
    if (panes::view.invertSort) panes::ReverseFiles();
    BackToPlace(place);
    panes::DrawBottomMenu(1);
}

struct AttrCommand {
    int code;
    const char* verb; // of the tagged question
};
// Each verb ends in a blank because ConfirmTagged puts the tag count right after it: "Hide " with
// 3 tags reads "Hide 3 files on ...".
constexpr AttrCommand AttrCommands[] = {
    {CodeShiftF1, "Set Archive bit for "},
    {CodeShiftF2, "Clear Archive bit for "},
    {CodeShiftF3, "Hide "},
    {CodeShiftF4, "UnHide "},
    {CodeShiftF5, "Protect "},
    {CodeShiftF6, "UnProtect "},
};

// An unlisted code gives an empty verb, so the question then starts with the count.
std::string_view AttrVerb(int code) {
    for (const auto& c : AttrCommands)
        if (c.code == code) return c.verb;
    return {};
}

enum class Choice { Current, Tagged, Cancelled };

// The current-or-tagged choice of a command whose code names it.
Choice ChooseScope() {
    // With no tags, the current file is used without asking. scopeCancelled is read after
    // ConfirmScope and overrides its answer.
    if (ActivePane().tagCount == 0) return Choice::Current;
    const bool current = panes::ConfirmScope();
    if (panes::scopeCancelled) return Choice::Cancelled;
    return current ? Choice::Current : Choice::Tagged;
}

// The tagged question on the bottom row: verb, count and directory.
bool ConfirmTagged(std::string_view verb) {
    const panes::Pane& p = ActivePane();
    scr::WriteAt(1, R(), Slot(5), std::string(80, ' '));
    scr::WriteAt(1, R() + 1, Slot(1),
                 Padded(std::string(verb) + std::to_string(p.tagCount) + " files on " +
                            WithBackslash(p.path.view()) + " ?",
                        79));
    return scr::AskYesNo(true);
}

// Runs `apply` on the current file or every tagged file, after the scope
// question (and, for tagged files, the confirmation). False when the
// command was given up.
template <typename Apply> bool ForScope(std::string_view verb, Apply apply) {
    // Cancelling the scope question, or answering No to the tagged one, returns false before any
    // apply, so no file is touched. Tagged entries are visited 1..count in list order.
    panes::Pane& p = ActivePane();
    const Choice choice = ChooseScope();
    if (choice == Choice::Cancelled) return false;
    if (choice == Choice::Current) {
        panes::DrawBottomMenu(1);
        apply(p.cursor, false);
        return true;
    }
    if (!ConfirmTagged(verb)) return false;
    panes::DrawBottomMenu(1);
    for (int i = 1; i <= p.count; ++i)
        if (p[i].tagged) apply(i, true);
    return true;
}

std::string FileOf(int index) {
    return WithBackslash(ActivePane().path.view()) + EntryFileName(index);
}

// Keeps only the last two digits: 7 gives "07" and 2024 gives "24".
std::string TwoDigits(int n) {
    return std::string(1, char('0' + n / 10 % 10)) + char('0' + n % 10);
}

// Reads exactly two digits at `at` and ignores the separator around them, so "12:30" read at 3
// gives 30. A short text or a non-digit gives false and leaves `value` unchanged.
bool TwoDigitNumber(std::string_view s, size_t at, int& value) {
    if (s.size() < at + 2) return false;
    const char a = s[at], b = s[at + 1];
    if (!std::isdigit(static_cast<unsigned char>(a)) ||
        !std::isdigit(static_cast<unsigned char>(b)))
        return false;
    value = (a - '0') * 10 + (b - '0');
    return true;
}

// Sets a file's time stamp: the attribute is cleared so that a read-only
// file can be opened for writing, and is put back whatever happens.
bool StampFile(const std::string& file, uint8_t attr, uint16_t time, uint16_t date) {
    // When the attribute can't be cleared, the file isn't opened and its attribute stays as it
    // was.
    if (dos::SetAttr(file, 0) != dos::Ok) return false;
    dos::File f;
    bool ok = dos::Open(file, dos::OpenMode::ReadWrite, f) == dos::Ok &&
              dos::SetFileTime(f, time, date) == dos::Ok;
    if (f.isOpen() && f.close() != dos::Ok) ok = false;
    // Runs whether or not the open or the stamp succeeded; a failed close also counts as a failure
    // above.
    dos::SetAttr(file, attr);
    return ok;
}

} // namespace

std::string CleanName(std::string_view text) {
    // Letters are upper-cased first, and only A-Z, 0-9 and these marks survive: "my file!.txt"
    // becomes "MYFILE!.TXT", and an all-blank answer becomes empty.
    static constexpr std::string_view Others = "!#$%&()-.@_{}";
    std::string out;
    for (char c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            Others.find(c) != std::string_view::npos)
            out += c;
    }
    return out;
}

std::string DosAcceptedName(std::string_view cleaned) {
    const size_t dot = cleaned.find('.');
    // With no point, min(npos, 8) is 8, so "LONGFILENAME" gives "LONGFILE".
    std::string name(cleaned.substr(0, std::min(dot, size_t(8))));
    if (dot == std::string_view::npos) return name;
    const std::string_view rest = cleaned.substr(dot + 1);
    const std::string_view ext = rest.substr(0, std::min(rest.find('.'), size_t(3)));
    // An empty extension adds no point: "ABC." gives "ABC", while ".TXT" gives ".TXT".
    if (!ext.empty()) name += "." + std::string(ext);
    return name;
}

void InvalidateTree(char drive) {
    scr::ForgetTreeFile(drive);
    if (treeOutOfDate) treeOutOfDate(drive);
}

// Uses the DOS attribute bits: 0x01 read-only, 0x02 hidden, 0x04 system, 0x08 volume, 0x10
// directory, 0x20 archive. Shift-F2 keeps only 0x1F and Shift-F6 only 0x3E, so both also drop 0x40
// and 0x80. An unknown code returns the attribute unchanged.
uint8_t NewAttribute(int code, uint8_t a, bool tagged) {
    switch (code) {
    case CodeShiftF1:
        return a | 0x20;
    case CodeShiftF2:
        return a & 0x1F;
    case CodeShiftF3:
        // Both forms set hidden and clear the directory bit, and the current file also loses
        // system and volume: 0x25 gives 0x23 as the current file and 0x27 as a tagged one.
        return tagged ? (a & 0xEF) | 0x02 : (a & 0xE3) | 0x02;
    case CodeShiftF4:
        return a & 0xE1;
    case CodeShiftF5:
        return a | 0x01;
    case CodeShiftF6:
        return a & 0x3E;
    default:
        return a;
    }
}

bool PackTyped(std::string_view timeText, std::string_view dateText, uint16_t& time,
               uint16_t& date) {
    int hour, minute, month, day, year;
    if (!TwoDigitNumber(timeText, 0, hour) || !TwoDigitNumber(timeText, 3, minute) ||
        !TwoDigitNumber(dateText, 0, month) || !TwoDigitNumber(dateText, 3, day) ||
        !TwoDigitNumber(dateText, 6, year))
        return false;
    // DOS dates run from 1980: two digits below 80 can only mean this century.
    year += year >= 80 ? 1900 : 2000;
    // Seconds stay zero. "13:45" packs to 13<<11 | 45<<5 = 26624 + 1440 = 28064.
    time = static_cast<uint16_t>((hour << 11) | (minute << 5));
    // "07-04-93" means 1993, so 13<<9 | 7<<5 | 4 = 6656 + 224 + 4 = 6884.
    date = static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
    return true;
}

void MakeSubdirectory() {
    panes::Pane& p = ActivePane();
    const std::string typed =
        scr::PromptLine("New subdirectory for " + p.label.str() + "-" + p.path.str() + " : ", 12);
    // The menu is redrawn before the checks, so the prompt goes away even when nothing is made.
    panes::DrawBottomMenu(1);
    const std::string name = CleanName(typed);
    if (name.empty() || !DriveCheck()) return;
    // The name is relative, so the directory is made in the active directory that DriveCheck just
    // made current.
    if (dos::MakeDir(name) != dos::Ok) {
        Message("Error: Subdirectory not created...");
        return;
    }
    // The drive's directory structure changed, so its saved list and any loaded tree are dropped
    // before the reread.
    InvalidateTree(p.path[0]);
    Reread();
}

void RemoveSubdirectory() {
    panes::Pane& p = ActivePane();
    if (!DriveCheck() || p.count == 0 || !IsDirectory(p[p.cursor])) return;
    const std::string name = EntryFileName(p.cursor);
    // The other pane showing the directory would be left on a directory
    // that no longer exists.
    std::string full;
    // FullPath resolves the name against the current directory. The parent entry skips this test
    // and is refused below with the error message.
    if (!IsParent(p[p.cursor]) && dos::FullPath(name, full) == dos::Ok &&
        full == panes::OtherPane().path.view()) {
        panes::ShowAlreadyDisplayed();
        return;
    }
    if (IsParent(p[p.cursor]) || dos::RemoveDir(name) != dos::Ok) {
        Message("Error: Subdirectory not removed...");
        return;
    }
    InvalidateTree(p.path[0]);
    Reread();
}

void ShowDirectory(int code) {
    if (!DriveCheck()) return;
    const panes::Pane& active = ActivePane();
    // F3 and Alt-F3 target the left pane (1); F4 and Alt-F4 target the right (2).
    const bool left = code == CodeF3 || code == CodeAltF3;
    // Stays true when the highlight is on a file, so the active directory itself goes to the
    // target pane.
    bool changed = true;
    if (code == CodeAltF3 || code == CodeAltF4) {
        // A path of three characters or fewer, such as "C:\", is a root and stays as it is.
        if (active.path.size() > 3) changed = dos::ChangeDir("..") == dos::Ok;
    } else if (active.count > 0 && IsDirectory(active[active.cursor])) {
        const panes::FileEntry& e = active[active.cursor];
        changed = IsParent(e) ? dos::ChangeDir("..") == dos::Ok
                              : panes::ChangeDirectory(WithBackslash(active.path.view()) +
                                                       EntryFileName(active.cursor));
    }
    std::string here;
    if (!changed || dos::GetCurrentDir(0, here) != dos::Ok) {
        // Removed behind our back: the panes stay as they are.
        panes::ShowDriveNotResponding();
        panes::ChangeDirectory(active.path.view());
        return;
    }
    const int target = left ? 1 : 2;
    panes::Pane& t = panes::pane[target];
    // Example: the left pane is active on C:\DOS and F4 is pressed on a file; `here` is C:\DOS,
    // which pane 1 shows, so the message appears and nothing is read.
    if (here == panes::pane[3 - target].path.view()) {
        panes::ShowAlreadyDisplayed();
        if (!t.path.empty()) panes::ChangeDirectory(t.path.view());
        return;
    }
    // The target becomes active even when it already shows `here`; in that case it is just not
    // reread.
    panes::view.activeSide = static_cast<int16_t>(target);
    if (t.path.view() != here) {
        panes::ReadPane(here[0], target);
        panes::DrawList(1, R() - 4);
        if (panes::view.invertSort) panes::ReverseFiles();
    }
}

void AttributeCommand(int code) {
    if (panes::view.noviceMode) {
        NoviceRefusal();
        return;
    }
    if (!DriveCheck()) return;
    panes::Pane& p = ActivePane();
    if (p.count == 0) return;
    panes::DrawCursor();
    const Place place = KeepPlace();
    // menuItem holds the command code while the questions are up and is set back to 1 after either
    // outcome.
    panes::view.menuItem = static_cast<int16_t>(code);
    const bool done = ForScope(AttrVerb(code), [&](int i, bool tagged) {
        // Uses the attribute read with the list, not a fresh one from disk.
        dos::SetAttr(FileOf(i), NewAttribute(code, p[i].attr, tagged));
    });
    panes::view.menuItem = 1;
    if (!done) {
        panes::DrawBottomMenu(1);
        return;
    }
    RereadInPlace(place);
}

void TimeStampCommand() {
    if (panes::view.noviceMode) {
        NoviceRefusal();
        return;
    }
    if (!DriveCheck()) return;
    panes::Pane& p = ActivePane();
    if (p.count == 0) return;
    panes::DrawCursor();
    const Place place = KeepPlace();
    panes::view.menuItem = CodeShiftF9;

    int hour, minute, second, hundredths, year, month, day, weekday;
    dos::Now(hour, minute, second, hundredths);
    dos::Today(year, month, day, weekday);
    std::string timeText = TwoDigits(hour) + ":" + TwoDigits(minute);
    std::string dateText = TwoDigits(month) + "-" + TwoDigits(day) + "-" + TwoDigits(year % 100);
    scr::WriteAt(
        1, R(), Slot(1),
        Padded("Set TimeStamp using system clock " + timeText + "|" + dateText + "?  [Y]/N", 80));
    if (!scr::AskYesNo(true)) {
        // An empty answer ends the prompting, and any length other than 5 asks again. The date is
        // asked only when a time was typed.
        do {
            timeText = scr::PromptLine("Enter TIME as HH:MM (24 hour time, zero-padded): ", 5);
        } while (!timeText.empty() && timeText.size() != 5);
        if (!timeText.empty()) {
            do {
                dateText = scr::PromptLine("Enter DATE as MM-DD-YY (must include all): ", 8);
            } while (!dateText.empty() && dateText.size() != 8);
        }
    }
    uint16_t time = 0, date = 0;
    // An empty time or date, or a non-digit, stamps nothing, yet the pane is still reread below.
    if (!timeText.empty() && !dateText.empty() && PackTyped(timeText, dateText, time, date)) {
        bool refused = false;
        // The failure flag gathers over all files, so one message covers them. The verb shows the
        // stamp, such as "TimeStamp 13:45|07-04-93 ".
        ForScope("TimeStamp " + timeText + "|" + dateText + " ", [&](int i, bool) {
            if (!StampFile(FileOf(i), p[i].attr, time, date)) refused = true;
        });
        if (refused) Message("File Access Denied");
    }
    panes::view.menuItem = 1;
    RereadInPlace(place);
}

void FileMaskCommand() {
    // Cleared before the prompt so a flag left by an earlier edit isn't taken as an escape here.
    scr::editEscaped = false;
    const std::string typed =
        scr::PromptLine("Enter new file mask (" + panes::view.fileMask.str() + "): ", 12);
    const bool escaped = scr::editEscaped;
    scr::editEscaped = false;
    if (!escaped) {
        std::string mask;
        for (char c : typed)
            mask += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        panes::view.fileMask = mask.empty() ? std::string("*.*") : mask;
    }
    panes::DrawBottomMenu(panes::view.menuItem);
    if (escaped) return;
    // Rereads only when the active directory can still be made current.
    if (panes::ChangeDirectory(ActivePane().path.view())) Reread();
}

void RenameCommand() {
    panes::Pane& p = ActivePane();
    if (p.count == 0) return;
    panes::FileEntry& e = p[p.cursor];
    const bool directory = IsDirectory(e);
    // This test runs before the parent and drive checks, so the message also appears for the
    // parent entry.
    if (directory && dos::Version() < 0x300) {
        Message("Can't rename a directory (DOS version is less than 3.x)...");
        return;
    }
    if (IsParent(e) || !DriveCheck()) return;
    scr::WriteAt(1, R(), Slot(5), std::string(80, ' '));
    const std::string old = EntryFileName(p.cursor);
    // The file gets the name DOS makes of what was typed, and the list shows
    // that name: so the entry names the file it stands for, also when more
    // than one point was typed.
    const std::string name =
        DosAcceptedName(CleanName(scr::PromptLine("New name for " + old + ": ", 12)));
    panes::DrawBottomMenu(1);
    if (name.empty()) return;
    uint8_t existing = 0;
    // An existing file stops the rename here; a name held by an existing directory or volume label
    // is left for Rename to refuse.
    if (dos::GetAttr(name, existing) == dos::Ok &&
        !(existing & (dos::AttrDirectory | dos::AttrVolume))) {
        Message("Duplicate filename or file not found...");
        return;
    }
    int rc;
    if (directory) {
        rc = dos::Rename(old, name);
    } else {
        // Read-only, hidden and system files are renamed too; each keeps
        // its attribute under whichever name it has afterwards.
        dos::SetAttr(old, 0);
        rc = dos::Rename(old, name);
        // After success the attribute goes back onto the new name; after a failure it goes back
        // onto the old one.
        dos::SetAttr(rc == dos::Ok ? name : old, e.attr);
    }
    if (rc != dos::Ok) {
        if (dos::IoResultFor(rc) == 150)
            fileops::ShowWriteProtected(2);
        else
            Message("Duplicate filename or file not found...");
        panes::DrawBottomMenu(1);
        return;
    }
    const size_t dot = name.find('.');
    // The entry is renamed in place: "NEW.NAM" gives the name "NEW" padded to 8 and the extension
    // "NAM". A name with no point gives a blank extension.
    e.name = Padded(name.substr(0, dot), 8);
    e.ext = Padded(dot == std::string::npos ? std::string() : name.substr(dot + 1, 3), 3);
    // Copied before sorting, because SortPane may move another entry into the slot `e` refers to.
    const std::string newName = e.name.str(), newExt = e.ext.str();
    if (panes::view.sortKey != panes::Unsorted) panes::SortPane(panes::view.activeSide, 1, p.count);
    // A renamed directory is also shown in the other pane: the active side is switched, the
    // directory is read under its new name, then the side is switched back and the active
    // directory made current again.
    if (directory) {
        InvalidateTree(p.path[0]);
        const int side = panes::view.activeSide;
        panes::view.activeSide = static_cast<int16_t>(3 - side);
        if (panes::ChangeDirectory(WithBackslash(p.path.view()) + name)) {
            panes::ReadPane(p.path[0], 3 - side);
            panes::DrawList(1, R() - 4);
            if (panes::view.invertSort) panes::ReverseFiles();
        }
        panes::view.activeSide = static_cast<int16_t>(side);
        panes::ChangeDirectory(p.path.view());
    }
    panes::LocateEntry(newName, newExt, false);
}

void VolumeCommand() {
    if (!DriveCheck()) return;
    // The label edited is that of the active pane's drive; the header is redrawn after the edit.
    panes::EditVolumeLabel(ActivePane().path[0]);
    panes::DrawPaneHeader(panes::view.activeSide);
    panes::DrawBottomMenu(1);
}

} // namespace core
