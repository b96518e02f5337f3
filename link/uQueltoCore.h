// SPDX-License-Identifier: MIT
#pragma once
// Quelto protocol core: the frame checksum and the frame's start and end characters.

#include <cstdint>
#include <string>

namespace wlink {

constexpr char PRE = '*'; // 0x2A, first byte of every frame
constexpr char CR = '\r'; // 0x0D, last byte of every frame

// 0xFF minus the 8-bit sum of all bytes of PACKET (the complement of the sum); 0xFF when empty.
std::uint8_t sCountCRC(const std::string& PACKET);

} // namespace wlink
