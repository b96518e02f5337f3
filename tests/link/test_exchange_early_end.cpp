// SPDX-License-Identifier: MIT
// The exchange's early end: with EndOnWholeReply the wait stops once a whole reply frame has
// arrived, and never lasts longer than the fixed 600 ms. Replies arrive on the manual clock.

#include <gtest/gtest.h>
#include <ostream>

#include <chrono>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "link/uQuelto97.h"
#include "link/uWelkorCommands.h"
#include "tests/link/FakeHidDevice.h"

using linktest::TFakeHidDevice;
using namespace wlink;
using namespace std::chrono_literals;

namespace {

// A station whose reply pieces become readable at given times after the request was written.
class TTimedStation : public TFakeHidDevice {
public:
    struct TPiece {
        std::chrono::milliseconds At;
        std::string Bytes;
    };
    std::vector<TPiece> Pieces; // the reply to the next request, in arrival order

    explicit TTimedStation(TClock& Clock) : FClock(Clock) {
        OnReport = [this](const std::string&) {
            FWritten = FClock.Now();
            FPending = Pieces;
        };
    }

    bool ReadFileEx(std::uint8_t* Report, std::uint32_t ToRead,
                    platform::TReadCompletion CallBack) override {
        while (!FPending.empty() && FClock.Now() - FWritten >= FPending.front().At) {
            QueuePayload(FPending.front().Bytes);
            FPending.erase(FPending.begin());
        }
        return TFakeHidDevice::ReadFileEx(Report, ToRead, std::move(CallBack));
    }

private:
    TClock& FClock;
    TClock::time_point FWritten;
    std::vector<TPiece> FPending;
};

class EarlyEndTest : public testing::Test {
protected:
    TManualClock Clock;
    TTimedStation Station{Clock};
    std::shared_ptr<TLinkSession> Link = std::make_shared<TLinkSession>();
    TDevicePtr Device = Link->MakeDevice();
    std::vector<std::string> Lines;
    int EventSteps = 0;

    void SetUp() override {
        SetProgramClock(&Clock);
        Device->SetCore(&Station);
    }
    void TearDown() override { SetProgramClock(nullptr); }
    void Hooks(bool EarlyEnd) {
        TExchangeHooks hooks;
        hooks.Trace = [this](const std::string& Line) { Lines.push_back(Line); };
        hooks.ProcessEvents = [this] { ++EventSteps; };
        hooks.EndOnWholeReply = EarlyEnd;
        Link->SetHooks(hooks);
    }
    // Runs the info command; gives its result, its data and the time it took.
    struct TRun {
        bool Ok;
        std::string Data;
        std::chrono::milliseconds Took;
    };
    TRun Run() {
        const auto start = Clock.Now();
        std::string s;
        const bool ok = WelkorReadInfo(Device, s);
        return {ok, s, std::chrono::duration_cast<std::chrono::milliseconds>(Clock.Now() - start)};
    }
};

const std::string kReply = sEncode_S97(s97_ADR_Universal, 0, 0, "Welkor Zidav RS");

TEST_F(EarlyEndTest, WholeReplyEndsTheWaitWithinAPollStep) {
    Hooks(true);
    Station.Pieces = {{40ms, kReply}};
    const TRun run = Run();
    EXPECT_TRUE(run.Ok);
    EXPECT_EQ(run.Data, "Welkor Zidav RS");
    EXPECT_GE(run.Took, 40ms);
    EXPECT_LE(run.Took, 42ms);
    ASSERT_EQ(Lines.size(), 2u);
    EXPECT_EQ(Lines[1], HexLine("Rx:", kReply));
}

TEST_F(EarlyEndTest, WindowTimingStaysFixedWithoutTheOption) {
    Hooks(false);
    Station.Pieces = {{40ms, kReply}};
    const TRun run = Run();
    EXPECT_TRUE(run.Ok);
    EXPECT_EQ(run.Took, 600ms);
    EXPECT_EQ(EventSteps, 6);
}

TEST_F(EarlyEndTest, PartOfAFrameKeepsWaitingForTheRest) {
    Hooks(true);
    Station.Pieces = {{40ms, kReply.substr(0, 10)}, {300ms, kReply.substr(10)}};
    const TRun run = Run();
    EXPECT_TRUE(run.Ok);
    EXPECT_EQ(run.Data, "Welkor Zidav RS");
    EXPECT_GE(run.Took, 300ms);
    EXPECT_LE(run.Took, 302ms);
    // The window's events still run every 100 ms of the wait.
    EXPECT_EQ(EventSteps, 3);
}

struct TLateCase {
    const char* Name;
    std::vector<TTimedStation::TPiece> Pieces;
};

void PrintTo(const TLateCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

class EarlyEndNeverPastTheFixedWait : public EarlyEndTest,
                                      public testing::WithParamInterface<TLateCase> {};

TEST_P(EarlyEndNeverPastTheFixedWait, FailsAt600ms) {
    Hooks(true);
    Station.Pieces = GetParam().Pieces;
    const TRun run = Run();
    EXPECT_FALSE(run.Ok);
    EXPECT_EQ(run.Took, 600ms);
    EXPECT_EQ(EventSteps, 6);
    ASSERT_EQ(Lines.size(), 2u);
    EXPECT_EQ(Lines[0].rfind("Tx:", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EarlyEndNeverPastTheFixedWait,
    testing::Values(TLateCase{"NoReply", {}}, TLateCase{"LateReply", {{601ms, kReply}}},
                    TLateCase{"HalfAFrame", {{40ms, kReply.substr(0, 12)}}},
                    // A NUM far beyond what comes: never a whole frame.
                    TLateCase{"Garbage", {{10ms, std::string("*a\x40\x00garbage-bytes", 17)}}}),
    [](const testing::TestParamInfo<TLateCase>& Info) { return std::string(Info.param.Name); });

// A clock whose pauses last longer than asked, as real sleeps do.
class TOversleepingClock final : public TClock {
public:
    time_point Now() const override { return FClock.Now(); }
    void SleepFor(duration D) override { FClock.SleepFor(D + 1ms); }

private:
    TManualClock FClock;
};

TEST(EarlyEndClock, TheWaitEndsBy600msOfClockTimeWhenPausesOversleep) {
    TOversleepingClock clock;
    SetProgramClock(&clock);
    TTimedStation station(clock);
    const auto link = std::make_shared<TLinkSession>();
    const TDevicePtr device = link->MakeDevice(&station);
    int eventSteps = 0;
    TExchangeHooks hooks;
    hooks.ProcessEvents = [&eventSteps] { ++eventSteps; };
    hooks.EndOnWholeReply = true;
    link->SetHooks(hooks);

    const auto start = clock.Now();
    std::string s;
    const bool ok = WelkorReadInfo(device, s);
    const auto took = clock.Now() - start;
    SetProgramClock(nullptr);

    EXPECT_FALSE(ok);
    EXPECT_GE(took, 600ms);
    EXPECT_LE(took, 603ms);
    EXPECT_EQ(eventSteps, 6);
}

TEST_F(EarlyEndTest, BytesAfterAnEarlyFrameAreLeftForTheNextDrain) {
    Hooks(true);
    Station.Pieces = {{40ms, kReply}, {100ms, kReply}};
    const TRun first = Run();
    EXPECT_TRUE(first.Ok);
    EXPECT_LE(first.Took, 42ms);
    // The second copy arrives after the early end; the next exchange drains it before its request.
    Clock.Advance(100ms);
    Station.Pieces = {{50ms, sEncode_S97(s97_ADR_Universal, 0, 0, "second")}};
    const TRun second = Run();
    EXPECT_TRUE(second.Ok);
    EXPECT_EQ(second.Data, "second");
}

} // namespace
