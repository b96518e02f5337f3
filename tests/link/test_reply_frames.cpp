// SPDX-License-Identifier: MIT
// Sound frames found among received bytes, and an exchange that takes only the frame that answers
// its request: frames that do not are dropped and traced, and the wait goes on.

#include <gtest/gtest.h>

#include <chrono>

#include "link/Clock.h"
#include "link/uQuelto97.h"
#include "link/uQueltoCore.h"
#include "link/uWelkorCommands.h"
#include "tests/link/FakeHidDevice.h"

using namespace wlink;
using namespace std::chrono_literals;
using linktest::TFakeHidDevice;

namespace {

const std::string kFrame = sEncode_S97(s97_ADR_Universal, 0, 0, "Welkor");

std::string WithSum(std::string Frame, int Delta) {
    Frame[Frame.size() - 2] = static_cast<char>(Frame[Frame.size() - 2] + Delta);
    return Frame;
}

TEST(FindSoundFrame, SkipsWhatIsNoWholeSoundFrame) {
    const std::string cr(1, CR);
    const struct {
        const char* Name;
        std::string Bytes;
        std::optional<std::size_t> At; // where the frame found starts
    } cases[] = {
        {"the frame alone", kFrame, 0},
        {"junk before it", std::string("\xA5\x5A\x00\x13\x37", 5) + kFrame, 5},
        {"a \"*\" in the junk", "*a\x01" + kFrame, 3},
        {"junk that looks like a frame start", std::string("*a\x00\x09", 4) + kFrame, 4},
        {"checksum off by one", WithSum(kFrame, 1), std::nullopt},
        {"checksum off, then a good frame", WithSum(kFrame, 1) + kFrame, kFrame.size()},
        {"no CR at the end", kFrame.substr(0, kFrame.size() - 1) + "\n", std::nullopt},
        {"cut short", kFrame.substr(0, kFrame.size() - 1), std::nullopt},
        {"other format byte", "*b" + kFrame.substr(2), std::nullopt},
        {"NUM below the frame's own fields", std::string("*a\x00\x04\xFE\x00\x00\x00", 8) + cr,
         std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = FindSoundFrame(c.Bytes);
        ASSERT_EQ(found.has_value(), c.At.has_value()) << c.Name;
        if (found) {
            EXPECT_EQ(found->At, *c.At) << c.Name;
            EXPECT_EQ(found->Size, kFrame.size()) << c.Name;
            EXPECT_EQ(found->Frame.DATA, "Welkor") << c.Name;
        }
    }
    // From a position on: the second of two frames.
    const std::string two = kFrame + kFrame;
    EXPECT_EQ(FindSoundFrame(two, 1)->At, kFrame.size());
}

// A station whose replies become readable at given times after each request.
class TTimedStation : public TFakeHidDevice {
public:
    struct TPiece {
        std::chrono::milliseconds At;
        std::string Bytes;
    };
    std::vector<std::vector<TPiece>> Replies; // per request, in order

    explicit TTimedStation(TClock& Clock) : FClock(Clock) {
        OnReport = [this](const std::string&) {
            const auto now = FClock.Now();
            if (FNext < Replies.size()) {
                for (const TPiece& p : Replies[FNext]) {
                    FPending.push_back({now + p.At, p.Bytes});
                }
            }
            ++FNext;
        };
    }
    bool ReadFileEx(std::uint8_t* Report, std::uint32_t ToRead,
                    platform::TReadCompletion CallBack) override {
        const auto now = FClock.Now();
        for (auto it = FPending.begin(); it != FPending.end();) {
            if (it->first <= now) {
                QueuePayload(it->second);
                it = FPending.erase(it);
            } else {
                ++it;
            }
        }
        return TFakeHidDevice::ReadFileEx(Report, ToRead, std::move(CallBack));
    }

private:
    TClock& FClock;
    std::size_t FNext = 0;
    std::vector<std::pair<TClock::time_point, std::string>> FPending;
};

std::string Answer(const std::string& Data) {
    return sEncode_S97(s97_ADR_Universal, 0, 0, Data);
}

// Only DATA that begins with the wanted letter answers.
TReplyFits StartsWith(char Letter) {
    return [Letter](const TQueltoFormat97& R) {
        return !R.DATA.empty() && R.DATA[0] == Letter ? TReplyVerdict::Answer
                                                      : TReplyVerdict::NotTheAnswer;
    };
}

class FittingExchange : public testing::TestWithParam<bool> {
protected:
    TManualClock Clock;
    TTimedStation Station{Clock};
    std::shared_ptr<TLinkSession> Link = std::make_shared<TLinkSession>();
    TDevicePtr Device = Link->MakeDevice();
    std::vector<std::string> Lines;

    void SetUp() override {
        SetProgramClock(&Clock);
        Device->SetCore(&Station);
        TExchangeHooks hooks;
        hooks.Trace = [this](const std::string& Line) { Lines.push_back(Line); };
        hooks.EndOnWholeReply = GetParam();
        Link->SetHooks(hooks);
    }
    void TearDown() override {
        Device.reset();
        SetProgramClock(nullptr);
    }
    TExchangeResult Ask(char Letter) {
        return Exchange(Device, ReadInfoRequest(), StartsWith(Letter));
    }
};

TEST_P(FittingExchange, AFrameThatDoesNotAnswerIsDroppedAndTheWaitGoesOn) {
    Station.Replies = {{{50ms, Answer("B: other")}, {400ms, Answer("A: mine")}}};
    const auto start = Clock.Now();
    const TExchangeResult r = Ask('A');
    EXPECT_TRUE(r.Answered);
    EXPECT_EQ(r.Data, "A: mine");
    ASSERT_EQ(r.Dropped.size(), 1u);
    EXPECT_EQ(r.Dropped[0].Frame.DATA, "B: other");
    EXPECT_EQ(Lines.back(),
              HexLine("Dropped, not the answer to the request: ", Answer("B: other")));
    // The tool ends with the answer; the window waits its fixed time.
    EXPECT_EQ(Clock.Now() - start >= 600ms, !GetParam());
    EXPECT_LE(Clock.Now() - start, 600ms);
}

TEST_P(FittingExchange, OnlyFramesThatDoNotAnswerMeanNoAnswer) {
    Station.Replies = {{{50ms, "\x01\x02" + Answer("B: other")}}};
    const TExchangeResult r = Ask('A');
    EXPECT_FALSE(r.Answered);
    EXPECT_TRUE(r.Data.empty());
    EXPECT_TRUE(r.BytesCame);
    EXPECT_EQ(r.Dropped.size(), 1u);
}

TEST_P(FittingExchange, ALateAnswerIsNeverTheAnswerToTheNextRequest) {
    // The first answer comes after its wait, during the second exchange.
    Station.Replies = {{{700ms, Answer("A: first")}}, {{300ms, Answer("B: second")}}};
    EXPECT_FALSE(Ask('A').Answered);
    const TExchangeResult second = Ask('B');
    EXPECT_TRUE(second.Answered);
    EXPECT_EQ(second.Data, "B: second");
    ASSERT_EQ(second.Dropped.size(), 1u);
    EXPECT_EQ(second.Dropped[0].Frame.DATA, "A: first");
}

// The late answer is remembered per device in the link session: a wrapper of a rebuilt list
// still knows it while another wrapper of the session holds the device; once the session's last
// wrapper let go of the device it is forgotten (the address may be another device's then), and
// another session never knew it.
TEST_P(FittingExchange, ALateAnswerIsRememberedWhileTheSessionHoldsTheDevice) {
    Station.Replies = {{{700ms, Answer("A: first")}}, {{300ms, Answer("B: second")}}};
    EXPECT_FALSE(Ask('A').Answered);
    ASSERT_NE(Link->LateAnswer(&Station), nullptr);
    const TDevicePtr rebuilt = Link->MakeDevice(&Station);
    Device.reset(); // the old list's wrapper
    ASSERT_NE(Link->LateAnswer(&Station), nullptr);
    const TExchangeResult second = Exchange(rebuilt, ReadInfoRequest(), StartsWith('B'));
    EXPECT_EQ(second.Data, "B: second");
    ASSERT_EQ(second.Dropped.size(), 1u);

    Station.Replies.push_back({{700ms, Answer("A: third")}});
    EXPECT_FALSE(Exchange(rebuilt, ReadInfoRequest(), StartsWith('A')).Answered);
    const auto other = std::make_shared<TLinkSession>();
    const TDevicePtr elsewhere = other->MakeDevice(&Station);
    EXPECT_EQ(other->LateAnswer(&Station), nullptr);
    elsewhere->SetCore(nullptr);
    EXPECT_NE(Link->LateAnswer(&Station), nullptr);
    rebuilt->SetCore(nullptr);
    EXPECT_EQ(Link->LateAnswer(&Station), nullptr);
}

TEST_P(FittingExchange, WhenTheLateAnswerLooksLikeTheNextOnesTheLastAnswerCounts) {
    // The same request twice; the first answer arrives 100 ms into the second wait, the second's
    // 300 ms into it.
    Station.Replies = {{{700ms, Answer("A: 1")}}, {{300ms, Answer("A: 2")}}};
    EXPECT_FALSE(Ask('A').Answered);
    auto start = Clock.Now();
    EXPECT_EQ(Ask('A').Data, "A: 2");
    EXPECT_EQ(Clock.Now() - start < 600ms, GetParam());

    // Again, but only the late answer comes: it is taken, after the whole wait even by the tool,
    // as no later one came to replace it.
    Station.Replies.push_back({{700ms, Answer("A: 3")}});
    Station.Replies.push_back({{900ms, Answer("A: 4")}});
    EXPECT_FALSE(Ask('A').Answered);
    start = Clock.Now();
    EXPECT_EQ(Ask('A').Data, "A: 3");
    EXPECT_EQ(Clock.Now() - start, 600ms);

    // What arrives between exchanges is drained; the tool ends early again.
    Station.Replies.push_back({{40ms, Answer("A: 5")}});
    Clock.Advance(400ms); // "A: 4" arrives meanwhile
    start = Clock.Now();
    EXPECT_EQ(Ask('A').Data, "A: 5");
    EXPECT_EQ(Clock.Now() - start < 100ms, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Waits, FittingExchange, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& Info) {
                             return Info.param ? "EarlyEnd" : "FixedWait";
                         });

} // namespace
