// What the executor's files share among themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "swap/swap.h"

namespace swap {

// Little-endian numbers and counted texts of the memory file.
void PutU32(std::string& out, uint32_t v);

struct Reader {
    std::string_view in;
    size_t pos = 0;
    bool U8(uint8_t& v);
    bool U32(uint32_t& v);
    bool Bytes(size_t n, std::string_view& v);
    bool AtEnd() const { return pos == in.size(); }
};

// The registered parts in their order.
std::vector<Swappable*> Parts();

} // namespace swap
