// ZMLIST, the file viewer the Link submenu's S runs ("ZMLIST file") and the
// archive zoom pipes listings to ("... | ZMLIST /S"): shows the file, or its
// standard input, with the user's pager: $PAGER, else less, else more.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/standins/launch.h"

namespace {

constexpr const char* Usage =
    "Usage: zmlist FILE...\n"
    "       command | zmlist /S\n"
    "Shows the files (with /S or none, standard input) with $PAGER, else less, else more.\n";

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        }
        // /S: the text comes on standard input, which the pager reads when
        // it is given no file.
        if (word == "/S" || word == "/s") continue;
        files.push_back(helper::FileArgument(word));
    }
    return helper::RunFirst("zmlist", helper::Candidates({std::getenv("PAGER")}, {"less", "more"}),
                            files, "no pager found (set PAGER, or install less)");
}
