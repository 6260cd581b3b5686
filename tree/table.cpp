// The tree table: its entries, the order and line characters that make it a
// tree, the scan of a drive and the per-drive list file.
#include <algorithm>
#include <cctype>

#include "platform/dos/dos.h"
#include "tree/tree.h"

namespace tree {

TreeTable table;
uint8_t treeStale = 0;

namespace {

std::unique_ptr<TreeEntry> NewEntry() {
    return std::make_unique<TreeEntry>();
}

// The scanned form keeps its separators as this character: it sorts below
// every character a directory name may hold (the point included), so a
// directory sorts directly before its own subdirectories.
constexpr char ScanSeparator = '\x08';

// Where ScanLevel shows the directories as it finds them: the side panel's
// text area, scrolling up one row when full.
struct ScanWindow {
    int left = 0, top = 0, right = 0, bottom = 0;
    int row = 0; // next row to write; 0 = no window
};
ScanWindow window;

// Set once a scan has told the user that the table is full, so the box
// comes once and the scan stops.
bool scanFull = false;

void WindowLine(std::string_view text) {
    if (window.row == 0) return;
    con::Console& c = con::Current();
    const int width = window.right - window.left + 1;
    if (window.row > window.bottom) {
        for (int r = window.top; r < window.bottom; ++r)
            for (int col = window.left; col <= window.right; ++col) {
                con::Cell cell = c.Get(col, r + 1);
                c.Put(col, r, cell.ch, cell.attr);
            }
        c.Fill(window.left, window.bottom, width, ' ', scr::colours[5]);
        window.row = window.bottom;
    }
    if (text.size() > size_t(width)) text = text.substr(0, size_t(width));
    scr::WriteAt(window.left, window.row, scr::colours[5], text);
    ++window.row;
}

void ClearWindow() {
    for (int r = window.top; r <= window.bottom; ++r)
        con::Current().Fill(window.left, r, window.right - window.left + 1, ' ', scr::colours[5]);
}

char Upper(char c) {
    return char(std::toupper(static_cast<unsigned char>(c)));
}

} // namespace

std::unique_ptr<TreeEntry> (*allocateTreeEntry)() = NewEntry;

void TreeTable::Release() {
    for (auto& e : entries)
        e.reset();
    treeCount = 0;
}

// Count and depth as two bytes each, then each entry as a length byte and
// its characters.
void SaveTable(std::string& out) {
    if (table.treeCount <= 0) return;
    for (int16_t v : {table.treeCount, table.treeDepth}) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    }
    for (int i = 1; i <= table.treeCount; ++i) {
        out += char(table[i].size());
        out.append(table[i].view());
    }
}

bool RestoreTable(std::string_view in) {
    table.Release();
    if (in.empty()) return true;
    if (in.size() < 4) return false;
    const auto word = [&](size_t at) {
        return int16_t(uint8_t(in[at]) | (uint8_t(in[at + 1]) << 8));
    };
    const int16_t count = word(0), depth = word(2);
    if (count < 1 || count > MaxEntries) return false;
    size_t pos = 4;
    for (int i = 1; i <= count; ++i) {
        if (pos >= in.size()) break;
        const size_t n = uint8_t(in[pos++]);
        if (n > TreeEntry::capacity || n > in.size() - pos) break;
        table.entries[size_t(i)] = std::make_unique<TreeEntry>(in.substr(pos, n));
        pos += n;
        if (i == count && pos == in.size()) {
            table.treeCount = count;
            table.treeDepth = depth;
            return true;
        }
    }
    table.Release();
    return false;
}

// ---- Pure rules ------------------------------------------------------------

std::string_view EntryPath(const TreeEntry& e) {
    std::string_view v = e.view();
    return v.size() > size_t(LineColumns) ? v.substr(LineColumns) : std::string_view();
}

int Level(const TreeEntry& e) {
    std::string_view p = EntryPath(e);
    return int(std::count(p.begin(), p.end(), '\\'));
}

TreeLineText TreeLine(const TreeEntry& e) {
    TreeLineText t;
    std::string_view p = EntryPath(e);
    size_t cut = p.rfind('\\');
    std::string_view name = cut == std::string_view::npos ? p : p.substr(cut + 1);
    t.name = std::string(name.substr(0, 12));
    // A hand-made list can name levels deeper than the line columns.
    const int levels = std::min(Level(e), LineColumns);
    for (int k = 1; k <= levels; ++k) {
        char c = e[size_t(k - 1)];
        if (c == ' ') {
            t.prefix += "   ";
        } else {
            t.prefix += ' ';
            t.prefix += c;
            t.prefix += c == Bar ? ' ' : Dash;
        }
    }
    return t;
}

std::string TreeRowText(int i) {
    const TreeEntry& e = table[i];
    if (i == 1) return " " + std::string(EntryPath(e));
    TreeLineText t = TreeLine(e);
    return " " + t.prefix + t.name;
}

void SortTree() {
    const int n = table.treeCount;
    if (n > 2)
        std::sort(table.entries.begin() + 2, table.entries.begin() + n + 1,
                  [](const auto& a, const auto& b) { return a->view() < b->view(); });
    for (int i = 2; i <= n; ++i) {
        TreeEntry& e = table[i];
        for (size_t k = 0; k < e.size(); ++k)
            if (e[k] == ScanSeparator) e[k] = '\\';
    }
}

void SetLineChars() {
    const int n = table.treeCount;
    if (n < 2) return;
    auto setColumn = [](int e, int k, char c) {
        if (k >= 1 && k <= LineColumns) table[e][size_t(k - 1)] = c;
    };
    int t = n;
    while (t > 2 && Level(table[t]) != 1)
        --t;
    setColumn(t, 1, Last);
    if (t != n) setColumn(n, Level(table[n]), Last);
    for (int e = 2; e < t; ++e)
        setColumn(e, 1, Level(table[e]) == 1 ? Branch : Bar);
    for (int i = 2; i <= table.treeDepth; ++i) {
        bool below = false; // a later sibling at level i lies further down
        for (int e = n; e >= 2; --e) {
            const int l = Level(table[e]);
            if (l < i) below = false;
            if (below) setColumn(e, i, Bar);
            if (l == i) {
                setColumn(e, i, below ? Branch : Last);
                below = true;
            }
        }
    }
}

// ---- Scanning --------------------------------------------------------------

bool ScanLevel(std::string_view path, int depth) {
    table.treeDepth = std::max<int16_t>(table.treeDepth, int16_t(depth));
    dos::SearchRec rec;
    const std::string base(path);
    int rc = dos::FindFirst(base + "\\*.*", 0x1F, rec);
    if (rc == dos::ErrNoMoreFiles) return true;
    if (rc != dos::Ok) return false;
    for (; rc == dos::Ok && !scanFull; rc = dos::FindNext(rec)) {
        if (!(rec.attr & dos::AttrDirectory) || rec.name.empty() || rec.name[0] == '.') continue;
        const std::string full = base + "\\" + rec.name;
        // The list file holds 8 levels and 56 characters of path: a deeper
        // or longer directory could only be shown cut, naming another place.
        if (depth > LineColumns || full.size() > size_t(MaxPathLength)) continue;
        if (table.treeCount >= MaxEntries) {
            scanFull = true;
            scr::OutOfMemoryBox();
            break;
        }
        std::unique_ptr<TreeEntry> e = allocateTreeEntry();
        if (!e) {
            scr::OutOfMemoryBox();
            continue;
        }
        WindowLine(" " + full);
        std::string text = std::string(LineColumns, ' ') + full;
        std::replace(text.begin() + LineColumns, text.end(), '\\', ScanSeparator);
        *e = text;
        table.entries[size_t(++table.treeCount)] = std::move(e);
        // A symbolic link to a directory shows the system bit: it is listed
        // but not followed, so the scan stays inside the drive and ends.
        if (!(rec.attr & dos::AttrSystem) && depth < LineColumns) ScanLevel(full, depth + 1);
    }
    return rc == dos::ErrNoMoreFiles || scanFull;
}

bool ScanDrive(char d) {
    d = Upper(d);
    table.Release();
    table.treeCount = 1;
    table.treeDepth = 1;
    table.entries[1] = allocateTreeEntry();
    if (!table.entries[1]) {
        table.treeCount = 0;
        scr::OutOfMemoryBox();
        return false;
    }
    table[1] = std::string(LineColumns, ' ') + d + ":\\";

    const int col = TreeColumn();
    scr::WriteAt(col, 1, scr::colours[9], scr::Centre("Reading Directory", 38));
    window = {col, 2, col + 37, scr::promptRow - 2, 2};
    scanFull = false;
    const bool ok = ScanLevel(std::string(1, d) + ":", 1);
    if (!ok) WindowLine("Incorrect parameter");
    ClearWindow();
    window = {};

    SortTree();
    SetLineChars();
    return ok;
}

// ---- The list file ---------------------------------------------------------

bool ReadListFile(char d) {
    dos::File f;
    if (dos::Open(ListFileName(d), dos::OpenMode::Read, f, dos::NoFollow) != dos::Ok) return false;
    // The work directory may be shared: a list another user left there is
    // no tree of ours, and the drive is read afresh instead.
    dos::FileIdentity id;
    if (dos::Identify(f, id) != dos::Ok || !id.ours) return false;
    table.Release();
    std::string data;
    char buf[4096];
    size_t got = 0;
    // 255 lines of 64 characters and their line ends; more is never used.
    while (data.size() < 64 * 1024 && dos::Read(f, buf, sizeof buf, got) == dos::Ok && got > 0)
        data.append(buf, got);
    f.close();
    // A text file ends at Ctrl-Z; lines end at CR LF, or at a lone LF or CR
    // when an editor of another system wrote the file.
    data = data.substr(0, data.find('\x1A'));
    size_t pos = 0;
    while (pos < data.size() && table.treeCount < MaxEntries) {
        size_t end = data.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = data.size();
        std::string_view line(data.data() + pos, end - pos);
        pos = end;
        if (pos < data.size() && data[pos] == '\r') ++pos;
        if (pos < data.size() && data[pos] == '\n') ++pos;
        if (line.empty()) continue;
        std::unique_ptr<TreeEntry> e = allocateTreeEntry();
        if (!e) {
            scr::OutOfMemoryBox();
            break;
        }
        *e = line;
        table.entries[size_t(++table.treeCount)] = std::move(e);
    }
    return true;
}

int WriteListFile(char d) {
    std::string data;
    for (int i = 1; i <= table.treeCount; ++i) {
        data += table[i].view();
        data += "\r\n";
    }
    // Written whole under a new name beside it (made new and private: never
    // a file or link someone put there), then put in the old one's place,
    // so that a cut list is never shown as the whole tree.
    const std::string name = ListFileName(d);
    const std::string temp = name.substr(0, name.rfind('.')) + ".$$$";
    dos::File f;
    int rc = dos::CreateNew(temp, 0, f, dos::NoFollow | dos::Private);
    if (rc != dos::Ok) return rc;
    dos::FileIdentity id;
    rc = dos::Identify(f, id);
    size_t written = 0;
    if (rc == dos::Ok) rc = dos::Write(f, data.data(), data.size(), written);
    int closed = f.close();
    if (rc == dos::Ok && written < data.size()) rc = dos::ErrWriteFault;
    if (rc == dos::Ok) rc = closed;
    if (rc == dos::Ok) {
        int gone = dos::Delete(name);
        if (gone != dos::Ok && gone != dos::ErrFileNotFound) rc = gone;
    }
    if (rc == dos::Ok) rc = dos::Rename(temp, name);
    if (rc != dos::Ok) (void)dos::DeleteIfSame(temp, id);
    return rc;
}

void InvalidateTree(char driveLetter) {
    scr::ForgetTreeFile(driveLetter);
    MarkTreeOutOfDate(driveLetter);
}

void MarkTreeOutOfDate(char driveLetter) {
    if (table.treeCount > 0 && table[1].size() > size_t(LineColumns) &&
        table[1][LineColumns] == Upper(driveLetter))
        treeStale = 1;
}

} // namespace tree
