// SPDX-License-Identifier: MIT
#include "ui/Contrast.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The grid's own colours where the palette is light: a pale beige, black and red text.
const QColor kCellBackground(245, 245, 220);
const QColor kCellText(0, 0, 0);
const QColor kCellAlert(255, 0, 0);

double Linear(double Channel) {
    return Channel <= 0.04045 ? Channel / 12.92 : std::pow((Channel + 0.055) / 1.055, 2.4);
}

// The luminance at which black and white text read equally well; on a lighter background only
// darker colours can reach the contrast, on a darker one only lighter colours.
const double kBalance = std::sqrt(1.05 * 0.05) - 0.05;

} // namespace

double RelativeLuminance(const QColor& Color) {
    const QColor c = Color.toRgb();
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

double ContrastRatio(const QColor& A, const QColor& B) {
    const double a = RelativeLuminance(A);
    const double b = RelativeLuminance(B);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor ReadableOn(const QColor& Wanted, const QColor& Background) {
    if (ContrastRatio(Wanted, Background) >= kMinContrast) {
        return Wanted;
    }
    const bool darker = RelativeLuminance(Background) >= kBalance;
    const QColor hsl = Wanted.toHsl();
    const int step = darker ? -1 : 1;
    for (int lightness = hsl.lightness() + step; lightness >= 0 && lightness <= 255;
         lightness += step) {
        const QColor candidate =
            QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness, hsl.alpha()).toRgb();
        if (ContrastRatio(candidate, Background) >= kMinContrast) {
            return candidate;
        }
    }
    // Not reached: black on a light background and white on a dark one always pass.
    return darker ? QColor(Qt::black) : QColor(Qt::white);
}

bool IsDarkPalette(const QPalette& Palette) {
    return RelativeLuminance(Palette.color(QPalette::Base)) <
           RelativeLuminance(Palette.color(QPalette::Text));
}

TGridColours ValuesGridColours(const QPalette& Palette) {
    if (!IsDarkPalette(Palette)) {
        return {kCellBackground, ReadableOn(kCellText, kCellBackground),
                ReadableOn(kCellAlert, kCellBackground)};
    }
    const QColor background = Palette.color(QPalette::Base);
    return {background, ReadableOn(Palette.color(QPalette::Text), background),
            ReadableOn(kCellAlert, background)};
}

QColor DrawnBackground(const QWidget* Widget) {
    const QWidget* w = Widget;
    while (w != nullptr && !w->autoFillBackground() && !w->isWindow() &&
           w->parentWidget() != nullptr) {
        w = w->parentWidget();
    }
    return w == nullptr ? QColor(Qt::white) : w->palette().color(w->backgroundRole());
}

namespace {
constexpr const char* kWantedColour = "welkorWantedColour";
} // namespace

void SetStatusColour(QWidget* Widget, const QColor& Wanted) {
    Widget->setProperty(kWantedColour, Wanted);
    RefreshStatusColour(Widget);
}

void RefreshStatusColour(QWidget* Widget) {
    const QVariant wanted = Widget->property(kWantedColour);
    if (!wanted.isValid()) {
        return;
    }
    // The label draws its text in its foreground role, which follows the window's button-face
    // background (ButtonText), not necessarily WindowText.
    QPalette palette = Widget->palette();
    palette.setColor(Widget->foregroundRole(),
                     ReadableOn(wanted.value<QColor>(), DrawnBackground(Widget)));
    Widget->setPalette(palette);
}

} // namespace ui
