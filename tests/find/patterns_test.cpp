// ZMFIND's results for a table of patterns on one fixture tree: long names
// with generated aliases, names without an extension, hidden and read-only
// files, a hidden directory, links to a file and to a directory, a
// directory named like a file, and the volume label.
#include "deldir/program_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Every entry gets its own time, one minute apart, in the order made, so
// each listed line tells which entry it is.
fs::path BuildTree(e2e::Drives& drives) {
    fs::path c = drives.Map('C', "label = ZMLABEL");
    // Each call of `file` takes the current minute and then increments it, so COMMAND.COM gets
    // 8:00, readme 8:01 and the last file 8:17; dates show as MMDDYY, here 030594.
    int minute = 0;
    auto file = [&](const fs::path& p, std::size_t size) {
        e2e::MakeFile(c / p, size, LocalTime(1994, 3, 5, 8, minute++));
    };
    file("COMMAND.COM", 100);
    // No extension: the table shows "*", "*." and "F*" selecting only names with an empty
    // extension, so these find README but "A*" finds nothing.
    file("readme", 11);
    // The table lists this 12-byte file as MYREPO~2.PDF and the 13-byte one below as MYREPO~1.PDF,
    // so alias numbers do not follow the order of creation.
    file("My Report.pdf", 12);
    file("My Report 2.pdf", 13);
    // Listed under its alias HIDDEN~1.TXT, which also works as a literal pattern.
    file(".hidden.txt", 14);
    file("HID.TXT", 15);
    // With attribute byte 0x22 HID.TXT is still listed by *.* and *.TXT.
    e2e::SetDosAttr(c / "HID.TXT", 0x22);
    file("RO.TXT", 16);
    e2e::MakeReadOnly(c / "RO.TXT");
    // Files under docs/ are listed with path C:\DOCS and those under docs/sub/ with C:\DOCS\SUB,
    // both ahead of the root's lines.
    file("docs/a.txt", 17);
    file("docs/b.TXT", 18);
    file("docs/notes.doc", 19);
    file("docs/Long file name.txt", 20);
    file("docs/sub/f001.txt", 21);
    file("docs/sub/f002.log", 22);
    file("docs/sub/F100.TXT", 23);
    // Same base as f001.txt but no extension, so "*" and "F*" find it while "F00?.TXT" finds only
    // the .txt file.
    file("docs/sub/f001", 24);
    file("SECRET.TXT/INNER.TXT", 25);
    // SECRET.TXT is a directory; with this byte it is listed by *.*, *.TXT and SECRET.* as a
    // zero-size entry with its own time, yet INNER.TXT, made at 8:15, is in no listing. The
    // directories docs, e and data.txt are never listed themselves.
    e2e::SetDosAttr(c / "SECRET.TXT", 0x12);
    // Its X.TXT is listed under C:\DATA.TXT, but the pattern DATA.TXT finds nothing.
    file("data.txt/x.txt", 26);
    // The name holds non-ASCII bytes; its alias R_SUM_~1.DOC is what *.DO? and the literal pattern
    // match.
    file("r\xC3\xA9sum\xC3\xA9.doc", 27);
    fs::create_directories(c / "e");
    // Listed as LINK .TXT with size 0 and docs/sub's time, while DOCS\SUB's files appear only
    // once, so the search does not go through the link.
    fs::create_directory_symlink(c / "docs" / "sub", c / "LINK.TXT");
    // Listed as FILELINK.TXT with the target's 17 bytes and 8:07, after every other entry of C:\.
    fs::create_symlink(c / "docs" / "a.txt", c / "filelink.txt");
    // Directories show their own time; the label shows the root's.
    for (const char* d : {"docs/sub", "docs", "SECRET.TXT", "data.txt", "e", ""})
        e2e::SetMtime(c / d, LocalTime(1995, 1, 2, 3, 4));
    return c;
}

// One run: the argument is "C:" followed by `pattern`, and `lines` is the whole expected output
// after the header, ending with the count.
struct Case {
    const char* pattern;
    // A directory's lines come after those of its subdirectories (DOCS\SUB, DOCS, DATA.TXT, then
    // C:\), and within one directory they follow the order the entries were made.
    const char* lines; // what follows the header
};

// What the program listed for each pattern when this table was made.
constexpr Case Cases[] = {
    {"*.*", "F001    .TXT      21 030594  8:11 C:\\DOCS\\SUB\n"
            "F002    .LOG      22 030594  8:12 C:\\DOCS\\SUB\n"
            "F100    .TXT      23 030594  8:13 C:\\DOCS\\SUB\n"
            "F001              24 030594  8:14 C:\\DOCS\\SUB\n"
            "A       .TXT      17 030594  8:07 C:\\DOCS\n"
            "B       .TXT      18 030594  8:08 C:\\DOCS\n"
            "NOTES   .DOC      19 030594  8:09 C:\\DOCS\n"
            "LONGFI~1.TXT      20 030594  8:10 C:\\DOCS\n"
            "X       .TXT      26 030594  8:16 C:\\DATA.TXT\n"
            "ZMLABEL            0 010295  3:04 C:\\\n"
            "COMMAND .COM     100 030594  8:00 C:\\\n"
            "README            11 030594  8:01 C:\\\n"
            "MYREPO~2.PDF      12 030594  8:02 C:\\\n"
            "MYREPO~1.PDF      13 030594  8:03 C:\\\n"
            "HIDDEN~1.TXT      14 030594  8:04 C:\\\n"
            "HID     .TXT      15 030594  8:05 C:\\\n"
            "RO      .TXT      16 030594  8:06 C:\\\n"
            "SECRET  .TXT       0 010295  3:04 C:\\\n"
            "R_SUM_~1.DOC      27 030594  8:17 C:\\\n"
            "LINK    .TXT       0 010295  3:04 C:\\\n"
            "FILELINK.TXT      17 030594  8:07 C:\\\n"
            "Search Complete: 21 files found.\n"},
    {"*.TXT", "F001    .TXT      21 030594  8:11 C:\\DOCS\\SUB\n"
              "F100    .TXT      23 030594  8:13 C:\\DOCS\\SUB\n"
              "A       .TXT      17 030594  8:07 C:\\DOCS\n"
              "B       .TXT      18 030594  8:08 C:\\DOCS\n"
              "LONGFI~1.TXT      20 030594  8:10 C:\\DOCS\n"
              "X       .TXT      26 030594  8:16 C:\\DATA.TXT\n"
              "HIDDEN~1.TXT      14 030594  8:04 C:\\\n"
              "HID     .TXT      15 030594  8:05 C:\\\n"
              "RO      .TXT      16 030594  8:06 C:\\\n"
              "SECRET  .TXT       0 010295  3:04 C:\\\n"
              "LINK    .TXT       0 010295  3:04 C:\\\n"
              "FILELINK.TXT      17 030594  8:07 C:\\\n"
              "Search Complete: 12 files found.\n"},
    {"F00?.TXT", "F001    .TXT      21 030594  8:11 C:\\DOCS\\SUB\n"
                 "Search Complete: 1 files found.\n"},
    {"F???.*", "F001    .TXT      21 030594  8:11 C:\\DOCS\\SUB\n"
               "F002    .LOG      22 030594  8:12 C:\\DOCS\\SUB\n"
               "F100    .TXT      23 030594  8:13 C:\\DOCS\\SUB\n"
               "F001              24 030594  8:14 C:\\DOCS\\SUB\n"
               "Search Complete: 4 files found.\n"},
    {"*", "F001              24 030594  8:14 C:\\DOCS\\SUB\n"
          "ZMLABEL            0 010295  3:04 C:\\\n"
          "README            11 030594  8:01 C:\\\n"
          "Search Complete: 3 files found.\n"},
    {"*.", "F001              24 030594  8:14 C:\\DOCS\\SUB\n"
           "ZMLABEL            0 010295  3:04 C:\\\n"
           "README            11 030594  8:01 C:\\\n"
           "Search Complete: 3 files found.\n"},
    {"?", "Search Complete: 0 files found.\n"},
    {"????????.???", "F001    .TXT      21 030594  8:11 C:\\DOCS\\SUB\n"
                     "F002    .LOG      22 030594  8:12 C:\\DOCS\\SUB\n"
                     "F100    .TXT      23 030594  8:13 C:\\DOCS\\SUB\n"
                     "F001              24 030594  8:14 C:\\DOCS\\SUB\n"
                     "A       .TXT      17 030594  8:07 C:\\DOCS\n"
                     "B       .TXT      18 030594  8:08 C:\\DOCS\n"
                     "NOTES   .DOC      19 030594  8:09 C:\\DOCS\n"
                     "LONGFI~1.TXT      20 030594  8:10 C:\\DOCS\n"
                     "X       .TXT      26 030594  8:16 C:\\DATA.TXT\n"
                     "ZMLABEL            0 010295  3:04 C:\\\n"
                     "COMMAND .COM     100 030594  8:00 C:\\\n"
                     "README            11 030594  8:01 C:\\\n"
                     "MYREPO~2.PDF      12 030594  8:02 C:\\\n"
                     "MYREPO~1.PDF      13 030594  8:03 C:\\\n"
                     "HIDDEN~1.TXT      14 030594  8:04 C:\\\n"
                     "HID     .TXT      15 030594  8:05 C:\\\n"
                     "RO      .TXT      16 030594  8:06 C:\\\n"
                     "SECRET  .TXT       0 010295  3:04 C:\\\n"
                     "R_SUM_~1.DOC      27 030594  8:17 C:\\\n"
                     "LINK    .TXT       0 010295  3:04 C:\\\n"
                     "FILELINK.TXT      17 030594  8:07 C:\\\n"
                     "Search Complete: 21 files found.\n"},
    {"README", "README            11 030594  8:01 C:\\\n"
               "Search Complete: 1 files found.\n"},
    {"MYREPO~1.PDF", "MYREPO~1.PDF      13 030594  8:03 C:\\\n"
                     "Search Complete: 1 files found.\n"},
    {"ZMLABEL", "ZMLABEL            0 010295  3:04 C:\\\n"
                "Search Complete: 1 files found.\n"},
    {"*.DO?", "NOTES   .DOC      19 030594  8:09 C:\\DOCS\n"
              "R_SUM_~1.DOC      27 030594  8:17 C:\\\n"
              "Search Complete: 2 files found.\n"},
    {"A*", "Search Complete: 0 files found.\n"},
    {"LONGFI~1.TXT", "LONGFI~1.TXT      20 030594  8:10 C:\\DOCS\n"
                     "Search Complete: 1 files found.\n"},
    {"HIDDEN~1.TXT", "HIDDEN~1.TXT      14 030594  8:04 C:\\\n"
                     "Search Complete: 1 files found.\n"},
    {"DATA.TXT", "Search Complete: 0 files found.\n"},
    {"SECRET.*", "SECRET  .TXT       0 010295  3:04 C:\\\n"
                 "Search Complete: 1 files found.\n"},
    {"LINK.TXT", "LINK    .TXT       0 010295  3:04 C:\\\n"
                 "Search Complete: 1 files found.\n"},
    {"R_SUM_~1.DOC", "R_SUM_~1.DOC      27 030594  8:17 C:\\\n"
                     "Search Complete: 1 files found.\n"},
    {"F*", "F001              24 030594  8:14 C:\\DOCS\\SUB\n"
           "Search Complete: 1 files found.\n"},
    {"*.PDF", "MYREPO~2.PDF      12 030594  8:02 C:\\\n"
              "MYREPO~1.PDF      13 030594  8:03 C:\\\n"
              "Search Complete: 2 files found.\n"},
    {"SUB\\*.TXT", "F001    .TXT      21 030594  8:11 C:\\DOCS\n"
                   "F100    .TXT      23 030594  8:13 C:\\DOCS\n"
                   "Search Complete: 2 files found.\n"},
    {"DOCS\\*.*", "A       .TXT      17 030594  8:07 C:\\\n"
                  "B       .TXT      18 030594  8:08 C:\\\n"
                  "NOTES   .DOC      19 030594  8:09 C:\\\n"
                  "LONGFI~1.TXT      20 030594  8:10 C:\\\n"
                  "Search Complete: 4 files found.\n"},
    {"COMMAND.COMX", "COMMAND .COM     100 030594  8:00 C:\\\n"
                     "Search Complete: 1 files found.\n"},
    {"F001.TXTX", "F001    .TXT      21 030594  8:11 C:\\DOCS\\SUB\n"
                  "Search Complete: 1 files found.\n"},
};

} // namespace

TEST(FindPatterns, EachPatternListsWhatItAlwaysListed) {
    e2e::Drives drives;
    const fs::path c = BuildTree(drives);
    for (const Case& k : Cases) {
        // A directory in the pattern changes the path column: SUB\*.TXT shows DOCS\SUB's F001.TXT
        // with C:\DOCS, and DOCS\*.* shows A.TXT with C:\.
        e2e::Result r = e2e::Run(drives, "zmfind", {std::string("C:") + k.pattern}, "", c);
        // Exit code 0 also when nothing is found, as for ?, A* and DATA.TXT.
        EXPECT_EQ(r.exitCode, 0) << k.pattern;
        const std::string header = " Filename     Size    Date  Time  Drive:Path\n"
                                   "------------ ------- ------ ----- "
                                   "------------------------------\n";
        // ASSERT, since with a wrong header the cut at header.size() would misplace every line;
        // the whole output is printed.
        ASSERT_EQ(r.out.substr(0, header.size()), header) << r.out;
        EXPECT_EQ(r.out.substr(header.size()), k.lines) << "pattern " << k.pattern;
    }
}
