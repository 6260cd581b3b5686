// The printer submenu: form feed, skip-over-perforation for Epson-style
// printers (ESC "N" n sets it, ESC "O" cancels it) and the printed listing of
// the active pane with its size total. LPT1 is the platform's printer.
#include <cstdio>
#include <string>
#include <string_view>

#include "fileops/fileops.h"
#include "panes/panes.h"
#include "platform/console/console.h"
#include "platform/printer/printer.h"
#include "screen/screen.h"

namespace fileops {

namespace {

constexpr char Esc = 0x1B;
constexpr char FormFeed = 0x0C;
constexpr char Bell = 0x07;
constexpr int MaxSkipLines = 33;
constexpr int FailureMs = 1500;

void Centred(std::string_view text) {
    scr::WriteAt(1, scr::promptRow, scr::colours[1], scr::Centre(text, 80));
}

// Sends bytes to LPT1; false when the printer took them not all.
bool Send(std::string_view bytes) {
    printer::Device& lpt = printer::Lpt1();
    return lpt.Write(bytes) == printer::Ok && lpt.Flush() == printer::Ok;
}

// A printer that fails after the test byte (paper out during a long listing,
// a print command that went away) ends the command: nothing more is sent, so
// nothing waits on a printer that cannot take it, and the user is told.
void ReportFailure() {
    scr::Beep();
    Centred("Printer does not respond... printing stopped.");
    scr::Delay(FailureMs);
}

// The choice of the submenu's line: F, S, C, D or Esc (27).
int ReadChoice() {
    const int r = scr::promptRow;
    for (;;) {
        const uint16_t k = scr::ReadKeyWord();
        if ((k & 0xFF) == 0 &&
            (k == con::MouseLeft || k == con::MouseRight || k == con::MouseCentre)) {
            if (!scr::mouseActive) continue;
            if (k != con::MouseLeft) return 27;
            const con::Console& c = con::Current();
            if (c.PointerRow() != r) return 27;
            const int x = c.PointerColumn();
            if (x >= 8 && x <= 17) return 'F';
            if (x >= 21 && x <= 25) return 'S';
            if (x >= 30 && x <= 37) return 'C';
            if (x >= 55 && x <= 65) return 'D';
            if (x >= 69 && x <= 79) return 27;
            continue;
        }
        int ch = k & 0xFF;
        if (ch >= 'a' && ch <= 'z') ch -= 32;
        if (ch == 'F' || ch == 'S' || ch == 'C' || ch == 'D' || ch == 27) return ch;
    }
}

// A whole number as typed (an optional sign and digits); false otherwise.
bool WholeNumber(std::string_view text, int& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    int v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    value = negative ? -v : v;
    return true;
}

bool SkipOverPerforation() {
    for (;;) {
        scr::editEscaped = false;
        const std::string typed = scr::PromptLine("Skip how many lines: ", 2);
        // The prompt row says Esc aborts; without this the question could
        // only be left by typing 0 and answering No.
        if (scr::editEscaped) {
            scr::editEscaped = false;
            return true;
        }
        int count = -1;
        const bool number = WholeNumber(typed, count);
        if (!number) count = -1;
        scr::WriteAt(
            1, scr::promptRow + 1, scr::colours[1],
            scr::Centre("Skip over " + (number ? typed : std::string("0")) + " Lines? [Y]/N", 79));
        const bool yes = scr::AskYesNo(true);
        if (yes && count >= 0 && count <= MaxSkipLines) {
            if (!Send(std::string{Esc, 'O'})) return false;
            if (count == 0) return true;
            return Send(std::string{Esc, 'N', char(count)});
        }
        if (!yes && count == 0) return true;
    }
}

bool PrintDirectory() {
    Centred("Printing Directory");
    const panes::Pane& p = panes::ActivePane();
    if (!Send(p.path.str() + "\n\r\n")) return false;
    int64_t total = 0;
    for (int i = 1; i <= p.count; ++i) {
        const panes::FileEntry& e = p[i];
        if (!Send(ListingLine(e.name, e.ext, e.sizeText, e.dateText, e.timeText) + "\r\n"))
            return false;
        total += ListingSize(e.sizeText);
    }
    char totalText[32];
    std::snprintf(totalText, sizeof totalText, "%8lld", static_cast<long long>(total));
    return Send(std::string("\nDirectory size: ") + totalText + "\r\n" + FormFeed);
}

} // namespace

std::string ListingLine(std::string_view name, std::string_view ext, std::string_view sizeText,
                        std::string_view dateText, std::string_view timeText) {
    std::string line(name);
    line += ' ';
    line += ext;
    line += sizeText;
    line += ' ';
    line += dateText;
    line += ' ';
    line += timeText;
    return line;
}

int64_t ListingSize(std::string_view sizeText) {
    while (!sizeText.empty() && sizeText.front() == ' ')
        sizeText.remove_prefix(1);
    if (sizeText.empty()) return 0;
    int64_t v = 0;
    for (char c : sizeText) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    return v;
}

void PrinterMenu() {
    printer::Device& lpt = printer::Lpt1();
    // A printer that failed before keeps reporting it until it is reset; the
    // user who has put paper in asks again, so it is tried afresh.
    if (printer::StatusIsError(lpt.Status())) lpt.Initialise();
    if (!Send(std::string(1, Bell)) || printer::StatusIsError(lpt.Status())) {
        scr::ShowMessage("Printer does not respond...");
        return;
    }
    Centred("Send <F>ormfeed   <S>et or <C>ancel skip-over-perf  <D>irectory   <ESC> Quit");
    bool ok = true;
    switch (ReadChoice()) {
    case 'F':
        ok = Send(std::string(1, FormFeed));
        break;
    case 'C':
        ok = Send(std::string{Esc, 'O'});
        break;
    case 'S':
        ok = SkipOverPerforation();
        break;
    case 'D':
        ok = PrintDirectory();
        break;
    default:
        break;
    }
    if (!ok) ReportFailure();
    // One action is one print job: a print command behind LPT1 gets its
    // bytes now, not when the program ends.
    lpt.EndJob();
}

} // namespace fileops
