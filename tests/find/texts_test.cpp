// ZMFIND's listing lines, argument forms and texts.
#include "find/find.h"

#include <gtest/gtest.h>

namespace {

// DOS file date: years since 1980 from bit 9, month from bit 5, day in the low bits; Date(1991, 4,
// 9) is (11<<9)|(4<<5)|9 = 5769.
uint16_t Date(int y, int m, int d) {
    return static_cast<uint16_t>(((y - 1980) << 9) | (m << 5) | d);
}
// Seconds are halved: Time(23, 59, 58) is (23<<11)|(59<<5)|29 = 49021, listed as 23:59 because the
// line shows no seconds.
uint16_t Time(int h, int m, int s) {
    return static_cast<uint16_t>((h << 11) | (m << 5) | (s / 2));
}

TEST(FoundLine, Columns) {
    struct Case {
        const char* name;
        int32_t size;
        uint16_t date, time;
        const char* dir;
        const char* line;
    } cases[] = {
        {"COMMAND.COM", 47845, Date(1991, 4, 9), Time(5, 0, 0), "C:\\",
         "COMMAND .COM   47845 040991  5:00 C:\\\n"},
        {"README", 0, Date(2001, 12, 31), Time(23, 59, 58), "D:\\DOCS\\OLD",
         "README             0 123101 23:59 D:\\DOCS\\OLD\n"},
        {"NEW.TXT", 7, Date(2026, 12, 12), Time(14, 30, 0), "C:\\",
         "NEW     .TXT       7 121226 14:30 C:\\\n"},
        {"A.B", 12345678, Date(1980, 1, 1), Time(0, 0, 0), "C:\\X",
         "A       .B   12345678 010180  0:00 C:\\X\n"},
        {"WORK DISK", 0, Date(1993, 6, 5), Time(10, 7, 0), "C:\\",
         "WORK DISK           0 060593 10:07 C:\\\n"},
    };
    // The year shows in two digits and the hour without a leading zero; A.B's 8-digit size is one
    // wider than the column and pushes the rest of its line right.
    for (const Case& c : cases)
        EXPECT_EQ(zmfind::FoundLine(c.name, c.size, c.date, c.time, c.dir), c.line) << c.name;
}

// 'D' is used when the argument names no drive; a leading ':' means all fixed drives, whose drive
// goes unchecked.
TEST(Argument, Forms) {
    struct Case {
        const char* arg;
        bool all;
        char drive;
        const char* pattern;
    } cases[] = {
        {":*.BAT", true, 0, "*.BAT"},         {"C:*.COM", false, 'C', "*.COM"},
        {"*.*", false, 'D', "*.*"},           {"A:README.*", false, 'A', "README.*"},
        {"README.*", false, 'D', "README.*"}, {"X", false, 'D', "X"},
    };
    for (const Case& c : cases) {
        zmfind::Request r = zmfind::ParseArgument(c.arg, 'D');
        EXPECT_EQ(r.allFixed, c.all) << c.arg;
        if (!c.all) {
            EXPECT_EQ(r.drive, c.drive) << c.arg;
        }
        EXPECT_EQ(r.pattern, c.pattern) << c.arg;
    }
}

// The trailing backslash is dropped except at a root.
TEST(ShownDirectory, RootKeepsItsBackslash) {
    EXPECT_EQ(zmfind::ShownDirectory("C:\\"), "C:\\");
    EXPECT_EQ(zmfind::ShownDirectory("C:\\DOS\\"), "C:\\DOS");
    EXPECT_EQ(zmfind::ShownDirectory("C:\\A\\B\\"), "C:\\A\\B");
}

TEST(Texts, HeaderEndAndUsage) {
    EXPECT_EQ(zmfind::HeaderText(),
              " Filename     Size    Date  Time  Drive:Path\n"
              "------------ ------- ------ ----- ------------------------------\n");
    EXPECT_EQ(zmfind::EndText(40000), "Search Complete: 40000 files found.\n");
    std::string u = zmfind::UsageText();
    // 36 characters: the title line and the blank line after it.
    EXPECT_EQ(u.substr(0, 36), "ZMFIND - \"Find\" utility for ZELMAR\n\n");
    EXPECT_NE(u.find("\n  ZMFIND :*.BAT  - finds all 'BAT' files on all fixed drives.\n\n"),
              std::string::npos);
}

} // namespace
