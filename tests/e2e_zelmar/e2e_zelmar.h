// Shared pieces of the end-to-end tests of the built programs: where they
// are, copies of zelmar with changed defaults, what the host offers (tmux,
// the archivers), waits on the screen, and the colours of a captured screen.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "config/defaults.h"
#include "support/tmux.h"

namespace zme2e {

inline std::string BinDir() {
    return ZM_BIN_DIR;
}
inline std::string Zelmar() {
    return BinDir() + "/zelmar";
}
inline std::string Zmcfg() {
    return BinDir() + "/zmcfg";
}

// Generous: a loaded build machine runs several of these at once.
constexpr int Slow = 15000;

// Whether a host program is on PATH.
inline bool OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t from = 0;
    while (from <= dirs.size()) {
        size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        std::string dir = dirs.substr(from, to - from);
        if (dir.empty()) dir = ".";
        if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        from = to + 1;
    }
    return false;
}

// The defaults block of a program file (nullopt when it carries none).
inline std::optional<config::Defaults> ReadBlock(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < config::TrailerSize) return std::nullopt;
    config::Defaults d;
    if (!config::DecodeBlock(reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size() -
                                 config::TrailerSize,
                             config::BlockSize, d))
        return std::nullopt;
    return d;
}

// Copies the built zelmar to `copy` and lets `change` edit its defaults, as
// the configurator would have written them. False when the built program
// carries no defaults block.
inline bool CopyZelmar(const std::string& copy,
                       const std::function<void(config::Defaults&)>& change = {}) {
    namespace fs = std::filesystem;
    fs::copy_file(Zelmar(), copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_all, fs::perm_options::add);
    std::optional<config::Defaults> d = ReadBlock(copy);
    if (!d) return false;
    if (!change) return true;
    change(*d);
    const config::Block block = config::EncodeBlock(*d);
    std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(std::streamoff(fs::file_size(copy) - config::TrailerSize));
    file.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
    return bool(file);
}

// A host path in single quotes for the shell line tmux starts.
inline std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Waits until the screen no longer shows `text`.
inline bool WaitUntilGone(e2e::TmuxSession& s, const std::string& text, int timeoutMs = Slow) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (s.Capture().find(text) != std::string::npos) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    return true;
}

// Waits until a condition of the host holds (a file an archiver writes).
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = Slow) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    return true;
}

// Row `row` (1-based) of the screen as text.
inline std::string Row(e2e::TmuxSession& s, int row) {
    std::vector<std::string> lines = s.Lines();
    return row >= 1 && row <= int(lines.size()) ? lines[size_t(row - 1)] : "";
}

// The ANSI colours (30-37/90-97 and 40-47/100-107; -1 for the terminal's
// default) a cell is drawn with.
struct Colours {
    int fg = -1;
    int bg = -1;
};

// The colours in force where `text` first begins on a screen captured with
// its escape sequences (tmux carries the state from cell to cell and from
// row to row, so the whole capture is walked). nullopt when it is not there.
inline std::optional<Colours> ColoursAt(const std::string& coloured, const std::string& text) {
    std::string plain;
    std::vector<Colours> state;
    Colours now;
    for (size_t i = 0; i < coloured.size();) {
        if (coloured[i] == '\x1B' && i + 1 < coloured.size() && coloured[i + 1] == '[') {
            size_t end = coloured.find_first_of("ABCDEFGHJKSTfmhlnsu", i + 2);
            if (end == std::string::npos) break;
            if (coloured[end] == 'm') {
                std::vector<int> params;
                std::string body = coloured.substr(i + 2, end - i - 2);
                size_t from = 0;
                do {
                    size_t to = body.find(';', from);
                    if (to == std::string::npos) to = body.size();
                    params.push_back(to > from ? std::atoi(body.substr(from, to - from).c_str())
                                               : 0);
                    from = to + 1;
                } while (from <= body.size());
                for (size_t k = 0; k < params.size(); ++k) {
                    int p = params[k];
                    if (p == 0) {
                        now = Colours{};
                    } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) {
                        now.fg = p;
                    } else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) {
                        now.bg = p;
                    } else if (p == 39) {
                        now.fg = -1;
                    } else if (p == 49) {
                        now.bg = -1;
                    } else if (p == 38 || p == 48) {
                        // 256-colour or direct colour: skip its arguments.
                        if (k + 1 < params.size()) k += params[k + 1] == 5 ? 2 : 4;
                    }
                }
            }
            i = end + 1;
            continue;
        }
        plain += coloured[i];
        state.push_back(now);
        ++i;
    }
    size_t at = plain.find(text);
    if (at == std::string::npos) return std::nullopt;
    return state[at];
}

} // namespace zme2e
