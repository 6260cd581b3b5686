// Starting the user's pager or editor for ZMLIST and ZMED.
#include "core/standins/launch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace helper {

Command SettingWords(const char* setting) {
    Command words;
    if (!setting) return words;
    std::string_view s(setting);
    for (size_t i = 0; i < s.size();) {
        size_t start = s.find_first_not_of(" \t", i);
        if (start == std::string_view::npos) break;
        size_t end = s.find_first_of(" \t", start);
        if (end == std::string_view::npos) end = s.size();
        words.emplace_back(s.substr(start, end - start));
        i = end;
    }
    return words;
}

std::vector<Command> Candidates(const std::vector<const char*>& settings,
                                const std::vector<std::string_view>& fallbacks) {
    std::vector<Command> out;
    for (const char* s : settings) {
        Command c = SettingWords(s);
        if (!c.empty()) out.push_back(std::move(c));
    }
    for (std::string_view f : fallbacks)
        out.push_back(Command{std::string(f)});
    return out;
}

std::string FileArgument(std::string_view name) {
    if (!name.empty() && name[0] == '-') return "./" + std::string(name);
    return std::string(name);
}

namespace {

// The message stands until the user has seen it: the caller's screen comes
// back as soon as this program ends. Read from the terminal itself, since
// standard input may be the listing piped in.
void WaitForEnter() {
    int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    const char prompt[] = "Press Enter to return...";
    if (write(fd, prompt, sizeof prompt - 1) < 0) {
        close(fd);
        return;
    }
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n' && c != '\r') {
    }
    close(fd);
}

} // namespace

int RunFirst(const char* self, const std::vector<Command>& candidates,
             const std::vector<std::string>& arguments, std::string_view what) {
    for (const Command& c : candidates) {
        std::vector<char*> argv;
        for (const std::string& w : c)
            argv.push_back(const_cast<char*>(w.c_str()));
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Not there or not runnable: the next one is the user's next choice.
    }
    std::fprintf(stderr, "%s: %.*s\n", self, int(what.size()), what.data());
    WaitForEnter();
    return 127;
}

} // namespace helper
