// The built zelmar in tmux on a drive map of its own (C: with BIN, DOS\UTIL
// and WORK; E: for the work directory), the mouse switched on in a copy of
// the program, for the end-to-end tests of the tree, help and menu screens.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "config/defaults.h"
#include "support/drives.h"
#include "support/tmux.h"

namespace screensE2e {

inline const std::string ZelmarProgram = std::string(ZM_BIN_DIR) + "/zelmar";

struct ZelmarSession {
    DriveFixture drives;
    std::unique_ptr<e2e::TmuxSession> s;

    explicit ZelmarSession(int rows = 25) {
        drives.drive('C').dir("WORK").dir("DOS/UTIL").dir("BIN").file("README.TXT", "r");
        drives.drive('E').dir("TMP");
        const std::string map = drives.scratch("drives");
        std::ofstream(map) << "[C]\nroot = " << drives.root('C')
                           << "\n[E]\nroot = " << drives.root('E') << "\n";
        const std::string program = MouseCopy();
        if (program.empty()) return;
        s = std::make_unique<e2e::TmuxSession>(
            "cd '" + drives.root('C') + "' && exec '" + program + "'", 80, rows,
            std::vector<std::string>{"ZMDRIVES=" + map, "ZMPATH=E:\\TMP"});
    }
    bool Ready() { return s && s->Started() && s->WaitFor("UnTagAll"); }
    std::string Line(int row) {
        auto lines = s->Lines();
        return row - 1 < int(lines.size()) ? lines[size_t(row - 1)] : "";
    }

private:
    // A copy of the program whose defaults switch the mouse on.
    std::string MouseCopy() {
        std::string copy = drives.scratch("zelmar");
        std::filesystem::copy_file(ZelmarProgram, copy,
                                   std::filesystem::copy_options::overwrite_existing);
        std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), {});
        if (bytes.size() < config::TrailerSize) return "";
        const size_t at = bytes.size() - config::TrailerSize;
        config::Defaults d;
        if (!config::DecodeBlock(reinterpret_cast<const uint8_t*>(bytes.data() + at),
                                 config::BlockSize, d))
            return "";
        d.mse = true;
        const config::Block block = config::EncodeBlock(d);
        file.seekp(std::streamoff(at));
        file.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
        file.close();
        std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
        return copy;
    }
};

// The program must have been built; without it (or tmux) these tests say so.
#define ZM_NEED_ZELMAR()                                                                           \
    do {                                                                                           \
        if (!std::filesystem::exists(screensE2e::ZelmarProgram))                                   \
            GTEST_SKIP() << "zelmar is not built";                                                 \
        if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";               \
    } while (0)

} // namespace screensE2e
