// PKZIP stand-in: -V lists an archive, -A (the default) and -U add or
// update files, -F freshens, -D deletes members. File specs are DOS names
// or patterns, host names, or @LIST files of names, one per line.
#include <cstdio>
#include <string>
#include <vector>

#include "archive/standins/standin.h"
#include "platform/dos/dos.h"

using namespace standin;

namespace {

// Files to add for one fileSpec: a host name of the current directory as it
// is, a DOS name or pattern through the drive map.
void Resolve(const std::string& fileSpec, std::vector<std::string>& files) {
    if (IsFile(fileSpec)) {
        files.push_back(fileSpec);
        return;
    }
    if (fileSpec.find_first_of("*?") != std::string::npos) {
        std::string dir = fileSpec.substr(0, fileSpec.find_last_of("\\:") + 1);
        dos::SearchRec rec;
        for (int rc = dos::FindFirst(fileSpec, 0x07, rec); rc == dos::Ok; rc = dos::FindNext(rec)) {
            std::string host;
            if (HostOf(dir + rec.name, host)) files.push_back(host);
        }
        return;
    }
    std::string host;
    if (HostOf(fileSpec, host) && IsFile(host))
        files.push_back(host);
    else
        std::fprintf(stderr, "PKZIP: file not found: %s\n", fileSpec.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (!StartDos("PKZIP")) return 1;
    char mode = 'A';
    std::string zipWord;
    std::vector<std::string> specs;
    bool fromListsOnly = true;
    for (int i = 1; i < argc; ++i) {
        std::string w = argv[i];
        if (IsOption(w) && zipWord.empty()) {
            for (char c : Upper(w.substr(1)))
                if (c == 'V' || c == 'U' || c == 'A' || c == 'D' || c == 'F') mode = c;
        } else if (zipWord.empty()) {
            zipWord = w;
        } else if (w.size() > 1 && w[0] == '@') {
            if (!ReadList(w.substr(1), specs)) {
                std::fprintf(stderr, "PKZIP: cannot read list file %s\n", w.c_str() + 1);
                return 2;
            }
        } else {
            specs.push_back(w);
            fromListsOnly = false;
        }
    }
    if (zipWord.empty()) {
        std::printf("Usage: PKZIP [-A|-U|-F|-D|-V] zipfile [@list] [files...]\n");
        return 1;
    }
    std::string zip;
    if (!ZipFile(zipWord, zip)) {
        std::fprintf(stderr, "PKZIP: invalid path: %s\n", zipWord.c_str());
        return 1;
    }
    if (mode == 'V') return PrintListing(zip, zipWord);
    if (specs.empty()) {
        std::fprintf(stderr, "PKZIP: nothing to do\n");
        return 12;
    }
    if (mode == 'D') {
        // Names taken from a list are members exactly as listed.
        std::vector<std::string> args{"zip", "-d"};
        if (fromListsOnly) args.push_back("-nw");
        args.push_back(zip);
        args.push_back("--");
        args.insert(args.end(), specs.begin(), specs.end());
        return RunHost(args);
    }
    std::vector<std::string> files;
    for (const std::string& s : specs)
        Resolve(s, files);
    if (files.empty()) return 12;
    // PKZIP stores names without their directories unless told otherwise.
    std::vector<std::string> args{"zip", "-j", "-nw"};
    if ((mode == 'U' || mode == 'F') && IsFile(zip)) args.push_back(mode == 'U' ? "-u" : "-f");
    args.push_back(zip);
    args.push_back("--");
    args.insert(args.end(), files.begin(), files.end());
    return RunHost(args);
}
