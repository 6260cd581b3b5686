// Host files named from outside the drives, such as the file a shell
// function gives to learn where the user left the program.
#include "platform/dos/internal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace dos {

std::string AbsoluteHostPath(std::string_view path) {
    if (path.empty() || path[0] == '/') return std::string(path);
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return std::string(path);
    std::string full = detail::HostJoin(cwd, std::string(path));
    free(cwd);
    return full;
}

bool ReplaceHostFile(const std::string& path, std::string_view text, std::string& error) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) {
        error = path + ": not a file name";
        return false;
    }
    // Made exclusively under a name of its own beside the file: nothing
    // planted there beforehand can be opened in its place, and the rename
    // replaces a link at `path` instead of writing where it points.
    std::string tmp = dir + "." + base + ".XXXXXX";
    int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    int saved = errno;
    ok = close(fd) == 0 && ok;
    if (ok && rename(tmp.c_str(), path.c_str()) == 0) return true;
    if (ok) saved = errno;
    unlink(tmp.c_str());
    error = path + ": " + std::strerror(saved);
    return false;
}

} // namespace dos
