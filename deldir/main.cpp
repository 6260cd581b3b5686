// ZMDELDIR: deletes a directory tree after a typed YES.
#include "deldir/deldir.h"
#include "platform/dos/dos.h"

#include <cstdio>

int main(int argc, char** argv) {
    std::string error;
    if (!dos::Initialise(error)) {
        std::fprintf(stderr, "ZMDELDIR: %s\n", error.c_str());
        return 1;
    }
    return deldir::RunDeldir(std::vector<std::string>(argv, argv + argc));
}
