// SPDX-License-Identifier: MIT
// Sensor detection (channels A and B) and north calibration (channel C) through the real window
// against the simulated station, on simulated time: the six-second wait takes no real time.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/ui/SettingsTestSupport.h"

namespace {

using namespace std::chrono_literals;

const QString kDone = QStringLiteral("OK , waiting for confirmation  , OK");
const QString kWaiting = QStringLiteral("OK , waiting for confirmation ");

// A sensor block as the page shows it after a read of the simulated station's block.
std::string SensorPayload(int Channel, int Type, int Speed, const std::string& Name) {
    std::string block = {
        static_cast<char>(Channel), static_cast<char>(Type), 1, 1, 1, static_cast<char>(Speed), 1};
    block += Name;
    block.resize(23, '\0');
    return block;
}

class Detection : public SettingsFixture {};

struct TDetectRow {
    int Page;
    const char* Button;
    const char* Combo;
    std::uint8_t Attached; // the sensor the station finds
    int ShownItem;         // the item that shows it
    std::string Name;      // the simulated station's name of the channel
};

TEST_F(Detection, DetectionSendsTheDetectCodeAndShowsTheSensorFound) {
    const TDetectRow rows[] = {
        {1, "btn1", "cbb4", 4, 4, "Outdoor"},
        {2, "btn2", "cbb5", 7, 6, "Barometer"},
    };
    for (const TDetectRow& row : rows) {
        SCOPED_TRACE(row.Page);
        Station->AttachedSensor[row.Page - 1] = row.Attached;
        ShowPage(row.Page);
        auto* combo = Find<QComboBox>(row.Combo);
        combo->setCurrentIndex(1); // whatever the combo shows, the station is asked to detect
        const auto start = Clock.Now();
        Find<QPushButton>(row.Button)->click();

        ASSERT_EQ(Received().size(), 2U);
        EXPECT_EQ(HexOf(Received()[0]),
                  HexOf(WriteFrame(row.Page, SensorPayload(row.Page, 254, 5, row.Name))));
        EXPECT_EQ(Received()[1], ReadFrame(row.Page));
        EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), kDone);
        EXPECT_EQ(combo->currentIndex(), row.ShownItem);
        // The write's exchange, twelve pauses of 500 ms, the read-back's exchange.
        EXPECT_EQ(Clock.Now() - start, 600ms + 6000ms + 600ms);
        EXPECT_NE(Window->Context().Activity(), ui::pages::TActivity::Detecting);
        EXPECT_TRUE(Control<QPushButton>(*Window, "btnRead")->isEnabled());
        EXPECT_TRUE(Control<QPushButton>(*Window, "btnWrite")->isEnabled());
    }
}

TEST_F(Detection, CalibrationSendsFFFFAndShowsTheNewNorth) {
    ShowPage(3);
    Control<QLineEdit>(*Window, "edt2")->setText("12.5"); // whatever the edit holds
    Control<QPushButton>(*Window, "btn4")->click();

    ASSERT_EQ(Received().size(), 2U);
    std::string payload = SensorPayload(3, 6, 5, "Wind");
    payload[3] = '\xFF';
    payload[4] = '\xFF';
    EXPECT_EQ(HexOf(Received()[0]), HexOf(WriteFrame(3, payload)));
    EXPECT_EQ(Received()[1], ReadFrame(3));
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), kDone);

    const std::string stored = Station->Block(3);
    const int north =
        static_cast<std::uint8_t>(stored[3]) * 256 + static_cast<std::uint8_t>(stored[4]);
    ASSERT_LT(north, 3600);
    bool ok = false;
    const double shown = QLocale().toDouble(Control<QLineEdit>(*Window, "edt2")->text(), &ok);
    ASSERT_TRUE(ok) << Control<QLineEdit>(*Window, "edt2")->text().toStdString();
    EXPECT_EQ(static_cast<int>(std::lround(shown * 10)), north);
    EXPECT_NE(Window->Context().Activity(), ui::pages::TActivity::Calibrating);
}

TEST_F(Detection, DuringTheWaitReadAndWriteAreOffAndTheWindowRuns) {
    ShowPage(1);
    int turnsWaiting = 0;
    bool readOrWriteEnabled = false;
    EveryTurnUntil([&] {
        if (!Control<QLabel>(*Window, "lbl12")->text().startsWith(kWaiting)) {
            return turnsWaiting > 0; // done once the wait is over
        }
        ++turnsWaiting;
        readOrWriteEnabled |= Control<QPushButton>(*Window, "btnRead")->isEnabled() ||
                              Control<QPushButton>(*Window, "btnWrite")->isEnabled();
        // Second presses: none may start a run inside this one.
        Control<QPushButton>(*Window, "btn1")->click();
        Control<QPushButton>(*Window, "btn2")->click();
        Control<QPushButton>(*Window, "btn4")->click();
        Control<QPushButton>(*Window, "btnWrite")->click();
        return false;
    });
    Control<QPushButton>(*Window, "btn1")->click();

    EXPECT_GE(turnsWaiting, 12);
    EXPECT_FALSE(readOrWriteEnabled);
    EXPECT_EQ(ReceivedWrites().size(), 1U);
    EXPECT_EQ(Received().size(), 2U);
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), kDone);
    EXPECT_NE(Window->Context().Activity(), ui::pages::TActivity::Detecting);
    EXPECT_NE(Window->Context().Activity(), ui::pages::TActivity::Calibrating);
    EXPECT_TRUE(Control<QPushButton>(*Window, "btnRead")->isEnabled());
}

TEST_F(Detection, APageNeverReadIsRefusedWithoutWaiting) {
    // The station does not answer while the pages are first shown.
    const struct {
        int Page;
        const char* Button;
        const char* Status;
    } rows[] = {
        {3, "btn4", "Error reading array 1,rm,"}, // type not chosen, speed not read
        {1, "btn1", "Error reading array rm,"},   // the type is not needed: 254 goes out
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Page);
        Station->Faults().Active = {sim::TFault::NoReply};
        ShowPage(row.Page);
        Station->Faults().Active.clear();

        const auto start = Clock.Now();
        Find<QPushButton>(row.Button)->click();
        EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), row.Status);
        EXPECT_TRUE(Received().empty());
        EXPECT_EQ(Clock.Now(), start);
        EXPECT_NE(Window->Context().Activity(), ui::pages::TActivity::Detecting);
        EXPECT_NE(Window->Context().Activity(), ui::pages::TActivity::Calibrating);
        EXPECT_TRUE(Control<QPushButton>(*Window, "btnWrite")->isEnabled());
    }
}

TEST_F(Detection, NoReplyToTheWriteStopsAtOnce) {
    ShowPage(2);
    Station->Faults().Active = {sim::TFault::NoReply};
    const auto start = Clock.Now();
    Control<QPushButton>(*Window, "btn2")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "Error writing to device");
    EXPECT_EQ(Clock.Now() - start, 600ms); // the write's exchange, no pause
    EXPECT_EQ(Received().size(), 1U);
    EXPECT_NE(Window->Context().Activity(), ui::pages::TActivity::Detecting);
    EXPECT_TRUE(Control<QPushButton>(*Window, "btnRead")->isEnabled());
}

TEST_F(Detection, AFailedReadBackShowsItsError) {
    ShowPage(1);
    Station->ReplyOverride =
        [](const wlink::TQueltoFormat97& Request) -> std::optional<sim::TSimStation::TReply> {
        if (Request.INST_ACK == 0x30) {
            return sim::TSimStation::TReply{0, "\x01"
                                               "hort"}; // channel A's, 5 bytes
        }
        return std::nullopt;
    };
    Control<QPushButton>(*Window, "btn1")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), kWaiting + " , Wrong setting length (5b)");
    // Read once only.
    EXPECT_EQ(Received().size(), 2U);
}

// What the user does during the wait writes to the status line (a page change reads its page, a
// Refresh scans and reads); the job's status is its own all the same, built from its own steps,
// and shows whole at the end. Its read-back is of its own block, into its own page, whatever page
// is in front by then.
TEST_F(Detection, WhatTheUserDoesDuringTheWaitLeavesTheJobItsOwnStatusAndBlock) {
    Window->show();
    QTabBar* bar = Control<QTabWidget>(*Window, "pgc1")->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    const auto clickTab = [bar](int Page) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Page).center());
    };
    const struct {
        const char* Name;
        std::function<void()> Meanwhile;
        std::vector<std::string> Reads; // the reads the station gets after the job's write
        int ShownAtTheEnd;              // the page in front then
    } rows[] = {
        {"undisturbed", [] {}, {ReadFrame(1)}, 1},
        {"Sensor B looked at, then Sensor A again",
         [&] {
             clickTab(2);
             clickTab(1);
         },
         {ReadFrame(2), ReadFrame(1), ReadFrame(1)},
         1},
        {"Sensor B looked at", [&] { clickTab(2); }, {ReadFrame(2), ReadFrame(1)}, 2},
        {"Refresh pressed",
         [this] { QTest::mouseClick(Find<QPushButton>("btnScan"), Qt::LeftButton); },
         {RequestFrame(0xF3, ""), ReadFrame(1), RequestFrame(0xFA, ""), ReadFrame(1)},
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        clickTab(1);
        Control<QComboBox>(*Window, "cbb4")->setCurrentIndex(0);
        Station->ClearRequests();
        bool disturbed = false;
        EveryTurnUntil([&] {
            if (!Control<QLabel>(*Window, "lbl12")->text().startsWith(kWaiting)) {
                return false;
            }
            disturbed = true;
            row.Meanwhile();
            return true;
        });
        QTest::mouseClick(Find<QPushButton>("btn1"), Qt::LeftButton);

        ASSERT_TRUE(disturbed);
        ASSERT_EQ(Received().size(), 1 + row.Reads.size());
        EXPECT_EQ(ReceivedWrites().at(0).DATA.substr(0, 2), std::string("\x01\xFE"));
        EXPECT_EQ(std::vector<std::string>(Received().begin() + 1, Received().end()), row.Reads);
        EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), kDone);
        EXPECT_EQ(Control<QTabWidget>(*Window, "pgc1")->currentIndex(), row.ShownAtTheEnd);
        EXPECT_EQ(Control<QComboBox>(*Window, "cbb4")->currentIndex(), Station->AttachedSensor[0]);
        EXPECT_NE(Window->Context().Activity(), ui::pages::TActivity::Detecting);
        EXPECT_TRUE(Control<QPushButton>(*Window, "btnRead")->isEnabled());
        EXPECT_TRUE(Control<QPushButton>(*Window, "btnWrite")->isEnabled());
    }
}

// Sensor A written as "Not connected", Autodetection pressed, and 1.5 s later the station is
// unplugged for 2 s (the unplug fault, looked at in every turn as the device watch does). The
// station lost the job with its power, and its block, read as it is, would say that it found no
// sensor: the detection ends as interrupted, with the reason, and reads nothing back.
class CutShort : public Detection {
protected:
    void DetectWhileTheStationGoes() {
        ShowPage(1);
        Control<QComboBox>(*Window, "cbb4")->setCurrentIndex(0); // "Not connected"
        Control<QPushButton>(*Window, "btnWrite")->click();
        ASSERT_EQ(Station->Block(1)[1], 0);
        Station->ClearRequests();
        // The fault counts from the bus's start, which is the clock's own start.
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
            Clock.Now() - wlink::TManualClock().Now());
        std::string error;
        const auto faults =
            sim::ParseFaults("unplug:" + std::to_string(since.count() + 1500) + ":2000", error);
        ASSERT_TRUE(faults) << error;
        Station->SetFaults(*faults);
        bool wentAway = false;
        EveryTurnUntil([&] {
            BusPtr->CheckForChanges();
            wentAway = wentAway || !Station->Plugged();
            return Window->Context().Activity() != ui::pages::TActivity::Detecting;
        });
        Control<QPushButton>(*Window, "btn1")->click();
        QCoreApplication::processEvents();

        ASSERT_TRUE(wentAway);
        ASSERT_TRUE(Station->Plugged());
        // The job's write; back, the station is found and read as Refresh does (the page in
        // front too); no read-back of the job.
        std::vector<int> insts;
        for (const auto& r : Station->DecodedRequests()) {
            insts.push_back(r.INST_ACK);
        }
        EXPECT_EQ(insts, (std::vector<int>{0x31, 0xF3, 0x30, 0xFA}));
        EXPECT_EQ(ReceivedWrites().at(0).DATA.substr(0, 2), std::string("\x01\xFE"));
        // As the station holds it.
        EXPECT_EQ(Control<QComboBox>(*Window, "cbb4")->currentIndex(), 0);
        EXPECT_NE(Window->Context().Activity(), ui::pages::TActivity::Detecting);
        EXPECT_TRUE(Control<QPushButton>(*Window, "btnWrite")->isEnabled());
    }
};

TEST_F(CutShort, ADetectionDuringWhichTheStationWentEndsAsInterrupted) {
    DetectWhileTheStationGoes();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(),
              "OK , waiting for confirmation  , Interrupted: the station was unplugged");
}

TEST_F(CutShort, CzechSaysItToo) {
    ChooseCzech();
    DetectWhileTheStationGoes();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(),
              QString::fromUtf8("OK , čeká na potvrzení  , Přerušeno: stanice byla odpojena"));
}

TEST_F(Detection, APressDuringAnotherExchangeRunsAfterIt) {
    ShowPage(1);
    bool pressed = false;
    EveryTurnUntil([&] {
        pressed = true;
        Control<QPushButton>(*Window, "btn1")->click(); // the Info exchange holds the station now
        return true;
    });
    Control<QPushButton>(*Window, "btnInfo")->click();
    EXPECT_EQ(
        Window->Context().Activity(),
        ui::pages::TActivity::Detecting); // started: Read and Write are off while it waits its turn
    EXPECT_FALSE(Control<QPushButton>(*Window, "btnWrite")->isEnabled());
    QCoreApplication::processEvents(); // its turn

    ASSERT_TRUE(pressed);
    ASSERT_EQ(Received().size(), 3U);
    EXPECT_EQ(Received()[0], RequestFrame(0xF3, ""));
    EXPECT_EQ(ReceivedWrites().size(), 1U);
    EXPECT_EQ(Received()[2], ReadFrame(1));
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), kDone);
}

// A Read held back behind another exchange, and a detection pressed after it: the Read runs
// first, while the detection waits its turn and keeps Read and Write off; the detection follows,
// with its request in the block.
TEST_F(Detection, AReadHeldBackBeforeADetectionRunsFirstAndLeavesTheDetectionOn) {
    ShowPage(1);
    ui::pages::TActivity duringRead = ui::pages::TActivity::Idle;
    bool readEnabled = true;
    bool readSeen = false;
    EveryTurnUntil([&] {
        Control<QPushButton>(*Window, "btnRead")->click(); // held back behind the Info exchange
        Control<QPushButton>(*Window, "btn1")->click();    // and the detection behind it
        Station->ReplyOverride = [&](const wlink::TQueltoFormat97& Request) {
            if (Request.INST_ACK == 0x30 && !readSeen) {
                readSeen = true;
                duringRead = Window->Context().Activity();
                readEnabled = Control<QPushButton>(*Window, "btnRead")->isEnabled();
            }
            return std::optional<sim::TSimStation::TReply>();
        };
        return true;
    });
    Control<QPushButton>(*Window, "btnInfo")->click();
    QCoreApplication::processEvents(); // their turns

    EXPECT_EQ(duringRead, ui::pages::TActivity::Detecting);
    EXPECT_FALSE(readEnabled);
    ASSERT_EQ(Received().size(), 4U);
    EXPECT_EQ(Received()[0], RequestFrame(0xF3, ""));
    EXPECT_EQ(Received()[1], ReadFrame(1));
    ASSERT_EQ(ReceivedWrites().size(), 1U);
    EXPECT_EQ(ReceivedWrites()[0].DATA.substr(0, 2), std::string("\x01\xFE"));
    EXPECT_EQ(Received()[3], ReadFrame(1));
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), kDone);
    EXPECT_EQ(Window->Context().Activity(), ui::pages::TActivity::Idle);
    EXPECT_TRUE(Control<QPushButton>(*Window, "btnRead")->isEnabled());
}

// A press held back keeps its page and its block: when the page changes before its turn, the
// job still runs for the page it was pressed on, and the page change's read follows it.
TEST_F(Detection, APressHeldBackRunsOnItsPageWhenThePageChangesMeanwhile) {
    ShowPage(3); // read, so that a write of it would pass its field tests
    ShowPage(1);
    EveryTurnUntil([&] {
        Control<QPushButton>(*Window, "btn1")->click(); // held back behind the Info exchange
        Control<QTabWidget>(*Window, "pgc1")
            ->setCurrentIndex(3); // and the page changes before its turn
        return true;
    });
    Control<QPushButton>(*Window, "btnInfo")->click();
    QCoreApplication::processEvents();

    ASSERT_EQ(ReceivedWrites().size(), 1U);
    EXPECT_EQ(ReceivedWrites()[0].DATA.substr(0, 2), std::string("\x01\xFE"));
    ASSERT_EQ(Received().size(), 4U);
    EXPECT_EQ(Received()[2], ReadFrame(1)); // the job's read-back
    EXPECT_EQ(Received()[3], ReadFrame(3)); // the page change's read
    EXPECT_EQ(Control<QComboBox>(*Window, "cbb4")->currentIndex(), Station->AttachedSensor[0]);
    EXPECT_NE(Window->Context().Activity(), ui::pages::TActivity::Detecting);
    EXPECT_TRUE(Control<QPushButton>(*Window, "btnWrite")->isEnabled());
}

TEST_F(Detection, CzechWaitingNote) {
    ChooseCzech();
    ShowPage(1);
    Control<QPushButton>(*Window, "btn1")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(),
              QString::fromUtf8("OK , čeká na potvrzení  , OK"));
}

// Without a station the calibration button, which stays enabled, reports at once and sends
// nothing.
TEST_F(WindowFixture, CalibrationWithoutAStationSendsNothing) {
    sim::TSimDevice& other = Bus->AddDevice(L"Other Vendor", L"Keyboard", L"K1", 0x046D, 0xC31C);
    MakeWindow();
    Window->Init();
    ASSERT_FALSE(Window->Context().StationReady());
    Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(3);
    const auto start = Clock.Now();
    Control<QPushButton>(*Window, "btn4")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "Error writing to device");
    EXPECT_TRUE(other.WrittenReports().empty());
    EXPECT_EQ(Clock.Now(), start);
    EXPECT_NE(Window->Context().Activity(), ui::pages::TActivity::Calibrating);
}

} // namespace
