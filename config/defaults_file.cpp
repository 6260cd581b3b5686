// Finding the defaults block in a program file by its markers, reading and
// writing the values in place, and the trailer of ZELMAR's own file.
#include "config/defaults.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace config {

// ---- In memory -----------------------------------------------------------

int MemoryFile::Size(int64_t& size) {
    size = static_cast<int64_t>(bytes.size());
    return 0;
}

int MemoryFile::ReadAt(int64_t pos, void* buf, std::size_t n, std::size_t& got) {
    got = 0;
    if (pos < 0) return 25; // seek error
    if (static_cast<std::size_t>(pos) >= bytes.size()) return 0;
    got = std::min(n, bytes.size() - static_cast<std::size_t>(pos));
    std::memcpy(buf, bytes.data() + pos, got);
    return 0;
}

int MemoryFile::WriteAt(int64_t pos, const void* buf, std::size_t n) {
    if (pos < 0) return 25;
    if (bytes.size() < static_cast<std::size_t>(pos) + n) bytes.resize(pos + n, '\0');
    std::memcpy(bytes.data() + pos, buf, n);
    return 0;
}

// ---- Finding -------------------------------------------------------------

FindResult FindMarker(ByteFile& f, std::string_view marker, int64_t startDistance) {
    FindResult r;
    int64_t size = 0;
    if ((r.error = f.Size(size)) != 0) return r;
    int64_t pos = size - startDistance;
    // A file shorter than the start distance is not the program we look for.
    if (pos < 0) return r;
    std::array<char, Window> w;
    for (;;) {
        std::size_t got = 0;
        if ((r.error = f.ReadAt(pos, w.data(), w.size(), got)) != 0) return r;
        bool atEnd = pos + static_cast<int64_t>(got) >= size;
        std::size_t p = std::string_view(w.data(), got).find(marker);
        if (p != std::string_view::npos) {
            // Only a window that ends before the end of the file counts, so
            // that everything the marker announces can follow it.
            if (!atEnd && pos + static_cast<int64_t>(p) > 0) {
                r.found = true;
                r.offset = pos + static_cast<int64_t>(p);
            }
            return r;
        }
        if (atEnd) return r;
        // The next window starts on the last byte read: one byte of overlap.
        pos += static_cast<int64_t>(got) - 1;
        if (pos <= 0) return r;
    }
}

// ---- Reading and writing the configurator's values -----------------------

namespace {

struct AnchoredValue {
    Anchored which;
    std::string_view marker;
    int extra; // bytes between the marker and its value
    std::size_t width;
};

// In the order they are read and written.
constexpr std::array<AnchoredValue, 8> AnchoredValues = {{
    {AColours, "COLORS=", 0, 24},
    {ASort, "SORT=", 0, 2},
    {AMask, "MASK=", 0, 13},
    {AAltarc, "ALTARC=", 0, 1},
    {AChksnow, "CHKSNOW=", 0, 1},
    {ADirectVideo, "DIRECTVIDEO=", 0, 1},
    {AQexit, "QEXIT=", 1, 1}, // the one marker with a fill byte before its value
    {AVersion, "VERn=", 0, 7},
}};

constexpr std::string_view ColoursText = "COLORS=";
constexpr int64_t ColoursDistance = 450;

int ReadExactly(ByteFile& f, int64_t pos, uint8_t* buf, std::size_t n) {
    std::size_t got = 0;
    int rc = f.ReadAt(pos, buf, n, got);
    if (rc != 0) return rc;
    return got == n ? 0 : ErrShortRead;
}

} // namespace

bool VersionAccepted(std::string_view v) {
    std::size_t e = v.find('.');
    if (e == std::string_view::npos) return true;
    auto at = [&](std::size_t i) { return i < v.size() ? static_cast<unsigned char>(v[i]) : 0u; };
    return !(at(e + 1) < '2' && at(e + 2) < 'B');
}

Counted<6> VersionToWrite(const Counted<6>& version, bool& write) {
    write = version.empty() || version[0] != 'M';
    if (!write) return version;
    // Assigning over the old value keeps what lies beyond the new length, as
    // the file's bytes there were.
    Counted<6> out = version;
    out.assign("M" + version.str());
    return out;
}

ReadResult ReadDefaults(ByteFile& f, Defaults& d, Anchors& a) {
    FindResult colours = FindMarker(f, ColoursText, ColoursDistance);
    if (colours.error != 0) return {ReadStatus::FileError, colours.error};
    if (!colours.found) return {ReadStatus::NoColours, 0};

    Anchors found;
    found.anchor = colours.offset;
    std::array<uint8_t, Window> w;
    if (int rc = ReadExactly(f, found.anchor, w.data(), w.size()); rc != 0)
        return {ReadStatus::FileError, rc};
    std::string_view window(reinterpret_cast<const char*>(w.data()), w.size());
    for (const AnchoredValue& v : AnchoredValues) {
        std::size_t p = window.find(v.marker);
        // Without all its markers the values would be looked for inside the
        // colour bytes; such a file is not one we know how to patch.
        if (p == std::string_view::npos) return {ReadStatus::NoColours, 0};
        found.offsets[v.which] = static_cast<int32_t>(p + v.marker.size() + v.extra);
    }

    std::array<std::array<uint8_t, 24>, 8> raw{};
    for (const AnchoredValue& v : AnchoredValues) {
        int rc =
            ReadExactly(f, found.anchor + found.offsets[v.which], raw[v.which].data(), v.width);
        if (rc != 0) return {ReadStatus::FileError, rc};
    }
    Defaults r = d;
    std::memcpy(r.colours.data(), raw[AColours].data(), 24);
    r.sort = static_cast<uint16_t>(raw[ASort][0] | raw[ASort][1] << 8);
    {
        const uint8_t* m = raw[AMask].data();
        std::size_t len = m[0] < 12 ? m[0] : 12;
        r.mask.assign(std::string_view(reinterpret_cast<const char*>(m + 1), 12));
        r.mask.resize(len);
    }
    r.altarc = raw[AAltarc][0];
    r.chksnow = raw[AChksnow][0] != 0;
    r.directVideo = raw[ADirectVideo][0] != 0;
    r.qexit = raw[AQexit][0] != 0;
    {
        const uint8_t* m = raw[AVersion].data();
        std::size_t len = m[0] < 6 ? m[0] : 6;
        r.version.assign(std::string_view(reinterpret_cast<const char*>(m + 1), 6));
        r.version.resize(len);
    }
    if (!VersionAccepted(r.version.view())) return {ReadStatus::VersionRejected, 0};
    d = r;
    a = found;
    return {ReadStatus::Ok, 0};
}

int WriteDefaults(ByteFile& f, const Defaults& d, const Anchors& a) {
    auto put = [&](Anchored which, const uint8_t* bytes, std::size_t n) {
        if (a.offsets[which] <= 0) return 0;
        return f.WriteAt(a.anchor + a.offsets[which], bytes, n);
    };
    auto counted = [](const auto& s, uint8_t* out) {
        out[0] = static_cast<uint8_t>(s.size());
        for (std::size_t i = 0; i < s.capacity; ++i)
            out[1 + i] = static_cast<uint8_t>(s[i]);
    };
    int rc = put(AColours, d.colours.data(), d.colours.size());
    if (rc != 0) return rc;
    const uint8_t sort[2] = {static_cast<uint8_t>(d.sort & 0xFF),
                             static_cast<uint8_t>(d.sort >> 8)};
    if ((rc = put(ASort, sort, 2)) != 0) return rc;
    uint8_t mask[13];
    counted(d.mask, mask);
    if ((rc = put(AMask, mask, 13)) != 0) return rc;
    if ((rc = put(AAltarc, &d.altarc, 1)) != 0) return rc;
    const uint8_t snow = d.chksnow, direct = d.directVideo, qexit = d.qexit;
    if ((rc = put(AChksnow, &snow, 1)) != 0) return rc;
    if ((rc = put(ADirectVideo, &direct, 1)) != 0) return rc;
    if ((rc = put(AQexit, &qexit, 1)) != 0) return rc;
    bool write = false;
    Counted<6> version = VersionToWrite(d.version, write);
    if (write) {
        uint8_t v[7];
        counted(version, v);
        if ((rc = put(AVersion, v, 7)) != 0) return rc;
    }
    return 0;
}

// ---- Mode flags ----------------------------------------------------------

namespace {
constexpr std::array<ModeMarker, 6> ModeMarkers = {{
    {Mode::Novice, "NOVICE=", 450},
    {Mode::Video, "VID=", 1420},
    {Mode::InverseSort, "INV=", 1420},
    {Mode::Mouse, "MSE=", 1420},
    {Mode::ListViewer, "LST=", 1420},
    {Mode::Swap, "SWP=", 1420},
}};
} // namespace

const ModeMarker& MarkerOf(Mode m) {
    return ModeMarkers[static_cast<int>(m)];
}

ModeFlag ReadModeFlag(ByteFile& f, Mode m) {
    const ModeMarker& mm = MarkerOf(m);
    ModeFlag r;
    FindResult found = FindMarker(f, mm.marker, mm.startDistance);
    r.error = found.error;
    if (!found.found) return r;
    r.offset = found.offset + static_cast<int64_t>(mm.marker.size());
    uint8_t b = 0;
    if ((r.error = ReadExactly(f, r.offset, &b, 1)) != 0) return r;
    r.found = true;
    r.on = b != 0;
    return r;
}

int WriteModeFlag(ByteFile& f, int64_t offset, bool on) {
    const uint8_t b = on ? 1 : 0;
    return f.WriteAt(offset, &b, 1);
}

// ---- ZELMAR's own file ---------------------------------------------------

namespace {

// The last `n` bytes of a host file (fewer when it is shorter); false when
// it cannot be read.
bool ReadTail(const std::string& hostPath, std::size_t n, std::string& tail) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0) return false;
    std::streamoff from = size > static_cast<std::streamoff>(n) ? size - n : 0;
    in.seekg(from);
    tail.assign(static_cast<std::size_t>(size - from), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    return static_cast<bool>(in);
}

} // namespace

Defaults LoadOwnDefaults(const std::string& hostPath, bool* fromFile) {
    Defaults d = Shipped();
    std::string tail;
    bool ok = ReadTail(hostPath, TrailerSize, tail) && tail.size() == TrailerSize &&
              DecodeBlock(reinterpret_cast<const uint8_t*>(tail.data()), BlockSize, d);
    if (fromFile) *fromFile = ok;
    return d;
}

std::string AppendTrailer(const std::string& hostPath, bool& appended) {
    appended = false;
    std::string tail;
    if (!ReadTail(hostPath, TrailerSize, tail)) return "cannot read " + hostPath;
    Defaults existing;
    if (tail.size() == TrailerSize && HasTrailerSignature(tail) &&
        DecodeBlock(reinterpret_cast<const uint8_t*>(tail.data()), BlockSize, existing))
        return "";
    std::ofstream out(hostPath, std::ios::binary | std::ios::app);
    std::string trailer = EncodeTrailer(Shipped());
    out.write(trailer.data(), static_cast<std::streamsize>(trailer.size()));
    out.close();
    if (!out) return "cannot append the defaults to " + hostPath;
    appended = true;
    return "";
}

} // namespace config
