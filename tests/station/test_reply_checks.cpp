// SPDX-License-Identifier: MIT
// Which frame answers which request, and the station layer's replies under the simulated
// station's faults.

#include <functional>
#include <string>
#include <vector>

#include "link/uQuelto97.h"
#include "station/ReplyChecks.h"
#include "station/StationIo.h"
#include "tests/sim/SimRig.h"
#include "tests/station/StationRig.h"

namespace {

using namespace stationtest;
using simtest::SensorBlock;
using station::TFailure;
using wlink::TReplyVerdict;

wlink::TQueltoFormat97 Reply(std::uint8_t Ack, const std::string& Data) {
    std::string err;
    return wlink::sDecode_S97_e(err, wlink::sEncode_S97('\x0A', 0, Ack, Data));
}

TEST(ReplyChecks, EachRequestTakesOnlyItsOwnAnswer) {
    const std::string blockA = SensorBlock(1, 3, 0x0101, 10, "Outdoor");
    const std::string blockB = SensorBlock(2, 7, 0x0101, 10, "Pressure");
    const std::string values(91, '\x02');
    const std::string comm("\x0A\x06\x00\x01\x14\x04", 6);
    const struct {
        const char* Name;
        wlink::TRequest Request;
        std::uint8_t Ack;
        std::string Data;
        TReplyVerdict Verdict;
    } cases[] = {
        {"info, any text", wlink::ReadInfoRequest(), 0, "Welkor Zidav RS", TReplyVerdict::Answer},
        {"info, empty", wlink::ReadInfoRequest(), 0, "", TReplyVerdict::Answer},
        {"serial", wlink::ReadSNRequest(), 0, std::string(8, '\x01'), TReplyVerdict::Answer},
        {"serial, 24 bytes of info", wlink::ReadSNRequest(), 0, "Welkor Zidav RS, fw 2.14",
         TReplyVerdict::WrongLength},
        {"serial, empty", wlink::ReadSNRequest(), 0, "", TReplyVerdict::WrongLength},
        {"block 0", wlink::ReadBulkSetRequest(0), 0, comm, TReplyVerdict::Answer},
        {"block 0, a sensor block", wlink::ReadBulkSetRequest(0), 0, blockA,
         TReplyVerdict::WrongLength},
        {"block 2", wlink::ReadBulkSetRequest(2), 0, blockB, TReplyVerdict::Answer},
        {"block 2, channel A's block", wlink::ReadBulkSetRequest(2), 0, blockA,
         TReplyVerdict::NotTheAnswer},
        {"block 2, one byte short", wlink::ReadBulkSetRequest(2), 0, blockB.substr(0, 22),
         TReplyVerdict::WrongLength},
        {"values of B", wlink::ReadMeasureRequest(2), 0, values, TReplyVerdict::Answer},
        {"values of A, channel B's", wlink::ReadMeasureRequest(1), 0, values,
         TReplyVerdict::NotTheAnswer},
        {"block 1, empty", wlink::ReadBulkSetRequest(1), 0, "", TReplyVerdict::NotTheAnswer},
        {"values of B, cut short", wlink::ReadMeasureRequest(2), 0, values.substr(0, 90),
         TReplyVerdict::WrongLength},
        {"write, acknowledged", wlink::WriteBulkSetRequest(1, blockA), 0, "",
         TReplyVerdict::Answer},
        {"write, echoed", wlink::WriteBulkSetRequest(1, blockA), 0, blockA, TReplyVerdict::Answer},
        {"write, a late read of the block", wlink::WriteBulkSetRequest(2, blockB), 0, blockA,
         TReplyVerdict::NotTheAnswer},
        {"refusal of a read", wlink::ReadBulkSetRequest(1), 4, "", TReplyVerdict::Answer},
        {"refusal of a write", wlink::WriteBulkSetRequest(0, comm), 3, "", TReplyVerdict::Answer},
        {"error code with data", wlink::ReadBulkSetRequest(1), 1, blockA,
         TReplyVerdict::NotTheAnswer},
        {"notice sent on its own", wlink::ReadInfoRequest(), 0x0E, "", TReplyVerdict::NotTheAnswer},
        {"request of no command", wlink::ReadBulkSetRequest(4), 0, blockA,
         TReplyVerdict::NotTheAnswer},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(station::JudgeReply(c.Request, Reply(c.Ack, c.Data)), c.Verdict) << c.Name;
    }
}

class StationFaults : public StationRig {};

TEST_F(StationFaults, ALateAnswerNeverAnswersTheNextRequest) {
    Station->SetBlock(1, SensorBlock(1, 3, 0x0101, 10, "Outdoor"));
    Station->SetBlock(2, SensorBlock(2, 7, 0x0101, 10, "Pressure"));
    Station->SetFaults({{sim::TFault::LateReply}, 900});
    EXPECT_EQ(station::ReadBlock(Device, 1).Failure, TFailure::NoReply);
    // Channel A's answer is waited out before this request goes out; channel B's comes after its
    // wait.
    const station::TReply b = station::ReadBlock(Device, 2);
    EXPECT_EQ(b.Failure, TFailure::NoReply);
    EXPECT_TRUE(b.Payload.empty());
    // Block 2's answer and the serial number's: neither is a block 0.
    EXPECT_EQ(station::ReadSerial(Device).Failure, TFailure::NoReply);
    EXPECT_FALSE(station::ReadBlock(Device, 0).Ok());

    // The station answers in time again: the first request after the trouble waits out the last
    // late answer, then takes its own.
    Station->SetFaults({});
    const station::TReply a = station::ReadBlock(Device, 1);
    ASSERT_TRUE(a.Ok());
    EXPECT_EQ(a.Payload, Station->Block(1));
}

// Replies that come just after the wait, each into the next request's: the late answer would fit
// the next request too (any text is an info text, a refusal or a bare acknowledge answers any
// request), and is never taken for it, with the fixed wait or the quick one.
TEST_F(StationFaults, ALateAnswerThatWouldFitTheNextRequestIsNotTakenForIt) {
    using TAsk = std::function<station::TReply(const wlink::TDevicePtr&)>;
    const TAsk serial = [](const wlink::TDevicePtr& D) { return station::ReadSerial(D); };
    const TAsk valuesC = [](const wlink::TDevicePtr& D) { return station::ReadMeasure(D, 3); };
    const TAsk write = [this](const wlink::TDevicePtr& D) {
        return station::WriteBlock(D, 0, Station->Block(0));
    };
    const struct {
        const char* Name;
        TAsk First;
        std::vector<sim::TFault> Faults;
    } cases[] = {
        {"serial number, then info", serial, {sim::TFault::LateReply}},
        {"values of channel C, then info", valuesC, {sim::TFault::LateReply}},
        {"a refused serial number, then info",
         serial,
         {sim::TFault::LateReply, sim::TFault::ErrorAck}},
        {"an acknowledged write, then info", write, {sim::TFault::LateReply}},
    };
    for (const bool quick : {false, true}) {
        wlink::TExchangeHooks hooks;
        hooks.EndOnWholeReply = quick;
        Device->Link().SetHooks(hooks);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (quick ? ", quick" : ", fixed wait"));
            Station->SetFaults({c.Faults, 650});
            EXPECT_FALSE(c.First(Device).Answered());
            const station::TReply info = station::ReadInfo(Device);
            EXPECT_EQ(info.Failure, TFailure::NoReply);
            EXPECT_TRUE(info.Payload.empty());
            // In time again: the info request's own late answer is waited out, then the text comes.
            Station->SetFaults({});
            const station::TReply again = station::ReadInfo(Device);
            ASSERT_TRUE(again.Ok());
            EXPECT_EQ(again.Payload, Station->InfoText);
        }
    }
}

TEST_F(StationFaults, RepliesUnderTheOtherFaults) {
    const struct {
        const char* Name;
        sim::TFaults Faults;
        TFailure Info;
        TFailure Write;
    } cases[] = {
        {"junk before the reply", {{sim::TFault::Garbage}}, TFailure::None, TFailure::None},
        {"reply split over reports", {{sim::TFault::SplitReply}}, TFailure::None, TFailure::None},
        {"error acknowledge", {{sim::TFault::ErrorAck}}, TFailure::Refused, TFailure::Refused},
        {"writes refused", {{sim::TFault::RefuseWrite}}, TFailure::None, TFailure::Refused},
        {"malformed report", {{sim::TFault::BadCountByte}}, TFailure::NoReply, TFailure::NoReply},
        {"no reply", {{sim::TFault::NoReply}}, TFailure::NoReply, TFailure::NoReply},
    };
    const std::string comm = Station->Block(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Station->SetFaults(c.Faults);
        const station::TReply info = station::ReadInfo(Device);
        EXPECT_EQ(info.Failure, c.Info);
        if (info.Ok()) {
            EXPECT_EQ(info.Payload, Station->InfoText);
        }
        const station::TReply write = station::WriteBlock(Device, 0, comm);
        EXPECT_EQ(write.Failure, c.Write);
        Station->SetFaults({});
        station::ReadInfo(Device); // lets a late answer of the case pass
    }
    Station->SetFaults({{sim::TFault::RefuseWrite}, 900, 5, 10000, 3000, 3});
    const station::TReply refused = station::WriteBlock(Device, 0, comm);
    EXPECT_EQ(refused.Failure, TFailure::Refused);
    EXPECT_EQ(refused.Ack, 3);
}

} // namespace
