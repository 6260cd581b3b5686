// Image drives for tests: FAT images made by the host's mkfs.fat in a
// temporary directory, mapped as DOS drives beside a small host drive C:,
// and the host's mtools and fsck.fat to look at them afterwards.
//
//     ImageDrives f;
//     std::string a = f.format("a.img", 720);      // a 720K diskette
//     f.mtools("mcopy", a, {f.file("x.txt", "abc"), "::X.TXT"});
//     ASSERT_TRUE(f.map({{'A', a}}));              // A: current, at its root
//     EXPECT_EQ(f.fsck(a), "");                    // the checker's complaints
#pragma once

#include "platform/dos/dos.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

class ImageDrives {
public:
    struct Image {
        char letter;
        std::string path;
        bool readOnly = false;
    };

    ImageDrives() {
        std::string tmpl = std::filesystem::temp_directory_path().string() + "/zm-fat-XXXXXX";
        if (!mkdtemp(tmpl.data())) std::abort();
        base_ = tmpl;
        std::filesystem::create_directories(base_ + "/c");
        setenv("MTOOLS_SKIP_CHECK", "1", 1);
        // mkfs.fat and fsck.fat live in sbin, which an ordinary user's
        // PATH may leave out.
        const char* path = std::getenv("PATH");
        std::string p = path ? path : "/usr/bin:/bin";
        if (p.find("/usr/sbin") == std::string::npos)
            setenv("PATH", (p + ":/usr/sbin:/sbin").c_str(), 1);
    }
    ~ImageDrives() {
        if (chdir("/") != 0) {
        }
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }
    ImageDrives(const ImageDrives&) = delete;
    ImageDrives& operator=(const ImageDrives&) = delete;

    std::string path(const std::string& name) const { return base_ + "/" + name; }

    // A fresh image of `kilobytes` made by mkfs.fat, with `options` given
    // to it ("-F 16", "-n LABEL").
    std::string format(const std::string& name, long kilobytes, const std::string& options = "") {
        std::string p = path(name);
        std::filesystem::remove(p);
        run("mkfs.fat -C " + options + " " + Quote(p) + " " + std::to_string(kilobytes) +
            " >/dev/null");
        return p;
    }

    // A host file with the given content (outside every drive).
    std::string file(const std::string& name, const std::string& content) {
        std::string p = path(name);
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }

    // Maps C: (a host directory, current) and the images.
    bool map(std::initializer_list<Image> images) {
        std::vector<dos::DriveSpec> specs;
        dos::DriveSpec c;
        c.letter = 'C';
        c.root = base_ + "/c";
        specs.push_back(c);
        for (const Image& i : images) {
            dos::DriveSpec d;
            d.letter = i.letter;
            d.image = i.path;
            d.readOnly = i.readOnly;
            d.removable = i.letter == 'A' || i.letter == 'B';
            specs.push_back(d);
        }
        if (chdir(c.root.c_str()) != 0) return false;
        return dos::UseDrives(specs, "", error_);
    }
    const std::string& error() const { return error_; }

    // Runs an mtools command on an image ("mdir", img, {"-a", "::"}) and
    // gives its standard output.
    std::string mtools(const std::string& tool, const std::string& image,
                       std::initializer_list<std::string> args) {
        std::string cmd = tool + " -i " + Quote(image);
        for (const std::string& a : args)
            cmd += " " + Quote(a);
        return run(cmd + " 2>&1");
    }

    // What `fsck.fat -n` finds wrong with an image: "" when it is clean.
    std::string fsck(const std::string& image) {
        int status = 0;
        std::string out = run("fsck.fat -n " + Quote(image) + " 2>&1", &status);
        return status == 0 ? "" : out;
    }

    static std::string run(const std::string& cmd, int* status = nullptr) {
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return out;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        int st = pclose(p);
        if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return out;
    }

    static std::string Quote(const std::string& s) {
        std::string q = "'";
        for (char ch : s)
            q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        return q + "'";
    }

private:
    std::string base_;
    std::string error_;
};

// The entries a DOS search lists, as "NAME attr size" lines.
inline std::vector<std::string> Listing(const std::string& pattern, uint8_t mask) {
    std::vector<std::string> out;
    dos::SearchRec r;
    for (int rc = dos::FindFirst(pattern, mask, r); rc == dos::Ok; rc = dos::FindNext(r)) {
        char attr[8];
        std::snprintf(attr, sizeof attr, "%02X", r.attr);
        out.push_back(r.name + " " + attr + " " + std::to_string(r.size));
    }
    return out;
}

// A whole file read through the DOS calls ("<error N>" when it fails).
inline std::string ReadAll(const std::string& path) {
    dos::File f;
    if (int rc = dos::Open(path, dos::OpenMode::Read, f); rc != dos::Ok)
        return "<error " + std::to_string(rc) + ">";
    std::string s;
    char buf[7000];
    size_t got;
    while (dos::Read(f, buf, sizeof buf, got) == dos::Ok && got > 0)
        s.append(buf, got);
    return s;
}

// Writes a whole file through the DOS calls; the DOS result.
inline int WriteAll(const std::string& path, const std::string& content,
                    size_t* written = nullptr) {
    dos::File f;
    if (int rc = dos::Create(path, 0, f); rc != dos::Ok) return rc;
    size_t total = 0;
    for (size_t at = 0; at < content.size();) {
        size_t n = std::min<size_t>(content.size() - at, 5000), w = 0;
        if (int rc = dos::Write(f, content.data() + at, n, w); rc != dos::Ok) return rc;
        total += w;
        at += n;
        if (w < n) break;
    }
    if (written) *written = total;
    return f.close();
}
