// SPDX-License-Identifier: MIT
#include "link/uQueltoCore.h"

namespace wlink {

std::uint8_t sCountCRC(const std::string& PACKET) {
    std::uint8_t sum = 0;
    for (const char c : PACKET) {
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    }
    return static_cast<std::uint8_t>(0xFF - sum);
}

} // namespace wlink
