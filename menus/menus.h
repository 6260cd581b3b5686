// The pull-down menus of ZELMAR: a bar of five menus on rows 1 and 2 that
// lists every command by name. Choosing an item hands its key back to the
// main loop, which runs it as if the key had been pressed.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace menus {

// A key as the main loop takes it: a plain key is its character with a
// space as scan code; an extended key has character 0 and its scan code.
// (0, 0) is no key at all.
struct KeyPair {
    uint8_t ch = 0;
    uint8_t scan = 0;
    friend bool operator==(const KeyPair&, const KeyPair&) = default;
};

struct MenuItem {
    std::string_view text; // 25 characters (20 in the SORT menu)
    KeyPair key;
};

// The five menus, 1-based.
constexpr int MenuCount = 5;
enum : int { Sort = 1, Files = 2, Directory = 3, Screen = 4, DosMisc = 5 };

struct MenuDef {
    std::string_view title;
    int titleColumn;
    int x;     // column where the items start
    int width; // item width
};
// The menu's title, its place and width (index 1..5).
const MenuDef& Menu(int menu);

// The items of the menu now open, refilled for each menu.
struct ItemTable {
    std::array<MenuItem, 12> items;
    int count = 0;
};
extern ItemTable itemTable;
// Fills the item table with menu m's items (DOS/MISC lists "Disable Mouse"
// only while the mouse is in use).
void FillItems(int menu);

// RunMenu's answers besides an item number (1..12).
constexpr int MenuEscaped = 0;
constexpr int MenuPrevious = 20;
constexpr int MenuNext = 30;

// Runs the menus from SORT on. The key of the chosen item, or (0, 0) after
// Esc or "Disable Mouse". The screen is as it was before on return.
KeyPair MenuBar();
// Rows 1 and 2 with menu m's title highlighted.
void DrawMenuBar(int menu);
// The frame of a menu box hanging from row 2 between columns left and right.
void DrawMenuBox(int left, int right, int items);
// Runs one open menu (the item table filled): 0 for Esc, the chosen item,
// MenuPrevious or MenuNext.
int RunMenu(int menu);

// Switches the mouse off for the rest of the run ("Disable Mouse"). Start-up
// installs the program's own (which clears its copy of the MSE setting and
// sets the mouse up again); the default just stops using the mouse.
extern void (*disableMouse)();

} // namespace menus
