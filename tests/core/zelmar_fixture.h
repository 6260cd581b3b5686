// zelmar in-process: a drive tree, the headless console and the shipped
// defaults; start-up with a command line, then the main loop on a script of
// keys and clicks. The script running out reads as Esc, which quits.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/defaults.h"
#include "core/core.h"
#include "panes/panes.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "screen/screen.h"
#include "support/drives.h"
#include "swap/swap.h"

namespace coreTest {

class Zelmar : public ::testing::Test {
protected:
    DriveFixture drives;
    con::HeadlessConsole console{50};
    config::Defaults defaults = config::Shipped();
    core::Outcome outcome;

    void SetUp() override {
        scope_ = std::make_unique<con::ScopedConsole>(console);
        unsetenv("ZMPATH");
        core::reachedCommands.clear();
        console.SetMousePresent(true);
        // Children started by a command never reach the terminal in tests.
        swap::childOptions.input = swap::childOptions.output = "/dev/null";
    }
    void TearDown() override {
        panes::ResetPanes();
        panes::pane[1].path.clear();
        scr::mouseActive = false;
        swap::childOptions = dos::RunOptions{};
        scope_.reset();
    }

    // Maps the drives (C: current, at `dir`) and runs start-up.
    bool Start(const std::vector<std::string>& args = {}, const std::string& dir = "") {
        if (!drives.apply()) {
            ADD_FAILURE() << drives.error();
            return false;
        }
        if (!dir.empty() && dos::ChangeDir(dir, true) != dos::Ok) {
            ADD_FAILURE() << "cannot change to " << dir;
            return false;
        }
        return core::StartUp(args, defaults, outcome);
    }
    // Runs the main loop until the script ends (Esc) or a quit.
    void Run() { core::MainLoop(); }

    panes::Pane& Left() { return panes::pane[1]; }
    panes::Pane& Right() { return panes::pane[2]; }
    panes::Pane& Active() { return panes::ActivePane(); }
    std::string CurrentName() {
        panes::Pane& p = Active();
        if (p.count == 0) return "";
        return panes::EntryFileName(p.cursor);
    }
    std::string CurrentDir() {
        std::string d;
        dos::GetCurrentDir(0, d);
        return d;
    }
    bool Called(const std::string& name) const {
        for (const auto& c : core::reachedCommands)
            if (c == name) return true;
        return false;
    }
    // Every text that stood on the prompt row during a delay (messages).
    std::vector<std::string> messages;
    void WatchMessages() {
        console.onDelay = [this](con::HeadlessConsole& c, int) {
            messages.push_back(c.Line(scr::promptRow));
        };
    }
    bool MessageShown(const std::string& text) const {
        for (const auto& m : messages)
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    int R() const { return scr::promptRow; }

    // Every text that stood on the two bottom rows while the program waited
    // for a key: the questions and prompts the commands asked.
    std::vector<std::string> asked;
    void WatchPrompts() {
        console.onInput = [this](con::HeadlessConsole& c) {
            for (int row : {R(), R() + 1}) {
                std::string line = c.Line(row);
                if (asked.empty() || asked.back() != line) asked.push_back(line);
            }
        };
    }
    bool Asked(const std::string& text) const {
        for (const auto& a : asked)
            if (a.find(text) != std::string::npos) return true;
        return false;
    }

private:
    std::unique_ptr<con::ScopedConsole> scope_;
};

// `n` files F001.TXT ... on a drive, in creation order.
inline void ManyFiles(DriveFixture::Builder b, int n, const std::string& dir = "") {
    for (int i = 1; i <= n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "F%03d.TXT", i);
        b.file(dir.empty() ? name : dir + "/" + name, "x");
    }
}

} // namespace coreTest
