// SPDX-License-Identifier: MIT
#include "ui/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include "ui/TClickPanel.h"
#include "ui/TDrawGrid.h"
#include "ui/TStringGrid.h"
#include "ui/UiText.h"

namespace ui {

namespace {

// What every cell of a grid shares: it has no children and no object of its own, and it belongs
// to the grid's interface.
class TCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // The widget is held here as a plain QWidget, which is enough to find the window and the
    // parent; derived cells keep a second, typed pointer for their contents.
    explicit TCellAccessible(QWidget* Grid) : FView(Grid) {}

    // A cell has no QObject behind it, so it cannot be looked up by object. That is why the tables
    // register each cell and keep its id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FView ? FView->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        // Asks for the grid's interface each time instead of storing a pointer to it. Once the
        // grid is gone the pointer is null and so is the parent, which callers have to check.
        return QAccessible::queryAccessibleInterface(FView.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    // The parent is the grid's own interface, so the table and the parent of a cell are one and
    // the same.
    QAccessibleInterface* table() const override { return parent(); }

private:
    // Turns null when the widget is destroyed, so a cell that outlives its grid answers null here
    // instead of reaching into freed memory.
    QPointer<QWidget> FView;
};

// One cell of a TDrawGrid. Cells are made on demand, registered with the accessibility cache and
// owned by their table's interface, which unregisters them when it goes.
class TGridCellAccessible : public TCellAccessible {
public:
    // Takes the row first, while the grid's CellText and CellRect take the column first. Keep the
    // two orders apart when adding calls.
    TGridCellAccessible(TDrawGrid* Grid, int Row, int Col)
        : TCellAccessible(Grid), FGrid(Grid), FRow(Row), FCol(Col) {}

    bool isValid() const override { return !FGrid.isNull(); }

    QString text(QAccessible::Text Kind) const override {
        // Answers for the name alone; a description, value or help text comes back empty, as does
        // the name once the grid is gone.
        return FGrid && Kind == QAccessible::Name ? FGrid->CellText(FCol, FRow) : QString();
    }
    QRect rect() const override {
        if (!FGrid) {
            return {};
        }
        // CellRect is in the grid's own coordinates and assistive technology expects screen
        // coordinates, so the corner is mapped and the size kept as it is.
        const QRect cell = FGrid->CellRect(FCol, FRow);
        return {FGrid->mapToGlobal(cell.topLeft()), cell.size()};
    }
    QAccessible::Role role() const override {
        // Columns below FixedCols are labels. With FixedCols at 1, column 0 is a row header and
        // column 1 onwards are ordinary cells.
        return FGrid && FCol < FGrid->FixedCols ? QAccessible::RowHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        // A missing grid is tested before it is used, and a grid that is not visible ends here
        // too: its cells report invisible and read-only, but never focusable or focused.
        if (!FGrid || !FGrid->isVisible()) {
            state.invisible = true;
            return state;
        }
        // Label cells get neither flag. A data cell is focused only while the grid has the
        // keyboard focus and this is its current cell, so the current cell of an unfocused grid is
        // merely focusable.
        if (FCol >= FGrid->FixedCols) {
            state.focusable = true;
            state.focused =
                FGrid->hasFocus() && FGrid->CurrentCol() == FCol && FGrid->CurrentRow() == FRow;
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType Type) override {
        // The result travels as void*, so the cast to the exact base must happen here: the class
        // has two interface bases, and a bare this would not point at the table cell part.
        return Type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    // The cell as a table cell: no selection; the label cells of its row are its headers.
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return FCol; }
    int rowIndex() const override { return FRow; }

private:
    QPointer<TDrawGrid> FGrid;
    int FRow;
    int FCol;
};

// A widget screen readers see as a table: the table interface, with no caption or summary.
class TTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TTableAccessible(QWidget* Widget) : QAccessibleWidget(Widget, QAccessible::Table) {}

    void* interface_cast(QAccessible::InterfaceType Type) override {
        if (Type == QAccessible::TableInterface) {
            // Cast to the table base before it becomes void*, for the same reason as in the cells:
            // the caller casts the pointer straight back to that type.
            return static_cast<QAccessibleTableInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(Type);
    }
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
};

// The values grid as a table: a row per channel, its label cell first.
class TGridAccessible : public TTableAccessible {
public:
    explicit TGridAccessible(TDrawGrid* Grid) : TTableAccessible(Grid) {}
    ~TGridAccessible() override {
        // The accessibility cache owns the registered cells, so they are removed by id, which also
        // deletes them. A plain delete would leave the cache with dangling entries.
        for (const QAccessible::Id id : std::as_const(FCells)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    // The static cast holds because the constructor accepts nothing but a TDrawGrid. It yields
    // null once the widget is gone, and the methods below use it unchecked, so they need a living
    // grid.
    TDrawGrid* Grid() const { return static_cast<TDrawGrid*>(widget()); }

    int childCount() const override { return Grid()->RowCount * Grid()->ColCount; }
    QAccessibleInterface* child(int Index) const override {
        // Also guards the division below: with no columns the child count is 0, so every index is
        // turned away before ColCount is used as a divisor.
        if (Index < 0 || Index >= childCount()) {
            return nullptr;
        }
        // Children run row by row. With 3 columns, index 7 is row 7 / 3 = 2, column 7 % 3 = 1;
        // indexOfChild turns that back into 2 * 3 + 1 = 7.
        return cellAt(Index / Grid()->ColCount, Index % Grid()->ColCount);
    }
    int indexOfChild(const QAccessibleInterface* Child) const override {
        // The const is cast away because tableCellInterface() is not a const method; the child is
        // only read.
        const QAccessibleTableCellInterface* cell =
            Child != nullptr ? const_cast<QAccessibleInterface*>(Child)->tableCellInterface()
                             : nullptr;
        // The parent test keeps out cells of another grid, whose row and column would otherwise
        // give a plausible but wrong index here.
        if (cell == nullptr || Child->parent() != this) {
            return -1;
        }
        return cell->rowIndex() * Grid()->ColCount + cell->columnIndex();
    }
    QAccessibleInterface* childAt(int X, int Y) const override {
        const QPoint local = Grid()->mapFromGlobal(QPoint(X, Y));
        int col = -1;
        int row = -1;
        // MouseToCell fills in col and row, column first, and returns false for a point on no
        // cell; cellAt then takes them row first.
        return Grid()->MouseToCell(local.x(), local.y(), col, row) ? cellAt(row, col) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        // Null without the keyboard focus, in step with the focused flag in the cell's state.
        return Grid()->hasFocus() ? cellAt(Grid()->CurrentRow(), Grid()->CurrentCol()) : nullptr;
    }
    QAccessibleInterface* cellAt(int Row, int Column) const override {
        if (Row < 0 || Row >= Grid()->RowCount || Column < 0 || Column >= Grid()->ColCount) {
            return nullptr;
        }
        // The key depends on ColCount, so ids already kept stay right only while the number of
        // columns does. With 3 columns, row 1, column 2 has key 5.
        const int key = Row * Grid()->ColCount + Column;
        QAccessible::Id id = FCells.value(key);
        // value() gives 0 for a key that is not there, so 0 stands for a cell not made yet.
        // Keeping the id means repeated queries return the same object, not a new one each time.
        if (id == 0) {
            id = QAccessible::registerAccessibleInterface(
                new TGridCellAccessible(Grid(), Row, Column));
            FCells.insert(key, id);
        }
        return QAccessible::accessibleInterface(id);
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int Row) const override {
        // The label in column 0 describes the row; without fixed columns there is no label and the
        // description is empty.
        return Grid()->FixedCols > 0 ? Grid()->CellText(0, Row) : QString();
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return Grid()->ColCount; }
    int rowCount() const override { return Grid()->RowCount; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {} // the cells stay the same

private:
    mutable QHash<int, QAccessible::Id> FCells; // row * ColCount + column -> registered cell
};

QList<QAccessibleInterface*> TGridCellAccessible::rowHeaderCells() const {
    QList<QAccessibleInterface*> headers;
    QAccessibleInterface* grid = parent();
    QAccessibleTableInterface* table = grid != nullptr ? grid->tableInterface() : nullptr;
    // A label cell has no header of its own and returns an empty list. A data cell collects the
    // fixed cells of its row from left to right, through the table so that the kept cells are
    // returned.
    if (FGrid && table != nullptr && FCol >= FGrid->FixedCols) {
        for (int col = 0; col < FGrid->FixedCols; ++col) {
            headers << table->cellAt(FRow, col);
        }
    }
    return headers;
}

// ---- The device grid ----
// Row 0 of the view holds the titles: they become the table's column headers. Data rows are the
// device rows shown below them; hidden rows are not part of the table.

// The device rows shown, in view order (view row numbers).
QList<int> ShownRows(const TStringGrid* Grid) {
    // Worked out afresh on every call, so hiding or showing a row takes effect at once. With one
    // title row, five view rows and row 2 hidden, the list is 1, 3, 4: table row 1 is then view
    // row 3.
    QList<int> rows;
    for (int r = TStringGrid::FixedRows; r < Grid->rowCount(); ++r) {
        if (!Grid->isRowHidden(r)) {
            rows << r;
        }
    }
    return rows;
}

// A title (ViewRow 0) or a device cell of the device grid.
class TDeviceCellAccessible : public TCellAccessible {
public:
    TDeviceCellAccessible(TStringGrid* Grid, int ViewRow, int Col)
        : TCellAccessible(Grid), FGrid(Grid), FViewRow(ViewRow), FCol(Col) {}

    bool IsTitle() const { return FViewRow < TStringGrid::FixedRows; }

    bool isValid() const override {
        // The position is checked as well as the grid, because a cell stays registered when the
        // grid shrinks. It is invalid from then on, and valid again if the grid grows back over
        // its position.
        return FGrid && FViewRow < FGrid->rowCount() && FCol < FGrid->columnCount();
    }
    QString text(QAccessible::Text Kind) const override {
        if (!isValid() || Kind != QAccessible::Name) {
            return {};
        }
        // The table widget has no item for a cell that was never given one; such a cell has an
        // empty name.
        const QTableWidgetItem* item = FGrid->item(FViewRow, FCol);
        return item != nullptr ? item->text() : QString();
    }
    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        // visualRect is relative to the viewport, not to the widget with its frame, so the
        // viewport must do the mapping.
        const QRect cell = FGrid->visualRect(FGrid->model()->index(FViewRow, FCol));
        return {FGrid->viewport()->mapToGlobal(cell.topLeft()), cell.size()};
    }
    QAccessible::Role role() const override {
        return IsTitle() ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        // Validity comes first, so that the row is still in range when the grid is asked about it.
        // A cell of a hidden row stays registered and reports itself invisible instead.
        if (!isValid() || !FGrid->isVisible() || FGrid->isRowHidden(FViewRow)) {
            state.invisible = true;
            return state;
        }
        if (!IsTitle()) {
            state.selectable = true;
            state.focusable = true;
            state.selected = isSelected();
            state.focused = FGrid->hasFocus() && FGrid->currentRow() == FViewRow &&
                            FGrid->currentColumn() == FCol;
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType Type) override {
        // Titles are refused because they lie outside the table's data rows: their rowIndex would
        // be -1.
        return Type == QAccessible::TableCellInterface && !IsTitle()
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    // Selection follows the current row, so all device cells of that row count as selected
    // together, whichever column is current.
    bool isSelected() const override { return FGrid && FGrid->currentRow() == FViewRow; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return FCol; }
    int rowIndex() const override {
        // Converts the view row to a table row by its place among the shown rows; a hidden row is
        // not found and gives -1.
        return FGrid ? static_cast<int>(ShownRows(FGrid).indexOf(FViewRow)) : -1;
    }

private:
    QPointer<TStringGrid> FGrid;
    int FViewRow;
    int FCol;
};

// Two row numberings meet in this class. Cells are stored under their view row, which hiding rows
// does not change, while the table methods count shown rows from 0 and go through ShownRows to
// convert. Child indexes are a third count, in which the titles form the first row.
class TDeviceGridAccessible : public TTableAccessible {
public:
    explicit TDeviceGridAccessible(TStringGrid* Grid) : TTableAccessible(Grid) {}
    ~TDeviceGridAccessible() override {
        for (const QAccessible::Id id : std::as_const(FCells)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    TStringGrid* Grid() const { return static_cast<TStringGrid*>(widget()); }

    // The cell of a view row (0: a title), made once and kept.
    QAccessibleInterface* ViewCell(int ViewRow, int Col) const {
        if (ViewRow < 0 || ViewRow >= Grid()->rowCount() || Col < 0 ||
            Col >= Grid()->columnCount()) {
            return nullptr;
        }
        // The view row fills the upper half and the column the lower, so a key does not depend on
        // the number of columns. The range check above has already ruled out negative values.
        const quint64 key = (static_cast<quint64>(ViewRow) << 32) | static_cast<quint32>(Col);
        QAccessible::Id id = FCells.value(key);
        if (id == 0) {
            id = QAccessible::registerAccessibleInterface(
                new TDeviceCellAccessible(Grid(), ViewRow, Col));
            FCells.insert(key, id);
        }
        return QAccessible::accessibleInterface(id);
    }

    // Children: the titles first, then the shown rows; the index the events name.
    int IndexOfViewCell(int ViewRow, int Col) const {
        const int columns = Grid()->columnCount();
        if (ViewRow < TStringGrid::FixedRows) {
            return Col;
        }
        // Example with 4 columns and shown view rows 1, 3, 4: view row 3, column 2 is at place 1,
        // so its index is (1 + 1) * 4 + 2 = 10. A hidden row has no index and gives -1.
        const qsizetype shown = ShownRows(Grid()).indexOf(ViewRow);
        return shown < 0 ? -1 : static_cast<int>(shown + 1) * columns + Col;
    }

    int childCount() const override {
        // One row is added for the titles: three shown rows of 4 columns make 16 children.
        return static_cast<int>(ShownRows(Grid()).size() + 1) * Grid()->columnCount();
    }
    QAccessibleInterface* child(int Index) const override {
        const int columns = Grid()->columnCount();
        if (Index < 0 || columns <= 0 || Index >= childCount()) {
            return nullptr;
        }
        const int row = Index / columns;
        // Undoes IndexOfViewCell: with 4 columns, index 10 is row 2, column 2, and row 2 is the
        // second shown row. Subtracting 1 skips the titles.
        return ViewCell(row == 0 ? 0 : ShownRows(Grid()).at(row - 1), Index % columns);
    }
    int indexOfChild(const QAccessibleInterface* Child) const override {
        // Compares pointers, which works because ViewCell returns the same object for the same
        // position. Searching the children covers the titles too, which have no table cell
        // interface to ask; cells passed on the way are made if needed.
        for (int i = 0; i < childCount(); ++i) {
            if (child(i) == Child) {
                return i;
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int X, int Y) const override {
        const QPoint local = Grid()->viewport()->mapFromGlobal(QPoint(X, Y));
        const QModelIndex index = Grid()->indexAt(local);
        return index.isValid() ? ViewCell(index.row(), index.column()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        // A current row of -1 (none) or a title is not a device, so nothing is reported as
        // focused.
        if (!Grid()->hasFocus() || Grid()->currentRow() < TStringGrid::FixedRows) {
            return nullptr;
        }
        return ViewCell(Grid()->currentRow(), std::max(0, Grid()->currentColumn()));
    }
    QAccessibleInterface* cellAt(int Row, int Column) const override {
        const QList<int> shown = ShownRows(Grid());
        // Row counts shown rows, so it is looked up before ViewCell is asked; ViewCell checks the
        // column itself.
        return Row >= 0 && Row < shown.size() ? ViewCell(shown.at(Row), Column) : nullptr;
    }
    int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        // selectedRows holds one row at most, so this gives either nothing or the cells of the
        // current row from left to right.
        for (const int row : selectedRows()) {
            for (int c = 0; c < columnCount(); ++c) {
                cells << cellAt(row, c);
            }
        }
        return cells;
    }
    QString columnDescription(int Column) const override {
        QAccessibleInterface* title = ViewCell(0, Column);
        return title != nullptr ? title->text(QAccessible::Name) : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    int columnCount() const override { return Grid()->columnCount(); }
    int rowCount() const override { return static_cast<int>(ShownRows(Grid()).size()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        // No current row, a title or a hidden row is not among the shown rows, and the list is
        // then empty.
        const qsizetype row = ShownRows(Grid()).indexOf(Grid()->currentRow());
        return row < 0 ? QList<int>{} : QList<int>{static_cast<int>(row)};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int Row) const override { return selectedRows().contains(Row); }
    bool selectRow(int Row) override {
        const QList<int> shown = ShownRows(Grid());
        if (Row < 0 || Row >= shown.size()) {
            return false;
        }
        // Moving the current cell is enough, since selection is read from the current row. Row is
        // translated first: with view row 2 hidden, table row 1 selects view row 3.
        Grid()->setCurrentCell(shown.at(Row), 0); // as the keyboard selects
        return true;
    }
    bool selectColumn(int) override { return false; }
    // Refused: this interface can move the selection to another row but not clear it.
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {} // cells read the view live

private:
    mutable QHash<quint64, QAccessible::Id> FCells; // view row << 32 | column -> cell
};

QList<QAccessibleInterface*> TDeviceCellAccessible::columnHeaderCells() const {
    // The static cast relies on the grid's interface being the one Factory makes. The method is
    // defined down here because it needs the complete table class for ViewCell, which reaches the
    // titles that cellAt leaves out.
    auto* grid = static_cast<TDeviceGridAccessible*>(parent());
    return grid != nullptr ? QList<QAccessibleInterface*>{grid->ViewCell(0, FCol)}
                           : QList<QAccessibleInterface*>{};
}

// The clickable panel as a button; pressing it clicks it.
class TClickPanelAccessible : public QAccessibleWidget {
public:
    explicit TClickPanelAccessible(TClickPanel* Panel)
        : QAccessibleWidget(Panel, QAccessible::Button) {}

    QString text(QAccessible::Text Kind) const override {
        QString text = QAccessibleWidget::text(Kind);
        // A name found by the base class wins; the panel's caption is the fallback for the name
        // alone, other kinds of text stay as the base class gives them.
        if (Kind == QAccessible::Name && text.isEmpty()) {
            text = PlainCaption(static_cast<const TClickPanel*>(widget())->text());
        }
        return text;
    }
    QStringList actionNames() const override {
        // Press is put first, ahead of the general widget actions, which stay available.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& Action) override {
        if (Action == pressAction()) {
            static_cast<TClickPanel*>(widget())->Click();
            return;
        }
        QAccessibleWidget::doAction(Action);
    }
    QStringList keyBindingsForAction(const QString& Action) const override {
        if (Action == pressAction()) {
            // This only reports the key to assistive technology; it binds nothing, so it has to
            // agree with the key the panel handles.
            return {QStringLiteral("Space")};
        }
        return QAccessibleWidget::keyBindingsForAction(Action);
    }
};

QAccessibleInterface* Factory(const QString&, QObject* Object) {
    // The casts test the object's type at the moment of the call. While a base class constructor
    // is still running the object is not yet the derived type, so they fail and Qt falls back to a
    // plain widget interface, which ForgetEarlyInterface later drops.
    if (auto* grid = dynamic_cast<TDrawGrid*>(Object)) {
        return new TGridAccessible(grid);
    }
    if (auto* panel = dynamic_cast<TClickPanel*>(Object)) {
        return new TClickPanelAccessible(panel);
    }
    if (auto* devices = dynamic_cast<TStringGrid*>(Object)) {
        return new TDeviceGridAccessible(devices);
    }
    // Null means the object is not ours and leaves it to Qt's other factories and defaults.
    return nullptr;
}

} // namespace

void AnnounceCurrentCell(TStringGrid* Grid, bool Focus) {
    // A dynamic cast, because the query can also return null or another kind of interface; nothing
    // is announced then.
    auto* table = dynamic_cast<TDeviceGridAccessible*>(QAccessible::queryAccessibleInterface(Grid));
    if (table == nullptr || Grid->currentRow() < TStringGrid::FixedRows) {
        return;
    }
    // Picks the same cell as focusChild, column 0 when no column is current, so the event and a
    // later focus query agree.
    QAccessibleInterface* cell =
        table->ViewCell(Grid->currentRow(), std::max(0, Grid->currentColumn()));
    if (cell == nullptr) {
        return;
    }
    // Built from the interface because a cell has no object to name; the event carries the id
    // under which ViewCell registered it.
    QAccessibleEvent event(cell, Focus ? QAccessible::Focus : QAccessible::SelectionAdd);
    QAccessible::updateAccessibility(&event);
}

void InstallAccessibleInterfaces() {
    // The initialiser of a static local runs once, so the first control built installs the factory
    // and later calls do nothing.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void ForgetEarlyInterface(QWidget* Widget) {
    // The query makes an interface when there is none yet. By the end of the constructor that is
    // already the control's own, passes the tests below and is kept.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(Widget);
    if (made != nullptr && dynamic_cast<TGridAccessible*>(made) == nullptr &&
        dynamic_cast<TClickPanelAccessible*>(made) == nullptr &&
        dynamic_cast<TDeviceGridAccessible*>(made) == nullptr) {
        // Deleting by id also clears the cache entry; otherwise the next query would get the old
        // interface back without asking Factory.
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

} // namespace ui
