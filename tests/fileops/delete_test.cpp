// Deleting on real drives: the questions, the marked files, the highlight
// afterwards, the write-protection test on diskettes and the hand-over of a
// directory to ZMDELDIR.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/dos/command.h"

#include "fileops/fileops.h"
#include "fixture.h"

using namespace opsTest;

namespace {

std::vector<std::string> commandsRun;

// Sets an environment variable for a scope.
class EnvOverride {
public:
    // Whether the variable was set, and its old value, are kept so the destructor can restore it
    // or remove it.
    EnvOverride(const char* name, const std::string& value) : name_(name) {
        if (const char* old = getenv(name)) had_ = true, old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvOverride() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // The pointer is kept, not copied, so the name must outlive the object; each caller passes a
    // string literal.
    const char* name_;
    bool had_ = false;
    std::string old_;
};

class Delete : public Ops {
protected:
    // Command lines are recorded and report 0 rather than being run; saved_ keeps the real runner
    // for TearDown.
    void SetUp() override {
        Ops::SetUp();
        commandsRun.clear();
        saved_ = fileops::runCommandLine;
        fileops::runCommandLine = [](std::string_view line) {
            commandsRun.emplace_back(line);
            return 0;
        };
    }
    // The runner is put back before the base teardown, so a test that swaps in its own lambda
    // cannot leak it into later tests.
    void TearDown() override {
        fileops::runCommandLine = saved_;
        Ops::TearDown();
    }
    void DeleteItem(fileops::Scope scope = fileops::Scope::Ask) {
        panes::view.menuItem = 4; // as the main loop runs the Delete item
        fileops::DeleteCommand(scope);
    }
    // A stand-in utility on the PATH, so that the lookup finds one.
    std::string FakeUtilityDir() {
        const std::string dir = drives.scratch("bin");
        std::filesystem::create_directories(dir);
        const std::string file = dir + "/zmdeldir";
        std::ofstream(file) << "#!/bin/sh\n";
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        return dir;
    }
    // File name of the entry under pane 1's highlight.
    std::string Current() { return panes::EntryFileName(panes::pane[1].cursor); }

private:
    // Holds a plain function pointer, which is why each runner assigned in this file is a lambda
    // with no captures.
    int (*saved_)(std::string_view) = nullptr;
};

TEST_F(Delete, CurrentFileAskedThenDeletedAndHighlightOnTheNext) {
    drives.drive('C').file("W/A.TXT").file("W/B.TXT").file("W/C.TXT");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W");
    Cursor(1, "B.TXT");
    // 'Y' overrides the default [N] shown in the question.
    console.Key('Y');
    DeleteItem();
    EXPECT_TRUE(Saw("Delete C:\\W\\B.TXT?  Y/[N]")) << SeenDump();
    EXPECT_FALSE(drives.exists('C', "W/B.TXT"));
    EXPECT_EQ(Current(), "C.TXT");
}

TEST_F(Delete, LastEntryPutsTheHighlightOnTheOneBefore) {
    drives.drive('C').file("W/A.TXT").file("W/B.TXT");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W");
    Cursor(1, "B.TXT");
    console.Key('Y');
    DeleteItem();
    EXPECT_EQ(Current(), "A.TXT");
}

TEST_F(Delete, DefaultAnswerKeepsTheFile) {
    drives.drive('C').file("W/A.TXT");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W");
    Cursor(1, "A.TXT");
    // Enter takes the default N, so the file stays.
    console.Key(con::KeyEnter);
    DeleteItem();
    EXPECT_TRUE(drives.exists('C', "W/A.TXT"));
}

// A read-only file that is also known by a name outside the drive (a hard
// link) goes from the pane's directory and stays protected out there.
TEST_F(Delete, ReadOnlyFileWithAnotherNameKeepsItsProtectionThere) {
    drives.drive('C').dir("W");
    // The outside file is made read-only for owner and group, then given a second name inside
    // drive C by a hard link.
    const std::string outside = drives.scratch("outside.txt");
    std::ofstream(outside) << "keep";
    std::filesystem::permissions(outside, std::filesystem::perms::owner_read |
                                              std::filesystem::perms::group_read);
    ASSERT_EQ(::link(outside.c_str(), drives.host('C', "W/RO.TXT").c_str()), 0);
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W");
    Cursor(1, "RO.TXT");
    // The first Y confirms the delete and the second answers the ReadOnly warning.
    console.Keys({'Y', 'Y'});
    DeleteItem();
    EXPECT_TRUE(Saw("RO.TXT is marked -ReadOnly-")) << SeenDump();
    EXPECT_FALSE(drives.exists('C', "W/RO.TXT"));
    const auto perms = std::filesystem::status(outside).permissions();
    // Both names share one set of permission bits, so the outside file still having no owner write
    // shows the protection was not left removed.
    EXPECT_EQ(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);
}

TEST_F(Delete, MarkedFilesAskOnceMoreAndSystemFilesTwice) {
    drives.drive('C')
        .file("W/PLAIN.TXT")
        .file("W/RH.TXT")
        .attrib("W/RH.TXT", std::string("0x23\0", 5))
        .file("W/KEEP.TXT")
        .attrib("W/KEEP.TXT", std::string("0x02\0", 5))
        .file("W/SYS.BIN")
        .attrib("W/SYS.BIN", std::string("0x24\0", 5))
        .file("W/ZZZ.TXT");
    ASSERT_TRUE(drives.apply()) << drives.error();
    // RH.TXT is set through the DOS layer as well, so the drive reports its read-only bit.
    ASSERT_EQ(dos::SetAttr("C:\\W\\RH.TXT", 0x23), dos::Ok);
    Show(1, "C:\\W");
    for (const char* f : {"PLAIN.TXT", "RH.TXT", "KEEP.TXT", "SYS.BIN"})
        Tag(1, f);
    Cursor(1, "RH.TXT");

    uint8_t blinking = 0;
    console.onInput = [&](con::HeadlessConsole& c) {
        Record();
        // The attribute of the character at column 40 of the warning row is kept to check how the
        // warning is drawn.
        if (int row = c.FindRow("REQUIRED SYSTEM file")) blinking = c.AttrAt(40, row);
    };
    // Tagged; yes to the count; then KEEP.TXT: no; RH.TXT: yes; SYS.BIN: yes, yes.
    console.Keys({con::KeyEnter, 'Y', 'N', 'Y', 'Y', 'Y'});
    DeleteItem();

    EXPECT_TRUE(Saw("Delete 4 files from C:\\W?  Y/[N]")) << SeenDump();
    EXPECT_TRUE(Saw("KEEP.TXT is marked -Hidden- Are you SURE?  Y/[N]")) << SeenDump();
    EXPECT_TRUE(Saw("RH.TXT is marked -ReadOnly-Hidden- Are you SURE?  Y/[N]")) << SeenDump();
    EXPECT_TRUE(Saw("SYS.BIN is marked -System- Are you SURE?  Y/[N]")) << SeenDump();
    EXPECT_TRUE(Saw("SYS.BIN may be a REQUIRED SYSTEM file!  Are you still SURE?  Y/[N]"))
        << SeenDump();
    // The warning is drawn in colour 11 with the 0x80 bit set.
    EXPECT_EQ(blinking, scr::colours[11] | 0x80);
    // KEEP.TXT remains because it was answered N, and ZZZ.TXT because it was never tagged.
    EXPECT_EQ(drives.hostNames('C', "W"), (std::vector<std::string>{"KEEP.TXT", "ZZZ.TXT"}));
    // The kept file keeps its attribute; the highlight went to the nearest untagged entry.
    EXPECT_EQ(Attr("C:\\W\\KEEP.TXT"), 0x02);
    EXPECT_EQ(Current(), "ZZZ.TXT");
    // Once the directory is read again, no tags are left.
    EXPECT_EQ(panes::pane[1].tagCount, 0);
}

TEST_F(Delete, TaggedToTheEndPutsTheHighlightAboveThem) {
    drives.drive('C').file("W/A.TXT").file("W/B.TXT").file("W/C.TXT");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W");
    Tag(1, "B.TXT");
    Tag(1, "C.TXT");
    Cursor(1, "B.TXT");
    console.Keys({con::KeyEnter, 'Y'});
    DeleteItem();
    EXPECT_EQ(drives.hostNames('C', "W"), (std::vector<std::string>{"A.TXT"}));
    // With the tagged entries at the end of the list, the highlight goes to the untagged entry
    // above them.
    EXPECT_EQ(Current(), "A.TXT");
}

TEST_F(Delete, WriteProtectedDisketteDeletesNothing) {
    drives.diskette('A', 1457664, /*readOnly=*/true).file("A.TXT", "a").file("B.TXT", "b");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "A:\\");
    Tag(1, "A.TXT");
    Tag(1, "B.TXT");
    console.Keys({con::KeyEnter, 'Y'});
    DeleteItem();
    EXPECT_TRUE(Saw("ERROR: Disk is write protected - File not deleted!")) << SeenDump();
    EXPECT_EQ(drives.hostNames('A'), (std::vector<std::string>{"A.TXT", "B.TXT"}));
    // The tag count stays at 2 because a refused delete does not read the directory again.
    EXPECT_EQ(panes::pane[1].tagCount, 2); // nothing deleted, nothing re-read
}

TEST_F(Delete, WritableDisketteDeletesAfterTheTest) {
    drives.diskette('A', 1457664).file("My Letter.doc", "dear").file("KEEP.TXT", "k");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "A:\\");
    Tag(1, "KEEP.TXT");
    Tag(1, "MYLETT~1.DOC");
    // The test renames the first tagged file away and back; KEEP.TXT is kept.
    Cursor(1, "KEEP.TXT");
    // KEEP.TXT is untagged by hand and the count set to match, so only the long-named file is
    // tagged and it is the one the test renames away and back.
    panes::pane[1][Find(1, "KEEP.TXT")].tagged = 0;
    panes::pane[1].tagCount = 1;
    console.Keys({con::KeyEnter, 'Y'});
    DeleteItem();
    EXPECT_EQ(drives.hostNames('A'), (std::vector<std::string>{"KEEP.TXT"}));
    EXPECT_FALSE(Saw("write protected")) << SeenDump();
}

TEST_F(Delete, LeftoverTestNameOnADisketteCountsAsWriteProtected) {
    // A file already under the name the test uses makes the test fail, and the disk counts as
    // write-protected.
    drives.diskette('A', 1457664).file("F.TXT").file("xxgonexx.xxx");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "A:\\");
    Cursor(1, "F.TXT");
    console.Key('Y');
    DeleteItem();
    EXPECT_TRUE(Saw("ERROR: Disk is write protected - File not deleted!")) << SeenDump();
    EXPECT_TRUE(drives.exists('A', "F.TXT"));
}

TEST_F(Delete, ParentEntryDoesNothing) {
    drives.drive('C').file("W/A.TXT");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W");
    Cursor(1, "\"PARENT\"");
    DeleteItem();
    EXPECT_TRUE(commandsRun.empty());
    EXPECT_TRUE(drives.exists('C', "W/A.TXT"));
    // The parent entry brings no question and runs no command.
    EXPECT_FALSE(Saw("Delete")) << SeenDump();
}

TEST_F(Delete, DirectoryIsHandedToTheDeleteDirectoryUtility) {
    drives.drive('C').file("W/OLD/X.TXT");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W");
    Cursor(1, "OLD");
    EnvOverride path("PATH", FakeUtilityDir());
    console.Keys({'Y', con::KeyEnter}); // are you sure; any key after the program
    DeleteItem();
    EXPECT_TRUE(Saw("Delete directory C:\\W\\OLD")) << SeenDump();
    EXPECT_TRUE(Saw("Are you sure?  Y/[N]")) << SeenDump();
    // The utility is run with the directory's full DOS path.
    EXPECT_EQ(commandsRun, (std::vector<std::string>{"ZMDELDIR C:\\W\\OLD"}));
}

TEST_F(Delete, DirectoryWithoutTheUtilityShowsTheF2Hint) {
    drives.drive('C').file("W/OLD/X.TXT");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W");
    Cursor(1, "OLD");
    // DOS 2 does not look beside the program; the PATH holds nothing.
    EnvOverride version("ZMDOSVER", "2.11");
    // PATH names a scratch path with no utility in it, so neither lookup finds the program; no
    // keys are scripted because only the hint appears.
    EnvOverride path("PATH", drives.scratch("none"));
    DeleteItem();
    EXPECT_TRUE(Saw("Can't delete a directory... use <F2> (Remove Directory)")) << SeenDump();
    EXPECT_TRUE(commandsRun.empty());
    EXPECT_TRUE(drives.exists('C', "W/OLD/X.TXT"));
}

TEST_F(Delete, MoveFallbackScopeDeletesWithoutTheScopeQuestion) {
    drives.drive('C').file("W/A.TXT").file("W/B.TXT");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W");
    Tag(1, "A.TXT");
    Cursor(1, "B.TXT");
    console.Key('Y');
    // Scope::Current skips the scope question, so tagged A.TXT stays and the one Y deletes B.TXT.
    DeleteItem(fileops::Scope::Current);
    EXPECT_FALSE(Saw("-Tagged-")) << SeenDump();
    EXPECT_EQ(drives.hostNames('C', "W"), (std::vector<std::string>{"A.TXT"}));
}

// The real utility, started through the command interpreter, removes the
// tree after its own typed YES.
TEST_F(Delete, RealUtilityRemovesTheTree) {
    drives.drive('C').file("W/OLD/SUB/X.TXT", "x").file("W/KEEP.TXT");
    ASSERT_TRUE(drives.apply()) << drives.error();
    std::string program;
    if (!dos::FindOnPath("ZMDELDIR.EXE", program)) GTEST_SKIP() << "zmdeldir is not built";
    const std::string answers = drives.scratch("answers");
    // The utility's own typed YES comes from this file as standard input.
    std::ofstream(answers) << "YES\r\n";
    const std::string output = drives.scratch("output");
    // With no captures allowed, the lambda gets the answer and output paths through environment
    // variables.
    fileops::runCommandLine = [](std::string_view line) {
        commandsRun.emplace_back(line);
        dos::RunOptions o;
        o.input = getenv("ZM_TEST_ANSWERS");
        o.output = getenv("ZM_TEST_OUTPUT");
        o.hooks = false;
        return dos::RunCommandLine(line, o);
    };
    // The utility is a program of its own: it reads the same drive map.
    EnvOverride m("ZMDRIVES", drives.writeMap());
    EnvOverride a("ZM_TEST_ANSWERS", answers);
    EnvOverride o("ZM_TEST_OUTPUT", output);
    Show(1, "C:\\W");
    Cursor(1, "OLD");
    console.Keys({'Y', con::KeyEnter});
    DeleteItem();
    // On failure the utility's captured output is printed.
    EXPECT_FALSE(drives.exists('C', "W/OLD")) << drives.read('C', "../output");
    EXPECT_TRUE(drives.exists('C', "W/KEEP.TXT"));
    // A 0 from Find shows that pane 1 was read again and OLD is no longer listed.
    EXPECT_EQ(Find(1, "OLD"), 0);
}

} // namespace
