// SPDX-License-Identifier: MIT
// Sound frames found among received bytes, and an exchange that takes only the frame that answers
// its request: frames that do not are dropped and traced, and the wait goes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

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
    // The first answer comes after its wait, 100 ms into the second exchange: the second request
    // goes out only then.
    Station.Replies = {{{700ms, Answer("A: first")}}, {{300ms, Answer("B: second")}}};
    EXPECT_FALSE(Ask('A').Answered);
    const auto start = Clock.Now();
    const TExchangeResult second = Ask('B');
    EXPECT_TRUE(second.Answered);
    EXPECT_EQ(second.Data, "B: second");
    EXPECT_TRUE(second.Dropped.empty());
    ASSERT_TRUE(second.LateAnswer);
    EXPECT_EQ(second.LateAnswer->Frame.DATA, "A: first");
    EXPECT_EQ(Clock.Now() - start, GetParam() ? 400ms : 700ms);
    // Dropped before the request went out.
    const auto late =
        std::find(Lines.begin(), Lines.end(),
                  HexLine("Dropped, late answer to the last request: ", Answer("A: first")));
    ASSERT_NE(late, Lines.end());
    EXPECT_EQ(std::count_if(late, Lines.end(),
                            [](const std::string& L) { return L.rfind("Tx:", 0) == 0; }),
              1);
}

// The answer to a request that got none within its wait may still come, and nothing in it tells
// it from the next request's (here both take any frame, as the info request does). The next
// request goes out only once that answer came, or one wait after the last exchange ended.
TEST_P(FittingExchange, TheNextRequestWaitsOutALateAnswerThatWouldFitIt) {
    using TPieces = std::vector<TTimedStation::TPiece>;
    // The first request's answer is shaped as its answer, but of the wrong length.
    const TReplyFits shortIsWrong = [](const TQueltoFormat97& R) {
        return R.DATA == "A: short" ? TReplyVerdict::WrongLength : TReplyVerdict::Answer;
    };
    const struct {
        const char* Name;
        TPieces First;
        TReplyFits FirstFits;
        std::chrono::milliseconds Gap; // between the two exchanges
        TPieces Second;
        const char* Late;   // the late answer dropped by the second exchange, if any
        const char* Answer; // what the second exchange takes, if anything
        std::chrono::milliseconds Fixed, Quick; // how long the second exchange took
    } cases[] = {
        {"just after the wait",
         {{650ms, Answer("A: 1")}},
         {},
         0ms,
         {{650ms, Answer("A: 2")}},
         "A: 1",
         nullptr,
         650ms,
         650ms},
        {"between the exchanges",
         {{650ms, Answer("A: 1")}},
         {},
         100ms,
         {{40ms, Answer("A: 2")}},
         "A: 1",
         "A: 2",
         600ms,
         40ms},
        {"begun between the exchanges",
         {{650ms, Answer("A: 1").substr(0, 5)}, {750ms, Answer("A: 1").substr(5)}},
         {},
         60ms,
         {{40ms, Answer("A: 2")}},
         "A: 1",
         "A: 2",
         690ms,
         130ms},
        {"never", {}, {}, 0ms, {{40ms, Answer("A: 2")}}, nullptr, "A: 2", 1200ms, 640ms},
        {"never, the next asked after its time",
         {},
         {},
         600ms,
         {{40ms, Answer("A: 2")}},
         nullptr,
         "A: 2",
         600ms,
         40ms},
        {"in time, of the wrong length",
         {{40ms, Answer("A: short")}},
         shortIsWrong,
         0ms,
         {{40ms, Answer("A: 2")}},
         nullptr,
         "A: 2",
         600ms,
         40ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Station.Replies.push_back(c.First);
        Station.Replies.push_back(c.Second);
        EXPECT_FALSE(Exchange(Device, ReadInfoRequest(), c.FirstFits).Answered);
        Clock.Advance(c.Gap);
        const auto start = Clock.Now();
        const TExchangeResult second = Exchange(Device, ReadInfoRequest(), {});
        EXPECT_EQ(Clock.Now() - start, GetParam() ? c.Quick : c.Fixed);
        ASSERT_EQ(second.LateAnswer.has_value(), c.Late != nullptr);
        if (c.Late != nullptr) {
            EXPECT_EQ(second.LateAnswer->Frame.DATA, c.Late);
        }
        EXPECT_EQ(second.Answered, c.Answer != nullptr);
        EXPECT_EQ(second.Data, c.Answer != nullptr ? c.Answer : "");
        // Whatever is still to come has come and gone before the next case.
        Clock.Advance(2s);
        Device->Read();
        Link->ForgetLateAnswer(&Station);
    }
}

// A late answer is awaited for one wait at the most, also when the time it was given lies further
// ahead (the clock was set back).
TEST_P(FittingExchange, ALateAnswerHoldsTheNextRequestBackOneWaitAtTheMost) {
    Station.Replies = {{{40ms, Answer("A: now")}}};
    Link->AwaitLateAnswer(&Station, {}, Clock.Now() + 1h);
    const auto start = Clock.Now();
    EXPECT_EQ(Ask('A').Data, "A: now");
    EXPECT_EQ(Clock.Now() - start, GetParam() ? 640ms : 1200ms);
    EXPECT_EQ(Link->LateAnswer(&Station), nullptr);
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
    ASSERT_TRUE(second.LateAnswer);
    EXPECT_EQ(second.LateAnswer->Frame.DATA, "A: first");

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

INSTANTIATE_TEST_SUITE_P(Waits, FittingExchange, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& Info) {
                             return Info.param ? "EarlyEnd" : "FixedWait";
                         });

} // namespace
