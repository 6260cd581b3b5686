// Names resolved from the alias tables as they were last read: whatever
// happened to the host in between, a known name reaches its own entry or
// nothing, and changes made by others are still seen.
#include "listing.h"
#include "support/drives.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace dos;

namespace {

std::string Content(const std::string& path) {
    File f;
    if (Open(path, OpenMode::Read, f) != Ok) return "<none>";
    char buf[64];
    size_t got = 0;
    Read(f, buf, sizeof buf, got);
    return std::string(buf, got);
}

} // namespace

// The directory on the way is renamed and another one takes its name: the
// known path now leads into the newcomer, as a fresh look would.
TEST(Resolve, ADirectoryReplacedOnTheWayIsFollowedByItsName) {
    DriveFixture f;
    f.drive('C').file("W/A.TXT", "old").file("W/B.TXT", "old b");
    ASSERT_TRUE(f.apply());
    EXPECT_EQ(Content("C:\\W\\A.TXT"), "old");
    std::filesystem::rename(f.host('C', "W"), f.host('C', "MOVED"));
    EXPECT_EQ(Delete("C:\\W\\B.TXT"), ErrPathNotFound);
    EXPECT_TRUE(f.exists('C', "MOVED/B.TXT"));
    f.drive('C').file("W/A.TXT", "new");
    EXPECT_EQ(Content("C:\\W\\A.TXT"), "new");
    EXPECT_EQ(Delete("C:\\W\\A.TXT"), Ok);
    EXPECT_EQ(Content("C:\\MOVED\\A.TXT"), "old");
}

// A run of deletions does not look at the directory, yet an entry another
// program adds meanwhile is listed and reachable, and a deleted entry's
// alias is not handed on.
TEST(Resolve, DeletionsStillSeeWhatOthersAdd) {
    DriveFixture f;
    f.drive('C').file("W/zebra document.txt", "doc").file("W/X.TXT", "x");
    ASSERT_TRUE(f.apply());
    EXPECT_EQ(Names("C:\\W\\*.*", 0), (std::vector<std::string>{"X.TXT", "ZEBRAD~1.TXT"}));
    EXPECT_EQ(Delete("C:\\W\\ZEBRAD~1.TXT"), Ok);
    f.drive('C').file("W/zebra dance.txt", "dance");
    EXPECT_EQ(Delete("C:\\W\\X.TXT"), Ok);
    EXPECT_EQ(Names("C:\\W\\*.*", 0), (std::vector<std::string>{"ZEBRAD~2.TXT"}));
    EXPECT_EQ(Content("C:\\W\\ZEBRAD~2.TXT"), "dance");
    EXPECT_EQ(Delete("C:\\W\\ZEBRAD~1.TXT"), ErrFileNotFound);
}

// Removing a directory and making one of the same name: the new one is
// reached, with names of its own.
TEST(Resolve, ADirectoryRemovedAndMadeAgainIsReached) {
    DriveFixture f;
    f.drive('C').file("W/D/OLD.TXT", "old");
    ASSERT_TRUE(f.apply());
    EXPECT_EQ(Content("C:\\W\\D\\OLD.TXT"), "old");
    EXPECT_EQ(Delete("C:\\W\\D\\OLD.TXT"), Ok);
    EXPECT_EQ(RemoveDir("C:\\W\\D"), Ok);
    EXPECT_EQ(MakeDir("C:\\W\\D"), Ok);
    File h;
    ASSERT_EQ(Create("C:\\W\\D\\NEW.TXT", 0, h), Ok);
    size_t w;
    Write(h, "new", 3, w);
    h.close();
    EXPECT_EQ(Content("C:\\W\\D\\NEW.TXT"), "new");
    EXPECT_EQ(f.read('C', "W/D/new.txt"), "new"); // the old host name comes back
    EXPECT_EQ(Content("C:\\W\\D\\OLD.TXT"), "<none>");
}

// Typed long names: wherever a path is typed, a component that is no 8.3
// name is matched against its directory's host names without regard to
// case, and becomes that entry's alias.
TEST(LongNames, TypedPathsReachTheirHostEntries) {
    DriveFixture f;
    f.drive('C')
        .file("HOME/ME/Documents/letter.txt", "l")
        .file("HOME/ME/My Project/Notes.md", "n")
        .file("HOME/ME/archive.tar.gz", "a")
        .file("HOME/ME/.bashrc", "b")
        .file("HOME/ME/r\xC3\xA9sum\xC3\xA9.doc", "r")
        .file("HOME/ME/readme.txt", "lower")
        .file("HOME/ME/README.TXT", "upper")
        .dir("HOME/ME/Two Words")
        .dir("HOME/ME/two words")
        .file("HOME/ME/a:b", "colon")
        .file("HOME/ME/a|b", "bar")
        .file("HOME/ME/what?", "question");
    ASSERT_TRUE(f.apply());
    const std::string me = f.host('C', "HOME/ME");
    struct Case {
        const char* typed;
        int rc;           // of FullPath and HostPath
        const char* full; // DOS path FullPath gives
        const char* host; // below HOME/ME, what HostPath gives
    };
    const Case cases[] = {
        // Case-insensitive match of a long name, at any depth.
        {"C:\\HOME\\ME\\Documents", Ok, "C:\\HOME\\ME\\DOCUME~1", "Documents"},
        {"c:\\home\\me\\DOCUMENTS\\letter.txt", Ok, "C:\\HOME\\ME\\DOCUME~1\\LETTER.TXT",
         "Documents/letter.txt"},
        {"C:/HOME/ME/my project/notes.md", Ok, "C:\\HOME\\ME\\MYPROJ~1\\NOTES.MD",
         "My Project/Notes.md"},
        {"C:\\HOME\\ME\\My Project\\..\\Archive.TAR.gz", Ok, "C:\\HOME\\ME\\ARCHIV~1.GZ",
         "archive.tar.gz"},
        {"C:\\HOME\\ME\\.bashrc", Ok, "C:\\HOME\\ME\\BASHRC~1", ".bashrc"},
        // From a command line in UTF-8, and typed on the PC screen.
        {"C:\\HOME\\ME\\r\xC3\xA9sum\xC3\xA9.doc", Ok, "C:\\HOME\\ME\\R_SUM_~1.DOC",
         "r\xC3\xA9sum\xC3\xA9.doc"},
        {"C:\\HOME\\ME\\R\x82SUM\x82.DOC", Ok, "C:\\HOME\\ME\\R_SUM_~1.DOC",
         "r\xC3\xA9sum\xC3\xA9.doc"},
        // An 8.3 name is an alias only: README.TXT keeps its name, so the
        // exact alias wins over the host name typed byte for byte.
        {"C:\\HOME\\ME\\readme.txt", Ok, "C:\\HOME\\ME\\README.TXT", "README.TXT"},
        // Two host names differing only in case: neither is reached.
        {"C:\\HOME\\ME\\Two Words", ErrFileNotFound, "", ""},
        {"C:\\HOME\\ME\\two words\\x", ErrPathNotFound, "", ""},
        // Characters DOS forbids are refused even where a host name has them.
        {"C:\\HOME\\ME\\a:b", ErrPathNotFound, "", ""},
        {"C:\\HOME\\ME\\a|b", ErrPathNotFound, "", ""},
        {"C:\\HOME\\ME\\what?", ErrPathNotFound, "", ""},
        // ".." folds on the DOS path and never leaves the drive.
        {"C:\\HOME\\ME\\Documents\\..\\..\\..\\..\\..\\home\\me\\documents", Ok,
         "C:\\HOME\\ME\\DOCUME~1", "Documents"},
        // No host name: cut to 8.3 as DOS does, or refused when it has no
        // 8.3 form (nothing can be made under it).
        {"C:\\HOME\\ME\\verylongname.text", Ok, "C:\\HOME\\ME\\VERYLONG.TEX", "verylong.tex"},
        {"C:\\HOME\\ME\\no such thing", ErrPathNotFound, "", ""},
        {"C:\\HOME\\ME\\Documents\\new file.txt", ErrPathNotFound, "", ""},
    };
    for (const Case& c : cases) {
        std::string full, host;
        EXPECT_EQ(FullPath(c.typed, full), c.rc) << c.typed;
        EXPECT_EQ(HostPath(c.typed, host), c.rc) << c.typed;
        if (c.rc != Ok) continue;
        EXPECT_EQ(full, c.full) << c.typed;
        EXPECT_EQ(host, me + "/" + c.host) << c.typed;
    }
    // The current directory taken by a long name is shown by its aliases.
    ASSERT_EQ(ChangeDir("C:\\HOME\\ME\\My Project"), Ok);
    std::string cur;
    GetCurrentDir('C', cur);
    EXPECT_EQ(cur, "C:\\HOME\\ME\\MYPROJ~1");
    // A search for a long name without wildcards finds that one entry.
    EXPECT_EQ(Names("C:\\HOME\\ME\\My Project", AttrDirectory),
              (std::vector<std::string>{"MYPROJ~1"}));
    EXPECT_EQ(Content("..\\archive.tar.gz"), "a");
}
