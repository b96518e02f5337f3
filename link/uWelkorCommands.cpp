#include "link/uWelkorCommands.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "link/Clock.h"
#include "link/uQuelto97.h"

namespace wlink {

namespace {

TExchangeHooks exchangeHooks;

// Platform devices with an exchange waiting for its reply. Keyed by the platform device, not the
// wrapper: after a rebuild of the device list two wrappers may share one device.
std::set<const platform::TJvHidDevice*> busyDevices;

// Marks a device busy for the life of one exchange, on every way out of it.
class TBusyMark {
public:
    explicit TBusyMark(const platform::TJvHidDevice* Core) : FCore(Core) {
        if (FCore != nullptr) {
            busyDevices.insert(FCore);
        }
    }
    ~TBusyMark() {
        if (FCore != nullptr) {
            busyDevices.erase(FCore);
        }
    }
    TBusyMark(const TBusyMark&) = delete;
    TBusyMark& operator=(const TBusyMark&) = delete;

private:
    const platform::TJvHidDevice* FCore;
};

// The wait after a request: the station's answer time, the same for every command.
constexpr int kWaitSteps = 6;
constexpr std::chrono::milliseconds kWaitStep{100};
// With EndOnWholeReply: how often the device is asked for what has arrived. A full-speed USB
// device delivers at most one report per millisecond.
constexpr std::chrono::milliseconds kPollStep{2};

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

// Reads every kPollStep and stops once the bytes decode as a frame; at the end of the fixed wait
// at the latest. A frame that decodes from the first bytes decodes the same with any bytes behind
// it, so the result is the one the fixed wait would give whenever the reply is whole in time.
// The end is taken from the clock, not from the pauses asked for: real pauses last a little
// longer than asked, and 300 of them would add up well past 600 ms.
std::string WaitForWholeReply(THidDevice& Device, const TExchangeHooks& Hooks) {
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
        std::string err;
        sDecode_S97_e(err, rx);
        if (err.empty()) {
            break;
        }
    }
    return rx;
}

// Request DATA holding one channel or block number, for 1 to 3 only.
std::string ChannelByte(std::int32_t N) {
    return N >= 1 && N <= 3 ? std::string(1, static_cast<char>(N)) : std::string();
}

bool Command(const TDevicePtr& Device, std::uint8_t Inst, const std::string& Data, std::string& S) {
    S.clear();
    std::uint8_t ack = 0; // not judged: callers judge the DATA
    std::string back;
    const bool ok = SendAndReceive(Device, static_cast<std::uint8_t>(s97_ADR_Universal), 0, Inst,
                                   Data, back, ack);
    if (ok) {
        S = std::move(back);
    }
    return ok;
}

} // namespace

void SetExchangeHooks(TExchangeHooks Hooks) {
    exchangeHooks = std::move(Hooks);
}

const TExchangeHooks& ExchangeHooks() {
    return exchangeHooks;
}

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

bool ExchangeBusy(const platform::TJvHidDevice* Core) {
    return busyDevices.count(Core) != 0;
}

bool SendAndReceive(const TDevicePtr& Device, std::uint8_t Adr, std::uint8_t Sig, std::uint8_t Inst,
                    const std::string& Data, std::string& DataBack, std::uint8_t& Ack) {
    DataBack.clear();
    if (!Device) {
        return false;
    }
    // Our own reference: the caller's may be dropped by a rebuild of the device list while the
    // window runs its events during the wait. The hooks are copied for the same reason.
    const TDevicePtr device = Device;
    const TExchangeHooks hooks = ExchangeHooks();
    const auto trace = [&hooks](const std::string& Line) {
        if (hooks.Trace) {
            hooks.Trace(Line);
        }
    };

    const platform::TJvHidDevice* core = device->GetCore();
    if (core != nullptr && ExchangeBusy(core)) {
        // Going on would take the waiting exchange's reply away from it.
        trace("Busy: exchange refused, the device is still waiting for a reply");
        return false;
    }
    const TBusyMark busy(core);

    // Whatever arrived since the last exchange (a late reply) is not the answer to this request.
    device->Read();

    const std::string tx = sEncode_S97(static_cast<char>(Adr), Sig, Inst, Data);
    trace(HexLine("Tx:", tx));
    if (!device->Write(tx)) {
        // The reply read below decides the result; this line says why it is likely missing.
        trace("Write failed: " + device->LastWriteError());
    }

    const std::string rx =
        hooks.EndOnWholeReply ? WaitForWholeReply(*device, hooks) : WaitFixed(*device, hooks);
    std::string err;
    const TQueltoFormat97 packet = sDecode_S97_e(err, rx);
    trace(HexLine("Rx:", rx));
    if (!err.empty()) {
        return false;
    }
    DataBack = packet.DATA;
    Ack = packet.INST_ACK;
    return true;
}

bool WelkorReadInfo(const TDevicePtr& Device, std::string& S) {
    return Command(Device, INST_ReadInfo, {}, S);
}

bool WelkorReadSN(const TDevicePtr& Device, std::string& S) {
    return Command(Device, INST_ReadSN, {}, S);
}

bool WelkorReadBulkSet(std::int32_t Id, const TDevicePtr& Device, std::string& S) {
    const std::uint8_t inst = Id == 0              ? INST_ReadBulkSet0
                              : Id >= 1 && Id <= 3 ? INST_ReadBulkSetChannel
                                                   : 0x00;
    return Command(Device, inst, ChannelByte(Id), S);
}

bool WelkorReadMeasure(const TDevicePtr& Device, std::int32_t Sensor, std::string& S) {
    return Command(Device, INST_ReadMeasure, ChannelByte(Sensor), S);
}

bool WelkorWriteBulkSet(std::int32_t Id, const TDevicePtr& Device, const std::string& S1,
                        std::string& S2) {
    const std::uint8_t inst = Id == 0              ? INST_WriteBulkSet0
                              : Id >= 1 && Id <= 3 ? INST_WriteBulkSetChannel
                                                   : 0x00;
    return Command(Device, inst, S1, S2);
}

} // namespace wlink
