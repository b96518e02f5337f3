// SPDX-License-Identifier: MIT
#include "ui/TStringGrid.h"

#include <QAccessible>
#include <QKeyEvent>

#include "ui/Accessible.h"

namespace ui {

TStringGrid::TStringGrid(int Rows, int Columns, QWidget* Parent)
    : QTableWidget(Rows, Columns, Parent) {
    InstallAccessibleInterfaces();
    setTabKeyNavigation(false); // Tab moves the focus on, never the current cell
    ForgetEarlyInterface(this);
}

int TStringGrid::FirstShownRow() const {
    for (int r = FixedRows; r < rowCount(); ++r) {
        if (!isRowHidden(r)) {
            return r;
        }
    }
    return -1;
}

QModelIndex TStringGrid::moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) {
    // The view asks where to go when it takes the focus with no current cell; it goes nowhere,
    // so that tabbing into the grid does not choose a device.
    if (FTakingFocus) {
        return {};
    }
    const QModelIndex next = QTableWidget::moveCursor(Action, Modifiers);
    if (!next.isValid()) {
        return next;
    }
    if (next.row() < FixedRows) {
        // Up, Home or Page Up ran into the titles: the first device row shown is as far as it goes.
        const int first = FirstShownRow();
        return first < 0 ? currentIndex() : model()->index(first, next.column());
    }
    return isRowHidden(next.row()) ? currentIndex() : next;
}

void TStringGrid::keyPressEvent(QKeyEvent* Event) {
    // Ctrl+Tab and Ctrl+Shift+Tab move the focus on too, as they do out of any control that
    // keeps Tab for itself.
    const bool tab = Event->key() == Qt::Key_Tab || Event->key() == Qt::Key_Backtab;
    if (tab && (Event->modifiers() & Qt::ControlModifier)) {
        const bool forward =
            Event->key() == Qt::Key_Tab && !(Event->modifiers() & Qt::ShiftModifier);
        focusNextPrevChild(forward);
        Event->accept();
        return;
    }
    QTableWidget::keyPressEvent(Event);
}

void TStringGrid::focusInEvent(QFocusEvent* Event) {
    FTakingFocus = true;
    QTableWidget::focusInEvent(Event);
    FTakingFocus = false;
}

void TStringGrid::currentChanged(const QModelIndex& Current, const QModelIndex& Previous) {
    QAbstractItemView::currentChanged(Current, Previous); // the table view's event is skipped
    if (QAccessible::isActive() && Current.isValid() && hasFocus()) {
        AnnounceCurrentCell(this, true);
    }
}

void TStringGrid::selectionChanged(const QItemSelection& Selected,
                                   const QItemSelection& Deselected) {
    QAbstractItemView::selectionChanged(Selected, Deselected); // the table view's event is skipped
    if (QAccessible::isActive() && !Selected.isEmpty()) {
        AnnounceCurrentCell(this, false);
    }
}

} // namespace ui
