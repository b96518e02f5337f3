// SPDX-License-Identifier: MIT
// The exchange of one request: the reply put together from input reports that arrive at any time
// within (or after) the wait, in any cut, with junk, malformed reports and failing writes, judged
// by a rule of the caller's, possibly after an earlier request that got no answer: then the request
// goes out only once that late answer came or one more wait has passed. It must end, on the program
// clock (simulated: no input waits for real), within the product's times, and what it accepts must
// be a frame the station really sent that the rule takes; what it drops must be a frame the rule
// does not take. Both waits are driven: the window's fixed one and the tool's, which ends once a
// whole reply is there.
//
// Inputs: a few option bytes, then up to 64 input reports of at most 70 bytes each. The station's
// longest reply (measured values, about 100 bytes) fills two reports of a 65-byte device; 1 KiB
// holds several replies with junk between them, more than a station sends within one wait, and a
// frame whose count announces more than arrives is covered all the same (scripts/fuzz.sh sets
// -max_len=1024).

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "link/uQuelto97.h"
#include "link/uWelkorCommands.h"

namespace {

using namespace std::chrono_literals;
using TTime = wlink::TClock::time_point;

// The exchange's wait, in steps that let the window run its events.
constexpr wlink::TClock::duration kWait = 600ms;
constexpr wlink::TClock::duration kWaitStep = 100ms;

// Simulated time. A pause lasts at least as long as asked; with Oversleep it lasts until the
// moment WakeAt names when that is later, as a real pause may. The tool's wait looks at the
// device every 2 ms: without oversleeping, 300 looks at an idle device per exchange would be
// most of the work of one input.
class TFuzzClock final : public wlink::TClock {
public:
    TTime Now() const override { return FNow; }
    void SleepFor(duration D) override {
        FNow += D;
        if (Oversleep && WakeAt) {
            FNow = std::max(FNow, WakeAt());
        }
    }

    bool Oversleep = false;
    std::function<TTime()> WakeAt;

private:
    TTime FNow{std::chrono::sys_days{std::chrono::year{2026} / 1 / 1}};
};

// A device whose input reports become readable at given times after the request of the exchange
// under test was written; before it (during an earlier exchange, and while that exchange's late
// answer is waited out) nothing arrives.
class TTimedDevice final : public platform::TJvHidDevice {
public:
    struct TReport {
        wlink::TClock::duration After{0};
        std::string Bytes; // as the platform delivers them: report id, count byte, payload
    };
    explicit TTimedDevice(wlink::TClock& Clock) : FClock(Clock) {}

    std::vector<TReport> Reports; // in order of time
    bool Armed = false;           // the exchange under test is the next to write
    bool WriteFails = false;
    std::string Payloads; // the payload bytes of every well-formed report delivered

    // Whether, and when, the request of the exchange under test was written (or failed to be).
    bool RequestWritten() const { return FStarted; }
    TTime RequestAt() const { return FStart; }

    // The next moment something happens: the next report comes, or the wait of the exchange
    // begun last ends.
    TTime NextEvent() const {
        TTime at = FLastWrite + kWait;
        if (FStarted && FNext < Reports.size()) {
            at = std::min(at, FStart + Reports[FNext].After);
        }
        return at;
    }

    std::wstring VendorName() const override { return {}; }
    std::wstring ProductName() const override { return {}; }
    std::wstring SerialNumber() const override { return {}; }
    platform::THidAttributes Attributes() const override { return {}; }
    platform::THidCaps Caps() const override { return {65, 65}; }
    std::string DevicePath() const override { return "fuzz"; }
    std::string LastError() const override { return WriteFails ? "fuzzed failure" : ""; }

    bool WriteFile(const std::uint8_t*, std::uint32_t ToWrite,
                   std::uint32_t& BytesWritten) override {
        FLastWrite = FClock.Now();
        if (Armed && !FStarted) {
            FStarted = true;
            FStart = FLastWrite;
        }
        const bool fails = Armed && WriteFails;
        BytesWritten = fails ? 0 : ToWrite;
        return !fails;
    }
    bool ReadFileEx(std::uint8_t* Report, std::uint32_t ToRead,
                    platform::TReadCompletion) override {
        FLast = 0;
        if (!FStarted || FNext >= Reports.size() || FClock.Now() - FStart < Reports[FNext].After) {
            return true; // pending
        }
        const std::string& bytes = Reports[FNext++].Bytes;
        FLast = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), ToRead));
        std::memcpy(Report, bytes.data(), FLast);
        // The transport takes a report whose count is less than the bytes delivered, and then
        // that many bytes of its zero-filled buffer from offset 2, as far as the buffer goes: a
        // count one short of the bytes delivered takes one zero the platform did not deliver.
        const auto count = FLast > 1 ? static_cast<std::uint8_t>(bytes[1]) : 0U;
        if (count > 0 && count < FLast) {
            std::string buffer = bytes.substr(0, FLast);
            buffer.resize(ToRead, '\0');
            Payloads.append(buffer, 2, std::min<std::size_t>(count, ToRead - 2));
        }
        return true;
    }
    std::uint32_t GetOverlappedReadResult() override { return FLast; }
    void CancelIo() override {}

private:
    wlink::TClock& FClock;
    bool FStarted = false;
    TTime FStart;
    TTime FLastWrite;
    std::size_t FNext = 0;
    std::uint32_t FLast = 0;
};

// A caller's rule: the acknowledge it wants and the DATA length (255: any). A frame with that
// acknowledge and another length is WrongLength; one with another acknowledge is no answer. Any
// takes every sound frame, as the exchange does without a rule.
struct TRule {
    bool Any = false;
    std::uint8_t Ack = 0;
    std::uint8_t Size = 255;
    wlink::TReplyVerdict operator()(const wlink::TQueltoFormat97& Frame) const {
        if (Any) {
            return wlink::TReplyVerdict::Answer;
        }
        if (Frame.INST_ACK != Ack) {
            return wlink::TReplyVerdict::NotTheAnswer;
        }
        return Size == 255 || Frame.DATA.size() == Size ? wlink::TReplyVerdict::Answer
                                                        : wlink::TReplyVerdict::WrongLength;
    }
    // As the exchange takes it: no function at all for Any.
    wlink::TReplyFits Fits() const { return Any ? wlink::TReplyFits() : wlink::TReplyFits(*this); }
};

TRule RuleOf(FuzzedDataProvider& In) {
    TRule rule;
    rule.Any = In.ConsumeIntegralInRange<int>(0, 3) == 0;
    rule.Ack = In.ConsumeIntegral<std::uint8_t>();
    rule.Size = In.ConsumeIntegral<std::uint8_t>();
    return rule;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    FuzzedDataProvider in(Data, Size);
    TFuzzClock clock;
    wlink::SetProgramClock(&clock);

    TTimedDevice fake(clock);
    fake.WriteFails = in.ConsumeIntegralInRange<int>(0, 31) == 0;
    wlink::TExchangeHooks hooks;
    hooks.EndOnWholeReply = in.ConsumeBool();
    // The tool's wait with pauses that last until the next report comes (the window's six
    // pauses are always exact: it reads once, after them).
    clock.Oversleep = hooks.EndOnWholeReply;
    clock.WakeAt = [&fake] { return fake.NextEvent(); };
    // The window's event steps before the request of the exchange under test went out, and after.
    int eventsHeld = 0;
    int eventsWaited = 0;
    hooks.ProcessEvents = [&] { ++(fake.RequestWritten() ? eventsWaited : eventsHeld); };
    // A link session of this input's own: nothing of an earlier input is remembered.
    const auto link = std::make_shared<wlink::TLinkSession>();
    link->SetHooks(hooks);
    const bool earlierUnanswered = in.ConsumeIntegralInRange<int>(0, 3) == 0;
    const auto inst = in.ConsumeIntegral<std::uint8_t>();
    const TRule rule = RuleOf(in);
    const TRule earlierRule = RuleOf(in);

    auto after = wlink::TClock::duration{0};
    while (in.remaining_bytes() > 0 && fake.Reports.size() < 64) {
        TTimedDevice::TReport report;
        after += wlink::TClock::duration{in.ConsumeIntegralInRange<int>(0, 200)};
        report.After = after;
        if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
            report.Bytes = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 70));
        } else {
            // A well-formed report: id, count, that many bytes.
            const std::string piece =
                in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(1, 63));
            report.Bytes = std::string(1, '\0') + static_cast<char>(piece.size()) + piece;
        }
        fake.Reports.push_back(std::move(report));
    }

    const wlink::TDevicePtr device = link->MakeDevice(&fake);
    if (earlierUnanswered) {
        // Nothing arrives: its answer is awaited in the exchange under test.
        const wlink::TExchangeResult earlier =
            wlink::Exchange(device, {static_cast<std::uint8_t>(inst ^ 1U), ""}, earlierRule.Fits());
        if (earlier.Answered || earlier.BytesCame) {
            std::abort();
        }
    }
    fake.Armed = true;
    eventsHeld = 0;
    const auto start = clock.Now();
    const wlink::TExchangeResult r = wlink::Exchange(device, {inst, ""}, rule.Fits());
    if (!fake.RequestWritten()) {
        std::abort();
    }
    const auto held = fake.RequestAt() - start;
    const auto waited = clock.Now() - fake.RequestAt();

    // After an unanswered request, the next goes out once its late answer came or one wait after
    // that exchange ended. Here nothing comes before the request, and the exchange under test
    // begins where the earlier one ended: it is held back exactly one wait, with the window's
    // events run every 100 ms (the pauses are exact while nothing is due); else not at all.
    if (held != (earlierUnanswered ? kWait : wlink::TClock::duration{0}) ||
        eventsHeld != held / kWaitStep) {
        std::abort();
    }
    // Then its own wait: 600 ms at most, the events run at most once per 100 ms of it; the
    // window's fixed wait is exactly that, in six steps.
    if (waited > kWait || eventsWaited > waited / kWaitStep ||
        (!hooks.EndOnWholeReply && (waited != kWait || eventsWaited != kWait / kWaitStep))) {
        std::abort();
    }
    // What is accepted came from the station (its DATA lies in the payload bytes delivered) and
    // is what the rule takes.
    if (r.Answered) {
        wlink::TQueltoFormat97 taken;
        taken.INST_ACK = r.Ack;
        taken.DATA = r.Data;
        if (fake.Payloads.find(r.Data) == std::string::npos ||
            rule(taken) != wlink::TReplyVerdict::Answer) {
            std::abort();
        }
    }
    if (!r.Answered && !r.Data.empty()) {
        std::abort();
    }
    // What is dropped is no answer: one of the wrong length is that by the rule.
    for (const wlink::TDroppedFrame& d : r.Dropped) {
        if (d.Verdict == wlink::TReplyVerdict::Answer ||
            (d.Verdict == wlink::TReplyVerdict::WrongLength &&
             rule(d.Frame) != wlink::TReplyVerdict::WrongLength) ||
            fake.Payloads.find(d.Bytes) == std::string::npos) {
            std::abort();
        }
    }
    device->SetCore(nullptr);
    wlink::SetProgramClock(nullptr);
    return 0;
}
