// SPDX-License-Identifier: MIT
#include "ui/uMainWelkorZidavRS.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "link/Clock.h"
#include "station/StationJobs.h"
#include "support/WindowFont.h"
#include "support/uDebug.h"
#include "ui/Contrast.h"
#include "ui/TClickPanel.h"
#include "ui/UiText.h"
#include "ui/pages/PageControls.h"

namespace ui {

namespace {

// Design sizes of the window's areas, in pixels.
constexpr int kClientWidth = pages::kDesignWidth;
constexpr int kClientHeight = 478;
constexpr int kPnl3Height = 162;
constexpr int kPnl2Height = 41;
constexpr int kPgc1Height = 234;
constexpr int kPnl1Height = 41;

using pages::MakeButton;
using pages::MakeCombo;
using pages::MakeLabel;
using pages::Named;

} // namespace

TWelkorZidavRS::TWelkorZidavRS(TControllerFactory ControllerFactory, QWidget* Parent)
    : QMainWindow(Parent), FControllerFactory(std::move(ControllerFactory)) {
    BuildWindow();
    ConnectHandlers();
}

TWelkorZidavRS::~TWelkorZidavRS() {
    // The session, the device panel and the trend panel go before the widgets (the pages that
    // pgc1 owns go with it, after their controls): no tab change may reach the handler while the
    // tabs are taken down.
    disconnect(pgc1, nullptr, this, nullptr);
    // The image lists are plain objects, not children of the window.
    delete il1;
    delete il2;
}

void TWelkorZidavRS::BuildWindow() {
    setObjectName("WelkorZidavRS");
    setWindowTitle("Welkor Zidav RS configurator");
    // System menu and close button only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(support::WindowFont());
    setBackgroundRole(QPalette::Button);

    il1 = new TImageList(24, ButtonImages());
    il2 = new TImageList(24, QuantityIcons());

    auto* central = Named(new QWidget(this), "client");
    setCentralWidget(central);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Upper panel: the device panel's grid, Refresh and status; the language. Identity bar: the
    // device panel's info and S/N; the File menu.
    pnl3 = Named(new QFrame(central), "pnl3");
    pnl3->setFixedHeight(kPnl3Height);
    pnl2 = Named(new QFrame(central), "pnl2");
    pnl2->setFixedHeight(kPnl2Height);
    FDevices = std::make_unique<pages::TDevicePanel>(FSession, FContext, pnl3, pnl2, *il1);
    QStringList languages;
    for (int i = 0; i < FTranslations.Count(); ++i) {
        languages << FTranslations.Caption(i);
    }
    cbb7 = MakeCombo(pnl3, "cbb7", nullptr, {544, 131, 41, 22}, languages);
    // The language list has no caption on screen. This hidden one names it: on Linux screen
    // readers take a pick list's name from the label it is labelled by, not from the list.
    FLanguageCaption = Named(new QLabel(pnl3), "cbb7Caption");
    FLanguageCaption->setBuddy(cbb7);
    FLanguageCaption->hide();
    // The Tab key reaches the language after Refresh, before the identity bar.
    FDevices->SetTabOrderAfterScan(cbb7);
    pnl3->installEventFilter(this);
    column->addWidget(pnl3);

    FFileMenu = new pages::TSettingsFileMenu(FSession, FContext, pnl2);
    FFileMenu->Retranslate();
    column->addWidget(pnl2);

    // The pages take the height the window is made taller by: the values page gives it to the
    // chart.
    pgc1 = Named(new QTabWidget(central), "pgc1");
    pgc1->setMinimumHeight(kPgc1Height);
    BuildPages();
    column->addWidget(pgc1, 1);

    // Bottom panel: Read, Write, status, debug-window opener.
    pnl1 = Named(new QFrame(central), "pnl1");
    pnl1->setFixedHeight(kPnl1Height);
    FSettings->BuildButtons(pnl1, *il1);
    lbl12 = MakeLabel(pnl1, "lbl12", "---", 200, 13);
    FContext.SetStatusLine(lbl12);
    pnl4 = Named(new TClickPanel("*", pnl1), "pnl4");
    pnl4->setGeometry(kClientWidth - 17, 1, 17, 39);
    pnl4->setAlignment(Qt::AlignCenter);
    QFont bold = font();
    bold.setBold(true);
    pnl4->setFont(bold);
    // White on a dark face, so the star shows on any window colour; a white frame while it has
    // the keyboard focus.
    pnl4->setStyleSheet("QLabel { color: white; background-color: #5a6470; }"
                        "QLabel:focus { border: 1px solid white; }");
    pnl1->installEventFilter(this);
    column->addWidget(pnl1);

    // Only the height may change; the pages take what is added.
    setFixedWidth(kClientWidth);
    setMinimumHeight(kClientHeight);
    resize(kClientWidth, kClientHeight);

    SetAccessibleTexts();
}

void TWelkorZidavRS::BuildPages() {
    // Communication, Sensor A, B and C.
    FSettings = new pages::TSettingsPages(FSession, FContext, pgc1);

    // Actual values: the values grid, the trend chart and the recording below it, the poll
    // progress at the bottom.
    FValues = new pages::TValuesPage(FSession, FContext, pgc1, il2);
    FTrend = std::make_unique<pages::TTrendPanel>(FValues->TrendArea());
}

void TWelkorZidavRS::SetDebugWindow(support::TfDebug* Debug) {
    FDebug = Debug;
    FTrend->SetDebugWindow(Debug);
}

void TWelkorZidavRS::pnl4MouseUp() {
    if (FDebug == nullptr) {
        return;
    }
    FDebug->show();
    // Beside this window on the right, top edges level; placed anew on every release.
    const QRect outer = frameGeometry();
    FDebug->move(outer.left() + outer.width(), outer.top());
    FDebug->raise();
}

bool TWelkorZidavRS::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type type = Event->type();
    if (type == QEvent::Resize && (Watched == pnl3 || Watched == pnl1)) {
        // Anchored as designed, should a window manager give the window another size than the
        // one it asks for: the language bottom right, the opener docked at the right edge (the
        // device panel and the File menu anchor their own controls).
        const int wider = static_cast<QWidget*>(Watched)->width() - kClientWidth;
        if (Watched == pnl3) {
            cbb7->move(544 + wider, pnl3->height() - 31);
        } else if (Watched == pnl1) {
            pnl4->move(pnl1->width() - pnl4->width(), 1);
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

void TWelkorZidavRS::changeEvent(QEvent* Event) {
    QMainWindow::changeEvent(Event);
    if (Event->type() == QEvent::PaletteChange && FDevices) {
        FDevices->PaletteChanged();
    }
    // Another language was installed on the application (SetLang).
    if (Event->type() == QEvent::LanguageChange && FTrend) {
        Retranslate();
    }
}

void TWelkorZidavRS::showEvent(QShowEvent* Event) {
    QMainWindow::showEvent(Event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TWelkorZidavRS::ShowTraceFileState() {
    if (FTraceFileFailed || FTraceFile->Good()) {
        return;
    }
    // Said once, at once: on standard error, in the debug window, and in a message that does
    // not hold up the exchange under way.
    FTraceFileFailed = true;
    const QString error = QString::fromLocal8Bit(FTraceFile->Error().c_str());
    std::fprintf(stderr, "welkor-zidav-rs: --trace-file: %s; the trace ends there\n",
                 qUtf8Printable(error));
    if (FDebug != nullptr) {
        FDebug->Add(QStringLiteral("Trace file: ") + error);
    }
    //: %1: the system's reason. The trace: the record of the exchanges with the station
    const QString text = tr("The trace file could not be written: %1. It ends there; the debug "
                            "window holds the whole trace.")
                             .arg(error);
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box->setObjectName("msgTraceFile");
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TWelkorZidavRS::pgc1Change() {
    pgc1->setEnabled(false); // no other tab may be chosen until this change is through
    // Enables the tab bar again on every way out, exceptions included, unless the read of the
    // page was held back: then the held-back read enables it when it is done.
    struct TEnableTabs {
        QTabWidget* Tabs;
        bool Armed = true;
        ~TEnableTabs() {
            if (Armed) {
                Tabs->setEnabled(true);
            }
        }
    } enableTabs{pgc1};
    QCoreApplication::processEvents();

    FValues->PageChanged(); // polls start on the values page and stop on the others
    if (!FValues->Shown() && FContext.StationReady()) {
        // A settings page: its block is read.
        FContext.SetStatus(pages::TMessage::ReadValues);
        if (FSession.Idle()) {
            SetLabelText(lbl12, FSettings->BtnReadFunc());
        } else {
            enableTabs.Armed = false;
            FSession.RunWhenFree([this] {
                TEnableTabs again{pgc1};
                // The tab bar stayed disabled, so the page shown is still the one changed to.
                if (FContext.StationReady()) {
                    SetLabelText(lbl12, FSettings->BtnReadFunc());
                }
                FSettings->btnReadWriteEnabled();
            });
            return;
        }
    }
    FSettings->btnReadWriteEnabled();
}

void TWelkorZidavRS::ConnectHandlers() {
    // The link traces into the session trace, which the debug window shows and the trace file
    // keeps, and runs our pending events while it waits.
    FSession.SetTraceSink([this](const std::string& Line) {
        if (FDebug != nullptr) {
            FDebug->Add(QString::fromUtf8(Line.data(), static_cast<qsizetype>(Line.size())));
        }
        if (FTraceFile != nullptr) {
            FTraceFile->Add(Line);
            ShowTraceFileState();
        }
    });
    connect(&FSession, &station::TStationSession::IdentityChanged, this,
            [this](const wlink::TTraceIdentity& Identity) {
                // A saved trace is replayed as the station its header names: the header keeps the
                // station talked to last, also after the user chose another device of the maker and
                // talked to it. Before any station, the device talked to stands there.
                const auto isStation = [](const wlink::TTraceIdentity& Id) {
                    return station::IsStationStrings(Id.Vendor, Id.Product);
                };
                if (FDebug != nullptr &&
                    (isStation(Identity) || !FDebug->Identity || !isStation(*FDebug->Identity))) {
                    FDebug->Identity = Identity;
                }
                if (FTraceFile != nullptr) {
                    FTraceFile->SetIdentity(Identity);
                    ShowTraceFileState();
                }
            });
    FSession.SetProcessEvents([] { QCoreApplication::processEvents(); });

    // What the other pages do when the device panel finds, reads or loses the station; the
    // serial number names the station in recordings.
    connect(FDevices.get(), &pages::TDevicePanel::Scanned, FSettings,
            &pages::TSettingsPages::StationScanned);
    connect(FDevices.get(), &pages::TDevicePanel::StationAnswered, this,
            &TWelkorZidavRS::StationAnswered);
    connect(FDevices.get(), &pages::TDevicePanel::StationGone, this, &TWelkorZidavRS::StationGone);
    connect(FDevices.get(), &pages::TDevicePanel::SerialRead, FTrend.get(),
            &pages::TTrendPanel::SetStationSerial);

    // Program start and window: any mouse button, Enter or Space on the opener.
    connect(pnl4, &TClickPanel::clicked, this, &TWelkorZidavRS::pnl4MouseUp);

    // Settings editor and File menu: what one asks of the other. (The device they go to is the
    // session's current device, which the device panel chooses.)
    connect(FFileMenu, &pages::TSettingsFileMenu::ActivityChanged, FSettings,
            &pages::TSettingsPages::btnReadWriteEnabled);
    connect(FFileMenu, &pages::TSettingsFileMenu::StationWritten, FSettings,
            &pages::TSettingsPages::ShowPageRead);

    // Live values. Nothing may leave an event handler; the trace keeps the reason.
    // Connected after the pages were added, so only later tab changes reach the handler; a
    // change of the page to the one already shown (Init's first tab) emits nothing.
    connect(pgc1, &QTabWidget::currentChanged, this,
            [this] { FContext.Guarded("pgc1Change", [this] { pgc1Change(); }); });
    // A poll asks the session's current device; its outcome goes to the device status and to
    // the chart and the recording, which keep the polls going off the values page.
    connect(FValues, &pages::TValuesPage::PollEnded, FDevices.get(),
            &pages::TDevicePanel::ShowPollOutcome);
    connect(FValues, &pages::TValuesPage::PollEnded, FTrend.get(),
            [this] { FTrend->AfterPoll(FValues->Values()); });
    connect(FTrend.get(), &pages::TTrendPanel::RecordingChanged, FValues,
            &pages::TValuesPage::SetRecording);
    connect(FValues, &pages::TValuesPage::ValueClicked, FTrend.get(),
            &pages::TTrendPanel::ShowTrendOf);

    // Languages. Only the user's choice switches; Init sets the item without this handler.
    connect(cbb7, &QComboBox::activated, this, [this] { cbb7Change(); });
}

} // namespace ui
