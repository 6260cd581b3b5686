// ZMDELDIR: deletes a directory with everything below it after counting it
// and asking for a typed YES. The texts and rules are pure functions here so
// that they can be tested without a drive; RunDeldir does the walk and the
// deleting through the DOS layer.
#pragma once

#include "platform/dos/dos.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace deldir {

// What the scan found. The counters are wide on purpose: a 16-bit count
// wraps to a negative number of files on a large tree.
struct Counts {
    long files = 0;
    long readOnly = 0;
    long hiddenSystem = 0;
    long subdirs = 0;
    int64_t bytes = 0; // a 32-bit total would turn negative beyond 2 GB
};

// One entry found by the scan: its full DOS path and its attribute byte,
// and what the deletion needs to reach it through its open directory: the
// index of its directory's record, its host name and its identity.
struct Record {
    std::string path;
    uint8_t attr = 0;
    uint32_t parent = 0;
    std::string hostName;
    dos::EntryId id;
    bool isDir = false; // a directory of its own (a link to one is not)
};

// The found entries, worked as a stack: the last one recorded is the first
// one deleted, so every file goes before its directory and every directory
// after its subdirectories. An entry keeps only its name and the index of its
// directory's entry (whose entry, recorded before it, is still there when it
// is taken), so 100000 entries take about two megabytes; the full path is
// put together when the entry is taken.
class RecordStack {
public:
    static constexpr uint32_t Top = 0xFFFFFFFF; // "in the named directory"

    // `root` is the named directory's full path (without a final backslash).
    explicit RecordStack(std::string root) : root_(std::move(root)) {}
    // Records an entry of directory `parent` (an index push returned, or
    // Top) under its DOS name and its host name; returns its index. May
    // throw std::bad_alloc.
    uint32_t push(uint32_t parent, std::string_view name, uint8_t attr,
                  std::string_view hostName = {}, dos::EntryId id = {}, bool isDir = false);
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    std::string pathOf(uint32_t index) const;
    // A record still on the stack, by index (path left empty).
    Record at(uint32_t index) const;
    Record pop();
    void drop(); // pop without putting the path together

private:
    struct Item {
        uint32_t nameOffset; // the DOS name, then the host name
        uint32_t parent;
        uint16_t nameLength;
        uint16_t hostLength;
        uint8_t attr;
        bool isDir;
        dos::EntryId id;
    };
    std::string root_;
    std::string names_;
    std::vector<Item> items_;
};

// "million" with bytes div 1000000 when that is above 0, else "thousand"
// with bytes div 1000 when that is above 0, else no word.
struct SizeWord {
    int64_t n = 0;
    std::string_view word;
};
SizeWord SizeWordFor(int64_t bytes);

// A directory the walk goes into: the directory bit, and neither the system
// bit (a symbolic link to a directory shows as directory + system, and must
// never be followed) nor the label bit. Read-only, hidden and archive do not
// stop it, so hidden directories are emptied too.
bool IsWalkable(uint8_t attr);

// Adds one recorded entry to the counters (read-only, hidden or system,
// subdirectory), as recording a path does.
void CountRecord(Counts& counts, uint8_t attr);

std::string UsageText();
std::string IllegalText(std::string_view path);
std::string CheckingText(std::string_view path);
std::string ReportText(std::string_view path, const Counts& counts);
std::string QuestionText();
std::string ProgressText(long files, long subdirs);
std::string_view BreakText();

// The typed answer, after upper-casing, must be YES exactly.
bool AnswerIsYes(std::string_view answer);
std::string UpperCase(std::string_view text);

// The program: arguments as main receives them (argv[0] is the program).
// Exit code 1 for the usage text, a refused directory, memory running out
// and a deletion that did not remove the directory; 0 when it was deleted or
// the user kept it.
int RunDeldir(const std::vector<std::string>& args);

} // namespace deldir
