// ZMFIND: lists the files matching a DOS wildcard pattern on one drive or on
// all fixed drives, with size, date, time and directory. Texts and the
// argument rules are pure functions here; RunFind walks the drives through
// the DOS layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zmfind {

// What the argument asks for.
struct Request {
    bool allFixed = false; // ":PATTERN": every fixed drive from C to the last
    char drive = 0;        // the one drive to search (when not allFixed)
    std::string pattern;
};

// The argument, already upper-cased, and the current drive letter.
Request ParseArgument(std::string_view arg, char currentDrive);

// The directory as listed: D without its final backslash, but a drive root
// keeps it ("C:\").
std::string ShownDirectory(std::string_view d);

// One line of the listing for a found entry (DOS packed date and time).
std::string FoundLine(std::string_view name, int32_t size, uint16_t date, uint16_t time,
                      std::string_view shownDir);

std::string UsageText();
std::string HeaderText();
std::string EndText(long found);
std::string UpperCase(std::string_view text);

// The program: arguments as main receives them (argv[0] is the program).
// Exit code 1 for the usage text and for Esc; 0 after a search that ran to
// its end.
int RunFind(const std::vector<std::string>& args);

} // namespace zmfind
