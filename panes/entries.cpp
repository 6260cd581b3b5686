// The program-wide pane state and the rules that turn a directory search
// record into a file entry's display texts, plus the small queries on entries.
#include <cstdio>
#include <new>

#include "panes/panes.h"

namespace panes {

// Sides are 1 (left) and 2 (right); index 0 is never used, so a side number indexes the array
// directly.
std::array<Pane, 3> pane;
ViewState view;
Settings settings;

namespace {
// Turns an out-of-memory failure into nullptr instead of an exception, so readers can stop adding
// entries when memory runs out.
std::unique_ptr<FileEntry> AllocateFromHeap() {
    try {
        return std::make_unique<FileEntry>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
} // namespace

std::unique_ptr<FileEntry> (*allocateEntry)() = AllocateFromHeap;

void Pane::Release() {
    // Bounded by SlotCount as well, so a count larger than the slot array never indexes past it.
    for (int i = 1; i <= count && i <= SlotCount; ++i)
        entries[i].reset();
    count = 0;
}

void ResetPanes() {
    for (int side = 1; side <= 2; ++side) {
        Pane& p = pane[side];
        p.Release();
        p.path.clear();
        p.label.clear();
        p.totalK = p.taggedK = p.freeK = 0;
        p.top = p.bottom = p.tagCount = p.cursor = 0;
    }
    view = ViewState{};
    view.sortKey = settings.sortKey;
    view.fileMask = settings.fileMask;
    view.noviceMode = settings.novice ? 1 : 0;
    view.sizeDateDescending = settings.sizeDateDescending ? 1 : 0;
}

std::string SizeText(int32_t size) {
    char buf[16];
    // "%8ld" right-justifies in 8 characters; a 9-digit size such as 123456789 prints 9 characters
    // and substr keeps "12345678".
    std::snprintf(buf, sizeof buf, "%8ld", static_cast<long>(size));
    return std::string(buf).substr(0, 8);
}

std::string DateText(uint16_t date) {
    // DOS packed date: bits 9-15 are years since 1980, bits 5-8 the month, bits 0-4 the day; e.g.
    // 0x2A21 gives 2001, month 1, day 1, so the text is "010101".
    int year = 1980 + (date >> 9);
    int month = (date >> 5) & 0x0F;
    int day = date & 0x1F;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", month % 100, day % 100, year % 100);
    return buf;
}

std::string TimeText(uint16_t time) {
    // DOS packed time: bits 11-15 are the hour and bits 5-10 the minute; the 2-second field in
    // bits 0-4 is dropped.
    int hour = time >> 11;
    int minute = (time >> 5) & 0x3F;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%2d:%02d", hour, minute);
    return buf;
}

std::string AttrText(uint8_t attr) {
    std::string t;
    if (attr & dos::AttrArchive) t += '\xF9';
    if (attr & dos::AttrReadOnly) t += 'R';
    if (attr & dos::AttrHidden) t += 'H';
    if (attr & dos::AttrSystem) t += 'S';
    t.resize(4, ' ');
    return t;
}

bool BuildEntry(const dos::SearchRec& rec, FileEntry& e) {
    std::string_view full = rec.name;
    if (full == ".") return false;
    if (full == "..") full = "\"PARENT\"";

    e.tagged = 0;
    e.done = 0;
    size_t dot = full.find('.');
    e.name = full.substr(0, dot);
    e.ext = dot == std::string_view::npos ? std::string_view() : full.substr(dot + 1);
    e.name.padTo(8);
    e.ext.padTo(3);

    e.size = rec.size;
    e.sizeText = SizeText(rec.size);
    // Date in the high word, so comparing stamps orders by date first and by time within a day.
    e.stamp = (static_cast<uint32_t>(rec.date) << 16) | rec.time;
    e.dateText = DateText(rec.date);
    e.timeText = TimeText(rec.time);

    // "0" sorts before "1" in the composite sort keys, which puts directories ahead of files.
    e.kind = "1";
    if (rec.attr & dos::AttrDirectory) {
        e.sizeText = settings.dirText;
        e.kind = "0";
    }
    e.attrText = AttrText(rec.attr);
    e.attr = rec.attr;
    return true;
}

std::string RowText(const FileEntry& e) {
    std::string row;
    row.reserve(38);
    // Character 0x04 is the tag mark in the first column.
    row += e.tagged ? '\x04' : ' ';
    row += e.name.view();
    row += ' ';
    row += e.ext.view();
    row += e.sizeText.view();
    row += ' ';
    row += e.dateText.view();
    row += ' ';
    row += e.timeText.view();
    row += e.attrText.view();
    return row;
}

std::string EntryFileName(int index) {
    const FileEntry& e = ActivePane()[index];
    std::string full;
    for (char c : e.name.view())
        if (c != ' ') full += c;
    full += '.';
    for (char c : e.ext.view())
        if (c != ' ') full += c;
    // An entry with no extension ends with the dot just added, e.g. "README" + "." + "", so it is
    // removed; full is never empty here.
    if (full.back() == '.') full.pop_back();
    if (full.size() > 80) full.resize(80);
    return full;
}

std::string WithBackslash(std::string_view path) {
    std::string p(path.substr(0, 80));
    if (p.empty() || p.back() != '\\') p += '\\';
    if (p.size() > 80) p.resize(80);
    return p;
}

bool TaggedFitOnOtherSide() {
    const Pane& active = ActivePane();
    const Pane& other = OtherPane();
    if (other.count == 0) return true;
    // Same-named files on the other side count as free space, because the copy replaces them.
    int64_t available = other.freeK;
    for (int i = 1; i <= active.count; ++i) {
        const FileEntry& t = active[i];
        if (!t.tagged) continue;
        for (int k = 1; k <= other.count; ++k) {
            const FileEntry& o = other[k];
            if (o.name == t.name && o.ext == t.ext) available += o.size / 1000;
        }
    }
    // True means the tagged files do not fit, with a 2K margin; e.g. freeK 100 and taggedK 99
    // gives 98 <= 99, so true.
    return available - 2 <= active.taggedK;
}

} // namespace panes
