// The screen and dialog primitives on the headless console.
#include <gtest/gtest.h>

#include "screen/screen.h"

using namespace con;

namespace {

// A fresh headless console as the current one, and the program-wide screen
// state back at its start values.
struct ScreenTest : ::testing::Test {
    // Members are built in order, so h exists before scope makes it the current console. The
    // constructor then resets the shared screen state that other tests change.
    HeadlessConsole h;
    ScopedConsole scope{h};
    ScreenTest() {
        scr::editEscaped = false;
        scr::promptRow = 24;
        scr::mouseActive = false;
        scr::redrawBottomMenu = nullptr;
        scr::workDir = "<NONE>";
    }
};

// Drops only trailing spaces, so lines can be compared without their blank tail.
std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

} // namespace

// Spare width is split with the extra space on the right: "ABCDE" in 38 has 33 spare, 16 left and
// 17 right. Text at least as wide as the field, or width 0, comes back unchanged.
TEST(Centre, MarginsAndLongText) {
    struct Case {
        const char* text;
        int width;
        const char* want;
    } cases[] = {
        {"ABCDE", 38, "                ABCDE                 "},
        {"AB", 5, " AB  "},
        {"", 3, "   "},
        {"12345678901234567890123456789012345678901", 38,
         "12345678901234567890123456789012345678901"},
        {"ABC", 0, "ABC"},
    };
    for (auto c : cases)
        EXPECT_EQ(scr::Centre(c.text, c.width), c.want) << c.text;
    EXPECT_EQ(scr::Centre("ABCDE", 38).size(), 38u);
}

// A negative count gives an empty string, and counts are capped at 80.
TEST(RepeatChar, NegativeIsEmptyAndAtMost80) {
    EXPECT_EQ(scr::RepeatChar('x', -3), "");
    EXPECT_EQ(scr::RepeatChar('x', 3), "xxx");
    EXPECT_EQ(scr::RepeatChar('x', 200).size(), 80u);
}

// From column 79, only two columns remain up to 80, so "ABC" shows as "AB". The colour written
// becomes current until UseNormalColour sets colours[5].
TEST_F(ScreenTest, WriteAtCutsAt80AndKeepsColour) {
    scr::WriteAt(79, 3, 0x4F, "ABC");
    EXPECT_EQ(h.Line(3).substr(78), "AB");
    EXPECT_EQ(h.AttrAt(79, 3), 0x4F);
    EXPECT_EQ(scr::CurrentColour(), 0x4F);
    scr::UseNormalColour();
    EXPECT_EQ(scr::CurrentColour(), scr::colours[5]);
}

// colours is indexed from 1. The default console takes table entries 1 to 12. The console built
// with 7 takes the second half: colours[1] = 13 and colours[12] = 24.
TEST_F(ScreenTest, SelectColoursTakesTheHalfOfTheMode) {
    std::array<uint8_t, 24> table{};
    for (int i = 0; i < 24; ++i)
        table[size_t(i)] = uint8_t(i + 1);
    scr::SelectColours(table);
    EXPECT_EQ(scr::colours[1], 1);
    EXPECT_EQ(scr::colours[12], 12);
    HeadlessConsole mono(25, 7);
    ScopedConsole s(mono);
    scr::SelectColours(table);
    EXPECT_EQ(scr::colours[1], 13);
    EXPECT_EQ(scr::colours[12], 24);
}

TEST_F(ScreenTest, CursorShapesOfTheTwoAdapters) {
    scr::ShowCursor();
    EXPECT_EQ(h.CursorStart(), 6);
    EXPECT_EQ(h.CursorEnd(), 7);
    scr::HideCursor();
    EXPECT_FALSE(CursorVisible(h.CursorStart(), h.CursorEnd()));
    HeadlessConsole mono(25, 7);
    ScopedConsole s(mono);
    scr::ShowCursor();
    EXPECT_EQ(mono.CursorStart(), 12);
    EXPECT_EQ(mono.CursorEnd(), 13);
}

// Only three levels are kept. The fourth SaveScreen is ignored, so the next restore brings back
// level2 and level4 is lost. A restore with nothing saved leaves the screen as it is.
TEST_F(ScreenTest, SaveRestoreThreeLevelsAndTheFourthRule) {
    scr::WriteAt(1, 1, 7, "level0");
    scr::SaveScreen();
    scr::WriteAt(1, 1, 7, "level1");
    scr::SaveScreen();
    scr::WriteAt(1, 1, 7, "level2");
    scr::SaveScreen();
    scr::WriteAt(1, 1, 7, "level3");
    scr::SaveScreen(); // refused: nothing saved, not counted
    scr::WriteAt(1, 1, 7, "level4");
    scr::RestoreScreen(); // gives back the third level early
    EXPECT_EQ(Trimmed(h.Line(1)), "level2");
    scr::RestoreScreen();
    EXPECT_EQ(Trimmed(h.Line(1)), "level1");
    scr::RestoreScreen();
    EXPECT_EQ(Trimmed(h.Line(1)), "level0");
    scr::WriteAt(1, 1, 7, "after ");
    scr::RestoreScreen(); // nothing left
    EXPECT_EQ(Trimmed(h.Line(1)), "after");
}

// The saved screen covers all 50 rows of the tall mode, not just 25.
TEST_F(ScreenTest, SaveScreenCoversTallModes) {
    HeadlessConsole tall(50);
    ScopedConsole s(tall);
    tall.SetTallMode(true);
    scr::WriteAt(1, 50, 7, "row fifty");
    scr::SaveScreen();
    tall.Clear();
    scr::RestoreScreen();
    EXPECT_EQ(tall.FindRow("row fifty"), 50);
}

// ---- EditLine ------------------------------------------------------------

namespace {

// terminators lists the key codes that end editing. wantKey is the code EditLine returns.
// wantEscaped is the expected editEscaped after the call.
struct EditCase {
    const char* name;
    const char* offered;
    int maxLength;
    std::vector<uint16_t> keys;
    const char* terminators;
    const char* wantText;
    int wantKey;
    bool wantEscaped;
};

uint16_t K(char c) {
    return CharKey(uint8_t(c));
}

} // namespace

// Cases from the table: a printable first key replaces the offered text, while a first move keeps
// it. In a full 3-character field, typing at the start drops the last character ("ABC" to "ZAB").
// Backspace and Del at position 2 of ABCD remove B and C.
TEST_F(ScreenTest, EditLineRules) {
    const EditCase cases[] = {
        {"first printable clears", "C:\\DOS", 20, {K('X'), KeyEnter}, "\r", "X", 13, false},
        {"first move keeps",
         "C:\\DOS",
         20,
         {KeyRight, K('X'), KeyEnter},
         "\r",
         "CX:\\DOS",
         13,
         false},
        {"full field drops last", "ABC", 3, {KeyLeft, K('Z'), KeyEnter}, "\r", "ZAB", 13, false},
        {"no insert at the end of a full field",
         "ABC",
         3,
         {KeyEnd, K('Z'), KeyEnter},
         "\r",
         "ABC",
         13,
         false},
        {"esc empties and is enter", "C:\\DOS", 20, {KeyRight, KeyEsc}, "\r", "", 13, true},
        {"backspace and del",
         "ABCD",
         10,
         {KeyRight, KeyRight, KeyBackspace, KeyDel, KeyEnter},
         "\r",
         "AD",
         13,
         false},
        {"home and end",
         "AB",
         10,
         {KeyEnd, K('c'), KeyHome, K('d'), KeyEnter},
         "\r",
         "dABc",
         13,
         false},
        {"f4 clears", "ABC", 10, {KeyRight, KeyF(4), K('q'), KeyEnter}, "\r", "q", 13, false},
        {"f10 ignored without 26", "AB", 10, {KeyF(10), KeyEnter}, "\r", "AB", 13, false},
        {"f10 ends with 26", "AB", 10, {KeyF(10)}, "\r\x1A\x1B", "AB", 26, false},
        {"scan 1B ends with 27", "AB", 10, {0x1B00}, "\r\x1A\x1B", "AB", 27, false},
        {"f1 up down", "AB", 10, {KeyF(1)}, "\r\x11", "AB", 17, false},
        {"up gives 5", "AB", 10, {KeyUp}, "\r\x05", "AB", 5, false},
        {"down gives 24", "AB", 10, {KeyDown}, "\r\x18", "AB", 24, false},
        {"left at start stays", "AB", 10, {KeyLeft, K('x'), KeyEnter}, "\r", "xAB", 13, false},
        {"buttons ignored without mouse", "AB", 10, {MouseRight, KeyEnter}, "\r", "AB", 13, false},
        {"offered text longer than field", "ABCDEF", 4, {KeyEnter}, "\r", "ABCD", 13, false},
    };
    // Each case gets a fresh console so its scripted keys cannot leak into the next. ScriptDone
    // and exhaustedReads check that every key was read and no read went past the script.
    for (const auto& c : cases) {
        HeadlessConsole hc;
        ScopedConsole s(hc);
        scr::editEscaped = false;
        for (uint16_t k : c.keys)
            hc.Key(k);
        auto r = scr::EditLine(c.offered, c.maxLength, 5, 10, c.terminators);
        EXPECT_EQ(r.text, c.wantText) << c.name;
        EXPECT_EQ(r.key, c.wantKey) << c.name;
        EXPECT_EQ(scr::editEscaped, c.wantEscaped) << c.name;
        EXPECT_TRUE(hc.ScriptDone()) << c.name;
        EXPECT_EQ(hc.exhaustedReads, 0) << c.name;
    }
}

// While editing, the unused part of the 6-wide field at column 5 shows as underscores. Afterwards
// it shows as spaces. "AB" fills columns 5 and 6, so the cursor rests at 7.
TEST_F(ScreenTest, EditLineDrawsUnderscoresThenSpaces) {
    std::string during;
    h.onInput = [&](HeadlessConsole& c) {
        if (during.empty()) during = c.Line(10).substr(4, 8);
    };
    h.Keys({KeyRight, KeyEnter});
    auto r = scr::EditLine("AB", 6, 5, 10, "\r");
    EXPECT_EQ(r.text, "AB");
    EXPECT_EQ(during, "AB____  ");
    EXPECT_EQ(h.Line(10).substr(4, 8), "AB      ");
    EXPECT_EQ(h.AttrAt(5, 10), scr::colours[1]);
    EXPECT_EQ(h.CursorColumn(), 7) << "cursor after the text";
    EXPECT_FALSE(CursorVisible(h.CursorStart(), h.CursorEnd()));
}

// With the mouse active, a left click ends like Enter and keeps the text. A centre click acts like
// Esc: the text comes back empty and editEscaped is set.
TEST_F(ScreenTest, EditLineMouseButtons) {
    scr::mouseActive = true;
    h.MouseReset();
    h.Click(1, 1, MouseLeft);
    auto r = scr::EditLine("KEEP", 10, 1, 5, "\r");
    EXPECT_EQ(r.text, "KEEP");
    EXPECT_EQ(r.key, 13);
    EXPECT_FALSE(scr::editEscaped);
    h.Click(1, 1, MouseCentre);
    r = scr::EditLine("KEEP", 10, 1, 5, "\r");
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.key, 13);
    EXPECT_TRUE(scr::editEscaped);
}

// EditLine never clears editEscaped, so callers must reset it themselves.
TEST_F(ScreenTest, EditEscapedIsSticky) {
    scr::editEscaped = true;
    h.Key(KeyEnter);
    scr::EditLine("A", 5, 1, 5);
    EXPECT_TRUE(scr::editEscaped);
}

// The prompt and input go on row 25, and the Esc hint is centred on row 24. 23 characters in 80
// leave 28 on the left, so the trimmed hint ends at column 51. Column 80 of row 25 is never
// written.
TEST_F(ScreenTest, PromptLineLayout) {
    h.Write(80, 25, 0x4F, "M");
    h.Type("hello");
    h.Key(KeyEnter);
    EXPECT_EQ(scr::PromptLine("Name: ", 12), "hello");
    EXPECT_EQ(Trimmed(h.Line(24)), scr::Centre("Press <ESC> to abort...", 80).substr(0, 51));
    EXPECT_EQ(h.Line(25).substr(0, 11), "Name: hello");
    EXPECT_EQ(h.AttrAt(1, 25), scr::colours[1]);
    EXPECT_EQ(h.Get(80, 25), (Cell{'M', 0x4F})) << "the last cell is left alone";
    h.Key(KeyEsc);
    EXPECT_EQ(scr::PromptLine("Name: ", 12), "");
    EXPECT_TRUE(scr::editEscaped);
}

// Enter gives the default and Esc gives no. Other keys are ignored until y or n, in either case. A
// left click is yes and a right or centre click is no, but clicks are ignored while mouseActive is
// false.
TEST_F(ScreenTest, AskYesNo) {
    struct Case {
        bool defaultYes;
        std::vector<uint16_t> keys;
        bool mouse;
        bool want;
    } cases[] = {
        {true, {KeyEnter}, false, true},    {false, {KeyEnter}, false, false},
        {true, {KeyEsc}, false, false},     {true, {K('x'), KeyF(1), K('n')}, false, false},
        {false, {K('y')}, false, true},     {false, {K('Y')}, false, true},
        {false, {MouseLeft}, true, true},   {true, {MouseRight}, true, false},
        {true, {MouseCentre}, true, false}, {false, {MouseLeft, K('n')}, false, false},
    };
    for (const auto& c : cases) {
        HeadlessConsole hc;
        ScopedConsole s(hc);
        scr::mouseActive = c.mouse;
        hc.MouseReset();
        for (uint16_t k : c.keys) {
            if (k == MouseLeft || k == MouseRight || k == MouseCentre)
                hc.Click(10, 10, k);
            else
                hc.Key(k);
        }
        EXPECT_EQ(scr::AskYesNo(c.defaultYes), c.want);
        EXPECT_EQ(hc.exhaustedReads, 0);
    }
}

// "Disk full" is 9 characters, so centring in 80 puts 35 spaces before it. It stands for 1200 ms,
// then the bottom menu hook runs once. redraws is static so the captureless lambda can reach it.
TEST_F(ScreenTest, ShowMessageStandsThenRestoresMenu) {
    static int redraws;
    redraws = 0;
    scr::redrawBottomMenu = [] { ++redraws; };
    std::string shown;
    h.onDelay = [&](HeadlessConsole& c, int) { shown = Trimmed(c.Line(24)); };
    scr::ShowMessage("Disk full");
    EXPECT_EQ(shown, std::string(35, ' ') + "Disk full");
    EXPECT_EQ(h.AttrAt(40, 24), scr::colours[1]);
    EXPECT_EQ(h.delays, std::vector<int>{1200});
    EXPECT_EQ(redraws, 1);
}

TEST_F(ScreenTest, BeepIs1200HzFor60ms) {
    scr::Beep();
    ASSERT_EQ(h.tones.size(), 1u);
    EXPECT_EQ(h.tones[0].hz, 1200);
    EXPECT_EQ(h.tones[0].ms, 60);
}

// The box takes rows 9 to 12 and columns 20 to 59. After its 2000 ms delay, the row-10 dots
// underneath are back.
TEST_F(ScreenTest, OutOfMemoryBoxStandsTwoSecondsAndGoesAway) {
    h.Write(1, 10, 7, std::string(80, '.'));
    std::vector<std::string> box;
    h.onDelay = [&](HeadlessConsole& c, int) {
        for (int r = 9; r <= 12; ++r)
            box.push_back(c.Line(r).substr(19, 40));
    };
    scr::OutOfMemoryBox();
    ASSERT_EQ(box.size(), 4u);
    EXPECT_EQ(box[0], "\xDA" + std::string(38, '\xC4') + "\xBF");
    EXPECT_EQ(box[1], "\xB3            Out of memory...          \xB3");
    EXPECT_EQ(box[2], "\xB3  Displayed data may not be complete! \xB3");
    EXPECT_EQ(box[3], "\xC0" + std::string(38, '\xC4') + "\xD9");
    EXPECT_EQ(h.delays, std::vector<int>{2000});
    EXPECT_EQ(h.Line(10), std::string(80, '.'));
}

// Codes 8, -1 and -4 all read as insufficient memory. -2 has its own text, and any unlisted code,
// 0 included, shows its number. Each text is centred on row 24 for 2000 ms.
TEST_F(ScreenTest, ShowExecErrorTexts) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {2, "ERROR on EXEC return: File not found... "},
        {3, "ERROR on EXEC return: Path nor found... "},
        {8, "ERROR on EXEC return: Insufficient memory... "},
        {-1, "ERROR on EXEC return: Insufficient memory... "},
        {-4, "ERROR on EXEC return: Insufficient memory... "},
        {14, "ERROR on EXEC return: Invalid drive spec... "},
        {15, "ERROR on EXEC return: Other error (15)... "},
        {0, "ERROR on EXEC return: Other error (0)... "},
        {-2, "Setblock error - Do NOT run mem-res (TSR) programs from ZELMAR"},
    };
    for (auto c : cases) {
        HeadlessConsole hc;
        ScopedConsole s(hc);
        scr::ShowExecError(c.code);
        EXPECT_EQ(hc.Line(24), scr::Centre(c.text, 80)) << c.code;
        EXPECT_EQ(hc.delays, std::vector<int>{2000});
    }
}

// ClearPromptRow blanks row 24 in colours[5]. ClearBottomRow blanks row 25 except its last cell.
TEST_F(ScreenTest, ClearRows) {
    h.Write(1, 24, 0x4F, std::string(80, 'x'));
    h.Write(1, 25, 0x4F, std::string(80, 'x'));
    scr::ClearPromptRow();
    scr::ClearBottomRow();
    EXPECT_EQ(h.Line(24), std::string(80, ' '));
    EXPECT_EQ(h.Line(25), std::string(79, ' ') + "x");
    EXPECT_EQ(h.AttrAt(1, 24), scr::colours[5]);
}

// The text goes to the terminal outside the panes, and exactly one key is read before returning.
TEST_F(ScreenTest, WaitAfterProgramWritesOnTheDosScreen) {
    h.Key(K('q'));
    scr::WaitAfterProgram();
    EXPECT_EQ(h.outside, "\r\nPress any key to return to Zelmar...");
    EXPECT_TRUE(h.ScriptDone());
}

// With <NONE>, the file is ZMPATH.FIL at the root of the drive, with the letter uppercased.
// Otherwise the file is ZMPATH plus the letter inside workDir. A backslash is added only when
// workDir does not already end in one or a colon, so E: gives E:ZMPATHC.FIL.
TEST(TreeFileName, FollowsTheWorkDirectory) {
    struct Case {
        const char* workDir;
        char drive;
        const char* want;
    } cases[] = {
        {"<NONE>", 'D', "D:\\ZMPATH.FIL"}, {"<NONE>", 'c', "C:\\ZMPATH.FIL"},
        {"E:", 'C', "E:ZMPATHC.FIL"},      {"E:\\ZM", 'A', "E:\\ZM\\ZMPATHA.FIL"},
        {"E:\\", 'A', "E:\\ZMPATHA.FIL"},
    };
    for (auto c : cases) {
        scr::workDir = c.workDir;
        EXPECT_EQ(scr::TreeFileName(c.drive), c.want) << c.workDir;
    }
    scr::workDir = "<NONE>";
}
