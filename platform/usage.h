// The two options every program on Linux answers, beside the DOS command
// lines the programs keep: "--help" and "--version" anywhere on the line
// print to standard output and end the program with 0 before it does
// anything else. No DOS argument can begin with "--", so none is taken away.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace usage {

// The suite's version, as the title line and the help page show it.
inline constexpr std::string_view SuiteVersion = "3.2B1";

enum class Asked { Nothing, Help, Version };

// What the arguments (argv[1] on) ask for; "--help" wins over "--version".
Asked StandardOption(const std::vector<std::string>& args);

// Writes `help` or "<program> <version>" with the suite's name to standard
// output. The exit code: 0, or 1 when standard output could not be
// written (a closed pipe, a full disk).
int Answer(Asked asked, std::string_view program, std::string_view help);

} // namespace usage
