// DOS path text: drive prefix, components folded the DOS way ("." and "..",
// names cut to 8.3, upper case), long names set aside for the host names to
// decide, and joining them back into "X:\A\B".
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
    base = base.substr(0, 8);
    ext = ext.substr(0, 3);
    out.assign(base);
    if (!ext.empty()) {
        out += '.';
        out += ext;
    }
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return true;
}

bool LongNameAllowed(std::string_view name) {
    for (char ch : name) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || std::string_view("\"*:<>?|").find(ch) != std::string_view::npos)
            return false;
    }
    return !name.empty();
}

int NormaliseParts(std::string_view cwd, std::string_view rest, bool lastIsPattern,
                   std::vector<std::string>& parts, std::vector<TypedLong>* longNames) {
    parts.clear();
    if (longNames) longNames->clear();
    // A component that is not a whole 8.3 name, when the caller matches
    // long names: kept as typed beside its 8.3 form ("" when it has none).
    auto keepLong = [&](std::string_view c, bool normalised) {
        if (!longNames || !LongNameAllowed(c)) return normalised;
        if (!normalised) parts.back().clear();
        longNames->push_back({parts.size() - 1, std::string(c)});
        return true;
    };
    auto whole = [](std::string_view c, const std::string& normal) {
        return normal.size() == c.size();
    };
    auto isSep = [](char c) { return c == '\\' || c == '/'; };
    // Calls `each` for every component of `s`, with whether it is the last.
    auto split = [&](std::string_view s, auto&& each) {
        size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && isSep(s[i]))
                ++i;
            size_t j = i;
            while (j < s.size() && !isSep(s[j]))
                ++j;
            if (j > i) {
                size_t k = j;
                while (k < s.size() && isSep(s[k]))
                    ++k;
                if (!each(s.substr(i, j - i), k == s.size())) return false;
            }
            i = j;
        }
        return true;
    };
    parts.reserve(8);
    if (rest.empty() || !isSep(rest[0])) {
        split(cwd, [&](std::string_view b, bool) {
            parts.emplace_back(b);
            return true;
        });
    }
    bool trailingSep = !rest.empty() && isSep(rest.back());
    int rc = Ok;
    bool done = false;
    split(rest, [&](std::string_view c, bool lastInText) {
        bool last = lastInText && !trailingSep;
        if (last && lastIsPattern) {
            done = true;
            if (c == "." || c == "..") {
                parts.emplace_back(c);
            } else {
                parts.emplace_back();
                bool ok = NormaliseComponent(c, true, parts.back());
                // A pattern without wildcards may be a long name: searched
                // for, it finds that one entry.
                if ((!ok || !whole(c, parts.back())) && c.find_first_of("*?") == c.npos)
                    ok = keepLong(c, ok);
                if (!ok) rc = ErrPathNotFound;
            }
            return false;
        }
        if (c == ".") return true;
        if (c == "..") {
            // ".." at a root stays at the root: a path never leaves its drive.
            if (!parts.empty()) parts.pop_back();
            if (longNames && !longNames->empty() && longNames->back().index >= parts.size())
                longNames->pop_back();
            return true;
        }
        parts.emplace_back();
        bool ok = NormaliseComponent(c, false, parts.back());
        if (!ok || !whole(c, parts.back())) ok = keepLong(c, ok);
        if (!ok) {
            rc = ErrPathNotFound;
            return false;
        }
        return true;
    });
    if (rc != Ok || done) return rc;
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
