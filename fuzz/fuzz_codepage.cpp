// SPDX-License-Identifier: MIT
// The station's 8-bit texts and the window's UTF-16 texts, in each code page the program knows.
// Every byte string must come back unchanged through UTF-16 (each byte is one character and no
// two bytes share one); any UTF-16 text, lone surrogates included, must give at most one byte per
// code unit, and what it gives must be stable under a second round.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "link/uD7toD10.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string bytes(reinterpret_cast<const char*>(Data), Size);
    std::u16string units;
    for (std::size_t i = 0; i + 1 < Size; i += 2) {
        units += static_cast<char16_t>(Data[i] | Data[i + 1] << 8);
    }
    for (const int codePage : {1250, 1251, 1252}) {
        wlink::SetAnsiCodePage(codePage);
        const std::u16string wide = wlink::Wi(bytes);
        if (wide.size() != bytes.size() || wlink::An(wide) != bytes) {
            std::abort();
        }
        const std::string narrow = wlink::An(units);
        if (narrow.size() > units.size() || wlink::An(wlink::Wi(narrow)) != narrow) {
            std::abort();
        }
    }
    return 0;
}
