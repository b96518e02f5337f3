// SPDX-License-Identifier: MIT
#include "ui/TClickPanel.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/Accessible.h"

namespace ui {

TClickPanel::TClickPanel(const QString& Text, QWidget* Parent) : QLabel(Text, Parent) {
    InstallAccessibleInterfaces();
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::StrongFocus);
    ForgetEarlyInterface(this);
}

void TClickPanel::Click() {
    emit clicked();
}

void TClickPanel::mouseReleaseEvent(QMouseEvent* Event) {
    Event->accept(); // any button, any modifier
    Click();
}

void TClickPanel::keyPressEvent(QKeyEvent* Event) {
    switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!Event->isAutoRepeat()) {
            Click();
        }
        Event->accept();
        return;
    default:
        QLabel::keyPressEvent(Event);
    }
}

} // namespace ui
