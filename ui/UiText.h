// SPDX-License-Identifier: MIT
#pragma once
// Small helpers for the window's texts and colours.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QString>

namespace ui {

// Labels are placed by hand, not by a layout: a new text needs a new size to be seen whole. A
// caption that would run up to the field it names is set a little narrower (where the window's
// font is wider than the one the layout was drawn for), so that a gap stays between them.
inline void SetLabelText(QLabel* Label, const QString& Text) {
    constexpr int kCaptionGap = 6; // pixels between a caption's text and its field
    Label->setText(Text);
    const QWidget* field = Label->buddy();
    if (field != nullptr && field->x() > Label->x() && Label->parentWidget() != nullptr) {
        const int room = field->x() - Label->x() - kCaptionGap;
        QFont narrower = Label->parentWidget()->font();
        // From the width of the window's font (a narrow face may be one already) to 3/4 of it.
        const int full = narrower.stretch() > 0 ? narrower.stretch() : 100;
        int stretch = full;
        while (stretch > full * 3 / 4 && QFontMetrics(narrower).horizontalAdvance(Text) > room) {
            stretch -= 5;
            narrower.setStretch(stretch);
        }
        Label->setFont(stretch == full ? QFont() : narrower); // QFont(): the parent's again
    }
    Label->adjustSize();
}

// A caption as it reads on screen: without the '&' that marks its mnemonic ("&&" is one '&').
inline QString PlainCaption(const QString& Caption) {
    QString plain;
    plain.reserve(Caption.size());
    for (qsizetype i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == QLatin1Char('&') && i + 1 < Caption.size()) {
            ++i;
        }
        plain += Caption[i];
    }
    return plain;
}

// Sets one colour role of a widget's palette.
inline void SetPaletteColor(QWidget* Widget, QPalette::ColorRole Role, const QColor& Color) {
    QPalette palette = Widget->palette();
    palette.setColor(Role, Color);
    Widget->setPalette(palette);
}

} // namespace ui
