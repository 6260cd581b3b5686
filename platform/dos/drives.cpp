// Drive letters: the drive map, the current drive and the per-drive current
// directories, free space (the host's, or a capacity drive's own count), and
// the host's pseudo file systems that the DOS view never enters.
#include "platform/dos/fat.h"
#include "platform/dos/internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_set>

namespace dos {
namespace detail {
namespace {

// Keeps one process-wide table, reached through G(), of which letters are mapped, each drive's DOS
// current directory and the current drive, and keeps the host working directory in step with the
// current drive. Initialise picks the map file (an environment variable, else the default config
// file, else built-in C: and D:), ParseDriveMap turns its text into specs, AddWorkDrive appends
// the private Z: drive, and UseDrives resolves and checks every spec before replacing the table.
// Only after that succeeds are old caches dropped, the pseudo mount list reloaded and the current
// drive taken from the host working directory. The label and map-writing helpers produce text that
// ParseDriveMap reads back.
struct Drives {
    // Indexed by letter minus 'A'; an empty slot is an unmapped letter.
    std::array<std::optional<DriveState>, 26> drive;
    // Upper-case letter of the current drive, or 0 before UseDrives has run.
    char current = 0;
    // Path the map was read from, or the default path a new map would be written to.
    std::string mapFile;
    // Host directory -> names of pseudo file system mount points in it.
    std::unordered_map<std::string, std::unordered_set<std::string>> pseudo;
};

Drives& G() {
    static Drives g;
    return g;
}

// File system types from mountinfo whose mount points LoadPseudoMounts records.
constexpr const char* PseudoTypes[] = {
    "proc",      "sysfs",       "devtmpfs", "devpts",   "cgroup",    "cgroup2",    "debugfs",
    "tracefs",   "securityfs",  "pstore",   "bpf",      "configfs",  "fusectl",    "mqueue",
    "hugetlbfs", "binfmt_misc", "autofs",   "efivarfs", "selinuxfs", "rpc_pipefs", "nsfs",
};

// Mount points in mountinfo escape blanks and backslashes as octal.
std::string UnescapeMount(std::string_view s) {
    // An escape is taken only when exactly three octal digits follow: "a\040b" becomes "a b",
    // while "\09x" or a backslash too near the end is copied as it is.
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            int v = 0;
            bool ok = true;
            for (int k = 1; k <= 3; ++k) {
                char c = s[i + k];
                if (c < '0' || c > '7') ok = false;
                v = v * 8 + (c - '0');
            }
            if (ok) {
                r += char(v);
                i += 3;
                continue;
            }
        }
        r += s[i];
    }
    return r;
}

// Rebuilds the pseudo table from scratch on each map load; if mountinfo cannot be opened the table
// stays empty and nothing is hidden.
void LoadPseudoMounts() {
    G().pseudo.clear();
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string f, mountPoint, type;
        std::vector<std::string> fields;
        while (ls >> f)
            fields.push_back(f);
        // The lone "-" field ends the optional fields, so the type is found by position after it
        // rather than at a fixed column.
        auto sep = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || sep == fields.end() || sep + 1 == fields.end()) continue;
        // Field 4 of a mountinfo line is the mount point.
        mountPoint = UnescapeMount(fields[4]);
        type = *(sep + 1);
        bool pseudo = false;
        for (const char* p : PseudoTypes)
            if (type == p) pseudo = true;
        // The host root itself is never hidden, even on a pseudo file system.
        if (!pseudo || mountPoint == "/") continue;
        size_t slash = mountPoint.rfind('/');
        // "/proc" gives parent "/" and name "proc"; "/sys/kernel/debug" gives parent "/sys/kernel"
        // and name "debug", matching the form HostJoin builds.
        std::string parent = slash == 0 ? "/" : mountPoint.substr(0, slash);
        G().pseudo[parent].insert(mountPoint.substr(slash + 1));
    }
}

std::string Trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return std::string(s.substr(a, b - a + 1));
}

bool ParseBool(const std::string& v, bool& out) {
    std::string l = LowerAscii(v);
    if (l == "yes" || l == "true" || l == "1" || l == "on") return out = true, true;
    if (l == "no" || l == "false" || l == "0" || l == "off") return out = false, true;
    return false;
}

bool ParseNumber(const std::string& v, int64_t& out) {
    // At most 18 digits, so stoll cannot overflow an int64_t; signs, blanks and the empty string
    // are refused.
    if (v.empty() || v.size() > 18) return false;
    for (char c : v)
        if (c < '0' || c > '9') return false;
    out = std::stoll(v);
    return true;
}

std::string ExpandHome(const std::string& root) {
    const char* home = std::getenv("HOME");
    // Only "~" and "~/..." are expanded: "~/img" becomes HOME + "/img"; "~user" is left as it is.
    if (home && (root == "~" || root.rfind("~/", 0) == 0)) return home + root.substr(1);
    return root;
}

// Takes ownership of dirFd and closes it on every path. Each regular file is rounded up to whole
// clusters (1000 bytes with 512-byte clusters counts 1024); directories themselves count nothing,
// and links are neither followed nor counted.
int64_t UsedBelow(int dirFd, uint32_t cluster) {
    int64_t used = 0;
    DIR* d = fdopendir(dirFd);
    if (!d) {
        close(dirFd);
        return 0;
    }
    while (dirent* e = readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        struct stat st;
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode)) {
            used += (st.st_size + cluster - 1) / cluster * cluster;
        } else if (S_ISDIR(st.st_mode)) {
            int fd = openat(dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // The child call owns and closes fd.
            if (fd >= 0) used += UsedBelow(fd, cluster);
        }
    }
    closedir(d);
    return used;
}

} // namespace

DriveState* State(char letter) {
    // Letters are accepted in either case; anything else, or an unmapped letter, gives nullptr.
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return nullptr;
    auto& d = G().drive[letter - 'A'];
    return d ? &*d : nullptr;
}

std::string HostJoin(const std::string& dir, const std::string& name) {
    // "/" + "etc" gives "/etc" and "/home" + "a" gives "/home/a", the form the pseudo table uses
    // as keys; an empty name returns dir unchanged.
    if (name.empty()) return dir;
    std::string p;
    p.reserve(dir.size() + 1 + name.size());
    p = dir;
    if (dir != "/") p += '/';
    p += name;
    return p;
}

bool IsPseudoMount(const std::string& hostDir, const std::string& name) {
    // hostDir must be spelled exactly as LoadPseudoMounts stored the parent, with no trailing
    // slash.
    auto it = G().pseudo.find(hostDir);
    return it != G().pseudo.end() && it->second.count(name) != 0;
}

int64_t CapacityFree(const DriveState& d) {
    // A root that cannot be opened counts as empty, so all of the capacity is free.
    uint32_t cluster = d.mapping.cluster ? d.mapping.cluster : 512;
    int fd = open(d.mapping.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int64_t used = fd >= 0 ? UsedBelow(fd, cluster) : 0;
    // With capacity 10000, cluster 512 and 1024 bytes used, 8976 remain; rounding down gives 17
    // clusters, 8704 bytes. Overuse goes negative and is returned as 0.
    int64_t free = d.mapping.capacity - used;
    // Whole clusters only: a part cluster cannot hold anything.
    free = free / cluster * cluster;
    return free < 0 ? 0 : free;
}

void FollowHostCwd() {
    DriveState* d = State(G().current);
    // Only the current drive moves the host working directory; other drives keep their DOS cwd
    // alone.
    if (!d || !d->mapping.image.empty()) return; // the host has no directory of an image
    std::vector<std::string> parts;
    NormaliseParts("\\", d->cwd, false, parts);
    std::string host;
    if (HostDirOf(G().current, parts, parts.size(), host) == Ok && chdir(host.c_str()) == 0) return;
    // The directory went away behind our back: DOS falls back to the root.
    d->cwd = "\\";
    // The chdir result is ignored on purpose, so the call always leaves cwd at a valid DOS value.
    if (chdir(d->mapping.root.c_str()) != 0) {
        // Nothing better to do: the next path call reports the error.
    }
}

const std::string& MapFilePath() {
    return G().mapFile;
}

// Writes only what ParseDriveMap would not assume: removable only when it differs from the A/B
// default, cluster only when it is not 512, capacity only when nonzero. FormatDriveMap({}) is just
// the header line.
std::string FormatDriveMap(const std::vector<DriveSpec>& drives) {
    std::string s = "# Drive map: one section per drive letter.\n";
    for (const auto& d : drives) {
        s += "[" + std::string(1, d.letter) + "]\n";
        s += d.image.empty() ? "root = " + d.root + "\n" : "image = " + d.image + "\n";
        if (d.hasLabel) s += "label = " + d.label + "\n";
        bool defRemovable = d.letter == 'A' || d.letter == 'B';
        if (d.removable != defRemovable)
            s += std::string("removable = ") + (d.removable ? "yes" : "no") + "\n";
        if (d.readOnly) s += "readonly = yes\n";
        if (d.capacity) s += "capacity = " + std::to_string(d.capacity) + "\n";
        if (d.cluster != 512) s += "cluster = " + std::to_string(d.cluster) + "\n";
    }
    return s;
}

// Returns the map text with drive d's label line set to d.label, or removed when d has no label;
// every other line is kept, each ending in a newline.
std::string MapWithLabel(std::string_view text, const DriveSpec& d) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    std::string labelLine = "label = " + d.label;
    int section = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string t = Trim(lines[i]);
        // Section names match the way ParseDriveMap reads them: case folded and with an optional
        // colon, so "[c:]" is drive C.
        if (t.size() >= 3 && t[0] == '[') {
            std::string name = UpperAscii(Trim(t.substr(1, t.find(']') - 1)));
            if (!name.empty() && name.back() == ':') name.pop_back();
            section = name == std::string(1, d.letter) ? int(i) : -1;
            continue;
        }
        if (section < 0) continue;
        size_t eq = t.find('=');
        if (eq != std::string::npos && LowerAscii(Trim(t.substr(0, eq))) == "label") {
            // The first label line in the drive's section is the one changed; the text is rebuilt
            // and returned at once.
            if (d.hasLabel)
                lines[i] = labelLine;
            else
                lines.erase(lines.begin() + long(i));
            std::string out;
            for (auto& l : lines)
                out += l + "\n";
            return out;
        }
    }
    // No label line yet: add one under the drive's section (or a new section).
    std::string out;
    bool added = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        out += lines[i] + "\n";
        std::string t = Trim(lines[i]);
        // Second pass: no label line exists, so one is put right after the drive's section header.
        // Without a label to set, the text comes back unchanged.
        if (!added && d.hasLabel && t.size() >= 3 && t[0] == '[') {
            std::string name = UpperAscii(Trim(t.substr(1, t.find(']') - 1)));
            if (!name.empty() && name.back() == ':') name.pop_back();
            if (name == std::string(1, d.letter)) {
                out += labelLine + "\n";
                added = true;
            }
        }
    }
    // No section for the drive: a whole new one is appended, made by cutting the shared header off
    // FormatDriveMap's output.
    if (!added && d.hasLabel) out += FormatDriveMap({d}).substr(FormatDriveMap({}).size());
    return out;
}

bool WriteFileAtomically(const std::string& path, std::string_view text) {
    size_t slash = path.rfind('/');
    // Builds every missing parent, one level at a time: "/h/u/.c/x/drives" makes "/h", "/h/u",
    // "/h/u/.c" and "/h/u/.c/x". mkdir errors are ignored; a real failure shows up when the open
    // below fails.
    if (slash != std::string::npos && slash > 0) {
        // Create the configuration directory on first use.
        std::string dir = path.substr(0, slash);
        for (size_t p = 1; p <= dir.size(); ++p)
            if (p == dir.size() || dir[p] == '/') mkdir(dir.substr(0, p).c_str(), 0755);
    }
    // The process id keeps two processes from writing the same temporary file; O_NOFOLLOW refuses
    // a link planted at that name.
    std::string tmp = path + ".tmp" + std::to_string(getpid());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    // The data is synced before the rename, so the path ends up naming either the old file or the
    // complete new one.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok && rename(tmp.c_str(), path.c_str()) == 0) return true;
    // On any failure the temporary file is removed and the old file at path is left untouched.
    unlink(tmp.c_str());
    return false;
}

} // namespace detail

using namespace detail;

std::string Printable(std::string_view text) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        // Control bytes and DEL become \xHH (a tab is "\x09"), and a backslash is doubled so an
        // escape cannot be faked; bytes from 0x80 up pass through.
        if (u < 0x20 || u == 0x7F) {
            out += "\\x";
            out += Hex[u >> 4];
            out += Hex[u & 0xF];
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += c;
        }
    }
    return out;
}

// On failure out is emptied and error names the line; on success each section gives one spec, in
// file order, with keys applied in order so a repeated key keeps its last value.
bool ParseDriveMap(std::string_view text, std::vector<DriveSpec>& out, std::string& error) {
    out.clear();
    // Line number of each section header, parallel to out, so the final checks can point at the
    // drive's header.
    std::vector<int> sectionLine;
    std::istringstream in{std::string(text)};
    std::string raw;
    int lineNo = 0;
    auto fail = [&](int n, const std::string& what) {
        // The line's own bytes may be anything: they are shown escaped.
        error = "drive map line " + std::to_string(n) + ": " + Printable(what);
        out.clear();
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string t = Trim(raw);
        // Blank lines and lines starting with '#' or ';' are comments.
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        if (t[0] == '[') {
            if (t.back() != ']') return fail(lineNo, "section not closed: " + t);
            std::string name = UpperAscii(Trim(t.substr(1, t.size() - 2)));
            // "[C]" and "[c:]" both name drive C; "[]", "[CD]" and "[1]" are refused.
            if (name.size() == 2 && name[1] == ':') name.pop_back();
            if (name.size() != 1 || name[0] < 'A' || name[0] > 'Z')
                return fail(lineNo, "not a drive letter: " + t);
            for (const auto& d : out)
                if (d.letter == name[0]) return fail(lineNo, "drive " + name + ": given twice");
            DriveSpec d;
            d.letter = name[0];
            // A and B default to removable, like diskette drives; a removable key may override
            // that.
            d.removable = d.letter == 'A' || d.letter == 'B';
            out.push_back(d);
            sectionLine.push_back(lineNo);
            continue;
        }
        size_t eq = t.find('=');
        if (eq == std::string::npos) return fail(lineNo, "expected key = value: " + t);
        if (out.empty()) return fail(lineNo, "key outside a [drive] section");
        std::string key = LowerAscii(Trim(t.substr(0, eq)));
        std::string value = Trim(t.substr(eq + 1));
        DriveSpec& d = out.back();
        int64_t n = 0;
        if (key == "root") {
            d.root = ExpandHome(value);
            if (d.root.empty() || d.root[0] != '/')
                return fail(lineNo, "root must be an absolute path: " + value);
        } else if (key == "image") {
            d.image = ExpandHome(value);
            if (d.image.empty() || d.image[0] != '/')
                return fail(lineNo, "image must be an absolute path: " + value);
        } else if (key == "label") {
            // Eleven characters is the FAT volume label size; the label is stored in upper case.
            if (value.size() > 11) return fail(lineNo, "label longer than 11 characters");
            for (char c : value)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                    return fail(lineNo, "label holds a control character: " + value);
            d.hasLabel = true;
            d.label = UpperAscii(value);
        } else if (key == "removable") {
            if (!ParseBool(value, d.removable)) return fail(lineNo, "removable must be yes or no");
        } else if (key == "readonly") {
            if (!ParseBool(value, d.readOnly)) return fail(lineNo, "readonly must be yes or no");
        } else if (key == "capacity") {
            if (!ParseNumber(value, n)) return fail(lineNo, "capacity must be a number of bytes");
            d.capacity = n;
        } else if (key == "cluster") {
            if (!ParseNumber(value, n) || n < 1 || n > 65536)
                return fail(lineNo, "cluster must be a number of bytes from 1 to 65536");
            d.cluster = uint32_t(n);
        } else {
            return fail(lineNo, "unknown key: " + key);
        }
    }
    // Checked after the whole text is read, since root or image may come anywhere in the section.
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].root.empty() && out[i].image.empty())
            return fail(sectionLine[i], std::string("drive ") + out[i].letter + ": has no root");
        if (!out[i].root.empty() && !out[i].image.empty())
            return fail(sectionLine[i],
                        std::string("drive ") + out[i].letter + ": has both a root and an image");
    }
    return true;
}

// Every spec is checked before any global state changes, so a bad map returns false and leaves the
// previous drives in place.
bool UseDrives(std::vector<DriveSpec> drives, std::string mapFile, std::string& error) {
    if (drives.empty()) {
        error = "the drive map names no drive";
        return false;
    }
    for (auto& d : drives) {
        // Letters are folded to upper case here because specs may also come from callers other
        // than ParseDriveMap.
        d.letter = UpperAscii(std::string(1, d.letter))[0];
        if (!d.image.empty()) {
            // Links the map names are followed once, now; later the image is
            // opened only as the file it was then.
            char* real = realpath(d.image.c_str(), nullptr);
            bool found = real != nullptr;
            if (found) d.image = real;
            free(real);
            std::string why;
            bool ok = found;
            // Compared against the other specs' image paths as they stand when this drive is
            // checked.
            for (const DriveSpec& other : drives)
                if (ok && &other != &d && other.image == d.image) {
                    why = "given to two drives";
                    ok = false;
                }
            if (!found) why = "does not exist";
            if (!ok || !fat::CheckImage(d.image, why)) {
                error = std::string("drive ") + d.letter + ": image " + Printable(d.image) + ": " + why;
                return false;
            }
            d.root.clear();
            continue;
        }
        struct stat st;
        char* real = realpath(d.root.c_str(), nullptr);
        if (!real || stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) {
            free(real);
            error = std::string("drive ") + d.letter + ": root " + d.root + " does not exist";
            return false;
        }
        d.root = real;
        free(real);
        // Root drives get the 512-byte default cluster that the capacity count relies on.
        if (d.cluster == 0) d.cluster = 512;
    }
    Drives& g = G();
    for (auto& d : g.drive)
        d.reset();
    g.mapFile = std::move(mapFile);
    // Caches built from the previous map are dropped before the new drives go in.
    ForgetMaps();
    ForgetRootHandles();
    fat::ForgetVolumes();
    LoadPseudoMounts();
    for (const auto& d : drives) {
        g.drive[d.letter - 'A'] = DriveState{d, "\\"};
    }
    // The first drive in the list is current unless the host working directory lies on a mapped
    // drive.
    g.current = drives.front().letter;
    char cwdBuf[4096];
    std::vector<std::string> parts;
    char drive = 0;
    if (getcwd(cwdBuf, sizeof cwdBuf) && DosPartsOfHost(cwdBuf, drive, parts)) {
        // The deepest directory of the working directory that DOS can hold.
        while (!parts.empty() && JoinDos(drive, parts).size() - 2 > 64)
            parts.pop_back();
        g.current = drive;
        State(drive)->cwd = JoinDos(drive, parts).substr(2);
    }
    FollowHostCwd();
    return true;
}

// The programs keep their list and temporary files on a drive of their own,
// Z:, a private directory of the user's ($XDG_STATE_HOME/zelmar, else
// ~/.local/state/zelmar), so that a user who just starts them gets a working
// tree and archive view without writing into his own directories. The
// ZMPATH.CFG installed among the helpers names it. A map that maps Z
// itself keeps its own. The drive counts as removable, like a RAM disk, so
// that searches of all fixed drives leave it out.
void AddWorkDrive(std::vector<DriveSpec>& drives) {
    // A map that already maps the work drive is left alone.
    for (const DriveSpec& d : drives)
        if (d.letter == WorkDrive) return;
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    std::string base;
    if (state && *state == '/')
        base = state;
    else if (home && *home == '/')
        base = std::string(home) + "/.local/state";
    else
        return;
    std::error_code ec;
    const std::string dir = base + "/zelmar";
    std::filesystem::create_directories(dir, ec);
    struct stat st;
    // lstat refuses a link or a directory owned by another user, whether create_directories failed
    // or not; the drive is then simply not added.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return;
    chmod(dir.c_str(), 0700);
    DriveSpec z;
    z.letter = WorkDrive;
    z.root = dir;
    z.removable = true;
    drives.push_back(z);
}

namespace {

// The map file's text: a regular file of at most MaxDriveMapBytes, read
// without ever waiting on a pipe or a device the setting may name.
bool ReadDriveMap(const std::string& path, std::string& text, std::string& why) {
    // O_NONBLOCK keeps a FIFO from blocking the open, and O_NOCTTY keeps a terminal from becoming
    // the controlling one.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct Closer {
        int fd;
        // Closes the descriptor on every return below.
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st;
    if (fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
        return false;
    }
    text.clear();
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        text.append(buf, size_t(n));
        // The limit is checked after each 4096-byte read, so at most one buffer more than
        // MaxDriveMapBytes is read before giving up.
        if (text.size() > MaxDriveMapBytes) {
            why = "larger than " + std::to_string(MaxDriveMapBytes / 1024) + " KB";
            return false;
        }
    }
    return true;
}

} // namespace

bool Initialise(std::string& error) {
    std::string mapFile;
    const char* env = std::getenv("ZMDRIVES");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::string defaultFile;
    if (xdg && *xdg)
        defaultFile = std::string(xdg) + "/zelmar/drives";
    else if (home && *home)
        defaultFile = std::string(home) + "/.config/zelmar/drives";
    std::vector<DriveSpec> drives;
    // A path in the environment variable wins and must be readable; the default file is used only
    // if it exists.
    if (env && *env) {
        mapFile = env;
    } else if (!defaultFile.empty() && access(defaultFile.c_str(), F_OK) == 0) {
        mapFile = defaultFile;
    }
    if (!mapFile.empty()) {
        std::string text, why;
        if (!ReadDriveMap(mapFile, text, why)) {
            error = "cannot read drive map " + Printable(mapFile) + ": " + why;
            return false;
        }
        if (!ParseDriveMap(text, drives, why)) {
            error = Printable(mapFile) + ": " + why;
            return false;
        }
        // Without this the programs' own drive would stand alone and C:
        // would silently not exist.
        if (drives.empty()) {
            error = Printable(mapFile) + ": the drive map names no drive";
            return false;
        }
    } else {
        // Without a map, C: is the host root and D: is HOME when it is set.
        DriveSpec c;
        c.letter = 'C';
        c.root = "/";
        drives.push_back(c);
        if (home && *home) {
            DriveSpec d;
            d.letter = 'D';
            d.root = home;
            drives.push_back(d);
        }
        // A label written later creates the map where the user would look.
        mapFile = defaultFile;
    }
    // The work drive is added whether or not a map was read.
    AddWorkDrive(drives);
    return UseDrives(std::move(drives), mapFile, error);
}

// Takes the new settings for a mapped letter but keeps its root and image; returns false for an
// unmapped letter.
bool ChangeDrive(const DriveSpec& mapping) {
    DriveState* d = State(mapping.letter);
    if (!d) return false;
    std::string root = d->mapping.root, image = d->mapping.image;
    d->mapping = mapping;
    d->mapping.image = image;
    d->mapping.letter =
        d->mapping.letter >= 'a' ? char(d->mapping.letter - 'a' + 'A') : d->mapping.letter;
    d->mapping.root = root; // the diskette changes, the drive stays where it is
    if (d->mapping.cluster == 0) d->mapping.cluster = 512;
    return true;
}

const DriveSpec* Drive(char letter) {
    DriveState* d = State(letter);
    return d ? &d->mapping : nullptr;
}

int LastDrive() {
    // Never below 5 (E:); with Z mapped the result is 26.
    int last = 5;
    for (int i = 0; i < 26; ++i)
        if (G().drive[i] && i + 1 > last) last = i + 1;
    return last;
}

bool DriveValid(char letter) {
    return State(letter) != nullptr;
}

bool DriveRemovable(char letter) {
    DriveState* d = State(letter);
    return d && d->mapping.removable;
}

char CurrentDrive() {
    return G().current;
}

int SetCurrentDrive(char letter) {
    DriveState* d = State(letter);
    if (!d) return ErrInvalidDrive;
    // The stored letter is the mapping's upper-case one, whatever case was passed.
    G().current = d->mapping.letter;
    FollowHostCwd();
    return Ok;
}

int GetCurrentDir(char drive, std::string& path) {
    // Drive 0 means the current drive; the result looks like "C:\DIR".
    DriveState* d = State(drive ? drive : G().current);
    if (!d) return ErrInvalidDrive;
    path = std::string(1, d->mapping.letter) + ":" + d->cwd;
    return Ok;
}

int ChangeDir(std::string_view path, bool withDrive) {
    Target t;
    // Paths on a disk image are resolved by the FAT code; all others by Locate.
    int rc = fat::OnImagePath(path) ? fat::LocateDir(path, t.drive, t.parts) : Locate(path, t);
    if (rc != Ok) return rc;
    if (!t.name.empty()) {
        struct stat st;
        // The target must exist as a directory on the host, else DOS gets path not found.
        if (!t.exists || stat(t.host().c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return ErrPathNotFound;
        // A directory the user may not enter, or enter but not list, would
        // leave the program somewhere else than DOS says, or showing nothing
        // where there are files: refused, so the programs say it does not
        // respond.
        if (faccessat(AT_FDCWD, t.host().c_str(), R_OK | X_OK, AT_EACCESS) != 0)
            return ErrAccessDenied;
    }
    std::string dos = JoinDos(t.drive, t.parts);
    // Programs hold paths in 80-character strings; DOS guarantees they fit.
    if (dos.size() - 2 > 64) return ErrPathNotFound;
    t.drv().cwd = dos.substr(2);
    // withDrive also makes the target drive current; the host working directory moves only when
    // the changed drive is current.
    if (withDrive) G().current = t.drive;
    if (t.drive == G().current) FollowHostCwd();
    return Ok;
}

int ExtendedFreeSpace(char drive, int64_t& freeBytes) {
    if (fat::OnImage(drive)) return fat::FreeSpace(drive, freeBytes);
    DriveState* d = State(drive ? drive : G().current);
    if (!d) return ErrInvalidDrive;
    if (d->mapping.capacity > 0) {
        freeBytes = CapacityFree(*d);
    } else {
        struct statvfs vs;
        if (statvfs(d->mapping.root.c_str(), &vs) != 0) return ErrNotReady;
        // f_bavail counts the blocks an unprivileged user may still write, not the total free
        // blocks.
        freeBytes = int64_t(vs.f_bavail) * int64_t(vs.f_frsize);
    }
    return Ok;
}

int FreeSpace(char drive, int64_t& freeBytes) {
    int rc = ExtendedFreeSpace(drive, freeBytes);
    // Capped at 2147483647 for callers that hold the size in a signed 32-bit value;
    // ExtendedFreeSpace gives the full figure.
    if (rc == Ok) freeBytes = std::min<int64_t>(freeBytes, 2147483647);
    return rc;
}

int TotalSpace(char drive, int64_t& totalBytes) {
    if (fat::OnImage(drive)) return fat::TotalSpace(drive, totalBytes);
    DriveState* d = State(drive ? drive : G().current);
    if (!d) return ErrInvalidDrive;
    if (d->mapping.capacity > 0) {
        totalBytes = d->mapping.capacity;
    } else {
        struct statvfs vs;
        if (statvfs(d->mapping.root.c_str(), &vs) != 0) return ErrNotReady;
        // Total size is always capped at 2147483647, like the free space FreeSpace reports.
        totalBytes = int64_t(vs.f_blocks) * int64_t(vs.f_frsize);
    }
    totalBytes = std::min<int64_t>(totalBytes, 2147483647);
    return Ok;
}

} // namespace dos
