// PKUNZIP stand-in: extracts (the default), -T tests, -C writes members to
// the console, -V lists. "PKUNZIP [options] zipfile [d:outpath] [files]":
// the word after the archive is the destination when it is a directory or
// ends in "\" or ":". Files are DOS patterns or @LIST files of member names.
#include <cstdio>
#include <string>
#include <vector>

#include "archive/standins/standin.h"

using namespace standin;

namespace {

// A member name taken literally by unzip's pattern matching.
std::string Literal(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '*' || c == '?' || c == '[' || c == '\\' || (c == '-' && i == 0)) {
            out += '[';
            out += c;
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

// A typed DOS pattern as unzip takes it: "*.*" is every member.
std::string Pattern(const std::string& fileSpec) {
    if (fileSpec == "*.*") return "*";
    if (!fileSpec.empty() && fileSpec[0] == '-') return Literal(fileSpec);
    return fileSpec;
}

} // namespace

int main(int argc, char** argv) {
    if (!StartDos("PKUNZIP")) return 1;
    char mode = 'E';
    bool overwrite = false, paths = false;
    std::string zipWord, destHost;
    std::vector<std::string> members;
    bool destChecked = false;
    for (int i = 1; i < argc; ++i) {
        std::string w = argv[i];
        if (IsOption(w) && zipWord.empty()) {
            for (char c : Upper(w.substr(1))) {
                if (c == 'T' || c == 'C' || c == 'V') mode = c;
                if (c == 'O') overwrite = true;
                if (c == 'D') paths = true;
            }
            continue;
        }
        if (zipWord.empty()) {
            zipWord = w;
            continue;
        }
        if (!destChecked) {
            destChecked = true;
            std::string host;
            bool dirLike = w.back() == '\\' || w.back() == ':';
            if (w[0] != '@' && HostOf(w, host) && (dirLike || IsDirectory(host))) {
                destHost = host;
                continue;
            }
        }
        if (w.size() > 1 && w[0] == '@') {
            std::vector<std::string> names;
            if (!ReadList(w.substr(1), names)) {
                std::fprintf(stderr, "PKUNZIP: cannot read list file %s\n", w.c_str() + 1);
                return 2;
            }
            for (const std::string& n : names)
                members.push_back(Literal(n));
        } else {
            members.push_back(Pattern(w));
        }
    }
    if (zipWord.empty()) {
        std::printf("Usage: PKUNZIP [-T|-C|-V] [-O] [-D] zipfile [d:outpath] [files...]\n");
        return 1;
    }
    std::string zip;
    if (!ZipFile(zipWord, zip)) {
        std::fprintf(stderr, "PKUNZIP: invalid path: %s\n", zipWord.c_str());
        return 1;
    }
    if (mode == 'V') return PrintListing(zip, zipWord);
    // DOS names match without regard to case.
    std::vector<std::string> args{"unzip", "-C"};
    if (mode == 'T') args.push_back("-t");
    if (mode == 'C') args.push_back("-p");
    if (mode == 'E') {
        if (!paths) args.push_back("-j");
        if (overwrite) args.push_back("-o");
    }
    args.push_back(zip);
    args.insert(args.end(), members.begin(), members.end());
    if (mode == 'E' && !destHost.empty()) {
        args.push_back("-d");
        args.push_back(destHost);
    }
    return RunHost(args);
}
