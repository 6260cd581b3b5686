// ZMDELDIR's texts, counts and the "over N million / thousand" rule.
#include "deldir/deldir.h"

#include <gtest/gtest.h>

namespace {

using deldir::Counts;

// Each side of both thresholds is checked. From 1,000,000 bytes up, n is the whole millions, so
// 1500000 gives 1. From 1000 up, n is the whole thousands, so 999999 gives 999. Below 1000, n is 0
// and the word is empty. 5000000000 needs int64_t and gives 5000.
TEST(SizeWord, MillionThenThousandThenNothing) {
    struct Case {
        int64_t bytes;
        int64_t n;
        const char* word;
    } cases[] = {
        {1500000, 1, "million"},
        {999999, 999, "thousand"},
        {1000000, 1, "million"},
        {2500, 2, "thousand"},
        {1000, 1, "thousand"},
        {999, 0, ""},
        {0, 0, ""},
        {5000000000LL, 5000, "million"},
    };
    for (const Case& c : cases) {
        deldir::SizeWord w = deldir::SizeWordFor(c.bytes);
        EXPECT_EQ(w.n, c.n) << c.bytes;
        EXPECT_EQ(w.word, c.word) << c.bytes;
    }
}

// With no read-only, hidden or system files, the file line ends in "files " with its trailing
// space and no parenthesis. Each count is right-aligned in eight columns, and 999 bytes adds no
// "over" clause.
TEST(Report, PlainFilesEndTheFileLineAfterFiles) {
    Counts c;
    c.files = 3;
    c.subdirs = 1;
    c.bytes = 999;
    EXPECT_EQ(deldir::ReportText("C:\\JUNK", c), "Directory \"C:\\JUNK\" has:\n"
                                                 "       3 files \n"
                                                 "       1 subdirectories\n"
                                                 "     999 bytes\n\n");
}

// Both special counts share one parenthesis after the file count. 1500000 bytes adds "(over 1
// million)", taken from SizeWordFor.
TEST(Report, SpecialFilesAndOverMillion) {
    Counts c;
    c.files = 12;
    c.readOnly = 2;
    c.hiddenSystem = 1;
    c.subdirs = 0;
    c.bytes = 1500000;
    EXPECT_EQ(deldir::ReportText("D:\\A", c), "Directory \"D:\\A\" has:\n"
                                              "      12 files (2 read-only, 1 hidden or system)\n"
                                              "       0 subdirectories\n"
                                              " 1500000 bytes (over 1 million)\n\n");
}

// Counts wider than eight columns print whole: 3000000000 takes ten columns and pushes the line
// right instead of being cut.
TEST(Report, LargeTreeCountsDoNotWrap) {
    Counts c;
    c.files = 100000;
    c.subdirs = 40000;
    c.bytes = 3000000000LL;
    std::string r = deldir::ReportText("C:\\BIG", c);
    EXPECT_NE(r.find("  100000 files \n"), std::string::npos) << r;
    EXPECT_NE(r.find("   40000 subdirectories\n"), std::string::npos) << r;
    EXPECT_NE(r.find("3000000000 bytes (over 3000 million)\n\n"), std::string::npos) << r;
}

// Each count gets a space and three columns, so 1234 widens its field. The line ends in a carriage
// return so that the next progress line overwrites it.
TEST(Progress, ThreeColumnsAndReturn) {
    EXPECT_EQ(deldir::ProgressText(7, 0), "Files:   7  Directories:   0\r");
    EXPECT_EQ(deldir::ProgressText(1234, 12), "Files: 1234  Directories:  12\r");
}

// Only those three letters match, in any case; nothing is trimmed, so an added space or a lone "Y"
// means no.
TEST(Answer, OnlyYesInAnyCase) {
    struct Case {
        const char* text;
        bool yes;
    } cases[] = {{"YES", true}, {"yes", true},   {"Yes", true},   {"", false},
                 {"Y", false},  {"YES ", false}, {" YES", false}, {"YESS", false}};
    for (const Case& c : cases)
        EXPECT_EQ(deldir::AnswerIsYes(c.text), c.yes) << c.text;
}

// Per the DOS attribute bits, the directory bit 0x10 alone or with read-only, hidden or archive is
// entered. With system (0x04) or volume (0x08) it is not, and neither is any entry without 0x10.
TEST(Walk, OnlyPlainHiddenReadOnlyOrArchiveDirectoriesAreEntered) {
    struct Case {
        uint8_t attr;
        bool walk;
    } cases[] = {{0x10, true},  {0x11, true},  {0x12, true},  {0x30, true},  {0x14, false},
                 {0x16, false}, {0x18, false}, {0x20, false}, {0x00, false}, {0x04, false}};
    for (const Case& c : cases)
        EXPECT_EQ(deldir::IsWalkable(c.attr), c.walk) << int(c.attr);
}

// 0x06 has both hidden and system yet adds only one to hiddenSystem. 0x13 counts as read-only,
// hidden and a subdirectory at once. The result is readOnly 2, hiddenSystem 2, subdirs 1, and
// archive-only 0x20 counts nothing.
TEST(Counting, RecordingCountsReadOnlyHiddenSystemAndDirectories) {
    Counts c;
    deldir::CountRecord(c, 0x01);
    deldir::CountRecord(c, 0x06);
    deldir::CountRecord(c, 0x13);
    deldir::CountRecord(c, 0x20);
    EXPECT_EQ(c.readOnly, 2);
    EXPECT_EQ(c.hiddenSystem, 2);
    EXPECT_EQ(c.subdirs, 1);
}

// push returns an index that later pushes use as their parent. pop builds the full path by joining
// names up to the constructor's root. Records leave in reverse push order, so A and B come off
// after everything pushed below them.
TEST(Records, LastRecordedComesFirstWithItsFullPath) {
    deldir::RecordStack s("C:\\J");
    uint32_t a = s.push(deldir::RecordStack::Top, "A", 0x10);
    uint32_t b = s.push(a, "B", 0x12);
    s.push(b, "F.TXT", 0x20);
    s.push(deldir::RecordStack::Top, "G", 0x01);
    ASSERT_EQ(s.size(), 4u);
    deldir::Record r = s.pop();
    EXPECT_EQ(r.path, "C:\\J\\G");
    EXPECT_EQ(r.attr, 0x01);
    r = s.pop();
    EXPECT_EQ(r.path, "C:\\J\\A\\B\\F.TXT");
    EXPECT_EQ(r.attr, 0x20);
    s.push(a, "C", 0x10);
    EXPECT_EQ(s.pop().path, "C:\\J\\A\\C");
    EXPECT_EQ(s.pop().path, "C:\\J\\A\\B");
    EXPECT_EQ(s.pop().path, "C:\\J\\A");
    EXPECT_TRUE(s.empty());
}

TEST(Usage, Lines) {
    std::string u = deldir::UsageText();
    // The title line is 48 characters, so 50 take in the blank line after it.
    EXPECT_EQ(u.substr(0, 50), "ZMDELDIR - \"Delete Directory\" utility for ZELMAR\n\n");
    EXPECT_NE(u.find("\n Syntax:  ZMDELDIR  <full directory path>\n\nExample:  ZMDELDIR  "
                     "C:\\JUNK\n\n"),
              std::string::npos);
}

} // namespace
