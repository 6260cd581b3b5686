// The printer submenu on the headless console with LPT1 as a file (or a
// named pipe that stops reading): the bytes the printer receives, exactly.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "utilities_fixture.h"

using namespace utilTest;

namespace {

// Each test gets LPT1 redirected to a fresh file in the scratch area, and Printed reads back
// everything the printer received.
class PrinterMenuTest : public UtilityTest {
protected:
    void SetUp() override {
        UtilityTest::SetUp();
        lptFile = drives.scratch("lpt1.prn");
        printer::UseLpt1(lptFile);
    }
    std::string Printed() {
        // Binary mode keeps the \r\n and \n\r line ends exactly as they were sent.
        std::ifstream in(lptFile, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string lptFile;
};

// A listed directory with its parent entry, a subdirectory and two files,
// every time stamp set so the printed lines are known.
void MakeWorkTree(DriveFixture& d) {
    d.drive('C')
        .file("WORK/COMMAND.COM", std::string(47845, 'x'), LocalTime(1991, 4, 9, 5, 0))
        .file("WORK/README", "twelve bytes", LocalTime(1993, 12, 31, 23, 59))
        .dir("WORK/SUB");
    // Stamps are set after the entries exist, because creating SUB and the files inside WORK
    // changes the directory times again.
    SetMtime(d.host('C', "WORK/SUB"), LocalTime(1992, 2, 3, 14, 7));
    SetMtime(d.host('C', "WORK"), LocalTime(1990, 1, 1, 0, 0));
    SetMtime(d.host('C', ""), LocalTime(1990, 1, 1, 0, 0));
}

TEST_F(PrinterMenuTest, DirectoryListingWithParentSubdirectoryAndTotal) {
    MakeWorkTree(drives);
    ASSERT_TRUE(drives.apply());
    Show(1, "C:\\WORK");
    ASSERT_EQ(Listed(1), (std::vector<std::string>{"\"PARENT\"", "SUB", "COMMAND.COM", "README"}));
    // The parent line takes its date and time from the pane itself, so the expected text does not
    // depend on the stamp the host gives the drive root.
    const std::string parentLine = "\"PARENT\"     <DIR>   " + panes::pane[1][1].dateText.str() +
                                   " " + panes::pane[1][1].timeText.str();
    console.Key('D');
    fileops::PrinterMenu();
    // The total 47857 is 47845 plus the 12 bytes of README; the <DIR> lines add nothing, and dates
    // print as month, day and year, so 9 April 1991 becomes 040991 with the hour unpadded as "
    // 5:00".
    EXPECT_EQ(Printed(), "\x07"
                         "C:\\WORK\n\r\n" +
                             parentLine +
                             "\r\n"
                             "SUB" +
                             std::string(10, ' ') + "<DIR>   020392 14:07\r\n" +
                             "COMMAND  COM   47845 040991  5:00\r\n" + "README" +
                             std::string(12, ' ') + "12 123193 23:59\r\n" +
                             "\nDirectory size:    47857\r\n\x0C");
    // The message may have been caught during a delay or may still stand on the prompt row when
    // the menu returns.
    EXPECT_TRUE(WasShown("Printing Directory") ||
                console.Line(scr::promptRow).find("Printing Directory") != std::string::npos);
}

TEST_F(PrinterMenuTest, EmptyDirectoryPrintsPathAndZeroTotal) {
    drives.drive('C');
    ASSERT_TRUE(drives.apply());
    Show(1, "C:\\");
    ASSERT_EQ(panes::pane[1].count, 0);
    // A lowercase d chooses the listing just as D does.
    console.Key('d');
    fileops::PrinterMenu();
    EXPECT_EQ(Printed(), "\x07"
                         "C:\\\n\r\n"
                         "\nDirectory size:        0\r\n\x0C");
}

TEST_F(PrinterMenuTest, NineDigitSizeAddsItsCutText) {
    drives.drive('C').file("BIG.DAT", "", LocalTime(1994, 6, 1, 9, 5));
    // truncate grows the file to 123456789 bytes without writing them, and the modification time
    // is set again afterwards because truncate changes it.
    ASSERT_EQ(truncate(drives.host('C', "BIG.DAT").c_str(), 123456789), 0); // sparse
    SetMtime(drives.host('C', "BIG.DAT"), LocalTime(1994, 6, 1, 9, 5));
    ASSERT_TRUE(drives.apply());
    Show(1, "C:\\");
    console.Key('D');
    fileops::PrinterMenu();
    // Only eight characters of the size are printed, and the total is read from that cut text, so
    // it shows 12345678 rather than the real size.
    EXPECT_EQ(Printed(), "\x07"
                         "C:\\\n\r\n"
                         "BIG      DAT12345678 060194  9:05\r\n"
                         "\nDirectory size: 12345678\r\n\x0C");
}

TEST_F(PrinterMenuTest, ListingSizeReadsNumbersOnly) {
    struct Case {
        const char* sizeText;
        int64_t adds;
    } cases[] = {{"   47845", 47845}, {"12345678", 12345678}, {" <DIR>  ", 0},
                 {"       0", 0},     {"        ", 0},        {"  12 34 ", 0}};
    // Only a field made of leading spaces and digits counts; <DIR>, blanks and a space between
    // digits all add 0.
    for (const Case& c : cases)
        EXPECT_EQ(fileops::ListingSize(c.sizeText), c.adds) << c.sizeText;
}

// Keys typed after Ctrl-P and what the printer then holds.
TEST_F(PrinterMenuTest, ChoicesSendTheirCodes) {
    drives.drive('C');
    ASSERT_TRUE(drives.apply());
    Show(1, "C:\\");
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        std::string bytes;
    } cases[] = {
        {"form feed", {'f'}, "\x07\x0C"},
        {"cancel skip-over", {'C'}, "\x07\x1BO"},
        {"Esc sends nothing more", {con::KeyEsc}, "\x07"},
        {"other keys are ignored", {'x', '1', con::KeyEnter, 'F'}, "\x07\x0C"},
        {"skip 6", {'S', '6', con::KeyEnter, con::KeyEnter}, "\x07\x1BO\x1BN\x06"},
        {"skip 33", {'S', '3', '3', con::KeyEnter, 'y'}, "\x07\x1BO\x1BN\x21"},
        {"skip 0 cancels", {'S', '0', con::KeyEnter, 'Y'}, "\x07\x1BO"},
        {"skip 0 and No gives up", {'S', '0', con::KeyEnter, 'N'}, "\x07"},
        {"skip 40 asks again",
         {'S', '4', '0', con::KeyEnter, 'Y', '6', con::KeyEnter, 'Y'},
         "\x07\x1BO\x1BN\x06"},
        {"skip 6 answered No asks again",
         {'S', '6', con::KeyEnter, 'N', '2', con::KeyEnter, 'Y'},
         "\x07\x1BO\x1BN\x02"},
        {"a letter asks again, Yes or No",
         {'S', 'x', con::KeyEnter, 'Y', 'q', con::KeyEnter, 'N', '0', con::KeyEnter, 'N'},
         "\x07"},
        {"Esc at the count gives up", {'S', con::KeyEsc}, "\x07"},
    };
    // Each case starts with no printer file and a cleared bottom row, so it sees only its own
    // bytes and questions.
    for (const Case& c : cases) {
        std::filesystem::remove(lptFile);
        scr::ClearBottomRow();
        std::vector<std::string> questions;
        std::string last;
        console.onInput = [&](con::HeadlessConsole& h) {
            std::string q = Trim(h.Line(scr::promptRow + 1));
            // A "Skip over" question is recorded only when the text on that row changed since the
            // last input, so one question that stays on screen is counted once.
            if (q != last && q.rfind("Skip over", 0) == 0) questions.push_back(q);
            last = q;
        };
        for (uint16_t k : c.keys)
            console.Key(k);
        fileops::PrinterMenu();
        EXPECT_EQ(Printed(), c.bytes) << c.name;
        EXPECT_TRUE(console.ScriptDone()) << c.name;
        // A letter typed as the count is read as 0, so the question is asked three times with 0.
        if (std::string(c.name) == "a letter asks again, Yes or No") {
            EXPECT_EQ(questions, (std::vector<std::string>{"Skip over 0 Lines? [Y]/N",
                                                           "Skip over 0 Lines? [Y]/N",
                                                           "Skip over 0 Lines? [Y]/N"}));
        }
        // Answering Yes to 40 sends nothing and asks for the count again; only the following 6 is
        // sent.
        if (std::string(c.name) == "skip 40 asks again") {
            EXPECT_EQ(questions, (std::vector<std::string>{"Skip over 40 Lines? [Y]/N",
                                                           "Skip over 6 Lines? [Y]/N"}));
        }
    }
}

TEST_F(PrinterMenuTest, MenuLineAndMouseChoices) {
    drives.drive('C');
    ASSERT_TRUE(drives.apply());
    Show(1, "C:\\");
    scr::mouseActive = true;
    console.MouseReset();
    const int r = scr::promptRow;
    std::string menuLine;
    console.onInput = [&](con::HeadlessConsole& h) {
        // The menu line is taken at the first input, before any click changes the row.
        if (menuLine.empty()) menuLine = h.Line(r);
    };
    // A click between the words does nothing, one on "<F>ormfeed" chooses it.
    console.Click(19, r);
    console.Click(10, r);
    fileops::PrinterMenu();
    EXPECT_EQ(menuLine, scr::Centre("Send <F>ormfeed   <S>et or <C>ancel skip-over-perf  "
                                    "<D>irectory   <ESC> Quit",
                                    80));
    // The click on <F>ormfeed sends the same bytes as typing F.
    EXPECT_EQ(Printed(), "\x07\x0C");

    std::filesystem::remove(lptFile);
    console.Click(10, r - 3); // another row: Esc
    fileops::PrinterMenu();
    EXPECT_EQ(Printed(), "\x07");

    std::filesystem::remove(lptFile);
    console.Click(31, r); // "<C>ancel"
    fileops::PrinterMenu();
    EXPECT_EQ(Printed(), "\x07\x1BO");
}

// With LPT1 pointed at a path that cannot be opened, the menu shows its message and returns
// without reading a key.
TEST_F(PrinterMenuTest, NoPrinterSaysSoAndReadsNoKey) {
    drives.drive('C');
    ASSERT_TRUE(drives.apply());
    Show(1, "C:\\");
    printer::UseLpt1("");
    console.Key('F');
    fileops::PrinterMenu();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Printer does not respond...");
    // The message stays for a 1200 ms delay, and the typed F is still left in the script.
    EXPECT_EQ(shownMs[0], 1200);
    EXPECT_EQ(console.ScriptLeft(), 1u);
}

TEST_F(PrinterMenuTest, PrinterThatRecoversIsUsedAgain) {
    drives.drive('C');
    ASSERT_TRUE(drives.apply());
    Show(1, "C:\\");
    // A printer path in a directory that is not there yet: not responding.
    const std::string dir = drives.scratch("spool");
    lptFile = dir + "/lpt1.prn";
    printer::UseLpt1(lptFile);
    // No key is typed, since the menu is expected to return before it reads one.
    fileops::PrinterMenu();
    EXPECT_EQ(shown, (std::vector<std::string>{"Printer does not respond..."}));
    // Once the directory exists the same path works, so a printer that failed once is tried again
    // on the next call.
    std::filesystem::create_directory(dir);
    console.Key('F');
    fileops::PrinterMenu();
    EXPECT_EQ(Printed(), "\x07\x0C");
}

// A printer that takes the test byte and the first lines, then stops
// (paper out, cable pulled): the listing stops, the user is told, and the
// command returns instead of waiting on it.
TEST_F(PrinterMenuTest, PrinterFailingDuringListingStopsAndSaysSo) {
    auto c = drives.drive('C');
    // 300 entries make the listing far longer than the 4096-byte pipe plus the 100 bytes the
    // reader takes.
    for (int i = 0; i < 300; ++i)
        c.file("F" + std::to_string(1000 + i) + ".TXT", "x");
    ASSERT_TRUE(drives.apply());
    Show(1, "C:\\");
    ASSERT_EQ(panes::pane[1].count, 300);

    const std::string fifo = drives.scratch("lpt1.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    printer::UseLpt1(fifo);
    // The reading end is opened first, with a small pipe, so the listing
    // cannot all wait in the pipe unread.
    int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_GE(fcntl(fd, F_SETPIPE_SZ, 4096), 0);
    // O_NONBLOCK is then cleared, so reads wait for data.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string received;
    std::thread reader([&] {
        char buf[100];
        // The reader takes exactly 100 bytes and then closes its end, leaving the printer with no
        // reader.
        while (received.size() < 100) {
            ssize_t n = read(fd, buf, 100 - received.size());
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) {
                usleep(1000); // the printer has not opened its end yet
                continue;
            }
            if (n < 0) break;
            received.append(buf, size_t(n));
        }
        close(fd);
    });
    console.Key('D');
    fileops::PrinterMenu();
    // The join comes only after the menu has returned, which shows the listing stopped rather than
    // waiting on the full pipe.
    reader.join();
    EXPECT_EQ(received.substr(0, 7), "\x07"
                                     "C:\\\n\r\n");
    EXPECT_EQ(received.size(), 100u);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Printer does not respond... printing stopped.");
    ASSERT_FALSE(console.tones.empty());
    // The failure is also signalled by a 1200 Hz tone.
    EXPECT_EQ(console.tones.back().hz, 1200);
}

} // namespace
