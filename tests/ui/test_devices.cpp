// SPDX-License-Identifier: MIT
// The device grid at the keyboard, and device changes followed without Refresh: unplug of the
// selected station, a station plugged in while none is selected, and which devices are opened.

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "StartupFixture.h"
#include "link/TraceFile.h"
#include "sim/ReplayStation.h"

namespace {

using namespace std::chrono_literals;

const QString kNotConnected = QStringLiteral("Welkor Zidav not connected!");

class Devices : public StartupFixture {
protected:
    // Shows the window and gives it the keyboard, as a user's click on it would.
    ui::TWelkorZidavRS& StartActive() {
        Start();
        Window->activateWindow();
        QApplication::setActiveWindow(Window.get());
        QCoreApplication::processEvents();
        return *Window;
    }

    // Presses Key with Modifiers in the widget that has the keyboard focus; returns the widget
    // that has it afterwards.
    QWidget* Press(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        QWidget* target = Window->focusWidget();
        EXPECT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, Key, Modifiers);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Key, Modifiers);
        QApplication::sendEvent(Window->focusWidget(), &release);
        return Window->focusWidget();
    }

    bool AnyTx() const {
        return std::any_of(TraceLines().begin(), TraceLines().end(),
                           [](const QString& L) { return L.startsWith("Tx:"); });
    }

    std::vector<QPushButton*> CommandButtons() const {
        ui::TWelkorZidavRS& w = *Window;
        return {Control<QPushButton>(w, "btnInfo"), Control<QPushButton>(w, "btn3"),
                Control<QPushButton>(w, "btn1"),    Control<QPushButton>(w, "btn2"),
                Control<QPushButton>(w, "btnRead"), Control<QPushButton>(w, "btnWrite")};
    }
};

// ---- the device grid at the keyboard ----------------------------------------------------------

// Tab, Shift+Tab, Ctrl+Tab and Ctrl+Shift+Tab each leave the grid at once, without moving its
// selection; going round the window with Tab meets the grid once.
TEST_F(Devices, TheGridIsOneTabStop) {
    BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
    AddStation();
    ui::TWelkorZidavRS& w = StartActive();
    ASSERT_EQ(w.Devices().SRowNo(), 2);
    const struct {
        int Key;
        Qt::KeyboardModifiers Modifiers;
    } leaves[] = {{Qt::Key_Tab, Qt::NoModifier},
                  {Qt::Key_Backtab, Qt::ShiftModifier},
                  {Qt::Key_Tab, Qt::ControlModifier},
                  {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier}};
    for (const auto& key : leaves) {
        Control<ui::TStringGrid>(w, "SG1")->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(w.focusWidget(), Control<ui::TStringGrid>(w, "SG1"));
        EXPECT_NE(Press(key.Key, key.Modifiers), Control<ui::TStringGrid>(w, "SG1"))
            << key.Key << " " << key.Modifiers;
        EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->currentRow(), 2);
        EXPECT_EQ(w.Devices().SRowNo(), 2);
        EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), "Welkor Zidav connected and selected");
    }

    // Round the window from Write: back at Write within the chain, the grid met once.
    Control<QPushButton>(w, "btnWrite")->setFocus(Qt::OtherFocusReason);
    int gridStops = 0;
    int presses = 0;
    for (QWidget* at = nullptr; at != Control<QPushButton>(w, "btnWrite") && presses < 60;
         ++presses) {
        at = Press(Qt::Key_Tab);
        gridStops += at == Control<ui::TStringGrid>(w, "SG1") ? 1 : 0;
    }
    EXPECT_LT(presses, 60) << "Tab never came back to Write";
    EXPECT_EQ(gridStops, 1);
    EXPECT_EQ(w.Devices().SRowNo(), 2);
}

// Taking the focus chooses no device: with no station found, nothing is selected or opened.
TEST_F(Devices, FocusAloneSelectsNothing) {
    sim::TSimDevice& programmer =
        BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
    ui::TWelkorZidavRS& w = StartActive();
    ASSERT_EQ(w.Devices().SRowNo(), -1);
    Control<QPushButton>(w, "btnScan")->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(Press(Qt::Key_Backtab, Qt::ShiftModifier), Control<ui::TStringGrid>(w, "SG1"));
    EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->currentRow(), -1);
    EXPECT_EQ(w.Devices().SRowNo(), -1);
    EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), kNotConnected);
    EXPECT_FALSE(programmer.Claimed());

    // A key moves the selection as a click would: the row's device is tested and opened.
    Press(Qt::Key_Down);
    EXPECT_EQ(w.Devices().SRowNo(), 1);
    EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(),
              "The selected device is not a Welkor Zidav station");
    EXPECT_TRUE(programmer.Claimed());
}

// Each key, from where the last one left the selection. Rows: 1 station, 2 keyboard (hidden),
// 3 programmer, 4 mouse (hidden). The keys reach rows 1 and 3 only, never the title row, and
// every change of row is tested and shown as a click's is.
TEST_F(Devices, ArrowKeysSelectAsAClickDoes) {
    sim::TSimStation& station = AddStation();
    sim::TSimDevice& keyboard = BusPtr->AddDevice(L"Logitech", L"Keyboard", L"", 0x046D, 0xC31C);
    sim::TSimDevice& programmer =
        BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
    sim::TSimDevice& mouse = BusPtr->AddDevice(L"PixArt", L"Mouse", L"", 0x093A, 0x2510);
    ui::TWelkorZidavRS& w = StartActive();
    ASSERT_EQ(w.Devices().SRowNo(), 1);
    Control<ui::TStringGrid>(w, "SG1")->setFocus(Qt::OtherFocusReason);

    const QString isFrom = "The selected device is from Korvant s.r.o.";
    const QString notAStation = "The selected device is not a Welkor Zidav station";
    const struct {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        int Row;
        QString Status;
    } steps[] = {
        {Qt::Key_Right, Qt::NoModifier, 1, "Welkor Zidav connected and selected"}, // same row
        {Qt::Key_Down, Qt::NoModifier, 3, notAStation},
        {Qt::Key_Down, Qt::NoModifier, 3, notAStation}, // the mouse's row is hidden
        {Qt::Key_Up, Qt::NoModifier, 1, isFrom},        // over the keyboard's
        {Qt::Key_Up, Qt::NoModifier, 1, isFrom},        // not into the titles
        {Qt::Key_PageDown, Qt::NoModifier, 3, notAStation},
        {Qt::Key_PageUp, Qt::NoModifier, 1, isFrom},
        {Qt::Key_End, Qt::ControlModifier, 3, notAStation},
        {Qt::Key_Home, Qt::ControlModifier, 1, isFrom},
        {Qt::Key_Tab, Qt::ControlModifier, 1, isFrom}, // leaves
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "key " << step.Key << " to row " << step.Row);
        Control<ui::TStringGrid>(w, "SG1")->setFocus(Qt::OtherFocusReason);
        Press(step.Key, step.Modifiers);
        EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->currentRow(), step.Row);
        EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->selectionModel()->selectedRows(),
                  QModelIndexList{Control<ui::TStringGrid>(w, "SG1")->model()->index(step.Row, 0)});
        EXPECT_EQ(w.Devices().SRowNo(), step.Row);
        EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), step.Status);
        EXPECT_EQ(TextColor(Control<QLabel>(w, "lbl5")),
                  step.Status == notAStation ? StatusRed() : StatusGreen());
    }

    // The command goes to the device that the status speaks of.
    Control<ui::TStringGrid>(w, "SG1")->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Down);
    ASSERT_EQ(Control<QLabel>(w, "lbl5")->text(), notAStation);
    station.ClearRequests();
    Control<QPushButton>(w, "btnInfo")->click();
    EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "Error reading info");
    EXPECT_EQ(programmer.WrittenReports().size(), 1u);
    EXPECT_TRUE(station.Requests().empty());
    for (const sim::TSimDevice* hidden : {&keyboard, &mouse}) {
        EXPECT_FALSE(hidden->Claimed());
        EXPECT_TRUE(hidden->WrittenReports().empty());
    }
}

// ---- device changes without Refresh -----------------------------------------------------------

// The selected station is unplugged, and the user presses Refresh or not: the status turns red at
// once, what was read from the station is greyed, its commands are refused with the not-connected
// message and reach no other device. Plugged back, it is found and read again by itself.
TEST_F(Devices, UnplugOfTheSelectedStation) {
    for (const bool refresh : {false, true}) {
        SCOPED_TRACE(refresh ? "with Refresh" : "without Refresh");
        NewBus();
        sim::TSimStation& station = AddStation();
        sim::TSimDevice& programmer =
            BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
        ui::TWelkorZidavRS& w = Start();
        ASSERT_EQ(Control<QLabel>(w, "lbl5")->text(), "Welkor Zidav connected and selected");
        ASSERT_EQ(Control<QLineEdit>(w, "edt1")->text(), "10");
        Debug->lst1->clear();

        BusPtr->Unplug(station);
        if (refresh) {
            Control<QPushButton>(w, "btnScan")->click();
            // The programmer alone, now in row 1.
            EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->rowCount(), 2);
        }
        EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), kNotConnected);
        EXPECT_EQ(TextColor(Control<QLabel>(w, "lbl5")), StatusRed());
        EXPECT_FALSE(w.Context().StationReady());
        EXPECT_FALSE(w.ValuesPage().NextPoll());
        for (QPushButton* b : CommandButtons()) {
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        }
        // Kept to be read, greyed as no longer current.
        EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "Welkor Zidav RS, fw 2.14");
        EXPECT_EQ(Control<QLabel>(w, "lbl15")->text(), "1234/567");
        EXPECT_EQ(Control<QLineEdit>(w, "edt1")->text(), "10");
        for (QWidget* shown : {static_cast<QWidget*>(Control<QLabel>(w, "lbl2")),
                               static_cast<QWidget*>(Control<QLabel>(w, "lbl15")),
                               static_cast<QWidget*>(Control<QLineEdit>(w, "edt1")),
                               static_cast<QWidget*>(Control<QComboBox>(w, "cbb4"))}) {
            EXPECT_FALSE(shown->isEnabled()) << shown->objectName().toStdString();
        }

        // Whatever still asks is refused, and says why.
        EXPECT_FALSE(w.Devices().BtnInfoFunc());
        EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), kNotConnected);
        EXPECT_TRUE(Control<QLabel>(w, "lbl2")->isEnabled());
        EXPECT_FALSE(w.Devices().BtnSNFunc());
        EXPECT_EQ(Control<QLabel>(w, "lbl15")->text(), kNotConnected);
        EXPECT_EQ(w.Settings().BtnReadFunc(), kNotConnected);
        w.Settings().btnWriteClick();
        EXPECT_EQ(Control<QLabel>(w, "lbl12")->text(), kNotConnected);
        w.Settings().btn4Click();
        EXPECT_EQ(Control<QLabel>(w, "lbl12")->text(), kNotConnected);
        EXPECT_FALSE(AnyTx());
        EXPECT_TRUE(programmer.WrittenReports().empty());
        EXPECT_FALSE(programmer.Claimed());

        // Back: found, selected and read as Refresh does, with nothing pressed.
        station.ClearRequests();
        BusPtr->Plug(station);
        EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), "Welkor Zidav connected and selected");
        EXPECT_EQ(TextColor(Control<QLabel>(w, "lbl5")), StatusGreen());
        EXPECT_EQ(Instructions(station), (std::vector<int>{0xF3, 0xF7, 0xFA}));
        EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "Welkor Zidav RS, fw 2.14");
        EXPECT_EQ(Control<QLabel>(w, "lbl15")->text(), "1234/567");
        EXPECT_EQ(Control<QLabel>(w, "lbl12")->text(), "OK");
        for (QWidget* shown : {static_cast<QWidget*>(Control<QLabel>(w, "lbl2")),
                               static_cast<QWidget*>(Control<QLabel>(w, "lbl15")),
                               static_cast<QWidget*>(Control<QLineEdit>(w, "edt1"))}) {
            EXPECT_TRUE(shown->isEnabled()) << shown->objectName().toStdString();
        }
        for (QPushButton* b : CommandButtons()) {
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        }
        EXPECT_TRUE(programmer.WrittenReports().empty());
    }
}

// What the device panel tells the other pages reaches a listener of a test as well as the
// window's own, in the order of the panel's steps: a second listener replaces none.
TEST_F(Devices, ThePanelTellsEveryListenerInTheOrderOfItsSteps) {
    sim::TSimStation& station = AddStation();
    ui::TWelkorZidavRS& w = Start();
    std::vector<QString> heard;
    ui::pages::TDevicePanel* panel = &w.Devices();
    QObject::connect(panel, &ui::pages::TDevicePanel::Scanned,
                     [&](bool Found) { heard.push_back(Found ? "scanned, found" : "scanned"); });
    QObject::connect(panel, &ui::pages::TDevicePanel::StationAnswered,
                     [&] { heard.push_back("answered"); });
    QObject::connect(panel, &ui::pages::TDevicePanel::SerialRead,
                     [&](const QString& Serial) { heard.push_back("serial " + Serial); });
    QObject::connect(panel, &ui::pages::TDevicePanel::StationGone,
                     [&] { heard.push_back("gone"); });
    Control<QLabel>(w, "lbl12")->clear();

    Control<QPushButton>(w, "btnScan")->click();
    EXPECT_EQ(heard,
              (std::vector<QString>{"scanned, found", "answered", "serial ", "serial 1234/567"}));
    EXPECT_EQ(Control<QLabel>(w, "lbl12")->text(), "OK"); // the window's listener read the page
    EXPECT_TRUE(w.ValuesPage().NextPoll());

    heard.clear();
    BusPtr->Unplug(station);
    EXPECT_EQ(heard, std::vector<QString>{"gone"});
    EXPECT_FALSE(w.ValuesPage().NextPoll()); // the window's listener stopped the polls
}

// Devices listed before the selected station go, and the list becomes shorter than the station's
// grid row: the station is still there, and its commands still reach it (and only it).
TEST_F(Devices, TheSelectedStationStaysUsableWhenOthersGo) {
    sim::TSimDevice& keyboard = BusPtr->AddDevice(L"Logitech", L"Keyboard", L"", 0x046D, 0xC31C);
    sim::TSimDevice& programmer =
        BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
    sim::TSimStation& station = AddStation();
    ui::TWelkorZidavRS& w = Start();
    ASSERT_EQ(w.Devices().SRowNo(), 3);
    BusPtr->Unplug(keyboard);
    BusPtr->Unplug(programmer);
    ASSERT_EQ(w.Session().Devices().size(), 1u);
    station.ClearRequests();
    Control<QLabel>(w, "lbl2")->setText("---");
    Control<QPushButton>(w, "btnInfo")->click();
    EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "Welkor Zidav RS, fw 2.14");
    EXPECT_EQ(Instructions(station), (std::vector<int>{0xF3}));
    EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), "Welkor Zidav connected and selected");
}

// The user chose the maker's other device, and that goes: the station's state is not touched;
// commands to the chosen device fail as an absent device's do, and reach no other device.
TEST_F(Devices, UnplugOfAChosenDeviceThatIsNoStation) {
    sim::TSimStation& station = AddStation();
    sim::TSimDevice& programmer =
        BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
    ui::TWelkorZidavRS& w = Start();
    ClickRow(2);
    ASSERT_EQ(Control<QLabel>(w, "lbl5")->text(),
              "The selected device is not a Welkor Zidav station");
    station.ClearRequests();
    BusPtr->Unplug(programmer);
    EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(),
              "The selected device is not a Welkor Zidav station");
    EXPECT_TRUE(Control<QLabel>(w, "lbl2")->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(w, "btnInfo")->isEnabled());
    Control<QPushButton>(w, "btnInfo")->click();
    EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "Error reading info");
    EXPECT_TRUE(station.Requests().empty());
}

// A click on the row of a device that went says what the row shows it was: a station not
// connected, the maker's programmer no station. By the strings the row was filled from: what
// the cells hold now (edited, cut or translated for the screen) takes no part.
TEST_F(Devices, AClickOnTheRowOfADeviceThatWentSaysWhatItWas) {
    const struct {
        int Row;
        QString Status;
    } cases[] = {
        {1, kNotConnected},
        {2, "The selected device is not a Welkor Zidav station"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        NewBus();
        sim::TSimStation& station = AddStation();
        sim::TSimDevice& programmer =
            BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
        ui::TWelkorZidavRS& w = Start();
        BusPtr->Unplug(c.Row == 1 ? static_cast<sim::TSimDevice&>(station) : programmer);
        QTableWidget* grid = Control<ui::TStringGrid>(w, "SG1");
        for (int column : {0, 1}) {
            grid->item(c.Row, column)->setText("?");
        }
        ClickRow(c.Row);
        EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), c.Status);
        EXPECT_EQ(TextColor(Control<QLabel>(w, "lbl5")), StatusRed());
    }
}

// The station is unplugged while a command waits for its reply: the command ends as a failure,
// never as "OK", and the window shows the station as gone.
TEST_F(Devices, UnplugWhileACommandWaits) {
    const struct {
        const char* Name;
        int Inst;
        void (*Act)(ui::TWelkorZidavRS&);
        QLabel* (*Label)(ui::TWelkorZidavRS&);
        const char* Shown;
    } cases[] = {
        {"Read", 0xF7, [](ui::TWelkorZidavRS& W) { Control<QPushButton>(W, "btnRead")->click(); },
         [](ui::TWelkorZidavRS& W) { return Control<QLabel>(W, "lbl12"); },
         "Error reading from device"},
        {"Write", 0xE7, [](ui::TWelkorZidavRS& W) { Control<QPushButton>(W, "btnWrite")->click(); },
         [](ui::TWelkorZidavRS& W) { return Control<QLabel>(W, "lbl12"); },
         "Error writing to device"},
        {"Info", 0xF3, [](ui::TWelkorZidavRS& W) { Control<QPushButton>(W, "btnInfo")->click(); },
         [](ui::TWelkorZidavRS& W) { return Control<QLabel>(W, "lbl2"); }, "Error reading info"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        NewBus();
        sim::TSimStation& station = AddStation();
        ui::TWelkorZidavRS& w = Start();
        // The notice comes through the event loop, while the exchange waits.
        station.ReplyOverride =
            [&,
             c](const wlink::TQueltoFormat97& Request) -> std::optional<sim::TSimStation::TReply> {
            if (Request.INST_ACK == c.Inst) {
                QTimer::singleShot(0, [this, &station] { BusPtr->Unplug(station); });
            }
            return std::nullopt;
        };
        // After the start-up nothing holds the station: the press runs at once, and its request
        // is the one the station gets. (Either failing says which half of the case went wrong.)
        ASSERT_TRUE(w.Session().Idle())
            << "held back " << w.Session().HeldBack() << ", polling " << w.Session().Polling();
        station.ClearRequests();
        c.Act(w);
        EXPECT_EQ(Instructions(station), (std::vector<int>{c.Inst}));
        EXPECT_FALSE(station.Plugged());
        EXPECT_EQ(c.Label(w)->text(), c.Shown);
        EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), kNotConnected);
        EXPECT_FALSE(Control<QPushButton>(w, "btnRead")->isEnabled());
    }
}

// Polling stops when the station goes, the values shown are emptied, and it starts again once
// the station is back.
TEST_F(Devices, PollingStopsWithTheStationAndResumesWithIt) {
    sim::TSimStation& station = AddStation();
    ui::TWelkorZidavRS& w = Start();
    Control<QTabWidget>(w, "pgc1")->setCurrentIndex(4);
    QCoreApplication::processEvents();
    Clock.Advance(300ms);
    w.ValuesPage().tmr1Timer();
    ASSERT_NE(w.ValuesPage().Values()[0][0].Typ, 0);

    BusPtr->Unplug(station);
    EXPECT_EQ(w.ValuesPage().Values()[0][0].Typ, 0);
    EXPECT_EQ(w.ValuesPage().Values()[0][0].ValASCII, "    - X - ");
    Debug->lst1->clear();
    for (int i = 0; i < 40; ++i) {
        Clock.Advance(300ms);
        w.ValuesPage().tmr1Timer();
    }
    EXPECT_FALSE(AnyTx());

    station.ClearRequests();
    BusPtr->Plug(station);
    Clock.Advance(1100ms);
    w.ValuesPage().tmr1Timer();
    EXPECT_EQ(Instructions(station), (std::vector<int>{0xF3, 0xFA, 0x58, 0x58, 0x58}));
    EXPECT_NE(w.ValuesPage().Values()[0][0].Typ, 0);
}

// A poll that gets no values from any channel shows in the device status, in red and in the
// language in force; the next poll with values brings back the station's state in green.
TEST_F(Devices, AWholePollWithoutValuesShowsInTheDeviceStatus) {
    const QString noAnswer = "Welkor Zidav does not answer";
    const QString noValues = "Welkor Zidav sends no values";
    const struct {
        const char* What;
        sim::TFault Fault;
        bool RowClicked; // the user clicked the station's row: its state is message 9
        QString English;
        QString Czech;
    } cases[] = {
        {"no reply", sim::TFault::NoReply, false, noAnswer,
         QString::fromUtf16(u"Welkor Zidav neodpovídá")},
        {"late reply", sim::TFault::LateReply, true, noAnswer,
         QString::fromUtf16(u"Welkor Zidav neodpovídá")},
        {"error acknowledge", sim::TFault::ErrorAck, false, noValues,
         QString::fromUtf16(u"Welkor Zidav neposílá hodnoty")},
        {"wrong length", sim::TFault::WrongLength, true, noValues,
         QString::fromUtf16(u"Welkor Zidav neposílá hodnoty")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        NewBus();
        sim::TSimStation& station = AddStation();
        ui::TWelkorZidavRS& w = Start();
        if (c.RowClicked) {
            ClickRow(1);
        }
        const QString good = c.RowClicked ? "The selected device is from Korvant s.r.o."
                                          : "Welkor Zidav connected and selected";
        ASSERT_EQ(Control<QLabel>(w, "lbl5")->text(), good);
        Control<QTabWidget>(w, "pgc1")->setCurrentIndex(4);
        QCoreApplication::processEvents();
        Clock.Advance(300ms);
        w.ValuesPage().tmr1Timer();
        ASSERT_NE(w.ValuesPage().Values()[0][0].Typ, 0);
        EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), good);

        station.Faults().Active = {c.Fault};
        for (int poll = 0; poll < 2; ++poll) {
            Clock.Advance(5000ms);
            w.ValuesPage().tmr1Timer();
            EXPECT_EQ(w.ValuesPage().Values()[0][0].Typ, 0);
            EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), c.English);
            EXPECT_EQ(TextColor(Control<QLabel>(w, "lbl5")), StatusRed());
        }
        Control<QComboBox>(w, "cbb7")->setCurrentIndex(1);
        w.cbb7Change();
        EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), c.Czech);
        Control<QComboBox>(w, "cbb7")->setCurrentIndex(0);
        w.cbb7Change();

        station.Faults().Active.clear();
        Clock.Advance(5000ms);
        w.ValuesPage().tmr1Timer();
        ASSERT_NE(w.ValuesPage().Values()[0][0].Typ, 0);
        EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), good);
        EXPECT_EQ(TextColor(Control<QLabel>(w, "lbl5")), StatusGreen());
    }

    // Polls of the maker's other device, which the user chose, fail too: its state stays.
    NewBus();
    AddStation();
    BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
    ui::TWelkorZidavRS& w = Start();
    Control<QTabWidget>(w, "pgc1")->setCurrentIndex(4);
    QCoreApplication::processEvents();
    ClickRow(2);
    Clock.Advance(5300ms);
    w.ValuesPage().tmr1Timer();
    EXPECT_EQ(w.ValuesPage().Values()[0][0].Typ, 0);
    EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(),
              "The selected device is not a Welkor Zidav station");
}

// A station plugged in while no device is selected is found and read by itself; not while the
// user has a device selected, and not for a device that is no station.
TEST_F(Devices, PlugInWhileNothingIsSelected) {
    enum class Before { Nothing, Programmer, ProgrammerChosen };
    const struct {
        const char* Name;
        Before Bus;
        bool Station; // a station is plugged in, else a keyboard
        bool Scans;
    } cases[] = {
        {"empty bus", Before::Nothing, true, true},
        {"the maker's other device, not selected", Before::Programmer, true, true},
        {"the user chose the other device", Before::ProgrammerChosen, true, false},
        {"a keyboard", Before::Programmer, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        NewBus();
        if (c.Bus != Before::Nothing) {
            BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
        }
        sim::TSimDevice& arriving =
            c.Station ? static_cast<sim::TSimDevice&>(AddStation())
                      : BusPtr->AddDevice(L"Logitech", L"Keyboard", L"", 0x046D, 0xC31C);
        arriving.SetPlugged(false);
        ui::TWelkorZidavRS& w = Start();
        ASSERT_EQ(Control<QLabel>(w, "lbl5")->text(), kNotConnected);
        if (c.Bus == Before::ProgrammerChosen) {
            ClickRow(1);
            ASSERT_EQ(w.Devices().SRowNo(), 1);
        }
        const QString status = Control<QLabel>(w, "lbl5")->text();
        Debug->lst1->clear();

        BusPtr->Plug(arriving);
        if (c.Scans) {
            EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), "Welkor Zidav connected and selected");
            EXPECT_EQ(w.Devices().SRowNo(), Control<ui::TStringGrid>(w, "SG1")->rowCount() - 1);
            EXPECT_EQ(Instructions(static_cast<sim::TSimStation&>(arriving)),
                      (std::vector<int>{0xF3, 0xF7, 0xFA}));
            EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "Welkor Zidav RS, fw 2.14");
            EXPECT_TRUE(Control<QPushButton>(w, "btnRead")->isEnabled());
            EXPECT_TRUE(w.ValuesPage().NextPoll());
        } else {
            EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), status);
            EXPECT_FALSE(AnyTx());
            EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "---");
        }
    }
}

// Listing, Refresh and device changes open no device; only the station, and a device the user
// selects, are opened and locked.
TEST_F(Devices, ANonStationDeviceIsNeverOpened) {
    sim::TSimDevice& keyboard = BusPtr->AddDevice(L"Logitech", L"Keyboard", L"", 0x046D, 0xC31C);
    sim::TSimStation& station = AddStation();
    sim::TSimDevice& programmer =
        BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
    sim::TSimDevice& mouse = BusPtr->AddDevice(L"PixArt", L"Mouse", L"", 0x093A, 0x2510);
    sim::TSimDevice& pad = BusPtr->AddDevice(L"Acme", L"Pad", L"", 0x1111, 0x3333);
    pad.SetPlugged(false);
    ui::TWelkorZidavRS& w = Start();
    EXPECT_TRUE(station.Claimed());

    Control<QPushButton>(w, "btnScan")->click();
    BusPtr->Plug(pad);
    BusPtr->Unplug(station);
    BusPtr->Plug(station);
    EXPECT_TRUE(station.Claimed()); // back as a new arrival, opened again
    for (const sim::TSimDevice* other : {&keyboard, &programmer, &mouse, &pad}) {
        EXPECT_FALSE(other->Claimed())
            << QString::fromStdWString(other->ProductName()).toStdString();
        EXPECT_TRUE(other->WrittenReports().empty());
    }

    ClickRow(3); // the programmer, chosen by the user
    EXPECT_TRUE(programmer.Claimed());
    EXPECT_FALSE(keyboard.Claimed());
    EXPECT_FALSE(mouse.Claimed());
}

// The user chose the maker's programmer and pressed Read, then saved the trace: its header still
// names the station, and the saved file stands the station up again.
TEST_F(Devices, ASavedTraceNamesTheStationAfterAnotherDeviceWasUsed) {
    AddStation(L"WZ-0042");
    sim::TSimDevice& programmer =
        BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
    ui::TWelkorZidavRS& w = Start();
    ClickRow(2);
    Control<QPushButton>(w, "btnRead")->click();
    ASSERT_EQ(Control<QLabel>(w, "lbl12")->text(), "Error reading from device");
    ASSERT_FALSE(programmer.WrittenReports().empty()); // the header's device was talked to last

    QTemporaryDir dir;
    const QString path = dir.filePath("session.trace");
    QString saveError;
    ASSERT_TRUE(Debug->SaveTrace(path, saveError)) << saveError.toStdString();
    std::string error;
    const auto trace = wlink::ReadTraceFile(path.toStdString(), error);
    ASSERT_TRUE(trace) << error;
    ASSERT_TRUE(trace->Identity);
    EXPECT_EQ(trace->Identity->Product, L"Welkor Zidav RS");
    EXPECT_EQ(trace->Identity->Serial, L"WZ-0042");

    // Replayed, the window finds the station and reads what the session read.
    const auto script = sim::ReplayScriptOf(*trace, error);
    ASSERT_TRUE(script) << error;
    const QString serial = Control<QLabel>(w, "lbl15")->text();
    Window.reset();
    Bus = sim::MakeReplayBus(Clock, std::make_shared<const sim::TReplayScript>(*script),
                             [](const std::string&) {});
    BusPtr = Bus.get();
    ui::TWelkorZidavRS& replayed = Start();
    EXPECT_TRUE(replayed.Context().StationReady());
    EXPECT_EQ(Control<QLabel>(replayed, "lbl5")->text(), "Welkor Zidav connected and selected");
    EXPECT_EQ(Control<QLabel>(replayed, "lbl15")->text(), serial);
}

} // namespace
