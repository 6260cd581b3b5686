// The console's code page 437 translation for a terminal.
#include "platform/dos/conio_cp437.h"

#include <gtest/gtest.h>

namespace {

std::string Utf8(std::string_view pc) {
    char out[256];
    std::size_t used = 0;
    // The buffer holds 256 bytes. The whole input must be consumed, and the result is the n bytes
    // actually written.
    std::size_t n = dos::cp437::ToUtf8(pc, out, sizeof out, used);
    EXPECT_EQ(used, pc.size());
    return std::string(out, n);
}

TEST(Cp437, AsciiAndControlsPassThrough) {
    EXPECT_EQ(Utf8("Files:   1\r\n\a"), "Files:   1\r\n\a");
}

TEST(Cp437, UpperHalfBecomesUtf8) {
    EXPECT_EQ(Utf8("\xB3\xC4\xF9"), "\u2502\u2500\u2219");
    EXPECT_EQ(Utf8("\x80\x9E\xE1\xFF"), "\u00C7\u20A7\u00DF\u00A0");
}

TEST(Cp437, StopsBeforeACharacterThatDoesNotFit) {
    char out[4];
    std::size_t used = 0;
    // 'a' takes one byte and each 0xB3 becomes a three-byte UTF-8 character, so 1 + 3 = 4 fills
    // the buffer; the second 0xB3 would need 7 bytes, so conversion stops with 2 input bytes used.
    std::size_t n = dos::cp437::ToUtf8("a\xB3\xB3", out, sizeof out, used);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(used, 2u);
}

TEST(Cp437, BackFromUnicode) {
    EXPECT_EQ(dos::cp437::FromUnicode(U'\u2502'), 0xB3);
    EXPECT_EQ(dos::cp437::FromUnicode(U'Y'), 'Y');
    // A code point with no mapping comes back as '?'.
    EXPECT_EQ(dos::cp437::FromUnicode(U'\u4E00'), '?');
}

} // namespace
