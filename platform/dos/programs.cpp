// The DOS version, the environment, and the program search that finds host
// programs under their DOS names (XCOPY.EXE finds xcopy).
#include "platform/dos/internal.h"

#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <vector>

extern char** environ;

namespace dos {

using namespace detail;

namespace {

std::string ProgramHostDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string p(buf, size_t(n));
    size_t slash = p.rfind('/');
    return slash == 0 ? "/" : p.substr(0, slash);
}

bool IsRegular(const std::string& host, bool executable) {
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return !executable || access(host.c_str(), X_OK) == 0;
}

// NAME.EXE, NAME.COM and NAME.BAT stand for the host program "name".
std::string ProgramStem(const std::string& dosName) {
    size_t dot = dosName.rfind('.');
    if (dot == std::string::npos) return "";
    std::string ext = dosName.substr(dot + 1);
    if (ext != "EXE" && ext != "COM" && ext != "BAT") return "";
    return LowerAscii(dosName.substr(0, dot));
}

bool FoundIn(const std::string& hostDir, const std::string& dosName, std::string& hostFound) {
    // Only the aliases of the name's class are made: a long PATH directory
    // costs a read, not an alias for each of its programs.
    if (!DirectoryReadable(hostDir)) return false;
    if (const std::string* h = KnownHostOf(hostDir, dosName)) {
        std::string p = HostJoin(hostDir, *h);
        if (IsRegular(p, false)) {
            hostFound = p;
            return true;
        }
    }
    std::string stem = ProgramStem(dosName);
    if (!stem.empty() && IsRegular(HostJoin(hostDir, stem), true)) {
        hostFound = HostJoin(hostDir, stem);
        return true;
    }
    return false;
}

std::string Shown(const std::string& host) {
    std::string dos;
    return DosPathOf(host, dos) ? dos : host;
}

} // namespace

uint16_t Version() {
    const char* v = std::getenv("ZMDOSVER");
    if (!v || !*v) return 5 << 8;
    std::string s(v);
    size_t dot = s.find('.');
    std::string major = s.substr(0, dot),
                minor = dot == std::string::npos ? "0" : s.substr(dot + 1);
    auto digits = [](const std::string& t) {
        return !t.empty() && t.size() <= 2 &&
               t.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(major) || !digits(minor)) return 5 << 8;
    // "3.3" is DOS 3.30, as the version is written.
    int mi = std::stoi(minor) * (minor.size() == 1 ? 10 : 1);
    return uint16_t(std::stoi(major) << 8 | mi);
}

std::string GetEnv(std::string_view name) {
    std::string want = UpperAscii(name);
    for (char** e = environ; e && *e; ++e) {
        std::string_view kv(*e);
        size_t eq = kv.find('=');
        if (eq != std::string_view::npos && UpperAscii(kv.substr(0, eq)) == want)
            return std::string(kv.substr(eq + 1));
    }
    return "";
}

std::string ProgramDir() {
    return Shown(ProgramHostDir());
}

namespace {

// The search of FindOnPath for `name` followed by each of `extensions` in
// turn, all of them tried in one place before the next.
bool FindWithExtensions(std::string_view name, std::initializer_list<std::string_view> extensions,
                        std::string& full) {
    if (name.empty()) return false;
    std::vector<std::string> dosNames;
    for (std::string_view ext : extensions) {
        const std::string candidate = std::string(name) + std::string(ext);
        Target t;
        if (Locate(candidate, t) == Ok && !t.name.empty()) {
            std::string found;
            if (FoundIn(t.hostDir, t.name, found)) {
                full = Shown(found);
                return true;
            }
        }
        dosNames.push_back(t.name.empty() ? UpperAscii(candidate) : t.name);
    }
    // Only a bare name is looked for along the path.
    if (name.find_first_of("\\/:") != std::string_view::npos) return false;
    std::vector<std::string> dirs;
    if (Version() >= 0x300) dirs.push_back(ProgramHostDir());
    std::string path = GetEnv("PATH");
    for (size_t i = 0; i <= path.size();) {
        size_t j = path.find(':', i);
        if (j == std::string::npos) j = path.size();
        if (j > i) dirs.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    for (const std::string& d : dirs) {
        if (d.empty() || d[0] != '/') continue;
        for (const std::string& dosName : dosNames) {
            std::string found;
            if (FoundIn(d, dosName, found)) {
                full = Shown(found);
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool FindOnPath(std::string_view name, std::string& full) {
    return FindWithExtensions(name, {""}, full);
}

bool FindCommand(std::string_view word, std::string& full) {
    const size_t cut = word.find_last_of("\\/:");
    const std::string_view last = cut == std::string_view::npos ? word : word.substr(cut + 1);
    const bool bare = !last.empty() && last.find_first_of(".*?") == std::string_view::npos;
    if (bare && FindWithExtensions(word, {".COM", ".EXE", ".BAT"}, full)) return true;
    return FindOnPath(word, full);
}

} // namespace dos
