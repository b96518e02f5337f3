// SPDX-License-Identifier: MIT
#pragma once
// A grid of equal cells whose owner paints every cell (the values grid). It holds no data.
// Assistive technology sees it as a table of its cells (ui/Accessible.h); the owner says what each
// cell reads as, and calls AnnounceChanges when the data behind the cells changed.

#include <QAccessible>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace ui {

class TDrawGrid : public QWidget {
public:
    explicit TDrawGrid(QWidget* Parent = nullptr);

    int ColCount = 4;
    int RowCount = 3;
    int FixedCols = 1; // label columns on the left: read as the headers of their rows
    int DefaultColWidth = 144;
    int DefaultRowHeight = 30;

    // Called for every cell that needs painting; Rect in client coordinates.
    std::function<void(QPainter& Canvas, int ACol, int ARow, const QRect& Rect)> OnDrawCell;
    std::function<void(int X, int Y)> OnMouseMove;
    // What a cell reads as to a screen reader.
    std::function<QString(int ACol, int ARow)> OnCellText;

    // The cell under a client point; false (and -1, -1) outside every cell.
    bool MouseToCell(int X, int Y, int& ACol, int& ARow) const;
    QRect CellRect(int ACol, int ARow) const;
    QString CellText(int ACol, int ARow) const;

    // Tells assistive technology about every cell whose text differs from the last call: a name
    // change of each such cell and one change of the table's data over the rows they span. The
    // first call only takes note of the texts.
    void AnnounceChanges();
    // Where this grid's announcements go: to assistive technology (Qt passes them on only while
    // one listens). Tests put their own receiver here.
    std::function<void(QAccessibleEvent* Event)> Announce = &QAccessible::updateAccessibility;

    // The grid's own tooltip: shown only while ShowHint is set and Hint is not empty.
    bool ShowHint = false;
    QString Hint;

    // The cell the keyboard is on: Tab reaches the grid, the arrow keys, Home and End move among
    // the cells right of the label columns. Drawn with a focus frame while the grid has the
    // focus; assistive technology is told of each cell the focus comes to.
    int CurrentCol() const { return FCurrentCol; }
    int CurrentRow() const { return FCurrentRow; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    void MoveTo(int Col, int Row);
    void AnnounceFocus();
    QStringList FAnnounced; // cell texts as last announced, row by row
    int FCurrentCol = 1;
    int FCurrentRow = 0;
};

} // namespace ui
