// SPDX-License-Identifier: MIT
// Sensor detection (channels A and B) and north calibration (channel C) through the real window
// against the simulated station, on simulated time: the six-second wait takes no real time.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <chrono>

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
        EXPECT_EQ(Window->lbl12->text(), kDone);
        EXPECT_EQ(combo->currentIndex(), row.ShownItem);
        // The write's exchange, twelve pauses of 500 ms, the read-back's exchange.
        EXPECT_EQ(Clock.Now() - start, 600ms + 6000ms + 600ms);
        EXPECT_NE(Window->Context().Activity, ui::TActivity::Detecting);
        EXPECT_TRUE(Window->Settings().btnRead->isEnabled());
        EXPECT_TRUE(Window->Settings().btnWrite->isEnabled());
    }
}

TEST_F(Detection, CalibrationSendsFFFFAndShowsTheNewNorth) {
    ShowPage(3);
    Window->Settings().edt2->setText("12.5"); // whatever the edit holds
    Window->Settings().btn4->click();

    ASSERT_EQ(Received().size(), 2U);
    std::string payload = SensorPayload(3, 6, 5, "Wind");
    payload[3] = '\xFF';
    payload[4] = '\xFF';
    EXPECT_EQ(HexOf(Received()[0]), HexOf(WriteFrame(3, payload)));
    EXPECT_EQ(Received()[1], ReadFrame(3));
    EXPECT_EQ(Window->lbl12->text(), kDone);

    const std::string stored = Station->Block(3);
    const int north =
        static_cast<std::uint8_t>(stored[3]) * 256 + static_cast<std::uint8_t>(stored[4]);
    ASSERT_LT(north, 3600);
    bool ok = false;
    const double shown = QLocale().toDouble(Window->Settings().edt2->text(), &ok);
    ASSERT_TRUE(ok) << Window->Settings().edt2->text().toStdString();
    EXPECT_EQ(static_cast<int>(std::lround(shown * 10)), north);
    EXPECT_NE(Window->Context().Activity, ui::TActivity::Calibrating);
}

TEST_F(Detection, DuringTheWaitReadAndWriteAreOffAndTheWindowRuns) {
    ShowPage(1);
    int turnsWaiting = 0;
    bool readOrWriteEnabled = false;
    EveryTurnUntil([&] {
        if (!Window->lbl12->text().startsWith(kWaiting)) {
            return turnsWaiting > 0; // done once the wait is over
        }
        ++turnsWaiting;
        readOrWriteEnabled |=
            Window->Settings().btnRead->isEnabled() || Window->Settings().btnWrite->isEnabled();
        // Second presses: none may start a run inside this one.
        Window->Settings().btn1->click();
        Window->Settings().btn2->click();
        Window->Settings().btn4->click();
        Window->Settings().btnWrite->click();
        return false;
    });
    Window->Settings().btn1->click();

    EXPECT_GE(turnsWaiting, 12);
    EXPECT_FALSE(readOrWriteEnabled);
    EXPECT_EQ(ReceivedWrites().size(), 1U);
    EXPECT_EQ(Received().size(), 2U);
    EXPECT_EQ(Window->lbl12->text(), kDone);
    EXPECT_NE(Window->Context().Activity, ui::TActivity::Detecting);
    EXPECT_NE(Window->Context().Activity, ui::TActivity::Calibrating);
    EXPECT_TRUE(Window->Settings().btnRead->isEnabled());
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
        EXPECT_EQ(Window->lbl12->text(), row.Status);
        EXPECT_TRUE(Received().empty());
        EXPECT_EQ(Clock.Now(), start);
        EXPECT_NE(Window->Context().Activity, ui::TActivity::Detecting);
        EXPECT_NE(Window->Context().Activity, ui::TActivity::Calibrating);
        EXPECT_TRUE(Window->Settings().btnWrite->isEnabled());
    }
}

TEST_F(Detection, NoReplyToTheWriteStopsAtOnce) {
    ShowPage(2);
    Station->Faults().Active = {sim::TFault::NoReply};
    const auto start = Clock.Now();
    Window->Settings().btn2->click();
    EXPECT_EQ(Window->lbl12->text(), "Error writing to device");
    EXPECT_EQ(Clock.Now() - start, 600ms); // the write's exchange, no pause
    EXPECT_EQ(Received().size(), 1U);
    EXPECT_NE(Window->Context().Activity, ui::TActivity::Detecting);
    EXPECT_TRUE(Window->Settings().btnRead->isEnabled());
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
    Window->Settings().btn1->click();
    EXPECT_EQ(Window->lbl12->text(), kWaiting + " , Wrong setting length (5b)");
    // Read once only.
    EXPECT_EQ(Received().size(), 2U);
}

TEST_F(Detection, ATabChangeDuringTheWaitReadsTheNewPage) {
    ShowPage(1);
    bool changed = false;
    EveryTurnUntil([&] {
        if (!Window->lbl12->text().startsWith(kWaiting)) {
            return false;
        }
        changed = true;
        Window->pgc1->setCurrentIndex(2);
        return true;
    });
    Window->Settings().btn1->click();

    ASSERT_TRUE(changed);
    // The write of block 1, the page change's read of block 2, the read-back of the page in
    // front then: block 2.
    ASSERT_EQ(Received().size(), 3U);
    EXPECT_EQ(ReceivedWrites().at(0).DATA.substr(0, 2), std::string("\x01\xFE"));
    EXPECT_EQ(Received()[1], ReadFrame(2));
    EXPECT_EQ(Received()[2], ReadFrame(2));
    // The page change emptied the label while Read and Write were off; the read-back appended.
    EXPECT_EQ(Window->lbl12->text(), " , OK");
    EXPECT_NE(Window->Context().Activity, ui::TActivity::Detecting);
    EXPECT_TRUE(Window->Settings().btnRead->isEnabled());
    EXPECT_TRUE(Window->Settings().btnWrite->isEnabled());
    EXPECT_EQ(Window->Settings().cbb5->currentIndex(), 6);
}

TEST_F(Detection, APressDuringAnotherExchangeRunsAfterIt) {
    ShowPage(1);
    bool pressed = false;
    EveryTurnUntil([&] {
        pressed = true;
        Window->Settings().btn1->click(); // the Info exchange holds the station now
        return true;
    });
    Window->Devices().btnInfo->click();
    EXPECT_EQ(Window->Context().Activity,
              ui::TActivity::Detecting); // started: Read and Write are off while it waits its turn
    EXPECT_FALSE(Window->Settings().btnWrite->isEnabled());
    QCoreApplication::processEvents(); // its turn

    ASSERT_TRUE(pressed);
    ASSERT_EQ(Received().size(), 3U);
    EXPECT_EQ(Received()[0], RequestFrame(0xF3, ""));
    EXPECT_EQ(ReceivedWrites().size(), 1U);
    EXPECT_EQ(Received()[2], ReadFrame(1));
    EXPECT_EQ(Window->lbl12->text(), kDone);
}

// A Read held back behind another exchange, and a detection pressed after it: the Read runs
// first, while the detection waits its turn and keeps Read and Write off; the detection follows,
// with its request in the block.
TEST_F(Detection, AReadHeldBackBeforeADetectionRunsFirstAndLeavesTheDetectionOn) {
    ShowPage(1);
    ui::TActivity duringRead = ui::TActivity::Idle;
    bool readEnabled = true;
    bool readSeen = false;
    EveryTurnUntil([&] {
        Window->Settings().btnRead->click(); // held back behind the Info exchange
        Window->Settings().btn1->click();    // and the detection behind it
        Station->ReplyOverride = [&](const wlink::TQueltoFormat97& Request) {
            if (Request.INST_ACK == 0x30 && !readSeen) {
                readSeen = true;
                duringRead = Window->Context().Activity;
                readEnabled = Window->Settings().btnRead->isEnabled();
            }
            return std::optional<sim::TSimStation::TReply>();
        };
        return true;
    });
    Window->Devices().btnInfo->click();
    QCoreApplication::processEvents(); // their turns

    EXPECT_EQ(duringRead, ui::TActivity::Detecting);
    EXPECT_FALSE(readEnabled);
    ASSERT_EQ(Received().size(), 4U);
    EXPECT_EQ(Received()[0], RequestFrame(0xF3, ""));
    EXPECT_EQ(Received()[1], ReadFrame(1));
    ASSERT_EQ(ReceivedWrites().size(), 1U);
    EXPECT_EQ(ReceivedWrites()[0].DATA.substr(0, 2), std::string("\x01\xFE"));
    EXPECT_EQ(Received()[3], ReadFrame(1));
    EXPECT_EQ(Window->lbl12->text(), kDone);
    EXPECT_EQ(Window->Context().Activity, ui::TActivity::Idle);
    EXPECT_TRUE(Window->Settings().btnRead->isEnabled());
}

TEST_F(Detection, APressHeldBackIsDroppedWhenThePageChangesMeanwhile) {
    ShowPage(3); // read, so that a write of it would pass its field tests
    ShowPage(1);
    EveryTurnUntil([&] {
        Window->Settings().btn1->click(); // held back behind the Info exchange
        Window->pgc1->setCurrentIndex(3); // and the page changes before its turn
        return true;
    });
    Window->Devices().btnInfo->click();
    QCoreApplication::processEvents();

    EXPECT_TRUE(ReceivedWrites().empty());
    EXPECT_NE(Window->Context().Activity, ui::TActivity::Detecting);
    EXPECT_TRUE(Window->Settings().btnWrite->isEnabled());
}

TEST_F(Detection, CzechWaitingNote) {
    ChooseCzech();
    ShowPage(1);
    Window->Settings().btn1->click();
    EXPECT_EQ(Window->lbl12->text(), QString::fromUtf8("OK , čeká na potvrzení  , OK"));
}

// Without a station the calibration button, which stays enabled, reports at once and sends
// nothing.
TEST_F(WindowFixture, CalibrationWithoutAStationSendsNothing) {
    sim::TSimDevice& other = Bus->AddDevice(L"Other Vendor", L"Keyboard", L"K1", 0x046D, 0xC31C);
    MakeWindow();
    Window->Init();
    ASSERT_FALSE(Window->Context().StationReady);
    Window->pgc1->setCurrentIndex(3);
    const auto start = Clock.Now();
    Window->Settings().btn4->click();
    EXPECT_EQ(Window->lbl12->text(), "Error writing to device");
    EXPECT_TRUE(other.WrittenReports().empty());
    EXPECT_EQ(Clock.Now(), start);
    EXPECT_NE(Window->Context().Activity, ui::TActivity::Calibrating);
}

} // namespace
