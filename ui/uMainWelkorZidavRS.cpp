// SPDX-License-Identifier: MIT
#include "ui/uMainWelkorZidavRS.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTableWidget>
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

TWelkorZidavRS* WelkorZidavRS = nullptr;

namespace {

// Design sizes of the window's areas, in pixels.
constexpr int kClientWidth = 594;
constexpr int kClientHeight = 478;
constexpr int kPnl3Height = 162;
constexpr int kPnl2Height = 41;
constexpr int kPgc1Height = 234;
constexpr int kPnl1Height = 41;

template <typename T> T* Named(T* Widget, const char* Name) {
    Widget->setObjectName(Name);
    return Widget;
}

// A caption that takes the size of its text when it is first shown. Laying out the captions of
// pages nobody has opened yet is work the window need not do before it appears.
class TCaption final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void showEvent(QShowEvent* Event) override {
        if (FSizeOwed) {
            FSizeOwed = false;
            adjustSize();
        }
        QLabel::showEvent(Event);
    }

private:
    bool FSizeOwed = true;
};

QLabel* MakeLabel(QWidget* Parent, const char* Name, const QString& Text, int Left, int Top) {
    auto* label = Named(new TCaption(Text, Parent), Name);
    // Device texts reach labels too: never interpret them as rich text.
    label->setTextFormat(Qt::PlainText);
    label->move(Left, Top);
    return label;
}

QLineEdit* MakeEdit(QWidget* Parent, const char* Name, QLabel* Caption, QRect Place) {
    auto* edit = Named(new QLineEdit("---", Parent), Name);
    edit->setGeometry(Place);
    if (Caption != nullptr) {
        Caption->setBuddy(edit); // read out with the field by screen readers
    }
    return edit;
}

QComboBox* MakeCombo(QWidget* Parent, const char* Name, QLabel* Caption, QRect Place,
                     const QStringList& Items) {
    auto* combo = Named(new QComboBox(Parent), Name);
    combo->setEditable(false); // pick only
    combo->addItems(Items);
    combo->setCurrentIndex(-1);
    combo->setGeometry(Place);
    if (Caption != nullptr) {
        Caption->setBuddy(combo);
    }
    return combo;
}

QPushButton* MakeButton(QWidget* Parent, const char* Name, const QString& Text, QRect Place) {
    auto* button = Named(new QPushButton(Text, Parent), Name);
    button->setGeometry(Place);
    return button;
}

constexpr TPair kTraceFileFailed = {
    u"The trace file could not be written: %1. It ends there; the debug window holds the whole "
    u"trace.",
    u"Soubor záznamu komunikace nelze zapisovat: %1. Končí tímto místem; celý záznam je v "
    u"okně ladění."};

} // namespace

TWelkorZidavRS::TWelkorZidavRS(TControllerFactory ControllerFactory, QWidget* Parent)
    : QMainWindow(Parent), FControllerFactory(std::move(ControllerFactory)) {
    BuildWindow();
    ConnectHandlers();
}

TWelkorZidavRS::~TWelkorZidavRS() {
    // The pages go before the widgets: no tab change may reach them while the tabs are taken
    // down.
    disconnect(pgc1, nullptr, this, nullptr);
    // The image lists are plain objects, not children of the window.
    delete il1;
    delete il2;
    if (WelkorZidavRS == this) {
        WelkorZidavRS = nullptr;
    }
}

void TWelkorZidavRS::BuildWindow() {
    setObjectName("WelkorZidavRS");
    setWindowTitle("Welkor Zidav RS configurator");
    // System menu and close button only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(WindowFont());
    setBackgroundRole(QPalette::Button);

    il1 = new TImageList(24, ButtonImagesSvg());
    il2 = new TImageList(24, QuantityIconsSvg());

    auto* central = Named(new QWidget(this), "client");
    setCentralWidget(central);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Upper panel: device grid, Refresh, device status, language.
    pnl3 = Named(new QFrame(central), "pnl3");
    pnl3->setFixedHeight(kPnl3Height);
    SG1 = Named(new TStringGrid(1, 4, pnl3), "SG1");
    SG1->setGeometry(4, 5, 586, 117);
    SG1->horizontalHeader()->hide();
    SG1->verticalHeader()->hide();
    SG1->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG1->setSelectionMode(QAbstractItemView::SingleSelection);
    SG1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SG1->horizontalHeader()->setDefaultSectionSize(140);
    SG1->verticalHeader()->setDefaultSectionSize(20);
    SG1->verticalHeader()->setMinimumSectionSize(0);
    const QStringList titles = {"Vendor Name", "Product Name", "VID / PID", "USB device id"};
    for (int c = 0; c < 4; ++c) {
        auto* cell = new QTableWidgetItem(titles[c]);
        cell->setFlags(Qt::ItemIsEnabled);
        cell->setBackground(palette().button());
        SG1->setItem(0, c, cell);
    }
    btnScan = MakeButton(pnl3, "btnScan", "Re&fresh", {4, 128, 75, 28});
    btnScan->setIcon(il1->Icon(2));
    lbl5 = MakeLabel(pnl3, "lbl5", "---", 90, 135);
    QFont bold = font();
    bold.setBold(true);
    lbl5->setFont(bold);
    cbb7 = MakeCombo(pnl3, "cbb7", nullptr, {544, 131, 41, 22}, {"EN", "CZ"});
    // The language list has no caption on screen. This hidden one names it: on Linux screen
    // readers take a pick list's name from the label it is labelled by, not from the list.
    FLanguageCaption = Named(new QLabel(pnl3), "cbb7Caption");
    FLanguageCaption->setBuddy(cbb7);
    FLanguageCaption->hide();
    pnl3->installEventFilter(this);
    column->addWidget(pnl3);

    // Identity bar.
    pnl2 = Named(new QFrame(central), "pnl2");
    pnl2->setFixedHeight(kPnl2Height);
    btnInfo = MakeButton(pnl2, "btnInfo", "&Info", {4, 6, 75, 28});
    btnInfo->setIcon(il1->Icon(0));
    lbl2 = MakeLabel(pnl2, "lbl2", "---", 90, 14);
    btn3 = MakeButton(pnl2, "btn3", "&S/N", {368, 6, 65, 28});
    btn3->setIcon(il1->Icon(3));
    lbl15 = MakeLabel(pnl2, "lbl15", "---", 439, 14);
    BuildSettingsFiles();
    SetSettingsFilesLang(0);
    pnl2->installEventFilter(this);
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
    btnRead = MakeButton(pnl1, "btnRead", "&Read", {9, 6, 75, 28});
    btnRead->setIcon(il1->Icon(1));
    btnWrite = MakeButton(pnl1, "btnWrite", "&Write", {90, 6, 75, 28});
    btnWrite->setIcon(il1->Icon(4));
    lbl12 = MakeLabel(pnl1, "lbl12", "---", 200, 13);
    FContext.StatusLine = lbl12;
    pnl4 = Named(new TClickPanel("*", pnl1), "pnl4");
    pnl4->setGeometry(kClientWidth - 17, 1, 17, 39);
    pnl4->setAlignment(Qt::AlignCenter);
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

    SetAccessibleTexts(0);
}

void TWelkorZidavRS::BuildPages() {
    // Communication.
    ts1 = Named(new QWidget, "ts1");
    lbl6 = MakeLabel(ts1, "lbl6", "Address", 16, 35);
    edt1 = MakeEdit(ts1, "edt1", lbl6, {136, 32, 161, 21});
    lbl17 = MakeLabel(ts1, "lbl17", "1 - 250", 320, 35);
    lbl7 = MakeLabel(ts1, "lbl7", "Baudrate", 16, 62);
    cbb1 = MakeCombo(ts1, "cbb1", lbl7, {136, 59, 161, 22},
                     {"110", "300", "600", "1200", "2400", "4800", "9600", "19200", "38400",
                      "57600", "115200", "230400"});
    lbl8 = MakeLabel(ts1, "lbl8", "Communication word", 16, 89);
    cbb2 = MakeCombo(ts1, "cbb2", lbl8, {136, 86, 161, 22},
                     {"8 data bits, none, 1 stop bit", "8 data bits, even, 1 stop bit",
                      "8 data bits, odd, 1 stop bit", "8 data bits, none, 2 stop bits",
                      "8 data bits, even, 2 stop bits", "8 data bits, odd, 2 stop bits"});
    // Its items need more than the designed width in most fonts; nothing stands to its right.
    cbb2->resize(std::max(cbb2->width(), cbb2->sizeHint().width()), cbb2->height());
    lbl9 = MakeLabel(ts1, "lbl9", "Protocol", 16, 117);
    cbb3 = MakeCombo(ts1, "cbb3", lbl9, {136, 113, 161, 22}, {"Quelto", "Modbus RTU"});
    lbl10 = MakeLabel(ts1, "lbl10", "Quelto timeout", 16, 143);
    edt5 = MakeEdit(ts1, "edt5", lbl10, {136, 140, 161, 21});
    lbl25 = MakeLabel(ts1, "lbl25", "1 - 255 (10ms - 2,55s)", 320, 143);
    lbl11 = MakeLabel(ts1, "lbl11", "Modbus RTU termination", 16, 170);
    edt6 = MakeEdit(ts1, "edt6", lbl11, {136, 167, 161, 21});
    lbl21 = MakeLabel(ts1, "lbl21", "4 - 100 byte", 320, 170);
    pgc1->addTab(ts1, "Co&mmunication");

    // Sensor A and Sensor B share one layout; their texts start as the window's built-in ones.
    const QStringList sensorItems = {"NONE",   "SHT_15", "DALLAS",   "SHT_3X",
                                     "TMP112", "CO2",    "MPL3115A2"};
    ts2 = Named(new QWidget, "ts2");
    lbl14 = MakeLabel(ts2, "lbl14", "Sensor type", 16, 35);
    cbb4 = MakeCombo(ts2, "cbb4", lbl14, {120, 31, 185, 22}, sensorItems);
    btn1 = MakeButton(ts2, "btn1", "Auto&detection", {324, 29, 89, 25});
    lbl16 = MakeLabel(ts2, "lbl16", "Sensor name", 16, 68);
    edt7 = MakeEdit(ts2, "edt7", lbl16, {120, 64, 185, 21});
    lbl26 = MakeLabel(ts2, "lbl26", "Max. 16 characters", 324, 68);
    lbl13 = MakeLabel(ts2, "lbl13", "Measurement speed", 16, 150);
    edt4 = MakeEdit(ts2, "edt4", lbl13, {120, 144, 101, 21});
    lbl13->hide();
    edt4->hide();
    pgc1->addTab(ts2, "Sensor &A");

    ts3 = Named(new QWidget, "ts3");
    lbl18 = MakeLabel(ts3, "lbl18", "Sensor type", 16, 35);
    cbb5 = MakeCombo(ts3, "cbb5", lbl18, {120, 31, 185, 22}, sensorItems);
    btn2 = MakeButton(ts3, "btn2", "Auto&detection", {324, 29, 89, 25});
    lbl20 = MakeLabel(ts3, "lbl20", "Sensor name", 16, 68);
    edt9 = MakeEdit(ts3, "edt9", lbl20, {120, 64, 185, 21});
    lbl27 = MakeLabel(ts3, "lbl27", "Max. 16 characters", 324, 68);
    lbl19 = MakeLabel(ts3, "lbl19", "Measurement speed", 16, 150);
    edt8 = MakeEdit(ts3, "edt8", lbl19, {120, 146, 101, 21});
    lbl19->hide();
    edt8->hide();
    pgc1->addTab(ts3, "Sensor &B");

    // Sensor C: the wind sensor.
    ts4 = Named(new QWidget, "ts4");
    lbl22 = MakeLabel(ts4, "lbl22", "Sensor type", 16, 35);
    cbb6 = MakeCombo(ts4, "cbb6", lbl22, {120, 31, 161, 22}, {"NONE", "DAVIS"});
    lbl24 = MakeLabel(ts4, "lbl24", "Sensor name", 16, 68);
    edt12 = MakeEdit(ts4, "edt12", lbl24, {120, 64, 161, 21});
    lbl28 = MakeLabel(ts4, "lbl28", "Max. 16 characters", 312, 68);
    lbl1 = MakeLabel(ts4, "lbl1", "North calibration", 16, 100);
    edt2 = MakeEdit(ts4, "edt2", lbl1, {120, 96, 161, 21});
    lbl3 = MakeLabel(ts4, "lbl3", QString::fromUtf8("0.0°  -  360.0°"), 312, 100);
    btn4 = MakeButton(ts4, "btn4", "Set current direction as &North", {120, 126, 161, 25});
    lbl23 = MakeLabel(ts4, "lbl23", "Measurement speed", 16, 166);
    edt11 = MakeEdit(ts4, "edt11", lbl23, {120, 162, 101, 21});
    lbl23->hide();
    edt11->hide();
    pgc1->addTab(ts4, "Sensor &C");

    // Actual values: the values grid, the trend chart and the recording below it, the poll
    // progress at the bottom.
    FValues = std::make_unique<ui::TValuesPage>(FSession, FContext, pgc1, il2);
    FTrend = std::make_unique<ui::TTrendPanel>(FValues->pnl5);

    for (QLineEdit* edit : {edt1, edt5, edt6, edt2, edt7, edt9, edt12}) {
        edit->installEventFilter(this);
    }
}

void TWelkorZidavRS::pnl4MouseUp() {
    if (fDebug == nullptr) {
        return;
    }
    fDebug->show();
    // Beside this window on the right, top edges level; placed anew on every release.
    const QRect outer = frameGeometry();
    fDebug->move(outer.left() + outer.width(), outer.top());
    fDebug->raise();
}

bool TWelkorZidavRS::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type type = Event->type();
    if (type == QEvent::KeyRelease) {
        const std::pair<QObject*, void (TWelkorZidavRS::*)()> checks[] = {
            {edt1, &TWelkorZidavRS::edt1KeyUp},  {edt5, &TWelkorZidavRS::edt5KeyUp},
            {edt6, &TWelkorZidavRS::edt6KeyUp},  {edt2, &TWelkorZidavRS::edt2KeyUp},
            {edt7, &TWelkorZidavRS::edt7KeyUp},  {edt9, &TWelkorZidavRS::edt9KeyUp},
            {edt12, &TWelkorZidavRS::edt12KeyUp}};
        for (const auto& [edit, check] : checks) {
            if (Watched == edit) {
                (this->*check)();
            }
        }
    }
    if (Watched == SG1->viewport() &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
        SG1->rowAt(static_cast<QMouseEvent*>(Event)->position().toPoint().y()) == 0) {
        return true; // the title row takes no selection; its release still tests the selected row
    }
    if (Watched == SG1->viewport() && type == QEvent::MouseButtonRelease) {
        SG1MouseUp(); // any button, any modifier; the view handles the release too
    }
    if (type == QEvent::Resize && (Watched == pnl3 || Watched == pnl2 || Watched == pnl1)) {
        // Anchored as designed, should a window manager give the window another size than the
        // one it asks for: the device grid on all sides, Refresh and status at the bottom left,
        // the language bottom right, the serial number and the file menu top right, the opener
        // docked at the right edge.
        const int wider = static_cast<QWidget*>(Watched)->width() - kClientWidth;
        if (Watched == pnl3) {
            const int h = pnl3->height();
            SG1->setGeometry(4, 5, 586 + wider, h - 45);
            btnScan->move(4, h - 34);
            lbl5->move(90, h - 27);
            cbb7->move(544 + wider, h - 31);
        } else if (Watched == pnl2) {
            btn3->move(368 + wider, 6);
            lbl15->move(439 + wider, 14);
            btnSettingsFile->move(530 + wider, 6);
        } else if (Watched == pnl1) {
            pnl4->move(pnl1->width() - pnl4->width(), 1);
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

void TWelkorZidavRS::changeEvent(QEvent* Event) {
    QMainWindow::changeEvent(Event);
    if (Event->type() == QEvent::PaletteChange && lbl5 != nullptr) {
        RefreshStatusColour(lbl5); // readable on the new background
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
    if (FTraceFileFailed || TraceFile->Good()) {
        return;
    }
    // Said once, at once: on standard error, in the debug window, and in a message that does
    // not hold up the exchange under way.
    FTraceFileFailed = true;
    const QString error = QString::fromLocal8Bit(TraceFile->Error().c_str());
    std::fprintf(stderr, "welkor-zidav-rs: --trace-file: %s; the trace ends there\n",
                 qUtf8Printable(error));
    if (fDebug != nullptr) {
        fDebug->Add(QStringLiteral("Trace file: ") + error);
    }
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                Text(kTraceFileFailed, FLang).arg(error), QMessageBox::Ok, this);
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
    if (pgc1->currentWidget() != FValues->ts5 && FContext.StationReady) {
        // A settings page: its block is read.
        FContext.SetStatus(ui::TMessage::ReadValues);
        if (FSession.Idle()) {
            SetLabelText(lbl12, BtnReadFunc());
        } else {
            enableTabs.Armed = false;
            FSession.RunWhenFree([this] {
                TEnableTabs again{pgc1};
                // The tab bar stayed disabled, so the page shown is still the one changed to.
                if (FContext.StationReady) {
                    SetLabelText(lbl12, BtnReadFunc());
                }
                btnReadWriteEnabled();
            });
            return;
        }
    }
    btnReadWriteEnabled();
}

void TWelkorZidavRS::ConnectHandlers() {
    // The link traces into the session trace, which the debug window shows and the trace file
    // keeps, and runs our pending events while it waits.
    FSession.SetTraceSink([this](const std::string& Line) {
        if (fDebug != nullptr) {
            fDebug->Add(QString::fromUtf8(Line.data(), static_cast<qsizetype>(Line.size())));
        }
        if (TraceFile != nullptr) {
            TraceFile->Add(Line);
            ShowTraceFileState();
        }
    });
    FSession.OnIdentity = [this](const wlink::TTraceIdentity& Identity) {
        // A saved trace is replayed as the station its header names: the header keeps the station
        // talked to last, also after the user chose another device of the maker and talked to it.
        // Before any station, the device talked to stands there.
        const auto isStation = [](const wlink::TTraceIdentity& Id) {
            return station::IsStationStrings(Id.Vendor, Id.Product);
        };
        if (fDebug != nullptr &&
            (isStation(Identity) || !fDebug->Identity || !isStation(*fDebug->Identity))) {
            fDebug->Identity = Identity;
        }
        if (TraceFile != nullptr) {
            TraceFile->SetIdentity(Identity);
            ShowTraceFileState();
        }
    };
    FSession.SetProcessEvents([] { QCoreApplication::processEvents(); });
    FSession.OnDevicesChanged = [this](const std::vector<const platform::TJvHidDevice*>& Before) {
        HidCtlDeviceChange(Before);
    };
    FSession.OnChosenGone = [this] { SelectedDeviceGone(); };

    // Program start and window: any mouse button, Enter or Space on the opener.
    pnl4->OnClick = [this] { pnl4MouseUp(); };

    // Discovery and start-up. Refresh talks to the station: it waits for a running exchange.
    connect(btnScan, &QPushButton::clicked, this,
            [this] { RunWhenDeviceFree([this] { btnScanClick(); }); });
    connect(SG1, &QTableWidget::currentCellChanged, this,
            [this](int Row, int Col, int PreviousRow, int PreviousColumn) {
                // (The scan moves the current cell with the signals blocked: every change that
                // arrives here is the user's, by mouse or by keyboard.)
                // Row 0 holds the titles: it is never selected, the selection stays where it was.
                if (Row == 0) {
                    const QSignalBlocker quiet(SG1);
                    if (PreviousRow > 0) {
                        SG1->setCurrentCell(PreviousRow, PreviousColumn);
                    } else {
                        SG1->setCurrentItem(nullptr);
                    }
                    return;
                }
                bool canSelect = true;
                SG1SelectCell(Col, Row, canSelect);
                // A move to another row by keyboard selects as a click does: the row's device is
                // tested and the status says what it is (a click's release tests it once more).
                if (Row != PreviousRow) {
                    SelWelHidTest(SRowNo);
                }
            });
    SG1->viewport()->installEventFilter(this); // mouse release: SG1MouseUp

    // Identity.
    connect(btnInfo, &QPushButton::clicked, this,
            [this] { RunWhenDeviceFree([this] { btnInfoClick(); }); });
    connect(btn3, &QPushButton::clicked, this,
            [this] { RunWhenDeviceFree([this] { btn3Click(); }); });

    // Settings editor.
    // A press while a Read or a Write runs is refused at once; one held back only behind another
    // exchange runs when the station is free.
    connect(btnRead, &QPushButton::clicked, this, [this] {
        if (btnReadRun || btnWriteRun) {
            return;
        }
        RunWhenDeviceFree([this] { btnReadClick(); });
    });
    // (The key releases of the seven checked edits arrive in eventFilter.)
    connect(btnWrite, &QPushButton::clicked, this, [this] { btnWriteClick(); });
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });
    connect(btn4, &QPushButton::clicked, this, [this] { btn4Click(); });

    // Live values. Nothing may leave an event handler; the trace keeps the reason.
    // Connected after the pages were added, so only later tab changes reach the handler; a
    // change of the page to the one already shown (Init's first tab) emits nothing.
    connect(pgc1, &QTabWidget::currentChanged, this,
            [this] { FContext.Guarded("pgc1Change", [this] { pgc1Change(); }); });
    // A poll asks the device the user selected; its outcome goes to the device status and to
    // the chart and the recording, which keep the polls going off the values page.
    FValues->Device = [this] { return SelectedDevice(); };
    FValues->OnPollEnd = [this](bool Answered, bool AnyValues) {
        ShowPollOutcome(Answered, AnyValues);
        FTrend->AfterPoll(FValues->Values());
    };
    FValues->Recording = [this] { return FTrend->Recording(); };
    FValues->OnValueClick = [this](int Channel, int Slot) { FTrend->ShowTrendOf(Channel, Slot); };

    // Languages. Only the user's choice switches; Init sets the item without this handler.
    connect(cbb7, &QComboBox::activated, this, [this] { cbb7Change(); });
}
