// Build step: gives the linked zelmar executable its defaults trailer (the
// defaults block with the shipped values and our own bytes after it), the
// place where zmcfg finds and patches them.
#include <cstdio>

#include "config/defaults.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM-FILE\n", argv[0]);
        return 2;
    }
    bool appended = false;
    std::string error = config::AppendTrailer(argv[1], appended);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    return 0;
}
