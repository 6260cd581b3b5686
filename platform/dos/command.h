// The command interpreter of the DOS view: a DOS command line, as the
// programs build it or the user types it, run by the host shell.
//
// A line goes through three steps. The parser splits it with COMMAND.COM's
// grammar into stages joined by pipes, each with its words and redirections.
// The translator turns that into a host shell line: the program word becomes
// the program's host path, the other words stay what DOS would have handed
// over. The runner starts the interpreter (COMSPEC or /bin/sh) with -c and
// that line, in the current DOS directory, and waits for it.
//
// The translator is the safety boundary. Every word the line holds reaches
// the host shell inside single quotes; outside them the host line holds only
// blanks, the operators | < > >> the DOS line itself contained, and, in
// file patterns, the glob characters * ? and [xX] letter classes. So no file
// name, archive member or typed text can make the shell run anything but
// the programs the line names, and nothing can add a command, a
// substitution, a variable or another redirection.
//
// Grammar (what COMMAND.COM does, and where this one deliberately differs):
// - Blanks (space, tab; carriage return and line feed count as blanks too)
//   separate words. A NUL ends the line, as it ends a DOS string.
// - , ; = are separators only before and right after the program name
//   ("ECHO;A" is ECHO with A, as in DOS). After that they belong to the word:
//   DOS handed the rest of the line to the program unsplit, and the programs'
//   own start-up code split it only at blanks, so "A;B" and "-DX=1" stay
//   single words.
// - The program name also ends at a switch character: "XCOPY/S" is XCOPY
//   with /S. A name that starts with / is a host path and stays whole.
// - | < > >> are operators wherever they appear outside double quotes; the
//   word after < > >> is the redirection's target (blanks may stand between).
// - Double quotes group text with blanks and operator characters into one
//   word (DOS file names hold neither, but typed text may). The quotes stay
//   in the word; a word with quotes is text, never a path or a pattern.
// - A stage without a program (a line starting or ending with |, or a lone
//   redirection) and a redirection without a target are syntax errors; an
//   unterminated quote runs to the end of the line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// ---- Parsing --------------------------------------------------------------

enum class RedirectKind { Input, Output, Append }; // < > >>

struct Redirect {
    RedirectKind kind = RedirectKind::Output;
    std::string target; // as typed, quotes included
};

// One program of a pipeline: its name (words[0]), its arguments and where its
// input and output go.
struct CommandStage {
    std::vector<std::string> words; // as typed, quotes included
    std::vector<Redirect> redirects;
};

struct ParsedLine {
    bool syntaxError = false;         // COMMAND.COM's "Syntax error"
    std::vector<CommandStage> stages; // empty: a blank line (interactive shell)
};

ParsedLine ParseCommandLine(std::string_view line);

// ---- Translating -----------------------------------------------------------

enum class ProgramKind {
    NotFound, // left to the shell's own search, quoted as typed
    Host,     // a host program: paths translated, patterns expanded
    Suite,    // one of our DOS programs: its words exactly as typed
};

struct ProgramRef {
    ProgramKind kind = ProgramKind::NotFound;
    std::string hostPath; // the program file, for Host and Suite
};

// What the translator asks of the DOS layer. Tests give fakes; the real one
// (RealResolver) asks FindOnPath and the drive map.
struct CommandResolver {
    // The program a command word names.
    std::function<ProgramRef(std::string_view word)> program;
    // Host path of an existing entry (file or directory) named by a DOS path.
    std::function<bool(std::string_view dosPath, std::string& host)> existing;
    // Host path of an existing directory ("" stands for the current one).
    std::function<bool(std::string_view dosPath, std::string& host)> directory;
    // Host path of a name whose directory exists; the name itself may be new.
    std::function<bool(std::string_view dosPath, std::string& host)> creatable;
};

struct Translation {
    // 0, or why the line cannot run; the message is COMMAND.COM's own text
    // ("Syntax error", "File not found", "File creation error").
    int error = 0;
    std::string message;
    std::string hostLine;
};

// Pre: `line` came from ParseCommandLine and has at least one stage.
// For host programs a word is taken as a DOS path when:
//   - it has a drive ("C:...") or a backslash, and its directory exists;
//   - it is a bare name of an existing entry of the current directory;
//   - it holds * or ?, and the directory part exists: it becomes a host
//     glob, each letter of the last component a [xX] class because DOS names
//     match without regard to case; "*.*" becomes "*" (DOS's "every file");
//   - it is @NAME or !NAME (an archiver's list file) and NAME is a path.
// Words starting with / or - are switches and never paths. A translated
// path is absolute, so no expansion can ever begin with "-" and pass for an
// option. Redirection targets are always paths (NUL and CON are the host's
// /dev/null and /dev/tty), also for suite programs: the shell opens them.
Translation TranslateCommandLine(const ParsedLine& line, const CommandResolver& resolver);

// The word in single quotes for a POSIX shell ('\'' for a quote inside).
std::string QuoteForShell(std::string_view word);

// True when the host file is one of this suite's programs: its name is in
// the suite's table and it lies in the directory of the running program.
bool IsSuiteProgram(std::string_view hostPath, std::string_view programDir);

// The resolver over the drive map, FindOnPath and the host file system.
CommandResolver RealResolver();

// ---- Running ---------------------------------------------------------------

// Called right before a child program starts and right after it ended: the
// console gives the terminal back and takes it again. Installed by the
// programs, so that this layer does not depend on the console.
void SetChildHooks(std::function<void()> before, std::function<void()> after);

struct RunOptions {
    // Host files for the child's standard streams ("" = inherit). Tests use
    // them to run a child away from the terminal; output captures stdout and
    // stderr alike.
    std::string input;
    std::string output;
    bool hooks = true; // call the child hooks around the run
};

// Runs a DOS command line through the command interpreter: COMSPEC when it
// is set (a DOS path there is mapped to its host file), else /bin/sh, with
// -c and the translated line, in the current directory, in the foreground of
// the terminal. A blank line starts the user's interactive shell ($SHELL,
// else /bin/sh). Returns 0 when the interpreter ran, whatever the child did
// (a line that does not parse or translate gets COMMAND.COM's message on
// standard error and also counts as run), or the DOS program-loader error:
// 2 when the interpreter is missing, 5 when it may not be run, 8 when there
// is no memory for it, 11 when it is no program.
int RunCommandLine(std::string_view dosLine);
int RunCommandLine(std::string_view dosLine, const RunOptions& options);

// The exit code of the last child that ran (the interpreter's exit status,
// 127 when it could not find the program the line names), given once, as
// DOS function 4Dh gives it: then 0 until another child has ended.
int TakeChildExitCode();

// ---- The print spooler -------------------------------------------------------

// The spooler is the host's print system: installed when `lp` and `cancel`
// are both on PATH.
bool SpoolerInstalled();
// Cancels every queued file (`cancel -a`, its output discarded). 0 when the
// command ran and succeeded, else a DOS error code.
int SpoolerCancelAll();

} // namespace dos
