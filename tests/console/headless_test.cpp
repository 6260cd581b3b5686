// The video buffer, the mouse driver state and the headless console's script.
#include <gtest/gtest.h>

#include "platform/console/console.h"

using namespace con;

// Columns and rows are 1-based: writing ten characters at column 75 fills columns 75 to 80 with
// "ABCDEF" and drops the last four. Line(2) is 0-based, so substr(74) starts at column 75. Column
// 80 takes the written attribute 0x1F, while column 74 keeps the default 0x07.
TEST(Buffer, WriteIsCutAtColumn80AndReadBackAsText) {
    HeadlessConsole h;
    h.Write(75, 2, 0x1F, "ABCDEFGHIJ");
    EXPECT_EQ(h.Line(2).substr(74), "ABCDEF");
    EXPECT_EQ(h.AttrAt(80, 2), 0x1F);
    EXPECT_EQ(h.AttrAt(74, 2), 0x07);
    EXPECT_EQ(h.FindRow("ABCDEF"), 2);
}

// Tall mode picks the largest of 25, 43 or 50 rows that fits the terminal, and never fewer than
// 25. For example, 24 rows gives 25, 49 gives 43 and 60 gives 50. Leaving tall mode always returns
// 25.
TEST(Buffer, TallModeFollowsTerminalRows) {
    struct Case {
        int terminalRows, tall;
    } cases[] = {{24, 25}, {30, 25}, {43, 43}, {49, 43}, {50, 50}, {60, 50}};
    // Each case gets a fresh console, so the mode chosen in one case cannot carry into the next.
    for (auto c : cases) {
        HeadlessConsole h(c.terminalRows);
        EXPECT_EQ(h.SetTallMode(true), c.tall) << c.terminalRows;
        EXPECT_EQ(h.Rows(), c.tall);
        EXPECT_EQ(h.SetTallMode(false), 25);
    }
}

// SaveCells copies every cell of the current mode, which is 43 * 80 = 3440 in 43-row mode.
// Restoring those cells brings back text on the last row, which only exists in the tall mode.
TEST(Buffer, SaveAndRestoreCellsCoverTheWholeMode) {
    HeadlessConsole h(43);
    h.SetTallMode(true);
    h.Write(1, 43, 0x4F, "bottom");
    auto saved = h.SaveCells();
    EXPECT_EQ(saved.size(), 43u * 80u);
    h.Clear();
    EXPECT_FALSE(h.Shows("bottom"));
    h.RestoreCells(saved);
    EXPECT_EQ(h.FindRow("bottom"), 43);
}

// Type queues one BIOS pair per character: the high byte is the scan code and the low byte is the
// character, as 'a' gives 0x1E61. Extended keys such as F1 have a zero low byte. Once the script
// is empty, ReadKey returns Esc and counts the read in exhaustedReads, so a program waiting
// forever still ends.
TEST(Headless, ScriptedKeysThenEscWhenExhausted) {
    HeadlessConsole h;
    h.Type("aZ");
    h.Key(KeyF(1));
    EXPECT_TRUE(h.KeyPressed());
    EXPECT_EQ(h.ReadKey(), 0x1E61);
    EXPECT_EQ(h.ReadKey(), 0x2C5A);
    EXPECT_EQ(h.ReadKey(), 0x3B00);
    EXPECT_FALSE(h.KeyPressed());
    EXPECT_EQ(h.ReadKey(), KeyEsc);
    EXPECT_EQ(h.exhaustedReads, 1);
}

// Pause holds back the scripted keys behind it until the virtual clock has moved 500 ms. Delay
// advances that clock without real waiting, so 499 ms is not enough and one more ms releases
// Enter.
TEST(Headless, PauseHoldsKeysBackInVirtualTime) {
    HeadlessConsole h;
    h.Pause(500);
    h.Key(KeyEnter);
    EXPECT_FALSE(h.KeyPressed());
    h.Delay(499);
    EXPECT_FALSE(h.KeyPressed());
    h.Delay(1);
    EXPECT_TRUE(h.KeyPressed());
    EXPECT_EQ(h.Millis(), 500u);
}

// onInput runs when the program asks for a key and the script has nothing ready. The callback can
// read the screen and queue a key that answers it, which ReadKey then returns.
TEST(Headless, CallbackSeesTheScreenWhenProgramWaits) {
    HeadlessConsole h;
    h.onInput = [](HeadlessConsole& c) {
        if (c.Shows("Insert disk") && c.ScriptDone()) c.Key('Y');
    };
    h.Write(1, 24, 0x0E, "Insert disk");
    EXPECT_EQ(h.ReadKey() & 0xFF, 'Y');
}

// Before MouseReset, scripted mouse events produce no key. The loop drains them so the later part
// starts from an empty script.
TEST(Mouse, ClickReportedOnPressOrAfterRelease) {
    HeadlessConsole h;
    h.Click(10, 5);
    while (!h.ScriptDone())
        EXPECT_FALSE(h.KeyPressed()) << "no mouse driver reset: no buttons";
    ASSERT_TRUE(h.MouseReset());
    // Click-on-press mode reports MouseLeft as soon as the button goes down. ButtonsDown is a
    // mask: 1 for left, 2 for right.
    h.SetClickOnRelease(false);
    h.Press(10, 5);
    EXPECT_TRUE(h.KeyPressed());
    EXPECT_EQ(h.ReadKey(), MouseLeft);
    EXPECT_EQ(h.ButtonsDown(), 1);
    h.Release(10, 5);
    // In click-on-release mode the press gives no key. Each KeyPressed poll takes one scripted
    // event: the first poll takes the left release (mask 0), the second takes the right press
    // (mask 2).
    h.SetClickOnRelease(true);
    h.Press(12, 6, MouseRight);
    EXPECT_FALSE(h.KeyPressed());
    EXPECT_EQ(h.ButtonsDown(), 0) << "the left release was seen by the last poll";
    EXPECT_FALSE(h.KeyPressed());
    EXPECT_EQ(h.ButtonsDown(), 2);
    h.Release(12, 6, MouseRight);
    // The click is reported on release, and the pointer sits where the release happened.
    EXPECT_EQ(h.ReadKey(), MouseRight);
    EXPECT_EQ(h.PointerColumn(), 12);
    EXPECT_EQ(h.PointerRow(), 6);
}

// A motion event is consumed by one poll, which moves the pointer but yields no key. WaitInput
// therefore returns false, and the Enter queued behind the motion stays for the next poll.
TEST(Mouse, MoveIsSeenByOnePollWithoutAKey) {
    HeadlessConsole h;
    h.MouseReset();
    h.MoveTo(50, 10);
    h.Key(KeyEnter);
    EXPECT_FALSE(h.WaitInput(-1));
    EXPECT_EQ(h.PointerColumn(), 50);
    EXPECT_TRUE(h.KeyPressed());
}

// The pointer is drawn as (cell & screen mask) ^ pointer mask, with the attribute in the high
// byte. 'X' on 0x17 is 0x1758; & 0x00FF gives 0x0058; ^ 0x2E00 gives 0x2E58, which is 'X' on 0x2E.
TEST(Mouse, PointerMasksApplyOnlyToTheFrame) {
    HeadlessConsole h;
    h.MouseReset();
    h.SetPointerMasks(0x00FF, 0x2E00);
    h.Write(3, 3, 0x17, "X");
    h.MovePointer(3, 3);
    h.ShowPointer();
    Renderer r;
    Cells frame;
    // Probe adds no members; it only makes the protected ComposeFrame callable on the console.
    struct Probe : HeadlessConsole {
        using Console::ComposeFrame;
    };
    static_cast<Probe&>(static_cast<HeadlessConsole&>(h)).ComposeFrame(frame, r);
    // Frame indices are 0-based, so cell (3, 3) is at 2 * 80 + 2. The buffer itself keeps the
    // written attribute, because the mask only touches the composed frame.
    EXPECT_EQ(frame[2 * 80 + 2], (Cell{'X', 0x2E}));
    EXPECT_EQ(h.Get(3, 3), (Cell{'X', 0x17}));
    // Visibility keeps a hide count: each hide must be matched by a show before the pointer
    // appears again.
    h.HidePointer();
    h.HidePointer();
    h.ShowPointer();
    EXPECT_FALSE(h.PointerVisible()) << "two hides need two shows";
}

namespace {
// Feeder hands decoded mouse reports straight to the console, without the key decoder. Button 1 is
// the left button, and motion and wheel reports pass 0.
struct Feeder : HeadlessConsole {
    using Console::FeedMouse;
    void Feed(MouseAction action, int column, int row, uint8_t button = 1) {
        MouseReport m;
        m.action = action;
        m.column = column;
        m.row = row;
        m.button = button;
        FeedMouse(m);
    }
};
} // namespace

// Only columns 1 to 80 and rows 1 to 25 belong to the screen. Each case sends presses, a release,
// a wheel step and a motion from outside, in both click modes. None of them may produce a key,
// leave a button down or move the pointer.
TEST(Mouse, ReportsBeyondTheProgramsScreenAreNoInput) {
    // An 80x25 screen in a larger window: the blank part and beyond.
    struct Case {
        int col, row;
    } outside[] = {{81, 10}, {10, 26}, {120, 40}, {0, 5}, {5, 0}, {-1, -1}};
    for (auto c : outside) {
        Feeder h;
        h.MouseReset();
        h.MovePointer(30, 10);
        for (bool onRelease : {false, true}) {
            h.SetClickOnRelease(onRelease);
            h.Feed(MouseAction::Press, c.col, c.row);
            h.Feed(MouseAction::Release, c.col, c.row);
            h.Feed(MouseAction::Press, c.col, c.row, 2);
            h.Feed(MouseAction::WheelUp, c.col, c.row, 0);
            h.Feed(MouseAction::Motion, c.col, c.row, 0);
        }
        EXPECT_FALSE(h.KeyPressed()) << c.col << "," << c.row;
        EXPECT_EQ(h.ButtonsDown(), 0);
        h.MovePointer(30, 10);
        h.Feed(MouseAction::Motion, c.col, c.row, 0);
        EXPECT_EQ(h.PointerColumn(), 30) << "the pointer stays where it was";
        EXPECT_EQ(h.PointerRow(), 10);
    }
    // Column 80, row 25 is the last cell inside the screen, so a wheel step there still counts;
    // wheel down arrives as KeyDown.
    Feeder h;
    h.MouseReset();
    h.Feed(MouseAction::WheelDown, 80, 25, 0);
    EXPECT_EQ(h.ReadKey(), KeyDown) << "the wheel inside scrolls";
}

// The press at row 25 is inside the screen. Motion to row 33 keeps the button down, but the
// pointer stays at the last row.
TEST(Mouse, ReleaseOutsideEndsADragWithoutAClick) {
    Feeder h;
    h.MouseReset();
    h.SetClickOnRelease(true);
    h.Feed(MouseAction::Press, 76, 25);
    h.Feed(MouseAction::Motion, 76, 33, 0);
    EXPECT_EQ(h.ButtonsDown(), 1);
    EXPECT_EQ(h.PointerRow(), 25);
    h.Feed(MouseAction::Release, 76, 33);
    EXPECT_EQ(h.ButtonsDown(), 0) << "the drag ends";
    EXPECT_EQ(h.PointerRow(), 25) << "as at the edge";
    EXPECT_FALSE(h.KeyPressed()) << "no click where nothing was clicked";
    // In click-on-press mode the click was reported at the press, so a release outside the screen
    // does not take it back.
    h.SetClickOnRelease(false);
    h.Feed(MouseAction::Press, 76, 20);
    h.Feed(MouseAction::Release, 90, 20);
    EXPECT_EQ(h.ReadKey(), MouseLeft) << "a press inside, reported at once, stays";
}

// Without a PasteAccepted scope, pasted text is dropped and each paste beeps once at 1200 Hz. The
// typed key behind a paste still arrives, and two more pastes add exactly two beeps.
TEST(Paste, DroppedWithOneBeepWhereNoTextIsRead) {
    HeadlessConsole h;
    h.Paste("Daily\r");
    h.Type("n");
    EXPECT_EQ(h.ReadKey(), CharKey('n')) << "the typed key after the paste";
    ASSERT_EQ(h.tones.size(), 1u);
    EXPECT_EQ(h.tones[0].hz, 1200);
    h.Paste("yy");
    h.Paste("y");
    EXPECT_FALSE(h.KeyPressed());
    EXPECT_FALSE(h.KeyPressed());
    EXPECT_FALSE(h.KeyPressed());
    EXPECT_EQ(h.tones.size(), 3u) << "one beep a paste";
}

// Inside a PasteAccepted scope, the printable pasted characters reach ReadKey. The escape sequence
// for Up and the carriage return are dropped, and all the dropped keys share one beep. The UTF-8 e
// acute arrives as code page 437 byte 0x82 with a zero scan code.
TEST(Paste, ALineEditorGetsTheTextButNoControlKeys) {
    HeadlessConsole h;
    h.Type("a");
    h.Paste("b\x1B[Ac\rd\xC3\xA9");
    h.Key(KeyEnter);
    std::vector<uint16_t> got;
    {
        // PasteAccepted lasts only for this block; leaving it makes paste drop again.
        Console::PasteAccepted text(h);
        // k starts at 0 so the loop runs at least once; it stops after the scripted Enter is read.
        for (uint16_t k = 0; k != KeyEnter;)
            got.push_back(k = h.ReadKey());
    }
    std::vector<uint16_t> want = {CharKey('a'), CharKey('b'), CharKey('c'),
                                  CharKey('d'), 0x0082,       KeyEnter};
    EXPECT_EQ(got, want);
    EXPECT_EQ(h.tones.size(), 1u) << "the dropped Up and Enter beep once";
    h.Paste("z");
    EXPECT_FALSE(h.KeyPressed()) << "after the editor, paste is dropped again";
}
