// The inline commands on real drives: directories, panes, attributes, time
// stamps, the mask, rename and move.
#include "core/core.h"
#include "fixture.h"

using namespace opsTest;

namespace {

// Commands adds nothing to Ops; the tests use its drives, console, seen record and pane helpers.
class Commands : public Ops {};

// One case for NewAttribute: the command code, the attribute before, whether the file is tagged,
// and the attribute it must return.
struct AttrCase {
    int code;
    uint8_t before;
    bool tagged;
    uint8_t after;
};

// Attribute bits: 0x01 read-only, 0x02 hidden, 0x04 system, 0x20 archive. Shift-F1 sets archive,
// Shift-F2 clears it, Shift-F3 sets hidden and on an untagged file also clears system (0x26 to
// 0x22) while a tagged 0x26 stays, Shift-F4 clears hidden and system, Shift-F5 sets read-only and
// Shift-F6 clears it.
TEST(NewAttribute, MasksOfTheAttributeCommands) {
    const AttrCase cases[] = {
        {core::CodeShiftF1, 0x01, false, 0x21}, {core::CodeShiftF2, 0x27, false, 0x07},
        {core::CodeShiftF3, 0x21, false, 0x23}, {core::CodeShiftF3, 0x26, false, 0x22},
        {core::CodeShiftF3, 0x26, true, 0x26},  {core::CodeShiftF4, 0x26, false, 0x20},
        {core::CodeShiftF5, 0x20, false, 0x21}, {core::CodeShiftF6, 0x23, true, 0x22},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::NewAttribute(c.code, c.before, c.tagged), c.after)
            << c.code << " " << int(c.before);
}

// The typed time and date, whether PackTyped accepts them, and the packed time and date words it
// must give.
struct PackCase {
    const char* time;
    const char* date;
    bool ok;
    uint16_t packedTime, packedDate;
};

// Time packs as hour << 11 | minute << 5, date as (year - 1980) << 9 | month << 5 | day. A
// two-digit 95 gives 15, that is 1995, and 24 gives 44, that is 2024. 25:99 and 13-45 are accepted
// and packed as typed; a non-digit makes the call fail.
TEST(PackTyped, TypedTimeAndDate) {
    const PackCase cases[] = {
        {"10:30", "05-14-95", true, 10 << 11 | 30 << 5, 15 << 9 | 5 << 5 | 14},
        {"10:30", "05-14-24", true, 10 << 11 | 30 << 5, 44 << 9 | 5 << 5 | 14},
        {"25:99", "13-45-95", true, uint16_t(25 << 11 | 99 << 5), uint16_t(15 << 9 | 13 << 5 | 45)},
        {"1a:00", "01-01-90", false, 0, 0},
        {"10:00", "01-01-9x", false, 0, 0},
    };
    for (const auto& c : cases) {
        uint16_t t = 0, d = 0;
        EXPECT_EQ(core::PackTyped(c.time, c.date, t, d), c.ok) << c.time << " " << c.date;
        // The packed words are compared only for accepted input.
        if (c.ok) {
            EXPECT_EQ(t, c.packedTime) << c.time;
            EXPECT_EQ(d, c.packedDate) << c.date;
        }
    }
}

TEST(CleanName, UpperCaseDosCharactersOnly) {
    EXPECT_EQ(core::CleanName("my dir!"), "MYDIR!");
    EXPECT_EQ(core::CleanName("a*b?c\\d:e.txt"), "ABCDE.TXT");
    EXPECT_EQ(core::CleanName("{x}_(y)-@#$%&"), "{X}_(Y)-@#$%&");
}

TEST_F(Commands, MakeSubdirectoryCleansTheName) {
    drives.drive('C').dir("W");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W");
    // Console input is queued before each command runs, since the command reads it when it
    // prompts.
    console.Type("my dir!");
    console.Key(con::KeyEnter);
    core::MakeSubdirectory();
    EXPECT_TRUE(Saw("New subdirectory for <NONE>-C:\\W :")) << SeenDump();
    // The host directory keeps the case typed, without the dropped space, while the pane lists
    // MYDIR!.
    EXPECT_TRUE(drives.exists('C', "W/mydir!"));
    EXPECT_NE(Find(1, "MYDIR!"), 0);

    // The same name a second time collides with the directory just made.
    console.Type("mydir!");
    console.Key(con::KeyEnter);
    core::MakeSubdirectory();
    EXPECT_TRUE(Saw("Error: Subdirectory not created...")) << SeenDump();
}

TEST_F(Commands, RemoveSubdirectory) {
    drives.drive('C').dir("W/EMPTY").file("W/FULL/X").file("W/F.TXT").dir("O");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W");

    Cursor(1, "F.TXT");
    // On a file the command does nothing and shows no error.
    core::RemoveSubdirectory(); // a file: nothing
    EXPECT_TRUE(drives.exists('C', "W/F.TXT"));

    for (const char* d : {"\"PARENT\"", "FULL"}) {
        // seen is cleared so that each check finds only its own message.
        seen.clear();
        Cursor(1, d);
        core::RemoveSubdirectory();
        EXPECT_TRUE(Saw("Error: Subdirectory not removed...")) << d << SeenDump();
    }
    EXPECT_TRUE(drives.exists('C', "W/FULL/X"));

    Cursor(1, "EMPTY");
    core::RemoveSubdirectory();
    EXPECT_FALSE(drives.exists('C', "W/EMPTY"));
    EXPECT_EQ(Find(1, "EMPTY"), 0);
}

TEST_F(Commands, RemoveSubdirectoryShownInTheOtherPaneIsRefused) {
    drives.drive('C').dir("W/EMPTY");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(2, "C:\\W\\EMPTY");
    Show(1, "C:\\W");
    Cursor(1, "EMPTY");
    core::RemoveSubdirectory();
    // A directory shown in the other pane is refused and stays.
    EXPECT_TRUE(Saw("Selected directory already displayed...")) << SeenDump();
    EXPECT_TRUE(drives.exists('C', "W/EMPTY"));
}

TEST_F(Commands, ShowDirectoryAndParentInThePanes) {
    drives.drive('C').dir("A/B/C").file("A/B/F.TXT");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(2, "C:\\A");
    Show(1, "C:\\A\\B");

    // Alt-F4 from the left: its parent is what the right pane shows.
    core::ShowDirectory(core::CodeAltF4);
    // Alt-F4 in the left pane: its parent C:\A is already in the right pane, so that pane becomes
    // active.
    EXPECT_EQ(panes::view.activeSide, 2);
    // Alt-F3: the parent C:\A is displayed on the right already.
    Activate(1);
    seen.clear();
    core::ShowDirectory(core::CodeAltF3);
    EXPECT_TRUE(Saw("Selected directory already displayed...")) << SeenDump();
    // The refused Alt-F3 left the left pane on C:\A\B.
    EXPECT_EQ(panes::pane[1].path.view(), "C:\\A\\B");

    // F4 on C: C:\A\B\C in the right pane, which becomes active.
    Cursor(1, "C");
    // F4 on a directory shows it in the other pane and makes that pane active.
    core::ShowDirectory(core::CodeF4);
    EXPECT_EQ(panes::pane[2].path.view(), "C:\\A\\B\\C");
    EXPECT_EQ(panes::view.activeSide, 2);

    // F3 on the parent entry of the right pane: C:\A\B is the left pane's own.
    Cursor(2, "\"PARENT\"");
    // F3 on the right pane's parent entry: C:\A\B is already the left pane's, so the left pane
    // becomes active without change.
    core::ShowDirectory(core::CodeF3);
    EXPECT_EQ(panes::view.activeSide, 1);
    EXPECT_EQ(panes::pane[1].path.view(), "C:\\A\\B");

    // Alt-F3 twice climbs to the root and stays there.
    Show(2, "C:\\A\\B\\C");
    Show(1, "C:\\A");
    core::ShowDirectory(core::CodeAltF3);
    EXPECT_EQ(panes::pane[1].path.view(), "C:\\");
    core::ShowDirectory(core::CodeAltF3);
    // At the root, going up again leaves the path as it is.
    EXPECT_EQ(panes::pane[1].path.view(), "C:\\");
}

TEST_F(Commands, HideCurrentFileClearsSystem) {
    drives.drive('C').file("W/F.TXT").attrib("W/F.TXT", std::string("0x26\0", 5));
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W");
    Cursor(1, "F.TXT");
    core::AttributeCommand(core::CodeShiftF3);
    // Shift-F3 on 0x26 (archive, system, hidden) keeps hidden and archive and clears system; the
    // pane entry is updated in place and the cursor stays on F.TXT.
    EXPECT_EQ(Attr("C:\\W\\F.TXT"), 0x22);
    EXPECT_EQ(panes::EntryFileName(panes::pane[1].cursor), "F.TXT");
    EXPECT_EQ(panes::pane[1][panes::pane[1].cursor].attr, 0x22);
}

TEST_F(Commands, ProtectTaggedFilesAfterTheQuestion) {
    drives.drive('C').file("W/A.TXT").file("W/B.TXT").file("W/C.TXT");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W");
    Tag(1, "A.TXT");
    Tag(1, "C.TXT");
    Cursor(1, "B.TXT");
    // Each Enter takes the default answer of one of the two prompts the command asks.
    console.Keys({con::KeyEnter, con::KeyEnter});
    core::AttributeCommand(core::CodeShiftF5);
    EXPECT_TRUE(Saw("To protect 2 files from C:\\W")) << SeenDump();
    EXPECT_TRUE(Saw("Protect 2 files on C:\\W\\ ?")) << SeenDump();
    EXPECT_EQ(Attr("C:\\W\\A.TXT"), 0x21);
    // B.TXT is under the cursor but untagged, so it stays 0x20: with tags set, only the tagged
    // files change.
    EXPECT_EQ(Attr("C:\\W\\B.TXT"), 0x20);
    EXPECT_EQ(Attr("C:\\W\\C.TXT"), 0x21);
    EXPECT_EQ(panes::EntryFileName(panes::pane[1].cursor), "B.TXT");
}

TEST_F(Commands, AttributeCommandsRefusedInNoviceMode) {
    drives.drive('C').file("W/F.TXT");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W");
    Cursor(1, "F.TXT");
    // The novice level refuses both commands, and the attribute stays 0x20.
    panes::view.noviceMode = 1;
    core::AttributeCommand(core::CodeShiftF5);
    core::TimeStampCommand();
    EXPECT_TRUE(Saw("Sorry... that feature not available at the ZELMAR Novice user level."))
        << SeenDump();
    EXPECT_EQ(Attr("C:\\W\\F.TXT"), 0x20);
}

TEST_F(Commands, TypedTimeStampKeepsTheAttributes) {
    drives.drive('C').file("W/F.TXT", "x", LocalTime(2001, 2, 3, 4, 5));
    ASSERT_TRUE(drives.apply()) << drives.error();
    // 0x03 is read-only and hidden.
    ASSERT_EQ(dos::SetAttr("C:\\W\\F.TXT", 0x03), dos::Ok);
    Show(1, "C:\\W");
    Cursor(1, "F.TXT");
    // N declines the system clock, so a time and a date are asked for.
    console.Key('N');
    console.Type("7:5"); // too short: asked again
    console.Key(con::KeyEnter);
    console.Type("10:30");
    console.Key(con::KeyEnter);
    console.Type("05-14-95");
    console.Key(con::KeyEnter);
    core::TimeStampCommand();
    EXPECT_TRUE(Saw("Set TimeStamp using system clock")) << SeenDump();
    // Stamp puts the date word in the high 16 bits and the time word in the low: (1995 - 1980) <<
    // 9 | 5 << 5 | 14 and 10 << 11 | 30 << 5.
    EXPECT_EQ(Stamp("C:\\W\\F.TXT"), uint32_t(15 << 9 | 5 << 5 | 14) << 16 | (10 << 11 | 30 << 5));
    // The read-only file got its stamp and still has 0x03.
    EXPECT_EQ(Attr("C:\\W\\F.TXT"), 0x03);
    // The pane shows the date as month, day and two-digit year without separators.
    EXPECT_EQ(panes::pane[1][panes::pane[1].cursor].dateText.view(), "051495");
}

TEST_F(Commands, SystemClockTimeStampOnTaggedFiles) {
    drives.drive('C')
        .file("W/A.TXT", "a", LocalTime(1990, 1, 1, 0, 0))
        .file("W/B.TXT", "b", LocalTime(1990, 1, 1, 0, 0));
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W");
    Tag(1, "A.TXT");
    Tag(1, "B.TXT");
    // Three Enters take the default answers, including the system clock.
    console.Keys({con::KeyEnter, con::KeyEnter, con::KeyEnter});
    core::TimeStampCommand();
    EXPECT_TRUE(Saw("Time stamp 2 files from C:\\W")) << SeenDump();
    EXPECT_TRUE(Saw("TimeStamp ")) << SeenDump();
    int y, m, d, wd;
    dos::Today(y, m, d, wd);
    const uint16_t today = uint16_t((y - 1980) << 9 | m << 5 | d);
    // Seconds are 0 and the date is today's (the clock may pass midnight: allow it).
    for (const char* f : {"C:\\W\\A.TXT", "C:\\W\\B.TXT"}) {
        const uint32_t s = Stamp(f);
        // The low five bits, the two-second field, are zero.
        EXPECT_EQ(s & 0x1F, 0u) << f;
        // The stamp's date word may be at most one below today's, read after the command.
        EXPECT_LE(int(today) - int(s >> 16), 1) << f;
    }
}

TEST_F(Commands, FailedTimeStampPutsTheAttributesBack) {
    // 0x12 is hidden and directory.
    drives.drive('C').dir("W/SUB").attrib("W/SUB", std::string("0x12\0", 5));
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W");
    Cursor(1, "SUB");
    const uint8_t before = Attr("C:\\W\\SUB");
    console.Key('N');
    console.Type("10:30");
    console.Key(con::KeyEnter);
    console.Type("05-14-95");
    console.Key(con::KeyEnter);
    core::TimeStampCommand();
    // Stamping the directory fails with access denied, and the attribute read before is back.
    EXPECT_EQ(Attr("C:\\W\\SUB"), before);
    EXPECT_TRUE(Saw("File Access Denied")) << SeenDump();
}

struct MaskCase {
    const char* typed;
    bool escape;
    const char* mask;
};

TEST_F(Commands, FileMask) {
    drives.drive('C').file("W/A.TXT").file("W/B.DOC");
    ASSERT_TRUE(drives.apply()) << drives.error();
    // A typed mask is upper-cased; Esc keeps the previous mask even with text typed; empty input
    // gives *.*.
    const MaskCase cases[] = {
        {"*.txt", false, "*.TXT"},
        {"x", true, "*.TXT"},
        {"", false, "*.*"},
    };
    Show(1, "C:\\W");
    for (const auto& c : cases) {
        console.Type(c.typed);
        console.Key(c.escape ? con::KeyEsc : con::KeyEnter);
        core::FileMaskCommand();
        EXPECT_EQ(panes::view.fileMask.view(), c.mask) << c.typed;
    }
    panes::view.fileMask = "*.TXT";
    console.Type("*.doc");
    console.Key(con::KeyEnter);
    core::FileMaskCommand();
    // Find returns 0 for a name not listed; the pane was listed again under the new mask.
    EXPECT_NE(Find(1, "B.DOC"), 0);
    EXPECT_EQ(Find(1, "A.TXT"), 0);
}

TEST_F(Commands, RenameKeepsTheAttributeAndSortsTheList) {
    drives.drive('C').file("W/A.TXT").file("W/README").file("W/Z.TXT");
    ASSERT_TRUE(drives.apply()) << drives.error();
    ASSERT_EQ(dos::SetAttr("C:\\W\\README", 0x23), dos::Ok);
    Show(1, "C:\\W");
    Cursor(1, "README");
    // Typed with a space and in lower case, cleaned to ZZTOP.TXT.
    console.Type("zz top.txt");
    console.Key(con::KeyEnter);
    core::RenameCommand();
    EXPECT_TRUE(Saw("New name for README:")) << SeenDump();
    EXPECT_EQ(Attr("C:\\W\\ZZTOP.TXT"), 0x23);
    EXPECT_FALSE(Exists("C:\\W\\README"));
    EXPECT_EQ(panes::EntryFileName(panes::pane[1].cursor), "ZZTOP.TXT");
    // The cursor equals the count, so the renamed entry moved to the last place after Z.TXT.
    EXPECT_EQ(panes::pane[1].cursor, panes::pane[1].count); // sorted to the end
}

// Up to eight characters before the first point and up to three after it are kept; anything after
// a second point is dropped. LONGNAME1.TEXT gives LONGNAME.TEX, A..B gives A because the part
// between the points is empty, and a trailing point leaves the bare name.
TEST(DosAcceptedName, NameAndExtensionAsDosTakesThemApart) {
    const struct {
        const char* typed;
        const char* accepted;
    } cases[] = {
        {"NEW.NAME.TXT", "NEW.NAM"}, {"A.B.C", "A.B"},         {"ZZTOP.TXT", "ZZTOP.TXT"},
        {"README", "README"},        {"ABCDEFGHIJKL", "ABCDEFGH"}, {"LONGNAME1.TEXT", "LONGNAME.TEX"},
        {"NAME.", "NAME"},           {"A..B", "A"},            {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::DosAcceptedName(c.typed), c.accepted) << c.typed;
}

TEST_F(Commands, RenameToANameWithTwoPointsGivesTheNameDosAccepts) {
    drives.drive('C').file("W/A.TXT", "a").file("W/README", "readme").file("W/Z.TXT", "z");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W");
    // invertSort is shared view state; it is set here and put back at the end.
    panes::view.invertSort = true;
    Cursor(1, "README");
    console.Type("new.name.txt");
    console.Key(con::KeyEnter);
    core::RenameCommand();
    EXPECT_FALSE(Saw("Duplicate filename or file not found...")) << SeenDump();
    // The list shows NEW and NAM, the file is NEW.NAM, and the entry reaches it.
    EXPECT_EQ(drives.read('C', "W/new.nam"), "readme");
    EXPECT_FALSE(Exists("C:\\W\\README"));
    const panes::Pane& p = panes::pane[1];
    // The name field is padded to eight characters with spaces; the extension is kept apart.
    EXPECT_EQ(p[p.cursor].name.view(), "NEW     ");
    EXPECT_EQ(p[p.cursor].ext.view(), "NAM");
    EXPECT_TRUE(Exists("C:\\W\\" + panes::EntryFileName(p.cursor)));
    // Sorted again by name, not reversed: A.TXT, NEW.NAM, Z.TXT.
    EXPECT_EQ(panes::EntryFileName(p.cursor - 1), "A.TXT");
    EXPECT_EQ(panes::EntryFileName(p.cursor + 1), "Z.TXT");
    panes::view.invertSort = false;
}

TEST_F(Commands, RenameOntoAnExistingNameChangesNothing) {
    drives.drive('C').file("W/A.TXT", "a").file("W/B.TXT", "b");
    ASSERT_TRUE(drives.apply()) << drives.error();
    ASSERT_EQ(dos::SetAttr("C:\\W\\A.TXT", 0x21), dos::Ok);
    Show(1, "C:\\W");
    Cursor(1, "A.TXT");
    console.Type("b.txt");
    console.Key(con::KeyEnter);
    core::RenameCommand();
    // The target exists, so the rename is refused: B.TXT keeps its data and A.TXT its 0x21.
    EXPECT_TRUE(Saw("Duplicate filename or file not found...")) << SeenDump();
    EXPECT_EQ(drives.read('C', "W/B.TXT"), "b");
    EXPECT_EQ(Attr("C:\\W\\A.TXT"), 0x21);
}

TEST_F(Commands, RenameOnAWriteProtectedDisk) {
    drives.diskette('A', 1457664, /*readOnly=*/true).file("F.TXT");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "A:\\");
    Cursor(1, "F.TXT");
    console.Type("g.txt");
    console.Key(con::KeyEnter);
    core::RenameCommand();
    // On the read-only diskette the rename reports write protection and leaves F.TXT.
    EXPECT_TRUE(Saw("ERROR: Disk is write protected - File not renamed!")) << SeenDump();
    EXPECT_TRUE(drives.exists('A', "F.TXT"));
}

TEST_F(Commands, RenameDirectoryShowsItInTheOtherPane) {
    drives.drive('C').file("W/OLD/X.TXT").dir("R");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(2, "C:\\R");
    Show(1, "C:\\W");
    Cursor(1, "OLD");
    console.Type("new");
    console.Key(con::KeyEnter);
    core::RenameCommand();
    EXPECT_TRUE(drives.exists('C', "W/new/X.TXT"));
    // The right pane showed C:\R; after the rename it shows the renamed directory, while the left
    // pane stays active on NEW.
    EXPECT_EQ(panes::pane[2].path.view(), "C:\\W\\NEW");
    EXPECT_EQ(panes::view.activeSide, 1);
    EXPECT_EQ(panes::EntryFileName(panes::pane[1].cursor), "NEW");
}

TEST_F(Commands, RenameDirectoryRefusedBeforeDos3) {
    drives.drive('C').dir("W/OLD");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\W");
    Cursor(1, "OLD");
    // ZMDOSVER makes the command see DOS 2.11; it is unset right after so it does not reach later
    // tests.
    setenv("ZMDOSVER", "2.11", 1);
    core::RenameCommand();
    unsetenv("ZMDOSVER");
    EXPECT_TRUE(Saw("Can't rename a directory (DOS version is less than 3.x)...")) << SeenDump();
    EXPECT_TRUE(drives.exists('C', "W/OLD"));
}

TEST_F(Commands, VolumeWritesTheLabelAndTheHeading) {
    drives.drive('C').dir("W");
    ASSERT_TRUE(drives.apply(drives.scratch("map"))) << drives.error();
    Show(1, "C:\\W");
    console.Type("work");
    console.Key(con::KeyEnter);
    core::VolumeCommand();
    std::string label;
    ASSERT_EQ(dos::GetLabel('C', label), dos::Ok);
    // The label may come back padded, so it is trimmed before the comparison.
    EXPECT_EQ(Trim(label), "WORK");
    // The heading shows the new label.
    EXPECT_TRUE(console.Shows("WORK"));
}

// ---- Move -------------------------------------------------------------------

TEST_F(Commands, MoveCurrentFileByRename) {
    drives.drive('C').file("A/My Report.pdf", "report").file("A/README.TXT", "read").dir("B");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(2, "C:\\B");
    Show(1, "C:\\A");
    ASSERT_EQ(dos::SetAttr("C:\\A\\MYREPO~1.PDF", 0x21), dos::Ok);
    panes::ChangePaneDirectory(1, false); // the listing shows the new attribute
    Cursor(1, "MYREPO~1.PDF");
    console.Key(con::KeyEnter);
    core::MoveCommand();
    EXPECT_TRUE(Saw("MOVE MYREPO~1.PDF to C:\\B?  [Y]/N")) << SeenDump();
    // The host still shows the long name, so the file itself moved rather than being copied under
    // its short alias.
    EXPECT_EQ(drives.hostNames('C', "B"), (std::vector<std::string>{"My Report.pdf"}));
    // The attribute 0x21 moved with the file.
    EXPECT_EQ(Attr("C:\\B\\MYREPO~1.PDF"), 0x21);
    EXPECT_NE(Find(2, "MYREPO~1.PDF"), 0);
    EXPECT_EQ(Find(1, "MYREPO~1.PDF"), 0);
    EXPECT_EQ(panes::view.activeSide, 1);
}

TEST_F(Commands, MoveTaggedWithADuplicateKeepsThatOneInPlace) {
    drives.drive('C')
        .file("A/ONE.TXT", "1")
        .file("A/TWO.TXT", "2 new")
        .file("A/THREE.TXT", "3")
        .file("B/TWO.TXT", "2 old");
    ASSERT_TRUE(drives.apply()) << drives.error();
    ASSERT_EQ(dos::SetAttr("C:\\A\\TWO.TXT", 0x23), dos::Ok);
    Show(2, "C:\\B");
    Show(1, "C:\\A");
    for (const char* f : {"ONE.TXT", "TWO.TXT", "THREE.TXT"})
        Tag(1, f);
    console.Key(con::KeyEnter);
    panes::view.menuItem = 3;
    core::MoveCommand();
    EXPECT_TRUE(Saw("To move 3 files from C:\\A")) << SeenDump();
    // TWO.TXT already exists in B, so it stays in A with 0x23 and B's copy keeps "2 old", while
    // the other two files move.
    EXPECT_TRUE(Saw("Duplicate filename or file not found...TWO.TXT")) << SeenDump();
    EXPECT_EQ(drives.hostNames('C', "A"), (std::vector<std::string>{"TWO.TXT"}));
    EXPECT_EQ(Attr("C:\\A\\TWO.TXT"), 0x23);
    EXPECT_EQ(drives.read('C', "B/TWO.TXT"), "2 old");
    EXPECT_EQ(drives.read('C', "B/ONE.TXT"), "1");
    EXPECT_EQ(drives.read('C', "B/THREE.TXT"), "3");
}

TEST_F(Commands, MoveNothingWithoutTheRightPaneOrOnEscOrNo) {
    drives.drive('C').file("A/F.TXT").dir("B");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(1, "C:\\A");
    Cursor(1, "F.TXT");
    core::MoveCommand(); // right pane not in use
    // With no right pane in use, nothing is asked or shown.
    EXPECT_TRUE(seen.empty()) << SeenDump();

    Show(2, "C:\\B");
    Activate(1);
    // N refuses the move; later Esc cancels it with a tag set, and F.TXT stays.
    console.Key('N');
    core::MoveCommand();
    Tag(1, "F.TXT");
    console.Key(con::KeyEsc);
    core::MoveCommand();
    EXPECT_TRUE(drives.exists('C', "A/F.TXT"));
}

TEST_F(Commands, MoveAcrossDrivesCopiesThenDeletes) {
    drives.drive('C')
        .file("A/My Report.pdf", "report", LocalTime(1994, 3, 4, 5, 6))
        .file("A/K.TXT");
    drives.drive('D').dir("B");
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(2, "D:\\B");
    Show(1, "C:\\A");
    Cursor(1, "MYREPO~1.PDF");
    const uint32_t stamp = Stamp("C:\\A\\MYREPO~1.PDF");
    // COPY, then DELETE; copy to D:\B; delete the file.
    console.Keys({con::KeyEnter, con::KeyEnter, 'Y'});
    core::MoveCommand();
    EXPECT_TRUE(Saw("True MOVE not possible.  Do you wish to COPY, then DELETE instead?  [Y]/N"))
        << SeenDump();
    EXPECT_TRUE(Saw("Delete C:\\A\\MYREPO~1.PDF?  Y/[N]")) << SeenDump();
    // The long host name survives the copy across drives, and the time stamp is copied too.
    EXPECT_EQ(drives.read('D', "B/My Report.pdf"), "report");
    EXPECT_EQ(Stamp("D:\\B\\MYREPO~1.PDF"), stamp);
    // Only the moved file is gone from C:\A.
    EXPECT_EQ(drives.hostNames('C', "A"), (std::vector<std::string>{"K.TXT"}));
}

TEST_F(Commands, MoveAcrossDrivesDeletesNothingWhenTheCopyFails) {
    drives.drive('C').file("A/BIG.DAT", std::string(30000, 'b'));
    // A 10240-byte diskette cannot hold the 30000-byte file.
    drives.diskette('A', 10240);
    ASSERT_TRUE(drives.apply()) << drives.error();
    Show(2, "A:\\");
    Show(1, "C:\\A");
    Cursor(1, "BIG.DAT");
    // COPY, then DELETE; yes to the copy; no new disk.
    console.Keys({con::KeyEnter, con::KeyEnter, 'N', 'Y', 'Y'});
    core::MoveCommand();
    EXPECT_TRUE(Saw("Target drive not ready...")) << SeenDump();
    // The copy failed, so the delete question never comes, the source stays whole and nothing is
    // left on A.
    EXPECT_FALSE(Saw("Delete C:\\A\\BIG.DAT")) << SeenDump();
    EXPECT_EQ(drives.read('C', "A/BIG.DAT"), std::string(30000, 'b'));
    EXPECT_TRUE(drives.hostNames('A').empty());
}

} // namespace
