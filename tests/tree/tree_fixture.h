// Drives, the headless console and the pane state for the tree, help and
// Pick tests: C: is current, the left pane shows it, no work directory.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "panes/screen_fixture.h"
#include "platform/printer/printer.h"
#include "support/drives.h"
#include "tree/tree.h"

namespace treeTest {

class TreeTest : public paneTest::ScreenTest {
protected:
    DriveFixture drives;

    void SetUp() override {
        ScreenTest::SetUp();
        scr::workDir = "<NONE>";
        scr::mouseActive = false;
        tree::table.Release();
        tree::treeStale = 0;
        printer::UseLpt1("");
    }
    void TearDown() override {
        tree::table.Release();
        tree::allocateTreeEntry = defaultAllocate_;
        scr::mouseActive = false;
        printer::ResetLpt1();
        ScreenTest::TearDown();
    }
    // Maps the drives and shows the left pane on `path`.
    void Apply(const std::string& path = "C:\\") {
        ASSERT_TRUE(drives.apply()) << drives.error();
        ASSERT_TRUE(panes::ChangeDirectory(path));
        panes::view.activeSide = 1;
        panes::ReadPane(path[0], 1);
        panes::DrawList(1, scr::promptRow - 4);
    }
    // Keys for a screen that empties the keyboard buffer when it comes up:
    // the user types them once it is there.
    void Later(std::initializer_list<uint16_t> keys) {
        console.Pause(1);
        console.Keys(keys);
    }
    void UseMouse() {
        console.MouseReset();
        scr::mouseActive = true;
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> v;
        for (int i = 1; i <= tree::table.treeCount; ++i)
            v.push_back(tree::table[i].str());
        return v;
    }
    // The 38 columns of the tree's area on a row.
    std::string TreeText(int row, int column = 42) const {
        return console.Line(row).substr(size_t(column - 1), 38);
    }
    static std::string Padded(std::string s, size_t n = 38) {
        s.resize(n, ' ');
        return s;
    }
    std::string Slurp(const std::string& host) const {
        std::ifstream in(host, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::unique_ptr<tree::TreeEntry> (*defaultAllocate_)() = tree::allocateTreeEntry;
};

} // namespace treeTest
