// The DOS command-line grammar and its translation into host shell lines,
// with a resolver that answers from a table instead of a drive map.
#include "platform/dos/command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <regex>
#include <set>

namespace {

// ---- Parsing --------------------------------------------------------------------

struct ParseCase {
    // Raw input handed as is to ParseCommandLine; it may hold newlines, CRs and an embedded NUL,
    // so it is a std::string rather than a C string.
    std::string line;
    // Stages as text: words joined by '^', redirections as "<x", ">x", "}x"
    // (append), stages joined by " | ".
    std::string expect;
};

// Renders a parse in the compact form ParseCase::expect uses. A syntax error replaces the whole
// rendering with "ERROR". Redirections are printed after all of their stage's words, in stored
// order. So "SORT<IN.TXT>>OUT.TXT /R" becomes "SORT^/R <IN.TXT }OUT.TXT". The '}' keeps an append
// apart from two output redirections.
std::string Show(const dos::ParsedLine& p) {
    if (p.syntaxError) return "ERROR";
    std::string out;
    for (size_t s = 0; s < p.stages.size(); ++s) {
        if (s > 0) out += " | ";
        const auto& st = p.stages[s];
        for (size_t i = 0; i < st.words.size(); ++i)
            out += (i ? "^" : "") + st.words[i];
        for (const auto& r : st.redirects) {
            out += r.kind == dos::RedirectKind::Input    ? " <"
                   : r.kind == dos::RedirectKind::Output ? " >"
                                                         : " }";
            out += r.target;
        }
    }
    return out;
}

// Each case runs the whole line through the parser and compares the rendered stages. The table
// shows these rules. Leading ';', ',' and '=' are skipped, and one right after the command name
// splits it from its argument. Later in a word they stay, as "a;touch" shows. Newline and CR split
// words. A NUL byte ends the line. "&&" is plain text, but "||" is a syntax error. Double quotes
// keep '|' and '>' as text and stay in the word. An unclosed quote runs to the end of the line.
TEST(ParseCommandLine, FollowsTheDosGrammar) {
    const ParseCase cases[] = {
        {"", ""},
        {" \t  ", ""},
        {"DIR", "DIR"},
        {"  XCOPY  C:\\A\\*.*  D:\\B  /S /E ", "XCOPY^C:\\A\\*.*^D:\\B^/S^/E"},
        {"XCOPY/S/E", "XCOPY^/S/E"},
        {"/usr/bin/ls -l", "/usr/bin/ls^-l"},
        {"ECHO;A", "ECHO^A"},
        {";,= ECHO=A", "ECHO^A"},
        {"ECHO a;touch PWNED", "ECHO^a;touch^PWNED"},
        {"CC -DX=1,2", "CC^-DX=1,2"},
        {"ECHO a&&b", "ECHO^a&&b"},
        {"ECHO a||b", "ERROR"},
        {"ECHO a\nb\rc", "ECHO^a^b^c"},
        {std::string("ECHO a\0;rm x", 12), "ECHO^a"},
        {"TYPE A.TXT | SORT > OUT.TXT", "TYPE^A.TXT | SORT >OUT.TXT"},
        {"SORT<IN.TXT>>OUT.TXT /R", "SORT^/R <IN.TXT }OUT.TXT"},
        {">OUT.TXT DIR", "DIR >OUT.TXT"},
        {"PKZIP -V C:\\X.ZIP >C:\\ZMTEMP.XXX", "PKZIP^-V^C:\\X.ZIP >C:\\ZMTEMP.XXX"},
        {"ARJ U X.ARJ !ZMZIPLST.$$$", "ARJ^U^X.ARJ^!ZMZIPLST.$$$"},
        {"ECHO \"a | b > c\" d", "ECHO^\"a | b > c\"^d"},
        {"ECHO x\"y z\"w", "ECHO^x\"y z\"w"},
        {"ECHO \"open | x", "ECHO^\"open | x"},
        {"ECHO \"\"", "ECHO^\"\""},
        {"| MORE", "ERROR"},
        {"DIR |", "ERROR"},
        {"DIR | | MORE", "ERROR"},
        {"DIR ||", "ERROR"},
        {"DIR >", "ERROR"},
        {"DIR > > X", "ERROR"},
        {"DIR < | MORE", "ERROR"},
        {">X", "ERROR"},
    };
    // Streaming c.line names the failing input, which matters for the blank and control-character
    // cases.
    for (const auto& c : cases)
        EXPECT_EQ(Show(dos::ParseCommandLine(c.line)), c.expect) << c.line;
}

// ---- A table-driven drive --------------------------------------------------------
// C:\ is /w, the current directory C:\WORK is /w/work.

struct FakeDrive {
    // Keys are upper case because every lookup upper-cases its query first, so a lower-case key
    // could never match. Values are host paths, some holding blanks, quotes or shell syntax, to
    // test quoting.
    std::map<std::string, std::string> entries{
        {"README.TXT", "/w/work/readme.txt"},
        {"MYREPO~1.PDF", "/w/work/My Report.pdf"},
        {"ZMZIPLST.$$$", "/w/work/zmziplst.$$$"},
        {"C:\\DATA\\ARCH.ZIP", "/w/data/arch.zip"},
        {"IT'S", "/w/work/it's"},
        {"$(TOUCH~1", "/w/work/$(touch PWNED)"},
    };
    // "" and "C:" both stand for the current directory /w/work. "C:\\" and "\\" stand for the root
    // /w. creatable relies on "" and "C:\\" when a name has no directory part or sits at the root.
    std::map<std::string, std::string> dirs{
        {"", "/w/work"},
        {"C:", "/w/work"},
        {"C:\\", "/w"},
        {"\\", "/w"},
        {"..", "/w"},
        {"C:\\WORK", "/w/work"},
        {"C:\\DATA", "/w/data"},
        {"C:\\ODD", "/w/it's $(x)"},
    };
    std::map<std::string, dos::ProgramRef> programs{
        {"LS", {dos::ProgramKind::Host, "/usr/bin/ls"}},
        {"ARJ", {dos::ProgramKind::Host, "/usr/bin/arj"}},
        {"SORT", {dos::ProgramKind::Host, "/usr/bin/sort"}},
        {"ZMFIND", {dos::ProgramKind::Suite, "/opt/zm/zmfind"}},
        {"ZMDELDIR", {dos::ProgramKind::Suite, "/opt/zm/zmdeldir"}},
        {"PKZIP", {dos::ProgramKind::Suite, "/opt/zm/pkzip"}},
    };

    // Each character is cast to unsigned char before toupper, since passing a negative char value
    // is undefined.
    static std::string Upper(std::string_view s) {
        std::string u(s);
        for (char& c : u)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return u;
    }
    static std::string Lower(std::string_view s) {
        std::string u(s);
        for (char& c : u)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return u;
    }

    // The lambdas capture this, so the FakeDrive must outlive the resolver. Entries added to the
    // maps later are still seen, which HostileTextStaysInsideQuotes relies on.
    dos::CommandResolver resolver() {
        dos::CommandResolver r;
        // Unknown words yield a value-initialised ProgramRef, which the translator treats as an
        // unknown program.
        r.program = [this](std::string_view w) {
            auto it = programs.find(Upper(w));
            return it == programs.end() ? dos::ProgramRef{} : it->second;
        };
        // entries is searched before dirs, so a directory name also counts as an existing path.
        // That lets ".." resolve to /w as an argument.
        r.existing = [this](std::string_view p, std::string& host) {
            for (const auto* table : {&entries, &dirs}) {
                auto it = table->find(Upper(p));
                if (it != table->end()) {
                    host = it->second;
                    return true;
                }
            }
            return false;
        };
        r.directory = [this](std::string_view p, std::string& host) {
            auto it = dirs.find(Upper(p));
            if (it == dirs.end()) return false;
            host = it->second;
            return true;
        };
        // r is captured by value, so r.existing must already be set at this point, or the copy
        // would hold an empty function. Traces: "C:\\DATA\\NEW.TXT" has cut 7, dir "C:\\DATA",
        // host "/w/data/new.txt". "C:\\ZMTEMP.XXX" has cut 2, widened to "C:\\", host
        // "/w/zmtemp.xxx". "OUT.TXT" has cut npos, so dir is "". Then npos+1 wraps to 0, giving
        // "/w/work/out.txt".
        r.creatable = [this, r](std::string_view p, std::string& host) {
            if (r.existing(p, host)) return true;
            size_t cut = p.find_last_of('\\');
            std::string dir(cut == std::string_view::npos ? "" : p.substr(0, cut == 2 ? 3 : cut));
            auto it = dirs.find(Upper(dir));
            if (it == dirs.end()) return false;
            host = it->second + "/" + Lower(p.substr(cut + 1));
            return true;
        };
        return r;
    }
};

// Each call builds a fresh drive, so cases cannot affect one another. A failed translation renders
// as "ERROR <code> <message>".
std::string Host(std::string_view line) {
    FakeDrive drive;
    dos::Translation t = dos::TranslateCommandLine(dos::ParseCommandLine(line), drive.resolver());
    if (t.error) return "ERROR " + std::to_string(t.error) + " " + t.message;
    return t.hostLine;
}

TEST(TranslateCommandLine, HostProgramsGetHostPathsAndPatterns) {
    // The cases show these rules. Words naming something on the drive become host paths. Others,
    // like NOSUCH, stay as typed. In a pattern the directory part is resolved and quoted, and each
    // letter becomes a [xX] class. Quoted words lose their double quotes. A leading '!' or '@'
    // stays while the rest is resolved if it exists. NUL and CON map to /dev/null and /dev/tty.
    const std::pair<std::string, std::string> cases[] = {
        {"LS README.TXT", "'/usr/bin/ls' '/w/work/readme.txt'"},
        {"ls readme.txt", "'/usr/bin/ls' '/w/work/readme.txt'"},
        {"LS MYREPO~1.PDF", "'/usr/bin/ls' '/w/work/My Report.pdf'"},
        {"LS -l /S NOSUCH", "'/usr/bin/ls' '-l' '/S' 'NOSUCH'"},
        {"LS C:\\DATA\\NEW.TXT ..", "'/usr/bin/ls' '/w/data/new.txt' '/w'"},
        {"LS C:\\NOPE\\X.TXT", "'/usr/bin/ls' 'C:\\NOPE\\X.TXT'"},
        {"LS *.TXT", "'/usr/bin/ls' '/w/work/'*'.'[tT][xX][tT]"},
        {"LS C:\\DATA\\*.*", "'/usr/bin/ls' '/w/data/'*"},
        {"LS C:*.? \\A?", "'/usr/bin/ls' '/w/work/'*'.'? '/w/'[aA]?"},
        {"LS C:\\NOPE\\*.*", "'/usr/bin/ls' 'C:\\NOPE\\*.*'"},
        {"LS C:\\ODD\\*", "'/usr/bin/ls' '/w/it'\\''s $(x)/'*"},
        {"LS \"two words\" x\"*\"y", "'/usr/bin/ls' 'two words' 'x*y'"},
        {"LS IT'S", "'/usr/bin/ls' '/w/work/it'\\''s'"},
        {"ARJ U C:\\DATA\\ARCH.ZIP !ZMZIPLST.$$$",
         "'/usr/bin/arj' 'U' '/w/data/arch.zip' '!''/w/work/zmziplst.$$$'"},
        {"ARJ U X @NOSUCH @*.LST", "'/usr/bin/arj' 'U' 'X' '@''NOSUCH' '@*.LST'"},
        {"ARJ L C:\\DATA\\ARCH.ZIP >C:\\ZMTEMP.XXX",
         "'/usr/bin/arj' 'L' '/w/data/arch.zip' >'/w/zmtemp.xxx'"},
        {"LS | SORT >>OUT.TXT <README.TXT",
         "'/usr/bin/ls' | '/usr/bin/sort' >>'/w/work/out.txt' <'/w/work/readme.txt'"},
        {"LS >NUL <con", "'/usr/bin/ls' >'/dev/null' <'/dev/tty'"},
        {"LS >\"my file\"", "'/usr/bin/ls' >'my file'"},
    };
    for (const auto& [line, host] : cases)
        EXPECT_EQ(Host(line), host) << line;
}

TEST(TranslateCommandLine, SuiteProgramsGetTheirWordsUnchanged) {
    // Words reach these programs exactly as typed, double quotes included. Only redirection
    // targets are still resolved, because the shell opens those files itself.
    const std::pair<std::string, std::string> cases[] = {
        {"ZMFIND *.TXT", "'/opt/zm/zmfind' '*.TXT'"},
        {"ZMDELDIR C:\\WORK\\OLD", "'/opt/zm/zmdeldir' 'C:\\WORK\\OLD'"},
        {"PKZIP -U C:\\DATA\\ARCH.ZIP @ZMZIPLST.$$$",
         "'/opt/zm/pkzip' '-U' 'C:\\DATA\\ARCH.ZIP' '@ZMZIPLST.$$$'"},
        {"ZMFIND \"A B\" README.TXT", "'/opt/zm/zmfind' '\"A B\"' 'README.TXT'"},
        // The shell opens the listing file, so its name is still translated.
        {"PKZIP -V C:\\DATA\\ARCH.ZIP >C:\\ZMTEMP.XXX",
         "'/opt/zm/pkzip' '-V' 'C:\\DATA\\ARCH.ZIP' >'/w/zmtemp.xxx'"},
    };
    for (const auto& [line, host] : cases)
        EXPECT_EQ(Host(line), host) << line;
}

// A program the resolver does not know gets no path or pattern translation at all. The last case
// shows that a quoted first word is not looked up.
TEST(TranslateCommandLine, UnknownProgramsAreQuotedAsTyped) {
    EXPECT_EQ(Host("FOO README.TXT *.TXT"), "'FOO' 'README.TXT' '*.TXT'");
    EXPECT_EQ(Host("*.EXE x"), "'*.EXE' 'x'");
    EXPECT_EQ(Host("\"LS\" x"), "'LS' 'x'"); // quoted: not looked up
}

// Codes follow the parse or resolver step that failed. 1 is a parse error. 2 is an input target
// that does not exist, and a pattern never counts as one. 3 is an output target whose directory is
// unknown or that is a pattern.
TEST(TranslateCommandLine, ReportsCommandComErrors) {
    EXPECT_EQ(Host("LS | "), "ERROR 1 Syntax error");
    EXPECT_EQ(Host("SORT <NOSUCH.TXT"), "ERROR 2 File not found");
    EXPECT_EQ(Host("SORT <*.TXT"), "ERROR 2 File not found");
    EXPECT_EQ(Host("LS >C:\\NOPE\\OUT.TXT"), "ERROR 3 File creation error");
    EXPECT_EQ(Host("LS >*.TXT"), "ERROR 3 File creation error");
    EXPECT_EQ(Host("ZMFIND X >Q:\\OUT"), "ERROR 3 File creation error");
}

// Every word is single-quoted, even an empty one, so nothing inside is special to the shell. A
// single quote is closed, escaped and reopened. So "'" becomes '' then \' then ''.
TEST(QuoteForShell, QuotesEverythingAndSplicesQuotes) {
    EXPECT_EQ(dos::QuoteForShell(""), "''");
    EXPECT_EQ(dos::QuoteForShell("a b"), "'a b'");
    EXPECT_EQ(dos::QuoteForShell("'"), "''\\'''");
    EXPECT_EQ(dos::QuoteForShell("$(x)`y`\\\n"), "'$(x)`y`\\\n'");
}

// Both rules must hold: the path's directory equals the given one, with or without a trailing
// slash, and the file name is one of the suite's. A subdirectory, a bare name or a non-suite name
// in the right directory all fail.
TEST(IsSuiteProgram, NeedsOurNameAndOurDirectory) {
    EXPECT_TRUE(dos::IsSuiteProgram("/opt/zm/zmdeldir", "/opt/zm"));
    EXPECT_TRUE(dos::IsSuiteProgram("/opt/zm/pkzip", "/opt/zm/"));
    EXPECT_FALSE(dos::IsSuiteProgram("/usr/bin/pkzip", "/opt/zm"));
    EXPECT_FALSE(dos::IsSuiteProgram("/opt/zm/ls", "/opt/zm"));
    EXPECT_FALSE(dos::IsSuiteProgram("/opt/zm/sub/zmfind", "/opt/zm"));
    EXPECT_FALSE(dos::IsSuiteProgram("zmfind", "/opt/zm"));
}

// ---- Safety ---------------------------------------------------------------------------
// Outside single quotes a translated line may hold only blanks, the DOS
// operators and glob characters. Checked on the text itself, for every way
// hostile text can come in: typed words, host file names behind aliases,
// directory names, redirection targets, list files and patterns.

// What the shell sees outside quotes, with [xX] letter classes removed.
std::string Unquoted(const std::string& line) {
    // Walks the line toggling on each single quote and keeps only characters outside quotes. A
    // backslash outside quotes must be followed by a quote, which is the one escape QuoteForShell
    // emits.
    std::string out;
    bool in = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\'') {
            in = !in;
        } else if (!in && c == '\\') {
            // Only the spliced quote of '\'' may stand escaped.
            EXPECT_TRUE(i + 1 < line.size() && line[i + 1] == '\'') << line;
            // Skips the escaped quote so it does not toggle the in-quote state.
            ++i;
        } else if (!in) {
            out += c;
        }
    }
    EXPECT_FALSE(in) << "unterminated quote in " << line;
    // Removes only lower-then-upper pairs such as [tT], the form patterns are translated into. A
    // typed "[a-z]" stays, so it fails the character check in ExpectInert unless it was quoted.
    static const std::regex letterClass("\\[([a-z])([A-Z])\\]");
    return std::regex_replace(out, letterClass, "");
}

// Counts the shell operators a faithful translation must contain: one pipe between each pair of
// stages, plus one per redirection. "LS | SORT >>OUT.TXT <README.TXT" gives 1 + 2 = 3.
size_t CountOperators(const dos::ParsedLine& p) {
    size_t n = p.stages.empty() ? 0 : p.stages.size() - 1;
    for (const auto& s : p.stages)
        n += s.redirects.size();
    return n;
}

// Lines the parser or translator rejects produce no host line, so there is nothing to check.
// Otherwise every unquoted character must be a blank, an operator or a glob character. The number
// of operators must equal the parse's, so no extra pipe or redirection can appear.
void ExpectInert(const std::string& line, const dos::CommandResolver& r) {
    dos::ParsedLine p = dos::ParseCommandLine(line);
    dos::Translation t = dos::TranslateCommandLine(p, r);
    if (p.syntaxError || t.error) return;
    std::string bare = Unquoted(t.hostLine);
    size_t ops = 0;
    for (size_t i = 0; i < bare.size(); ++i) {
        // A tab or newline outside quotes fails here too, since only the space is allowed. ASSERT
        // in a void helper returns only from this helper.
        ASSERT_NE(std::string(" |<>*?").find(bare[i]), std::string::npos) << t.hostLine;
        if (bare[i] == '|' || bare[i] == '<') ++ops;
        if (bare[i] == '>') {
            ++ops;
            if (i + 1 < bare.size() && bare[i + 1] == '>') ++i; // ">>" is one operator
        }
    }
    EXPECT_EQ(ops, CountOperators(p)) << line << " -> " << t.hostLine;
}

const std::vector<std::string> Hostile = {
    "$(touch PWNED)",
    "`touch PWNED`",
    "a;touch PWNED",
    "x&touch PWNED",
    "a&&b",
    "a||b",
    "$HOME",
    "${IFS}",
    "~root",
    "!!",
    "'",
    "''",
    "\\'",
    "a'b'c",
    "(x)",
    "{a,b}",
    "#x",
    "a\nb",
    "2>x",
    "&>x",
    "-rf",
    "*",
    "?",
    "[a-z]",
    "=",
    "%PATH%",
    "\"",
    "^|",
};

// Each hostile text becomes both a file and a directory on the drive behind the alias F0, F1 and
// so on. Hostile text can then come in through resolved names as well as typed words.
TEST(TranslateCommandLine, HostileTextStaysInsideQuotes) {
    FakeDrive drive;
    // Every hostile text is also a host name on the drive, behind a plain alias.
    int n = 0;
    for (const auto& h : Hostile) {
        std::string alias = "F" + std::to_string(n++);
        drive.entries[alias] = "/w/work/" + h;
        drive.dirs["C:\\" + alias] = "/w/" + h;
    }
    dos::CommandResolver r = drive.resolver();
    // n restarts so the second loop rebuilds the same alias for each text in the same order.
    n = 0;
    for (const auto& h : Hostile) {
        std::string alias = "F" + std::to_string(n++);
        // One host program, one suite program and one unknown word, so each translation path is
        // covered.
        for (std::string prog : {"LS", "ZMFIND", "FOO"}) {
            ExpectInert(prog + " " + h, r);
            ExpectInert(prog + " x" + h + "y", r);
            ExpectInert(prog + " " + alias + " @" + alias + " !" + alias, r);
            ExpectInert(prog + " C:\\" + alias + "\\*.* C:\\" + alias + "\\NEW", r);
            ExpectInert(prog + " >" + alias + " <" + alias, r);
            ExpectInert(prog + " >C:\\" + alias + "\\OUT | SORT " + h, r);
        }
    }
}

TEST(TranslateCommandLine, RandomLinesStayInert) {
    // Lines of shell metacharacters in every order; the resolver claims every
    // word exists and hands back the word itself as its host name.
    dos::CommandResolver r;
    // Odd-length words are host programs and even-length ones are suite programs, so random first
    // words hit both kinds.
    r.program = [](std::string_view w) {
        return dos::ProgramRef{w.size() % 2 ? dos::ProgramKind::Host : dos::ProgramKind::Suite,
                               "/bin/" + std::string(w)};
    };
    auto echo = [](std::string_view p, std::string& host) {
        host = "/h/" + std::string(p);
        return true;
    };
    // Every lookup succeeds and returns "/h/" plus the text itself. Every word, target and pattern
    // directory is therefore rewritten with the raw hostile text inside it.
    r.existing = r.directory = r.creatable = echo;
    const std::string alphabet = "ab \t\n;&|<>$()`'\"\\*?[]{}~!#=%^,:/-.@";
    // A fixed seed keeps the 20000 lines the same on every run, so a failure can be reproduced.
    std::mt19937 gen(1993);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1), len(1, 24);
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        for (size_t k = len(gen); k > 0; --k)
            line += alphabet[pick(gen)];
        ExpectInert(line, r);
        // Stops at the first failing line so a systematic fault cannot flood the log, and names
        // the line that caused it.
        if (HasFailure()) {
            ADD_FAILURE() << "line: " << line;
            return;
        }
    }
}

} // namespace
