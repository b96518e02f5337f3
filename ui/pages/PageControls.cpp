// SPDX-License-Identifier: MIT
#include "ui/pages/PageControls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ui::pages {

namespace {

// A caption that takes the size of its text when it is first shown. Laying out the captions of
// pages nobody has opened yet is work the window need not do before it appears.
class TCaption final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void showEvent(QShowEvent* Event) override {
        if (FSizeOwed) {
            FSizeOwed = false;
            adjustSize();
        }
        QLabel::showEvent(Event);
    }

private:
    bool FSizeOwed = true;
};

} // namespace

QLabel* MakeLabel(QWidget* Parent, const char* Name, const QString& Text, int Left, int Top) {
    auto* label = Named(new TCaption(Text, Parent), Name);
    // Device texts reach labels too: never interpret them as rich text.
    label->setTextFormat(Qt::PlainText);
    label->move(Left, Top);
    return label;
}

QLineEdit* MakeEdit(QWidget* Parent, const char* Name, QLabel* Caption, QRect Place) {
    auto* edit = Named(new QLineEdit("---", Parent), Name);
    edit->setGeometry(Place);
    if (Caption != nullptr) {
        Caption->setBuddy(edit); // read out with the field by screen readers
    }
    return edit;
}

QComboBox* MakeCombo(QWidget* Parent, const char* Name, QLabel* Caption, QRect Place,
                     const QStringList& Items) {
    auto* combo = Named(new QComboBox(Parent), Name);
    combo->setEditable(false); // pick only
    combo->addItems(Items);
    combo->setCurrentIndex(-1);
    combo->setGeometry(Place);
    if (Caption != nullptr) {
        Caption->setBuddy(combo);
    }
    return combo;
}

QPushButton* MakeButton(QWidget* Parent, const char* Name, const QString& Text, QRect Place) {
    auto* button = Named(new QPushButton(Text, Parent), Name);
    button->setGeometry(Place);
    return button;
}

} // namespace ui::pages
