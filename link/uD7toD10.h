// SPDX-License-Identifier: MIT
#pragma once
// Conversions between the station's 8-bit texts and the window's UTF-16 texts, in an ANSI code
// page: 1250 (Central European), 1251 (Cyrillic) or 1252 (Western). On Windows the system's own
// (1252 for one we have no table for); elsewhere the one Windows would use for the user's locale.
// WELKOR_CODEPAGE=1250|1251|1252 in the environment overrides the choice.

#include <string>

namespace wlink {

// 8-bit (code page) -> UTF-16. Every byte maps to one character.
std::u16string Wi(const std::string& S);
// UTF-16 -> 8-bit (code page). A character the code page lacks becomes '?'.
std::string An(const std::u16string& S);

// The code page in force (1250, 1251 or 1252), chosen once from the environment.
int AnsiCodePage();
// For tests: force a code page (0 chooses again from the environment).
void SetAnsiCodePage(int CodePage);
// The code page Windows uses for a POSIX locale name such as "cs_CZ.UTF-8" or "sr_RS@latin":
// 1250 for Central European languages, 1251 for Cyrillic ones, otherwise 1252.
int CodePageForLocale(const std::string& Locale);

} // namespace wlink
