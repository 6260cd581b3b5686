// Filling a pane from a directory: the label, the directory pass, the file
// pass with the mask and the capacity, the totals and the free space; and
// the re-read of the other side after a file operation.
#include "panes/panes.h"
#include "screen/screen.h"

namespace panes {

namespace {

std::string LabelOf(char drive) {
    std::string label;
    if (dos::GetLabel(drive, label) != dos::Ok) return "<NONE>";
    while (!label.empty() && label.back() == ' ')
        label.pop_back();
    return label;
}

// A pattern of 8.3 form whose wildcards stand in for name characters.
bool PlainPattern(std::string_view pattern) {
    std::string probe(pattern);
    for (char& c : probe)
        if (c == '?' || c == '*') c = 'X';
    return dos::ValidShortName(probe);
}

} // namespace

bool ChangeDirectory(std::string_view path) {
    // "C:\" must keep its backslash: without it DOS would take the drive's
    // current directory instead of its root.
    if (path.size() > 3 && path.back() == '\\') path.remove_suffix(1);
    return dos::ChangeDir(path, true) == dos::Ok;
}

void ReadVolumeLabel(char drive) {
    ActivePane().label = LabelOf(drive);
}

void AddEntry(int side, const dos::SearchRec& rec) {
    Pane& p = pane[side];
    if (rec.name == ".") return;
    // More subdirectories than slots: the rest are left out.
    if (p.count >= SlotCount) return;
    std::unique_ptr<FileEntry> e = allocateEntry();
    if (!e) {
        scr::OutOfMemoryBox();
        return;
    }
    BuildEntry(rec, *e);
    if (view.noviceMode && (rec.attr & (dos::AttrReadOnly | dos::AttrHidden | dos::AttrSystem)))
        return;
    p.entries[++p.count] = std::move(e);
}

void ReadPane(char drive, int side) {
    Pane& p = pane[side];
    p.Release();
    ++p.reads;
    scr::WriteAt(1, scr::promptRow, scr::colours[1], scr::Centre("Reading files...", 80));

    std::string current;
    if (dos::GetCurrentDir(drive, current) == dos::Ok) p.path = current;
    p.label = LabelOf(drive);

    const std::string prefix = std::string(1, drive) + ":";
    std::string_view mask = view.fileMask.empty() ? std::string_view("*.*") : view.fileMask.view();
    // One search serves both passes when the mask is a plain 8.3 pattern:
    // it is then matched here exactly as DOS would match it, and a big
    // directory is looked at once. The files wait until the directories
    // are in.
    const bool onePass = PlainPattern(mask);
    std::vector<dos::SearchRec> files;
    dos::SearchRec rec;
    for (int rc = dos::FindFirst(prefix + "*.*", 0x17, rec); rc == dos::Ok;
         rc = dos::FindNext(rec)) {
        if (rec.attr & dos::AttrDirectory)
            AddEntry(side, rec);
        else if (onePass && dos::WildcardMatch(mask, rec.name))
            files.push_back({rec.name, rec.attr, rec.time, rec.date, rec.size, nullptr});
    }

    // Even unsorted, the directories are shown in name order.
    if (view.sortKey == Unsorted) {
        view.sortKey = ByName;
        SortPane(side, 1, p.count);
        view.sortKey = Unsorted;
    }
    DrawPaneHeader(side);

    // 64 bits: a directory of large files would wrap a 32-bit byte total.
    int64_t bytes = 0;
    auto addFile = [&](const dos::SearchRec& f) {
        if (p.count < MaxShown) AddEntry(side, f);
        bytes += f.size;
    };
    if (onePass) {
        for (const dos::SearchRec& f : files)
            addFile(f);
    } else {
        for (int rc = dos::FindFirst(prefix + std::string(mask), 0x07, rec); rc == dos::Ok;
             rc = dos::FindNext(rec))
            addFile(rec);
    }
    p.totalK = static_cast<int32_t>(bytes / 1000);

    int64_t freeBytes = 0;
    p.freeK = dos::FreeSpace(drive, freeBytes) == dos::Ok && freeBytes > 0
                  ? static_cast<int32_t>(freeBytes / 1000)
                  : 0;

    if (view.sortKey != Unsorted) SortPane(side, 1, p.count);
    p.cursor = 1;
    p.tagCount = 0;
    UpdateTagTotals(side);
}

void RereadOtherSide() {
    const int saved = view.activeSide;
    const int side = OtherSide();
    view.activeSide = static_cast<int16_t>(side);
    Pane& p = pane[side];
    if (p.path.empty() || dos::ChangeDir(p.path.view(), true) != dos::Ok) {
        view.activeSide = static_cast<int16_t>(saved);
        return;
    }
    std::string name, ext;
    if (p.cursor >= 1 && p.cursor <= p.count) {
        name = p[p.cursor].name.str();
        ext = p[p.cursor].ext.str();
    }
    ReadPane(p.path[0], side);
    LocateEntry(name, ext, false);
    view.activeSide = static_cast<int16_t>(saved);
}

} // namespace panes
