// Scenario tests of the file utilities: a headless console with the shipped
// colours, the pane state reset, real temporary drives, and helpers that
// show a directory in a pane as the program would.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/time.h>

#include "fileops/fileops.h"
#include "panes/panes.h"
#include "platform/console/console.h"
#include "platform/printer/printer.h"
#include "screen/screen.h"
#include "support/drives.h"

namespace utilTest {

constexpr std::array<uint8_t, 24> ShippedColours = {0x0E, 0x1F, 0x0F, 0x0B, 0x07, 0x17, 0x03, 0x5F,
                                                    0x70, 0x71, 0x4F, 0x74, 0x0F, 0x09, 0x0F, 0x0F,
                                                    0x07, 0x07, 0x07, 0x70, 0x70, 0x0F, 0x70, 0x70};

inline void SetMtime(const std::string& hostPath, std::time_t t) {
    struct timeval tv[2] = {{t, 0}, {t, 0}};
    utimes(hostPath.c_str(), tv);
}

class UtilityTest : public ::testing::Test {
protected:
    con::HeadlessConsole console{50};
    DriveFixture drives;

    void SetUp() override {
        scope_ = std::make_unique<con::ScopedConsole>(console);
        scr::SelectColours(ShippedColours);
        scr::promptRow = console.Rows() - 1;
        scr::mouseActive = false;
        scr::editEscaped = false;
        panes::settings = panes::Settings{};
        panes::ResetPanes();
        // What stood on the prompt row while the program waited.
        console.onDelay = [this](con::HeadlessConsole& c, int ms) {
            shown.push_back(Trim(c.Line(scr::promptRow)));
            shownMs.push_back(ms);
        };
    }
    void TearDown() override {
        panes::ResetPanes();
        printer::ResetLpt1();
        scope_.reset();
    }

    // Shows DOS directory `path` in pane `side` (read and sorted by name).
    void Show(int side, const std::string& path) {
        ASSERT_TRUE(panes::ChangeDirectory(path)) << path;
        const int16_t saved = panes::view.activeSide;
        panes::view.activeSide = static_cast<int16_t>(side);
        panes::ReadPane(path[0], side);
        panes::DrawList(1, scr::promptRow - 4);
        panes::view.activeSide = saved;
    }
    // Index of the entry shown as NAME.EXT in a pane; 0 when not listed.
    int IndexOf(int side, const std::string& fileName) {
        const panes::Pane& p = panes::pane[side];
        for (int i = 1; i <= p.count; ++i)
            if (NameOf(p[i]) == fileName) return i;
        return 0;
    }
    void Tag(int side, const std::string& fileName) {
        const int i = IndexOf(side, fileName);
        ASSERT_NE(i, 0) << fileName;
        panes::pane[side][i].tagged = 1;
        panes::UpdateTagTotals(side);
    }
    // The names of the tagged entries of a pane, in list order.
    std::vector<std::string> Tagged(int side) {
        std::vector<std::string> out;
        const panes::Pane& p = panes::pane[side];
        for (int i = 1; i <= p.count; ++i)
            if (p[i].tagged) out.push_back(NameOf(p[i]));
        return out;
    }
    std::vector<std::string> Listed(int side) {
        std::vector<std::string> out;
        const panes::Pane& p = panes::pane[side];
        for (int i = 1; i <= p.count; ++i)
            out.push_back(NameOf(p[i]));
        return out;
    }
    static std::string NameOf(const panes::FileEntry& e) {
        std::string n, x;
        for (char c : e.name.view())
            if (c != ' ') n += c;
        for (char c : e.ext.view())
            if (c != ' ') x += c;
        return x.empty() ? n : n + "." + x;
    }
    static std::string Trim(const std::string& s) {
        size_t a = s.find_first_not_of(' ');
        if (a == std::string::npos) return "";
        size_t b = s.find_last_not_of(' ');
        return s.substr(a, b - a + 1);
    }
    bool WasShown(const std::string& text) const {
        for (const std::string& s : shown)
            if (s == text) return true;
        return false;
    }

    std::vector<std::string> shown; // prompt row at every delay, trimmed
    std::vector<int> shownMs;

private:
    std::unique_ptr<con::ScopedConsole> scope_;
};

} // namespace utilTest
