// SPDX-License-Identifier: MIT
// The 8-bit <-> UTF-16 text conversions in the three ANSI code pages, and the choice of page.

#include <gtest/gtest.h>
#include <ostream>

#include <cstdlib>
#include <optional>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "link/uD7toD10.h"

using namespace wlink;

namespace {

class CodePageTest : public testing::Test {
protected:
    void TearDown() override { SetAnsiCodePage(0); }
};

struct TTextCase {
    int CodePage;
    std::string Bytes;
    std::u16string Text;
};

void PrintTo(const TTextCase& Case, std::ostream* Os) {
    *Os << "code page " << Case.CodePage << ", " << Case.Bytes.size() << " bytes";
}

} // namespace

class WiAn : public testing::TestWithParam<TTextCase> {
protected:
    void TearDown() override { SetAnsiCodePage(0); }
};

TEST_P(WiAn, ConvertBothWays) {
    const TTextCase& c = GetParam();
    SetAnsiCodePage(c.CodePage);
    EXPECT_EQ(Wi(c.Bytes), c.Text);
    EXPECT_EQ(An(c.Text), c.Bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, WiAn,
    testing::Values(TTextCase{1250, "Teplota \xE9 \x8A\x9A \xE8", u"Teplota é Šš č"},
                    TTextCase{1250, "\xA5\xB9\xA3\xB3", u"ĄąŁł"}, TTextCase{1250, "\x80", u"€"},
                    TTextCase{1251, "\xC4\xE0\xE2\xEB\xE5\xED\xE8\xE5", u"Давление"},
                    TTextCase{1251, "\x88\xA8\xB8", u"€Ёё"},
                    TTextCase{1252, "caf\xE9 \xDF\xF1", u"café ßñ"},
                    TTextCase{1252, "\x80\x9F", u"€Ÿ"},
                    TTextCase{1252, std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
                    // Bytes the page leaves undefined stand for the control characters of
                    // the same value.
                    TTextCase{1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
                    TTextCase{1250, "\x81\x83\x88\x90\x98", u"\u0081\u0083\u0088\u0090\u0098"},
                    TTextCase{1251, "\x98", u"\u0098"}));

TEST_F(CodePageTest, EveryByteRoundTripsInEveryPage) {
    for (const int page : {1250, 1251, 1252}) {
        SetAnsiCodePage(page);
        std::string all;
        for (int b = 0; b < 256; ++b) {
            all += static_cast<char>(b);
        }
        const std::u16string wide = Wi(all);
        ASSERT_EQ(wide.size(), 256u);
        EXPECT_EQ(An(wide), all) << page;
    }
}

TEST_F(CodePageTest, CharactersThePageLacksBecomeQuestionMarks) {
    SetAnsiCodePage(1252);
    EXPECT_EQ(An(u"Ж č"), "? ?");
    SetAnsiCodePage(1251);
    EXPECT_EQ(An(u"é Ж"), "? \xC6");
    SetAnsiCodePage(1250);
    EXPECT_EQ(An(u"ñ€"), "?\x80");
    // A character beyond the 16-bit plane is one character: one '?'.
    EXPECT_EQ(An(u"a\U0001F600b"), "a?b");
    // A lone surrogate is a character the page lacks.
    EXPECT_EQ(An(std::u16string(1, u'\xD800')), "?");
}

TEST(CodePageForLocale, FollowsTheLanguageOfTheLocale) {
    const std::pair<const char*, int> cases[] = {
        {"cs_CZ.UTF-8", 1250},
        {"sk_SK", 1250},
        {"pl_PL.UTF-8", 1250},
        {"hu", 1250},
        {"sl_SI", 1250},
        {"hr_HR", 1250},
        {"ro_RO", 1250},
        {"sq_AL", 1250},
        {"bs_BA", 1250},
        {"ru_RU.UTF-8", 1251},
        {"uk_UA", 1251},
        {"be_BY", 1251},
        {"bg_BG", 1251},
        {"mk_MK", 1251},
        {"sr_RS", 1251},
        {"sr_RS@latin", 1250},
        {"kk_KZ", 1251},
        {"ky_KG", 1251},
        {"tt_RU", 1251},
        {"mn_MN", 1251},
        {"en_US.UTF-8", 1252},
        {"de_DE@euro", 1252},
        {"C", 1252},
        {"POSIX", 1252},
        {"", 1252},
        {"csb_PL", 1252},
    };
    for (const auto& [locale, page] : cases) {
        EXPECT_EQ(CodePageForLocale(locale), page) << locale;
    }
}

namespace {
// Sets the variable, or removes it when Value is null.
void SetEnv(const char* Name, const char* Value) {
#if defined(_WIN32)
    // An empty value removes it.
    _putenv_s(Name, Value != nullptr ? Value : "");
#else
    if (Value != nullptr) {
        setenv(Name, Value, 1);
    } else {
        unsetenv(Name);
    }
#endif
}

// Sets or removes an environment variable for one test and puts it back afterwards.
class TEnvVar {
public:
    TEnvVar(const char* Name, const char* Value) : FName(Name) {
        if (const char* old = std::getenv(Name)) {
            FOld = old;
        }
        SetEnv(Name, Value);
    }
    ~TEnvVar() { SetEnv(FName, FOld ? FOld->c_str() : nullptr); }

private:
    const char* FName;
    std::optional<std::string> FOld;
};

// The page chosen without the override: the locale's, or on Windows, which takes no locale from
// the environment, the system's ANSI code page (1252 for one without a table here).
int PageWithoutOverride([[maybe_unused]] int LocalePage) {
#if defined(_WIN32)
    const int ansi = static_cast<int>(GetACP());
    return ansi == 1250 || ansi == 1251 || ansi == 1252 ? ansi : 1252;
#else
    return LocalePage;
#endif
}
} // namespace

TEST_F(CodePageTest, EnvironmentOverridesTheLocale) {
    const TEnvVar lcAll("LC_ALL", nullptr);
    const TEnvVar lcCtype("LC_CTYPE", "ru_RU.UTF-8");
    const TEnvVar lang("LANG", "cs_CZ.UTF-8");
    {
        const TEnvVar forced("WELKOR_CODEPAGE", "1250");
        SetAnsiCodePage(0);
        EXPECT_EQ(AnsiCodePage(), 1250);
    }
    {
        // A page we do not know is ignored, and said so once on standard error, however often
        // the page is chosen again: LC_CTYPE decides, before LANG.
        const TEnvVar forced("WELKOR_CODEPAGE", "437");
        const int used = PageWithoutOverride(1251);
        testing::internal::CaptureStderr();
        SetAnsiCodePage(0);
        EXPECT_EQ(AnsiCodePage(), used);
        SetAnsiCodePage(0);
        EXPECT_EQ(AnsiCodePage(), used);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "WELKOR_CODEPAGE=437 is not a code page of this program (1250, 1251 or "
                        "1252) and is ignored; code page " +
                            std::to_string(used) + " is used\n");
    }
    {
        const TEnvVar forced("WELKOR_CODEPAGE", nullptr);
        const TEnvVar all("LC_ALL", "pl_PL");
        SetAnsiCodePage(0);
        EXPECT_EQ(AnsiCodePage(), PageWithoutOverride(1250));
    }
}
