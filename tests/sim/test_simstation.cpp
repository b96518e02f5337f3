// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "link/uHidDevice.h"
#include "tests/sim/SimRig.h"

using namespace simtest;
using namespace std::chrono_literals;
using sim::TFault;
using sim::TSimStation;

namespace {

// Drives the simulated station through raw request and reply bytes, on a clock that moves only
// when it is advanced, so no test really sleeps. A request is written to the station at once, the
// clock is moved past the reply's due time, and the queued input reports are then read and
// decoded. Each test gets a new fixture, so blocks, logs, faults and queued replies do not carry
// over. Within one test they do, and so does the time used up by each exchange, which the timing
// tests have to subtract.
class StationTest : public ::testing::Test {
protected:
    // Declared ahead of Station because members are built in declaration order and Station's
    // initialiser uses it.
    wlink::TManualClock Clock;
    TSimStation Station{Clock, L"WZ-0001", "sim:/hidraw0"};

    // Sends one request and waits for its reply on the manual clock. The result is empty when the
    // station gives no answer, so callers check it before they read the frame. The clock has moved
    // on when this returns.
    std::optional<TReplyFrame> Ask(std::uint8_t Inst, const std::string& Data = "",
                                   char Adr = wlink::s97_ADR_Universal, std::uint8_t Sig = 0) {
        return Exchange(Clock, Station, Inst, Data, Adr, Sig);
    }
    // Time passed on the manual clock, cut to whole milliseconds. Timing tests use it to find how
    // much of a delay their own exchanges have already spent.
    std::chrono::milliseconds Since(wlink::TClock::time_point Start) const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock.Now() - Start);
    }
};

// The byte order, as the write cases below show, is address, baud code, word code, protocol,
// timeout, termination. The address 0x0A is why replies in these tests come from '\x0A', and the
// timeout of 10 stands for 100 ms.
const std::string kDefaultBlock0 = Bytes({0x0A, 0x06, 0x00, 0x01, 0x0A, 0x04});

// ---- replies to the read commands -----------------------------------------------------------

struct ReadCase {
    const char* Name;
    std::uint8_t Inst;
    std::string Data;
    // The expected DATA in the read test. In the refusal test its first byte is the expected
    // acknowledge code instead, and DATA has to be empty.
    std::string Reply;
};

TEST_F(StationTest, ReadCommandsAnswerWithTheStationsPayloads) {
    const ReadCase cases[] = {
        {"info", 0xF3, "", "Welkor Zidav RS, fw 2.14"},
        {"serial", 0xFA, "", Bytes({0x04, 0xD2, 0x02, 0x37, 0, 0, 0, 0})},
        {"block 0", 0xF7, "", kDefaultBlock0},
        {"block A", 0x30, "\x01", SensorBlock(1, 3, 0x0101, 5, "Outdoor")},
        {"block B", 0x30, "\x02", SensorBlock(2, 7, 0x0101, 5, "Barometer")},
        {"block C", 0x30, "\x03", SensorBlock(3, 6, 0, 5, "Wind")},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The request goes to the universal address with a signature other than the default 0.
        // This shows that the signature is echoed, while the address in the reply is the station's
        // own and not the one that was asked.
        const auto reply = Ask(c.Inst, c.Data, wlink::s97_ADR_Universal, 0x5C);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Frame.DATA, c.Reply);
        EXPECT_EQ(reply->Frame.INST_ACK, 0);
        EXPECT_EQ(reply->Frame.ADR, '\x0A'); // the station's own address from block 0
        EXPECT_EQ(reply->Frame.SIG, 0x5C);
        // A whole, sound frame and nothing behind it.
        EXPECT_EQ(reply->Bytes, wlink::sEncode_S97('\x0A', 0x5C, 0, c.Reply));
    }
}

TEST_F(StationTest, RefusesUnknownInstructionsAndBadChannelBytes) {
    // Channel 0 is written as std::string(1, '\0') because a literal holding only a zero byte
    // would convert to an empty string, and the case would repeat the one without a channel.
    const ReadCase cases[] = {
        {"unknown instruction", 0x99, "", Bytes({wlink::s97_ACK_Invalid_INST})},
        {"instruction 0x00", 0x00, "", Bytes({wlink::s97_ACK_Invalid_INST})},
        {"block read without channel", 0x30, "", Bytes({wlink::s97_ACK_Invalid_DATA})},
        {"block read of channel 4", 0x30, "\x04", Bytes({wlink::s97_ACK_Invalid_DATA})},
        {"block read of two bytes", 0x30, "\x01\x01", Bytes({wlink::s97_ACK_Invalid_DATA})},
        {"measure of channel 0", 0x58, std::string(1, '\0'), Bytes({wlink::s97_ACK_Invalid_DATA})},
        {"measure without channel", 0x58, "", Bytes({wlink::s97_ACK_Invalid_DATA})},
        {"block 1..3 write of nothing", 0x31, "", Bytes({wlink::s97_ACK_Invalid_DATA})},
        {"block write for channel 4", 0x31, SensorBlock(4, 3, 0x0101, 5, "x"),
         Bytes({wlink::s97_ACK_Invalid_DATA})},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto reply = Ask(c.Inst, c.Data);
        // A refusal is still a reply: the station answers with a code and no data rather than
        // staying silent.
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Frame.INST_ACK, static_cast<std::uint8_t>(c.Reply[0]));
        EXPECT_EQ(reply->Frame.DATA, "");
    }
}

// ---- writes ---------------------------------------------------------------------------------

struct WriteCase {
    const char* Name;
    // 0 is the communication block, written with 0xE7. 1 to 3 are the channel blocks, written with
    // 0x31, where the first byte of the data names the channel.
    int Id;
    std::string Bytes;
    bool Valid;
};

TEST_F(StationTest, WritesAreValidatedStoredOnlyWhenValid) {
    // The cases sit on both sides of each limit: address 1 to 250, baud code up to 11, word code
    // up to 5, protocol 1 or 2, timeout from 1, termination 4 to 100. Channel blocks must be
    // exactly 23 bytes long, and which sensor codes are allowed depends on the channel: 6 is
    // refused on A and B but valid on C. North counts in tenths of a degree, so 3600 is 360.0 and
    // still valid, while 3601 is not.
    const WriteCase cases[] = {
        {"block 0 lowest values", 0, Bytes({1, 0, 0, 1, 1, 4}), true},
        {"block 0 highest values", 0, Bytes({250, 11, 5, 2, 255, 100}), true},
        {"address 0", 0, Bytes({0, 6, 0, 1, 10, 4}), false},
        {"address 251", 0, Bytes({251, 6, 0, 1, 10, 4}), false},
        {"baud code 12", 0, Bytes({10, 12, 0, 1, 10, 4}), false},
        {"word code 6", 0, Bytes({10, 6, 6, 1, 10, 4}), false},
        {"protocol 0", 0, Bytes({10, 6, 0, 0, 10, 4}), false},
        {"protocol 3", 0, Bytes({10, 6, 0, 3, 10, 4}), false},
        {"timeout 0", 0, Bytes({10, 6, 0, 1, 0, 4}), false},
        {"termination 3", 0, Bytes({10, 6, 0, 1, 10, 3}), false},
        {"termination 101", 0, Bytes({10, 6, 0, 1, 10, 101}), false},
        {"block 0 of 5 bytes", 0, Bytes({10, 6, 0, 1, 10}), false},
        {"block 0 of 7 bytes", 0, Bytes({10, 6, 0, 1, 10, 4, 0}), false},
        {"A none", 1, SensorBlock(1, 0, 0x0101, 5, "x"), true},
        {"A CO2", 1, SensorBlock(1, 5, 0x0101, 0, "CO2 probe"), true},
        {"A pressure", 1, SensorBlock(1, 7, 0x0101, 255, "0123456789abcdef"), true},
        {"A Davis", 1, SensorBlock(1, 6, 0x0101, 5, "x"), false},
        {"A code 8", 1, SensorBlock(1, 8, 0x0101, 5, "x"), false},
        {"B Dallas", 2, SensorBlock(2, 2, 0x0101, 5, "x"), true},
        {"B Davis", 2, SensorBlock(2, 6, 0x0101, 5, "x"), false},
        {"C Davis north 360.0", 3, SensorBlock(3, 6, 3600, 5, "Wind"), true},
        {"C none", 3, SensorBlock(3, 0, 0, 5, ""), true},
        {"C north 360.1", 3, SensorBlock(3, 6, 3601, 5, "Wind"), false},
        {"C SHT3x", 3, SensorBlock(3, 3, 0, 5, "Wind"), false},
        {"C detect", 3, SensorBlock(3, 254, 0, 5, "Wind"), false},
        {"A of 22 bytes", 1, SensorBlock(1, 3, 0x0101, 5, "x").substr(0, 22), false},
        {"A of 24 bytes", 1, SensorBlock(1, 3, 0x0101, 5, "x") + '\0', false},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The static check and the station's answer over the wire are held to the same table, so
        // the two cannot drift apart.
        EXPECT_EQ(TSimStation::BlockValid(c.Id, c.Bytes), c.Valid);
        const std::string before = Station.Block(c.Id);
        const auto reply = Ask(c.Id == 0 ? 0xE7 : 0x31, c.Bytes);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Frame.DATA, "");
        if (c.Valid) {
            EXPECT_EQ(reply->Frame.INST_ACK, wlink::s97_ACK_OK);
            EXPECT_EQ(Station.Block(c.Id), c.Bytes);
            // Reads the block back over the wire as well. It goes to the universal address, so it
            // still gets through when the case has just changed the station's own address.
            const auto back = c.Id == 0 ? Ask(0xF7) : Ask(0x30, Bytes({c.Id}));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->Frame.DATA, c.Bytes);
        } else {
            EXPECT_EQ(reply->Frame.INST_ACK, wlink::s97_ACK_Invalid_DATA);
            EXPECT_EQ(Station.Block(c.Id), before);
        }
        // Puts the old block back so that the next case starts from the defaults. Otherwise an
        // accepted block 0 would leave its address and timeout in force for all the cases after
        // it.
        Station.SetBlock(c.Id, before);
    }
}

TEST_F(StationTest, AnswersFromItsOwnAddressAndOnlyToItsAddresses) {
    // Changes the station's address from 0x0A to 0x21. The new address has to be in force from the
    // next request on.
    ASSERT_TRUE(Ask(0xE7, Bytes({0x21, 6, 0, 1, 10, 4})));
    const auto fromNew = Ask(0xF3);
    ASSERT_TRUE(fromNew);
    EXPECT_EQ(fromNew->Frame.ADR, '\x21');
    EXPECT_TRUE(Ask(0xF3, "", '\x21'));  // its own address
    EXPECT_FALSE(Ask(0xF3, "", '\x22')); // another station's
    // To all stations: carried out, not answered.
    EXPECT_FALSE(Ask(0xE7, Bytes({0x05, 6, 0, 1, 10, 4}), wlink::s97_ADR_Broadcast));
    EXPECT_EQ(Station.Block(0), Bytes({0x05, 6, 0, 1, 10, 4}));
    // All five requests are logged, including the one addressed to another station and the
    // broadcast. The log holds what was received, not what was answered.
    EXPECT_EQ(Station.Requests().size(), 5u);
}

// ---- framing of requests --------------------------------------------------------------------

TEST_F(StationTest, GathersARequestAcrossReportsAndSkipsJunkBeforeIt) {
    const std::string request = Frame(0x30, "\x02");
    ASSERT_TRUE(WriteBytes(Station, "\x00\x13junk" + request.substr(0, 3), 63));
    // The station has to keep the first three bytes between reports and complete the frame from
    // single bytes. No clock time passes between these writes, so the timeout for partial frames
    // does not come into play.
    ASSERT_TRUE(WriteBytes(Station, request.substr(3), 1)); // one byte per report
    Clock.Advance(600ms);
    std::string err;
    // The decoder reports failure through err, so an empty err has to be checked before the
    // decoded fields mean anything.
    const auto reply = wlink::sDecode_S97_e(err, ReadPayload(Station));
    ASSERT_EQ(err, "");
    EXPECT_EQ(reply.DATA, Station.Block(2));
    ASSERT_EQ(Station.Requests().size(), 1u);
    EXPECT_EQ(Station.Requests()[0], request);
    // In a request the INST_ACK field holds the instruction, in a reply the acknowledge code. Here
    // it is therefore 0x30 and not 0.
    EXPECT_EQ(Station.DecodedRequests()[0].INST_ACK, 0x30);
}

// A long run (the demo polls every 5 s for hours) keeps only the latest requests and reports.
TEST_F(StationTest, KeepsItsLogsOfRequestsAndReportsBounded) {
    // Three times the limit forces the logs to be trimmed repeatedly. As n is a multiple of 3, the
    // last request has (n - 1) % 3 = 2 and so asks for channel 3, which is what the end of both
    // request logs must show.
    const std::size_t n = 3 * TSimStation::kLogLimit;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string channel(1, static_cast<char>(1 + i % 3));
        ASSERT_TRUE(Ask(0x58, channel)) << i;
    }
    EXPECT_LE(Station.Requests().size(), TSimStation::kLogLimit);
    // The lower bound leaves the station free to drop old entries in batches, as long as at least
    // half the limit stays.
    EXPECT_GE(Station.Requests().size(), TSimStation::kLogLimit / 2);
    EXPECT_LE(Station.WrittenReports().size(), TSimStation::kLogLimit);
    // The latest stay, in order.
    EXPECT_EQ(Station.Requests().back(),
              Frame(0x58, std::string(1, static_cast<char>(1 + (n - 1) % 3))));
    EXPECT_EQ(Station.DecodedRequests().back().DATA,
              std::string(1, static_cast<char>(1 + (n - 1) % 3)));
}

TEST_F(StationTest, AnswersTwoRequestsOfOneReportInOrder) {
    // Both frames fit in one report, so the station must go on parsing after the first complete
    // frame instead of dropping the rest of the payload.
    ASSERT_TRUE(WriteBytes(Station, Frame(0xF3) + Frame(0xFA)));
    Clock.Advance(600ms);
    const std::string rx = ReadPayload(Station);
    EXPECT_EQ(rx, wlink::sEncode_S97('\x0A', 0, 0, Station.InfoText) +
                      wlink::sEncode_S97('\x0A', 0, 0, Station.SerialBytes));
}

TEST_F(StationTest, IgnoresFramesWithBadChecksumOrEndByte) {
    std::string badSum = Frame(0xF3);
    // A request without data is 9 bytes long: the checksum is at index 7 and the end byte at index
    // 8. Flipping one bit spoils the checksum alone.
    badSum[7] = static_cast<char>(badSum[7] ^ 0x01);
    std::string badEnd = Frame(0xF3);
    badEnd.back() = '\n';
    for (const std::string& frame : {badSum, badEnd}) {
        ASSERT_TRUE(WriteBytes(Station, frame));
        Clock.Advance(600ms);
        EXPECT_EQ(ReadPayload(Station), "");
    }
    EXPECT_EQ(Station.Requests().size(), 2u); // received and recorded all the same
    EXPECT_TRUE(Ask(0xF3));                   // and the station is not stuck
}

TEST_F(StationTest, DropsAPartialFrameOlderThanItsQueltoTimeout) {
    // Block 0 holds a Quelto timeout of 100 ms.
    const std::string request = Frame(0xF3);
    ASSERT_TRUE(WriteBytes(Station, request.substr(0, 5)));
    // One millisecond past the 100 ms timeout. The five old bytes must be gone by now, so the tail
    // written next completes nothing, and only the whole request behind it is recorded and
    // answered.
    Clock.Advance(101ms);
    ASSERT_TRUE(WriteBytes(Station, request.substr(5) + request));
    Clock.Advance(600ms);
    EXPECT_EQ(ReadPayload(Station), wlink::sEncode_S97('\x0A', 0, 0, Station.InfoText));
    EXPECT_EQ(Station.Requests().size(), 1u);
}

// ---- detection and calibration --------------------------------------------------------------

TEST_F(StationTest, DetectionSetsTheAttachedSensorAfterItsDelay) {
    for (const int channel : {1, 2}) {
        SCOPED_TRACE(channel);
        // Sensor codes 4 and 1 differ from the default codes 3 and 7 of these channels, so the
        // block before detection cannot be mistaken for the one after it. The array counts from 0,
        // the channels from 1.
        Station.AttachedSensor[channel - 1] = channel == 1 ? 4 : 1;
        const std::string old = Station.Block(channel);
        const auto start = Clock.Now();
        // Code 254 asks the station to detect the sensor. The write is acknowledged at once, long
        // before the result is known.
        const auto write = Ask(0x31, SensorBlock(channel, 254, 0x0101, 9, "Probe"));
        ASSERT_TRUE(write);
        EXPECT_EQ(write->Frame.INST_ACK, 0);
        // Still detecting: a read gives the block as it was.
        Clock.Advance(std::chrono::milliseconds(Station.DetectDelayMs) - Since(start) - 1ms);
        const auto during = Ask(0x30, Bytes({channel}));
        ASSERT_TRUE(during);
        EXPECT_EQ(during->Frame.DATA, old);
        const auto after = Ask(0x30, Bytes({channel}));
        ASSERT_TRUE(after);
        EXPECT_EQ(after->Frame.DATA,
                  SensorBlock(channel, Station.AttachedSensor[channel - 1], 0x0101, 9, "Probe"));
    }
}

TEST_F(StationTest, CalibrationTakesTheWindDirectionAtItsEndAsNorth) {
    // The direction must not be 0 when the calibration ends, because 0 is also what the block
    // holds until then.
    Clock.Advance(47s); // away from the start of the wind's cycle
    const auto start = Clock.Now();
    // 0xFFFF in the north field starts a calibration. It lies outside the valid range of 0 to 3600
    // and is not stored: the block holds north 0 until the calibration ends.
    ASSERT_TRUE(Ask(0x31, SensorBlock(3, 6, 0xFFFF, 5, "Wind")));
    EXPECT_EQ(Station.Block(3), SensorBlock(3, 6, 0, 5, "Wind"));
    Clock.Advance(std::chrono::milliseconds(Station.CalibrateDelayMs) - Since(start));
    // Read at the very moment the calibration ends, so it is the direction the station has to
    // store.
    const int north = Station.WindDirectionTenths();
    ASSERT_NE(north, 0);
    Clock.Advance(5s); // the wind has turned since; north stays where it was taken
    const auto back = Ask(0x30, "\x03");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Frame.DATA, SensorBlock(3, 6, north, 5, "Wind"));
}

TEST_F(StationTest, CalibratedNorthReadsAsZeroDirection) {
    Clock.Advance(47s);
    ASSERT_TRUE(Ask(0x31, SensorBlock(3, 6, 0xFFFF, 5, "Wind")));
    // The exchange above has used up part of the delay, and the 600 ms account for it. The clock
    // then stands at the end of the calibration, before the wind has turned away from the new
    // north.
    Clock.Advance(std::chrono::milliseconds(Station.CalibrateDelayMs) - 600ms);
    EXPECT_EQ(Station.Values(3)[0].Value, "0.0");
}

TEST_F(StationTest, ALaterWriteReplacesADetectionUnderWay) {
    ASSERT_TRUE(Ask(0x31, SensorBlock(1, 254, 0x0101, 5, "Probe")));
    ASSERT_TRUE(Ask(0x31, SensorBlock(1, 2, 0x0101, 5, "Dallas")));
    // Twice the delay is well past the time when the first detection would have finished. If it
    // were still pending, it would overwrite the Dallas block here.
    Clock.Advance(std::chrono::milliseconds(Station.DetectDelayMs) * 2);
    EXPECT_EQ(Station.Block(1), SensorBlock(1, 2, 0x0101, 5, "Dallas"));
}

// ---- measured values ------------------------------------------------------------------------

struct Record {
    int Typ;
    int Status;
    std::string Unit;  // the 10 unit bytes
    std::string Value; // the 10 value bytes
};

// A measurement reply is one channel byte followed by three records of 30 bytes, 91 in all, so
// slot 2 starts at 1 + 60 = 61. Within a record the type is at 1, the status at 2, the unit at 4
// to 13 and the value at 20 to 29. Callers check the length of 91 first, since substr throws when
// its start lies past the end.
Record RecordAt(const std::string& Reply, int Slot) {
    const std::string r = Reply.substr(1 + 30 * static_cast<std::size_t>(Slot), 30);
    // The cast to an unsigned byte keeps status 0x80 at 128. Where char is signed it would
    // otherwise become -128 and match no expected status.
    return {static_cast<std::uint8_t>(r[1]), static_cast<std::uint8_t>(r[2]), r.substr(4, 10),
            r.substr(20, 10)};
}

TEST_F(StationTest, MeasurementRepliesHaveTheStationsLayout) {
    struct Expected {
        int Typ;
        int Status;
        const char* Unit;
    };
    // An unused slot is still sent, with type 0, status 0 and a unit of ten spaces, so the reply
    // keeps its length however many values a channel has.
    const Expected blank{0, 0x00, "          "};
    // Units are right-aligned in ten characters. The literals are split after \xB0 because a hex
    // escape takes in every hex digit that follows, and the C would become part of it.
    const Expected channels[3][3] = {
        {{1, 0x80,
          "        \xB0"
          "C"},
         {2, 0x80, "         %"},
         {3, 0x80,
          "        \xB0"
          "C"}},
        {{5, 0x80, "       hPa"}, blank, blank},
        {{6, 0x80, "         \xB0"}, {7, 0x80, "       m/s"}, blank},
    };
    for (int channel = 1; channel <= 3; ++channel) {
        SCOPED_TRACE(channel);
        const auto reply = Ask(0x58, Bytes({channel}));
        ASSERT_TRUE(reply);
        const std::string& data = reply->Frame.DATA;
        ASSERT_EQ(data.size(), 91u);
        EXPECT_EQ(data[0], channel);
        for (int slot = 0; slot < 3; ++slot) {
            const Record r = RecordAt(data, slot);
            const Expected& e = channels[channel - 1][slot];
            EXPECT_EQ(r.Typ, e.Typ);
            EXPECT_EQ(r.Status, e.Status);
            EXPECT_EQ(r.Unit, e.Unit);
            ASSERT_EQ(r.Value.size(), 10u);
            if (e.Typ != 0) {
                // A number right-aligned in its 10 characters.
                EXPECT_NE(r.Value.back(), ' ');
                char* end = nullptr;
                // strtod skips the leading spaces and stops at the first character that is not
                // part of a number. Ending exactly at the end of the field shows that the rest is
                // one number with nothing behind it.
                std::strtod(r.Value.c_str(), &end);
                EXPECT_EQ(end, r.Value.c_str() + r.Value.size()) << r.Value;
            }
        }
    }
}

TEST_F(StationTest, LiveValuesStayPlausibleAndChangeSmoothlyOverADay) {
    const auto number = [](const sim::TSimValue& V) {
        return std::strtod(V.Value.c_str(), nullptr);
    };
    std::string firstTemperature;
    bool temperatureChanged = false;
    // Each pass moves the clock by 1 s and then by 7 min - 1 s, exactly the step of the counter.
    // The day is covered by 206 samples.
    for (int minute = 0; minute < 24 * 60; minute += 7) {
        SCOPED_TRACE(minute);
        const auto a = Station.Values(1);
        const auto b = Station.Values(2);
        const auto c = Station.Values(3);
        const double t = number(a[0]), rh = number(a[1]), dew = number(a[2]);
        EXPECT_TRUE(t > -40 && t < 60) << t;
        EXPECT_TRUE(rh >= 0 && rh <= 100) << rh;
        // The dew point cannot lie above the temperature. The 0.01 allows for both values having
        // been turned into text and back.
        EXPECT_LE(dew, t + 0.01);
        EXPECT_TRUE(number(b[0]) > 950 && number(b[0]) < 1060);
        EXPECT_TRUE(number(c[0]) >= 0 && number(c[0]) < 360);
        EXPECT_GE(number(c[1]), 0);
        firstTemperature = firstTemperature.empty() ? a[0].Value : firstTemperature;
        // Guards against a station that passes all the range and smoothness checks by sending a
        // constant.
        temperatureChanged = temperatureChanged || a[0].Value != firstTemperature;
        // One second later nothing has jumped.
        Clock.Advance(1s);
        EXPECT_NEAR(number(Station.Values(1)[0]), t, 0.2);
        EXPECT_NEAR(number(Station.Values(2)[0]), number(b[0]), 0.2);
        Clock.Advance(7min - 1s);
    }
    EXPECT_TRUE(temperatureChanged);
}

TEST_F(StationTest, ValuesOfTheReplyFollowTheClock) {
    const auto first = Ask(0x58, "\x03");
    Clock.Advance(60s);
    const auto later = Ask(0x58, "\x03");
    ASSERT_TRUE(first && later);
    // Slot 0 of channel 3 is the wind direction and slot 1 the wind speed. Both must differ after
    // a minute, so the values are computed when asked for and not once at the start.
    EXPECT_NE(RecordAt(first->Frame.DATA, 0).Value, RecordAt(later->Frame.DATA, 0).Value);
    EXPECT_NE(RecordAt(first->Frame.DATA, 1).Value, RecordAt(later->Frame.DATA, 1).Value);
}

TEST_F(StationTest, ADisconnectedChannelSendsEmptyRecords) {
    // Index 1 is channel 2.
    Station.ChannelConnected[1] = false;
    const auto reply = Ask(0x58, "\x02");
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->Frame.DATA.size(), 91u);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(RecordAt(reply->Frame.DATA, slot).Typ, 0);
        EXPECT_EQ(RecordAt(reply->Frame.DATA, slot).Status, 0x00);
    }
    EXPECT_EQ(RecordAt(Ask(0x58, "\x01")->Frame.DATA, 0).Typ, 1); // the others still measure
}

TEST_F(StationTest, SensorFaultMarksSomeValuesNowAndThen) {
    // Collects the distinct statuses seen in 40 steps of 2.5 s, 100 s in all. Slots of type 0 are
    // left out because their status 0 would hide what the used slots report. The second call goes
    // on from where the first left the clock.
    const auto statuses = [this] {
        std::set<int> seen;
        for (int i = 0; i < 40; ++i) {
            for (int channel = 1; channel <= 3; ++channel) {
                for (const auto& v : Station.Values(channel)) {
                    if (v.Typ != 0) {
                        seen.insert(v.Status);
                    }
                }
            }
            Clock.Advance(2500ms);
        }
        return seen;
    };
    EXPECT_EQ(statuses(), (std::set<int>{0x80}));
    Station.SensorFault = true;
    // Both statuses must turn up: the fault marks some values with 0x81 while others stay at 0x80.
    EXPECT_EQ(statuses(), (std::set<int>{0x80, 0x81}));
}

// ---- faults ---------------------------------------------------------------------------------

TEST_F(StationTest, LateReplyArrivesAfterTheExchangesWait) {
    // The second field is the delay of the late reply in milliseconds. The reads at 600 ms and 899
    // ms find nothing, and the one at 900 ms gets the whole reply, so the due time itself counts
    // as due.
    Station.SetFaults({{TFault::LateReply}, 900});
    ASSERT_TRUE(WriteBytes(Station, Frame(0xF3)));
    Clock.Advance(600ms);
    EXPECT_EQ(ReadPayload(Station), "");
    Clock.Advance(299ms);
    EXPECT_EQ(ReadPayload(Station), "");
    Clock.Advance(1ms);
    EXPECT_EQ(ReadPayload(Station), wlink::sEncode_S97('\x0A', 0, 0, Station.InfoText));
}

TEST_F(StationTest, OrdinaryReplyIsDueAfterItsLatency) {
    ASSERT_TRUE(WriteBytes(Station, Frame(0xF3)));
    Clock.Advance(std::chrono::milliseconds(Station.ReplyLatencyMs - 1));
    EXPECT_EQ(ReadPayload(Station), "");
    Clock.Advance(1ms);
    EXPECT_NE(ReadPayload(Station), "");
}

TEST_F(StationTest, NoReplyTakesRequestsAndAnswersNothing) {
    Station.SetFaults({{TFault::NoReply}});
    EXPECT_FALSE(Ask(0xF3));
    Clock.Advance(10s);
    // An empty queue, and not just an empty read, shows that no reply is waiting with a later due
    // time.
    EXPECT_EQ(Station.QueuedReports(), 0u);
    EXPECT_EQ(Station.Requests(), std::vector<std::string>{Frame(0xF3)});
}

TEST_F(StationTest, SplitReplyCutsTheReplyIntoSmallReports) {
    // The third field is the largest number of payload bytes in one report.
    Station.SetFaults({{TFault::SplitReply}, 900, 5});
    ASSERT_TRUE(WriteBytes(Station, Frame(0xF3)));
    Clock.Advance(600ms);
    const std::vector<std::string> reports = ReadReports(Station);
    const std::string whole = wlink::sEncode_S97('\x0A', 0, 0, Station.InfoText);
    // Division rounded up. The reply has 24 bytes of text and 9 of framing, 33 in all, which gives
    // (33 + 4) / 5 = 7 reports, the last holding 3 bytes.
    ASSERT_EQ(reports.size(), (whole.size() + 4) / 5);
    std::string joined;
    for (const std::string& r : reports) {
        // Whatever the payload, a report keeps its full 65 bytes: a zero byte, the count, then 63
        // bytes filled up with zeros.
        ASSERT_EQ(r.size(), 65u);
        EXPECT_EQ(r[0], '\0');
        EXPECT_LE(r[1], 5);
        joined += r.substr(2, static_cast<std::size_t>(r[1]));
        EXPECT_EQ(r.substr(2 + static_cast<std::size_t>(r[1])),
                  std::string(63 - static_cast<std::size_t>(r[1]), '\0'));
    }
    EXPECT_EQ(joined, whole);
}

TEST_F(StationTest, LongRepliesFillWholeReportsWithoutSplitFault) {
    Station.InfoText = std::string(100, 'i');
    ASSERT_TRUE(WriteBytes(Station, Frame(0xF3)));
    Clock.Advance(600ms);
    const std::vector<std::string> reports = ReadReports(Station);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0][1], 63);
    // 100 bytes of text and 9 of framing make 109. The first report takes 63 and the second the
    // remaining 46.
    EXPECT_EQ(reports[1][1], 109 - 63);
}

TEST_F(StationTest, GarbageComesAheadOfTheReply) {
    Station.SetFaults({{TFault::Garbage}});
    ASSERT_TRUE(WriteBytes(Station, Frame(0xF3)));
    Clock.Advance(600ms);
    const std::string rx = ReadPayload(Station);
    const std::string whole = wlink::sEncode_S97('\x0A', 0, 0, Station.InfoText);
    ASSERT_GT(rx.size(), whole.size());
    // The length of the junk is not known beforehand, so the known reply is cut off from the end
    // and what stands before it is the junk.
    const std::string junk = rx.substr(0, rx.size() - whole.size());
    EXPECT_EQ(junk.find('*'), std::string::npos);
    EXPECT_EQ(rx.substr(junk.size()), whole);
}

TEST_F(StationTest, BadCountByteStopsTheReaderAndLeavesTheReplyQueued) {
    Station.SetFaults({{TFault::BadCountByte}, 900, 4});
    // The reply has to span several reports, or nothing would be left in the queue behind the one
    // with the bad count. The active faults are a list, so two can act on the same reply.
    Station.Faults().Active.push_back(TFault::SplitReply);
    ASSERT_TRUE(WriteBytes(Station, Frame(0xF3)));
    Clock.Advance(600ms);
    EXPECT_EQ(ReadPayload(Station), "");
    EXPECT_GT(Station.QueuedReports(), 0u);
    // What stays queued is the rest of the frame after its first 4 bytes.
    const std::string whole = wlink::sEncode_S97('\x0A', 0, 0, Station.InfoText);
    // The first read lost the 4 bytes of the bad report for good. This one starts with the next
    // report, so the reply comes without its beginning.
    EXPECT_EQ(ReadPayload(Station), whole.substr(4));
}

TEST_F(StationTest, WrongLengthDropsTheLastDataByteInASoundFrame) {
    Station.SetFaults({{TFault::WrongLength}});
    const auto reply = Ask(0x30, "\x01");
    ASSERT_TRUE(reply);
    // The block has 23 bytes and 22 arrive. The frame is encoded anew around the shorter data, so
    // it decodes without error and only a check of the data length can notice the loss.
    EXPECT_EQ(reply->Frame.DATA, Station.Block(1).substr(0, 22));
    EXPECT_EQ(reply->Bytes, wlink::sEncode_S97('\x0A', 0, 0, Station.Block(1).substr(0, 22)));
}

TEST_F(StationTest, ErrorAckAnswersWithCodeOneAndCarriesNothingOut) {
    Station.SetFaults({{TFault::ErrorAck}});
    const std::string block = SensorBlock(1, 2, 0x0101, 5, "Dallas");
    const std::vector<std::pair<std::uint8_t, std::string>> requests = {{0xF3, ""}, {0x31, block}};
    for (const auto& [inst, data] : requests) {
        const auto reply = Ask(inst, data);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Frame.INST_ACK, wlink::s97_ACK_Error);
        EXPECT_EQ(reply->Frame.DATA, "");
    }
    // The refused write was a valid one, so the unchanged block shows that the fault comes before
    // the request is carried out.
    EXPECT_NE(Station.Block(1), block);
}

TEST_F(StationTest, ReplyOverrideAnswersInsteadOfTheStation) {
    // Returning a value replaces the station's reply, and nullopt lets the station answer as
    // usual. The lambda needs its written return type because its two return statements have
    // different types.
    Station.ReplyOverride =
        [](const wlink::TQueltoFormat97& R) -> std::optional<TSimStation::TReply> {
        if (R.INST_ACK == 0xFA) {
            return TSimStation::TReply{0, "12345"};
        }
        return std::nullopt;
    };
    EXPECT_EQ(Ask(0xFA)->Frame.DATA, "12345");
    EXPECT_EQ(Ask(0xF3)->Frame.DATA, Station.InfoText);
}

// ---- the device below the station -----------------------------------------------------------

TEST(SimDeviceTest, UnpluggedDeviceFailsWritesAndDeliversNothing) {
    wlink::TManualClock clock;
    TSimStation station(clock, L"WZ-0001", "sim:/hidraw0");
    // Leaves a reply in the queue. The clock then runs a full second past its due time, so if
    // unplugging did not clear the queue, the read after plugging back would deliver it.
    ASSERT_TRUE(WriteBytes(station, Frame(0xF3)));
    station.SetPlugged(false);
    clock.Advance(1s);
    EXPECT_FALSE(WriteBytes(station, Frame(0xF3)));
    EXPECT_EQ(station.LastError(), "device unplugged");
    std::uint8_t buffer[65] = {};
    EXPECT_FALSE(station.ReadFileEx(buffer, sizeof buffer, [] {}));
    EXPECT_EQ(station.GetOverlappedReadResult(), 0u);
    // Plugged back: what was queued before went with the unplug.
    station.SetPlugged(true);
    EXPECT_EQ(ReadPayload(station), "");
    EXPECT_TRUE(Exchange(clock, station, 0xF3));
}

TEST(SimDeviceTest, ReadsCopyAtMostTheBufferAndReportNothingDueAsZero) {
    wlink::TManualClock clock;
    sim::TSimDevice device(clock, L"Acme", L"Gadget", L"", 1, 2, "sim:/hidraw9");
    std::uint8_t buffer[8] = {};
    ASSERT_TRUE(device.ReadFileEx(buffer, sizeof buffer, [] {}));
    EXPECT_EQ(device.GetOverlappedReadResult(), 0u);
    device.CancelIo();
    // The length of 5 is given because the literal starts with a zero byte. The literal is split
    // because \x03 would otherwise take in the letters abc as hex digits. With the 60 bytes of
    // filling the report has its full 65, and the second argument makes it due in 10 ms.
    device.QueueInputReport(std::string("\x00\x03"
                                        "abc",
                                        5) +
                                std::string(60, 'z'),
                            10);
    ASSERT_TRUE(device.ReadFileEx(buffer, 4, [] {}));
    EXPECT_EQ(device.GetOverlappedReadResult(), 0u); // not due yet
    clock.Advance(10ms);
    ASSERT_TRUE(device.ReadFileEx(buffer, 4, [] {}));
    ASSERT_EQ(device.GetOverlappedReadResult(), 4u);
    // Compares one byte more than was read: buffer[4] must still be the zero it was set to, which
    // shows that the copy stopped at the 4 bytes asked for.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), std::string("\x00\x03"
                                                                           "ab\0",
                                                                           5));
    // The part of the report that did not fit is dropped with it and does not come with a later
    // read.
    EXPECT_EQ(device.QueuedReports(), 0u);
}

TEST(SimDeviceTest, PlainDeviceRecordsWritesAndNeverAnswers) {
    wlink::TManualClock clock;
    sim::TSimDevice device(clock, L"Korvant s.r.o.", L"Welkor RS programmer", L"", 1, 2, "p");
    ASSERT_TRUE(WriteBytes(device, Frame(0xF3)));
    clock.Advance(10s);
    EXPECT_EQ(ReadPayload(device), "");
    EXPECT_EQ(device.WrittenReports(), std::vector<std::string>{OutputReport(Frame(0xF3))});
}

TEST(SimDeviceTest, RefusesReportsOfAnotherLength) {
    wlink::TManualClock clock;
    sim::TSimDevice device(clock, L"Acme", L"Gadget", L"", 1, 2, "sim:/hidraw9");
    const std::string shortReport = OutputReport("abc", 64);
    // Starts at a value the device would not give, so the 0 checked below must have been written
    // by the failed call.
    std::uint32_t written = 99;
    EXPECT_FALSE(
        device.WriteFile(reinterpret_cast<const std::uint8_t*>(shortReport.data()), 64, written));
    EXPECT_EQ(written, 0u);
    EXPECT_NE(device.LastError(), "");
    EXPECT_TRUE(device.WrittenReports().empty());
}

// ---- what the station receives of an output report ------------------------------------------

// A device that keeps the payload of every output report it takes.
class TPayloadDevice final : public sim::TSimDevice {
public:
    using TSimDevice::TSimDevice;
    // One entry for each accepted report, in order. A count of 0 also adds an entry, an empty
    // string.
    std::vector<std::string> Payloads;

protected:
    // Receives only the bytes the count covers, without byte 0 and the count itself. Ignored
    // reports do not get here.
    void OnPayload(const std::string& Payload) override { Payloads.push_back(Payload); }
};

struct ReceiveCase {
    const char* Name;
    std::uint8_t Byte0; // the report id's place
    std::uint8_t Count;
    bool Taken;
};

// GoogleTest finds this through the type's namespace and uses it in its messages. Without it, a
// failure would print the raw bytes of the struct.
void PrintTo(const ReceiveCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

class StrictReceiveTest : public testing::TestWithParam<ReceiveCase> {};

// As behind the Windows HID stack: byte 0 of the 65-byte report never reaches the station, which
// receives 64 bytes, the count first, and ignores a report whose count does not fit in 63. The
// write succeeds either way.
TEST_P(StrictReceiveTest, ByteZeroIsDroppedAndTheCountMustFit) {
    const ReceiveCase& c = GetParam();
    wlink::TManualClock clock;
    TPayloadDevice device(clock, L"Acme", L"Gadget", L"", 1, 2, "sim:/hidraw9");
    std::string report(65, '\0');
    report[0] = static_cast<char>(c.Byte0);
    report[1] = static_cast<char>(c.Count);
    for (std::size_t i = 2; i < report.size(); ++i) {
        // Neighbouring bytes differ and none is zero, so a payload taken one place off or one byte
        // too long does not compare equal. With a count of 9 the payload is bytes 2 to 10, the
        // characters from '2' to ':'.
        report[i] = static_cast<char>('0' + i % 64);
    }
    std::uint32_t written = 0;
    EXPECT_TRUE(
        device.WriteFile(reinterpret_cast<const std::uint8_t*>(report.data()), 65, written));
    EXPECT_EQ(written, 65u);
    // The log keeps the report as written, with byte 0 and even when its count is bad. Only the
    // payload handed on is affected.
    EXPECT_EQ(device.WrittenReports(), std::vector<std::string>{report});
    if (c.Taken) {
        EXPECT_EQ(device.Payloads, std::vector<std::string>{report.substr(2, c.Count)});
        EXPECT_EQ(device.IgnoredReports(), 0u);
    } else {
        EXPECT_TRUE(device.Payloads.empty());
        EXPECT_EQ(device.IgnoredReports(), 1u);
    }
}

// The last argument names each instance after its case. GoogleTest accepts only letters, digits
// and underscores there, and each name must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Reports, StrictReceiveTest,
    testing::Values(ReceiveCase{"TransportForm", 0x40, 9, true},
                    ReceiveCase{"ZeroIdPlace", 0x00, 9, true},
                    ReceiveCase{"AnyIdPlace", 0xFF, 9, true},
                    ReceiveCase{"FullReport", 0x40, 63, true},
                    ReceiveCase{"NoPayload", 0x40, 0, true},
                    // What a station receives when byte 0 reaches it: 0x40 read as the count.
                    ReceiveCase{"CountOneTooMany", 0x00, 64, false},
                    ReceiveCase{"CountFarBeyond", 0x40, 255, false}),
    [](const testing::TestParamInfo<ReceiveCase>& Info) { return std::string(Info.param.Name); });

// The request of a report that is ignored is lost: the station answers nothing of it, and takes
// the next whole request as ever.
TEST_F(StationTest, AReportWhoseCountDoesNotFitIsIgnored) {
    const std::string request = Frame(0xF3);
    std::string report = OutputReport(request);
    report[1] = 64; // one more than the report holds
    std::uint32_t written = 0;
    ASSERT_TRUE(
        Station.WriteFile(reinterpret_cast<const std::uint8_t*>(report.data()), 65, written));
    Clock.Advance(600ms);
    EXPECT_EQ(ReadPayload(Station), "");
    // The bytes of the report did not reach the frame parser at all, unlike a frame with a bad
    // checksum, which is logged. Nothing of it is left to disturb the next request either.
    EXPECT_TRUE(Station.Requests().empty());
    EXPECT_EQ(Station.IgnoredReports(), 1u);
    const auto reply = Ask(0xF3);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Frame.DATA, Station.InfoText);
}

} // namespace

namespace {

// Reports longer than 257 bytes: the count byte holds at most 255, so a long reply goes out in
// pieces of 255 and the transport joins them to the very bytes sent.
TEST(StationLongReports, ReplyPiecesFitTheCountByte) {
    wlink::TManualClock clock;
    TSimStation station{clock, L"WZ-0001", "sim:/hidraw0"};
    // Input reports of 300 bytes, output reports of 65. By size alone a single input report would
    // have room for 298 payload bytes.
    station.SetCaps({300, 65});
    // 283 bytes of text and 9 of framing make 292, which would fit the report but not the count
    // byte. The reply therefore goes out as 255 and 37 bytes. The different ending shows whether
    // the second piece was joined on.
    station.InfoText = std::string(280, 'x') + "end";
    wlink::THidDevice device;
    // The station stays a local of this test. The transport works through the pointer and is
    // detached again at the end, while the station still exists.
    device.SetCore(&station);
    ASSERT_TRUE(device.Write(wlink::sEncode_S97(wlink::s97_ADR_Universal, 0, 0xF3, "")));
    clock.Advance(100ms);
    const std::string rx = device.Read();
    EXPECT_EQ(rx, wlink::sEncode_S97('\x0A', 0, 0, station.InfoText));
    device.SetCore(nullptr);
}

} // namespace
