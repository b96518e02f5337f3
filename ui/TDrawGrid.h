#pragma once
// A grid of equal cells whose owner paints every cell (the values grid). It holds no data.

#include <QWidget>
#include <functional>

class TDrawGrid : public QWidget {
public:
    explicit TDrawGrid(QWidget* Parent = nullptr);

    int ColCount = 4;
    int RowCount = 3;
    int DefaultColWidth = 144;
    int DefaultRowHeight = 30;

    // Called for every cell that needs painting; Rect in client coordinates.
    std::function<void(QPainter& Canvas, int ACol, int ARow, const QRect& Rect)> OnDrawCell;
    std::function<void(int X, int Y)> OnMouseMove;

    // The cell under a client point; false (and -1, -1) outside every cell.
    bool MouseToCell(int X, int Y, int& ACol, int& ARow) const;
    QRect CellRect(int ACol, int ARow) const;

    // The grid's own tooltip: shown only while ShowHint is set and Hint is not empty.
    bool ShowHint = false;
    QString Hint;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    bool event(QEvent* Event) override;
};
