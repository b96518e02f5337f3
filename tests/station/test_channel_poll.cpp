// SPDX-License-Identifier: MIT
// One poll of the three channels on the session's current device: which channels are asked,
// where the poll stops and what its result says.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "link/Clock.h"
#include "link/uD7toD10.h"
#include "sim/SimStation.h"
#include "station/ChannelPoll.h"
#include "station/StationSession.h"

namespace {

using station::TChannelOutcome;

class ChannelPoll : public testing::Test {
protected:
    void SetUp() override {
        wlink::SetProgramClock(&Clock);
        wlink::SetAnsiCodePage(1252);
        auto bus = std::make_unique<sim::TSimBus>(Clock);
        Station = &bus->AddStation(L"WZ-0001");
        Session.SetController(std::move(bus));
        Session.Choose(Station);
    }
    void TearDown() override {
        wlink::SetAnsiCodePage(0);
        wlink::SetProgramClock(nullptr);
    }
    // The channel numbers of the measurement requests the station received, in order.
    std::vector<int> AskedChannels() const {
        std::vector<int> channels;
        for (const auto& r : Station->DecodedRequests()) {
            if (r.INST_ACK == 0x58 && !r.DATA.empty()) {
                channels.push_back(static_cast<unsigned char>(r.DATA[0]));
            }
        }
        return channels;
    }

    wlink::TManualClock Clock;
    station::TStationSession Session;
    sim::TSimStation* Station = nullptr;
};

TEST_F(ChannelPoll, StopsAtTheFirstChannelWithoutValues) {
    struct Case {
        const char* Name;
        std::map<int, sim::TFault> Faults; // per channel, while it is asked
        std::vector<TChannelOutcome> Outcomes;
        bool Answered;
        bool AnyValues;
        bool Complete;
    };
    const auto V = TChannelOutcome::Values;
    const Case cases[] = {
        {"every channel answers", {}, {V, V, V}, true, true, true},
        {"no answer from A",
         {{1, sim::TFault::NoReply}},
         {TChannelOutcome::NoAnswer},
         false,
         false,
         false},
        {"no answer from B",
         {{2, sim::TFault::NoReply}},
         {V, TChannelOutcome::NoAnswer},
         true,
         true,
         false},
        {"A refused", {{1, sim::TFault::ErrorAck}}, {TChannelOutcome::Refused}, true, false, false},
        {"C short of a byte",
         {{3, sim::TFault::WrongLength}},
         {V, V, TChannelOutcome::BadValues},
         true,
         true,
         false},
        {"B short, C would answer",
         {{2, sim::TFault::WrongLength}},
         {V, TChannelOutcome::BadValues},
         true,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Station->ClearRequests();
        std::vector<int> before;
        std::vector<int> after;
        std::vector<bool> polling;
        station::TPollHooks hooks;
        hooks.BeforeChannel = [&](int Channel) {
            before.push_back(Channel);
            polling.push_back(Session.Polling());
            const auto fault = c.Faults.find(Channel);
            Station->SetFaults(fault == c.Faults.end() ? sim::TFaults{}
                                                       : sim::TFaults{{fault->second}});
        };
        hooks.AfterChannel = [&](const station::TChannelPoll& Polled) {
            after.push_back(Polled.Channel);
        };
        const station::TPollResult r = station::PollChannels(Session, hooks);
        Station->SetFaults({});
        Clock.Advance(std::chrono::seconds(1)); // a late reply of this case stays in it

        std::vector<TChannelOutcome> outcomes;
        for (const station::TChannelPoll& p : r.Channels) {
            outcomes.push_back(p.Outcome);
        }
        EXPECT_EQ(outcomes, c.Outcomes);
        EXPECT_EQ(r.Answered(), c.Answered);
        EXPECT_EQ(r.AnyValues(), c.AnyValues);
        EXPECT_EQ(r.Complete(), c.Complete);
        // Nothing is asked after the channel where the poll stopped; the hooks see each channel.
        std::vector<int> asked;
        for (std::size_t i = 1; i <= c.Outcomes.size(); ++i) {
            asked.push_back(static_cast<int>(i));
        }
        EXPECT_EQ(AskedChannels(), asked);
        EXPECT_EQ(before, asked);
        EXPECT_EQ(after, asked);
        // The poll holds the station from its first exchange to its last, and no longer.
        EXPECT_EQ(polling, std::vector<bool>(asked.size(), true));
        EXPECT_FALSE(Session.Polling());
    }
}

TEST_F(ChannelPoll, TakesTheValuesOfEachChannelAndPollsNothingWithoutADevice) {
    const station::TPollResult r = station::PollChannels(Session);
    ASSERT_TRUE(r.Complete());
    for (const station::TChannelPoll& p : r.Channels) {
        SCOPED_TRACE(p.Channel);
        EXPECT_EQ(static_cast<unsigned char>(p.Reply.Payload[0]), p.Channel);
        const std::vector<sim::TSimValue> sent = Station->Values(p.Channel);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(p.Values[0].Typ, sent[0].Typ);
    }

    Station->ClearRequests();
    Session.Choose(nullptr);
    const station::TPollResult none = station::PollChannels(Session);
    ASSERT_EQ(none.Channels.size(), 1u);
    EXPECT_EQ(none.Channels[0].Outcome, TChannelOutcome::NoAnswer);
    EXPECT_FALSE(none.Channels[0].Reply.Sent);
    EXPECT_TRUE(Station->Requests().empty());
}

} // namespace
