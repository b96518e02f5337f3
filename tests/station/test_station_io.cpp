// SPDX-License-Identifier: MIT
// Reads, verified writes and measured values through the station layer.

#include <QJsonObject>

#include "station/MeasuredValues.h"
#include "station/SettingsBlocks.h"
#include "station/StationIo.h"
#include "tests/sim/SimRig.h"
#include "tests/station/StationRig.h"

namespace {

using namespace stationtest;
using simtest::SensorBlock;
using station::TFailure;
using station::TWriteResult;

class StationIo : public StationRig {};

TEST_F(StationIo, RepliesAreJudgedByTheLengthTheirCommandExpects) {
    EXPECT_TRUE(station::ReadInfo(Device).Ok());
    const station::TReply serial = station::ReadSerial(Device);
    ASSERT_TRUE(serial.Ok());
    EXPECT_EQ(station::SerialText(serial.Payload), QStringLiteral("1234/567"));
    for (int id = 0; id <= 3; ++id) {
        const station::TReply block = station::ReadBlock(Device, id);
        EXPECT_TRUE(block.Ok()) << id;
        EXPECT_EQ(block.Payload, Station->Block(id));
    }
    Station->SerialBytes = std::string("\x00\x07\x00", 3);
    const station::TReply shortSerial = station::ReadSerial(Device);
    EXPECT_EQ(shortSerial.Failure, TFailure::WrongLength);
    EXPECT_EQ(station::SerialText(shortSerial.Payload), std::nullopt);
    // The values tab's index asks with no block: whatever comes back is no block.
    EXPECT_NE(station::ReadBlock(Device, 4).Failure, TFailure::None);

    Station->SetFaults({{sim::TFault::NoReply}});
    EXPECT_EQ(station::ReadInfo(Device).Failure, TFailure::NoReply);
    EXPECT_EQ(station::ReadBlock(nullptr, 1).Failure, TFailure::NoReply);
}

TEST_F(StationIo, AWriteIsDoneOnlyWhenTheReadBackEqualsWhatWasSent) {
    const std::string garden = SensorBlock(1, 3, 0x0101, 10, "Garden");
    struct Case {
        const char* Name;
        std::function<void(StationIo&)> Arrange;
        TWriteResult::TStep Step;
        const char* Field; // the field named as different, if any
    };
    const Case cases[] = {
        {"kept", [](StationIo&) {}, TWriteResult::Done, nullptr},
        {"acknowledged, not kept", [](StationIo& T) { T.DropWritesOf(0x31); },
         TWriteResult::ReadBackDiffers, "name"},
        {"no answer to the write",
         [](StationIo& T) { T.Station->SetFaults({{sim::TFault::NoReply}}); },
         TWriteResult::WriteFailed, nullptr},
        {"read-back cut short",
         [](StationIo& T) {
             T.Station->ReplyOverride =
                 [&T](const wlink::TQueltoFormat97& R) -> std::optional<sim::TSimStation::TReply> {
                 if (R.INST_ACK == 0x30) {
                     return sim::TSimStation::TReply{0, T.Station->Block(1).substr(0, 20)};
                 }
                 return std::nullopt;
             };
         },
         TWriteResult::ReadBackFailed, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Station->SetFaults({});
        Station->ReplyOverride = nullptr;
        Station->SetBlock(1, SensorBlock(1, 3, 0x0101, 10, "Outdoor"));
        // A case's answer that never came has had its time before the next case asks.
        Clock.Advance(std::chrono::seconds(1));
        c.Arrange(*this);
        const auto before = Clock.Now();
        const TWriteResult w = station::WriteVerified(Device, 1, garden);
        EXPECT_EQ(w.Step, c.Step);
        EXPECT_EQ(w.Ok(), c.Step == TWriteResult::Done);
        if (c.Field != nullptr) {
            ASSERT_EQ(w.Diffs.size(), 1u);
            EXPECT_EQ(w.Diffs[0].Field, QString::fromLatin1(c.Field));
            EXPECT_EQ(w.Diffs[0].Station.toString(), QStringLiteral("Outdoor"));
            EXPECT_EQ(w.Diffs[0].Wanted.toString(), QStringLiteral("Garden"));
        } else {
            EXPECT_TRUE(w.Diffs.empty());
        }
        if (c.Step != TWriteResult::WriteFailed) {
            // Two exchanges and the pause before the read-back.
            EXPECT_EQ(Clock.Now() - before, std::chrono::milliseconds(1300));
        }
    }
}

TEST_F(StationIo, BytesOutsideTheFieldsThatComeBackDifferentAreNamed) {
    std::string sent = SensorBlock(1, 3, 0x0101, 10, "Garden");
    DropWritesOf(0x31);
    std::string kept = sent;
    kept[2] = '\x02'; // the fixed byte after the type
    Station->SetBlock(1, kept);
    const TWriteResult w = station::WriteVerified(Device, 1, sent);
    EXPECT_EQ(w.Step, TWriteResult::ReadBackDiffers);
    ASSERT_EQ(w.Diffs.size(), 1u);
    EXPECT_EQ(w.Diffs[0].Field, QStringLiteral("raw"));
}

TEST(MeasuredValues, RecordsOfAPayload) {
    std::string payload(1, '\x01');
    const auto record = [](int Typ, int Status, const std::string& Unit, const std::string& Value) {
        std::string r(30, '\0');
        r[1] = static_cast<char>(Typ);
        r[2] = static_cast<char>(Status);
        r.replace(4, 10, std::string(10 - Unit.size(), ' ') + Unit);
        r.replace(20, 10, std::string(10 - Value.size(), ' ') + Value);
        return r;
    };
    payload += record(1, 0x80,
                      "\xB0"
                      "C",
                      "21.5") +
               record(2, 0x81, "%", "40") + record(0, 0, "", "");
    wlink::SetAnsiCodePage(1252);
    const auto values = station::DecodeMeasure(payload);
    ASSERT_TRUE(values);
    EXPECT_EQ((*values)[0].Typ, 1);
    EXPECT_EQ((*values)[0].Status, 0x80);
    EXPECT_EQ((*values)[0].Unit, QString::fromUtf8("°C"));
    EXPECT_EQ((*values)[0].UnitAsSent, QString::fromUtf8("        °C"));
    EXPECT_EQ((*values)[0].Value, QStringLiteral("      21.5"));
    EXPECT_EQ((*values)[1].Status, 0x81);
    EXPECT_EQ((*values)[2].Typ, 0);
    EXPECT_EQ((*values)[2].Unit, QString());
    // One byte short of the third record: no values at all.
    EXPECT_FALSE(station::DecodeMeasure(payload.substr(0, 90)));
    wlink::SetAnsiCodePage(0);
}

} // namespace
