// SPDX-License-Identifier: MIT
// Start-up, the device grid, the selection, Refresh, and the station's info and serial number,
// driven through the real window against the simulated bus.

#include <QPushButton>
#include <QTableWidget>

#include "StartupFixture.h"
#include "app/Startup.h"
#include "ui/UiText.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <optional>
#include <system_error>

#include "link/TraceFile.h"
#include "tests/common/FullDisk.h"

namespace {

using Startup = StartupFixture;

TEST_F(Startup, StationIsFoundSelectedAndRead) {
    sim::TSimStation& station = AddStation(L"WZ-0042");
    station.SetBlock(0, Bytes({0x0C, 0x07, 0x01, 0x02, 0x14, 0x08}));
    const auto before = Clock.Now();
    ui::TWelkorZidavRS& w = Start();

    EXPECT_EQ(w.windowTitle(), "Welkor Zidav RS configurator v.21.3.3.2");
    EXPECT_EQ(Control<QTabWidget>(w, "pgc1")->currentIndex(), 0);
    EXPECT_EQ(Control<QComboBox>(w, "cbb7")->currentIndex(), 0);
    EXPECT_EQ(ui::PlainCaption(Control<QPushButton>(w, "btnScan")->text()), "Refresh");
    ASSERT_EQ(Control<ui::TStringGrid>(w, "SG1")->rowCount(), 2);
    EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->item(0, 0)->text(), "Vendor Name");
    EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->item(1, 0)->text(), "Korvant s.r.o.");
    EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->item(1, 1)->text(), "Welkor Zidav RS");
    EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->item(1, 2)->text(), "16D0/0E57");
    EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->item(1, 3)->text(), "WZ-0042");
    EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->currentRow(), 1);
    EXPECT_EQ(w.Devices().SRowNo(), 1);
    EXPECT_TRUE(w.Context().StationReady());
    EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), "Welkor Zidav connected and selected");
    EXPECT_EQ(TextColor(Control<QLabel>(w, "lbl5")), StatusGreen());
    EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "Welkor Zidav RS, fw 2.14");
    EXPECT_EQ(Control<QLabel>(w, "lbl15")->text(), "1234/567");
    EXPECT_EQ(Control<QLabel>(w, "lbl12")->text(), "OK");
    EXPECT_EQ(Control<QLineEdit>(w, "edt1")->text(), "12");
    EXPECT_EQ(Control<QComboBox>(w, "cbb1")->currentIndex(), 7);
    EXPECT_EQ(Control<QComboBox>(w, "cbb2")->currentIndex(), 1);
    EXPECT_EQ(Control<QComboBox>(w, "cbb3")->currentIndex(), 1);
    EXPECT_EQ(Control<QLineEdit>(w, "edt5")->text(), "20");
    EXPECT_EQ(Control<QLineEdit>(w, "edt6")->text(), "8");
    for (QPushButton* b :
         {Control<QPushButton>(w, "btnInfo"), Control<QPushButton>(w, "btn3"),
          Control<QPushButton>(w, "btn1"), Control<QPushButton>(w, "btn2"),
          Control<QPushButton>(w, "btnRead"), Control<QPushButton>(w, "btnWrite")}) {
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    }
    // Info, the block of the Communication page, then the serial number.
    EXPECT_EQ(Instructions(station), (std::vector<int>{0xF3, 0xF7, 0xFA}));
    // The first poll is due one second after the settings were read (three 600 ms exchanges
    // from the start; the serial number came after the settings).
    const auto readAt = Clock.Now() - std::chrono::milliseconds(600);
    ASSERT_TRUE(w.ValuesPage().NextPoll());
    EXPECT_EQ(*w.ValuesPage().NextPoll(), readAt + std::chrono::milliseconds(1000));
    EXPECT_EQ(Clock.Now() - before, std::chrono::milliseconds(1800));
    EXPECT_TRUE(MessageBoxes().empty());
}

// The link's lines carry the system's reasons for failures, in UTF-8.
TEST_F(Startup, LinkTraceLinesAreShownAsUtf8) {
    ui::TWelkorZidavRS& w = Start();
    w.Session().Trace(std::string("Write failed: /dev/hidraw3: P\xc5\x99\xc3\xadstup odep\xc5\x99"
                                  "en"));
    EXPECT_EQ(TraceLines().last(),
              QString::fromUtf8(u8"Write failed: /dev/hidraw3: Přístup odepřen"));
}

TEST_F(Startup, NoDeviceAtAll) {
    ui::TWelkorZidavRS& w = Start();
    EXPECT_EQ(Control<QTabWidget>(w, "pgc1")->currentIndex(), 0);
    EXPECT_EQ(ui::PlainCaption(Control<QPushButton>(w, "btnRead")->text()), "Read");
    EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->rowCount(), 1);
    EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), "Welkor Zidav not connected!");
    EXPECT_EQ(TextColor(Control<QLabel>(w, "lbl5")), StatusRed());
    for (QPushButton* b :
         {Control<QPushButton>(w, "btnInfo"), Control<QPushButton>(w, "btn3"),
          Control<QPushButton>(w, "btn1"), Control<QPushButton>(w, "btn2"),
          Control<QPushButton>(w, "btnRead"), Control<QPushButton>(w, "btnWrite")}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }
    EXPECT_FALSE(w.Context().StationReady());
    EXPECT_EQ(w.Devices().SRowNo(), -1);
    EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "---");
    EXPECT_EQ(Control<QLabel>(w, "lbl15")->text(), "---");
    EXPECT_FALSE(w.ValuesPage().NextPoll());
    EXPECT_TRUE(TraceLines().isEmpty()); // nothing was sent
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(Startup, SilentStationShowsBothErrorsAndNoSettings) {
    sim::TSimStation& station = AddStation();
    station.Faults().Active = {sim::TFault::NoReply};
    ui::TWelkorZidavRS& w = Start();
    EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), "Welkor Zidav connected and selected");
    EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "Error reading info");
    EXPECT_EQ(Control<QLabel>(w, "lbl15")->text(), "Error reading S/N");
    EXPECT_EQ(Control<QLineEdit>(w, "edt1")->text(), "---");
    EXPECT_EQ(Control<QLineEdit>(w, "edt5")->text(), "---");
    EXPECT_EQ(Instructions(station), (std::vector<int>{0xF3, 0xFA}));
    EXPECT_FALSE(w.ValuesPage().NextPoll());
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(Startup, StatusColoursAreTheColoursDrawn) {
    ui::TWelkorZidavRS& w = Start();
    EXPECT_GT(DrawnPixels(Control<QLabel>(w, "lbl5"), StatusRed()), 20);
    NewBus();
    AddStation();
    Start();
    EXPECT_GT(DrawnPixels(Control<QLabel>(*Window, "lbl5"), StatusGreen()), 20);
    EXPECT_EQ(DrawnPixels(Control<QLabel>(*Window, "lbl5"), StatusRed()), 0);
}

TEST_F(Startup, OfTwoStationsTheLaterOneIsSelected) {
    sim::TSimStation& first = AddStation(L"WZ-A");
    BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
    sim::TSimStation& second = AddStation(L"WZ-B");
    second.InfoText = "second";
    ui::TWelkorZidavRS& w = Start();
    EXPECT_EQ(w.Devices().SRowNo(), 3);
    EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->currentRow(), 3);
    EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "second");
    EXPECT_TRUE(first.Requests().empty());
    EXPECT_EQ(Instructions(second), (std::vector<int>{0xF3, 0xF7, 0xFA}));
}

// One device alone on the bus: is it the station, is its row shown, what does the grid say.
TEST_F(Startup, StationTestAndRowHiding) {
    struct Case {
        std::wstring Vendor, Product;
        std::uint16_t Vid, Pid;
        bool Station, Shown;
        const char* Ids;
    };
    const Case cases[] = {
        {L"korvant s.r.o.", L"Welkor Zidav RS", 0x16D0, 0x0E57, true, true, "16D0/0E57"},
        {L"Korvant s.r.o.", L"Zidav station Welkor", 0x1234, 0x00AB, true, true, "1234/00AB"},
        {L"KORVANT", L"welkorzidav", 0x00AB, 0x0001, true, true, "00AB/0001"},
        {L"Korvant s.r.o.", L"Welkor RS", 0x16D0, 0x0E58, false, true, "16D0/0E58"},
        {L"Acme", L"Welkor Zidav", 0x046D, 0xC31C, false, false, "046D/C31C"},
        {L"", L"", 0x0001, 0x0002, false, false, "0001/0002"},
        // Only a..z are upper-cased: the dotless i does not become I.
        {L"Korvant", L"Welkor Z\u0131dav", 0x16D0, 0x0E57, false, true, "16D0/0E57"},
        {L"Korvant", L"Welkor Zidav", 0xFFFF, 0xFFFF, true, true, "FFFF/FFFF"},
    };
    for (const Case& c : cases) {
        NewBus();
        BusPtr->AddDevice(c.Vendor, c.Product, L"S-1", c.Vid, c.Pid);
        ui::TWelkorZidavRS& w = Start();
        const std::string what =
            QString::fromStdWString(c.Vendor + L" / " + c.Product).toStdString();
        ASSERT_EQ(Control<ui::TStringGrid>(w, "SG1")->rowCount(), 2) << what;
        EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->item(1, 0)->text().toStdWString(), c.Vendor)
            << what;
        EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->item(1, 1)->text().toStdWString(), c.Product)
            << what;
        EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->item(1, 2)->text(), c.Ids) << what;
        EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->item(1, 3)->text(), "S-1") << what;
        EXPECT_EQ(w.Context().StationReady(), c.Station) << what;
        EXPECT_EQ(w.Devices().SRowNo(), c.Station ? 1 : -1) << what;
        EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->rowHeight(1) > 0, c.Shown) << what;
        EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(),
                  c.Station ? "Welkor Zidav connected and selected" : "Welkor Zidav not connected!")
            << what;
        EXPECT_EQ(TextColor(Control<QLabel>(w, "lbl5")), c.Station ? StatusGreen() : StatusRed())
            << what;
        EXPECT_EQ(Control<QPushButton>(w, "btnInfo")->isEnabled(), c.Station) << what;
        const auto* device = BusPtr->Devices().front();
        // A plain device never answers, so the station's three commands are all it can see.
        EXPECT_EQ(device->WrittenReports().empty(), !c.Station) << what;
    }
}

TEST_F(Startup, ClickingRowsTestsTheRowsDeviceAndKeepsTheSelection) {
    sim::TSimStation& station = AddStation();
    sim::TSimDevice& programmer =
        BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
    BusPtr->AddDevice(L"Acme", L"Mouse", L"", 0x1111, 0x2222);
    ui::TWelkorZidavRS& w = Start();
    ASSERT_EQ(w.Devices().SRowNo(), 1);
    EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->rowHeight(3), 0);

    ClickRow(2);
    EXPECT_EQ(w.Devices().SRowNo(), 2);
    EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(),
              "The selected device is not a Welkor Zidav station");
    EXPECT_EQ(TextColor(Control<QLabel>(w, "lbl5")), StatusRed());
    for (QPushButton* b :
         {Control<QPushButton>(w, "btnInfo"), Control<QPushButton>(w, "btn3"),
          Control<QPushButton>(w, "btn1"), Control<QPushButton>(w, "btn2"),
          Control<QPushButton>(w, "btnRead"), Control<QPushButton>(w, "btnWrite")}) {
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    }
    // The next command goes to the device the user chose, not to the station.
    station.ClearRequests();
    Control<QPushButton>(w, "btnInfo")->click();
    EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "Error reading info");
    EXPECT_EQ(programmer.WrittenReports().size(), 1u);
    EXPECT_TRUE(station.Requests().empty());

    // Any mouse button selects and tests.
    ClickRow(1, Qt::RightButton);
    EXPECT_EQ(w.Devices().SRowNo(), 1);
    EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), "The selected device is from Korvant s.r.o.");
    EXPECT_EQ(TextColor(Control<QLabel>(w, "lbl5")), StatusGreen());
    Control<QPushButton>(w, "btn3")->click();
    EXPECT_EQ(Control<QLabel>(w, "lbl15")->text(), "1234/567");
    EXPECT_EQ(Instructions(station), (std::vector<int>{0xFA}));

    // The title row is no device: a click on it, or the Up key from the first row, keeps the
    // selection; the release tests the row that stays selected.
    ClickRow(2);
    ClickRow(0);
    EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->currentRow(), 2);
    EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->selectionModel()->selectedRows(),
              QModelIndexList{Control<ui::TStringGrid>(w, "SG1")->model()->index(2, 0)});
    EXPECT_EQ(w.Devices().SRowNo(), 2);
    EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(),
              "The selected device is not a Welkor Zidav station");
    ClickRow(1);
    KeyClick(Control<ui::TStringGrid>(w, "SG1"), Qt::Key_Up);
    EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->currentRow(), 1);
    EXPECT_EQ(w.Devices().SRowNo(), 1);
    EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), "The selected device is from Korvant s.r.o.");
}

TEST_F(Startup, DeviceChangesLeaveTheGridAndReachOnlyTheSelectedDevice) {
    sim::TSimDevice& other = BusPtr->AddDevice(L"Acme", L"Keyboard", L"", 0x1111, 0x2222);
    sim::TSimStation& station = AddStation();
    sim::TSimDevice& programmer =
        BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
    sim::TSimDevice& pad = BusPtr->AddDevice(L"Acme", L"Pad", L"", 0x1111, 0x3333);
    ui::TWelkorZidavRS& w = Start();
    ASSERT_EQ(w.Devices().SRowNo(), 2);
    station.ClearRequests();

    // The list shrinks; the programmer now stands where the station stood.
    BusPtr->Unplug(other);
    EXPECT_EQ(w.Session().Devices().size(), 3u);
    EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->rowCount(), 5); // the grid keeps the last scan
    EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), "Welkor Zidav connected and selected");
    Control<QPushButton>(w, "btnInfo")->click();
    EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "Welkor Zidav RS, fw 2.14");
    EXPECT_EQ(Instructions(station), (std::vector<int>{0xF3}));
    EXPECT_TRUE(programmer.WrittenReports().empty());

    // The selected station goes: it is absent, its commands are refused, and none reaches the
    // device that now stands at its row's place in the list.
    BusPtr->Unplug(station);
    ASSERT_EQ(w.Session().Devices().size(), 2u);
    EXPECT_EQ(w.Session().Devices()[1]->GetCore(), &pad);
    EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), "Welkor Zidav not connected!");
    EXPECT_FALSE(Control<QPushButton>(w, "btn3")->isEnabled());
    EXPECT_FALSE(w.Devices().BtnSNFunc());
    EXPECT_EQ(Control<QLabel>(w, "lbl15")->text(), "Welkor Zidav not connected!");
    EXPECT_EQ(w.Settings().BtnReadFunc(), "Welkor Zidav not connected!");
    EXPECT_TRUE(programmer.WrittenReports().empty());
    EXPECT_TRUE(pad.WrittenReports().empty());
    EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->rowCount(), 5);
    EXPECT_EQ(w.Devices().SRowNo(), 2);
}

// A Refresh that finds no station refills the grid; when the selected row then shows another
// device than the one chosen, the commands go to none, and never to the device that moved away.
TEST_F(Startup, ARefreshThatMovesTheChosenDeviceFromItsRowSendsItNothing) {
    sim::TSimDevice& first =
        BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P1", 0x16D0, 0x0E58);
    sim::TSimDevice& second =
        BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P2", 0x16D0, 0x0E58);
    ui::TWelkorZidavRS& w = Start();
    ClickRow(2);
    ASSERT_TRUE(w.Session().Chosen());
    ASSERT_EQ(w.Session().Chosen()->GetCore(), &second);
    BusPtr->Unplug(first); // the chosen one moves up to row 1 of the next scan
    Control<QPushButton>(w, "btnScan")->click();
    EXPECT_EQ(w.Devices().SRowNo(), 2);
    EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->item(1, 3)->text(), "P2");
    EXPECT_EQ(w.Session().Chosen(), nullptr);
    const std::size_t sent = second.WrittenReports().size();
    EXPECT_FALSE(w.Devices().BtnInfoFunc());
    EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "Error reading info");
    EXPECT_EQ(second.WrittenReports().size(), sent);

    // Chosen again in its new row, it is asked.
    bool canSelect = false;
    w.Devices().SG1SelectCell(0, 1, canSelect);
    EXPECT_EQ(w.Devices().SRowNo(), 1);
    ASSERT_TRUE(w.Session().Chosen());
    EXPECT_EQ(w.Session().Chosen()->GetCore(), &second);
    w.Devices().BtnInfoFunc();
    EXPECT_GT(second.WrittenReports().size(), sent);
}

TEST_F(Startup, RefreshAfterUnplugKeepsTheIdentityLabelsAndTheRow) {
    sim::TSimStation& station = AddStation();
    BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
    ui::TWelkorZidavRS& w = Start();
    ASSERT_EQ(w.Devices().SRowNo(), 1);
    BusPtr->Unplug(station);
    Control<QPushButton>(w, "btnScan")->click();
    EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), "Welkor Zidav not connected!");
    EXPECT_EQ(TextColor(Control<QLabel>(w, "lbl5")), StatusRed());
    EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->rowCount(), 2);
    EXPECT_EQ(Control<ui::TStringGrid>(w, "SG1")->item(1, 1)->text(), "Welkor RS programmer");
    EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "Welkor Zidav RS, fw 2.14");
    EXPECT_EQ(Control<QLabel>(w, "lbl15")->text(), "1234/567");
    EXPECT_EQ(w.Devices().SRowNo(),
              1); // kept, but it names another device now: nothing is sent to it
    EXPECT_FALSE(w.Context().StationReady());
    EXPECT_FALSE(Control<QPushButton>(w, "btnRead")->isEnabled());
    EXPECT_EQ(w.Session().Chosen(), nullptr);
    EXPECT_TRUE(BusPtr->Devices()[1]->WrittenReports().empty());

    // Plugged back, Refresh finds and reads it again.
    BusPtr->Plug(station);
    station.ClearRequests();
    Control<QPushButton>(w, "btnScan")->click();
    EXPECT_EQ(Control<QLabel>(w, "lbl5")->text(), "Welkor Zidav connected and selected");
    EXPECT_EQ(Instructions(station), (std::vector<int>{0xF3, 0xF7, 0xFA}));
}

TEST_F(Startup, RefreshReadsTheBlockOfThePageInFront) {
    sim::TSimStation& station = AddStation();
    ui::TWelkorZidavRS& w = Start();
    Control<QTabWidget>(w, "pgc1")->setCurrentIndex(2);
    QCoreApplication::processEvents();
    station.ClearRequests();
    Control<QPushButton>(w, "btnScan")->click();
    ASSERT_EQ(Instructions(station), (std::vector<int>{0xF3, 0x30, 0xFA}));
    EXPECT_EQ(station.DecodedRequests()[1].DATA, "\x02");
    EXPECT_EQ(Control<QLabel>(w, "lbl12")->text(), "OK");
    EXPECT_EQ(Control<QLineEdit>(w, "edt9")->text(), "Barometer");
}

TEST_F(Startup, RefreshOnTheValuesPageReadsNoBlock) {
    sim::TSimStation& station = AddStation();
    ui::TWelkorZidavRS& w = Start();
    Control<QTabWidget>(w, "pgc1")->setCurrentIndex(4);
    QCoreApplication::processEvents();
    station.ClearRequests();
    Control<QPushButton>(w, "btnScan")->click();
    EXPECT_EQ(Instructions(station), (std::vector<int>{0xF3, 0xFA}));
    EXPECT_EQ(Control<QLabel>(w, "lbl12")->text(), "");
    EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "Welkor Zidav RS, fw 2.14");
}

TEST_F(Startup, InfoFailureSkipsTheSettingsButNotTheSerialNumber) {
    sim::TSimStation& station = AddStation();
    // The station keeps silent on the info request only.
    station.ReplyOverride =
        [&station](
            const wlink::TQueltoFormat97& Request) -> std::optional<sim::TSimStation::TReply> {
        station.Faults().Active.clear();
        if (Request.INST_ACK == 0xF3) {
            station.Faults().Active = {sim::TFault::NoReply};
        }
        return std::nullopt;
    };
    ui::TWelkorZidavRS& w = Start();
    EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "Error reading info");
    EXPECT_EQ(Control<QLabel>(w, "lbl15")->text(), "1234/567");
    EXPECT_EQ(Control<QLineEdit>(w, "edt1")->text(), "---");
    EXPECT_EQ(Instructions(station), (std::vector<int>{0xF3, 0xFA}));
    EXPECT_FALSE(w.ValuesPage().NextPoll());
}

TEST_F(Startup, SerialNumberPayloads) {
    struct Case {
        std::string Payload;
        const char* Shown;
    };
    const Case cases[] = {
        {Bytes({0x04, 0xD2, 0x02, 0x37, 0, 0, 0, 0}), "1234/567"},
        {Bytes({0x00, 0x00, 0x00, 0x07, 0xFF, 0xFF, 0xFF, 0xFF}), "0/7"},
        {std::string(8, '\xFF'), "65535/65535"},
        {"", "Wrong string length (0b)"},
        {Bytes({0x04, 0xD2, 0x02, 0x37, 0, 0, 0, 0, 0}), "Wrong string length (9b)"},
        {Bytes({1, 2, 3, 4, 5}), "Wrong string length (5b)"},
    };
    sim::TSimStation& station = AddStation();
    ui::TWelkorZidavRS& w = Start();
    for (const Case& c : cases) {
        station.ReplyOverride = [&c](const wlink::TQueltoFormat97&) {
            return std::optional<sim::TSimStation::TReply>({0, c.Payload});
        };
        Control<QLabel>(w, "lbl15")->setText("---");
        EXPECT_TRUE(w.Devices().BtnSNFunc()) << c.Shown;
        EXPECT_EQ(Control<QLabel>(w, "lbl15")->text(), c.Shown);
        Control<QLabel>(w, "lbl15")->setText("---");
        Control<QPushButton>(w, "btn3")->click();
        EXPECT_EQ(Control<QLabel>(w, "lbl15")->text(), c.Shown);
    }
    station.Faults().Active = {sim::TFault::NoReply};
    EXPECT_FALSE(w.Devices().BtnSNFunc());
    EXPECT_EQ(Control<QLabel>(w, "lbl15")->text(), "Error reading S/N");
}

TEST_F(Startup, InfoPayloadsAreShownWholeAsPlainText) {
    sim::TSimStation& station = AddStation();
    ui::TWelkorZidavRS& w = Start();
    struct Case {
        std::string Payload;
        QString Shown;
    };
    const Case cases[] = {
        {"", ""},
        {"<b>bold</b> & <img src=x>", "<b>bold</b> & <img src=x>"},
        {"Stanice \xE8. 5", QString::fromUtf8("Stanice è. 5")},
        {std::string("a\0b", 3), QString::fromUtf16(u"a\u0000b", 3)},
        {std::string(200, 'W'), QString(200, 'W')},
    };
    for (const Case& c : cases) {
        station.ReplyOverride = [&c](const wlink::TQueltoFormat97&) {
            return std::optional<sim::TSimStation::TReply>({0, c.Payload});
        };
        EXPECT_TRUE(w.Devices().BtnInfoFunc());
        EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), c.Shown);
        EXPECT_EQ(Control<QLabel>(w, "lbl2")->textFormat(), Qt::PlainText);
    }
    // An error acknowledge is an answer too: its empty DATA is shown.
    station.ReplyOverride = nullptr;
    station.Faults().Active = {sim::TFault::ErrorAck};
    Control<QLabel>(w, "lbl2")->setText("---");
    Control<QPushButton>(w, "btnInfo")->click();
    EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "");
    station.Faults().Active = {sim::TFault::NoReply};
    EXPECT_FALSE(w.Devices().BtnInfoFunc());
    EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "Error reading info");
}

TEST_F(Startup, EmptyInfoStillLeadsToTheSettings) {
    sim::TSimStation& station = AddStation();
    station.InfoText = "";
    ui::TWelkorZidavRS& w = Start();
    EXPECT_EQ(Control<QLabel>(w, "lbl2")->text(), "");
    EXPECT_EQ(Instructions(station), (std::vector<int>{0xF3, 0xF7, 0xFA}));
    EXPECT_EQ(Control<QLabel>(w, "lbl12")->text(), "OK");
}

// Two main windows at once, each handed its own debug window: each session's trace goes to its own
// window only.
TEST_F(Startup, EachWindowTracesIntoTheDebugWindowItWasHanded) {
    AddStation(L"WZ-0001");
    Start();
    const int mine = Debug->lst1->count();
    ASSERT_GT(mine, 0);

    auto otherBus = std::make_unique<sim::TSimBus>(Clock);
    otherBus->AddStation(L"WZ-0002");
    support::TfDebug otherDebug;
    ui::TWelkorZidavRS other([&otherBus] {
        return std::unique_ptr<platform::TJvHidDeviceController>(std::move(otherBus));
    });
    other.SetDebugWindow(&otherDebug);
    Control<QTimer>(other, "tmr1")->stop();
    other.Init();
    ASSERT_TRUE(other.Context().StationReady());
    EXPECT_GT(otherDebug.lst1->count(), 0);
    EXPECT_EQ(Debug->lst1->count(), mine);
    EXPECT_EQ(other.DebugWindow(), &otherDebug);
}

TEST_F(Startup, AControllerThatCannotBeCreatedIsReportedOnce) {
    Window = std::make_unique<ui::TWelkorZidavRS>(
        []() -> std::unique_ptr<platform::TJvHidDeviceController> {
            throw std::runtime_error("no HID access");
        });
    Window->SetDebugWindow(Debug.get());
    Control<QTimer>(*Window, "tmr1")->stop();
    Window->show();
    Window->Init();
    const auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0]->text().startsWith("Init Err e4:")) << boxes[0]->text().toStdString();
    // The English texts were set before the scan failed.
    EXPECT_EQ(ui::PlainCaption(Control<QPushButton>(*Window, "btnScan")->text()), "Refresh");
    EXPECT_FALSE(Window->Context().StationReady());
    // Refresh without a controller finds nothing and does not fail.
    Control<QPushButton>(*Window, "btnScan")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl5")->text(), "Welkor Zidav not connected!");
}

} // namespace

namespace {

#if defined(WELKOR_TEST_FULL_DISK)
// The trace file fills the disk: the window says so at once, in a message that holds nothing up
// and in the debug window, which keeps the whole trace.
TEST_F(Startup, ATraceFileThatCannotBeWrittenIsSaidInTheWindow) {
    QTemporaryDir dir;
    TFullDisk disk;
    if (const std::string why = disk.MountIn(dir.path().toStdString()); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const QString mount = QString::fromStdString(disk.Path());
    const std::string name = (mount + "/session.trace").toStdString();
    wlink::TTraceWriter trace;
    std::string error;
    ASSERT_TRUE(trace.Open(name, "welkor-zidav-rs 1", error)) << error;
    ASSERT_TRUE(disk.Fill());
    AddStation();
    MakeWindow();
    Window->SetTraceFile(&trace);
    Window->show();
    Window->Init();
    EXPECT_TRUE(Window->Context().StationReady());
    // Exchanges until the page the file had is full.
    for (int i = 0; i < 200 && trace.Good(); ++i) {
        Window->Devices().btnInfoClick();
    }
    EXPECT_FALSE(trace.Good());
    const QString says = QString::fromStdString(name) + ": no space left on device";
    const auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->text(), "The trace file could not be written: " + says +
                                    ". It ends there; the debug window holds the whole trace.");
    EXPECT_EQ(boxes[0]->icon(), QMessageBox::Warning);
    EXPECT_TRUE(TraceLines().contains("Trace file: " + says));
    const qsizetype lines = TraceLines().size();
    Window->Devices().btnInfoClick(); // more lines: said once only
    EXPECT_GT(TraceLines().size(), lines);
    EXPECT_EQ(MessageBoxes().size(), 1u);
    Window->SetTraceFile(nullptr);
}
#endif

// The user closes the main window while the start-up still waits for the station: the program
// ends then, without an event loop that nothing could end any more.
TEST(ProgramStart, ClosingTheWindowDuringTheStartUpEndsTheProgram) {
    wlink::TManualClock clock;
    wlink::SetProgramClock(&clock);
    auto bus = std::make_unique<sim::TSimBus>(clock);
    sim::TSimStation& station = bus->AddStation(L"WZ-0001");
    station.ReplyOverride =
        [](const wlink::TQueltoFormat97&) -> std::optional<sim::TSimStation::TReply> {
        if (ui::TWelkorZidavRS* window = MainWindow()) {
            window->close();
        }
        return std::nullopt;
    };
    // An event loop that runs all the same is ended with a code of its own.
    QTimer stray;
    stray.setInterval(0);
    QObject::connect(&stray, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    stray.start();
    const int code = app::RunWindows(*qApp, [&bus] {
        return std::unique_ptr<platform::TJvHidDeviceController>(std::move(bus));
    });
    stray.stop();
    wlink::SetProgramClock(nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(MainWindow(), nullptr);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_EQ(dynamic_cast<support::TfDebug*>(widget), nullptr) << "the debug window stayed";
    }
}

// The debug window stands open beside the main window when the user closes the main window: the
// program ends all the same, with the values page in front and its polling armed.
TEST(ProgramStart, ClosingTheMainWindowEndsTheProgramWhileTheDebugWindowIsOpen) {
    wlink::TManualClock clock;
    wlink::SetProgramClock(&clock);
    auto bus = std::make_unique<sim::TSimBus>(clock);
    bus->AddStation(L"WZ-0001");
    // Still running well after the close: ended with a code of its own. Counted from the close,
    // however long the start-up took.
    QTimer stray;
    stray.setSingleShot(true);
    QObject::connect(&stray, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    // Once the event loop runs (the start-up's own pauses run events too).
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&user, &stray] {
        if (QThread::currentThread()->loopLevel() == 0) {
            return;
        }
        user.stop();
        Control<QTabWidget>(*MainWindow(), "pgc1")->setCurrentIndex(4);
        MainWindow()->pnl4MouseUp();
        EXPECT_TRUE(MainWindow()->DebugWindow()->isVisible());
        MainWindow()->close();
        stray.start(500);
    });
    user.start(0);
    const int code = app::RunWindows(*qApp, [&bus] {
        return std::unique_ptr<platform::TJvHidDeviceController>(std::move(bus));
    });
    stray.stop();
    wlink::SetProgramClock(nullptr);
    EXPECT_EQ(code, 0);
}

// The windows carry the application icon while the program runs (the window manager's icon comes
// from it), and the icon draws.
TEST(ProgramStart, TheWindowsCarryTheApplicationIcon) {
    const QImage image = app::ProgramIcon().pixmap(32, 32).toImage();
    ASSERT_FALSE(image.isNull());
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y) {
        for (int x = 0; x < image.width() && !drawn; ++x) {
            drawn = qAlpha(image.pixel(x, y)) > 0;
        }
    }
    EXPECT_TRUE(drawn);

    wlink::TManualClock clock;
    wlink::SetProgramClock(&clock);
    auto bus = std::make_unique<sim::TSimBus>(clock);
    QTimer user;
    bool checked = false;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (QThread::currentThread()->loopLevel() == 0) {
            return;
        }
        user.stop();
        checked = true;
        EXPECT_EQ(MainWindow()->windowIcon().pixmap(32, 32).toImage(), image);
        EXPECT_EQ(MainWindow()->DebugWindow()->windowIcon().pixmap(32, 32).toImage(), image);
        MainWindow()->close();
    });
    user.start(0);
    app::RunWindows(*qApp, [&bus] {
        return std::unique_ptr<platform::TJvHidDeviceController>(std::move(bus));
    });
    wlink::SetProgramClock(nullptr);
    EXPECT_TRUE(checked);
}

// The title keeps the program's caption and version, and says in the language in force when the
// station is simulated or replayed from a trace.
TEST_F(Startup, TheTitleSaysWhenTheStationIsSimulatedOrReplayed) {
    const QString base = "Welkor Zidav RS configurator v.21.3.3.2";
    const struct {
        ui::TStationSource Source;
        QString File;
        QString English;
        QString Czech;
    } cases[] = {
        {ui::TStationSource::Devices, {}, base, base},
        {ui::TStationSource::Simulated,
         {},
         base + QString::fromUtf16(u" – simulated station"),
         base + QString::fromUtf16(u" – simulovaná stanice")},
        {ui::TStationSource::Replay, "/home/user/traces/storm.trace",
         base + QString::fromUtf16(u" – replay of storm.trace"),
         base + QString::fromUtf16(u" – přehrávání záznamu storm.trace")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.English.toStdString());
        NewBus();
        AddStation();
        MakeWindow();
        Window->SetStationSource(c.Source, c.File); // before the window is shown, as at start
        Window->show();
        Window->Init();
        EXPECT_EQ(Window->windowTitle(), c.English);
        Control<QComboBox>(*Window, "cbb7")->setCurrentIndex(1);
        Window->cbb7Change();
        EXPECT_EQ(Window->windowTitle(), c.Czech);
        Control<QComboBox>(*Window, "cbb7")->setCurrentIndex(0);
        Window->cbb7Change();
        EXPECT_EQ(Window->windowTitle(), c.English);
    }
}

// The program start hands the window where its station comes from.
TEST(ProgramStart, TheWindowOfAReplaySaysSoInItsTitle) {
    wlink::TManualClock clock;
    wlink::SetProgramClock(&clock);
    auto bus = std::make_unique<sim::TSimBus>(clock);
    QTimer user;
    QString title;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (QThread::currentThread()->loopLevel() == 0) {
            return;
        }
        user.stop();
        title = MainWindow()->windowTitle();
        MainWindow()->close();
    });
    user.start(0);
    app::RunWindows(
        *qApp, [&bus] { return std::unique_ptr<platform::TJvHidDeviceController>(std::move(bus)); },
        nullptr, ui::TStationSource::Replay, "traces/storm.trace");
    wlink::SetProgramClock(nullptr);
    EXPECT_EQ(title, QString::fromUtf16(
                         u"Welkor Zidav RS configurator v.21.3.3.2 – replay of storm.trace"));
}

// The window program refuses a --trace-file that is the trace being replayed, under another name
// or through a link, before it makes a window or writes a byte; another file takes the new trace.
TEST(ProgramStart, TheTraceBeingReplayedIsNoTraceFile) {
    wlink::TManualClock clock;
    wlink::SetProgramClock(&clock);
    QTemporaryDir dir;
    const std::string trace = dir.filePath("storm.trace").toStdString();
    wlink::TTraceIdentity station{
        L"Korvant s.r.o.", L"Welkor Zidav RS", L"WZ-0001", 0x16D0, 0x0E57, 65, 65, "/dev/hidraw3"};
    const QByteArray recorded = QByteArray::fromStdString(wlink::TraceFileText(
        "welkor-zidav-rs 21.3.3.2", &station,
        {{clock.Now(), "Tx:2A 61 00 05 FE 00 F3 7E 0D "},
         {clock.Now() + std::chrono::milliseconds(40), "Rx:2A 61 00 09 0A 00 00 57 5A 2D 0D "}}));
    const auto contents = [](const std::string& Name) {
        QFile file(QString::fromStdString(Name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    {
        QFile file(QString::fromStdString(trace));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(recorded);
    }
    std::vector<std::string> names = {trace, dir.filePath("./storm.trace").toStdString()};
    for (const char* link : {"hard.trace", "symbolic.trace"}) {
        const std::string name = dir.filePath(link).toStdString();
        std::error_code error; // Windows grants symbolic links to some users only
        link[0] == 'h' ? std::filesystem::create_hard_link(trace, name, error)
                       : std::filesystem::create_symlink(trace, name, error);
        if (!error) {
            names.push_back(name);
        }
    }
    // A window that starts is closed once the event loop runs.
    bool started = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (QThread::currentThread()->loopLevel() > 0 && MainWindow() != nullptr) {
            started = true;
            MainWindow()->close();
        }
    });
    user.start(0);
    const auto run = [](const std::string& TraceFile) {
        return app::RunProgram(*qApp, {"welkor-zidav-rs", "--replay", "storm.trace", "--trace-file",
                                       QString::fromStdString(TraceFile)});
    };
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path()); // the replay named as a user in that folder would
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        started = false;
        EXPECT_EQ(run(name), 2);
        EXPECT_FALSE(started);
        EXPECT_EQ(contents(trace), recorded);
    }
    const std::string other = dir.filePath("again.trace").toStdString();
    started = false;
    EXPECT_EQ(run(other), 0);
    EXPECT_TRUE(started);
    EXPECT_EQ(contents(trace), recorded);
    EXPECT_TRUE(contents(other).contains("Tx:2A 61 00 05 FE 00 F3 7E 0D"));
    QDir::setCurrent(cwd);
    user.stop();
    wlink::SetProgramClock(nullptr);
}

// --help and --version are answered from the command line alone; anything else starts the window.
TEST(ProgramStart, HelpAndVersionAreAnsweredWithoutAWindow) {
    const QString help = app::ProgramHelpText();
    const QString version = app::ProgramVersionText();
    const struct {
        QStringList Args;
        std::optional<QString> Text;
    } cases[] = {
        {{"welkor-zidav-rs", "--help"}, help},
        {{"welkor-zidav-rs", "-h"}, help},
        {{"welkor-zidav-rs", "--simulate", "--version"}, version},
        {{"welkor-zidav-rs", "-v"}, version},
        {{"welkor-zidav-rs", "--version", "--help"}, help},
        // Qt's own options are not this parser's, and do not hide the question.
        {{"welkor-zidav-rs", "-platform", "offscreen", "--version"}, version},
        {{"welkor-zidav-rs"}, std::nullopt},
        {{"welkor-zidav-rs", "--simulate"}, std::nullopt},
        // The value of an option, not a question.
        {{"welkor-zidav-rs", "--sim-faults", "--help"}, std::nullopt},
        {{"welkor-zidav-rs", "--", "--help"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        EXPECT_EQ(app::TextWithoutWindow(c.Args), c.Text);
    }
    EXPECT_EQ(version, "welkor-zidav-rs 21.3.3.2\n");
}

// The help text tells the whole story a man page is made from: every option, every fault of the
// simulated station, and the sections a reader looks for.
TEST(ProgramStart, HelpTextNamesEveryOptionAndFault) {
    const QString help = app::ProgramHelpText();
    EXPECT_TRUE(help.startsWith("Usage: welkor-zidav-rs [options]\n")) << help.toStdString();
    for (const char* text :
         {"--help", "--version", "--simulate", "--sim-faults=<list>", "late[:ms]", "noreply",
          "split[:bytes]", "garbage", "badcount", "wronglength", "errorack",
          "unplug[:after-ms[:back-ms]]", "\nOptions:\n", "\nEnvironment:\n", "WELKOR_CODEPAGE",
          "\nExit status:\n", "70-welkor-zidav.rules", "welkor-zidav-ctl(1)"}) {
        EXPECT_TRUE(help.contains(QString::fromUtf8(text))) << text;
    }
    // Every fault explained is one the simulated station knows.
    std::string error;
    for (const QString& line :
         help.section("Faults of the simulated station:\n", 1).section("\n\n", 0, 0).split('\n')) {
        const QString name = line.trimmed().section(' ', 0, 0).section('[', 0, 0);
        if (line.startsWith("  ") && line.at(2) != ' ') {
            EXPECT_TRUE(sim::ParseFaults(name.toStdString(), error).has_value()) << error;
        }
    }
    for (const QString& line : help.split('\n')) {
        EXPECT_LE(line.size(), 80) << line.toStdString();
    }
}

} // namespace
