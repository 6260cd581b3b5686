// Writes a replacement for a file the way a copy does, and stops half-way
// so that a test can kill it there: replace_probe TARGET BYTES. Prints
// "half" once half of the bytes are written, then waits to be killed (or
// for a line on standard input, after which it finishes the copy).
#include "platform/dos/dos.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    std::string error;
    if (argc < 3 || !dos::Initialise(error)) return 2;
    const size_t total = std::strtoul(argv[2], nullptr, 10);
    dos::File out;
    if (dos::CreateReplacement(argv[1], 0, out) != dos::Ok) return 3;
    const std::string chunk(65536, 'n');
    size_t done = 0, w = 0;
    bool told = false;
    while (done < total) {
        size_t n = std::min(chunk.size(), total - done);
        if (dos::Write(out, chunk.data(), n, w) != dos::Ok || w < n) return 4;
        done += n;
        if (!told && done >= total / 2) {
            told = true;
            std::printf("half\n");
            std::fflush(stdout);
            if (std::getchar() == EOF) return 5;
        }
    }
    return out.close() == dos::Ok ? 0 : 6;
}
