// ZMDELDIR's texts and counting rules: pure functions, no drive needed.
#include "deldir/deldir.h"

#include <cinttypes>
#include <cstdio>

namespace deldir {

namespace {
// Formats into a 160-byte buffer: an encoding error gives an empty string, and output that would
// be longer keeps only the first 159 characters, because snprintf reports the untruncated length
// but writes a terminating NUL.
std::string Format(const char* fmt, auto... values) {
    char buf[160];
    int n = std::snprintf(buf, sizeof buf, fmt, values...);
    return std::string(buf, n < 0                                      ? 0
                            : static_cast<std::size_t>(n) < sizeof buf ? n
                                                                       : sizeof buf - 1);
}
} // namespace

uint32_t RecordStack::push(uint32_t parent, std::string_view name, uint8_t attr,
                           std::string_view hostName, dos::EntryId id, bool isDir) {
    // Without a host name, the DOS name also serves as the host name, so at() always has a name to
    // reach the entry by.
    if (hostName.empty()) hostName = name;
    // Both names go at the end of names_, DOS name first, so the offset is names_'s current size:
    // with 2 bytes held, pushing "X.TXT" and "x.txt" gives offset 2, lengths 5 and 5, and 12 bytes
    // held.
    items_.push_back({static_cast<uint32_t>(names_.size()), parent,
                      static_cast<uint16_t>(name.size()), static_cast<uint16_t>(hostName.size()),
                      attr, isDir, id});
    names_.append(name);
    names_.append(hostName);
    return static_cast<uint32_t>(items_.size() - 1);
}

// The host name starts right after the DOS name.
Record RecordStack::at(uint32_t index) const {
    const Item& i = items_[index];
    return {{},   i.attr, i.parent, names_.substr(i.nameOffset + i.nameLength, i.hostLength),
            i.id, i.isDir};
}

// Follows parent indexes up to Top, then appends the names from the top down: with root "C:\JUNK",
// item 3 "B" whose parent 1 is "A" gives "C:\JUNK\A\B"; this needs every ancestor still on the
// stack, which holds because parents are pushed before their entries.
std::string RecordStack::pathOf(uint32_t index) const {
    std::vector<uint32_t> chain;
    for (uint32_t i = index; i != Top; i = items_[i].parent)
        chain.push_back(i);
    std::string path = root_;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        path += '\\';
        path.append(names_, items_[*it].nameOffset, items_[*it].nameLength);
    }
    return path;
}

Record RecordStack::pop() {
    uint32_t last = static_cast<uint32_t>(items_.size() - 1);
    Record r = at(last);
    r.path = pathOf(last);
    drop();
    return r;
}

// The last item's names are the last bytes appended, so cutting names_ back to its offset frees
// both; the stack must not be empty.
void RecordStack::drop() {
    names_.resize(items_.back().nameOffset);
    items_.pop_back();
}

// 2500000 gives 2 "million", 45000 gives 45 "thousand", and 999 or less gives no word.
SizeWord SizeWordFor(int64_t bytes) {
    if (bytes / 1000000 > 0) return {bytes / 1000000, "million"};
    if (bytes / 1000 > 0) return {bytes / 1000, "thousand"};
    return {0, {}};
}

bool IsWalkable(uint8_t attr) {
    return (attr & 0x10) != 0 && (attr & (0x04 | 0x08)) == 0;
}

// An entry both hidden and system counts once, and directories are counted here, so the scan's
// subdirectory total comes only from this.
void CountRecord(Counts& counts, uint8_t attr) {
    if (attr & 0x01) ++counts.readOnly;
    if (attr & (0x02 | 0x04)) ++counts.hiddenSystem;
    if (attr & 0x10) ++counts.subdirs;
}

std::string UsageText() {
    return "ZMDELDIR - \"Delete Directory\" utility for ZELMAR\n"
           "\n"
           "ZMDELDIR will delete a directory, including all files and subdirectories.\n"
           "All files means ALL files, including read-only, hidden and system!\n"
           "NOTE: the root directory may not be deleted.\n"
           "\n"
           " Syntax:  ZMDELDIR  <full directory path>\n"
           "\n"
           "Example:  ZMDELDIR  C:\\JUNK\n"
           "\n";
}

std::string IllegalText(std::string_view path) {
    return "Illegal directory: " + std::string(path) + "\n\n";
}

std::string CheckingText(std::string_view path) {
    return "Checking directory \"" + std::string(path) + "\"...";
}

std::string ReportText(std::string_view path, const Counts& c) {
    std::string s = "Directory \"" + std::string(path) + "\" has:\n";
    s += Format("%8ld files ", c.files);
    if (c.readOnly != 0 || c.hiddenSystem != 0)
        s += Format("(%ld read-only, %ld hidden or system)\n", c.readOnly, c.hiddenSystem);
    else
        s += "\n";
    s += Format("%8ld subdirectories\n", c.subdirs);
    s += Format("%8" PRId64 " bytes", c.bytes);
    SizeWord w = SizeWordFor(c.bytes);
    if (!w.word.empty())
        s += Format(" (over %" PRId64 " %s)\n\n", w.n, std::string(w.word).c_str());
    else
        s += "\n\n";
    return s;
}

std::string QuestionText() {
    return "Enter \"YES\" if you're ABSOLUTELY SURE you want to delete this directory...\n\n"
           "Are you sure? ";
}

std::string ProgressText(long files, long subdirs) {
    return Format("Files: %3ld  Directories: %3ld\r", files, subdirs);
}

std::string_view BreakText() {
    return "Directory deletion in progress... continuing.\n";
}

// Only ASCII a to z change, whatever the locale.
std::string UpperCase(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// "yes" passes; "YES " with a trailing space or "Y" does not.
bool AnswerIsYes(std::string_view answer) {
    return UpperCase(answer) == "YES";
}

} // namespace deldir
