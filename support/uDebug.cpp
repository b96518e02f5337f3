// SPDX-License-Identifier: MIT
#include "support/uDebug.h"

#include "link/RegularFile.h"
#include "support/TraceList.h"
#include "support/WindowFont.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>
#include <chrono>
#include <vector>

namespace support {

namespace {

//: Title of the file dialog of Save trace…, and of its error message
constexpr const char* kSaveTitle = QT_TRANSLATE_NOOP("support::TfDebug", "Save trace");

// To assistive technology the debug window is a window of its own, as the main window is; a
// plain widget would read as a filler without a role.
QAccessibleInterface* DebugWindowAccessible(const QString&, QObject* Object) {
    if (auto* window = dynamic_cast<TfDebug*>(Object)) {
        return new QAccessibleWidget(window, QAccessible::Window);
    }
    return nullptr;
}

} // namespace

TfDebug::TfDebug(QWidget* Parent) : QWidget(Parent, Qt::Window) {
    static const bool accessible = [] {
        QAccessible::installFactory(DebugWindowAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName("fDebug");
    setWindowTitle("Debug");
    // Title bar with the system menu and close button only; the window stays resizable.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(WindowFont());
    // A helper beside the main window: the program ends when the main window closes, open or not.
    setAttribute(Qt::WA_QuitOnClose, false);

    lst1 = new TTraceList(this);
    lst1->setObjectName("lst1");
    lst1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lst1->setUniformItemSizes(true);
    lst1->setFrameShape(QFrame::NoFrame);
    lst1->setStyleSheet(QString("QListView::item { height: %1px; padding: 0px; }").arg(ItemHeight));
    lst1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FScrollTimer = new QTimer(this);
    FScrollTimer->setSingleShot(true);
    FScrollTimer->setInterval(0);
    connect(FScrollTimer, &QTimer::timeout, this, [this] { lst1->scrollToBottom(); });
    // Scrolled to the end, the list follows new lines; scrolled back, it stays where the user is.
    QScrollBar* bar = lst1->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int Value) { FFollow = Value == bar->maximum(); });

    pm1 = new QMenu(this);
    pm1->setObjectName("pm1");
    Copy1 = pm1->addAction(QString());
    Copy1->setObjectName("Copy1");
    CopyAll1 = pm1->addAction(QString());
    CopyAll1->setObjectName("CopyAll1");
    SaveTrace1 = pm1->addAction(QString());
    SaveTrace1->setObjectName("SaveTrace1");
    Retranslate();
    connect(Copy1, &QAction::triggered, this, [this] { Copy1Click(); });
    connect(CopyAll1, &QAction::triggered, this, [this] { CopyAll1Click(); });
    connect(SaveTrace1, &QAction::triggered, this, [this] { SaveTrace1Click(); });
    lst1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lst1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Pos) { pm1->popup(lst1->viewport()->mapToGlobal(Pos)); });

    resize(356, 420);
    lst1->setGeometry(rect());
    FormCreate();
    // An interface made while the base class was still being built is the plain widget's: the
    // next query makes the window's.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(this);
        made != nullptr && made->role() != QAccessible::Window) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

void TfDebug::Add(const QString& S) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        wlink::ProgramClock().Now().time_since_epoch())
                        .count();
    lst1->Lines().Append(ms, S, MaxLi, kMaxTextBytes);
    if (FFollow && isVisible()) {
        // Once per turn of the event loop, not per line: a burst of lines lays the list out once.
        FScrollTimer->start();
    }
}

void TfDebug::Copy1Click() {
    const int row = lst1->CurrentRow();
    if (row < 0) {
        return; // nothing to copy: the clipboard stays as it was
    }
    QGuiApplication::clipboard()->setText(lst1->Text(row));
}

std::string TfDebug::TraceText() const {
    std::vector<wlink::TTraceEntry> entries;
    entries.reserve(static_cast<std::size_t>(lst1->count()));
    const TTraceLines& lines = lst1->Lines();
    for (int i = 0; i < lines.Count(); ++i) {
        const std::chrono::milliseconds ms(lines.Time(i));
        entries.push_back({wlink::TClock::time_point(ms), lines.Text(i).toStdString()});
    }
    return wlink::TraceFileText(wlink::TraceProgram(Program), Identity ? &*Identity : nullptr,
                                entries);
}

void TfDebug::CopyAll1Click() {
    QGuiApplication::clipboard()->setText(QString::fromStdString(TraceText()));
}

bool TfDebug::SaveTrace(const QString& FileName, QString& Error) const {
    // A regular file or a new one, written in place: a named pipe would hold the window until a
    // reader came, a device would take the trace nowhere.
    wlink::TRegularFile file;
    const std::string text = TraceText();
    std::string why;
    if (!file.Open(QFile::encodeName(FileName).toStdString(), wlink::TFileUse::Replace, why) ||
        !file.Write(text.data(), text.size(), why)) {
        Error = FileName + QStringLiteral(": ") + QString::fromLocal8Bit(why.c_str());
        return false;
    }
    return true;
}

void TfDebug::SaveTrace1Click() {
    const QString suggested =
        QStringLiteral("welkor-zidav-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
        QStringLiteral(".trace");
    const QString name = QFileDialog::getSaveFileName(
        this, tr(kSaveTitle), suggested,
        //: File types of Save trace…'s file dialog: the patterns in parentheses stay as they are
        tr("Traces (*.trace);;All files (*)"));
    if (name.isEmpty()) {
        return; // cancelled
    }
    QString error;
    if (!SaveTrace(name, error)) {
        //: %1: the file's name and the system's reason
        const QString text = tr("The trace could not be saved: %1").arg(error);
        QMessageBox box(QMessageBox::Warning, tr(kSaveTitle), text, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

void TfDebug::Retranslate() {
    //: Context menu of the trace lines: copies the current line
    Copy1->setText(tr("Copy"));
    //: Context menu of the trace lines: copies the whole trace
    CopyAll1->setText(tr("Copy all"));
    //: Context menu of the trace lines: saves the trace (the record of the exchanges with the
    //: station) to a file
    SaveTrace1->setText(tr("Save trace…"));
    //: The list of the trace's lines, for screen readers
    lst1->setAccessibleName(tr("Trace lines"));
}

void TfDebug::changeEvent(QEvent* Event) {
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::LanguageChange) {
        Retranslate();
    }
}

void TfDebug::FormCreate() {
    MaxLi = kMaxLines;
}

void TfDebug::FormResize() {
    if (FFollow) {
        lst1->scrollToBottom();
    }
}

void TfDebug::FormClose() {
    // The session's trace is kept: it is what Save trace writes.
}

void TfDebug::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    lst1->setGeometry(rect()); // the list fills the whole client area
    FormResize();
}

void TfDebug::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    FormResize();
}

void TfDebug::closeEvent(QCloseEvent* Event) {
    FormClose();
    // Hidden, not destroyed: the window keeps collecting lines.
    hide();
    Event->ignore();
}

} // namespace support
