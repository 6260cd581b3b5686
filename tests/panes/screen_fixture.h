// A headless console with the shipped colours and the pane state reset, for
// tests that look at what the panes draw.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "panes/panes.h"
#include "platform/console/console.h"
#include "screen/screen.h"

namespace paneTest {

constexpr std::array<uint8_t, 24> ShippedColours = {0x0E, 0x1F, 0x0F, 0x0B, 0x07, 0x17, 0x03, 0x5F,
                                                    0x70, 0x71, 0x4F, 0x74, 0x0F, 0x09, 0x0F, 0x0F,
                                                    0x07, 0x07, 0x07, 0x70, 0x70, 0x0F, 0x70, 0x70};

class ScreenTest : public ::testing::Test {
protected:
    con::HeadlessConsole console{50};

    void SetUp() override {
        scope_ = std::make_unique<con::ScopedConsole>(console);
        scr::SelectColours(ShippedColours);
        scr::promptRow = console.Rows() - 1;
        panes::settings = panes::Settings{};
        panes::ResetPanes();
    }
    void TearDown() override {
        panes::ResetPanes();
        scope_.reset();
    }
    // Switches to the 50-line mode.
    void Tall() {
        console.SetTallMode(true);
        scr::promptRow = console.Rows() - 1;
    }
    uint8_t Slot(int n) const { return scr::colours[n]; }
    // The 38 characters of a pane's text on a row.
    std::string PaneText(int side, int row) const {
        return console.Line(row).substr(panes::PaneColumn(side) - 1, 38);
    }
    uint8_t Attr(int column, int row) const { return console.AttrAt(column, row); }
    // True when every cell of a pane's 38 columns on the row has the attribute.
    bool PaneAttr(int side, int row, uint8_t attr) const {
        std::string a = console.Attrs(row).substr(panes::PaneColumn(side) - 1, 38);
        return a.find_first_not_of(static_cast<char>(attr)) == std::string::npos;
    }

private:
    std::unique_ptr<con::ScopedConsole> scope_;
};

} // namespace paneTest
