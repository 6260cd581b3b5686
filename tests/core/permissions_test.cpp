// Directories an ordinary user may not enter, or may enter but not list:
// every way into them says the directory does not respond, and the pane
// stays where it was. (Root passes every permission check: these run in
// the test command's pass as an ordinary user.)
#include <sys/stat.h>
#include <unistd.h>

#include "zelmar_fixture.h"

using namespace coreTest;

namespace {

struct Locked {
    const char* name;
    mode_t mode;
};
constexpr Locked LockedDirs[] = {{"LOCKED", 0000}, {"NOLIST", 0311}};

class Permissions : public Zelmar {
protected:
    void SetUp() override {
        Zelmar::SetUp();
        if (::geteuid() == 0) GTEST_SKIP() << "root enters every directory";
        drives.drive('C').file("A.TXT", "a");
        for (const Locked& l : LockedDirs)
            drives.drive('C').file(std::string(l.name) + "/INSIDE.TXT", "x");
    }
    void Lock() {
        for (const Locked& l : LockedDirs)
            ASSERT_EQ(::chmod(drives.host('C', l.name).c_str(), l.mode), 0);
    }
    void TearDown() override {
        for (const Locked& l : LockedDirs)
            ::chmod(drives.host('C', l.name).c_str(), 0755);
        Zelmar::TearDown();
    }
};

TEST_F(Permissions, CommandLineNamesTheDirectoryThatDidNotRespond) {
    Lock();
    for (const Locked& l : LockedDirs) {
        const std::string dir = std::string("C:\\") + l.name;
        EXPECT_FALSE(Start({dir}));
        EXPECT_EQ(outcome.message, "\r\nCommand Line Error! (" + dir + " did not respond)\r\n");
    }
}

TEST_F(Permissions, EnterF3AndF4SayTheDirectoryDoesNotRespond) {
    Lock();
    for (const Locked& l : LockedDirs) {
        for (uint16_t key : {con::KeyEnter, con::KeyF(3), con::KeyF(4)}) {
            messages.clear();
            WatchMessages();
            ASSERT_TRUE(Start({"c:\\"}));
            int at = 0;
            for (int i = 1; i <= Left().count; ++i)
                if (panes::EntryFileName(i) == l.name) at = i;
            ASSERT_NE(at, 0) << l.name;
            Left().cursor = static_cast<int16_t>(at);
            console.Key(key);
            Run();
            EXPECT_TRUE(MessageShown("Selected drive/directory does not respond..."))
                << l.name << " key " << key;
            EXPECT_EQ(Left().path.view(), "C:\\") << l.name;
        }
    }
}

} // namespace
