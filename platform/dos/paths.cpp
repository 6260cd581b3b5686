// DOS path text: drive prefix, components folded the DOS way ("." and "..",
// names cut to 8.3, upper case), and joining them back into "X:\A\B".
#include "platform/dos/internal.h"

namespace dos::detail {

void SplitDrive(std::string_view path, char& drive, std::string_view& rest) {
    drive = 0;
    rest = path;
    if (path.size() >= 2 && path[1] == ':') {
        char c = path[0];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        drive = c;
        rest = path.substr(2);
    }
}

bool NormaliseComponent(std::string_view in, bool wild, std::string& out) {
    size_t dot = in.find('.');
    std::string_view base = in.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : in.substr(dot + 1);
    if (base.empty() || ext.find('.') != std::string_view::npos) return false;
    auto ok = [wild](char c) {
        return IsDosNameChar(static_cast<unsigned char>(c)) || (wild && (c == '?' || c == '*'));
    };
    for (char c : base)
        if (!ok(c)) return false;
    for (char c : ext)
        if (!ok(c)) return false;
    // DOS cuts long components silently rather than failing.
    out = UpperAscii(base.substr(0, 8));
    if (!ext.empty()) out += "." + UpperAscii(ext.substr(0, 3));
    return true;
}

int NormaliseParts(std::string_view cwd, std::string_view rest, bool lastIsPattern,
                   std::vector<std::string>& parts) {
    parts.clear();
    auto isSep = [](char c) { return c == '\\' || c == '/'; };
    auto split = [&](std::string_view s, std::vector<std::string_view>& out) {
        size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && isSep(s[i]))
                ++i;
            size_t j = i;
            while (j < s.size() && !isSep(s[j]))
                ++j;
            if (j > i) out.push_back(s.substr(i, j - i));
            i = j;
        }
    };
    if (rest.empty() || !isSep(rest[0])) {
        std::vector<std::string_view> base;
        split(cwd, base);
        for (auto b : base)
            parts.emplace_back(b);
    }
    std::vector<std::string_view> comps;
    split(rest, comps);
    bool trailingSep = !rest.empty() && isSep(rest.back());
    for (size_t i = 0; i < comps.size(); ++i) {
        std::string_view c = comps[i];
        bool last = i + 1 == comps.size() && !trailingSep;
        if (last && lastIsPattern) {
            std::string n;
            if (c == "." || c == "..") {
                parts.emplace_back(c);
            } else {
                if (!NormaliseComponent(c, true, n)) return ErrPathNotFound;
                parts.push_back(n);
            }
            return Ok;
        }
        if (c == ".") continue;
        if (c == "..") {
            // ".." at a root stays at the root: a path never leaves its drive.
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        std::string n;
        if (!NormaliseComponent(c, false, n)) return ErrPathNotFound;
        parts.push_back(n);
    }
    if (lastIsPattern) parts.emplace_back(); // no pattern given
    return Ok;
}

std::string JoinDos(char drive, const std::vector<std::string>& parts, size_t count) {
    std::string s;
    s += drive;
    s += ":";
    if (count == 0) return s + "\\";
    for (size_t i = 0; i < count; ++i)
        s += "\\" + parts[i];
    return s;
}

std::string JoinDos(char drive, const std::vector<std::string>& parts) {
    return JoinDos(drive, parts, parts.size());
}

} // namespace dos::detail
