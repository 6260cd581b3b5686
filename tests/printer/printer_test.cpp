// LPT1 over files and print commands, on a real temporary directory.
#include "platform/printer/printer.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zm-printer-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        printer::ResetLpt1();
        unsetenv("ZMPRINTER");
        fs::remove_all(dir);
    }
    std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir;
};

// Every byte value, the control codes the programs send among them.
std::string AllBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i)
        s += static_cast<char>(i);
    return s + "\x1bN\x06\r\n\x0c";
}

TEST_F(PrinterTest, FileReceivesBytesExactlyAndAppended) {
    fs::path out = dir / "lpt1.prn";
    std::ofstream(out, std::ios::binary) << "before|";
    {
        printer::Device lpt(out.string());
        EXPECT_EQ(lpt.Initialise(), printer::StatusReady);
        EXPECT_EQ(lpt.Write(7), printer::Ok);
        EXPECT_EQ(lpt.Write(AllBytes()), printer::Ok);
        EXPECT_EQ(lpt.Flush(), printer::Ok);
        EXPECT_EQ(lpt.Status(), printer::StatusReady);
        // Bytes are there at once, before the job ends.
        EXPECT_EQ(Slurp(out), "before|\x07" + AllBytes());
    }
    EXPECT_EQ(Slurp(out), "before|\x07" + AllBytes());
}

TEST_F(PrinterTest, UnsetMeansNoPrinter) {
    printer::Device lpt("");
    EXPECT_TRUE(printer::StatusIsError(lpt.Initialise()));
    EXPECT_EQ(lpt.Status(), printer::StatusNotResponding);
    EXPECT_EQ(lpt.Write(7), printer::ErrNotReady);
    EXPECT_EQ(lpt.Flush(), printer::ErrNotReady);
}

TEST_F(PrinterTest, Lpt1FollowsZmprinter) {
    EXPECT_TRUE(printer::StatusIsError(printer::Lpt1().Status())); // unset
    fs::path out = dir / "env.prn";
    setenv("ZMPRINTER", out.c_str(), 1);
    printer::ResetLpt1();
    EXPECT_EQ(printer::Lpt1().Write("\x1bO"), printer::Ok);
    EXPECT_EQ(Slurp(out), "\x1bO");
    printer::UseLpt1("");
    EXPECT_EQ(printer::Lpt1().Write(7), printer::ErrNotReady);
}

TEST_F(PrinterTest, PipeCommandReceivesBytesOneRunPerJob) {
    fs::path out = dir / "piped.prn";
    printer::Device lpt("|cat >> '" + out.string() + "'; echo noise; echo noise >&2");
    EXPECT_EQ(lpt.Write(AllBytes()), printer::Ok);
    EXPECT_EQ(lpt.Status(), printer::StatusReady);
    EXPECT_EQ(lpt.EndJob(), printer::Ok);
    EXPECT_EQ(Slurp(out), AllBytes());
    EXPECT_EQ(lpt.Write("second"), printer::Ok);
    EXPECT_EQ(lpt.EndJob(), printer::Ok);
    EXPECT_EQ(Slurp(out), AllBytes() + "second");
}

TEST_F(PrinterTest, FailingTargetsReportErrors) {
    // A file that cannot be opened: the printer does not respond.
    printer::Device missing((dir / "later" / "lpt1").string());
    EXPECT_EQ(missing.Initialise(), printer::StatusNotResponding);
    EXPECT_EQ(missing.Write(7), printer::ErrNotReady);
    // It stays so until it is initialised once the target is there.
    fs::create_directory(dir / "later");
    EXPECT_EQ(missing.Write(7), printer::ErrNotReady);
    EXPECT_EQ(missing.Initialise(), printer::StatusReady);
    EXPECT_EQ(missing.Write(7), printer::Ok);
    EXPECT_EQ(Slurp(dir / "later" / "lpt1"), "\x07");

    // A full disk is the printer out of paper, and stays so.
    printer::Device full("/dev/full");
    EXPECT_EQ(full.Initialise(), printer::StatusReady);
    EXPECT_EQ(full.Write(7), printer::ErrOutOfPaper);
    EXPECT_EQ(full.Status(), printer::StatusNoPaper);

    // A command that fails is reported when its job ends.
    printer::Device failing("|cat >/dev/null; exit 3");
    EXPECT_EQ(failing.Write("x"), printer::Ok);
    EXPECT_EQ(failing.EndJob(), printer::ErrWriteFault);

    // A command that goes away takes nothing more, and the program lives on
    // (no SIGPIPE).
    printer::Device gone("|exit 0");
    gone.Initialise();
    for (int i = 0; i < 200 && !printer::StatusIsError(gone.Status()); ++i)
        usleep(10000);
    EXPECT_EQ(gone.Status(), printer::StatusNotResponding);
    EXPECT_EQ(gone.Write(std::string(1 << 17, 'x')), printer::ErrNotReady);

    printer::Device broken("|exit 0");
    broken.Initialise();
    // More than a pipe holds: the write waits until the command has ended
    // and then finds no reader.
    EXPECT_EQ(broken.Write(std::string(1 << 17, 'x')), printer::ErrNotReady);
}

// A print command that stops taking bytes, or never ends after its job, is
// given up after the time-out: the program is never held by it.
TEST_F(PrinterTest, CommandThatStopsAnsweringIsGivenUp) {
    printer::Device stuck("|sleep 30");
    stuck.SetTimeout(300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(stuck.Write(std::string(1 << 20, 'x')), printer::ErrNotReady);
    EXPECT_EQ(stuck.Status(), printer::StatusNotResponding);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    printer::Device endless("|cat >/dev/null; sleep 30");
    endless.SetTimeout(300);
    EXPECT_EQ(endless.Write("page"), printer::Ok);
    const auto ending = std::chrono::steady_clock::now();
    EXPECT_EQ(endless.EndJob(), printer::ErrWriteFault);
    EXPECT_LT(std::chrono::steady_clock::now() - ending, std::chrono::seconds(10));
    // The next job starts afresh.
    EXPECT_EQ(endless.Initialise(), printer::StatusReady);
}

} // namespace
