// SPDX-License-Identifier: MIT
// The window against a misbehaving station: a table of faults of the simulated station, each
// showing that nothing wrong is shown, written or reported as OK.

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "link/uWelkorCommands.h"
#include "tests/sim/SimRig.h"
#include "tests/ui/StartupFixture.h"

namespace {

using simtest::SensorBlock;

const std::string kBlockA = SensorBlock(1, 3, 0x0101, 10, "Garden");
const std::string kBlockB = SensorBlock(2, 7, 0x0101, 12, "Cellar");

class FaultCases : public StartupFixture {};

void ShowPage(ui::TWelkorZidavRS& W, int Page) {
    Control<QTabWidget>(W, "pgc1")->setCurrentIndex(Page);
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
        std::function<void(ui::TWelkorZidavRS&, sim::TSimStation&)> Act;
        std::function<void(ui::TWelkorZidavRS&, sim::TSimStation&)> Check;
    };
    const Case cases[] = {
        {"late reply at start-up",
         {sim::TFault::LateReply},
         [](ui::TWelkorZidavRS&, sim::TSimStation&) {},
         [](ui::TWelkorZidavRS& W, sim::TSimStation&) {
             EXPECT_EQ(Control<QLabel>(W, "lbl2")->text(), "Error reading info");
             // The info text that came late is not taken for the serial number.
             EXPECT_EQ(Control<QLabel>(W, "lbl15")->text(), "Error reading S/N");
             EXPECT_NE(Control<QLabel>(W, "lbl12")->text(), "OK");
         }},
        {"late reply across a tab change, then Write",
         {},
         [](ui::TWelkorZidavRS& W, sim::TSimStation& S) {
             S.Faults().Active = {sim::TFault::LateReply};
             ShowPage(W, 1); // Sensor A: its answer comes too late
             ShowPage(W, 2); // Sensor B: channel A's answer arrives during this read
             Control<QPushButton>(W, "btnWrite")->click();
         },
         [](ui::TWelkorZidavRS& W, sim::TSimStation& S) {
             EXPECT_NE(Control<QLabel>(W, "lbl12")->text(), "OK");
             EXPECT_NE(Control<QLineEdit>(W, "edt9")->text(), "Garden");
             EXPECT_NE(Control<QComboBox>(W, "cbb5")->currentIndex(), 3); // channel A's type
             EXPECT_EQ(S.Block(2), kBlockB);
         }},
        {"write refused by the station",
         {sim::TFault::RefuseWrite},
         [](ui::TWelkorZidavRS& W, sim::TSimStation&) {
             Control<QLineEdit>(W, "edt1")->setText("20");
             Control<QPushButton>(W, "btnWrite")->click();
         },
         [](ui::TWelkorZidavRS& W, sim::TSimStation& S) {
             EXPECT_EQ(Control<QLabel>(W, "lbl12")->text(),
                       "Refused by the station: access denied");
             EXPECT_EQ(static_cast<int>(S.Block(0)[0]), 10);
             EXPECT_EQ(Writes(S), 1);
         }},
        {"junk before every reply",
         {sim::TFault::Garbage},
         [](ui::TWelkorZidavRS&, sim::TSimStation&) {},
         [](ui::TWelkorZidavRS& W, sim::TSimStation& S) {
             EXPECT_EQ(Control<QLabel>(W, "lbl2")->text(), QString::fromStdString(S.InfoText));
             EXPECT_EQ(Control<QLabel>(W, "lbl15")->text(), "1234/567");
             EXPECT_EQ(Control<QLabel>(W, "lbl12")->text(), "OK");
             EXPECT_EQ(Control<QLineEdit>(W, "edt1")->text(), "10");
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
        const QString status = Control<QLabel>(*Window, "lbl12")->text();
        const QString serial = Control<QLabel>(*Window, "lbl15")->text();
        const std::string blocks = station.Block(0) + station.Block(1) + station.Block(2);
        Clock.Advance(std::chrono::seconds(2));
        QCoreApplication::processEvents();
        EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), status);
        EXPECT_EQ(Control<QLabel>(*Window, "lbl15")->text(), serial);
        EXPECT_EQ(station.Block(0) + station.Block(1) + station.Block(2), blocks);
    }
}

// A station whose replies come just after the 600 ms wait: each late answer arrives when the next
// request is already asked for. The info request takes any text, so the late answer of the
// request before (a serial number, a channel's values) would fit it; it is never shown as the
// info, with the fixed waits or quick exchanges.
TEST_F(FaultCases, ALateAnswerIsNeverShownAsAnotherRequestsReply) {
    struct Case {
        const char* Name;
        std::function<void(ui::TWelkorZidavRS&, sim::TSimStation&)> Act;
        bool Refresh; // S/N is read after the info, and fails as well
    };
    const auto late = [](sim::TSimStation& S) { S.Faults() = {{sim::TFault::LateReply}, 650}; };
    // The station turns late at the last channel of a poll: that channel times out.
    const auto pollLateAtTheLastChannel = [this, late](ui::TWelkorZidavRS& W, sim::TSimStation& S) {
        S.ReplyOverride =
            [&S, late](const wlink::TQueltoFormat97& R) -> std::optional<sim::TSimStation::TReply> {
            if (R.INST_ACK == wlink::INST_ReadMeasure && R.DATA == std::string(1, '\x03')) {
                late(S);
            }
            return std::nullopt;
        };
        ShowPage(W, 4);
        Clock.Advance(std::chrono::milliseconds(300)); // the next tick polls
        W.ValuesPage().tmr1Timer();
        EXPECT_EQ(Control<QProgressBar>(W, "pb1")->value(), 2);
    };
    const Case cases[] = {
        {"S/N, then Info",
         [late](ui::TWelkorZidavRS& W, sim::TSimStation& S) {
             late(S);
             Control<QPushButton>(W, "btn3")->click();
             EXPECT_EQ(Control<QLabel>(W, "lbl15")->text(), "Error reading S/N");
             Control<QPushButton>(W, "btnInfo")->click();
         },
         false},
        {"a poll whose last channel timed out, then Info",
         [pollLateAtTheLastChannel](ui::TWelkorZidavRS& W, sim::TSimStation& S) {
             pollLateAtTheLastChannel(W, S);
             Control<QPushButton>(W, "btnInfo")->click();
         },
         false},
        {"a poll whose last channel timed out, then Refresh",
         [pollLateAtTheLastChannel](ui::TWelkorZidavRS& W, sim::TSimStation& S) {
             pollLateAtTheLastChannel(W, S);
             Control<QPushButton>(W, "btnScan")->click();
         },
         true},
    };
    for (const bool quick : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (quick ? ", quick exchanges" : ", fixed waits"));
            NewBus();
            sim::TSimStation& station = AddStation();
            Start();
            Window->Session().SetQuick(quick);
            const auto linesBefore = TraceLines().size();
            c.Act(*Window, station);
            QCoreApplication::processEvents();
            EXPECT_EQ(Control<QLabel>(*Window, "lbl2")->text(), "Error reading info");
            if (c.Refresh) {
                EXPECT_EQ(Control<QLabel>(*Window, "lbl15")->text(), "Error reading S/N");
            }
            EXPECT_FALSE(TraceLines()
                             .mid(linesBefore)
                             .filter("Dropped, late answer to the last request: 2A 61 ")
                             .isEmpty());

            // The station is in time again: the info request's own late answer is waited out, and
            // the next Info shows the text.
            station.Faults() = {};
            station.ReplyOverride = nullptr;
            Control<QPushButton>(*Window, "btnInfo")->click();
            EXPECT_EQ(Control<QLabel>(*Window, "lbl2")->text(),
                      QString::fromStdString(station.InfoText));
        }
    }
}

} // namespace
