// The archiver stand-ins PKZIP and PKUNZIP: DOS programs (they get their
// command line as DOS words and map paths through the drive map) that
// carry the command out with Info-ZIP's zip and unzip on the host.
//
// They are programs outside ZELMAR, as the DOS archivers were: their only
// contract is the command lines the archive commands build and the listing
// layout the zoom view reads. Host programs are started with an argument
// vector, never through a shell, so no member or file name is evaluated.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace standin {

// Exit codes of a stand-in that could not do its work through the host
// program: the program is missing (the shell's own code for a program it
// cannot find), or it could not be started, waited for or read.
constexpr int ExitNotFound = 127;
constexpr int ExitFailed = 126;

// Maps the drives as the suite does; false (and a message on standard
// error) when the drive map is bad.
bool StartDos(const char* program);

// Runs a host program found on PATH with these arguments (argv[0] included)
// and waits; its exit status, or ExitNotFound or ExitFailed after a message
// on standard error.
int RunHost(const std::vector<std::string>& argv);
// The same with its standard output captured.
int CaptureHost(const std::vector<std::string>& argv, std::string& output);

// Host path of a DOS path (an existing file or a new name in an existing
// directory); false when no drive holds it.
bool HostOf(std::string_view dosPath, std::string& host);
bool IsDirectory(const std::string& host);
bool IsFile(const std::string& host);

// The lines of a list file named by a DOS path (CR and blank lines dropped).
bool ReadList(std::string_view dosPath, std::vector<std::string>& lines);

// True when the host file is a valid ZIP archive without members.
bool IsEmptyZip(const std::string& host);

// The archive's host name; a name without extension gets ".ZIP".
bool ZipFile(std::string_view word, std::string& host);

bool IsOption(std::string_view w);
std::string Upper(std::string_view s);

} // namespace standin

namespace standin {
// Prints the archive's members in the layout the zoom view reads: figures
// in fixed columns, the name from column 62; the exit status of unzip.
int PrintListing(const std::string& hostZip, std::string_view dosName);
} // namespace standin
