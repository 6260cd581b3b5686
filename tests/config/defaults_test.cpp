// The defaults block: layout of the shipped values, finding it in a file,
// the version rule, reading and writing in place, ZELMAR's own trailer.
#include "config/defaults.h"
#include "deldir/program_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using config::BlockSize;
using config::Defaults;
using config::MemoryFile;
using config::TrailerSize;

// Copies the encoded block's bytes into a std::string so tests can compare it with substr and
// literals.
std::string Bytes(const config::Block& b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

std::string ShippedBlock() {
    return Bytes(config::EncodeBlock(config::Shipped()));
}

// A program file: some bytes of "code" (with marker-like noise), the
// trailer, as the build leaves it.
std::string ProgramFile(const Defaults& d = config::Shipped(), std::size_t codeSize = 5000) {
    std::string code;
    while (code.size() < codeSize)
        code += "code COLORS NOVICE VERn VID MASK ";
    // Cuts the repeated filler to exactly codeSize bytes, so a code size of 1 leaves just "c"
    // before the trailer.
    code.resize(codeSize);
    // Repeated marker names without their '=' are noise that a marker search must skip.
    return code + config::EncodeTrailer(d);
}

// Counted string as the file holds it: length byte, then `cap` bytes.
std::string CountedBytes(std::string_view text, std::size_t cap) {
    // The length is stored in a single char. The text is then zero-padded to cap, giving 1 + cap
    // bytes.
    std::string s(1, static_cast<char>(text.size()));
    s += text;
    s.resize(1 + cap, '\0');
    return s;
}

TEST(DefaultsLayout, ShippedValuesLieAtTheirOffsets) {
    using namespace std::string_literals;
    struct Case {
        std::size_t offset;
        std::string bytes;
    };
    // Each menu word takes 10 bytes, and the 11 words fill 42 to 152. Each help line takes 78
    // bytes, and the 11 lines fill 152 to 1010. Most later fields are a length byte, a marker
    // ending in '=', then the value. Values follow at, for example, 1020 + 1 + 7 = 1028 for the
    // colours.
    const Case cases[] = {
        {0, "\x0BUCMDTREPLVQ"s},
        {12, "\x04VID=\x00"s},
        {18, "\x04INV=\x00"s},
        {24, "\x04MSE=\x00"s},
        {30, "\x04LST=\x00"s},
        {36, "\x04SWP=\x01"s},
        {42, CountedBytes("UnTagAll", 9) + CountedBytes("Copy", 9)},
        {42 + 10 * 10, CountedBytes("Quit", 9)},
        {152,
         CountedBytes("Clear all tagged files.  (Press \"/\" for menu, \"H\" for help)   ", 77)},
        {152 + 8 * 78,
         CountedBytes("List (or print, if DOS 3x) current file / Editor, PAGEMINT & SEEKIT links.",
                      77)},
        {152 + 10 * 78, CountedBytes("End Zelmar session and return to DOS.", 77)},
        {1010, "\x08 <DIR>  \x00"s},
        {1020, "\x07"
               "COLORS="
               "\x0E\x1F\x0F\x0B\x07\x17\x03\x5F\x70\x71\x4F\x74"
               "\x0F\x09\x0F\x0F\x07\x07\x07\x70\x70\x0F\x70\x70"s},
        {1052, "\x05SORT=\x01\x00"s},
        {1060, "\x05MASK=\x03*.*\0\0\0\0\0\0\0\0\0\0"s},
        {1080, "\x07"
               "ALTARC=\x07\x00"s},
        {1090, "\x08"
               "CHKSNOW=\x00"s},
        {1100, "\x0C"
               "DIRECTVIDEO=\x01"s},
        {1114, "\x06QEXIT=\x00\x00\x00"s},
        {1124, "\x06XTRUE=\x01"s},
        {1132, "\x07XFALSE=\x00\x00"s},
        {1142, "\x05VERn=\x05"
               "3.2B1\x00\x00"s},
        {1156, "\x07NOVICE=\x00"s},
    };
    // The block ends with NOVICE's flag: 1156, plus its length byte, plus "NOVICE=", gives the
    // flag at 1164, so the size is 1165.
    std::string block = ShippedBlock();
    ASSERT_EQ(block.size(), 1165u);
    for (const Case& c : cases)
        EXPECT_EQ(block.substr(c.offset, c.bytes.size()), c.bytes) << "at offset " << c.offset;
}

// The block starts 1422 bytes from the end, which is TrailerSize. "COLORS=" at block offset 1021
// then lies 1422 - 1021 = 401 bytes from the end. "NOVICE=" at 1157 lies 265 bytes from the end.
TEST(DefaultsLayout, TrailerPutsTheBlockWhereTheSearchesExpectIt) {
    std::string file = ProgramFile();
    std::size_t size = file.size();
    EXPECT_EQ(file.substr(size - 1422, BlockSize), ShippedBlock());
    EXPECT_EQ(file.substr(size - 401, 7), "COLORS=");
    EXPECT_EQ(file.substr(size - 265, 7), "NOVICE=");
}

TEST(DefaultsLayout, DecodeGivesBackWhatWasEncoded) {
    Defaults d = config::Shipped();
    d.vid = d.mse = d.novice = true;
    d.swp = false;
    d.sort = 0x0304;
    d.mask = "*.TXT";
    d.colours[23] = 0xAB;
    d.menuWords[4] = "Tag";
    d.version = "M3.2B1";
    // Encoding is checked both ways: the decoded values equal the input, and re-encoding gives the
    // same bytes.
    config::Block b = config::EncodeBlock(d);
    Defaults back;
    ASSERT_TRUE(config::DecodeBlock(b.data(), b.size(), back));
    EXPECT_EQ(back, d);
    EXPECT_EQ(config::EncodeBlock(back), b);
}

TEST(DefaultsLayout, DecodeRefusesBytesWithoutTheMarkersInPlace) {
    config::Block b = config::EncodeBlock(config::Shipped());
    // Offset 1021 is the 'C' of "COLORS=", so the marker no longer reads as expected.
    b[1021] = 'K'; // "KOLORS="
    Defaults d;
    EXPECT_FALSE(config::DecodeBlock(b.data(), b.size(), d));
}

// A flag byte of 2 decodes as on, and encoding writes it back as 1. A mask length of 200 is cut to
// the 12 bytes the field holds, 1067 to 1078, before "ALTARC" at 1080.
TEST(DefaultsLayout, DecodeTakesAnyNonZeroFlagAsOnAndCutsOverlongLengths) {
    config::Block b = config::EncodeBlock(config::Shipped());
    b[config::off::Vid] = 2;
    b[config::off::Mask] = 200;
    Defaults d;
    ASSERT_TRUE(config::DecodeBlock(b.data(), b.size(), d));
    EXPECT_TRUE(d.vid);
    EXPECT_EQ(d.mask.size(), 12u);
    EXPECT_EQ(config::EncodeBlock(d)[config::off::Vid], 1);
}

// ---- Finding markers -----------------------------------------------------

TEST(FindMarker, FindsTheBlockWhereverTheProgramEnds) {
    // "COLORS=" lies 401 bytes from the end, inside a 450-byte search. "VID=" lies 1422 - 13 =
    // 1409 from the end, inside 1420. Both hold for any amount of code, including a single byte.
    for (std::size_t code : {1u, 300u, 5000u, 70000u}) {
        MemoryFile f(ProgramFile(config::Shipped(), code));
        auto r = config::FindMarker(f, "COLORS=", 450);
        ASSERT_TRUE(r.found) << code;
        EXPECT_EQ(r.offset, static_cast<int64_t>(f.bytes.size()) - 401);
        r = config::FindMarker(f, "VID=", 1420);
        ASSERT_TRUE(r.found) << code;
        EXPECT_EQ(r.offset, static_cast<int64_t>(f.bytes.size()) - 1409);
    }
}

TEST(FindMarker, NoiseBeforeTheStartAndPartialMarkersAreIgnored) {
    // Complete markers before the search start do not count; "COLORS" and
    // "NOVICE" without their "=" in the windows searched do not match.
    std::string noise = "\x07"
                        "COLORS=\x07NOVICE=";
    std::string tail =
        std::string(100, 'x') + "COLORS NOVICE " + "\x07" + "COLORS=" + std::string(400, 'y');
    MemoryFile f(noise + std::string(2000, 'z') + tail);
    // The file is 16 + 2000 + 114 + 8 + 400 = 2538 bytes, so the search starts at 2088, past the
    // noise at the front. The match is at 16 + 2000 + 100 + 15: fourteen bytes of partial markers,
    // then the length byte.
    auto r = config::FindMarker(f, "COLORS=", 450);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(f.bytes.substr(r.offset, 7), "COLORS=");
    EXPECT_EQ(r.offset, static_cast<int64_t>(noise.size() + 2000 + 100 + 15));
    // The only "NOVICE=" with its '=' lies in the 16 bytes of noise, before the search start.
    EXPECT_FALSE(config::FindMarker(f, "NOVICE=", 450).found);
}

TEST(FindMarker, SearchesOnInOverlappingWindows) {
    // The marker lies wholly in the third window: windows start at
    // size-1000, +254, +508.
    std::string file = std::string(600, 'a') + "VID=" + std::string(396, 'b');
    MemoryFile f(file);
    // The file is exactly 1000 bytes, so the search starts at offset 0. "VID=" at 600 is outside
    // the first two windows.
    auto r = config::FindMarker(f, "VID=", 1000);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.offset, 600);
}

TEST(FindMarker, NotFoundCases) {
    struct Case {
        const char* what;
        std::string file;
        int64_t distance;
    };
    // Each case expects no match. A file shorter than the distance is not searched. A marker
    // reached only by the window that would run to the end of the file is missed. A match at
    // offset 0 counts as not found.
    const Case cases[] = {
        {"file shorter than the start distance",
         std::string(100, 'a') + "VID=" + std::string(300, 'a'), 1420},
        {"marker only in the window reaching the end",
         std::string(1000, 'a') + "VID=" + std::string(100, 'a'), 450},
        {"marker at offset 0", "VID=" + std::string(500, 'a'), 504},
        {"no marker at all", std::string(3000, 'a'), 1420},
    };
    for (const Case& c : cases) {
        MemoryFile f(c.file);
        auto r = config::FindMarker(f, "VID=", c.distance);
        EXPECT_FALSE(r.found) << c.what;
        // error stays 0, so "not found" is told apart from a failed read.
        EXPECT_EQ(r.error, 0) << c.what;
    }
}

// ---- Reading and writing the configurator's values -----------------------

TEST(ReadDefaults, ReadsTheShippedValuesAndWhereTheyLie) {
    MemoryFile f(ProgramFile());
    Defaults d;
    // The sort value is preset to a value the file does not hold, to show reading overwrites it.
    d.sort = 99;
    config::Anchors a;
    auto r = config::ReadDefaults(f, d, a);
    ASSERT_EQ(r.status, config::ReadStatus::Ok);
    const Defaults& s = config::Shipped();
    EXPECT_EQ(d.colours, s.colours);
    EXPECT_EQ(d.sort, 1);
    EXPECT_EQ(d.mask.view(), "*.*");
    EXPECT_EQ(d.altarc, 7);
    EXPECT_FALSE(d.chksnow);
    EXPECT_TRUE(d.directVideo);
    EXPECT_FALSE(d.qexit);
    EXPECT_EQ(d.version.view(), "3.2B1");
    int64_t block = static_cast<int64_t>(f.bytes.size() - TrailerSize);
    EXPECT_EQ(a.anchor, block + 1021);
    // Anchors measure from block + 1021, the 'C' of "COLORS=". The eight values are colours, sort,
    // mask, altarc, chksnow, directVideo, qexit and version. Each starts right after its marker,
    // except qexit. QEXIT= starts at 1114, so its value would be at 1121, but it is read at 1122.
    const std::array<int, 8> valueOffsets = {1028, 1058, 1066, 1088, 1099, 1113, 1122, 1148};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a.anchor + a.offsets[i], block + valueOffsets[i]) << i;
}

TEST(ReadDefaults, QexitIsTheSecondByteAfterItsMarker) {
    for (bool on : {false, true}) {
        MemoryFile f(ProgramFile());
        std::size_t block = f.bytes.size() - TrailerSize;
        // The byte before the flag is set to the opposite value, so reading it by mistake would
        // give the wrong answer.
        f.bytes[block + config::off::Qexit - 1] = on ? 0 : 1; // the fill byte
        f.bytes[block + config::off::Qexit] = on ? 1 : 0;
        Defaults d;
        config::Anchors a;
        ASSERT_EQ(config::ReadDefaults(f, d, a).status, config::ReadStatus::Ok);
        EXPECT_EQ(d.qexit, on);
    }
}

TEST(ReadDefaults, VersionRule) {
    struct Case {
        const char* version;
        bool accepted;
    };
    // The table itself specifies the rule. 3.1A, 3.0 and "3." are rejected. Everything else here
    // is accepted, including an empty version and one prefixed with "M".
    const Case cases[] = {
        {"3.2B1", true}, {"M3.2B1", true}, {"3.1A", false}, {"3.1C", true}, {"3.2A", true},
        {"3.0", false},  {"3.", false},    {"321", true},   {"", true},     {"2.1Z", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(config::VersionAccepted(c.version), c.accepted) << c.version;
        Defaults d = config::Shipped();
        d.version = c.version;
        MemoryFile f(ProgramFile(d));
        config::Anchors a;
        Defaults got;
        auto r = config::ReadDefaults(f, got, a);
        EXPECT_EQ(r.status,
                  c.accepted ? config::ReadStatus::Ok : config::ReadStatus::VersionRejected)
            << c.version;
    }
}

TEST(ReadDefaults, WrongFilesAndShortFiles) {
    Defaults d;
    config::Anchors a;
    MemoryFile notOurs(std::string(5000, 'x'));
    EXPECT_EQ(config::ReadDefaults(notOurs, d, a).status, config::ReadStatus::NoColours);

    // "COLORS=" found, but one of the values' markers missing from its window.
    MemoryFile missing(ProgramFile());
    // "COLORS=" is still intact, yet a missing marker for another value gives the same NoColours
    // status.
    std::size_t mask = missing.bytes.size() - TrailerSize + config::off::MaskMarker + 1;
    missing.bytes[mask] = 'T';
    EXPECT_EQ(config::ReadDefaults(missing, d, a).status, config::ReadStatus::NoColours);

    // Fewer than 255 bytes after the anchor: a read error, not a wrong version.
    MemoryFile cut(std::string(300, 'x') + "\x07" + "COLORS=" + std::string(200, 'y'));
    auto r = config::ReadDefaults(cut, d, a);
    EXPECT_EQ(r.status, config::ReadStatus::FileError);
    EXPECT_EQ(r.error, config::ErrShortRead);
}

// Fills the Anchors that WriteDefaults needs. Writing therefore always follows a successful read
// of the same file.
Defaults ReadBack(MemoryFile& f, config::Anchors& a) {
    Defaults d;
    EXPECT_EQ(config::ReadDefaults(f, d, a).status, config::ReadStatus::Ok);
    return d;
}

TEST(WriteDefaults, UnchangedValuesChangeOnlyTheVersionAndOnlyOnce) {
    MemoryFile f(ProgramFile());
    const std::string before = f.bytes;
    config::Anchors a;
    Defaults d = ReadBack(f, a);
    ASSERT_EQ(config::WriteDefaults(f, d, a), 0);
    ASSERT_EQ(f.bytes.size(), before.size());
    std::size_t block = before.size() - TrailerSize;
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Skips the 7 version bytes, a length byte and 6 characters. Every other byte of the file
        // must be identical after writing unchanged values.
        if (i >= block + config::off::Version && i < block + config::off::Version + 7) continue;
        ASSERT_EQ(f.bytes[i], before[i]) << "byte " << i;
    }
    using namespace std::string_literals;
    EXPECT_EQ(f.bytes.substr(block + config::off::Version, 7), "\x06M3.2B1"s);

    // The menu shows (and keeps) the version without its "M"; writing again
    // puts it back exactly as it was.
    const std::string afterFirst = f.bytes;
    d = ReadBack(f, a);
    EXPECT_EQ(d.version.view(), "M3.2B1");
    ASSERT_EQ(config::WriteDefaults(f, d, a), 0);
    EXPECT_EQ(f.bytes, afterFirst);
    // VersionToWrite adds the "M" again, so the bytes written equal those of the first write.
    d.version = "3.2B1";
    ASSERT_EQ(config::WriteDefaults(f, d, a), 0);
    EXPECT_EQ(f.bytes, afterFirst);
}

TEST(WriteDefaults, ChangedValuesLandInTheirPlaces) {
    MemoryFile f(ProgramFile());
    config::Anchors a;
    Defaults d = ReadBack(f, a);
    d.colours[0] = 0x4F;
    d.colours[23] = 0x01;
    d.sort = 4;
    d.altarc = 2;
    d.chksnow = true;
    d.directVideo = false;
    d.qexit = true;
    d.mask = "*.PAS";
    ASSERT_EQ(config::WriteDefaults(f, d, a), 0);
    Defaults decoded;
    // Decodes the block straight out of the written file, so each value is checked at its real
    // place and not through the anchors.
    ASSERT_TRUE(config::DecodeBlock(reinterpret_cast<const uint8_t*>(f.bytes.data()) +
                                        f.bytes.size() - TrailerSize,
                                    BlockSize, decoded));
    Defaults expected = config::Shipped();
    expected.colours = d.colours;
    expected.sort = 4;
    expected.altarc = 2;
    expected.chksnow = true;
    expected.directVideo = false;
    expected.qexit = true;
    expected.mask = "*.PAS";
    expected.version = "M3.2B1";
    EXPECT_EQ(decoded, expected);
    // The fill byte before qexit stays zero even though qexit itself was set.
    EXPECT_EQ(f.bytes[f.bytes.size() - TrailerSize + config::off::Qexit - 1], '\0');
}

TEST(WriteDefaults, MaskBytesAreWrittenWholeIncludingStaleCharacters) {
    MemoryFile f(ProgramFile());
    config::Anchors a;
    Defaults d = ReadBack(f, a);
    // The mask field holds 12 characters, so "ABCDEFGHIJKLMNOP" is stored as "ABCDEFGHIJKL" with
    // length 12.
    d.mask = "ABCDEFGHIJKLMNOP"; // cut to 12
    ASSERT_EQ(config::WriteDefaults(f, d, a), 0);
    std::size_t mask = f.bytes.size() - TrailerSize + config::off::Mask;
    EXPECT_EQ(f.bytes.substr(mask, 13), "\x0C"
                                        "ABCDEFGHIJKL");
    d = ReadBack(f, a);
    d.mask = "*.C";
    ASSERT_EQ(config::WriteDefaults(f, d, a), 0);
    // Only the length and the first three bytes change. "DEFGHIJKL" from the earlier value stays
    // in the field, because the whole 12-byte field is written as read back.
    EXPECT_EQ(f.bytes.substr(mask, 13), "\x03*.CDEFGHIJKL");
}

TEST(WriteDefaults, VersionToWrite) {
    struct Case {
        const char* in;
        const char* out;
        bool write;
    };
    // An "M" is added unless the version already starts with one, and the result is cut to 6
    // characters. Writing is requested only when the value changed.
    const Case cases[] = {
        {"3.2B1", "M3.2B1", true},
        {"M3.2B1", "M3.2B1", false},
        {"3.2B12", "M3.2B1", true},
        {"", "M", true},
    };
    for (const Case& c : cases) {
        bool write = false;
        Counted<6> v = config::VersionToWrite(Counted<6>(c.in), write);
        EXPECT_EQ(v.view(), c.out) << c.in;
        EXPECT_EQ(write, c.write) << c.in;
    }
}

// ---- Mode flags ----------------------------------------------------------

TEST(ModeFlags, EachModeReadsItsOwnByte) {
    struct Case {
        config::Mode mode;
        std::size_t offset;
    };
    const Case cases[] = {
        {config::Mode::Novice, config::off::Novice},   {config::Mode::Video, config::off::Vid},
        {config::Mode::InverseSort, config::off::Inv}, {config::Mode::Mouse, config::off::Mse},
        {config::Mode::ListViewer, config::off::Lst},  {config::Mode::Swap, config::off::Swp},
    };
    for (const Case& c : cases) {
        MemoryFile f(ProgramFile());
        std::size_t at = f.bytes.size() - TrailerSize + c.offset;
        // 2 rather than 1, to show that any non-zero byte reads as on.
        f.bytes[at] = 2; // any non-zero byte is on
        auto flag = config::ReadModeFlag(f, c.mode);
        ASSERT_TRUE(flag.found);
        EXPECT_EQ(flag.offset, static_cast<int64_t>(at));
        EXPECT_TRUE(flag.on);
        std::string before = f.bytes;
        ASSERT_EQ(config::WriteModeFlag(f, flag.offset, false), 0);
        // Writing off must change only the flag's byte, nowhere else in the file.
        before[at] = 0;
        EXPECT_EQ(f.bytes, before);
        EXPECT_FALSE(config::ReadModeFlag(f, c.mode).on);
    }
}

TEST(ModeFlags, BlockTooFarFromTheEndIsTheWrongVersion) {
    // Data after the trailer moves "VID=" before the point 1420 bytes from the end.
    MemoryFile f(ProgramFile() + std::string(300, '\0'));
    EXPECT_FALSE(config::ReadModeFlag(f, config::Mode::Video).found);
}

// ---- ZELMAR's own file ---------------------------------------------------

struct TempFile {
    std::filesystem::path path;
    explicit TempFile(const std::string& content) {
        // The seed and test name make the path differ between tests and runs. The destructor
        // removes the file again.
        path = std::filesystem::temp_directory_path() /
               ("zm-defaults-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::ofstream(path, std::ios::binary) << content;
    }
    ~TempFile() { std::filesystem::remove(path); }
    std::string Read() const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST(OwnDefaults, TakesTheTrailerElseTheShippedValues) {
    Defaults mine = config::Shipped();
    mine.novice = true;
    mine.colours[5] = 0x1E;
    mine.version = "M3.2B1";
    TempFile withTrailer(ProgramFile(mine));
    bool fromFile = false;
    EXPECT_EQ(config::LoadOwnDefaults(withTrailer.path.string(), &fromFile), mine);
    EXPECT_TRUE(fromFile);

    // A file without markers and a path that does not exist both fall back to the shipped values,
    // with fromFile false.
    TempFile without(std::string(3000, 'x'));
    EXPECT_EQ(config::LoadOwnDefaults(without.path.string(), &fromFile), config::Shipped());
    EXPECT_FALSE(fromFile);
    EXPECT_EQ(config::LoadOwnDefaults("/nonexistent/zelmar", &fromFile), config::Shipped());
    EXPECT_FALSE(fromFile);
}

TEST(OwnDefaults, BuildStepAppendsTheTrailerOnce) {
    const std::string program(4321, '\x7F');
    TempFile f(program);
    bool appended = false;
    // An empty string means success. The second call sees the trailer already there, reports no
    // append, and leaves the size at program plus TrailerSize.
    EXPECT_EQ(config::AppendTrailer(f.path.string(), appended), "");
    EXPECT_TRUE(appended);
    EXPECT_EQ(f.Read(), program + config::EncodeTrailer(config::Shipped()));
    EXPECT_EQ(config::AppendTrailer(f.path.string(), appended), "");
    EXPECT_FALSE(appended);
    EXPECT_EQ(f.Read().size(), program.size() + TrailerSize);
}

TEST(OwnDefaults, TheBuiltProgramCarriesTheShippedTrailer) {
    std::filesystem::path zelmar = std::filesystem::path(e2e::BinDir()) / "zelmar";
    // Skipped when the program has not been built in this tree.
    if (!std::filesystem::exists(zelmar)) GTEST_SKIP() << "zelmar is not built";
    std::ifstream in(zelmar, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(all.size(), TrailerSize);
    EXPECT_EQ(all.substr(all.size() - TrailerSize), config::EncodeTrailer(config::Shipped()));
}

} // namespace
