// SPDX-License-Identifier: MIT
#include "link/uD7toD10.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "link/CodePages.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace wlink {

namespace {

int chosenCodePage = 0; // 0: not chosen yet

const std::array<char16_t, 128>& HighHalf(int CodePage) {
    switch (CodePage) {
    case 1250:
        return kCodePage1250High;
    case 1251:
        return kCodePage1251High;
    default:
        return kCodePage1252High;
    }
}

// The high half of a code page the other way round: the byte of each character up to U+21FF
// (every character of the three code pages lies below), 0 for a character the page lacks. A
// table look-up per character: the texts are converted whole, each character on its own.
constexpr char16_t kReverseEnd = 0x2200;
using TReverseHalf = std::array<std::uint8_t, kReverseEnd>;

TReverseHalf MakeReverse(const std::array<char16_t, 128>& High) {
    TReverseHalf reverse{};
    for (std::size_t i = 0; i < High.size(); ++i) {
        // Each character appears once in a page; were one to appear twice, its first byte counts.
        if (High[i] < kReverseEnd && reverse[High[i]] == 0) {
            reverse[High[i]] = static_cast<std::uint8_t>(0x80 + i);
        }
    }
    return reverse;
}

const TReverseHalf& ReverseHalf(int CodePage) {
    static const TReverseHalf cp1250 = MakeReverse(kCodePage1250High);
    static const TReverseHalf cp1251 = MakeReverse(kCodePage1251High);
    static const TReverseHalf cp1252 = MakeReverse(kCodePage1252High);
    switch (CodePage) {
    case 1250:
        return cp1250;
    case 1251:
        return cp1251;
    default:
        return cp1252;
    }
}

bool KnownCodePage(int CodePage) {
    return CodePage == 1250 || CodePage == 1251 || CodePage == 1252;
}

std::string Env(const char* Name) {
    const char* value = std::getenv(Name);
    return value != nullptr ? std::string(value) : std::string();
}

// The code page for the system or the locale, without the environment's override.
int ChooseIgnoringOverride() {
#if defined(_WIN32)
    // The system's own ANSI code page; one we carry no table for reads as 1252.
    const int ansi = static_cast<int>(GetACP());
    return KnownCodePage(ansi) ? ansi : 1252;
#else
    // The locale in force for character types: the first of these that is set, as POSIX orders
    // them.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const std::string locale = Env(name);
        if (!locale.empty()) {
            return CodePageForLocale(locale);
        }
    }
    return 1252;
#endif
}

// Says once per run that WELKOR_CODEPAGE holds a value the program does not know, so that a
// mistyped override is not taken for a working one.
void WarnUnknownOverride(const std::string& Value, int Used) {
    static bool warned = false;
    if (!warned) {
        warned = true;
        std::cerr << "WELKOR_CODEPAGE=" << Value
                  << " is not a code page of this program (1250, 1251 or 1252) and is ignored; "
                     "code page "
                  << Used << " is used\n";
    }
}

int ChooseFromEnvironment() {
    const std::string forced = Env("WELKOR_CODEPAGE");
    if (forced == "1250" || forced == "1251" || forced == "1252") {
        return std::atoi(forced.c_str());
    }
    if (!forced.empty()) {
        const int used = ChooseIgnoringOverride();
        WarnUnknownOverride(forced, used);
        return used;
    }
    return ChooseIgnoringOverride();
}

} // namespace

int CodePageForLocale(const std::string& Locale) {
    // "ll_CC.charset@modifier": the language is everything before the first '_', '.' or '@'.
    const std::string_view name(Locale);
    const std::string_view language = name.substr(0, name.find_first_of("_.@"));
    const std::size_t at = name.find('@');
    const std::string_view modifier = at == std::string_view::npos ? "" : name.substr(at + 1);

    static constexpr std::array<std::string_view, 9> central = {"cs", "sk", "pl", "hu", "sl",
                                                                "hr", "ro", "sq", "bs"};
    static constexpr std::array<std::string_view, 10> cyrillic = {"ru", "uk", "be", "bg", "mk",
                                                                  "sr", "kk", "ky", "tt", "mn"};
    // Serbian is written in Cyrillic unless the locale says Latin.
    if (language == "sr" && modifier == "latin") {
        return 1250;
    }
    if (std::find(central.begin(), central.end(), language) != central.end()) {
        return 1250;
    }
    if (std::find(cyrillic.begin(), cyrillic.end(), language) != cyrillic.end()) {
        return 1251;
    }
    return 1252;
}

int AnsiCodePage() {
    if (chosenCodePage == 0) {
        chosenCodePage = ChooseFromEnvironment();
    }
    return chosenCodePage;
}

void SetAnsiCodePage(int CodePage) {
    chosenCodePage = KnownCodePage(CodePage) ? CodePage : 0;
}

std::u16string Wi(const std::string& S) {
    const auto& high = HighHalf(AnsiCodePage());
    std::u16string result;
    result.reserve(S.size());
    for (const char c : S) {
        const auto byte = static_cast<unsigned char>(c);
        result += byte < 0x80 ? static_cast<char16_t>(byte) : high[byte - 0x80u];
    }
    return result;
}

std::string An(const std::u16string& S) {
    const TReverseHalf& reverse = ReverseHalf(AnsiCodePage());
    std::string result;
    result.reserve(S.size());
    for (std::size_t i = 0; i < S.size(); ++i) {
        const char16_t ch = S[i];
        if (ch < 0x80) {
            result += static_cast<char>(ch);
            continue;
        }
        const std::uint8_t byte = ch < kReverseEnd ? reverse[ch] : 0;
        if (byte != 0) {
            result += static_cast<char>(byte);
            continue;
        }
        // A character outside the code page, one '?' each; a surrogate pair is one character.
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < S.size() && S[i + 1] >= 0xDC00 &&
            S[i + 1] <= 0xDFFF) {
            ++i;
        }
        result += '?';
    }
    return result;
}

} // namespace wlink
