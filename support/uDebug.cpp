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
#include <array>
#include <chrono>
#include <vector>

namespace {

// One text in both languages: [0] English, [1] Czech.
struct TTexts {
    const char16_t* Copy;
    const char16_t* CopyAll;
    const char16_t* SaveTrace;
    const char16_t* SaveTitle;
    const char16_t* SaveFilter;
    const char16_t* SaveFailed; // %1: the reason
    const char16_t* ListName;   // the list of lines, for assistive technology
};
constexpr std::array<TTexts, 2> kTexts = {{
    {u"Copy", u"Copy all", u"Save trace\u2026", u"Save trace", u"Traces (*.trace);;All files (*)",
     u"The trace could not be saved: %1", u"Trace lines"},
    {u"Kop\u00edrovat", u"Kop\u00edrovat v\u0161e", u"Ulo\u017eit z\u00e1znam\u2026",
     u"Ulo\u017eit z\u00e1znam", u"Z\u00e1znamy (*.trace);;V\u0161echny soubory (*)",
     u"Z\u00e1znam se nepoda\u0159ilo ulo\u017eit: %1", u"\u0158\u00e1dky z\u00e1znamu"},
}};

QString Text(const char16_t* S) {
    return QString::fromUtf16(S);
}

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
    SetLanguage(0);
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
    const TTexts& texts = kTexts[static_cast<std::size_t>(FLang)];
    const QString suggested =
        QStringLiteral("welkor-zidav-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
        QStringLiteral(".trace");
    const QString name = QFileDialog::getSaveFileName(this, Text(texts.SaveTitle), suggested,
                                                      Text(texts.SaveFilter));
    if (name.isEmpty()) {
        return; // cancelled
    }
    QString error;
    if (!SaveTrace(name, error)) {
        QMessageBox box(QMessageBox::Warning, Text(texts.SaveTitle),
                        Text(texts.SaveFailed).arg(error), QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

void TfDebug::SetLanguage(int Lang) {
    FLang = Lang == 1 ? 1 : 0;
    const TTexts& texts = kTexts[static_cast<std::size_t>(FLang)];
    Copy1->setText(Text(texts.Copy));
    CopyAll1->setText(Text(texts.CopyAll));
    SaveTrace1->setText(Text(texts.SaveTrace));
    lst1->setAccessibleName(Text(texts.ListName));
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
