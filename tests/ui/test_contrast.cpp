// SPDX-License-Identifier: MIT
// Readable colours: the contrast measure, the lightness step that makes a status colour read on
// its background, and the values grid's colours in light and dark palettes.

#include <QApplication>
#include <QStyle>
#include <gtest/gtest.h>
#include <string>

#include "tests/ui/Palettes.h"
#include "ui/Contrast.h"

namespace {

std::string Name(const QColor& C) {
    return C.name().toStdString();
}

TEST(Contrast, RatiosOfKnownPairs) {
    struct Case {
        QColor A, B;
        double Ratio;
    };
    const Case cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0}, // the order does not matter
        {QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
        {QColor(0, 128, 0), Qt::white, 5.14},
        {QColor(0, 128, 0), QColor(0xEF, 0xEF, 0xEF), 4.47},
        {QColor(255, 0, 0), Qt::white, 4.0},
        {QColor(255, 0, 0), QColor(245, 245, 220), 3.61},
        {QColor(12, 34, 56), QColor(12, 34, 56), 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ui::ContrastRatio(c.A, c.B), c.Ratio, 0.01) << Name(c.A) << " on " << Name(c.B);
    }
}

// Each case: a designed colour on a background. The colour used must read (4.5:1), keep its hue,
// be the designed one where that already reads, and otherwise lie one lightness step past the
// last one that does not read, so that it is as near to the design as it can be.
TEST(Contrast, ReadableColoursKeepTheirHueAndMoveNoFurtherThanNeeded) {
    struct Case {
        const char* What;
        QColor Wanted, Background;
        bool Kept;
    };
    const Case cases[] = {
        {"green on white", QColor(0, 128, 0), Qt::white, true},
        {"black on the grid's beige", Qt::black, QColor(245, 245, 220), true},
        {"light red field under black text", QColor(255, 160, 160), Qt::black, true},
        {"green on a light grey face", QColor(0, 128, 0), QColor(0xEF, 0xEF, 0xEF), false},
        {"red on white", QColor(255, 0, 0), Qt::white, false},
        {"red on the grid's beige", QColor(255, 0, 0), QColor(245, 245, 220), false},
        {"green on a dark face", QColor(0, 128, 0), QColor(0x35, 0x35, 0x35), false},
        {"red on a dark field", QColor(255, 0, 0), QColor(0x2A, 0x2A, 0x2A), false},
        {"green on black", QColor(0, 128, 0), Qt::black, false},
        {"light red field under white text", QColor(255, 160, 160), Qt::white, false},
        {"black on a mid grey", Qt::black, QColor(0x80, 0x80, 0x80), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const QColor used = ui::ReadableOn(c.Wanted, c.Background);
        EXPECT_GE(ui::ContrastRatio(used, c.Background), ui::kMinContrast) << Name(used);
        if (c.Kept) {
            EXPECT_EQ(used, c.Wanted) << Name(used);
            continue;
        }
        EXPECT_NE(used, c.Wanted);
        EXPECT_EQ(used.toHsl().hslHue(), c.Wanted.toHsl().hslHue()) << Name(used);
        EXPECT_NEAR(used.toHsl().hslSaturation(), c.Wanted.toHsl().hslSaturation(), 3);
        const bool lighter = used.toHsl().lightness() > c.Wanted.toHsl().lightness();
        EXPECT_EQ(lighter, ui::RelativeLuminance(c.Background) < 0.18) << Name(used);
        const QColor oneBack = QColor::fromHsl(used.toHsl().hslHue(), used.toHsl().hslSaturation(),
                                               used.toHsl().lightness() + (lighter ? -1 : 1));
        EXPECT_LT(ui::ContrastRatio(oneBack, c.Background), ui::kMinContrast) << Name(used);
    }
}

TEST(Contrast, ValuesGridKeepsItsDesignInALightPaletteAndFollowsADarkOne) {
    const QPalette light = QApplication::style()->standardPalette();
    ASSERT_FALSE(ui::IsDarkPalette(light));
    const ui::TGridColours designed = ui::ValuesGridColours(light);
    EXPECT_EQ(designed.Background, QColor(245, 245, 220));
    EXPECT_EQ(designed.Text, QColor(Qt::black));
    EXPECT_EQ(designed.Alert.toHsl().hslHue(), 0);

    const QPalette dark = DarkPalette();
    ASSERT_TRUE(ui::IsDarkPalette(dark));
    const ui::TGridColours followed = ui::ValuesGridColours(dark);
    EXPECT_EQ(followed.Background, dark.color(QPalette::Base));
    EXPECT_EQ(followed.Text, dark.color(QPalette::Text));
    EXPECT_EQ(followed.Alert.toHsl().hslHue(), 0);
    for (const ui::TGridColours& c : {designed, followed}) {
        EXPECT_GE(ui::ContrastRatio(c.Text, c.Background), ui::kMinContrast);
        EXPECT_GE(ui::ContrastRatio(c.Alert, c.Background), ui::kMinContrast);
    }
}

} // namespace
