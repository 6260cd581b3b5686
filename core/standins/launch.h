// The viewer ZMLIST and the editor ZMED: small host programs that hand a
// file to the user's own pager or editor, so that the Link submenu's S and E
// (and the archive zoom's list) work on a stock system.
//
// The settings that name the program (PAGER, VISUAL, EDITOR) are data: a
// setting is split at blanks into a program and its options, and run with
// an argument vector, never by a shell, so nothing in it or in a file name
// can start anything but the program it names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace helper {

// A program with its options, as a setting such as PAGER="less -R" names it.
using Command = std::vector<std::string>;

// The words of a setting, split at spaces and tabs only: quotes, $, ; and
// the like are ordinary characters. Empty for an unset or blank setting.
Command SettingWords(const char* setting);

// The commands to try, in order: each setting that names one, then the
// fallbacks.
std::vector<Command> Candidates(const std::vector<const char*>& settings,
                                const std::vector<std::string_view>& fallbacks);

// A file argument as the program gets it: a name starting with "-" would
// pass for an option, so it gets "./" in front.
std::string FileArgument(std::string_view name);

// Replaces this process with the first candidate that can be started, with
// `arguments` after its own words. Returns only when none could: then it
// reports `what` on standard error, lets the user read it, and gives the
// exit status for "not found".
int RunFirst(const char* self, const std::vector<Command>& candidates,
             const std::vector<std::string>& arguments, std::string_view what);

} // namespace helper
