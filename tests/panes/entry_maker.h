// Builds file entries and panes from a line of data each, so the tests of the
// entry texts and of the order read as tables.
#pragma once

#include <string>
#include <vector>

#include "panes/panes.h"

namespace paneTest {

inline uint16_t PackDate(int year, int month, int day) {
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
inline uint16_t PackTime(int hour, int minute, int second = 0) {
    return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

struct EntrySpec {
    std::string name;
    uint8_t attr = 0x20;
    int32_t size = 0;
    int year = 1993, month = 1, day = 5, hour = 12, minute = 0;
};

inline dos::SearchRec Record(const EntrySpec& s) {
    dos::SearchRec r;
    r.name = s.name;
    r.attr = s.attr;
    r.size = s.size;
    r.date = PackDate(s.year, s.month, s.day);
    r.time = PackTime(s.hour, s.minute);
    return r;
}

inline panes::FileEntry Entry(const EntrySpec& s) {
    panes::FileEntry e;
    panes::BuildEntry(Record(s), e);
    return e;
}

// Replaces the list of a pane with these entries, in this order.
inline void Fill(panes::Pane& p, const std::vector<EntrySpec>& specs) {
    p.Release();
    for (const EntrySpec& s : specs) {
        auto e = std::make_unique<panes::FileEntry>(Entry(s));
        p.entries[++p.count] = std::move(e);
    }
    p.cursor = p.count > 0 ? 1 : 0;
    p.top = p.count > 0 ? 1 : 0;
}

// The entry names of a pane in list order, as EntryFileName would give them.
inline std::vector<std::string> Names(const panes::Pane& p) {
    std::vector<std::string> out;
    for (int i = 1; i <= p.count; ++i) {
        std::string n;
        for (char c : p[i].name.view())
            if (c != ' ') n += c;
        std::string x;
        for (char c : p[i].ext.view())
            if (c != ' ') x += c;
        out.push_back(x.empty() ? n : n + "." + x);
    }
    return out;
}

constexpr uint8_t Dir = 0x10;

} // namespace paneTest
