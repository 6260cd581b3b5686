// A drive tree for tests: a temporary host directory per drive letter,
// filled in a few lines and mapped as the DOS drives.
//
//     DriveFixture f;
//     f.drive('C').file("DOS/UTIL/X.TXT", "abc").dir("WORK");
//     f.diskette('A', 1457664, /*readOnly=*/false);
//     ASSERT_TRUE(f.apply());            // C: is current, at its root
//     std::string host = f.host('C', "DOS/UTIL/X.TXT");
//
// Paths are host names below the drive root, '/' or '\' separated, kept
// as written (so "My Report.pdf" is a long host name). Everything is removed
// when the fixture goes out of scope.
#pragma once

#include "platform/dos/dos.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Seconds since the epoch for a local date and time (DOS dates are local).
inline std::time_t LocalTime(int y, int mo, int d, int h, int mi, int s = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

class DriveFixture {
public:
    class Builder {
    public:
        Builder(DriveFixture& f, char letter) : f_(f), letter_(letter) {}
        // A file with the given content (parents made as needed); a
        // `mtime` other than 0 sets its modification time.
        Builder& file(const std::string& path, const std::string& content = "",
                      std::time_t mtime = 0) {
            std::string p = f_.host(letter_, path);
            std::filesystem::create_directories(std::filesystem::path(p).parent_path());
            std::ofstream(p, std::ios::binary) << content;
            if (mtime) {
                struct timeval tv[2] = {{mtime, 0}, {mtime, 0}};
                utimes(p.c_str(), tv);
            }
            return *this;
        }
        Builder& dir(const std::string& path) {
            std::filesystem::create_directories(f_.host(letter_, path));
            return *this;
        }
        // A symbolic link at `path` pointing to `target` (taken as it is).
        Builder& link(const std::string& path, const std::string& target) {
            std::string p = f_.host(letter_, path);
            std::filesystem::create_directories(std::filesystem::path(p).parent_path());
            if (symlink(target.c_str(), p.c_str()) != 0) std::abort();
            return *this;
        }
        // The user.DOSATTRIB value other programs would have stored.
        Builder& attrib(const std::string& path, const std::string& value) {
            setxattr(f_.host(letter_, path).c_str(), "user.DOSATTRIB", value.data(), value.size(),
                     0);
            return *this;
        }
        Builder& label(const std::string& l) {
            f_.mapping(letter_).hasLabel = true;
            f_.mapping(letter_).label = l;
            return *this;
        }

    private:
        DriveFixture& f_;
        char letter_;
    };

    DriveFixture() {
        std::string tmpl = std::filesystem::temp_directory_path().string() + "/zm-drives-XXXXXX";
        if (!mkdtemp(tmpl.data())) std::abort();
        base_ = tmpl;
    }
    ~DriveFixture() {
        // Leave the tree before removing it; the next fixture maps its own.
        if (chdir("/") != 0) {
        }
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }
    DriveFixture(const DriveFixture&) = delete;
    DriveFixture& operator=(const DriveFixture&) = delete;

    // A fixed drive whose root is a fresh directory.
    Builder drive(char letter) {
        mapping(letter);
        return Builder(*this, letter);
    }
    // A diskette: removable, `capacity` bytes in clusters of `cluster`.
    Builder diskette(char letter, int64_t capacity, bool readOnly = false, uint32_t cluster = 512) {
        dos::DriveSpec& s = mapping(letter);
        s.removable = true;
        s.capacity = capacity;
        s.readOnly = readOnly;
        s.cluster = cluster;
        return Builder(*this, letter);
    }
    // A drive whose root is an existing host directory.
    void map(char letter, const std::string& hostRoot) { mapping(letter).root = hostRoot; }

    // Maps the drives (the first one made is current, at its root).
    // `mapFile` is where label changes go ("" = nowhere).
    bool apply(const std::string& mapFile = "") {
        if (chdir(specs_.front().root.c_str()) != 0) return false;
        std::string error;
        bool ok = dos::UseDrives(specs_, mapFile, error);
        error_ = error;
        return ok;
    }
    const std::string& error() const { return error_; }

    // Writes the drive map as a map file, for child programs started by the
    // program under test (point ZMDRIVES at it). Returns its path.
    std::string writeMap() {
        const std::string path = scratch("drives.map");
        std::ofstream out(path);
        for (const dos::DriveSpec& s : specs_) {
            out << "[" << s.letter << "]\nroot = " << s.root << "\n";
            if (s.hasLabel) out << "label = " << s.label << "\n";
            out << "removable = " << (s.removable ? "yes" : "no") << "\n";
            out << "readonly = " << (s.readOnly ? "yes" : "no") << "\n";
            if (s.capacity > 0)
                out << "capacity = " << s.capacity << "\ncluster = " << s.cluster << "\n";
        }
        return path;
    }

    std::string root(char letter) { return mapping(letter).root; }
    std::string host(char letter, const std::string& path) {
        std::string p = path;
        for (char& c : p)
            if (c == '\\') c = '/';
        return p.empty() ? root(letter) : root(letter) + "/" + p;
    }
    // A scratch path outside every drive (for map files and the like).
    std::string scratch(const std::string& name) { return base_ + "/" + name; }
    bool exists(char letter, const std::string& path) {
        struct stat st;
        return lstat(host(letter, path).c_str(), &st) == 0;
    }
    std::string read(char letter, const std::string& path) {
        std::ifstream in(host(letter, path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> hostNames(char letter, const std::string& dir = "") {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(host(letter, dir)))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    dos::DriveSpec& mapping(char letter) {
        for (auto& s : specs_)
            if (s.letter == letter) return s;
        dos::DriveSpec s;
        s.letter = letter;
        s.removable = letter == 'A' || letter == 'B';
        s.root = base_ + "/" + std::string(1, letter);
        std::filesystem::create_directories(s.root);
        specs_.push_back(s);
        return specs_.back();
    }

    std::string base_;
    std::string error_;
    std::vector<dos::DriveSpec> specs_;
};
