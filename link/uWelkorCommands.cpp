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
// With EndOnWholeReply: how often the device is asked for what has arrived. A full-speed USB
// device delivers at most one report per millisecond.
constexpr std::chrono::milliseconds kPollStep{2};

TReplyVerdict Judge(const TReplyFits& Fits, const TQueltoFormat97& Frame) {
    return Fits ? Fits(Frame) : TReplyVerdict::Answer;
}

// Where the judging of an exchange's frames stands.
struct TScan {
    const TReplyFits& Fits;
    const TReplyFits* Late = nullptr; // the judge of an earlier request still unanswered
    std::size_t Pos = 0;              // bytes of the reply looked at so far
    // An answer was taken that might be the earlier request's late one (both fit it): a later
    // answer replaces it, and the wait runs its whole time.
    bool Unsure = false;
};

// Judges the sound frames of Rx from where the scan stands: each answers the request or is
// dropped. A frame that answers only the earlier request is its late answer: dropped, and from
// then on nothing more is awaited for it. Stops at a sure answer.
void Scan(const std::string& Rx, TScan& S, TExchangeResult& Result) {
    while (!Result.Answered || S.Unsure) {
        const auto found = FindSoundFrame(Rx, S.Pos);
        if (!found) {
            return;
        }
        S.Pos = found->At + found->Size;
        const TReplyVerdict verdict = Judge(S.Fits, found->Frame);
        const bool late =
            S.Late != nullptr && Judge(*S.Late, found->Frame) == TReplyVerdict::Answer;
        if (verdict == TReplyVerdict::Answer) {
            Result.Answered = true;
            Result.Ack = found->Frame.INST_ACK;
            Result.Data = found->Frame.DATA;
            S.Unsure = late;
            if (late) {
                S.Late = nullptr;
            }
        } else {
            Result.Dropped.push_back({late ? TReplyVerdict::NotTheAnswer : verdict, found->Frame,
                                      Rx.substr(found->At, found->Size)});
            if (late) {
                S.Late = nullptr;
            }
        }
    }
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

// Reads every kPollStep and stops at a sure answer; at the end of the fixed wait at the latest. The
// end is taken from the clock, not from the pauses asked for: real pauses last a little longer than
// asked, and 300 of them would add up well past 600 ms.
std::string WaitForAnswer(THidDevice& Device, const TExchangeHooks& Hooks, TScan& Scanning,
                          TExchangeResult& Result) {
    TClock& clock = ProgramClock();
    const TClock::time_point start = clock.Now();
    const TClock::time_point deadline = start + kWaitStep * kWaitSteps;
    TClock::time_point nextEvents = start + kWaitStep;
    std::string rx;
    for (TClock::time_point now = start; now < deadline;) {
        clock.SleepFor(std::min<TClock::duration>(
            kPollStep, std::chrono::ceil<TClock::duration>(deadline - now)));
        now = clock.Now();
        if (now >= nextEvents) {
            nextEvents += kWaitStep;
            if (Hooks.ProcessEvents) {
                Hooks.ProcessEvents();
            }
        }
        rx += Device.Read();
        Scan(rx, Scanning, Result);
        if (Result.Answered && !Scanning.Unsure) {
            break;
        }
    }
    return rx;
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
    // The last unanswered request's answer may still be on its way, unless it was among those.
    std::optional<TReplyFits> lateFits;
    if (const TReplyFits* late = link.LateAnswer(core)) {
        lateFits = *late;
        for (std::size_t at = 0; const auto found = FindSoundFrame(stale, at);) {
            at = found->At + found->Size;
            if (Judge(*lateFits, found->Frame) == TReplyVerdict::Answer) {
                link.ForgetLateAnswer(core);
                lateFits.reset();
                break;
            }
        }
    }
    TScan scanning{Fits, lateFits ? &*lateFits : nullptr};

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
    if (core != nullptr) {
        if (result.Answered) {
            link.ForgetLateAnswer(core);
        } else {
            link.AwaitLateAnswer(core, Fits);
        }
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
