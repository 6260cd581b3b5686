// A drive C: on a temporary directory with a work directory and a BIN
// directory of small host scripts on PATH, COMSPEC on /bin/sh, the headless
// console current and every child's output captured in a file. After each
// test nothing may have been made by an escaped shell command.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "panes/panes.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "screen/screen.h"
#include "support/drives.h"
#include "swap/swap.h"

namespace childTest {

// The headless console, with a look at the program the moment the
// terminal is given to a child.
class WatchingConsole : public con::HeadlessConsole {
public:
    WatchingConsole() : HeadlessConsole(50) {}
    std::function<void()> onSuspend;
    void Suspend() override {
        if (onSuspend) onSuspend();
        HeadlessConsole::Suspend();
    }
};

class ChildTest : public ::testing::Test {
protected:
    WatchingConsole console;
    DriveFixture drives;
    std::string out;

    void SetUp() override {
        for (const char* v : {"COMSPEC", "SHELL", "PATH"}) {
            const char* s = std::getenv(v);
            saved_.emplace_back(v, s ? std::optional<std::string>(s) : std::nullopt);
        }
        drives.drive('C').dir("WORK").dir("BIN").dir("SWAP");
        ASSERT_TRUE(drives.apply()) << drives.error();
        ASSERT_EQ(dos::ChangeDir("C:\\WORK", true), dos::Ok);
        setenv("COMSPEC", "/bin/sh", 1);
        setenv("SHELL", "/bin/sh", 1);
        setenv("PATH", (drives.host('C', "BIN") + ":/usr/bin:/bin").c_str(), 1);
        scope_ = std::make_unique<con::ScopedConsole>(console);
        scr::promptRow = console.Rows() - 1;
        panes::settings = panes::Settings{};
        panes::ResetPanes();
        out = drives.scratch("out.txt");
        swap::childOptions = dos::RunOptions{};
        swap::childOptions.input = "/dev/null";
        swap::childOptions.output = out;
        swap::SetRestoreDirectory(false);
        fatalExit_ = swap::fatalExit;
    }

    void TearDown() override {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        swap::childOptions = dos::RunOptions{};
        swap::fatalExit = fatalExit_;
        while (console.Rows() && PopScreen()) {
        }
        panes::ResetPanes();
        for (auto& e : std::filesystem::recursive_directory_iterator(drives.root('C')))
            EXPECT_NE(e.path().filename(), "PWNED") << e.path();
        EXPECT_FALSE(std::filesystem::exists(drives.scratch("PWNED")));
        scope_.reset();
    }

    // An executable host script in C:\BIN (found as NAME, NAME.EXE, ...).
    void Script(const std::string& name, const std::string& body) {
        drives.drive('C').file("BIN/" + name, "#!/bin/sh\n" + body + "\n");
        chmod(drives.host('C', "BIN/" + name).c_str(), 0755);
    }
    std::string Output() {
        std::ifstream in(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Names(const std::string& dir) { return drives.hostNames('C', dir); }
    // Reads a directory into a pane, as the program does.
    void ShowInPane(int side, const std::string& dosDir) {
        ASSERT_TRUE(panes::ChangeDirectory(dosDir));
        panes::view.activeSide = int16_t(side);
        panes::pane[side].path = dosDir;
        panes::ReadPane(dosDir[0], side);
    }
    // Takes the innermost saved screen back; false when none was left.
    bool PopScreen() {
        std::vector<con::Cell> blank(size_t(console.Rows() * con::Columns), con::Cell{0, 0});
        console.RestoreCells(blank);
        scr::RestoreScreen();
        return console.SaveCells() != blank;
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::unique_ptr<con::ScopedConsole> scope_;
    void (*fatalExit_)(int) = nullptr;
};

} // namespace childTest
