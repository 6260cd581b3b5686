// Code page 437 <-> UTF-8 for the console of the line-oriented programs.
// Private to platform/dos: the programs write PC bytes, a Linux terminal
// wants UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dos::cp437 {

// Unicode code point of a PC character 0x80..0xFF.
char32_t Upper(unsigned char c);

// Appends the UTF-8 form of `text` to out (capacity `cap`, at least 3 bytes
// free per input byte is enough); bytes below 0x80 go through unchanged so
// that line feeds, returns and the bell still control the terminal. Returns
// the number of bytes written. Allocates nothing: the break handler may write.
std::size_t ToUtf8(std::string_view text, char* out, std::size_t cap, std::size_t& consumed);

// The PC character for a Unicode code point; '?' when code page 437 has none.
unsigned char FromUnicode(char32_t cp);

} // namespace dos::cp437
