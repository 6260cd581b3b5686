// ZMDELDIR run as a program on drives mapped to a temporary tree.
#include "deldir/deldir.h"
#include "deldir/program_run.h"

#include <gtest/gtest.h>

namespace {

using e2e::Drives;
using e2e::MakeFile;
namespace fs = std::filesystem;

const std::string Question =
    "Enter \"YES\" if you're ABSOLUTELY SURE you want to delete this directory...\n\n"
    "Are you sure? ";

class DeldirRun : public ::testing::Test {
protected:
    Drives drives;
    fs::path c = drives.Map('C');
    fs::path d = drives.Map('D');
    fs::path junk = c / "junk";

    e2e::Result Deldir(const std::vector<std::string>& args, const std::string& input = "",
                       const fs::path& cwd = {}) {
        return e2e::Run(drives, "zmdeldir", args, input, cwd.empty() ? c : cwd);
    }
};

TEST_F(DeldirRun, NoArgumentShowsUsage) {
    e2e::Result r = Deldir({});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, deldir::UsageText());
}

TEST_F(DeldirRun, RootsShortPathsAndMissingDirectoriesAreRefused) {
    fs::create_directories(junk);
    MakeFile(junk / "keep.txt", 10);
    // "C:\JUNK\.." and "C:\." pass the length rule but name the root.
    for (std::string arg : {"C:\\", "c:", "C:\\NOPE", "Q:\\JUNK", "C:\\JUNK\\..", "C:\\."}) {
        e2e::Result r = Deldir({arg});
        EXPECT_EQ(r.exitCode, 1) << arg;
        EXPECT_EQ(r.out,
                  "Illegal directory: " + deldir::UpperCase(arg) + "\n\n" + deldir::UsageText())
            << arg;
    }
    EXPECT_TRUE(fs::exists(junk / "keep.txt"));
}

// A tree with every kind of entry: plain, read-only, hidden, a hidden
// read-only system file, and a hidden directory with contents.
TEST_F(DeldirRun, YesDeletesEverythingWithReportAndProgress) {
    MakeFile(junk / "sub" / "f1.txt", 1000);
    MakeFile(junk / "sub" / "IO.SYS", 500);
    e2e::SetDosAttr(junk / "sub" / "IO.SYS", 0x06);
    e2e::MakeReadOnly(junk / "sub" / "IO.SYS");
    MakeFile(junk / ".cache" / "x.dat", 1000);
    MakeFile(junk / "F2.TXT", 499000);
    MakeFile(junk / "R.TXT", 1000);
    e2e::MakeReadOnly(junk / "R.TXT");
    MakeFile(junk / ".secret", 0);

    e2e::Result r = Deldir({"c:\\junk"}, "YES\n");
    EXPECT_EQ(r.out, "Checking directory \"C:\\JUNK\"..."
                     "Directory \"C:\\JUNK\" has:\n"
                     "       6 files (2 read-only, 3 hidden or system)\n"
                     "       2 subdirectories\n"
                     "  502500 bytes (over 502 thousand)\n\n" +
                         Question +
                         "\n"
                         "Files:   5  Directories:   2\r"
                         "Files:   4  Directories:   2\r"
                         "Files:   3  Directories:   2\r"
                         "Files:   2  Directories:   2\r"
                         "Files:   2  Directories:   1\r"
                         "Files:   1  Directories:   1\r"
                         "Files:   0  Directories:   1\r"
                         "Files:   0  Directories:   0\r"
                         "\n\nC:\\JUNK deleted.\n\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(fs::exists(junk));
    EXPECT_TRUE(fs::exists(c));
}

TEST_F(DeldirRun, OnlyYesInAnyCaseDeletes) {
    struct Case {
        const char* input;
        bool deleted;
    } cases[] = {{"yes\n", true}, {"Yes\n", true},   {"\n", false},  {"Y\n", false},
                 {"", false},     {"YES!\n", false}, {"no\n", false}};
    for (const Case& k : cases) {
        MakeFile(junk / "a.txt", 2500);
        e2e::Result r = Deldir({"C:\\JUNK"}, k.input);
        EXPECT_EQ(fs::exists(junk), !k.deleted) << k.input;
        std::string report = "Directory \"C:\\JUNK\" has:\n"
                             "       1 files \n"
                             "       0 subdirectories\n"
                             "    2500 bytes (over 2 thousand)\n\n" +
                             Question;
        if (k.deleted) {
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_NE(
                r.out.find(report + "\nFiles:   0  Directories:   0\r\n\nC:\\JUNK deleted.\n\n"),
                std::string::npos)
                << r.out;
        } else {
            EXPECT_EQ(r.out, "Checking directory \"C:\\JUNK\"..." + report +
                                 "\nDirectory unchanged...\n\n");
            EXPECT_TRUE(fs::exists(junk / "a.txt"));
        }
    }
}

TEST_F(DeldirRun, SmallAndMillionTotals) {
    MakeFile(junk / "a.txt", 999);
    EXPECT_NE(Deldir({"C:\\JUNK"}).out.find("     999 bytes\n\nEnter"), std::string::npos);
    MakeFile(junk / "b.txt", 1500000 - 999);
    EXPECT_NE(Deldir({"C:\\JUNK"}).out.find(" 1500000 bytes (over 1 million)\n\n"),
              std::string::npos);
}

// Links inside the tree lead outside it: to a directory with a file, and to
// a read-only file. Deleting the tree removes the links and nothing else.
TEST_F(DeldirRun, SymbolicLinksAreRemovedNeverFollowed) {
    fs::path outside = drives.base() / "outside";
    MakeFile(outside / "precious.txt", 100);
    MakeFile(outside / "ro.txt", 50);
    e2e::MakeReadOnly(outside / "ro.txt");
    MakeFile(junk / "own.txt", 10);
    fs::create_directory_symlink(outside, junk / "link");
    fs::create_symlink(outside / "precious.txt", junk / "file.lnk");
    fs::create_symlink(outside / "ro.txt", junk / "ro.lnk");
    // A link to the drive's own parent directory, and one to the tree itself.
    fs::create_directory_symlink(c, junk / "up");
    fs::create_directory_symlink(junk, junk / "self");

    e2e::Result r = Deldir({"C:\\JUNK"}, "YES\n");
    EXPECT_NE(r.out.find("C:\\JUNK deleted."), std::string::npos) << r.out;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(junk)));
    EXPECT_EQ(e2e::ReadAll(outside / "precious.txt"), std::string(100, 'x'));
    EXPECT_EQ(e2e::ReadAll(outside / "ro.txt"), std::string(50, 'x'));
    EXPECT_TRUE(fs::exists(c));
}

// The link to an outside read-only file shows the file's read-only bit; DOS
// refuses to delete a read-only entry, and clearing the bit through the link
// would make the outside file writable. Needs the DOS layer to delete a link
// without looking at its target's read-only bit.
TEST_F(DeldirRun, DISABLED_LinkToReadOnlyFileLeavesTheFileAsItWas) {
    fs::path outside = drives.base() / "outside";
    MakeFile(outside / "ro.txt", 50);
    e2e::MakeReadOnly(outside / "ro.txt");
    fs::create_symlink(outside / "ro.txt", junk / "ro.lnk");
    e2e::Result r = Deldir({"C:\\JUNK"}, "YES\n");
    EXPECT_NE(r.out.find("C:\\JUNK deleted."), std::string::npos) << r.out;
    EXPECT_EQ(fs::status(outside / "ro.txt").permissions() & fs::perms::owner_write,
              fs::perms::none);
}

// Started from another drive: the final change to the parent happens on the
// tree's own drive, so the tree, no longer current there, can be removed.
TEST_F(DeldirRun, TreeOnAnotherDriveThanTheCurrentOne) {
    MakeFile(junk / "a.txt", 1);
    e2e::Result r = Deldir({"C:\\JUNK"}, "YES\n", d);
    EXPECT_NE(r.out.find("\n\nC:\\JUNK deleted.\n\n"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(junk));
}

// A relative argument names one directory for the scan, the report and the
// removal; the report shows its full path.
TEST_F(DeldirRun, RelativePathIsTakenFromTheCurrentDirectory) {
    MakeFile(junk / "in" / "a.txt", 1);
    MakeFile(junk / "junk" / "b.txt", 1);
    e2e::Result r = Deldir({"junk"}, "YES\n", c);
    EXPECT_NE(r.out.find("Directory \"C:\\JUNK\" has:\n       2 files \n       2 subdirectories\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\n\nC:\\JUNK deleted.\n\n"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(junk));
}

// Nothing can be deleted on a write-protected drive: every failure is shown
// and the end says the directory was not removed.
TEST_F(DeldirRun, FailuresAreReportedAndTheEndSaysSo) {
    Drives other;
    fs::path e = other.Map('C', "readonly = yes");
    MakeFile(e / "junk" / "sub" / "a.txt", 1);
    e2e::Result r = e2e::Run(other, "zmdeldir", {"C:\\JUNK"}, "YES\n", e);
    EXPECT_NE(r.out.find("\nError deleting C:\\JUNK\\SUB\\A.TXT\n"
                         "Files:   1  Directories:   1\r"
                         "Error removing C:\\JUNK\\SUB\n"
                         "Files:   1  Directories:   1\r"
                         "\n\nError removing C:\\JUNK\n\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(fs::exists(e / "junk" / "sub" / "a.txt"));
}

// Ctrl-C while the question waits: the message, and the program goes on.
TEST_F(DeldirRun, CtrlCContinues) {
    MakeFile(junk / "a.txt", 1);
    e2e::Interaction ctrlC;
    ctrlC.during = [](pid_t child, const fs::path& outFile, int) {
        ASSERT_TRUE(e2e::WaitForOutput(outFile, "Are you sure? "));
        ::kill(child, SIGINT);
    };
    e2e::Result r = e2e::Run(drives, "zmdeldir", {"C:\\JUNK"}, "YES\n", c, ctrlC);
    EXPECT_NE(r.out.find("Directory deletion in progress... continuing.\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("C:\\JUNK deleted."), std::string::npos) << r.out;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(fs::exists(junk));
}

} // namespace
