// Renderer goldens: buffer edits in, exact terminal bytes out.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/console/console.h"

using namespace con;

namespace {

// Passed as the default cursor; the last two values 15, 0 make the renderer send only the hide
// sequence, as the cursor test at the end shows.
constexpr CursorState Hidden{1, 1, 15, 0};

struct Screen {
    Cells cells{};
    Renderer renderer;
    int rows = 25;
    uint8_t mode = 3;
    ColourDepth depth = ColourDepth::Colours16;

    Screen() {
        for (Cell& c : cells)
            c = Cell{};
    }
    void Put(int col, int row, uint8_t ch, uint8_t attr) {
        // Cells are stored row-major from 1-based positions: column 5, row 3 lands at index 2 *
        // Columns + 4.
        cells[size_t((row - 1) * Columns + col - 1)] = Cell{ch, attr};
        // Only damaged spans are considered by the next Frame, so an edit without this call would
        // never reach the output.
        renderer.Damage(row, col, col);
    }
    void Write(int col, int row, uint8_t attr, std::string_view s) {
        for (char c : s)
            Put(col++, row, uint8_t(c), attr);
    }
    std::string Frame(CursorState cursor = Hidden) {
        return renderer.Frame(cells, rows, cursor, mode, depth);
    }
};

// Escapes control bytes so that a failing golden is readable.
std::string Show(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        // Only ESC is rewritten; other bytes pass through as they are.
        if (c == 0x1B)
            out += "\\e";
        else
            out += char(c);
    }
    return out;
}

} // namespace

TEST(Render, FirstFrameClearsAndSendsEveryCell) {
    Screen s;
    std::string out = s.Frame();
    // The first frame resets attributes and clears the screen, which takes exactly 8 bytes.
    EXPECT_EQ(out.substr(0, 8), "\x1B[0m\x1B[2J");
    // Empty cells carry attribute 0x07, which renders as 0;37;40 after the home move.
    EXPECT_NE(out.find("\x1B[H\x1B[0;37;40m" + std::string(80, ' ')), std::string::npos)
        << Show(out.substr(0, 40));
    EXPECT_EQ(s.Frame(), "") << "nothing changed, nothing sent";
}

TEST(Render, Goldens) {
    struct Case {
        const char* what;
        std::function<void(Screen&)> edit;
        std::string want;
    } cases[] = {
        {"one cell, colours swapped to ANSI order", [](Screen& s) { s.Put(5, 3, 'A', 0x1F); },
         "\x1B[3;5H\x1B[97;44mA"},
        {"neighbours need no move", [](Screen& s) { s.Write(5, 3, 0x1F, "AB"); },
         "\x1B[3;5H\x1B[97;44mAB"},
        {"same row: column move only",
         [](Screen& s) {
             s.Put(5, 3, 'A', 0x1F);
             s.Put(10, 3, 'B', 0x1F);
         },
         "\x1B[3;5H\x1B[97;44mA\x1B[10GB"},
        {"only what changed in the SGR",
         [](Screen& s) {
             // 0x14 is red on blue: the text attribute numbers blue 1 and red 4, while ANSI
             // numbers red 1 and blue 4, giving 31;44.
             s.Put(1, 2, 'x', 0x14);
             s.Put(2, 2, 'y', 0x41);
             // 0xC1 differs from 0x41 only in the blink bit, so only 5 is sent.
             s.Put(3, 2, 'z', 0xC1);
         },
         "\x1B[2H\x1B[31;44mx\x1B[34;41my\x1B[5mz"},
        {"red on blue is 31;44, blue on red 34;41", [](Screen& s) { s.Put(1, 1, '*', 0x41); },
         "\x1B[H\x1B[34;41m*"},
        {"code page 437 box drawing",
         [](Screen& s) { s.Write(1, 1, 0x07, "\xDA\xC4\xBF\xB3\x10"); },
         "\x1B[H\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\xE2\x94\x82\xE2\x96\xBA"},
        {"unchanged cell in a damaged range is skipped",
         [](Screen& s) {
             // This writes the value the cell already holds, so the cell is dropped and output
             // starts at column 3 with no SGR.
             s.Put(1, 4, ' ', 0x07);
             s.Put(3, 4, 'q', 0x07);
         },
         "\x1B[4;3Hq"},
    };
    for (auto& c : cases) {
        Screen s;
        // The opening full frame is consumed, so each expected string covers only the edit.
        s.Frame();
        c.edit(s);
        EXPECT_EQ(Show(s.Frame()), Show(c.want)) << c.what;
    }
}

TEST(Render, EightColoursUseBoldForBright) {
    Screen s;
    s.depth = ColourDepth::Colours8;
    s.Frame();
    // With 8 colours, yellow 0xE is bold plus 33; the next cell's 0x6 keeps 33 and 44, so only
    // bold off (22) is sent.
    s.Put(1, 1, 'a', 0x1E);
    s.Put(2, 1, 'b', 0x16);
    EXPECT_EQ(Show(s.Frame()), Show("\x1B[H\x1B[1;33;44ma\x1B[22mb"));
}

TEST(Render, MonochromeUsesIntensityUnderlineReverseBlink) {
    Screen s;
    s.mode = 7;
    s.depth = ColourDepth::Mono;
    std::string first = s.Frame();
    EXPECT_NE(first.find("\x1B[H\x1B[0m   "), std::string::npos) << "normal is the plain style";
    s.Put(1, 1, 'a', 0x0F);
    s.Put(2, 1, 'b', 0x70);
    s.Put(3, 1, 'c', 0x01);
    // 0x87 turns blink on; its foreground 7 is the plain style, so underline is turned off.
    s.Put(4, 1, 'd', 0x87);
    // Attribute 0x00 draws a blank instead of the character.
    s.Put(5, 1, 'e', 0x00);
    EXPECT_EQ(Show(s.Frame()), Show("\x1B[H\x1B[1ma\x1B[22;7mb\x1B[4;27mc\x1B[24;5md\x1B[25m "));
}

TEST(Render, CursorShapeAndVisibility) {
    Screen s;
    s.Frame();
    EXPECT_EQ(Show(s.Frame({10, 5, 6, 7})), Show("\x1B[3 q\x1B[5;10H\x1B[?25h"));
    EXPECT_EQ(s.Frame({10, 5, 6, 7}), "");
    EXPECT_EQ(Show(s.Frame({11, 5, 0, 7})), Show("\x1B[1 q\x1B[11G"));
    // Drawing hides the cursor first, then puts it back.
    s.Put(1, 1, 'z', 0x07);
    EXPECT_EQ(Show(s.Frame({11, 5, 0, 7})), Show("\x1B[?25l\x1B[Hz\x1B[5;11H\x1B[?25h"));
    // No cells changed and the cursor becomes hidden, so the hide sequence is the whole frame.
    EXPECT_EQ(Show(s.Frame({11, 5, 15, 0})), Show("\x1B[?25l"));
}

TEST(Render, InvalidateRepaintsEverything) {
    Screen s;
    s.Frame();
    s.renderer.Invalidate();
    std::string out = s.Frame();
    EXPECT_EQ(out.substr(0, 8), "\x1B[0m\x1B[2J");
    // A full repaint must send more bytes than the 2000 cells of 25 by 80.
    EXPECT_GT(out.size(), 25u * 80u);
}

// The budgets the program's feel depends on; the numbers are printed for
// the record.
TEST(Render, HighlightBarMoveAndFullRepaintStayWithinBudget) {
    Screen s;
    s.rows = 50;
    // A file manager screen: frame, two panes of file rows, menus.
    for (int r = 1; r <= 50; ++r) {
        s.Put(1, r, 0xB3, 0x07);
        s.Put(40, r, 0xB3, 0x07);
        s.Put(41, r, 0xB3, 0x07);
        s.Put(80, r, 0xB3, 0x07);
        char name[64];
        std::snprintf(name, sizeof name, "FILE%04d TXT    12345 01-02-93  4:05p A", r);
        // Thirty-eight characters exactly fill columns 2 to 39, between the bars at columns 1 and
        // 40.
        s.Write(2, r, 0x17, std::string(name).substr(0, 38));
        s.Write(42, r, r % 7 == 0 ? 0x71 : 0x17, std::string(name).substr(0, 38));
    }
    s.Write(1, 1, 0x70, std::string(80, ' '));
    s.Write(1, 50, 0x74, "F1 Help  F2 Menu  \xDA\xC4\xC4\xBF \x10\x11");
    s.Frame();
    // Invalidating makes the measured frame a complete repaint rather than a diff against the
    // frame just sent.
    s.renderer.Invalidate();
    size_t full = s.Frame().size();

    s.Write(2, 10, 0x4F, "FILE0010 TXT    12345 01-02-93  4:05p A");
    s.Frame();
    s.Write(2, 10, 0x17, "FILE0010 TXT    12345 01-02-93  4:05p A");
    s.Write(2, 11, 0x4F, "FILE0011 TXT    12345 01-02-93  4:05p A");
    // Only this frame is measured: it restores row 10 and highlights row 11, so two rows of 38
    // cells plus moves and SGR changes are sent.
    size_t bar = s.Frame().size();

    std::printf("[ measure  ] highlight bar move: %zu bytes; full 80x50 repaint: %zu bytes\n", bar,
                full);
    EXPECT_LT(bar, 200u);
    EXPECT_LT(full, 20000u);
}
