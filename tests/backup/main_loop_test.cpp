// The utilities as the user reaches them in zelmar's main loop: Ctrl-B,
// Ctrl-P, Alt-T and Copy onto a diskette that looks too small.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/zelmar_fixture.h"
#include "platform/printer/printer.h"

namespace {

// Drives the utilities through the real main loop via Start and Run; TearDown undoes the LPT1
// redirection before the base teardown, so a printer file set by one test does not carry into the
// next.
class UtilitiesInMainLoop : public coreTest::Zelmar {
protected:
    void TearDown() override {
        printer::ResetLpt1();
        coreTest::Zelmar::TearDown();
    }
    // Answers the first question that shows `text` with `key`.
    void Answer(std::vector<std::pair<std::string, uint16_t>> answers) {
        // Only the front pair is looked for, so answers are given strictly in order: a later
        // question that shows first stays unanswered until the earlier one has been matched.
        pending_ = std::move(answers);
        console.onInput = [this](con::HeadlessConsole& h) {
            // The typed-ahead script must be used up first, so keys queued with console.Keys reach
            // the program before any answer does.
            if (pending_.empty() || !h.ScriptDone()) return;
            if (h.Shows(pending_.front().first)) {
                h.Key(pending_.front().second);
                // The matched question text is recorded, which lets tests check both how many
                // questions came and in what order.
                asked.push_back(pending_.front().first);
                pending_.erase(pending_.begin());
            }
        };
    }
    // Texts of the questions answered so far, in the order they were answered.
    std::vector<std::string> asked;

private:
    // Questions still waiting for their answer; it empties as each one is matched.
    std::vector<std::pair<std::string, uint16_t>> pending_;
};

TEST_F(UtilitiesInMainLoop, CtrlBBacksUpTaggedFiles) {
    drives.drive('C').file("WORK/A.TXT", "a").dir("SAVE");
    ASSERT_TRUE(Start({"c:\\work", "c:\\save"}));
    Answer({{"Backup C:\\WORK to C:\\SAVE?", 'Y'}});
    console.Keys({con::KeyCtrlHome, con::KeyDown, con::KeyF(9), con::CtrlKey('B')});
    Run();
    // Exactly one question came, naming the source and target directories of the two panes.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(drives.read('C', "SAVE/A.TXT"), "a");
}

TEST_F(UtilitiesInMainLoop, CtrlPPrintsTheDirectory) {
    drives.drive('C').file("A.TXT", "abc");
    const std::string lpt = drives.scratch("lpt1.prn");
    printer::UseLpt1(lpt);
    ASSERT_TRUE(Start({"c:\\"}));
    console.Keys({con::CtrlKey('P'), 'D'});
    Run();
    std::ifstream in(lpt, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string printed = ss.str();
    // The first six bytes are the test byte, the path of the printed directory and a line end.
    EXPECT_EQ(printed.substr(0, 6), "\x07"
                                    "C:\\\n\r");
    // The total counts the three bytes of A.TXT.
    EXPECT_NE(printed.find("Directory size:        3\r\n\x0C"), std::string::npos) << printed;
}

TEST_F(UtilitiesInMainLoop, AltTTagsDuplicates) {
    drives.drive('C').file("L/SAME.TXT", "l").file("R/SAME.TXT", "r").file("L/OTHER.TXT", "o");
    ASSERT_TRUE(Start({"c:\\l", "c:\\r"}));
    // The second answer dismisses the summary that follows the tagging.
    Answer({{"Tag [A]ll duplicates", 'A'}, {"(Press any key to continue)", ' '}});
    console.Key(con::AltKey('T'));
    Run();
    EXPECT_EQ(asked.size(), 2u);
    // Only SAME.TXT is in both panes, so one entry is tagged on each side and OTHER.TXT is not.
    EXPECT_EQ(Left().tagCount, 1);
    EXPECT_EQ(Right().tagCount, 1);
}

TEST_F(UtilitiesInMainLoop, CopyOntoASmallDisketteOffersTheFill) {
    drives.drive('C').file("SRC/BIG.DAT", std::string(3000, 'b'));
    // 2048 bytes free is less than the 3000-byte file, so Copy offers the fill instead of copying.
    drives.diskette('A', 2048);
    ASSERT_TRUE(Start({"c:\\src", "a:\\"}));
    Answer({{"Continue by FILLING multiple disks?", 'Y'},
            {"Current disk full.", con::KeyEsc},
            {"FILL complete.", '1'}});
    console.Keys({con::KeyCtrlHome, con::KeyDown, con::KeyF(9), 'C'});
    Run();
    EXPECT_EQ(asked, (std::vector<std::string>{"Continue by FILLING multiple disks?",
                                               "Current disk full.", "FILL complete."}));
    // Option 1 keeps the original tags, so BIG.DAT stays tagged even though nothing reached the
    // diskette.
    EXPECT_EQ(Left().tagCount, 1);
}

} // namespace
