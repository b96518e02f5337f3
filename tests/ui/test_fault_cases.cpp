// SPDX-License-Identifier: MIT
// The window against a misbehaving station: a table of faults of the simulated station, each
// showing that nothing wrong is shown, written or reported as OK.

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <functional>

#include "tests/sim/SimRig.h"
#include "tests/ui/StartupFixture.h"

namespace {

using simtest::SensorBlock;

const std::string kBlockA = SensorBlock(1, 3, 0x0101, 10, "Garden");
const std::string kBlockB = SensorBlock(2, 7, 0x0101, 12, "Cellar");

class FaultCases : public StartupFixture {};

void ShowPage(TWelkorZidavRS& W, int Page) {
    W.pgc1->setCurrentIndex(Page);
    QCoreApplication::processEvents();
}

// The settings writes the station received.
int Writes(const sim::TSimStation& S) {
    int n = 0;
    for (const auto& r : S.DecodedRequests()) {
        n += r.INST_ACK == 0xE7 || r.INST_ACK == 0x31 ? 1 : 0;
    }
    return n;
}

TEST_F(FaultCases, NothingWrongIsShownWrittenOrReportedAsOk) {
    struct Case {
        const char* Name;
        std::vector<sim::TFault> AtStart; // faults from the start-up on
        std::function<void(TWelkorZidavRS&, sim::TSimStation&)> Act;
        std::function<void(TWelkorZidavRS&, sim::TSimStation&)> Check;
    };
    const Case cases[] = {
        {"late reply at start-up",
         {sim::TFault::LateReply},
         [](TWelkorZidavRS&, sim::TSimStation&) {},
         [](TWelkorZidavRS& W, sim::TSimStation&) {
             EXPECT_EQ(W.Devices().lbl2->text(), "Error reading info");
             // The info text that came late is not taken for the serial number.
             EXPECT_EQ(W.Devices().lbl15->text(), "Error reading S/N");
             EXPECT_NE(W.lbl12->text(), "OK");
         }},
        {"late reply across a tab change, then Write",
         {},
         [](TWelkorZidavRS& W, sim::TSimStation& S) {
             S.Faults().Active = {sim::TFault::LateReply};
             ShowPage(W, 1); // Sensor A: its answer comes too late
             ShowPage(W, 2); // Sensor B: channel A's answer arrives during this read
             W.Settings().btnWrite->click();
         },
         [](TWelkorZidavRS& W, sim::TSimStation& S) {
             EXPECT_NE(W.lbl12->text(), "OK");
             EXPECT_NE(W.Settings().edt9->text(), "Garden");
             EXPECT_NE(W.Settings().cbb5->currentIndex(), 3); // channel A's type
             EXPECT_EQ(S.Block(2), kBlockB);
         }},
        {"write refused by the station",
         {sim::TFault::RefuseWrite},
         [](TWelkorZidavRS& W, sim::TSimStation&) {
             W.Settings().edt1->setText("20");
             W.Settings().btnWrite->click();
         },
         [](TWelkorZidavRS& W, sim::TSimStation& S) {
             EXPECT_EQ(W.lbl12->text(), "Refused by the station: access denied");
             EXPECT_EQ(static_cast<int>(S.Block(0)[0]), 10);
             EXPECT_EQ(Writes(S), 1);
         }},
        {"junk before every reply",
         {sim::TFault::Garbage},
         [](TWelkorZidavRS&, sim::TSimStation&) {},
         [](TWelkorZidavRS& W, sim::TSimStation& S) {
             EXPECT_EQ(W.Devices().lbl2->text(), QString::fromStdString(S.InfoText));
             EXPECT_EQ(W.Devices().lbl15->text(), "1234/567");
             EXPECT_EQ(W.lbl12->text(), "OK");
             EXPECT_EQ(W.Settings().edt1->text(), "10");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        NewBus();
        sim::TSimStation& station = AddStation();
        station.SetBlock(1, kBlockA);
        station.SetBlock(2, kBlockB);
        station.Faults().Active = c.AtStart;
        Start();
        c.Act(*Window, station);
        c.Check(*Window, station);
        // Whatever arrives afterwards changes nothing on the screen or on the station.
        const QString status = Window->lbl12->text();
        const QString serial = Window->Devices().lbl15->text();
        const std::string blocks = station.Block(0) + station.Block(1) + station.Block(2);
        Clock.Advance(std::chrono::seconds(2));
        QCoreApplication::processEvents();
        EXPECT_EQ(Window->lbl12->text(), status);
        EXPECT_EQ(Window->Devices().lbl15->text(), serial);
        EXPECT_EQ(station.Block(0) + station.Block(1) + station.Block(2), blocks);
    }
}

} // namespace
