// Command-line rules of the archive commands: the family chosen, the
// prefixes, the directory texts, the zoom listing's place, the batches.
#include <gtest/gtest.h>

#include "archive/archive.h"

using namespace archive;

// Each row gives the altarc setting, the extension, the key and the expected kind. The lowercase
// "zip" row with key 13 expects kind 3, so the extension test does not depend on letter case.
TEST(ChooseKind, ExtensionAndKeyRulesInOrder) {
    struct Case {
        int altarc;
        std::string ext;
        uint8_t key;
        int kind;
    } cases[] = {
        {7, "ARC", KeyCtrlA, 7},
        {0, "TXT", KeyCtrlA, 0},
        {2, "ZIP", KeyCtrlA, 3},
        {7, "TXT", KeyCtrlZ, 3},
        {7, "PAK", KeyCtrlA, 4},
        {7, "LZH", KeyCtrlA, 5},
        // The LHA key test comes after the ZIP extension test; ARJ wins over Ctrl-Z.
        {7, "ZIP", KeyCtrlL, 5},
        {7, "ARJ", KeyCtrlZ, 6},
        {1, "TXT", KeyCtrlJ, 6},
        {4, "PAK", KeyCtrlZ, 4},
        {7, "zip", 13, 3},
    };
    // The key is streamed as int so a failure shows its number rather than a control character.
    for (const Case& c : cases)
        EXPECT_EQ(ChooseKind(c.altarc, c.ext, c.key), c.kind) << c.ext << " " << int(c.key);
}

// Trailing spaces are part of each expected value, so any change in padding fails.
TEST(Prefixes, AreWrittenExactly) {
    EXPECT_EQ(Prefix(KindArcx, Op::Extract, false), "ARCE     ");
    EXPECT_EQ(Prefix(KindPkzip, Op::Test, false), "PKUNZIP -T ");
    // The flag chooses between the LHA and LHARC spellings for the same kind.
    EXPECT_EQ(Prefix(KindLha, Op::View, true), "LHA L ");
    EXPECT_EQ(Prefix(KindLha, Op::View, false), "LHARC L  ");
    EXPECT_EQ(Prefix(KindArj, Op::Scan, false), "ARJ L ");
    EXPECT_EQ(Prefix(KindSeaArc, Op::Extract, false), "ARC X  ");
    EXPECT_EQ(ZoomPrefix(KindPkzip, ZoomOp::List, false), "PKUNZIP  -c ");
    EXPECT_EQ(ZoomPrefix(KindPkzip, ZoomOp::Delete, false), "PKZIP -d ");
    EXPECT_EQ(ZoomPrefix(KindLha, ZoomOp::Extract, false), "LHARC E ");
    EXPECT_EQ(MenuLabel(KindLha, false), "Ornuk LHARC:");
    EXPECT_EQ(MenuLabel(KindArj, false), "Vesk ARJ:");
    EXPECT_EQ(FilenameLabel(KindSeaArc), "ARC Filename: ");
    EXPECT_EQ(CommandLineLabel(KindLha), "LHA command line: ");
}

TEST(DirectoryText, DisketteRootsDropTheBackslash) {
    EXPECT_EQ(DirectoryText("A:\\"), "A:");
    EXPECT_EQ(DirectoryText("B:\\"), "B:");
    EXPECT_EQ(DirectoryText("C:\\"), "C:\\");
    EXPECT_EQ(DirectoryText("A:\\X"), "A:\\X\\");
    EXPECT_EQ(DirectoryText("C:\\WORK"), "C:\\WORK\\");
}

// The destination form depends on the family: SeaArc appends "\*.*", Lha a bare backslash, and
// Pkzip nothing. A root gives "C:\*.*", with no doubled backslash.
TEST(ExtractAllDestination, ByFamilyAndExtension) {
    EXPECT_EQ(ExtractAllDestination(KindSeaArc, "ARC", "C:\\WORK"), "C:\\WORK\\*.*");
    EXPECT_EQ(ExtractAllDestination(KindLha, "LZH", "C:\\WORK"), "C:\\WORK\\");
    EXPECT_EQ(ExtractAllDestination(KindPkzip, "ZIP", "C:\\WORK"), "C:\\WORK");
    EXPECT_EQ(ExtractAllDestination(KindSeaArc, "ARC", "C:\\"), "C:\\*.*");
}

TEST(TempListingName, WorkDirectoryOrStartDrive) {
    EXPECT_EQ(TempListingName("D:", "C:\\"), "D:ZMTEMP.XXX");
    EXPECT_EQ(TempListingName("D:\\ZM", "C:\\"), "D:\\ZM\\ZMTEMP.XXX");
    EXPECT_EQ(TempListingName("D:\\", "C:\\"), "D:\\ZMTEMP.XXX");
    // A long work directory keeps the whole name: a cut one could name a
    // user's file, which the zoom deletes after reading.
    EXPECT_EQ(TempListingName("D:\\DATA\\PROJECTS", "C:\\"), "D:\\DATA\\PROJECTS\\ZMTEMP.XXX");
    // "<NONE>" falls back to the root of the start directory's drive: E:\UTIL gives E:\ZMTEMP.XXX.
    EXPECT_EQ(TempListingName("<NONE>", "E:\\UTIL"), "E:\\ZMTEMP.XXX");
    // With the start directory on A:, the expected name is empty.
    EXPECT_EQ(TempListingName("<NONE>", "A:\\"), "");
}

// A bare name gives the current directory, and a path gives its directory without the backslash.
// "D:NEW.ZIP" gives "D:", and a root keeps its backslash.
TEST(ArchiveDirectory, FromTheTypedName) {
    EXPECT_EQ(ArchiveDirectory("NEW.ZIP", "C:\\WORK\\"), "C:\\WORK\\");
    EXPECT_EQ(ArchiveDirectory("D:\\SAVE\\NEW.ZIP", "C:\\WORK\\"), "D:\\SAVE");
    EXPECT_EQ(ArchiveDirectory("D:NEW.ZIP", "C:\\WORK\\"), "D:");
    EXPECT_EQ(ArchiveDirectory("D:\\NEW.ZIP", "C:\\WORK\\"), "D:\\");
    EXPECT_EQ(ArchiveDirectory("\\NEW.ZIP", "C:\\WORK\\"), "\\");
}

// The tails of all runs, joined, must give every name once, in order, each followed by one space,
// so no name is lost or repeated across cuts.
TEST(Batches, CutWhenTheLineGrowsBeyondTheLimit) {
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i)
        names.push_back("FILE" + std::to_string(i) + ".TXT");
    std::string base = "PKPAK U  NEW.PAK ";
    auto runs = Batches(base, names, 80);
    ASSERT_GT(runs.size(), 1u);
    std::string all;
    for (const std::string& r : runs) {
        EXPECT_EQ(r.rfind(base, 0), 0u);
        // No longer than 80 characters plus the last name added.
        EXPECT_LE(r.size(), 80u + 11u);
        all += r.substr(base.size());
    }
    std::string expected;
    for (const std::string& n : names)
        expected += n + " ";
    EXPECT_EQ(all, expected);
    // No names give no runs at all.
    EXPECT_TRUE(Batches(base, {}, 80).empty());
    // The fourth argument goes after the names. The two spaces are the name's own trailing space
    // plus the suffix's leading one.
    EXPECT_EQ(Batches("ARC P X.ARC ", {"A"}, 80, " | LIST /S"),
              std::vector<std::string>{"ARC P X.ARC A  | LIST /S"});
}

// An empty result means the name may pass. Shell characters such as |, > and $( and spaces pass
// inside quotes, while a quote, wildcards, path or drive parts, "..", an empty name, a newline or
// a NUL fail. "-d" passes for SeaArc but fails for Pkarc.
TEST(MemberWordProblem, WhatAQuotedWordCannotCarry) {
    struct Case {
        int kind;
        std::string name;
        bool passes;
    } cases[] = {
        {KindSeaArc, "a|rm", true},      {KindSeaArc, "a>b", true},
        {KindSeaArc, "$(x)", true},      {KindSeaArc, "sp ace", true},
        {KindSeaArc, "-d", true},        {KindPkarc, "-d", false},
        {KindPak, "A.TXT", true},        {KindSeaArc, "a\"b", false},
        {KindSeaArc, "st*r", false},     {KindSeaArc, "q?", false},
        {KindSeaArc, "../up", false},    {KindSeaArc, "/etc/x", false},
        {KindSeaArc, "C:X", false},      {KindSeaArc, "a\\b", false},
        {KindSeaArc, "..", false},       {KindSeaArc, "", false},
        {KindSeaArc, "a\nb", false},     {KindSeaArc, std::string("a\0b", 3), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemberWordProblem(c.kind, c.name).empty(), c.passes) << c.kind << " " << c.name;
    // MemberWord wraps the name in double quotes.
    EXPECT_EQ(MemberWord("a|rm b"), "\"a|rm b\"");
}

// Here a quote, an apostrophe and a slash pass, unlike in a member word. A leading dash, "@" or
// "!", leading or trailing space, wildcards, and CR or LF fail; a newline would split the entry
// into a second list line.
TEST(ListEntryProblem, WhatOneListLineCannotCarry) {
    struct Case {
        std::string name;
        bool passes;
    } cases[] = {
        {"a|rm", true},          {"sp ace.txt", true},   {"dir/member.txt", true},
        {"it's", true},          {"a\"b", true},         {"evil\nC:\\KEY.TXT", false},
        {"cr\r", false},         {"*.txt", false},       {"q?", false},
        {"-d", false},           {"@list", false},       {"!list", false},
        {" lead", false},        {"trail ", false},      {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListEntryProblem(c.name).empty(), c.passes) << c.name;
}
