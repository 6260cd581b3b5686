// The parts of the program's state that the executor can put on disk: the
// list of registered parts, and the two kinds it knows from the start (the
// pane lists and the saved screens) with their saved form.
#include <algorithm>
#include <vector>

#include "panes/panes.h"
#include "platform/console/console.h"
#include "screen/screen.h"
#include "swap/swap_internal.h"

namespace swap {

// ---- Bytes in and out ---------------------------------------------------------------

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

bool Reader::U8(uint8_t& v) {
    // The check comes before the read, so on input with no byte left `pos` stays where it was and
    // the caller just gets false.
    if (pos + 1 > in.size()) return false;
    v = uint8_t(in[pos++]);
    return true;
}

bool Reader::U32(uint32_t& v) {
    // Four bytes are read lowest first, matching PutU32: bytes 04 03 02 01 give 0x01020304. On
    // short input nothing is consumed.
    if (pos + 4 > in.size()) return false;
    v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(in[pos + size_t(i)])) << (8 * i);
    pos += 4;
    return true;
}

bool Reader::Bytes(size_t n, std::string_view& v) {
    // `n` is compared with the bytes left rather than `pos + n` with the size, so a huge `n`
    // cannot wrap around. This holds while `pos` stays within `in`, which every read here keeps.
    if (n > in.size() - pos) return false;
    // The view points into the caller's buffer and is valid only as long as that buffer is.
    v = in.substr(pos, n);
    pos += n;
    return true;
}

namespace {

// A counted text is one length byte followed by the bytes, with no terminator. GetText reads it
// back in the same shape.
template <std::size_t N> void PutText(std::string& out, const Counted<N>& c) {
    out += char(c.size());
    out.append(c.view());
}

template <std::size_t N> bool GetText(Reader& r, Counted<N>& c) {
    uint8_t n = 0;
    std::string_view text;
    // Short-circuit order matters: the length is checked against the capacity N before any bytes
    // are taken. With N = 8, a length byte of 9 fails and the field is left untouched.
    if (!r.U8(n) || n > N || !r.Bytes(n, text)) return false;
    c = text;
    return true;
}

// ---- Pane lists -------------------------------------------------------------------------

void PutEntry(std::string& out, const panes::FileEntry& e) {
    // The file has no field tags, so this order must match GetEntry exactly. Adding or moving a
    // field means changing both.
    PutText(out, e.name);
    PutText(out, e.ext);
    PutText(out, e.sizeText);
    // The size is written as its unsigned 32-bit pattern. GetEntry turns it back with int32_t, so
    // -1 goes out as FF FF FF FF and comes back as -1.
    PutU32(out, uint32_t(e.size));
    PutText(out, e.dateText);
    PutText(out, e.timeText);
    PutU32(out, e.stamp);
    PutText(out, e.kind);
    out += char(e.tagged);
    out += char(e.done);
    PutText(out, e.attrText);
    out += char(e.attr);
}

bool GetEntry(Reader& r, panes::FileEntry& e) {
    uint32_t size = 0;
    // The chain stops at the first failed read. The comma expression stores `size` in the middle
    // of it. On failure `e` may be half filled, and RestorePaneList then throws it away.
    return GetText(r, e.name) && GetText(r, e.ext) && GetText(r, e.sizeText) && r.U32(size) &&
           (e.size = int32_t(size), true) && GetText(r, e.dateText) && GetText(r, e.timeText) &&
           r.U32(e.stamp) && GetText(r, e.kind) && r.U8(e.tagged) && r.U8(e.done) &&
           GetText(r, e.attrText) && r.U8(e.attr);
}

// ---- Saved screens ------------------------------------------------------------------------

void SaveScreens(std::string& out) {
    const auto levels = scr::SavedScreens();
    // With no saved screens nothing is appended. RestoreScreens then takes the empty input as
    // "nothing to restore".
    if (levels.empty()) return;
    PutU32(out, uint32_t(levels.size()));
    for (const auto& level : levels) {
        PutU32(out, uint32_t(level.size()));
        for (const con::Cell& cell : level) {
            // Each cell is two bytes, character then attribute: a level of 3 cells writes a 4-byte
            // count and 6 bytes.
            out += char(cell.ch);
            out += char(cell.attr);
        }
    }
}

void ReleaseScreens() {
    scr::SetSavedScreens({});
}

bool RestoreScreens(std::string_view in) {
    // Empty input means SaveScreens wrote nothing, so the screens stay as ReleaseScreens left
    // them: empty.
    if (in.empty()) return true;
    Reader r{in};
    uint32_t count = 0;
    if (!r.U32(count) || count > 8) return false;
    std::vector<std::vector<con::Cell>> levels;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t n = 0;
        std::string_view bytes;
        // The cell count is capped at one full screen before `n * 2` bytes are requested. The cap
        // also keeps the product far from overflowing.
        if (!r.U32(n) || n > uint32_t(con::Columns * con::MaxRows) ||
            !r.Bytes(size_t(n) * 2, bytes))
            return false;
        std::vector<con::Cell> level(n);
        for (size_t k = 0; k < n; ++k)
            level[k] = con::Cell{uint8_t(bytes[2 * k]), uint8_t(bytes[2 * k + 1])};
        levels.push_back(std::move(level));
    }
    // Leftover bytes reject the whole part. Nothing has been changed yet, so a failure leaves the
    // released state as it is.
    if (!r.AtEnd()) return false;
    scr::SetSavedScreens(std::move(levels));
    return true;
}

// ---- The list of parts ---------------------------------------------------------------------

struct Registered {
    int handle;
    Swappable part;
};

std::vector<Registered>& List() {
    // A function-local static is built on the first call, so the three built-in parts always come
    // first. Their handles are 1 and 2 for the left and right panes and 3 for the saved screens.
    static std::vector<Registered> list = [] {
        std::vector<Registered> l;
        for (int side = 1; side <= 2; ++side) {
            Swappable p;
            p.name = side == 1 ? "left pane" : "right pane";
            // Each lambda captures `side` by value, so each closure keeps its own pane number.
            p.save = [side](std::string& out) { SavePaneList(side, out); };
            p.release = [side] { panes::pane[side].Release(); };
            p.restore = [side](std::string_view in) { return RestorePaneList(side, in); };
            l.push_back({side, std::move(p)});
        }
        l.push_back({3, Swappable{"saved screens", SaveScreens, ReleaseScreens, RestoreScreens}});
        return l;
    }();
    return list;
}

// Handles 1 to 3 belong to the built-in parts. Added parts count up from 4, and no handle is
// handed out twice, even after RemoveSwappable.
int nextHandle = 4;

} // namespace

void SavePaneList(int side, std::string& out) {
    const panes::Pane& p = panes::pane[side];
    // An empty pane writes nothing. RestorePaneList's empty branch then just releases the pane.
    if (p.count <= 0) return;
    PutU32(out, uint32_t(p.count));
    // Pane entries are numbered from 1 to `count`, not from 0.
    for (int i = 1; i <= p.count; ++i)
        PutEntry(out, p[i]);
}

bool RestorePaneList(int side, std::string_view in) {
    panes::Pane& p = panes::pane[side];
    if (in.empty()) {
        p.Release();
        return true;
    }
    Reader r{in};
    uint32_t count = 0;
    // The count is checked against the slot count before any entry is allocated.
    if (!r.U32(count) || count > uint32_t(panes::SlotCount)) return false;
    // Entries are parsed into a temporary list. The pane is touched only after the whole input has
    // proved valid.
    std::vector<std::unique_ptr<panes::FileEntry>> entries;
    for (uint32_t i = 0; i < count; ++i) {
        auto e = std::make_unique<panes::FileEntry>();
        if (!GetEntry(r, *e)) return false;
        entries.push_back(std::move(e));
    }
    if (!r.AtEnd()) return false;
    // The old entries are released before the new ones are moved into slots 1 to `count`.
    p.Release();
    for (uint32_t i = 0; i < count; ++i)
        p.entries[i + 1] = std::move(entries[i]);
    p.count = int32_t(count);
    return true;
}

// A matching name replaces the part in place, keeping its handle and its position in the file
// order. Otherwise the part is appended with a new handle.
int AddSwappable(Swappable part) {
    auto& list = List();
    for (auto& r : list) {
        if (r.part.name == part.name) {
            r.part = std::move(part);
            return r.handle;
        }
    }
    list.push_back({nextHandle, std::move(part)});
    return nextHandle++;
}

void RemoveSwappable(int handle) {
    auto& list = List();
    // This is the erase-remove idiom. An unknown handle removes nothing.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [handle](const Registered& r) { return r.handle == handle; }),
               list.end());
}

// The pointers point into the static vector. An AddSwappable that appends can reallocate it, and
// RemoveSwappable shifts it, so a caller should not keep these pointers across either call.
std::vector<Swappable*> Parts() {
    std::vector<Swappable*> parts;
    for (auto& r : List())
        parts.push_back(&r.part);
    return parts;
}

} // namespace swap
