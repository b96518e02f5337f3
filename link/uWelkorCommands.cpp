// SPDX-License-Identifier: MIT
#include "link/uWelkorCommands.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "link/Clock.h"
#include "link/uQuelto97.h"

namespace wlink {

namespace {

// Marks a device busy in its link session for the life of one exchange, on every way out of it.
class TBusyMark {
public:
    TBusyMark(TLinkSession& Link, const platform::TJvHidDevice* Core) : FLink(Link), FCore(Core) {
        FLink.SetBusy(FCore, true);
    }
    ~TBusyMark() { FLink.SetBusy(FCore, false); }
    TBusyMark(const TBusyMark&) = delete;
    TBusyMark& operator=(const TBusyMark&) = delete;

private:
    TLinkSession& FLink;
    const platform::TJvHidDevice* FCore;
};

// The wait after a request: the station's answer time, the same for every command.
constexpr int kWaitSteps = 6;
constexpr std::chrono::milliseconds kWaitStep{100};
constexpr std::chrono::milliseconds kWait = kWaitStep * kWaitSteps;
// With EndOnWholeReply: how often the device is asked for what has arrived. A full-speed USB
// device delivers at most one report per millisecond.
constexpr std::chrono::milliseconds kPollStep{2};

TReplyVerdict Judge(const TReplyFits& Fits, const TQueltoFormat97& Frame) {
    return Fits ? Fits(Frame) : TReplyVerdict::Answer;
}

// Where the judging of an exchange's frames stands.
struct TScan {
    const TReplyFits& Fits;
    std::size_t Pos = 0; // bytes of the reply looked at so far
};

// Judges the sound frames of Rx from where the scan stands: each answers the request or is
// dropped. Stops at the answer.
void Scan(const std::string& Rx, TScan& S, TExchangeResult& Result) {
    while (!Result.Answered) {
        const auto found = FindSoundFrame(Rx, S.Pos);
        if (!found) {
            return;
        }
        S.Pos = found->At + found->Size;
        const TReplyVerdict verdict = Judge(S.Fits, found->Frame);
        if (verdict == TReplyVerdict::Answer) {
            Result.Answered = true;
            Result.Ack = found->Frame.INST_ACK;
            Result.Data = found->Frame.DATA;
        } else {
            Result.Dropped.push_back({verdict, found->Frame, Rx.substr(found->At, found->Size)});
        }
    }
}

// The first frame of Rx from At on that is shaped as the answer judged by Fits, of the right
// length or not: the station's answer to that request. At moves past the frames looked at.
std::optional<TDroppedFrame> ShapedAsAnswer(const std::string& Rx, std::size_t& At,
                                            const TReplyFits& Fits) {
    while (const auto found = FindSoundFrame(Rx, At)) {
        At = found->At + found->Size;
        if (Judge(Fits, found->Frame) != TReplyVerdict::NotTheAnswer) {
            return TDroppedFrame{TReplyVerdict::NotTheAnswer, found->Frame,
                                 Rx.substr(found->At, found->Size)};
        }
    }
    return std::nullopt;
}

// The fixed wait, then one read: the window's timing.
std::string WaitFixed(THidDevice& Device, const TExchangeHooks& Hooks) {
    for (int i = 0; i < kWaitSteps; ++i) {
        ProgramClock().SleepFor(kWaitStep);
        if (Hooks.ProcessEvents) {
            Hooks.ProcessEvents();
        }
    }
    return Device.Read();
}

// Reads every kPollStep until Done says that what came so far is enough, and until Deadline at the
// latest; runs the pending events every 100 ms. The end is taken from the clock, not from the
// pauses asked for: real pauses last a little longer than asked, and 300 of them would add up well
// past 600 ms.
std::string ReadUntil(THidDevice& Device, const TExchangeHooks& Hooks, TClock::time_point Deadline,
                      const std::function<bool(const std::string& Rx)>& Done) {
    TClock& clock = ProgramClock();
    const TClock::time_point start = clock.Now();
    TClock::time_point nextEvents = start + kWaitStep;
    std::string rx;
    for (TClock::time_point now = start; now < Deadline;) {
        clock.SleepFor(std::min<TClock::duration>(
            kPollStep, std::chrono::ceil<TClock::duration>(Deadline - now)));
        now = clock.Now();
        if (now >= nextEvents) {
            nextEvents += kWaitStep;
            if (Hooks.ProcessEvents) {
                Hooks.ProcessEvents();
            }
        }
        rx += Device.Read();
        if (Done(rx)) {
            break;
        }
    }
    return rx;
}

// The quick wait: ends at the answer, at the end of the fixed wait at the latest.
std::string WaitForAnswer(THidDevice& Device, const TExchangeHooks& Hooks, TScan& Scanning,
                          TExchangeResult& Result) {
    return ReadUntil(Device, Hooks, ProgramClock().Now() + kWait, [&](const std::string& Rx) {
        Scan(Rx, Scanning, Result);
        return Result.Answered;
    });
}

// Before a request goes out on a device whose last request got no answer within its wait: that
// answer may still be on its way, and nothing tells it from this request's own when both would fit
// (an info text from a serial number). So it is given its time first: Stale (what had arrived
// since the last exchange) is looked through, then the device is watched until the answer comes or
// its time is over, one wait at the most. Everything that came meanwhile is thrown away; the late
// answer, when it came, is handed back.
std::optional<TDroppedFrame> WaitOutLateAnswer(THidDevice& Device, const TExchangeHooks& Hooks,
                                               const TLateAnswer& Late, const std::string& Stale) {
    std::size_t at = 0;
    if (auto came = ShapedAsAnswer(Stale, at, Late.Fits)) {
        return came;
    }
    const TClock::time_point now = ProgramClock().Now();
    if (now >= Late.Until) {
        return std::nullopt;
    }
    // Bounded by one wait also when the clock was set back meanwhile.
    const TClock::time_point deadline = std::min(Late.Until, now + kWait);
    std::optional<TDroppedFrame> came;
    ReadUntil(Device, Hooks, deadline, [&](const std::string& Rx) {
        came = ShapedAsAnswer(Stale + Rx, at, Late.Fits); // the answer may have begun in Stale
        return came.has_value();
    });
    return came;
}

// Request DATA holding one channel or block number, for 1 to 3 only.
std::string ChannelByte(std::int32_t N) {
    return N >= 1 && N <= 3 ? std::string(1, static_cast<char>(N)) : std::string();
}

TExchangeResult Transact(const TDevicePtr& Device, std::uint8_t Adr, std::uint8_t Sig,
                         std::uint8_t Inst, const std::string& Data, const TReplyFits& Fits) {
    TExchangeResult result;
    if (!Device) {
        return result;
    }
    // Our own reference: the caller's may be dropped by a rebuild of the device list while the
    // window runs its events during the wait; it keeps the link session alive as well. The hooks
    // are copied for the same reason.
    const TDevicePtr device = Device;
    TLinkSession& link = device->Link();
    const TExchangeHooks hooks = link.Hooks();
    const auto trace = [&hooks](const std::string& Line) {
        if (hooks.Trace) {
            hooks.Trace(Line);
        }
    };

    const platform::TJvHidDevice* core = device->GetCore();
    if (core != nullptr && link.Busy(core)) {
        // Going on would take the waiting exchange's reply away from it.
        trace("Busy: exchange refused, the device is still waiting for a reply");
        return result;
    }
    const TBusyMark busy(link, core);

    // Whatever arrived since the last exchange (a late reply) is not the answer to this request.
    const std::string stale = device->Read();
    if (const TLateAnswer* awaited = link.LateAnswer(core)) {
        const TLateAnswer late = *awaited; // the events run while waiting may forget it
        result.LateAnswer = WaitOutLateAnswer(*device, hooks, late, stale);
        link.ForgetLateAnswer(core);
        if (result.LateAnswer) {
            trace(HexLine("Dropped, late answer to the last request: ", result.LateAnswer->Bytes));
        }
    }
    TScan scanning{Fits};

    const std::string tx = sEncode_S97(static_cast<char>(Adr), Sig, Inst, Data);
    trace(HexLine("Tx:", tx));
    result.Sent = device->Write(tx);
    if (!result.Sent) {
        // The reply read below decides the result; this line says why it is likely missing.
        trace("Write failed: " + device->LastWriteError());
    }

    std::string rx;
    if (hooks.EndOnWholeReply) {
        rx = WaitForAnswer(*device, hooks, scanning, result);
    } else {
        rx = WaitFixed(*device, hooks);
        Scan(rx, scanning, result);
    }
    trace(HexLine("Rx:", rx));
    for (const TDroppedFrame& d : result.Dropped) {
        trace(HexLine(d.Verdict == TReplyVerdict::WrongLength
                          ? "Dropped, wrong length for the request: "
                          : "Dropped, not the answer to the request: ",
                      d.Bytes));
    }
    result.BytesCame = !rx.empty();
    // A frame shaped as the answer but of the wrong length is the station's answer all the same:
    // none is awaited any more.
    const bool answered =
        result.Answered ||
        std::any_of(result.Dropped.begin(), result.Dropped.end(),
                    [](const TDroppedFrame& D) { return D.Verdict == TReplyVerdict::WrongLength; });
    if (core != nullptr && !answered) {
        link.AwaitLateAnswer(core, Fits, ProgramClock().Now() + kWait);
    }
    if (!result.Answered) {
        result.Data.clear();
    }
    return result;
}

bool Command(const TDevicePtr& Device, const TRequest& Request, std::string& S) {
    S.clear();
    std::uint8_t ack = 0; // not judged: callers judge the DATA
    std::string back;
    const bool ok = SendAndReceive(Device, static_cast<std::uint8_t>(s97_ADR_Universal), 0,
                                   Request.Inst, Request.Data, back, ack);
    if (ok) {
        S = std::move(back);
    }
    return ok;
}

} // namespace

std::string HexLine(const std::string& Prefix, const std::string& Bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string line = Prefix;
    line.reserve(Prefix.size() + 3 * Bytes.size());
    for (const char c : Bytes) {
        const auto b = static_cast<unsigned char>(c);
        line += digits[b >> 4];
        line += digits[b & 0x0F];
        line += ' ';
    }
    return line;
}

bool SendAndReceive(const TDevicePtr& Device, std::uint8_t Adr, std::uint8_t Sig, std::uint8_t Inst,
                    const std::string& Data, std::string& DataBack, std::uint8_t& Ack) {
    DataBack.clear();
    TExchangeResult r = Transact(Device, Adr, Sig, Inst, Data, {});
    if (!r.Answered) {
        return false;
    }
    DataBack = std::move(r.Data);
    Ack = r.Ack;
    return true;
}

TExchangeResult Exchange(const TDevicePtr& Device, const TRequest& Request,
                         const TReplyFits& Fits) {
    return Transact(Device, static_cast<std::uint8_t>(s97_ADR_Universal), 0, Request.Inst,
                    Request.Data, Fits);
}

TRequest ReadInfoRequest() {
    return {INST_ReadInfo, {}};
}

TRequest ReadSNRequest() {
    return {INST_ReadSN, {}};
}

TRequest ReadBulkSetRequest(std::int32_t Id) {
    const std::uint8_t inst = Id == 0              ? INST_ReadBulkSet0
                              : Id >= 1 && Id <= 3 ? INST_ReadBulkSetChannel
                                                   : 0x00;
    return {inst, ChannelByte(Id)};
}

TRequest ReadMeasureRequest(std::int32_t Sensor) {
    return {INST_ReadMeasure, ChannelByte(Sensor)};
}

TRequest WriteBulkSetRequest(std::int32_t Id, const std::string& S1) {
    const std::uint8_t inst = Id == 0              ? INST_WriteBulkSet0
                              : Id >= 1 && Id <= 3 ? INST_WriteBulkSetChannel
                                                   : 0x00;
    return {inst, S1};
}

bool WelkorReadInfo(const TDevicePtr& Device, std::string& S) {
    return Command(Device, ReadInfoRequest(), S);
}

bool WelkorReadSN(const TDevicePtr& Device, std::string& S) {
    return Command(Device, ReadSNRequest(), S);
}

bool WelkorReadBulkSet(std::int32_t Id, const TDevicePtr& Device, std::string& S) {
    return Command(Device, ReadBulkSetRequest(Id), S);
}

bool WelkorReadMeasure(const TDevicePtr& Device, std::int32_t Sensor, std::string& S) {
    return Command(Device, ReadMeasureRequest(Sensor), S);
}

bool WelkorWriteBulkSet(std::int32_t Id, const TDevicePtr& Device, const std::string& S1,
                        std::string& S2) {
    return Command(Device, WriteBulkSetRequest(Id, S1), S2);
}

} // namespace wlink
