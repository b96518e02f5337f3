// SPDX-License-Identifier: MIT
#pragma once
// The upper halves (bytes 0x80 to 0xFF) of the ANSI code pages the text conversions know; the
// lower halves are ASCII in all of them.

#include <array>

namespace wlink {

extern const std::array<char16_t, 128> kCodePage1250High;
extern const std::array<char16_t, 128> kCodePage1251High;
extern const std::array<char16_t, 128> kCodePage1252High;

} // namespace wlink
