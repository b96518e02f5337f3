// SPDX-License-Identifier: MIT
#include "ui/TDrawGrid.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QToolTip>
#include <algorithm>
#include <utility>

#include "ui/Accessible.h"

namespace ui {

TDrawGrid::TDrawGrid(QWidget* Parent) : QWidget(Parent) {
    InstallAccessibleInterfaces();
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus); // a stop of the Tab key, and of a click
    ForgetEarlyInterface(this);
}

bool TDrawGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
    ACol = -1;
    ARow = -1;
    if (X < 0 || Y < 0 || DefaultColWidth <= 0 || DefaultRowHeight <= 0) {
        return false;
    }
    const int col = X / DefaultColWidth;
    const int row = Y / DefaultRowHeight;
    if (col >= ColCount || row >= RowCount) {
        return false;
    }
    ACol = col;
    ARow = row;
    return true;
}

QRect TDrawGrid::CellRect(int ACol, int ARow) const {
    return {ACol * DefaultColWidth, ARow * DefaultRowHeight, DefaultColWidth, DefaultRowHeight};
}

QString TDrawGrid::CellText(int ACol, int ARow) const {
    if (!OnCellText || ACol < 0 || ACol >= ColCount || ARow < 0 || ARow >= RowCount) {
        return {};
    }
    return OnCellText(ACol, ARow);
}

void TDrawGrid::AnnounceChanges() {
    QStringList texts;
    for (int row = 0; row < RowCount; ++row) {
        for (int col = 0; col < ColCount; ++col) {
            texts << CellText(col, row);
        }
    }
    const QStringList before = std::exchange(FAnnounced, texts);
    if (before.isEmpty()) {
        return; // the first call only takes note of the texts
    }
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* cells = table != nullptr ? table->tableInterface() : nullptr;
    if (cells == nullptr) {
        return;
    }
    int firstRow = RowCount;
    int lastRow = -1;
    for (int i = 0; i < texts.size(); ++i) {
        if (i < before.size() && before[i] == texts[i]) {
            continue;
        }
        const int row = i / ColCount;
        firstRow = std::min(firstRow, row);
        lastRow = std::max(lastRow, row);
        if (QAccessibleInterface* cell = cells->cellAt(row, i % ColCount)) {
            QAccessibleEvent named(cell, QAccessible::NameChanged);
            Announce(&named);
        }
    }
    if (lastRow >= 0) {
        QAccessibleTableModelChangeEvent changed(this,
                                                 QAccessibleTableModelChangeEvent::DataChanged);
        changed.setFirstRow(firstRow);
        changed.setLastRow(lastRow);
        changed.setFirstColumn(0);
        changed.setLastColumn(ColCount - 1);
        Announce(&changed);
    }
}

void TDrawGrid::paintEvent(QPaintEvent* Event) {
    QPainter canvas(this);
    for (int row = 0; row < RowCount; ++row) {
        for (int col = 0; col < ColCount; ++col) {
            const QRect rect = CellRect(col, row);
            if (!rect.intersects(Event->rect())) {
                continue;
            }
            canvas.save();
            canvas.setClipRect(rect);
            if (OnDrawCell) {
                OnDrawCell(canvas, col, row, rect);
            }
            canvas.restore();
            if (hasFocus() && col == FCurrentCol && row == FCurrentRow) {
                // The keyboard's cell: a frame in the highlight colour, inside the cell.
                canvas.setPen(QPen(palette().color(QPalette::Highlight), 2));
                canvas.setBrush(Qt::NoBrush);
                canvas.drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
            }
        }
    }
}

void TDrawGrid::keyPressEvent(QKeyEvent* Event) {
    int col = FCurrentCol;
    int row = FCurrentRow;
    switch (Event->key()) {
    case Qt::Key_Left:
        --col;
        break;
    case Qt::Key_Right:
        ++col;
        break;
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    case Qt::Key_Home:
        col = FixedCols;
        break;
    case Qt::Key_End:
        col = ColCount - 1;
        break;
    default:
        QWidget::keyPressEvent(Event);
        return;
    }
    MoveTo(col, row);
}

void TDrawGrid::MoveTo(int Col, int Row) {
    Col = std::clamp(Col, std::min(FixedCols, ColCount - 1), ColCount - 1);
    Row = std::clamp(Row, 0, RowCount - 1);
    if (Col == FCurrentCol && Row == FCurrentRow) {
        return;
    }
    update(CellRect(FCurrentCol, FCurrentRow));
    FCurrentCol = Col;
    FCurrentRow = Row;
    update(CellRect(FCurrentCol, FCurrentRow));
    AnnounceFocus();
}

void TDrawGrid::AnnounceFocus() {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* cells = table != nullptr ? table->tableInterface() : nullptr;
    QAccessibleInterface* cell =
        cells != nullptr ? cells->cellAt(FCurrentRow, FCurrentCol) : nullptr;
    if (cell != nullptr) {
        QAccessibleEvent focus(cell, QAccessible::Focus);
        Announce(&focus);
    }
}

void TDrawGrid::focusInEvent(QFocusEvent* Event) {
    QWidget::focusInEvent(Event);
    update(CellRect(FCurrentCol, FCurrentRow));
    AnnounceFocus();
}

void TDrawGrid::focusOutEvent(QFocusEvent* Event) {
    QWidget::focusOutEvent(Event);
    update(CellRect(FCurrentCol, FCurrentRow));
}

void TDrawGrid::mouseMoveEvent(QMouseEvent* Event) {
    if (OnMouseMove) {
        const QPoint p = Event->position().toPoint();
        OnMouseMove(p.x(), p.y());
    }
    if (!ShowHint || Hint.isEmpty()) {
        QToolTip::hideText();
    }
    QWidget::mouseMoveEvent(Event);
}

bool TDrawGrid::event(QEvent* Event) {
    if (Event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(Event);
        if (ShowHint && !Hint.isEmpty()) {
            QToolTip::showText(help->globalPos(), Hint, this);
        } else {
            QToolTip::hideText();
            Event->ignore();
        }
        return true;
    }
    return QWidget::event(Event);
}

} // namespace ui
