// ZMFIND run as a program on drives mapped to a temporary tree.
#include "deldir/program_run.h"
#include "find/find.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <pty.h>
#include <utmp.h>

namespace {

using e2e::Drives;
using e2e::MakeFile;
namespace fs = std::filesystem;

// Every listing, including a stopped one, starts with these two lines.
const std::string Header = " Filename     Size    Date  Time  Drive:Path\n"
                           "------------ ------- ------ ----- ------------------------------\n";

// Splits on '\n'. A final newline adds no empty entry, but an empty line inside the text is kept
// as an empty string.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

class FindRun : public ::testing::Test {
protected:
    Drives drives;

    e2e::Result Find(const std::vector<std::string>& args, const fs::path& cwd) {
        // Runs the zmfind binary with these arguments against this test's mapped drives, from cwd.
        return e2e::Run(drives, "zmfind", args, "", cwd);
    }
};

TEST_F(FindRun, NoArgumentShowsUsage) {
    fs::path c = drives.Map('C');
    e2e::Result r = Find({}, c);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, zmfind::UsageText());
}

// Subdirectories are listed before their parent's own matches; the volume
// label is listed as a file of size 0 in the root.
TEST_F(FindRun, ListsTheWholeDriveDepthFirstWithTheLabel) {
    // The drive is mapped with a volume label taken from the mapping option.
    fs::path c = drives.Map('C', "label = ZMLABEL");
    MakeFile(c / "dos" / "sub" / "a.bat", 5, LocalTime(1993, 6, 1, 10, 0));
    MakeFile(c / "dos" / "README", 120, LocalTime(2001, 12, 31, 23, 59));
    MakeFile(c / "COMMAND.COM", 47845, LocalTime(1991, 4, 9, 5, 0));

    // Started in C:\DOS, yet the whole of C is searched. The 7 lines are 2 header lines, 4 entries
    // (3 files and the label) and the summary line. Dates print as mmddyy, so 1993-06-01 gives
    // 060193 and 2001-12-31 gives 123101.
    e2e::Result r = Find({"*.*"}, c / "dos");
    EXPECT_EQ(r.exitCode, 0);
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 7u) << r.out;
    EXPECT_EQ(lines[0] + "\n" + lines[1] + "\n", Header);
    EXPECT_EQ(lines[2], "A       .BAT       5 060193 10:00 C:\\DOS\\SUB");
    EXPECT_EQ(lines[3], "README           120 123101 23:59 C:\\DOS");
    // The root's two entries: the file and the label, in the drive's order.
    std::vector<std::string> root = {lines[4], lines[5]};
    // The order of the two root entries is the drive's own, so they are sorted before checking.
    std::sort(root.begin(), root.end());
    EXPECT_EQ(root[0], "COMMAND .COM   47845 040991  5:00 C:\\");
    // Only the name, the size and the closing path of the label line are checked.
    EXPECT_EQ(root[1].substr(0, 21), "ZMLABEL            0 ") << root[1];
    EXPECT_EQ(root[1].substr(root[1].size() - 4), " C:\\");
    EXPECT_EQ(lines[6], "Search Complete: 4 files found.");
}

// Hidden and read-only files are listed; a hidden directory and a link to a
// directory are listed as files when they match, and not searched.
TEST_F(FindRun, HiddenReadOnlyAndLinks) {
    fs::path c = drives.Map('C');
    fs::path d = drives.Map('D');
    // Files made without a time all list as 060193 10:00 in the expected lines.
    MakeFile(c / "RO.TXT", 3);
    e2e::MakeReadOnly(c / "RO.TXT");
    MakeFile(c / "HID.TXT", 4);
    e2e::SetDosAttr(c / "HID.TXT", 0x22);
    MakeFile(c / "SECRET.TXT" / "INNER.TXT", 1);
    e2e::SetDosAttr(c / "SECRET.TXT", 0x12);
    MakeFile(c / "real" / "DEEP.TXT", 2);
    fs::create_directory_symlink(c / "real", c / "LINK.TXT");

    // Run from a directory on D, yet the c: prefix searches drive C.
    e2e::Result r = Find({"c:*.txt"}, d);
    EXPECT_EQ(r.exitCode, 0);
    std::string out = r.out;
    EXPECT_EQ(out.substr(0, Header.size()), Header);
    EXPECT_NE(out.find("DEEP    .TXT       2 060193 10:00 C:\\REAL\n"), std::string::npos) << out;
    EXPECT_NE(out.find("RO      .TXT       3 060193 10:00 C:\\\n"), std::string::npos) << out;
    EXPECT_NE(out.find("HID     .TXT       4 060193 10:00 C:\\\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nSECRET  .TXT "), std::string::npos) << out;
    EXPECT_NE(out.find("\nLINK    .TXT "), std::string::npos) << out;
    EXPECT_EQ(out.find("INNER"), std::string::npos) << out;
    // 8 newlines: 2 header lines, 5 entries (DEEP, RO, HID, SECRET, LINK) and the summary line;
    // INNER is absent because its directory is not searched.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 8) << out;
    EXPECT_NE(out.find("Search Complete: 5 files found.\n"), std::string::npos) << out;
}

TEST_F(FindRun, AllFixedDrivesFromCToTheLastSkippingDiskettes) {
    fs::path a = drives.Map('A');
    fs::path c = drives.Map('C');
    fs::path e = drives.Map('E');
    fs::path g = drives.Map('G', "removable = yes");
    MakeFile(a / "A.BAT", 1);
    MakeFile(c / "C.BAT", 2);
    MakeFile(e / "x" / "F.BAT", 3);
    MakeFile(e / "E.BAT", 4);
    MakeFile(e / "E.TXT", 4);
    MakeFile(g / "G.BAT", 5);

    // A bare colon searches fixed drives from C upward. A is below C and G is mapped as removable,
    // so both are skipped, and E.TXT does not match. E:\X is listed before E:\'s own files, as in
    // the depth-first order.
    e2e::Result r = Find({":*.bat"}, a);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, Header + "C       .BAT       2 060193 10:00 C:\\\n"
                              "F       .BAT       3 060193 10:00 E:\\X\n"
                              "E       .BAT       4 060193 10:00 E:\\\n"
                              "Search Complete: 3 files found.\n");
}

TEST_F(FindRun, OneDriveNamedOrCurrent) {
    fs::path a = drives.Map('A');
    fs::path c = drives.Map('C');
    MakeFile(a / "README.DOC", 1);
    MakeFile(c / "README.TXT", 2);
    MakeFile(c / "OTHER.TXT", 2);
    struct Case {
        const char* arg;
        const char* found;
    } cases[] = {
        {"A:README.*", "README  .DOC       1 060193 10:00 A:\\\n"},
        {"README.*", "README  .TXT       2 060193 10:00 C:\\\n"},
        {"readme.t?t", "README  .TXT       2 060193 10:00 C:\\\n"},
        {"NOTHING.*", ""},
        // Not plain 8.3 patterns: DOS cuts the long extension, and an empty
        // pattern finds nothing.
        {"README.TXTX", "README  .TXT       2 060193 10:00 C:\\\n"},
        {"C:", ""},
        {"Q:*.*", ""},
    };
    for (const Case& k : cases) {
        e2e::Result r = Find({k.arg}, c);
        EXPECT_EQ(r.exitCode, 0) << k.arg;
        // The count in the summary is 1 when the case expects a line and 0 otherwise; an unknown
        // drive and an empty pattern still exit with 0.
        int n = *k.found ? 1 : 0;
        EXPECT_EQ(r.out,
                  Header + k.found + "Search Complete: " + std::to_string(n) + " files found.\n")
            << k.arg;
    }
}

// Keys come from the terminal while the listing goes to a file: Esc stops the
// search at once with exit code 1 and no end line; an arrow key does not.
TEST_F(FindRun, EscFromTheTerminalStopsARedirectedSearch) {
    fs::path c = drives.Map('C');
    // 20 directories of 20 files, so a full run ends with "400 files found".
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            MakeFile(c / ("d" + std::to_string(i)) / ("f" + std::to_string(j) + ".txt"), 1);

    struct Case {
        std::string keys;
        int exitCode;
        bool complete;
    } cases[] = {{"\x1b", 1, false}, {"\x1b[A", 0, true}, {"x", 0, true}};
    for (const Case& k : cases) {
        fs::path outFile = drives.base() / "pty-out.txt";
        std::string exe = e2e::BinDir() + "/zmfind";
        // The keys wait in the terminal's input before the program starts,
        // so a quick search cannot finish before they arrive.
        int master = -1, slave = -1;
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(::write(master, k.keys.data(), k.keys.size()),
                  static_cast<ssize_t>(k.keys.size()));
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // In the child, login_tty makes the terminal standard input, output and error, and
        // standard output is then sent to the file, so keys come from the terminal while the
        // listing goes to the file. Exit codes 125–127 mark setup failures, apart from zmfind's
        // own 0 and 1.
        if (pid == 0) {
            ::close(master);
            if (::login_tty(slave) != 0) ::_exit(125);
            int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            if (::chdir(c.c_str()) != 0) ::_exit(126);
            ::setenv("ZMDRIVES", drives.MapFile().c_str(), 1);
            ::execl(exe.c_str(), exe.c_str(), "*.*", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(slave);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(master);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), k.exitCode) << k.keys.size();
        std::string out = e2e::ReadAll(outFile);
        EXPECT_EQ(out.substr(0, Header.size()), Header);
        // No Esc byte read from the terminal may appear in the listing.
        EXPECT_EQ(out.find('\x1b'), std::string::npos);
        // The summary line must appear exactly when the search was not stopped.
        EXPECT_EQ(out.find("Search Complete: 400 files found.\n") != std::string::npos, k.complete)
            << out.size();
    }
}

} // namespace
