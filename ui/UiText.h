#pragma once
// Small helpers for the window's texts and colours.

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QString>

// Labels are placed by hand, not by a layout: a new text needs a new size to be seen whole.
inline void SetLabelText(QLabel* Label, const QString& Text) {
    Label->setText(Text);
    Label->adjustSize();
}

// Sets one colour role of a widget's palette.
inline void SetPaletteColor(QWidget* Widget, QPalette::ColorRole Role, const QColor& Color) {
    QPalette palette = Widget->palette();
    palette.setColor(Role, Color);
    Widget->setPalette(palette);
}
