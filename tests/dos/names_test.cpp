// DOS rules that are pure functions: wildcard matching, valid 8.3 names,
// alias generation, path folding, packed dates, stored attribute values.
#include "platform/dos/internal.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace dos;
using namespace dos::detail;

struct MatchCase {
    const char* pattern;
    const char* name;
    bool match;
};

TEST(WildcardMatch, FollowsTheExpandedFieldRules) {
    const MatchCase cases[] = {
        {"*.*", "README", true},
        {"*.*", "TEST.EXE", true},
        {"*", "TEST.EXE", false},
        {"*", "TEST", true},
        {"???T.???", "TEST", true},
        {"???T.???", "TEXT.DOC", true},
        {"?", "AB", false},
        {"??", "A", true},
        {"*Y*", "TEST", true},
        {"T*.BAT", "TEST.BAT", true},
        {"T*.BAT", "TEST.BAK", false},
        {"*.B?T", "X.BAT", true},
        {"*.B?T", "X.BT", false},
        {"test.exe", "TEST.EXE", true},
        {"TEST.EXE", "test.exe", true},
        {"*.", "README", true},
        {"*.", "README.TXT", false},
        {"A*", "BA", false},
        {"*.*", ".", true},
        {"*.*", "..", true},
        {"*", "..", true},
        {"????????.???", "ABCDEFGH.IJK", true},
        {"MYREPO~1.PDF", "MYREPO~1.PDF", true},
        {"*.TXT", "MYREPO~1.PDF", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

// A valid name has a base of one to eight characters and an optional extension of one to three
// after a single dot; blanks, + [ ] ; = , the double quote, bytes above ASCII and an empty name
// are refused, while the punctuation in the two all-symbol cases is allowed.
TEST(ValidShortName, AcceptsOnlyDosNames) {
    const std::pair<const char*, bool> cases[] = {
        {"README", true},     {"README.TXT", true}, {"A.B", true},      {"ABCDEFGH.IJK", true},
        {"ABCDEFGHI", false}, {"A.BCDE", false},    {".BASHRC", false}, {"A.", false},
        {"A.B.C", false},     {"MY FILE", false},   {"A+B", false},     {"A[1]", false},
        {"!#$%&'()", true},   {"-@^_`{}~", true},   {"", false},        {"R\xC3\xA9SUM", false},
        {"A;B", false},       {"A=B", false},       {"A,B", false},     {"A\"B", false},
    };
    for (const auto& [name, ok] : cases)
        EXPECT_EQ(ValidShortName(name), ok) << name;
}

// The aliases a set of host names gets, all at once.
static std::vector<std::string> Aliases(const std::vector<std::string>& names) {
    // All names are assigned in one call so their collisions are settled together; every name
    // passed in must get an alias, since AliasOf is dereferenced.
    AliasTable t;
    t.Assign(names);
    std::vector<std::string> out;
    for (const auto& n : names)
        out.push_back(*t.AliasOf(n));
    return out;
}

TEST(Aliases, GeneratedNamesFollowTheVfatStyle) {
    // A name already valid once upper-cased keeps that form with no tail. Otherwise blanks and
    // leading dots go, other bad characters become _ (one per UTF-8 character, one per byte
    // otherwise), the extension is cut to three and the base to six before ~1: "My Report.pdf"
    // gives MYREPO, ~1 and .PDF.
    const std::pair<const char*, const char*> cases[] = {
        {".bashrc", "BASHRC~1"},
        {"My Report.pdf", "MYREPO~1.PDF"},
        {"archive.tar.gz", "ARCHIV~1.GZ"},
        {"r\xC3\xA9sum\xC3\xA9.doc", "R_SUM_~1.DOC"},
        {"readme.txt", "README.TXT"},
        {"Makefile", "MAKEFILE"},
        {"a+b.c", "A_B~1.C"},
        {"x.html", "X~1.HTM"},
        {"verylongname", "VERYLO~1"},
        {"\xFF\xFE.txt", "__~1.TXT"}, // not UTF-8: one "_" per byte
        {" .pdf", "PDF~1"},           // a dot file once blanks go
        {"..hidden.cfg", "HIDDEN~1.CFG"},
        {"a b c", "ABC~1"},
    };
    for (const auto& [host, alias] : cases)
        EXPECT_EQ(Aliases({host})[0], alias) << host;
}

TEST(Aliases, UpperCaseNamesClaimFirstAndCollisionsCountUp) {
    // "readme.txt" sorts after "README.TXT" anyway; "Readme.txt" sorts
    // before it in byte order but must still yield to the upper-case name.
    auto a = Aliases({"Readme.txt", "README.TXT", "readme.txt"});
    // README.TXT is its own alias, so it keeps it; the other two count up from ~1 in byte order,
    // "Readme.txt" before "readme.txt".
    EXPECT_EQ(a[1], "README.TXT");
    EXPECT_EQ(a[0], "README~1.TXT");
    EXPECT_EQ(a[2], "README~2.TXT");

    // LONGFI~1.TXT already holds ~1 as its own name, so the generated aliases start at ~2.
    auto b = Aliases({"Long file one.txt", "Long file two.txt", "LONGFI~1.TXT"});
    EXPECT_EQ(b[2], "LONGFI~1.TXT");
    EXPECT_EQ(b[0], "LONGFI~2.TXT");
    EXPECT_EQ(b[1], "LONGFI~3.TXT");
}

TEST(Aliases, LongRunsCutTheBaseToFitTheNumber) {
    std::vector<std::string> names;
    for (int i = 0; i < 120; ++i)
        names.push_back("document number " + std::to_string(1000 + i) + ".txt");
    auto a = Aliases(names);
    // The base shrinks as the number grows so base, ~ and number stay within eight: ~9 keeps six
    // letters, ~10 five, ~100 four, and all 120 aliases are distinct.
    EXPECT_EQ(a[0], "DOCUME~1.TXT");
    EXPECT_EQ(a[8], "DOCUME~9.TXT");
    EXPECT_EQ(a[9], "DOCUM~10.TXT");
    EXPECT_EQ(a[99], "DOCU~100.TXT");
    std::set<std::string> unique(a.begin(), a.end());
    EXPECT_EQ(unique.size(), names.size());
}

TEST(Aliases, StayWithTheirEntryWhenOthersArriveOrLeave) {
    AliasTable t;
    t.Assign({"zeta report.txt", "My Report.pdf"});
    EXPECT_EQ(*t.AliasOf("zeta report.txt"), "ZETARE~1.TXT");
    EXPECT_EQ(*t.AliasOf("My Report.pdf"), "MYREPO~1.PDF");
    // A name sorting first arrives later: it gets a free alias, takes none.
    t.Assign({"zeta report.txt", "My Report.pdf", "My Reporter.pdf", "MYREPO~1.PDF"});
    // The repeated Assign leaves MYREPO~1.PDF with its first owner, so the entry whose host name
    // is that very alias gets ~2 and the newcomer ~3.
    EXPECT_EQ(*t.AliasOf("My Report.pdf"), "MYREPO~1.PDF");
    EXPECT_EQ(*t.AliasOf("MYREPO~1.PDF"), "MYREPO~2.PDF");
    EXPECT_EQ(*t.AliasOf("My Reporter.pdf"), "MYREPO~3.PDF");
    // A name that left keeps its alias: a newcomer cannot inherit it.
    t.Assign({"My Reports.pdf"});
    // The last Assign lists only one name, yet the earlier entries stay in the table and keep
    // their numbers, so the newcomer gets ~4.
    EXPECT_EQ(*t.AliasOf("My Reports.pdf"), "MYREPO~4.PDF");
    EXPECT_EQ(*t.HostOf("MYREPO~1.PDF"), "My Report.pdf");
}

TEST(Aliases, ClaimGivesATypedNameToANewEntry) {
    AliasTable t;
    t.Assign({"old.txt"});
    // Claim binds a host name to the exact alias given; claiming an alias held by another entry
    // removes that entry, so AliasOf("old.txt") becomes null.
    t.Claim("My Report.pdf", "MYREPO~1.PDF");
    EXPECT_EQ(*t.HostOf("MYREPO~1.PDF"), "My Report.pdf");
    t.Claim("new.txt", "OLD.TXT"); // the previous owner has gone
    EXPECT_EQ(t.AliasOf("old.txt"), nullptr);
    EXPECT_EQ(*t.HostOf("OLD.TXT"), "new.txt");
}

// Many entries, and aliases taken over from entries that have gone: every
// name that stays is still found both ways, every one that went is gone.
TEST(Aliases, TakeOversKeepEveryOtherEntryFindable) {
    AliasTable t;
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i)
        names.push_back("file number " + std::to_string(i) + ".txt");
    t.Assign(names);
    std::vector<std::string> alias;
    for (const auto& n : names)
        alias.push_back(*t.AliasOf(n));
    for (size_t i = 0; i < names.size(); i += 3)
        t.Claim("new " + std::to_string(i), alias[i]);
    t.Forget(names[1]);
    // 3000 names plus 1000 claimed newcomers, less the 1000 owners they displace and the one
    // forgotten name, leaves 2999 entries.
    EXPECT_EQ(t.size(), names.size() + names.size() / 3 - names.size() / 3 - 1);
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // Every third entry lost its alias to a newcomer; entry 1 was forgotten, and no claim
        // touched it since 1 is not a multiple of 3.
        if (i % 3 == 0) {
            EXPECT_EQ(t.AliasOf(names[i]), nullptr);
            EXPECT_EQ(*t.HostOf(alias[i]), "new " + std::to_string(i));
        } else if (i == 1) {
            EXPECT_EQ(t.AliasOf(names[i]), nullptr);
            EXPECT_EQ(t.HostOf(alias[i]), nullptr);
        } else {
            EXPECT_EQ(*t.AliasOf(names[i]), alias[i]);
            EXPECT_EQ(*t.HostOf(alias[i]), names[i]);
        }
    }
    // An entry given another alias is found under the new one only.
    t.Claim(names[2], "TWO.TXT");
    // Claiming a new alias for an existing host name frees its old alias.
    EXPECT_EQ(*t.HostOf("TWO.TXT"), names[2]);
    EXPECT_EQ(t.HostOf(alias[2]), nullptr);
}

// Aliases given one class at a time, in any order, are the aliases given
// all at once: names of different classes never compete for an alias. And
// no alias of a class a pattern rules out can match it.
TEST(Aliases, ClassesCanBeGivenTheirAliasesOneByOne) {
    std::vector<std::string> names = {"readme.txt",
                                      "README.TXT",
                                      "ReadMe.txt",
                                      "readme",
                                      "README~1.TXT",
                                      "read me.txt",
                                      "My Report.pdf",
                                      "My Report 2.pdf",
                                      "MYREPO~1.PDF",
                                      "m.pdf",
                                      ".bashrc",
                                      ".profile",
                                      "..hidden",
                                      "...",
                                      "a b",
                                      "r\xC3\xA9sum\xC3\xA9.doc",
                                      "\xC3\xA9t\xC3\xA9.doc",
                                      "x.\xC3 \xA9\xC3\xA9z",
                                      "archive.tar.gz",
                                      "ARCHIV~1.GZ",
                                      "archive.tar.GZ",
                                      "_x.gz",
                                      "~1",
                                      "~1.txt",
                                      "e.t x t",
                                      "long.extension",
                                      "LONG.EXT",
                                      "a.b.c.d",
                                      "name.",
                                      "9lives",
                                      "\xFFstray.bin",
                                      "UPPER.TXT",
                                      "upper.txt"};
    for (int i = 0; i < 40; ++i)
        names.push_back("Quarterly report " + std::to_string(i) + ".txt");
    AliasTable all;
    all.Assign(names);

    // AliasClassOf sorts names into classes; the std::map keeps them in class-number order, which
    // the loop below walks backwards.
    std::map<uint32_t, std::vector<std::string>> byClass;
    for (const auto& n : names)
        byClass[AliasClassOf(n)].push_back(n);
    AliasTable oneByOne;
    // Assigning class by class, in reverse class order, must give every name the alias it gets
    // when all names are assigned at once.
    for (auto it = byClass.rbegin(); it != byClass.rend(); ++it)
        oneByOne.Assign(it->second);

    const char* patterns[] = {"*.*",  "*.TXT", "R*.*", "?EADME.*",   "M*.PDF", "*.", "*",
                              "_*.*", "~*.*",  "*.GZ", "A???????.*", "*.T?T",  "9*"};
    for (const auto& n : names) {
        SCOPED_TRACE(n);
        const std::string alias = *all.AliasOf(n);
        EXPECT_EQ(*oneByOne.AliasOf(n), alias);
        // Found by its alias through the alias's own class.
        EXPECT_EQ(AliasClassOf(alias), AliasClassOf(n));
        // For each pattern that matches a name's alias, AliasClassMayMatch on the name's class and
        // the expanded pattern must not rule the class out.
        for (const char* p : patterns) {
            if (!WildcardMatch(p, alias)) continue;
            EXPECT_TRUE(AliasClassMayMatch(AliasClassOf(n), ExpandFcb(p))) << p;
        }
    }
    // A class can still be ruled out: readme.txt's class cannot match *.DOC or X*.*.
    EXPECT_FALSE(AliasClassMayMatch(AliasClassOf("readme.txt"), ExpandFcb("*.DOC")));
    EXPECT_FALSE(AliasClassMayMatch(AliasClassOf("readme.txt"), ExpandFcb("X*.*")));
}

TEST(Paths, FoldDotsCutNamesAndNeverLeaveTheRoot) {
    struct Case {
        const char* cwd;
        const char* rest;
        const char* full;
    };
    // The cwd is joined before folding: .. never climbs above the root, so four steps up from \A\B
    // land at C:\; names are upper-cased and cut to 8.3, / counts as a separator, doubled
    // separators collapse, a leading separator ignores the cwd and an empty rest gives the cwd.
    const Case cases[] = {
        {"\\", "..\\x", "C:\\X"},
        {"\\A\\B", "..\\..\\..\\..\\Y", "C:\\Y"},
        {"\\A\\B", "..", "C:\\A"},
        {"\\A", ".\\b\\.\\c", "C:\\A\\B\\C"},
        {"\\A", "\\", "C:\\"},
        {"\\A", "", "C:\\A"},
        {"\\", "verylongname.text", "C:\\VERYLONG.TEX"},
        {"\\", "/unix/style/", "C:\\UNIX\\STYLE"},
        {"\\A", "\\\\B\\\\C", "C:\\B\\C"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> parts;
        ASSERT_EQ(NormaliseParts(c.cwd, c.rest, false, parts), Ok) << c.rest;
        EXPECT_EQ(JoinDos('C', parts), c.full) << c.rest;
    }
}

TEST(Paths, ForbiddenCharactersAreRejected) {
    // With wildcards not allowed, each of these names is refused with ErrPathNotFound, including a
    // bare extension and a name of dots.
    for (const char* bad : {"A+B", "A B", "A;B", "A<B", "A>B", "A|B", "A\"B", "A=B", "A,B", "A[B]",
                            "A.B.C", "A*B", "A?B", ".TXT", "...", "A\tB"}) {
        std::vector<std::string> parts;
        EXPECT_EQ(NormaliseParts("\\", bad, false, parts), ErrPathNotFound) << bad;
    }
    std::vector<std::string> parts;
    // With the flag set, a wildcard pattern in the last part is accepted and kept as typed.
    EXPECT_EQ(NormaliseParts("\\", "DIR\\*.?X?", true, parts), Ok);
    EXPECT_EQ(parts.back(), "*.?X?");
}

TEST(Dates, PackClampsToTheDosRange) {
    struct Case {
        int year, month, day, hour, minute, second;
        uint16_t time, date;
    };
    // Seconds are stored halved, so 31 becomes 15, and years count from 1980, so 1993 is 13.
    // Anything before 1980 clamps to 1980-01-01 00:00:00 and anything after 2107 to 2107-12-31
    // 23:59:58.
    const Case cases[] = {
        {1993, 7, 14, 13, 45, 31, uint16_t(13 << 11 | 45 << 5 | 15),
         uint16_t(13 << 9 | 7 << 5 | 14)},
        {1980, 1, 1, 0, 0, 0, 0, uint16_t(1 << 5 | 1)},
        {1979, 12, 31, 23, 59, 59, 0, uint16_t(1 << 5 | 1)},
        {1970, 1, 1, 0, 0, 0, 0, uint16_t(1 << 5 | 1)},
        {2107, 12, 31, 23, 59, 58, uint16_t(23 << 11 | 59 << 5 | 29),
         uint16_t(127 << 9 | 12 << 5 | 31)},
        {2150, 6, 1, 10, 0, 0, uint16_t(23 << 11 | 59 << 5 | 29),
         uint16_t(127 << 9 | 12 << 5 | 31)},
        {2000, 2, 29, 12, 0, 1, uint16_t(12 << 11), uint16_t(20 << 9 | 2 << 5 | 29)},
    };
    for (const auto& c : cases) {
        std::tm tm{};
        tm.tm_year = c.year - 1900;
        tm.tm_mon = c.month - 1;
        tm.tm_mday = c.day;
        tm.tm_hour = c.hour;
        tm.tm_min = c.minute;
        tm.tm_sec = c.second;
        uint16_t t, d;
        PackTm(tm, t, d);
        EXPECT_EQ(t, c.time) << c.year;
        EXPECT_EQ(d, c.date) << c.year;
    }
}

TEST(Dates, UnpackGivesBackThePackedLocalTime) {
    uint16_t t = uint16_t(13 << 11 | 45 << 5 | 15), d = uint16_t(13 << 9 | 7 << 5 | 14);
    uint16_t t2, d2;
    // Packing the unpacked value gives back the same two words, so UnpackTime and PackTime agree
    // on local time for this date.
    PackTime(UnpackTime(t, d), t2, d2);
    EXPECT_EQ(t2, t);
    EXPECT_EQ(d2, d);
}

TEST(DosAttrib, ReadsTheLegacyTextAndSambaBinaryForms) {
    std::string v4("\0\0\4\0\4\0\0\0\1\0\0\0\x22\0\0\0", 16);
    std::string v1("\0\0\1\0\1\0\0\0\x06\0\0\0", 12);
    // The text form is 0x or 0X followed by hex digits, with or without a trailing NUL; the two
    // binary values give the attributes shown; junk, an empty value and a bare 0x with no digits
    // give no value.
    const std::pair<std::string, std::optional<uint8_t>> cases[] = {
        {std::string("0x22\0", 5), 0x22},
        {"0x20", 0x20},
        {"0X3", 0x03},
        {v4, 0x22},
        {v1, 0x06},
        {"junk", std::nullopt},
        {"", std::nullopt},
        {std::string("0x\0", 3), std::nullopt},
    };
    for (const auto& [value, want] : cases)
        EXPECT_EQ(ParseDosAttrib(value), want) << value;
    // Attributes are written back in the text form, with the trailing NUL.
    EXPECT_EQ(FormatDosAttrib(0x22), std::string("0x22\0", 5));
}

TEST(IoResult, CriticalErrorsAreShiftedBy131) {
    // A critical error such as ErrWriteProtected comes back shifted by 131 to 150; ErrFileNotFound
    // and Ok keep their values 2 and 0.
    EXPECT_EQ(IoResultFor(ErrWriteProtected), 150);
    EXPECT_EQ(IoResultFor(ErrFileNotFound), 2);
    EXPECT_EQ(IoResultFor(Ok), 0);
}
