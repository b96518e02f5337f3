// SPDX-License-Identifier: MIT
#pragma once
// How the window's controls are made: placed by hand at their designed positions, named as the
// window definition names them (also their objectName), captions as plain text.

#include <QRect>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ui::pages {

// The designed width of the window's client area, and so of its full-width panels. Controls at a
// panel's right keep their distance to its right edge when the window grows wider.
constexpr int kDesignWidth = 594;

template <typename T> T* Named(T* Widget, const char* Name) {
    Widget->setObjectName(Name);
    return Widget;
}

// A caption at (Left, Top) that takes the size of its text when it is first shown.
QLabel* MakeLabel(QWidget* Parent, const char* Name, const QString& Text, int Left, int Top);
// An edit field showing "---"; Caption, when given, names it for screen readers.
QLineEdit* MakeEdit(QWidget* Parent, const char* Name, QLabel* Caption, QRect Place);
// A pick-only list with nothing picked.
QComboBox* MakeCombo(QWidget* Parent, const char* Name, QLabel* Caption, QRect Place,
                     const QStringList& Items);
QPushButton* MakeButton(QWidget* Parent, const char* Name, const QString& Text, QRect Place);

} // namespace ui::pages
