// ZMFIND's texts and argument rules: pure functions, no drive needed.
#include "find/find.h"

#include <cstdio>

namespace zmfind {

// Three forms, in this order: ":PAT" searches every fixed drive and leaves drive at 0; "X:PAT"
// takes the character before the colon as the drive; anything else searches the current drive.
// Example: "C:*.COM" gives drive 'C' and pattern "*.COM", while ":" alone gives allFixed with an
// empty pattern. The letter is not checked here.
Request ParseArgument(std::string_view arg, char currentDrive) {
    Request r;
    if (!arg.empty() && arg[0] == ':') {
        r.allFixed = true;
        r.pattern = arg.substr(1);
    } else if (arg.size() >= 2 && arg[1] == ':') {
        r.drive = arg[0];
        r.pattern = arg.substr(2);
    } else {
        r.drive = currentDrive;
        r.pattern = arg;
    }
    return r;
}

// Example: "C:\" has three characters and is kept as it is, while "C:\DOS\" becomes "C:\DOS". A
// text without a final backslash is returned unchanged.
std::string ShownDirectory(std::string_view d) {
    if (d.size() <= 3 || d.back() != '\\') return std::string(d);
    return std::string(d.substr(0, d.size() - 1));
}

std::string FoundLine(std::string_view name, int32_t size, uint16_t date, uint16_t time,
                      std::string_view shownDir) {
    // The extension keeps its dot, so "README.TXT" fills the 8 and 4 wide columns as "README" and
    // ".TXT"; a name without a dot gets an empty extension.
    std::size_t dot = name.find('.');
    std::string base(name.substr(0, dot));
    std::string ext(dot == std::string_view::npos ? std::string_view() : name.substr(dot));
    // Two digits of the year, as the date column is wide: years after 1999
    // would otherwise show as 100 and more and push the line out of its
    // columns.
    int year = (1980 + (date >> 9)) % 100;
    // DOS packing: the date holds years since 1980 in bits 9-15, the month in bits 5-8 and the day
    // in bits 0-4; the time holds the hour in bits 11-15 and the minute in bits 5-10, and seconds
    // are not shown. Example: date 0x5A21 gives year 45, month 1, day 1, printed as 010125.
    int month = (date >> 5) & 0x0F;
    int day = date & 0x1F;
    int hour = time >> 11;
    int minute = (time >> 5) & 0x3F;
    char buf[96];
    int n = std::snprintf(buf, sizeof buf, "%-8s%-4s %7ld %02d%02d%02d %2d:%02d ", base.c_str(),
                          ext.c_str(), static_cast<long>(size), month, day, year, hour, minute);
    // A negative count from snprintf leaves the fixed columns empty, and only the directory
    // follows.
    std::string line(buf, n < 0 ? 0 : static_cast<std::size_t>(n));
    line += shownDir;
    line += '\n';
    return line;
}

std::string UsageText() {
    return "ZMFIND - \"Find\" utility for ZELMAR\n"
           "\n"
           "ZMFIND will search all directories of a single drive (or all logical\n"
           "fixed drives) and find all files that match patterns specified for the\n"
           "file name and/or extension. Wildcards \"?\" and \"*\" may be used.\n"
           "\n"
           "Syntax:  ZMFIND [[drive][:]]filename[.[ext]]\n"
           "\n"
           "Examples:\n"
           "\n"
           "  ZMFIND *.*     - will find all files on the current drive.\n"
           "\n"
           "  ZMFIND C:*.COM - finds all files on the 'C' drive with a 'COM' extension.\n"
           "\n"
           "  ZMFIND :*.BAT  - finds all 'BAT' files on all fixed drives.\n"
           "\n";
}

std::string HeaderText() {
    return " Filename     Size    Date  Time  Drive:Path\n"
           "------------ ------- ------ ----- ------------------------------\n";
}

std::string EndText(long found) {
    return "Search Complete: " + std::to_string(found) + " files found.\n";
}

// Only the ASCII letters a to z change; every other byte, including those above 127, passes
// through as it is.
std::string UpperCase(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace zmfind
