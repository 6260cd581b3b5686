// Scenario tests of the file operations: real temporary drives, the headless
// console, both panes read from those drives, and a record of what the
// prompt rows showed while the program waited for a key or stood still.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "panes/panes.h"
#include "platform/console/console.h"
#include "screen/screen.h"
#include "support/drives.h"

namespace opsTest {

// Colour table handed to scr::SelectColours in SetUp, so each test starts from the same attributes
// whatever an earlier test selected; ConfirmScope tests compare a screen attribute against the
// selected scr::colours.
constexpr std::array<uint8_t, 24> ShippedColours = {0x0E, 0x1F, 0x0F, 0x0B, 0x07, 0x17, 0x03, 0x5F,
                                                    0x70, 0x71, 0x4F, 0x74, 0x0F, 0x09, 0x0F, 0x0F,
                                                    0x07, 0x07, 0x07, 0x70, 0x70, 0x0F, 0x70, 0x70};

// Strips only spaces, not tabs: for "  ab  " a is 2 and the last non-blank is 3, so substr(2, 2)
// gives "ab"; a line of blanks, or an empty one, gives an empty string.
inline std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

class Ops : public ::testing::Test {
protected:
    con::HeadlessConsole console{50};
    DriveFixture drives;
    // Prompt-row and bottom-row texts, in the order they stood.
    std::vector<std::string> seen;

    void SetUp() override {
        // The scoped console stays installed until TearDown resets scope_, which runs before the
        // fixture's members are destroyed.
        scope_ = std::make_unique<con::ScopedConsole>(console);
        scr::SelectColours(ShippedColours);
        // The prompt row is the console's last row; Record and the scope tests also read the row
        // after it.
        scr::promptRow = console.Rows() - 1;
        scr::mouseActive = false;
        scr::editEscaped = false;
        // Cleared in TearDown so that no callback into this test's globals is left behind.
        scr::redrawBottomMenu = [] { panes::DrawBottomMenu(1); };
        // The panes and scr values are globals shared by every test, so each one is put back to a
        // known state here.
        panes::settings = panes::Settings{};
        panes::ResetPanes();
        panes::pane[1].path = "";
        panes::copyFailed = panes::fillMode = panes::scopeCancelled = 0;
        // Each time the program waits for a key or pauses, the prompt rows are recorded; a test
        // may replace onInput with its own capture.
        console.onInput = [this](con::HeadlessConsole&) { Record(); };
        console.onDelay = [this](con::HeadlessConsole&, int) { Record(); };
    }
    void TearDown() override {
        panes::ResetPanes();
        scr::redrawBottomMenu = nullptr;
        scope_.reset();
    }

    int R() const { return scr::promptRow; }

    // A row is kept only when it is not blank and differs from the last recorded entry, so one
    // prompt seen over many waits is kept once, but text repeated after a different entry is
    // recorded again.
    void Record() {
        for (int row : {R(), R() + 1}) {
            std::string t = Trim(console.Line(row));
            if (!t.empty() && (seen.empty() || seen.back() != t)) seen.push_back(t);
        }
    }
    // True when some recorded prompt text contains `text`.
    bool Saw(const std::string& text) const {
        for (const auto& s : seen)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
    // One bracketed line per recorded text, for use in failure messages.
    std::string SeenDump() const {
        std::string all;
        for (const auto& s : seen)
            all += "  [" + s + "]\n";
        return all;
    }

    // Shows `path` in pane `side` and makes that side active.
    void Show(int side, const std::string& path) {
        // The side is made active before the directory change, and the pane is then read from the
        // drive letter in path[0]; if ChangeDirectory fails, the ASSERT ends this helper before
        // the read.
        panes::view.activeSide = static_cast<int16_t>(side);
        ASSERT_TRUE(panes::ChangeDirectory(path)) << path;
        panes::ReadPane(path[0], side);
        panes::DrawList(1, R() - 4);
    }
    void Activate(int side) {
        panes::view.activeSide = static_cast<int16_t>(side);
        // Makes the pane's stored path the current directory again.
        ASSERT_TRUE(panes::ChangeDirectory(panes::pane[side].path.view()));
    }
    // Index of the entry listed as `file` ("README.TXT", "SUB") in a pane.
    int Find(int side, const std::string& file) {
        // EntryFileName is called with activeSide switched to the pane being searched, and the
        // previous side is restored afterwards. Entries are numbered from 1, so 0 means the name
        // was not found.
        const int saved = panes::view.activeSide;
        panes::view.activeSide = static_cast<int16_t>(side);
        int found = 0;
        for (int i = 1; i <= panes::pane[side].count && !found; ++i)
            if (panes::EntryFileName(i) == file) found = i;
        panes::view.activeSide = static_cast<int16_t>(saved);
        return found;
    }
    void Cursor(int side, const std::string& file) {
        const int i = Find(side, file);
        ASSERT_NE(i, 0) << file;
        panes::pane[side].cursor = static_cast<int16_t>(i);
    }
    void Tag(int side, const std::string& file) {
        const int i = Find(side, file);
        ASSERT_NE(i, 0) << file;
        // The tag flag and tagCount are set by hand, so tagging the same file twice counts it
        // twice.
        panes::pane[side][i].tagged = 1;
        ++panes::pane[side].tagCount;
    }
    uint8_t Attr(const std::string& dosPath) {
        // When GetAttr fails the test is marked failed and 0xFF is returned.
        uint8_t a = 0xFF;
        EXPECT_EQ(dos::GetAttr(dosPath, a), dos::Ok) << dosPath;
        return a;
    }
    bool Exists(const std::string& dosPath) {
        uint8_t a;
        return dos::GetAttr(dosPath, a) == dos::Ok;
    }
    uint32_t Stamp(const std::string& dosPath) {
        uint16_t t = 0, d = 0;
        EXPECT_EQ(dos::GetStamp(dosPath, t, d), dos::Ok) << dosPath;
        // The date goes in the high 16 bits and the time in the low 16 bits, so comparing two
        // stamps orders them by date first.
        return uint32_t(d) << 16 | t;
    }

private:
    std::unique_ptr<con::ScopedConsole> scope_;
};

} // namespace opsTest
