// The DOS command-line grammar and its translation into a host shell line.
// Pure functions: everything they need of the file system comes through the
// resolver, so the rules are tested without one.
#include "platform/dos/command.h"

#include <array>
#include <cctype>

namespace dos {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsSeparator(char c) {
    return c == ',' || c == ';' || c == '=';
}

struct Parser {
    ParsedLine out;
    CommandStage stage;
    std::string word;
    bool haveWord = false; // a word is being built (it may be "" only when quoted)
    bool pending = false;  // a redirection waits for its target
    RedirectKind pendingKind = RedirectKind::Output;

    bool inProgramWord() const { return stage.words.empty() && !pending; }

    void endWord() {
        if (!haveWord) return;
        if (pending) {
            stage.redirects.push_back({pendingKind, word});
            pending = false;
        } else {
            stage.words.push_back(word);
        }
        word.clear();
        haveWord = false;
    }
    void startRedirect(RedirectKind kind) {
        endWord();
        if (pending) out.syntaxError = true; // "> >x": the first has no target
        pending = true;
        pendingKind = kind;
    }
    void endStage(bool last) {
        endWord();
        if (pending) out.syntaxError = true;
        pending = false;
        if (stage.words.empty()) {
            // A blank line is no error, but every stage of a pipe needs a
            // program, and a lone redirection names nothing to run.
            if (!last || !out.stages.empty() || !stage.redirects.empty()) out.syntaxError = true;
        } else {
            out.stages.push_back(std::move(stage));
        }
        stage = {};
    }
};

} // namespace

ParsedLine ParseCommandLine(std::string_view line) {
    Parser p;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\0') break; // the end of a DOS string
        if (quoted) {
            p.word += c;
            if (c == '"') quoted = false;
            continue;
        }
        if (c == '"') {
            quoted = true;
            p.word += c;
            p.haveWord = true;
        } else if (IsBlank(c)) {
            p.endWord();
        } else if (c == '|') {
            p.endStage(false);
        } else if (c == '<') {
            p.startRedirect(RedirectKind::Input);
        } else if (c == '>') {
            bool append = i + 1 < line.size() && line[i + 1] == '>';
            if (append) ++i;
            p.startRedirect(append ? RedirectKind::Append : RedirectKind::Output);
        } else if (IsSeparator(c) && p.inProgramWord()) {
            // Before the name they are skipped; right after it they end it.
            p.endWord();
        } else if (c == '/' && p.inProgramWord() && p.haveWord && p.word[0] != '/') {
            // "XCOPY/S": the switch starts the first argument. A name that
            // starts with / is a host path typed as such and stays whole.
            p.endWord();
            p.word += c;
            p.haveWord = true;
        } else {
            p.word += c;
            p.haveWord = true;
        }
    }
    p.endStage(true);
    if (p.out.syntaxError) p.out.stages.clear();
    return p.out;
}

// ---- Quoting ------------------------------------------------------------------

std::string QuoteForShell(std::string_view word) {
    std::string q = "'";
    for (char c : word) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    q += '\'';
    return q;
}

namespace {

bool HasQuote(std::string_view w) {
    return w.find('"') != std::string_view::npos;
}
bool HasWildcard(std::string_view w) {
    return w.find_first_of("*?") != std::string_view::npos;
}
bool HasDrive(std::string_view w) {
    return w.size() >= 2 && w[1] == ':' && std::isalpha(static_cast<unsigned char>(w[0]));
}
bool IsSwitch(std::string_view w) {
    return !w.empty() && (w[0] == '/' || w[0] == '-');
}

std::string WithoutQuotes(std::string_view w) {
    std::string s;
    for (char c : w)
        if (c != '"') s += c;
    return s;
}

// Host glob for the last component of a DOS pattern: letters match either
// case, * and ? stay glob characters, everything else is quoted.
std::string GlobFor(std::string_view pattern) {
    if (pattern == "*.*") return "*"; // DOS's "every file", extension or not
    std::string out, literal;
    auto flush = [&] {
        if (!literal.empty()) out += QuoteForShell(literal);
        literal.clear();
    };
    for (char c : pattern) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '*' || c == '?') {
            flush();
            out += c;
        } else if (std::isalpha(u) && u < 0x80) {
            flush();
            out += '[';
            out += static_cast<char>(std::tolower(u));
            out += static_cast<char>(std::toupper(u));
            out += ']';
        } else {
            literal += c;
        }
    }
    flush();
    return out;
}

// The directory part of a DOS path, as the resolver takes it, and the last
// component. "C:\A\*.TXT" -> "C:\A", "*.TXT"; "C:*.TXT" -> "C:"; "\*.X" -> "\".
void SplitLast(std::string_view path, std::string& dir, std::string& last) {
    size_t cut = path.find_last_of('\\');
    if (cut == std::string_view::npos) {
        if (HasDrive(path)) {
            dir = std::string(path.substr(0, 2));
            last = std::string(path.substr(2));
        } else {
            dir.clear();
            last = std::string(path);
        }
        return;
    }
    last = std::string(path.substr(cut + 1));
    bool root = cut == 0 || (cut == 2 && HasDrive(path));
    dir = std::string(path.substr(0, root ? cut + 1 : cut));
}

// A path-like word for a host program: its host form, or the word quoted as
// text when it names nothing on a drive.
std::string TranslatePath(std::string_view w, const CommandResolver& r) {
    std::string host;
    if (HasWildcard(w)) {
        std::string dir, last;
        SplitLast(w, dir, last);
        if (!last.empty() && r.directory(dir, host)) {
            if (host.empty() || host.back() != '/') host += '/';
            return QuoteForShell(host) + GlobFor(last);
        }
        return QuoteForShell(w);
    }
    if (HasDrive(w) || w.find('\\') != std::string_view::npos) {
        if (r.creatable(w, host)) return QuoteForShell(host);
        return QuoteForShell(w);
    }
    if (r.existing(w, host)) return QuoteForShell(host);
    return QuoteForShell(w);
}

std::string TranslateArgument(std::string_view w, const CommandResolver& r) {
    if (HasQuote(w)) return QuoteForShell(WithoutQuotes(w));
    if (IsSwitch(w)) return QuoteForShell(w);
    if (w.size() > 1 && (w[0] == '@' || w[0] == '!')) {
        std::string_view name = w.substr(1);
        // "@/dev/fd/3": a host path, as a program word starting with / is.
        if (HasWildcard(name) || name[0] == '/') return QuoteForShell(w);
        std::string rest = TranslatePath(name, r);
        // The prefix joins the quoted path: '@''/host/list' is one word.
        return QuoteForShell(w.substr(0, 1)) + rest;
    }
    return TranslatePath(w, r);
}

struct Device {
    std::string_view name;
    std::string_view host;
};
constexpr std::array<Device, 2> Devices{{{"NUL", "/dev/null"}, {"CON", "/dev/tty"}}};

bool DeviceFor(std::string_view w, std::string& host) {
    // DOS devices ignore an extension and a trailing colon: NUL.TXT, NUL:.
    std::string base;
    for (char c : w) {
        if (c == '.' || c == ':') break;
        base += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (const Device& d : Devices) {
        if (base == d.name) {
            host = std::string(d.host);
            return true;
        }
    }
    return false;
}

std::string TranslateRedirect(const Redirect& rd, const CommandResolver& r, Translation& t) {
    std::string_view w = rd.target;
    std::string host;
    const char* op = rd.kind == RedirectKind::Input    ? "<"
                     : rd.kind == RedirectKind::Output ? ">"
                                                       : ">>";
    if (HasQuote(w)) {
        host = WithoutQuotes(w);
    } else if (DeviceFor(w, host)) {
    } else if (rd.kind == RedirectKind::Input) {
        if (HasWildcard(w) || !r.existing(w, host)) {
            t.error = 2;
            t.message = "File not found";
        }
    } else if (HasWildcard(w) || !r.creatable(w, host)) {
        t.error = 3;
        t.message = "File creation error";
    }
    return std::string(" ") + op + QuoteForShell(host);
}

} // namespace

Translation TranslateCommandLine(const ParsedLine& line, const CommandResolver& r) {
    Translation t;
    if (line.syntaxError) {
        t.error = 1;
        t.message = "Syntax error";
        return t;
    }
    for (size_t s = 0; s < line.stages.size() && t.error == 0; ++s) {
        const CommandStage& stage = line.stages[s];
        if (s > 0) t.hostLine += " | ";
        const std::string& name = stage.words[0];
        ProgramRef prog;
        if (!HasQuote(name) && !HasWildcard(name)) prog = r.program(name);
        if (prog.kind == ProgramKind::NotFound)
            t.hostLine += QuoteForShell(WithoutQuotes(name));
        else
            t.hostLine += QuoteForShell(prog.hostPath);
        for (size_t i = 1; i < stage.words.size(); ++i) {
            t.hostLine += ' ';
            if (prog.kind == ProgramKind::Host)
                t.hostLine += TranslateArgument(stage.words[i], r);
            else
                t.hostLine += QuoteForShell(stage.words[i]);
        }
        for (const Redirect& rd : stage.redirects)
            t.hostLine += TranslateRedirect(rd, r, t);
    }
    if (t.error != 0) t.hostLine.clear();
    return t;
}

// ---- The suite's own programs ---------------------------------------------------

namespace {
// Programs that take DOS command lines: ours, and the archiver stand-ins
// installed beside them.
constexpr std::array<std::string_view, 6> SuitePrograms{"zelmar", "zmcfg", "zmdeldir",
                                                        "zmfind", "pkzip", "pkunzip"};
} // namespace

bool IsSuiteProgram(std::string_view hostPath, std::string_view programDir) {
    size_t cut = hostPath.find_last_of('/');
    if (cut == std::string_view::npos) return false;
    std::string_view dir = hostPath.substr(0, cut == 0 ? 1 : cut);
    std::string_view name = hostPath.substr(cut + 1);
    while (programDir.size() > 1 && programDir.back() == '/')
        programDir.remove_suffix(1);
    if (dir != programDir) return false;
    for (std::string_view p : SuitePrograms)
        if (name == p) return true;
    return false;
}

} // namespace dos
