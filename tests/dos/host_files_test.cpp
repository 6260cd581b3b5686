// Replacing a host file named from outside the drives (the file a shell
// function reads after a quit): what is left on disk, links planted at the
// name included.
#include "platform/dos/dos.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class HostFiles : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/zm-hostfile-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::vector<std::string> Names() {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir))
            n.push_back(e.path().filename());
        std::sort(n.begin(), n.end());
        return n;
    }
};

} // namespace

TEST_F(HostFiles, ReplacesTheFileWholeAndPrivate) {
    std::ofstream(dir / "cwd") << "an older and longer text";
    std::string error;
    ASSERT_TRUE(dos::ReplaceHostFile(dir / "cwd", "/home/me/My Project", error)) << error;
    EXPECT_EQ(Read(dir / "cwd"), "/home/me/My Project");
    EXPECT_EQ(fs::status(dir / "cwd").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Names(), (std::vector<std::string>{"cwd"}));
}

// A link planted at the name is replaced, and what it points to is left as
// it was.
TEST_F(HostFiles, ALinkAtTheNameIsReplacedNeverFollowed) {
    std::ofstream(dir / "victim") << "precious";
    fs::create_symlink(dir / "victim", dir / "cwd");
    std::string error;
    ASSERT_TRUE(dos::ReplaceHostFile(dir / "cwd", "/tmp", error)) << error;
    EXPECT_EQ(Read(dir / "victim"), "precious");
    EXPECT_FALSE(fs::is_symlink(dir / "cwd"));
    EXPECT_EQ(Read(dir / "cwd"), "/tmp");
}

// Failures say why and leave no temporary behind.
TEST_F(HostFiles, FailuresAreReportedAndLeaveNothing) {
    fs::create_directory(dir / "adir");
    std::string error;
    EXPECT_FALSE(dos::ReplaceHostFile(dir / "adir", "/tmp", error));
    EXPECT_NE(error.find("adir"), std::string::npos) << error;
    EXPECT_FALSE(dos::ReplaceHostFile(dir / "missing" / "cwd", "/tmp", error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_EQ(Names(), (std::vector<std::string>{"adir"}));
}

TEST(HostPaths, RelativeNamesAreTakenFromTheWorkingDirectory) {
    char* cwd = getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    const std::string here = cwd;
    EXPECT_EQ(dos::AbsoluteHostPath("x/cwd"), (here == "/" ? "" : here) + "/x/cwd");
    free(cwd);
    EXPECT_EQ(dos::AbsoluteHostPath("/abs/cwd"), "/abs/cwd");
}
