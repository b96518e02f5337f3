#pragma once
// The request/response exchange with the station and its five commands. Every exchange drains
// what the device sent before, writes one request frame, waits 6 x 100 ms while the window runs its
// pending events, reads what arrived and decodes it on its length alone. User-interface thread
// only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "link/uHidDevice.h"

namespace wlink {

// What the window hands the link: a sink for trace lines ("Tx:", "Rx:" and the reasons of refused
// or failed exchanges) and a hook that runs the window's pending events during a wait.
struct TExchangeHooks {
    std::function<void(const std::string& Line)> Trace;
    std::function<void()> ProcessEvents;
    // Ends the wait as soon as the bytes read so far decode as a whole reply frame, and never
    // later than the fixed 600 ms. The window keeps the fixed wait (false); the command-line
    // tool sets it, so that a station that answers in 40 ms costs 40 ms, not 600.
    bool EndOnWholeReply = false;
};
void SetExchangeHooks(TExchangeHooks Hooks);
const TExchangeHooks& ExchangeHooks();

// Trace line of a byte string: Prefix, then each byte as two upper-case hex digits and a blank.
std::string HexLine(const std::string& Prefix, const std::string& Bytes);

// True while an exchange on this platform device is waiting for its reply.
bool ExchangeBusy(const platform::TJvHidDevice* Core);

// Instruction codes of the commands.
constexpr std::uint8_t INST_ReadSN = 0xFA;
constexpr std::uint8_t INST_ReadBulkSet0 = 0xF7;
constexpr std::uint8_t INST_ReadBulkSetChannel = 0x30;
constexpr std::uint8_t INST_WriteBulkSet0 = 0xE7;
constexpr std::uint8_t INST_WriteBulkSetChannel = 0x31;
constexpr std::uint8_t INST_ReadMeasure = 0x58;

using TDevicePtr = std::shared_ptr<THidDevice>;

// One exchange. Device may be null (fails at once, nothing traced). The exchange holds Device for
// its whole duration, so a rebuild of the device list cannot free it. A second exchange on the
// same platform device while one waits is refused at once: false, nothing sent, a trace line.
// DataBack is emptied on entry; DataBack and Ack are valid only when true is returned.
bool SendAndReceive(const TDevicePtr& Device, std::uint8_t Adr, std::uint8_t Sig, std::uint8_t Inst,
                    const std::string& Data, std::string& DataBack, std::uint8_t& Ack);

// The commands, all to address 0xFE with SIG 0. Each returns its exchange's result; the output
// string is emptied on entry and empty whenever the result is false. The acknowledge code of the
// reply is not judged.
bool WelkorReadInfo(const TDevicePtr& Device, std::string& S);
bool WelkorReadSN(const TDevicePtr& Device, std::string& S);
bool WelkorReadBulkSet(std::int32_t Id, const TDevicePtr& Device, std::string& S);
bool WelkorReadMeasure(const TDevicePtr& Device, std::int32_t Sensor, std::string& S);
bool WelkorWriteBulkSet(std::int32_t Id, const TDevicePtr& Device, const std::string& S1,
                        std::string& S2);

} // namespace wlink
