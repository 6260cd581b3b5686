// Counted strings: the truncating assignment, padding and byte-order compare
// that entry texts and sort keys rely on.
#include "platform/counted.h"

#include <gtest/gtest.h>

// Assignment keeps at most the capacity: 16 letters into Counted<12> leave 12. A shorter text
// keeps its own length, so README has size 6.
TEST(Counted, AssignmentKeepsTheFirstCharacters) {
    Counted<12> mask = "ABCDEFGHIJKLMNOP";
    EXPECT_EQ(mask.view(), "ABCDEFGHIJKL");
    Counted<8> name = "README";
    EXPECT_EQ(name.size(), 6u);
}

// Both the string and the single-character append stop at the capacity of 5.
TEST(Counted, AppendStopsAtCapacity) {
    Counted<5> s = "ab";
    s += "cdefg";
    EXPECT_EQ(s.view(), "abcde");
    s += 'x';
    EXPECT_EQ(s.view(), "abcde");
}

// padTo never goes past the capacity: padTo(10) on Counted<3> gives three spaces.
TEST(Counted, PadToFillsWithSpacesUpToCapacity) {
    Counted<8> s = "ABC";
    s.padTo(8);
    EXPECT_EQ(s.view(), "ABC     ");
    Counted<3> e = "";
    e.padTo(10);
    EXPECT_EQ(e.view(), "   ");
}

// Comparison is byte by byte, with a shorter prefix first. A byte above 0x7F sorts after Z, so
// bytes compare as unsigned.
TEST(Counted, CompareIsByteOrderWithShorterPrefixFirst) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"ABC", "ABD", -1}, {"AB", "ABC", -1}, {"B", "AZZ", 1}, {"X", "X", 0},
        {"0", "1", -1},     {"Z", "\xF9", -1}, // high bytes sort after ASCII
    };
    for (const Case& c : cases) {
        Counted<10> a = c.a, b = c.b;
        int got = a < b ? -1 : (b < a ? 1 : 0);
        EXPECT_EQ(got, c.sign) << c.a << " vs " << c.b;
    }
}
