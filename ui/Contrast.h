// SPDX-License-Identifier: MIT
#pragma once
// Colours that read: the contrast of two colours as the accessibility guidelines measure it, and
// a status colour moved just far enough in lightness, keeping its hue, to read on the background
// it is drawn on. Without widgets, apart from DrawnBackground.

#include <QColor>
#include <QPalette>

class QWidget;

namespace ui {

// Text and the colours that carry a state need at least this contrast to their background.
inline constexpr double kMinContrast = 4.5;

// Relative luminance, 0 (black) to 1 (white), of the colour's sRGB channels.
double RelativeLuminance(const QColor& Color);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double ContrastRatio(const QColor& A, const QColor& B);

// Wanted itself when it reaches kMinContrast on Background; otherwise the colour of the same hue
// and saturation nearest to it in lightness that does: darker on a light background, lighter on
// a dark one. Either way always exists.
QColor ReadableOn(const QColor& Wanted, const QColor& Background);

// True for a palette that draws light text on dark fields.
bool IsDarkPalette(const QPalette& Palette);

// The colours of the values grid in a palette: the cell background, the text of good values and
// units and the label column, and the text of values the station flags.
struct TGridColours {
    QColor Background;
    QColor Text;
    QColor Alert;
};
TGridColours ValuesGridColours(const QPalette& Palette);

// The colour actually drawn behind Widget: its own background when it fills it, otherwise that
// of the nearest ancestor that does, the window's at the top.
QColor DrawnBackground(const QWidget* Widget);

// Draws Widget's text in the readable form of Wanted on the background drawn behind it, and
// keeps Wanted so that RefreshStatusColour can choose again when the palette changes.
void SetStatusColour(QWidget* Widget, const QColor& Wanted);
void RefreshStatusColour(QWidget* Widget);

} // namespace ui
