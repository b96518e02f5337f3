// SPDX-License-Identifier: MIT
// The request/response exchange and the five device commands, against a scripted device that
// answers requests with queued input reports. Waits run on the manual clock.

#include <gtest/gtest.h>
#include <ostream>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "link/Clock.h"
#include "link/uQuelto97.h"
#include "link/uWelkorCommands.h"
#include "tests/link/FakeHidDevice.h"

using linktest::Hex;
using linktest::ReportPayload;
using linktest::TFakeHidDevice;
using namespace wlink;
using namespace std::chrono_literals;

namespace {

// A fake station: gathers the request from the output reports and, once it is whole, queues the
// reply that Answer gives (nothing when Answer gives nullopt), cut into reports of Per bytes.
class TScriptedStation : public TFakeHidDevice {
public:
    // Called once for each whole request. An unset function and a nullopt result both leave the
    // station silent.
    std::function<std::optional<std::string>(const TQueltoFormat97& Request)> Answer;
    // Payload bytes in each reply report; 63 fills a 65-byte report once its id and count bytes
    // are taken off.
    std::size_t Per = 63;
    std::vector<std::string> Requests;

    TScriptedStation() {
        // The hook runs inside WriteFile after a successful write, so the reply is already queued
        // when the write returns. A failed write never gets here, and its bytes are not gathered.
        OnReport = [this](const std::string& Report) {
            FAssembly += ReportPayload(Report);
            // NUM lies at offsets 2 and 3, so the length of the request is unknown until four
            // bytes are there.
            if (FAssembly.size() < 4) {
                return;
            }
            // Plain char may be signed, so both bytes go through unsigned char; otherwise a byte
            // from 0x80 up could make the length wrong. 01 31 gives 1 * 256 + 49 = 305.
            const std::size_t num = std::size_t{static_cast<unsigned char>(FAssembly[2])} * 256u +
                                    static_cast<unsigned char>(FAssembly[3]);
            // NUM counts what follows it, so the four bytes up to its end are added: NUM 5 means a
            // frame of nine bytes.
            const std::size_t whole = num + 4u;
            if (FAssembly.size() < whole) {
                return;
            }
            const std::string request = FAssembly.substr(0, whole);
            // Emptied as soon as the request is cut out, so the next one is gathered from offset
            // 0. Padding does not get in, because ReportPayload stops at the count byte.
            FAssembly.clear();
            Requests.push_back(request);
            std::string err;
            const TQueltoFormat97 decoded = sDecode_S97_e(err, request);
            if (Answer) {
                if (const auto reply = Answer(decoded)) {
                    QueuePayload(*reply, Per);
                }
            }
        };
    }

private:
    // Payload of a request that is not yet whole. It is kept between reports, since a long request
    // takes several writes.
    std::string FAssembly;
};

// The acknowledge code takes the place that the instruction has in a request, so the same encoder
// builds both directions.
std::string Reply(std::uint8_t Ack, const std::string& Data) {
    return sEncode_S97(s97_ADR_Universal, 0, Ack, Data);
}

// Each test gets its own clock, station and link session. Members are destroyed in reverse order,
// so Device and Link go before the Station whose address Device was given; keep Station declared
// above them.
class ExchangeTest : public testing::Test {
protected:
    TManualClock Clock;
    std::vector<std::string> Lines;
    std::function<void()> DuringWait; // run at each of the wait's event steps
    // Counts over the whole test and is not reset between exchanges, so a step number used in a
    // second exchange must allow for the steps of the first.
    int EventSteps = 0;
    std::vector<TClock::time_point> EventTimes;
    TScriptedStation Station;
    std::shared_ptr<TLinkSession> Link = std::make_shared<TLinkSession>();
    TDevicePtr Device = Link->MakeDevice();

    void SetUp() override {
        SetProgramClock(&Clock);
        // The first hook collects the trace lines, the second stands in for the event processing
        // during a wait. Both capture the fixture, so the session must not be used after it is
        // gone.
        Link->SetHooks({[this](const std::string& Line) { Lines.push_back(Line); },
                        [this] {
                            ++EventSteps;
                            // The count and time are taken before DuringWait runs: the first step
                            // is number 1, and a nested exchange that moves the clock cannot
                            // change the time noted for this step.
                            EventTimes.push_back(Clock.Now());
                            if (DuringWait) {
                                DuringWait();
                            }
                        }});
        Device->SetCore(&Station);
    }
    // This runs before the members are destroyed, so the program clock no longer points at Clock
    // when Clock goes.
    void TearDown() override { SetProgramClock(nullptr); }
    // The reply arrives during the wait, after event step Step.
    void ReplyAtStep(int Step, const std::string& Bytes) {
        // Step and Bytes are captured by value because the function has returned long before the
        // wait calls this. The test for equality queues the reply once, not at each later step.
        DuringWait = [this, Step, Bytes] {
            if (EventSteps == Step) {
                Station.QueuePayload(Bytes);
            }
        };
    }
    void AnswerWith(std::uint8_t Ack, const std::string& Data) {
        // Captured by value as well, since the answer is given during a later exchange.
        Station.Answer = [=](const TQueltoFormat97&) { return Reply(Ack, Data); };
    }
};

} // namespace

TEST(HexLine, UpperCaseByteAndBlank) {
    // Lower-case input comes out in upper case, and each byte is followed by a blank, the last one
    // too. The expected trace lines below rely on that final blank.
    EXPECT_EQ(HexLine("Tx:", Hex("2A 61 00 ab FF")), "Tx:2A 61 00 AB FF ");
    EXPECT_EQ(HexLine("Rx:", ""), "Rx:");
}

TEST_F(ExchangeTest, InfoExchangeTracesBothFramesAndReturnsTheData) {
    AnswerWith(0, "Welkor");
    const TClock::time_point start = Clock.Now();
    // The starting values "stale" and 99 show which outputs an exchange writes: the text is
    // cleared or replaced in every case, the acknowledge code only when a reply was decoded.
    std::string back = "stale";
    std::uint8_t ack = 99;
    ASSERT_TRUE(SendAndReceive(Device, 0xFE, 0, 0xF3, "", back, ack));
    EXPECT_EQ(back, "Welkor");
    EXPECT_EQ(ack, 0);
    ASSERT_EQ(Lines.size(), 2u);
    EXPECT_EQ(Lines[0], "Tx:2A 61 00 05 FE 00 F3 7E 0D ");
    EXPECT_EQ(Lines[1], HexLine("Rx:", Reply(0, "Welkor")));
    ASSERT_EQ(Station.Written.size(), 1u);
    // One report of 65 bytes: the leading 0x40, the count 9, the nine frame bytes and 54 zeros of
    // padding.
    EXPECT_EQ(Station.Written[0], Hex("40 09 2A 61 00 05 FE 00 F3 7E 0D") + std::string(54, '\0'));
    // Six steps of 100 ms, the events run after each pause.
    ASSERT_EQ(EventSteps, 6);
    for (int i = 0; i < 6; ++i) {
        // The first event step sees 100 ms and the last 600 ms. A step run before its pause would
        // see 0 ms and fail here.
        EXPECT_EQ(EventTimes[static_cast<std::size_t>(i)] - start, (i + 1) * 100ms);
    }
    EXPECT_FALSE(Link->Busy(&Station));
}

TEST_F(ExchangeTest, NoDeviceFailsWithoutTrace) {
    std::string back = "stale";
    std::uint8_t ack = 99;
    // Without a device there is neither a trace nor a wait, but the text from the caller is still
    // cleared.
    EXPECT_FALSE(SendAndReceive(nullptr, 0xFE, 0, 0xF3, "", back, ack));
    EXPECT_EQ(back, "");
    EXPECT_EQ(ack, 99);
    EXPECT_TRUE(Lines.empty());
    EXPECT_EQ(EventSteps, 0);
}

TEST_F(ExchangeTest, SilentStationGivesTxAndBareRx) {
    std::string back = "stale";
    std::uint8_t ack = 99;
    EXPECT_FALSE(SendAndReceive(Device, 0xFE, 0, 0xF3, "", back, ack));
    EXPECT_EQ(back, "");
    EXPECT_EQ(ack, 99);
    // The Rx line is written even if nothing came, so each exchange that was started leaves a
    // closing line in the trace.
    EXPECT_EQ(Lines, (std::vector<std::string>{"Tx:2A 61 00 05 FE 00 F3 7E 0D ", "Rx:"}));
}

TEST_F(ExchangeTest, ShortReplyFailsAndIsTraced) {
    // Four bytes are fewer than the nine a frame needs, so decoding fails and ack keeps its 99,
    // yet the bytes received are still traced.
    Station.Answer = [](const TQueltoFormat97&) { return Hex("2A 61 00 05"); };
    std::string back;
    std::uint8_t ack = 99;
    EXPECT_FALSE(SendAndReceive(Device, 0xFE, 0, 0xF3, "", back, ack));
    EXPECT_EQ(ack, 99);
    ASSERT_EQ(Lines.size(), 2u);
    EXPECT_EQ(Lines[1], "Rx:2A 61 00 05 ");
}

TEST_F(ExchangeTest, LateReplyIsDrainedByTheNextExchange) {
    std::string back;
    std::uint8_t ack = 0;
    ASSERT_FALSE(SendAndReceive(Device, 0xFE, 0, 0xF3, "", back, ack));
    // The answer to the first request turns up after its wait.
    Station.QueuePayload(Reply(0, "late info"));
    AnswerWith(0, std::string("\x04\xD2", 2));
    // The late frame is waiting in the queue when this exchange starts. If it were not drained
    // before the request is written, "late info" would be returned as the answer to this request.
    ASSERT_TRUE(SendAndReceive(Device, 0xFE, 0, 0xFA, "", back, ack));
    EXPECT_EQ(back, std::string("\x04\xD2", 2));
    EXPECT_EQ(Lines.back(), HexLine("Rx:", Reply(0, std::string("\x04\xD2", 2))));
}

// The first stale bytes carry NUM 0x0100, which asks for a frame of 260 bytes. If they stayed in
// front of the real reply, the decoder would report NUM past the end.
TEST_F(ExchangeTest, BytesWaitingBeforeTheRequestNeverReachTheDecoder) {
    // Alone, these bytes would make the reply undecodable (NUM past the end of what arrives).
    Station.QueuePayload(Hex("2A 61 01 00 FE 00 00"));
    Station.Input.push_back({std::string(65, '\0')}); // a malformed report behind it
    Station.QueuePayload("more stale bytes");
    AnswerWith(0, "fresh");
    std::string back;
    std::uint8_t ack = 9;
    // The first drain stops at the malformed report; the stale bytes behind it come before the
    // reply's frame start and are skipped.
    EXPECT_TRUE(SendAndReceive(Device, 0xFE, 0, 0xF3, "", back, ack));
    EXPECT_EQ(back, "fresh");
    // The skipped text holds no '*', so the search for the frame start passes over its 16 bytes
    // and lands on the reply. The trace shows what was received, including the skipped part.
    EXPECT_EQ(Lines.back(), HexLine("Rx:", "more stale bytes" + Reply(0, "fresh")));
    // A second exchange shows that nothing of the stale input is left behind to disturb a later
    // one.
    EXPECT_TRUE(SendAndReceive(Device, 0xFE, 0, 0xF3, "", back, ack));
    EXPECT_EQ(back, "fresh");
    EXPECT_EQ(Lines.back(), HexLine("Rx:", Reply(0, "fresh")));
}

TEST_F(ExchangeTest, StaleReplyBeforeRequestIsThrownAway) {
    Station.QueuePayload(Reply(0, "stale"));
    AnswerWith(0, "fresh");
    std::string back;
    std::uint8_t ack = 9;
    ASSERT_TRUE(SendAndReceive(Device, 0xFE, 0, 0xF3, "", back, ack));
    EXPECT_EQ(back, "fresh");
    EXPECT_EQ(Lines.back(), HexLine("Rx:", Reply(0, "fresh")));
}

TEST_F(ExchangeTest, ReplySplitOverReportsIsJoined) {
    // The reply has 40 + 9 = 49 bytes, so it arrives as nine reports of five bytes and one of
    // four, and has to be joined before it is decoded.
    Station.Per = 5;
    const std::string data(40, 'v');
    AnswerWith(0, data);
    std::string back;
    std::uint8_t ack = 9;
    ASSERT_TRUE(SendAndReceive(Device, 0xFE, 0, 0x58, "\x01", back, ack));
    EXPECT_EQ(back, data);
    EXPECT_EQ(Lines.back(), HexLine("Rx:", Reply(0, data)));
}

TEST_F(ExchangeTest, ReplyArrivingDuringTheWaitIsTaken) {
    // Step 4 of 6 is 400 ms into the wait. The station has no Answer here, so this is the only
    // source of the reply.
    ReplyAtStep(4, Reply(0, "in time"));
    std::string back;
    std::uint8_t ack = 9;
    ASSERT_TRUE(SendAndReceive(Device, 0xFE, 0, 0xF3, "", back, ack));
    EXPECT_EQ(back, "in time");
}

TEST_F(ExchangeTest, SecondFrameAfterTheReplyIsIgnoredButTraced) {
    // The frames have 14 and 15 bytes and share one report of 29 payload bytes. The decoder takes
    // what NUM covers and leaves the second frame alone.
    const std::string both = Reply(0, "first") + Reply(0, "second");
    Station.Answer = [&](const TQueltoFormat97&) { return both; };
    std::string back;
    std::uint8_t ack = 9;
    ASSERT_TRUE(SendAndReceive(Device, 0xFE, 0, 0xF3, "", back, ack));
    EXPECT_EQ(back, "first");
    EXPECT_EQ(Lines.back(), HexLine("Rx:", both));
}

TEST_F(ExchangeTest, ErrorAcknowledgeStillSucceeds) {
    AnswerWith(static_cast<std::uint8_t>(s97_ACK_Error), "");
    std::string back = "stale";
    std::uint8_t ack = 99;
    // True means that a frame came back and was decoded, not that the device accepted the request;
    // a caller has to look at ack for that.
    EXPECT_TRUE(SendAndReceive(Device, 0xFE, 0, 0xF3, "", back, ack));
    EXPECT_EQ(back, "");
    EXPECT_EQ(ack, 1);
}

TEST_F(ExchangeTest, FailedWriteIsTracedWithTheReason) {
    // The first write, index 0, fails. The reason in the trace is the text the fake returns from
    // LastError.
    Station.FailWriteAt = 0;
    Station.Error = "permission denied (/dev/hidraw3)";
    std::string back;
    std::uint8_t ack = 9;
    EXPECT_FALSE(SendAndReceive(Device, 0xFE, 0, 0xF3, "", back, ack));
    EXPECT_EQ(Lines,
              (std::vector<std::string>{"Tx:2A 61 00 05 FE 00 F3 7E 0D ",
                                        "Write failed: permission denied (/dev/hidraw3)", "Rx:"}));
}

TEST_F(ExchangeTest, FailedWriteStillTakesAReplyThatArrives) {
    // The write's result is not judged: whatever is read afterwards decides.
    Station.FailWriteAt = 0;
    // A failed write does not reach the station's hook, so Answer could not reply here; the bytes
    // are queued from the first event step instead.
    ReplyAtStep(1, Reply(0, "x"));
    std::string back;
    std::uint8_t ack = 9;
    EXPECT_TRUE(SendAndReceive(Device, 0xFE, 0, 0xF3, "", back, ack));
    EXPECT_EQ(back, "x");
}

TEST_F(ExchangeTest, ExchangeOnABusyDeviceIsRefused) {
    AnswerWith(0, "mine");
    // After a rebuild of the device list a second wrapper of the session holds the same platform
    // device.
    auto rebuilt = Link->MakeDevice(&Station);
    // Optional, so that a nested call that never ran can be told from one that ran and was
    // refused.
    std::optional<bool> nested;
    std::string nestedBack = "stale";
    DuringWait = [&] {
        if (EventSteps == 2) {
            EXPECT_TRUE(Link->Busy(&Station));
            std::uint8_t a = 0;
            // The busy mark goes with the platform device and not with the wrapper. If it went
            // with the wrapper, this second one would get through and the two exchanges could take
            // each other's replies.
            nested = SendAndReceive(rebuilt, 0xFE, 0, 0xFA, "", nestedBack, a);
        }
    };
    std::string back;
    std::uint8_t ack = 9;
    ASSERT_TRUE(SendAndReceive(Device, 0xFE, 0, 0xF3, "", back, ack));
    EXPECT_EQ(back, "mine");
    ASSERT_TRUE(nested.has_value());
    EXPECT_FALSE(*nested);
    EXPECT_EQ(nestedBack, "");
    EXPECT_EQ(Station.Requests.size(), 1u); // the refused exchange sent nothing
    ASSERT_EQ(Lines.size(), 3u);
    // The refusal is traced between the outer exchange's Tx and Rx and has no Tx of its own.
    EXPECT_EQ(Lines[1], "Busy: exchange refused, the device is still waiting for a reply");
    // The refused call returns without waiting, so the count is still the six steps of the outer
    // exchange.
    EXPECT_EQ(EventSteps, 6);
    // Once the first exchange is over the device takes requests again.
    rebuilt->SetCore(nullptr);
    DuringWait = nullptr;
    EXPECT_FALSE(Link->Busy(&Station));
    EXPECT_TRUE(SendAndReceive(Device, 0xFE, 0, 0xF3, "", back, ack));
}

// Two link sessions share nothing: not the hooks, not the busy marks. A wrapper made without
// one has a session of its own, without hooks.
TEST_F(ExchangeTest, LinkSessionsShareNeitherHooksNorBusyMarks) {
    AnswerWith(0, "mine");
    const auto other = std::make_shared<TLinkSession>();
    std::vector<std::string> otherLines;
    // The second hook is left empty, so an exchange in this session must manage without event
    // processing.
    other->SetHooks({[&](const std::string& Line) { otherLines.push_back(Line); }, {}});
    const TDevicePtr otherDevice = other->MakeDevice(&Station);
    const auto alone = std::make_shared<THidDevice>();
    alone->SetCore(&Station);
    std::optional<bool> busyHere;
    std::optional<bool> busyThere;
    // Both sessions are asked at every step of one exchange about the same station, so the answers
    // can differ only through the session.
    DuringWait = [&] {
        busyHere = Link->Busy(&Station);
        busyThere = other->Busy(&Station);
    };
    std::string back;
    std::uint8_t ack = 9;
    ASSERT_TRUE(SendAndReceive(Device, 0xFE, 0, 0xF3, "", back, ack));
    EXPECT_EQ(busyHere, true);
    EXPECT_EQ(busyThere, false);
    EXPECT_TRUE(otherLines.empty());

    DuringWait = nullptr;
    // Emptied so that the later check proves that neither of the next two exchanges wrote to this
    // session's trace.
    Lines.clear();
    ASSERT_TRUE(SendAndReceive(otherDevice, 0xFE, 0, 0xF3, "", back, ack));
    EXPECT_EQ(otherLines.size(), 2u); // Tx and Rx, in the other session's trace only
    ASSERT_TRUE(SendAndReceive(alone, 0xFE, 0, 0xF3, "", back, ack));
    EXPECT_EQ(otherLines.size(), 2u);
    EXPECT_TRUE(Lines.empty());
    EXPECT_EQ(EventSteps, 6); // only the first exchange ran this session's events
    alone->SetCore(nullptr);
}

TEST_F(ExchangeTest, AnotherDeviceMayExchangeDuringTheWait) {
    AnswerWith(0, "one");
    TScriptedStation other;
    other.Answer = [](const TQueltoFormat97&) { return Reply(0, "two"); };
    // Declared after its station, so the wrapper is destroyed first and does not outlast the
    // device it was given.
    auto otherDevice = Link->MakeDevice(&other);
    std::string otherBack;
    bool otherOk = false;
    bool started = false;
    DuringWait = [&] {
        if (!started) {
            // Set before the nested call, because that exchange runs the same session's event hook
            // and so comes back into this function. Set afterwards, each level would start another
            // exchange without end.
            started = true;
            std::uint8_t a = 0;
            otherOk = SendAndReceive(otherDevice, 0xFE, 0, 0xF3, "", otherBack, a);
        }
    };
    std::string back;
    std::uint8_t ack = 9;
    ASSERT_TRUE(SendAndReceive(Device, 0xFE, 0, 0xF3, "", back, ack));
    EXPECT_EQ(back, "one");
    EXPECT_TRUE(otherOk);
    EXPECT_EQ(otherBack, "two");
}

TEST_F(ExchangeTest, DeviceDroppedByTheListDuringTheWaitStaysAlive) {
    AnswerWith(0, "still here");
    DuringWait = [this] {
        if (EventSteps == 3) {
            Device.reset(); // the list let go of its wrapper
        }
    };
    std::string back;
    std::uint8_t ack = 9;
    // A reference to the fixture's own pointer, so the reset at step 3 empties the very argument
    // of the running call. The exchange must hold its own share of the wrapper; a copy passed here
    // would hide a missing one.
    const TDevicePtr& listEntry = Device;
    ASSERT_TRUE(SendAndReceive(listEntry, 0xFE, 0, 0xF3, "", back, ack));
    EXPECT_EQ(back, "still here");
    EXPECT_FALSE(Link->Busy(&Station));
}

TEST_F(ExchangeTest, WrapperWithoutPlatformDeviceFailsQuietly) {
    auto empty = Link->MakeDevice();
    std::string back;
    std::uint8_t ack = 9;
    EXPECT_FALSE(SendAndReceive(empty, 0xFE, 0, 0xF3, "", back, ack));
    // A wrapper with no platform device is treated as a failed write and not as a null device: it
    // still traces Tx, the reason and Rx.
    EXPECT_EQ(Lines, (std::vector<std::string>{"Tx:2A 61 00 05 FE 00 F3 7E 0D ",
                                               "Write failed: no device attached", "Rx:"}));
}

// ---- The commands ----

namespace {
// Run brings the different command signatures to one form. The device is a parameter, not a
// capture, so the same case can also be run with a null device.
struct TCommandCase {
    const char* Name;
    std::function<bool(const TDevicePtr&, std::string&)> Run;
    std::uint8_t Inst;
    std::string Data;
};

void PrintTo(const TCommandCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

// With the nine bytes of framing, 100 data bytes make a request of 109, more than the 63 that fit
// in one report, so this case also tests a request split over several writes.
const std::string kLongBlock = [] {
    std::string s(100, '\0');
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The cast keeps the low byte: i = 86 gives 258, stored as 2.
        s[i] = static_cast<char>(i * 3);
    }
    s[0] = '\x03';
    return s;
}();

// Numbers outside the known ranges are included on purpose, as they still send a frame. Reading
// block 4 or -1 sends instruction 0x00 without data, measure 0 or 4 sends 0x58 without its data
// byte, and writing block 7 sends 0x00 with the data unchanged.
std::vector<TCommandCase> CommandCases() {
    using D = const TDevicePtr&;
    return {
        {"ReadInfo", [](D d, std::string& s) { return WelkorReadInfo(d, s); }, 0xF3, ""},
        {"ReadSN", [](D d, std::string& s) { return WelkorReadSN(d, s); }, 0xFA, ""},
        {"ReadBlock0", [](D d, std::string& s) { return WelkorReadBulkSet(0, d, s); }, 0xF7, ""},
        {"ReadBlock1", [](D d, std::string& s) { return WelkorReadBulkSet(1, d, s); }, 0x30,
         "\x01"},
        {"ReadBlock2", [](D d, std::string& s) { return WelkorReadBulkSet(2, d, s); }, 0x30,
         "\x02"},
        {"ReadBlock3", [](D d, std::string& s) { return WelkorReadBulkSet(3, d, s); }, 0x30,
         "\x03"},
        {"ReadBlock4", [](D d, std::string& s) { return WelkorReadBulkSet(4, d, s); }, 0x00, ""},
        {"ReadBlockMinus1", [](D d, std::string& s) { return WelkorReadBulkSet(-1, d, s); }, 0x00,
         ""},
        {"Measure1", [](D d, std::string& s) { return WelkorReadMeasure(d, 1, s); }, 0x58, "\x01"},
        {"Measure2", [](D d, std::string& s) { return WelkorReadMeasure(d, 2, s); }, 0x58, "\x02"},
        {"Measure3", [](D d, std::string& s) { return WelkorReadMeasure(d, 3, s); }, 0x58, "\x03"},
        {"Measure0", [](D d, std::string& s) { return WelkorReadMeasure(d, 0, s); }, 0x58, ""},
        {"Measure4", [](D d, std::string& s) { return WelkorReadMeasure(d, 4, s); }, 0x58, ""},
        {"WriteBlock0",
         [](D d, std::string& s) { return WelkorWriteBulkSet(0, d, Hex("01 05 00 01 0A 00"), s); },
         0xE7, Hex("01 05 00 01 0A 00")},
        {"WriteBlock3", [](D d, std::string& s) { return WelkorWriteBulkSet(3, d, kLongBlock, s); },
         0x31, kLongBlock},
        {"WriteBlock1Empty", [](D d, std::string& s) { return WelkorWriteBulkSet(1, d, "", s); },
         0x31, ""},
        {"WriteBlock7", [](D d, std::string& s) { return WelkorWriteBulkSet(7, d, "ab", s); }, 0x00,
         "ab"},
    };
}
} // namespace

// The parameter comes from WithParamInterface because ExchangeTest already derives from
// testing::Test; TestWithParam would bring in a second Test base.
class CommandTest : public ExchangeTest, public testing::WithParamInterface<TCommandCase> {};

TEST_P(CommandTest, SendsItsInstructionAndDataToAnyDevice) {
    const TCommandCase& c = GetParam();
    std::optional<TQueltoFormat97> seen;
    // Capturing seen by reference is enough, since the station calls this only while the command
    // below is running.
    Station.Answer = [&](const TQueltoFormat97& Request) {
        seen = Request;
        return Reply(0, "reply data");
    };
    std::string s = "stale";
    ASSERT_TRUE(c.Run(Device, s));
    EXPECT_EQ(s, "reply data");
    ASSERT_EQ(Station.Requests.size(), 1u);
    // The whole frame is compared first, then the decoded fields, so a mismatch also shows which
    // field is wrong.
    EXPECT_EQ(Station.Requests[0], sEncode_S97('\xFE', 0, c.Inst, c.Data));
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->ADR, '\xFE');
    EXPECT_EQ(seen->SIG, 0);
    EXPECT_EQ(seen->INST_ACK, c.Inst);
    EXPECT_EQ(seen->DATA, c.Data);
}

TEST_P(CommandTest, ErrorAcknowledgeWithoutDataGivesTrueAndEmpty) {
    AnswerWith(static_cast<std::uint8_t>(s97_ACK_Invalid_DATA), "");
    std::string s = "stale";
    // The commands do not hand out the acknowledge code, so a refusal without data reaches the
    // caller as true with an empty text.
    EXPECT_TRUE(GetParam().Run(Device, s));
    EXPECT_EQ(s, "");
}

TEST_P(CommandTest, NoReplyGivesFalseAndEmpty) {
    std::string s = "stale";
    // No Answer is set, so the station stays silent for the whole wait.
    EXPECT_FALSE(GetParam().Run(Device, s));
    EXPECT_EQ(s, "");
    s = "stale";
    // A null device must look the same to the caller as a silent one: false, and the old text
    // cleared.
    EXPECT_FALSE(GetParam().Run(nullptr, s));
    EXPECT_EQ(s, "");
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandTest, testing::ValuesIn(CommandCases()),
                         [](const testing::TestParamInfo<TCommandCase>& I) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // wants each name once, hence ReadBlockMinus1 and not a minus sign.
                             return std::string(I.param.Name);
                         });

TEST_F(ExchangeTest, ReadCommandFramesOnTheWire) {
    // The request frames exactly as the station receives them.
    const std::pair<std::function<bool(std::string&)>, const char*> cases[] = {
        {[this](std::string& s) { return WelkorReadInfo(Device, s); },
         "2A 61 00 05 FE 00 F3 7E 0D"},
        {[this](std::string& s) { return WelkorReadSN(Device, s); }, "2A 61 00 05 FE 00 FA 77 0D"},
        {[this](std::string& s) { return WelkorReadBulkSet(0, Device, s); },
         "2A 61 00 05 FE 00 F7 7A 0D"},
        {[this](std::string& s) { return WelkorReadBulkSet(1, Device, s); },
         "2A 61 00 06 FE 00 30 01 3F 0D"},
        {[this](std::string& s) { return WelkorReadBulkSet(2, Device, s); },
         "2A 61 00 06 FE 00 30 02 3E 0D"},
        {[this](std::string& s) { return WelkorReadBulkSet(3, Device, s); },
         "2A 61 00 06 FE 00 30 03 3D 0D"},
        {[this](std::string& s) { return WelkorReadMeasure(Device, 1, s); },
         "2A 61 00 06 FE 00 58 01 17 0D"},
        {[this](std::string& s) { return WelkorReadMeasure(Device, 2, s); },
         "2A 61 00 06 FE 00 58 02 16 0D"},
        {[this](std::string& s) { return WelkorReadMeasure(Device, 3, s); },
         "2A 61 00 06 FE 00 58 03 15 0D"},
    };
    // The same frames as in the codec tests, but checked at both ends: in the trace line and in
    // what the station put together from the reports.
    for (const auto& [run, frame] : cases) {
        Lines.clear();
        std::string s;
        // The result is not looked at. No Answer is set, so each command fails after its wait, but
        // its request has been sent by then.
        run(s);
        ASSERT_FALSE(Lines.empty());
        EXPECT_EQ(Lines[0], "Tx:" + std::string(frame) + " ");
        EXPECT_EQ(Station.Requests.back(), Hex(frame));
    }
}
