// The pull-down menus: the item tables, the bar, the boxes and the loop
// that runs them with the keyboard and the mouse.
#include <cctype>

#include "menus/menus.h"
#include "platform/console/console.h"
#include "screen/screen.h"

namespace menus {

namespace {
using scr::Slot;

// Plain builds a character key with a space as its scan code, and Scan builds an extended key with
// character 0, the two forms the main loop takes.
constexpr KeyPair Plain(char c) {
    return {uint8_t(c), ' '};
}
constexpr KeyPair Scan(uint8_t scan) {
    return {0, scan};
}

// Entry 0 is blank so that Sort..DosMisc index the table directly. The fields are the title, its
// column, the column where the items start and the item width; the widths, 20 for SORT and 25
// otherwise, match the lengths of the item texts below.
constexpr MenuDef Menus[MenuCount + 1] = {
    {"", 0, 0, 0},          {"SORT", 12, 4, 20},
    {"FILES", 23, 13, 25},  {"DIRECTORY", 35, 27, 25},
    {"SCREEN", 50, 41, 25}, {"DOS/MISC", 62, 54, 25},
};

constexpr MenuItem SortItems[] = {
    {" Filename ...... F7 ", Scan(0x41)}, {" Extension ..... F8 ", Scan(0x42)},
    {" Size ........ ShF7 ", Scan(0x5A)}, {" Date ........ ShF8 ", Scan(0x5B)},
    {" UnSorted .... AltS ", Scan(0x1F)}, {" Invert Sort .... I ", Plain('I')},
};

constexpr MenuItem FilesItems[] = {
    {" ARChive Utilities .. ^A ", Plain('\x01')}, {" Copy to New Name . AltC ", Scan(0x2E)},
    {" Backup Files ....... ^B ", Plain('\x02')}, {" Set Time/Date .... ShF9 ", Scan(0x5C)},
    {" Enter File Mask . ShF10 ", Scan(0x5D)},    {" Set Archive Bit .. ShF1 ", Scan(0x54)},
    {" Clear Archive Bit  ShF2 ", Scan(0x55)},    {" Hide ............. ShF3 ", Scan(0x56)},
    {" UnHide ........... ShF4 ", Scan(0x57)},    {" Protect .......... ShF5 ", Scan(0x58)},
    {" UnProtect ........ ShF6 ", Scan(0x59)},    {" Invert Marks ..... AltI ", Scan(0x17)},
};

constexpr MenuItem DirectoryItems[] = {
    {" Make New Directory . F1 ", Scan(0x3B)},    {" Remove Directory ... F2 ", Scan(0x3C)},
    {" Display Dir: Left .. F3 ", Scan(0x3D)},    {" Display Dir: Right . F4 ", Scan(0x3E)},
    {" New Dir: Left ...... F5 ", Scan(0x3F)},    {" New Dir: Right ..... F6 ", Scan(0x40)},
    {" Parent: Left .... AltF3 ", Scan(0x6A)},    {" Parent: Right ... AltF4 ", Scan(0x6B)},
    {" XCOPY Directory .... ^X ", Plain('\x18')},
};

constexpr MenuItem ScreenItems[] = {
    {" Toggle CGA-EGA/VGA . ^D ", Plain('\x04')},
    {" Refresh Side ....... ^R ", Plain('\x12')},
    {" Refresh Screen ... AltR ", Scan(0x13)},
};

// The last item carries the empty key (0, 0): MenuBar calls disableMouse for it instead of handing
// back a key.
constexpr MenuItem DosMiscItems[] = {
    {" Printer Utilities .. ^P ", Plain('\x10')}, {" GoTo Name/Ext........ G ", Plain('G')},
    {" Quit: Current Dir .. ^Q ", Plain('\x11')}, {" Alternate Execute .. ^E ", Plain('\x05')},
    {" Shell to DOS ....... ^S ", Plain('\x13')}, {" Disable Mouse ......... ", KeyPair{}},
};
// The 1-based position of "Disable Mouse" in DosMiscItems; the item exists only when FillItems
// gives DOS/MISC six items.
constexpr int DisableMouseItem = 6;

// Copies the first count items into the shared table that DrawItems and MenuBar read; count must
// not exceed N or the table's 12 slots.
template <size_t N> void Fill(const MenuItem (&items)[N], int count) {
    for (int i = 0; i < count; ++i)
        itemTable.items[size_t(i)] = items[i];
    itemTable.count = count;
}

// The disableMouse that is installed until start-up replaces it: it turns the mouse flag and the
// console's mouse off.
void DefaultDisableMouse() {
    scr::mouseActive = false;
    con::Current().MouseOff();
}

con::Console& Con() {
    return con::Current();
}

// Video mode 7 is the monochrome text mode, where DrawMenuBar's red bar colours are replaced by
// 0x0F.
bool Monochrome() {
    return scr::VideoMode() == 7;
}

// The column just past the items; RunMenu uses it as the box's right border and as the start of
// the zone that opens the next menu.
int RightEdge(int menu) {
    return Menus[menu].x + Menus[menu].width;
}

// Item i goes on row i + 1, which RunMenu turns back into an item with r - 1; the selected item
// uses slot 5.
void DrawItems(int menu, int selected) {
    for (int i = 1; i <= itemTable.count; ++i)
        scr::WriteAt(Menus[menu].x, i + 1, i == selected ? Slot(5) : Slot(9),
                     itemTable.items[size_t(i - 1)].text);
}

// Mouse buttons arrive as key words with character 0 and a high byte of 0xE9 or more, which sets
// them apart from extended keys.
bool IsButton(uint16_t k) {
    return (k & 0xFF) == 0 && (k >> 8) >= 0xE9;
}

} // namespace

ItemTable itemTable;
void (*disableMouse)() = DefaultDisableMouse;

const MenuDef& Menu(int menu) {
    return Menus[menu];
}

// DosMisc falls to the default case. It lists five items while the mouse is off, so "Disable
// Mouse", the sixth, cannot be chosen then.
void FillItems(int menu) {
    switch (menu) {
    case Sort:
        Fill(SortItems, 6);
        break;
    case Files:
        Fill(FilesItems, 12);
        break;
    case Directory:
        Fill(DirectoryItems, 9);
        break;
    case Screen:
        Fill(ScreenItems, 3);
        break;
    default:
        Fill(DosMiscItems, scr::mouseActive ? 6 : 5);
        break;
    }
}

// The highlight keeps the characters already on row 1 and only changes their colour across the
// menu's item columns, clipped at column 80. The title is then written again in a bright colour,
// and row 2 gets the rule the boxes hang from.
void DrawMenuBar(int menu) {
    scr::WriteAt(1, 1, Slot(9), std::string(80, ' '));
    for (int m = 1; m <= MenuCount; ++m)
        scr::WriteAt(Menus[m].titleColumn, 1, Slot(9), Menus[m].title);
    const MenuDef& d = Menus[menu];
    const uint8_t bar = Monochrome() ? 0x0F : 0x40;
    for (int c = d.x; c < d.x + d.width && c <= 80; ++c)
        Con().Put(c, 1, Con().Get(c, 1).ch, bar);
    scr::WriteAt(d.titleColumn, 1, Monochrome() ? 0x0F : 0x4F, d.title);
    scr::WriteAt(1, 2, Slot(9), std::string(80, '\xCD'));
}

// w is the inner width. Example: FILES has left 12 and right 38, so w = 25. The top row is row 2,
// the sides run from row 3 to items + 1, and the bottom row is items + 2, where (w - 15) / 2 + 1
// centres the 15-character label between columns 13 and 37.
void DrawMenuBox(int left, int right, int items) {
    const int w = right - left - 1;
    const std::string inner(size_t(w), ' ');
    scr::WriteAt(left, 2, Slot(9), "\xB8" + inner + "\xD5");
    for (int row = 3; row <= items + 1; ++row)
        scr::WriteAt(left, row, Slot(9), "\xB3" + inner + "\xB3");
    scr::WriteAt(left, items + 2, Slot(9), "\xC0" + std::string(size_t(w), '\xC4') + "\xD9");
    scr::WriteAt(left + (w - 15) / 2 + 1, items + 2, Slot(9), " <ESC> to exit ");
}

// The loop redraws the items after each key. It ends with an item number on Enter or a left click
// on an item row, 0 on Esc, a right click or a left click on the box's other rows, and
// MenuPrevious or MenuNext on the arrow keys or when the pointer moves past the box.
int RunMenu(int menu) {
    const MenuDef& d = Menus[menu];
    const int n = itemTable.count;
    const int right = RightEdge(menu);
    const bool mouse = scr::mouseActive;
    scr::SaveScreen();
    int selected = 1;
    DrawMenuBox(d.x - 1, right, n);
    if (mouse) Con().MovePointer(d.x + 10, Con().PointerRow());

    int result = MenuEscaped;
    for (;;) {
        DrawItems(menu, selected);
        if (mouse) Con().ShowPointer();

        // Wait for a key or a button; merely moving the pointer past either
        // side of the box goes to the neighbouring menu.
        int leave = 0;
        // Between inputs the pointer is checked again each time WaitInput returns false, so the
        // selection follows the pointer and a move sideways leaves the menu without a click.
        for (;;) {
            if (mouse) {
                const int c = Con().PointerColumn(), r = Con().PointerRow();
                if (c >= d.x && c <= right && r >= 2 && r <= n + 1 && r - 1 != selected) {
                    selected = r - 1;
                    DrawItems(menu, selected);
                }
                // Columns 1 to d.x open the previous menu and right to 79 open the next one;
                // column 80 opens neither, which is why a key parks the pointer there.
                if (c >= 1 && c <= d.x) leave = MenuPrevious;
                if (c >= right && c <= 79) leave = MenuNext;
                if (leave) break;
            }
            if (Con().WaitInput(-1)) break;
        }
        if (leave) {
            if (mouse) Con().HidePointer();
            result = leave;
            break;
        }

        const uint16_t k = scr::ReadKeyWord();
        if (mouse) Con().HidePointer();
        uint8_t ch = uint8_t(std::toupper(k & 0xFF));
        const uint8_t scan = uint8_t(k >> 8);
        if (IsButton(k)) {
            if (!mouse) continue;
            const int c = Con().PointerColumn(), r = Con().PointerRow();
            // A left click inside the box's columns becomes Enter on an item row and Esc on any
            // other row. A left click outside them is ignored, and the right button is Esc
            // anywhere.
            if (k == con::MouseLeft && c >= d.x - 1 && c <= right)
                ch = r >= 2 && r <= n + 1 ? 13 : 27;
            else if (k == con::MouseRight)
                ch = 27;
            else
                continue;
        } else if (mouse) {
            // Out of the way, so the pointer does not pick a menu by itself.
            Con().MovePointer(80, Con().Rows());
        }
        if (ch == 13) {
            // A click picks the item under the pointer.
            if (IsButton(k)) selected = Con().PointerRow() - 1;
            result = selected;
            break;
        }
        if (ch == 27) {
            result = MenuEscaped;
            break;
        }
        // PC scan codes: 0x4B is Left, 0x4D Right, 0x48 Up and 0x50 Down.
        if (ch == 0 && scan == 0x4B) {
            result = MenuPrevious;
            break;
        }
        if (ch == 0 && scan == 0x4D) {
            result = MenuNext;
            break;
        }
        // Up and Down wrap around: Up on item 1 goes to item n, and Down on item n goes to item 1.
        if (ch == 0 && scan == 0x48) selected = selected <= 1 ? n : selected - 1;
        if (ch == 0 && scan == 0x50) selected = selected >= n ? 1 : selected + 1;
    }
    // Pairs with the SaveScreen above and removes the box, so the next menu opens on a clean bar.
    scr::RestoreScreen();
    return result;
}

// Starts at SORT and runs one menu after another until an item is chosen or Esc is pressed. The
// pointer position and the screen are saved first and both are put back before returning.
KeyPair MenuBar() {
    const int pointerColumn = Con().PointerColumn(), pointerRow = Con().PointerRow();
    scr::SaveScreen();
    KeyPair answer;
    int m = Sort;
    for (;;) {
        DrawMenuBar(m);
        FillItems(m);
        const int d = RunMenu(m);
        if (d == MenuEscaped) break;
        // RunMenu returns 1..12 for items, while MenuPrevious (20) and MenuNext (30) lie outside
        // that range and move to another menu.
        if (d >= 1 && d <= 12) {
            if (m == DosMisc && d == DisableMouseItem)
                disableMouse();
            else
                answer = itemTable.items[size_t(d - 1)].key;
            break;
        }
        // The menus wrap around: Left from SORT opens DOS/MISC, and Right from DOS/MISC opens
        // SORT.
        m = d == MenuPrevious ? m - 1 : m + 1;
        if (m < 1) m = MenuCount;
        if (m > MenuCount) m = 1;
    }
    scr::RestoreScreen();
    Con().MovePointer(pointerColumn, pointerRow);
    return answer;
}

} // namespace menus
