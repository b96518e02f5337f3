#include "support/uDebug.h"

#include "support/WindowFont.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>

TfDebug* fDebug = nullptr;

TfDebug::TfDebug(QWidget* Parent) : QWidget(Parent, Qt::Window) {
    setObjectName("fDebug");
    setWindowTitle("Debug");
    // Title bar with the system menu and close button only; the window stays resizable.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(WindowFont());
    // A helper beside the main window: the program ends when the main window closes, open or not.
    setAttribute(Qt::WA_QuitOnClose, false);

    lst1 = new QListWidget(this);
    lst1->setObjectName("lst1");
    lst1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lst1->setUniformItemSizes(true);
    lst1->setFrameShape(QFrame::NoFrame);
    lst1->setStyleSheet(
        QString("QListWidget::item { height: %1px; padding: 0px; }").arg(ItemHeight));
    lst1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    pm1 = new QMenu(this);
    pm1->setObjectName("pm1");
    Copy1 = pm1->addAction("Copy");
    Copy1->setObjectName("Copy1");
    connect(Copy1, &QAction::triggered, this, [this] { Copy1Click(); });
    lst1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lst1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Pos) { pm1->popup(lst1->viewport()->mapToGlobal(Pos)); });

    resize(356, 420);
    lst1->setGeometry(rect());
    FormCreate();
}

void TfDebug::Add(const QString& S) {
    if (testAttribute(Qt::WA_PendingResizeEvent)) {
        // Resized while hidden: Qt delivers the resize event only at the next show.
        lst1->setGeometry(rect());
        FormResize();
    }
    lst1->addItem(S);
    // A list too short for one line gives a cap below 1: keep no line then, and still end.
    while (lst1->count() > 0 && lst1->count() > MaxLi) {
        delete lst1->takeItem(0);
    }
}

void TfDebug::Copy1Click() {
    const QListWidgetItem* item = lst1->currentItem();
    if (item == nullptr) {
        return; // nothing to copy: the clipboard stays as it was
    }
    QGuiApplication::clipboard()->setText(item->text());
}

void TfDebug::FormCreate() {
    MaxLi = lst1->height() / ItemHeight - 1;
}

void TfDebug::FormResize() {
    MaxLi = lst1->height() / ItemHeight - 1;
}

void TfDebug::FormClose() {
    lst1->clear();
}

void TfDebug::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    lst1->setGeometry(rect()); // the list fills the whole client area
    FormResize();
}

void TfDebug::closeEvent(QCloseEvent* Event) {
    FormClose();
    // Hidden, not destroyed: fDebug stays valid and keeps collecting lines.
    hide();
    Event->ignore();
}
