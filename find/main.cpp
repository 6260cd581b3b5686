// ZMFIND: finds files on one drive or on all fixed drives.
#include "find/find.h"
#include "platform/dos/dos.h"

#include <cstdio>

int main(int argc, char** argv) {
    std::string error;
    if (!dos::Initialise(error)) {
        std::fprintf(stderr, "ZMFIND: %s\n", error.c_str());
        return 1;
    }
    return zmfind::RunFind(std::vector<std::string>(argv, argv + argc));
}
