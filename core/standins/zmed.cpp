// ZMED, the editor the Link submenu's E runs ("ZMED file"): opens the file
// with the user's editor: $VISUAL, else $EDITOR, else the system's editor
// (Debian's "editor" choice), else nano, else vi.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/standins/launch.h"

namespace {

constexpr const char* Usage =
    "Usage: zmed FILE...\n"
    "Opens the files with $VISUAL, else $EDITOR, else editor, nano or vi.\n";

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        }
        files.push_back(helper::FileArgument(word));
    }
    return helper::RunFirst("zmed",
                            helper::Candidates({std::getenv("VISUAL"), std::getenv("EDITOR")},
                                               {"editor", "nano", "vi"}),
                            files, "no editor found (set VISUAL or EDITOR, or install nano)");
}
