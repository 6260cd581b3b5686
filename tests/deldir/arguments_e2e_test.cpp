// ZMDELDIR's argument as a Linux user gives it: host directories, long
// names, --help and --version, and DOS paths that keep their meaning.
#include "deldir/deldir.h"
#include "deldir/program_run.h"

#include <gtest/gtest.h>

namespace {

using e2e::Drives;
using e2e::MakeFile;
namespace fs = std::filesystem;

class DeldirArguments : public ::testing::Test {
protected:
    Drives drives;
    fs::path c = drives.Map('C');
    fs::path d = drives.Map('D');

    e2e::Result Deldir(const std::vector<std::string>& args, const std::string& input,
                       const fs::path& cwd) {
        return e2e::Run(drives, "zmdeldir", args, input, cwd);
    }
};

} // namespace

// Each argument deletes `Old Stuff` on C:, shown by its DOS path, whatever
// drive the program starts on.
TEST_F(DeldirArguments, HostPathsAndLongNamesNameTheTree) {
    struct Case {
        std::string arg;
        fs::path cwd;
    } cases[] = {
        {(c / "Old Stuff").string(), d},
        {(c / "Old Stuff").string() + "/", c / "keep"},
        {"Old Stuff", c},
        {"../old stuff", c / "keep"},
        {"C:\\OLD STUFF", d},
    };
    for (const auto& cs : cases) {
        MakeFile(c / "Old Stuff" / "a.txt", 10);
        fs::create_directories(c / "keep");
        e2e::Result r = Deldir({cs.arg}, "YES\n", cs.cwd);
        EXPECT_NE(r.out.find("Directory \"C:\\OLDSTU~1\" has:"), std::string::npos)
            << cs.arg << "\n"
            << r.out;
        EXPECT_NE(r.out.find("C:\\OLDSTU~1 deleted."), std::string::npos) << cs.arg;
        EXPECT_FALSE(fs::exists(c / "Old Stuff")) << cs.arg;
        EXPECT_TRUE(fs::exists(c / "keep")) << cs.arg;
    }
}

// A DOS path never reaches a host directory whose name looks like it, and a
// host directory that no drive holds is refused rather than read as a DOS
// path of the current drive.
TEST_F(DeldirArguments, DosPathsKeepTheirMeaningOutsideDirectoriesAreRefused) {
    MakeFile(c / "junk" / "a.txt", 1);
    MakeFile(c / "C:\\JUNK" / "b.txt", 1);
    e2e::Result r = Deldir({"C:\\JUNK"}, "YES\n", c);
    EXPECT_NE(r.out.find("C:\\JUNK deleted."), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(c / "junk"));
    EXPECT_TRUE(fs::exists(c / "C:\\JUNK" / "b.txt"));

    const fs::path outside = drives.base() / "outside" / "junk";
    MakeFile(outside / "o.txt", 1);
    MakeFile(c / outside.relative_path() / "inside.txt", 1);
    r = Deldir({outside.string()}, "YES\n", c);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "Illegal directory: " + outside.string() + "\n\n" + deldir::UsageText());
    EXPECT_TRUE(fs::exists(outside / "o.txt"));
    EXPECT_TRUE(fs::exists(c / outside.relative_path() / "inside.txt"));
}

TEST_F(DeldirArguments, HelpAndVersionDeleteNothing) {
    MakeFile(c / "--HELP" / "a.txt", 1);
    for (const char* option : {"--help", "--version"}) {
        e2e::Result r = Deldir({option}, "YES\n", c);
        EXPECT_EQ(r.exitCode, 0) << option;
        EXPECT_EQ(r.out.find(option == std::string("--help") ? "Usage: zmdeldir DIRECTORY\n"
                                                             : "zmdeldir (Zelmar"),
                  0u)
            << r.out;
    }
    EXPECT_TRUE(fs::exists(c / "--HELP" / "a.txt"));
}
