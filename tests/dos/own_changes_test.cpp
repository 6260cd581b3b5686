// Changes made through the DOS layer update the directory's alias table and
// listing in place: after each change they are exactly what reading the
// directory again gives, and the change itself read no directory.
#include "listing.h"
#include "platform/dos/internal.h"
#include "support/drives.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>

using namespace dos;
using namespace dos::detail;

namespace {

struct Known {
    std::map<std::string, std::string> aliases; // every host name the table holds
    std::set<std::string> listed;               // host names the listing holds
    bool operator==(const Known&) const = default;
};

Known KnownOf(const std::string& hostDir) {
    Known k;
    Listing l;
    if (!ListingFor(hostDir, l)) return k;
    for (uint32_t i = 0; i < l.table->slots(); ++i)
        if (!l.table->HostAt(i).empty()) k.aliases[l.table->HostAt(i)] = l.table->AliasAt(i);
    for (uint32_t i : *l.entries)
        k.listed.insert(l.table->HostAt(i));
    return k;
}

std::string Dump(const Known& k) {
    std::string s;
    for (const auto& [h, a] : k.aliases)
        s += "  " + h + " = " + a + (k.listed.count(h) ? "\n" : "  (gone)\n");
    return s;
}

int WriteFile(const std::string& path) {
    File f;
    if (int rc = Create(path, 0, f); rc != Ok) return rc;
    return f.close();
}

void HostFile(const std::string& path) {
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    close(fd);
}

} // namespace

TEST(OwnChanges, TablesUpdatedInPlaceMatchAFreshReadAndReadNothing) {
    DriveFixture f;
    // Long names whose aliases share one stem, in both directories.
    f.drive('C')
        .file("A/My Report 2.pdf")
        .file("A/My Report 3.pdf")
        .file("A/My Report.pdf")
        .file("A/notes.txt")
        .file("B/My Report x.pdf")
        .file("B/My Report y.pdf")
        .file("B/.profile");
    ASSERT_TRUE(f.apply());
    ASSERT_EQ(ChangeDir("C:\\A"), Ok);
    const std::string a = f.host('C', "A"), b = f.host('C', "B");
    ASSERT_EQ(Names("C:\\A\\*.*", 0).size(), 4u);
    ASSERT_EQ(Names("C:\\B\\*.*", AttrHidden).size(), 3u);
    ASSERT_EQ(Names("C:\\A\\MYREPO~3.PDF"), std::vector<std::string>{"MYREPO~3.PDF"});

    struct Step {
        const char* what;
        std::function<void()> change;
        uint64_t reads; // directory reads the step may cost
    };
    const Step steps[] = {
        // Copied by its alias: keeps its long host name, and its alias
        // collides with no entry of B.
        {"copy by alias", [] { ASSERT_EQ(WriteFile("C:\\B\\MYREPO~3.PDF"), Ok); }, 0},
        {"create", [] { ASSERT_EQ(WriteFile("C:\\B\\NEW.TXT"), Ok); }, 0},
        {"delete a long name", [] { ASSERT_EQ(Delete("C:\\B\\MYREPO~1.PDF"), Ok); }, 0},
        // Takes the alias of the entry that left.
        {"rename onto a freed alias",
         [] { ASSERT_EQ(Rename("C:\\B\\MYREPO~2.PDF", "C:\\B\\MYREPO~1.PDF"), Ok); }, 0},
        {"move keeps the host name",
         [] { ASSERT_EQ(Rename("C:\\A\\MYREPO~2.PDF", "C:\\B\\MYREPO~2.PDF"), Ok); }, 0},
        {"move between directories",
         [] { ASSERT_EQ(Rename("C:\\A\\NOTES.TXT", "C:\\B\\NOTES.TXT"), Ok); }, 0},
        {"make and remove a directory",
         [] {
             ASSERT_EQ(MakeDir("C:\\B\\SUB"), Ok);
             ASSERT_EQ(RemoveDir("C:\\B\\SUB"), Ok);
         },
         0},
        {"delete and create again",
         [] {
             ASSERT_EQ(Delete("C:\\B\\NOTES.TXT"), Ok);
             ASSERT_EQ(WriteFile("C:\\B\\NOTES.TXT"), Ok);
         },
         0},
        // A temporary the user never named, renamed over its target.
        {"temporary renamed over a file",
         [&] {
             HostFile(b + "/.notes.tmp");
             EntryCreated(b, ".notes.tmp");
             ASSERT_EQ(rename((b + "/.notes.tmp").c_str(), (b + "/notes.txt").c_str()), 0);
             EntryRenamed(b, ".notes.tmp", b, "notes.txt");
         },
         0},
        // Made behind the layer's back: the next change reads B once and
        // loses nothing of it.
        {"someone else adds a name, then a delete",
         [&] {
             HostFile(b + "/My Report w.pdf");
             ASSERT_EQ(Delete("C:\\B\\NEW.TXT"), Ok);
         },
         1},
        {"delete the rest of a stem",
         [] {
             for (const char* n :
                  {"C:\\B\\MYREPO~1.PDF", "C:\\B\\MYREPO~2.PDF", "C:\\B\\MYREPO~3.PDF"})
                 ASSERT_EQ(Delete(n), Ok) << n;
         },
         0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // A directory read in the clock tick of its last change is read
        // again at the next look (a later change in that tick would not
        // move its time stamps): let the tick pass and read both first.
        usleep(20000);
        KnownOf(a);
        KnownOf(b);
        const uint64_t before = DirectoryReads();
        s.change();
        const Known inPlaceA = KnownOf(a), inPlaceB = KnownOf(b);
        EXPECT_EQ(DirectoryReads() - before, s.reads);
        ReadDirectoryAgain(a);
        ReadDirectoryAgain(b);
        EXPECT_EQ(inPlaceA, KnownOf(a)) << "in place:\n"
                                        << Dump(inPlaceA) << "read:\n"
                                        << Dump(KnownOf(a));
        EXPECT_EQ(inPlaceB, KnownOf(b)) << "in place:\n"
                                        << Dump(inPlaceB) << "read:\n"
                                        << Dump(KnownOf(b));
    }
    // What the steps leave, as the user sees it.
    EXPECT_EQ(f.hostNames('C', "B"),
              (std::vector<std::string>{".profile", "My Report w.pdf", "notes.txt"}));
    EXPECT_EQ(Names("C:\\B\\*.*", AttrHidden),
              (std::vector<std::string>{"PROFIL~1", "NOTES.TXT", "MYREPO~4.PDF"}));
    EXPECT_EQ(f.hostNames('C', "A"),
              (std::vector<std::string>{"My Report 2.pdf", "My Report.pdf"}));
}
