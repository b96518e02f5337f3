// SPDX-License-Identifier: MIT
#include "ui/TDrawGrid.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <utility>

#include "ui/Accessible.h"

TDrawGrid::TDrawGrid(QWidget* Parent) : QWidget(Parent) {
    InstallAccessibleInterfaces();
    setMouseTracking(true);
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
        }
    }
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
