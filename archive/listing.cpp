// The listing reader of the zoom view: finds the members in the text an
// archiver printed, by its family's header marker, end condition and column
// cuts, and the member names and sizes the view takes from each item.
#include <array>
#include <cctype>

#include "archive/archive.h"

namespace archive {

namespace {

// Characters `from` to `to` (1-based, inclusive) of a line; what lies beyond
// its end is empty.
std::string_view Cut(std::string_view line, size_t from, size_t to) {
    if (from > line.size() || to < from) return {};
    size_t end = to < line.size() ? to : line.size();
    return line.substr(from - 1, end - from + 1);
}

std::string Padded(std::string_view s, size_t width) {
    std::string p(s);
    if (p.size() < width) p.append(width - p.size(), ' ');
    return p;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

bool Contains(std::string_view line, std::string_view what) {
    return line.find(what) != std::string_view::npos;
}

// The text as DOS read it line by line: CR LF or LF ends a line, ^Z ends
// the file.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text.substr(0, text.find('\x1A'))) {}
    bool Eof() const { return pos_ >= text_.size(); }
    std::string_view Next() {
        if (Eof()) return {};
        size_t nl = text_.find('\n', pos_);
        size_t end = nl == std::string_view::npos ? text_.size() : nl;
        std::string_view line = text_.substr(pos_, end - pos_);
        pos_ = nl == std::string_view::npos ? text_.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }
    std::string_view Peek() const {
        Lines copy = *this;
        return copy.Next();
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

struct Rules {
    int skip;                   // lines of header to skip (kinds 0 to 2), else 0
    std::string_view marker;    // the header ends at a line containing it
    std::string_view endMarker; // the list ends at a line containing it ("" = short line)
};

constexpr std::array<Rules, 8> FamilyRules{{
    {5, "", ""},
    {8, "", ""},
    {8, "", ""},
    {0, "----- -----", "----"},
    {0, "========", "======="},
    {0, "--- ----- ---", "------"},
    {0, "--- ----- ---", "------ -----"},
    {0, "====  ========", "====  ========"},
}};

bool EndsList(int kind, std::string_view line) {
    const Rules& r = FamilyRules[size_t(kind)];
    if (r.endMarker.empty()) return line.size() < 60;
    return Contains(line, r.endMarker);
}

// PKZIP's listing: the name in the last column from character 62 on, a
// path in place of the name when the member has one, or the older layout
// with the name in characters 50 to 61.
ZoomItem PkzipItem(std::string_view line) {
    ZoomItem item;
    if (line.size() >= 62) {
        size_t start = 62;
        if (line[61] == ' ') {
            size_t nb = line.find_first_not_of(' ', 61);
            start = nb == std::string_view::npos ? line.size() + 1 : nb + 1;
        }
        std::string_view whole = TrimRight(Cut(line, start, line.size()));
        if (Contains(line, "/")) {
            item.text = Padded(Cut(line, 62, 116), 35);
        } else {
            item.text = Padded(Cut(line, start, start + 11), 14) + std::string(Cut(line, 1, 8)) +
                        std::string(Cut(line, 29, 39));
        }
        // Names the cut cannot carry whole travel beside it.
        if (whole.size() > 12 || (Contains(whole, "/") && whole.size() > 55))
            item.longName = std::string(whole);
    } else {
        item.text = Padded(Cut(line, 50, 61), 14) + std::string(Cut(line, 1, 8)) +
                    std::string(Cut(line, 31, 41));
    }
    return item;
}

std::string CutItem(int kind, std::string_view line) {
    switch (kind) {
    case KindArcx:
    case KindPkarc:
    case KindPkpak:
        return std::string(Cut(line, 1, 23)) + std::string(Cut(line, 50, 59));
    case KindPak:
        return std::string(Cut(line, 1, 33));
    case KindLha:
        return std::string(Cut(line, 3, 26)) + std::string(Cut(line, 42, 51));
    case KindArj:
        return std::string(Cut(line, 1, 14)) + std::string(Cut(line, 16, 24)) +
               std::string(Cut(line, 41, 50));
    default: // SEA's ARC: name, length and date
        return std::string(Cut(line, 1, 39));
    }
}

// ARJ prints a name longer than 12 characters on a line of its own and the
// member's figures on the next line under a blank name column.
bool ArjLongName(std::string_view line, std::string_view next) {
    std::string_view name = TrimRight(line);
    return name.size() > 12 && next.size() >= 41 &&
           next.substr(0, 13).find_first_not_of(' ') == std::string_view::npos &&
           next.find_first_not_of(' ') != std::string_view::npos;
}

} // namespace

bool SizeField(std::string_view text, int32_t& size) {
    std::string_view f = Cut(text, 13, 22);
    size_t a = f.find_first_not_of(' ');
    if (a == std::string_view::npos) return false;
    f = TrimRight(f.substr(a));
    bool negative = false;
    if (f[0] == '+' || f[0] == '-') {
        negative = f[0] == '-';
        f.remove_prefix(1);
    }
    if (f.empty()) return false;
    int64_t v = 0;
    for (char c : f) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > 2147483647LL) return false;
    size = int32_t(v);
    return true;
}

Listing ReadListing(int kind, std::string_view text) {
    Listing result;
    if (kind < 0 || kind > 7) kind = KindSeaArc;
    const Rules& rules = FamilyRules[size_t(kind)];
    Lines lines(text);
    if (rules.skip > 0) {
        for (int i = 0; i < rules.skip && !lines.Eof(); ++i)
            lines.Next();
    } else {
        bool found = false;
        while (!lines.Eof() && !found)
            found = Contains(lines.Next(), rules.marker);
    }
    if (lines.Eof()) {
        result.scanError = true;
        return result;
    }
    while (!lines.Eof() && int(result.items.size()) < MaxZoomItems) {
        std::string_view line = lines.Next();
        if (EndsList(kind, line)) break;
        ZoomItem item;
        if (kind == KindPkzip) {
            item = PkzipItem(line);
        } else if (kind == KindArj && ArjLongName(line, lines.Peek())) {
            std::string_view data = lines.Next();
            std::string figures = CutItem(kind, data);
            int32_t size = 0;
            item.hasSize = SizeField(figures, size);
            item.size = size;
            item.longName = std::string(TrimRight(line));
            item.text = item.longName + " " + std::string(Cut(figures, 13, figures.size()));
            result.items.push_back(std::move(item));
            continue;
        } else {
            item.text = CutItem(kind, line);
        }
        int32_t size = 0;
        item.hasSize = SizeField(item.text.view(), size);
        item.size = size;
        result.items.push_back(std::move(item));
    }
    return result;
}

std::string CommandName(int kind, const ZoomItem& item) {
    if (!item.longName.empty()) return item.longName;
    std::string name(Cut(item.text.view(), 1, 12));
    if (kind == KindPak) {
        // PAK lists name and extension in separate columns.
        size_t space = name.find(' ');
        if (space != std::string::npos) name.insert(space, ".");
        std::string joined;
        for (char c : name)
            if (c != ' ') joined += c;
        name = joined;
    }
    return std::string(TrimRight(name));
}

std::string ListFileName(const ZoomItem& item) {
    if (!item.longName.empty()) return item.longName;
    std::string_view text = item.text.view();
    if (Contains(text, "/")) return std::string(TrimRight(text));
    return std::string(TrimRight(Cut(text, 1, 12)));
}

} // namespace archive
