#include "ui/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include "ui/TClickPanel.h"
#include "ui/TDrawGrid.h"
#include "ui/UiText.h"

namespace {

// One cell of a TDrawGrid. Cells are made on demand, registered with the accessibility cache and
// owned by their table's interface, which unregisters them when it goes.
class TGridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    TGridCellAccessible(TDrawGrid* Grid, int Row, int Col) : FGrid(Grid), FRow(Row), FCol(Col) {}

    bool isValid() const override { return !FGrid.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FGrid ? FGrid->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(FGrid.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text Kind) const override {
        return FGrid && Kind == QAccessible::Name ? FGrid->CellText(FCol, FRow) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!FGrid) {
            return {};
        }
        const QRect cell = FGrid->CellRect(FCol, FRow);
        return {FGrid->mapToGlobal(cell.topLeft()), cell.size()};
    }
    QAccessible::Role role() const override {
        return FGrid && FCol < FGrid->FixedCols ? QAccessible::RowHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        if (!FGrid || !FGrid->isVisible()) {
            state.invisible = true;
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType Type) override {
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
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<TDrawGrid> FGrid;
    int FRow;
    int FCol;
};

// The values grid as a table: a row per channel, its label cell first.
class TGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TGridAccessible(TDrawGrid* Grid) : QAccessibleWidget(Grid, QAccessible::Table) {}
    ~TGridAccessible() override {
        for (const QAccessible::Id id : std::as_const(FCells)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    TDrawGrid* Grid() const { return static_cast<TDrawGrid*>(widget()); }

    int childCount() const override { return Grid()->RowCount * Grid()->ColCount; }
    QAccessibleInterface* child(int Index) const override {
        if (Index < 0 || Index >= childCount()) {
            return nullptr;
        }
        return cellAt(Index / Grid()->ColCount, Index % Grid()->ColCount);
    }
    int indexOfChild(const QAccessibleInterface* Child) const override {
        const QAccessibleTableCellInterface* cell =
            Child != nullptr ? const_cast<QAccessibleInterface*>(Child)->tableCellInterface()
                             : nullptr;
        if (cell == nullptr || Child->parent() != this) {
            return -1;
        }
        return cell->rowIndex() * Grid()->ColCount + cell->columnIndex();
    }
    QAccessibleInterface* childAt(int X, int Y) const override {
        const QPoint local = Grid()->mapFromGlobal(QPoint(X, Y));
        int col = -1;
        int row = -1;
        return Grid()->MouseToCell(local.x(), local.y(), col, row) ? cellAt(row, col) : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType Type) override {
        if (Type == QAccessible::TableInterface) {
            return static_cast<QAccessibleTableInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(Type);
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int Row, int Column) const override {
        if (Row < 0 || Row >= Grid()->RowCount || Column < 0 || Column >= Grid()->ColCount) {
            return nullptr;
        }
        const int key = Row * Grid()->ColCount + Column;
        QAccessible::Id id = FCells.value(key);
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
    if (FGrid && table != nullptr && FCol >= FGrid->FixedCols) {
        for (int col = 0; col < FGrid->FixedCols; ++col) {
            headers << table->cellAt(FRow, col);
        }
    }
    return headers;
}

// The clickable panel as a button; pressing it clicks it.
class TClickPanelAccessible : public QAccessibleWidget {
public:
    explicit TClickPanelAccessible(TClickPanel* Panel)
        : QAccessibleWidget(Panel, QAccessible::Button) {}

    QString text(QAccessible::Text Kind) const override {
        QString text = QAccessibleWidget::text(Kind);
        if (Kind == QAccessible::Name && text.isEmpty()) {
            text = PlainCaption(static_cast<const TClickPanel*>(widget())->text());
        }
        return text;
    }
    QStringList actionNames() const override {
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
            return {QStringLiteral("Space")};
        }
        return QAccessibleWidget::keyBindingsForAction(Action);
    }
};

QAccessibleInterface* Factory(const QString&, QObject* Object) {
    if (auto* grid = dynamic_cast<TDrawGrid*>(Object)) {
        return new TGridAccessible(grid);
    }
    if (auto* panel = dynamic_cast<TClickPanel*>(Object)) {
        return new TClickPanelAccessible(panel);
    }
    return nullptr;
}

} // namespace

void InstallAccessibleInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void ForgetEarlyInterface(QWidget* Widget) {
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(Widget);
    if (made != nullptr && dynamic_cast<TGridAccessible*>(made) == nullptr &&
        dynamic_cast<TClickPanelAccessible*>(made) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}
