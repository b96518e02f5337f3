// SPDX-License-Identifier: MIT
#pragma once
// The device grid's view: a table whose row 0 holds the column titles and whose hidden rows hold
// devices that are not shown. The keyboard moves the current row only among the rows shown below
// the titles, exactly as far as a click could reach. The grid is one stop of the Tab chain: Tab
// and Ctrl+Tab leave it, and taking the focus selects nothing.

#include <QTableWidget>

namespace ui {

class TStringGrid : public QTableWidget {
public:
    TStringGrid(int Rows, int Columns, QWidget* Parent = nullptr);

    static constexpr int FixedRows = 1; // the title row

protected:
    QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    // Assistive technology hears of the current cell through the grid's own interface, whose
    // children are the titles and the rows shown (ui/Accessible.h), not the view's cell numbers.
    void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;
    void selectionChanged(const QItemSelection& Selected,
                          const QItemSelection& Deselected) override;

private:
    // The first row below the titles that is shown; -1 when there is none.
    int FirstShownRow() const;
    bool FTakingFocus = false;
};

} // namespace ui
