// SPDX-License-Identifier: MIT
#pragma once
// How the window and its pages make their controls: named as the window definition names them
// (also their objectName), at their designed places. GUI thread only.

#include <QRect>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ui {

template <typename T> T* Named(T* Widget, const char* Name) {
    Widget->setObjectName(Name);
    return Widget;
}

// A caption at (Left, Top) that takes the size of its text when it is first shown. Plain text:
// device texts reach labels too.
QLabel* MakeLabel(QWidget* Parent, const char* Name, const QString& Text, int Left, int Top);
// A field that Caption (when given) names for screen readers.
QLineEdit* MakeEdit(QWidget* Parent, const char* Name, QLabel* Caption, QRect Place);
// A pick-only list with nothing picked, named by Caption when given.
QComboBox* MakeCombo(QWidget* Parent, const char* Name, QLabel* Caption, QRect Place,
                     const QStringList& Items);
QPushButton* MakeButton(QWidget* Parent, const char* Name, const QString& Text, QRect Place);

} // namespace ui
