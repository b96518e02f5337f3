#include "ui/TDrawGrid.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

TDrawGrid::TDrawGrid(QWidget* Parent) : QWidget(Parent) {
    setMouseTracking(true);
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
