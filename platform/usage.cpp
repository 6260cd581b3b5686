// --help and --version for the four programs.
#include "platform/usage.h"

#include <algorithm>
#include <cstdio>

namespace usage {

// Each argument is compared whole, so "-help" or "--helpful" asks for nothing. Because --help is
// tested first, it wins over --version wherever each stands on the line.
Asked StandardOption(const std::vector<std::string>& args) {
    auto has = [&](std::string_view o) {
        return std::find(args.begin(), args.end(), o) != args.end();
    };
    if (has("--help")) return Asked::Help;
    if (has("--version")) return Asked::Version;
    return Asked::Nothing;
}

int Answer(Asked asked, std::string_view program, std::string_view help) {
    std::string text;
    if (asked == Asked::Help) {
        text = help;
    } else {
        text = std::string(program) + " (Zelmar file manager suite) " + std::string(SuiteVersion) +
               "\n";
    }
    // A short write or a failed flush gives exit code 1; nothing is written to standard error.
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace usage
