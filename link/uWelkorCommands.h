// SPDX-License-Identifier: MIT
#pragma once
// The request/response exchange with the station and its five commands. Every exchange drains
// what the device sent before, writes one request frame, waits 6 x 100 ms while the window runs its
// pending events, reads what arrived and takes the first sound frame that answers the request.
// Bytes before a frame start are skipped; a frame that does not answer the request is dropped and
// traced. Which frame answers which request is the station layer's rule, handed in as a function.
// After a request that got no answer within its wait, the next request on the device goes out only
// once that late answer has come (and is dropped) or its time is over.
// The hooks, the busy marks and the late answers are those of the device's link session
// (link/LinkSession.h). User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/LinkSession.h"
#include "link/uHidDevice.h"
#include "link/uQuelto97.h"

namespace wlink {

// Trace line of a byte string: Prefix, then each byte as two upper-case hex digits and a blank.
std::string HexLine(const std::string& Prefix, const std::string& Bytes);

// Instruction codes of the commands.
constexpr std::uint8_t INST_ReadSN = 0xFA;
constexpr std::uint8_t INST_ReadBulkSet0 = 0xF7;
constexpr std::uint8_t INST_ReadBulkSetChannel = 0x30;
constexpr std::uint8_t INST_WriteBulkSet0 = 0xE7;
constexpr std::uint8_t INST_WriteBulkSetChannel = 0x31;
constexpr std::uint8_t INST_ReadMeasure = 0x58;

using TDevicePtr = std::shared_ptr<THidDevice>;

// A command's request: instruction code and DATA, sent to any device (0xFE) with SIG 0.
struct TRequest {
    std::uint8_t Inst = 0;
    std::string Data;
};
TRequest ReadInfoRequest();
TRequest ReadSNRequest();
TRequest ReadBulkSetRequest(std::int32_t Id);
TRequest ReadMeasureRequest(std::int32_t Sensor);
TRequest WriteBulkSetRequest(std::int32_t Id, const std::string& S1);

// A sound frame the exchange dropped, with the bytes it came in.
struct TDroppedFrame {
    TReplyVerdict Verdict = TReplyVerdict::NotTheAnswer;
    TQueltoFormat97 Frame;
    std::string Bytes;
};

// What an exchange saw.
struct TExchangeResult {
    bool Answered = false; // a frame that answers the request came within the wait
    std::uint8_t Ack = 0;  // with Answered
    std::string Data;      // with Answered
    bool BytesCame = false;
    bool Sent = false;                  // the request frame went out to the device whole
    std::vector<TDroppedFrame> Dropped; // in arrival order
    // The late answer to the last request on the device, dropped before this request went out.
    std::optional<TDroppedFrame> LateAnswer;
};

// One exchange of Request with the device, each sound frame judged by Fits. A frame that does not
// answer is dropped (a "Dropped" trace line) and the wait goes on, never past 600 ms. What a
// station sends after the wait has ended is drained by the next exchange. When the last exchange
// on a device got no answer (nor a frame shaped as one but of the wrong length), that answer may
// still be on its way; where both requests can get the same bytes back (any text is an info text,
// a refusal answers any request) nothing in it tells it from this request's own. So this request
// goes out only once that late answer has come (it is dropped: LateAnswer, and a "Dropped, late
// answer to the last request" trace line) or one more wait after that exchange ended has passed,
// whichever is first. A station answers its requests in turn: once the late answer is in, nothing
// of the earlier request is left to come. An answer later still is judged by Fits as any frame.
TExchangeResult Exchange(const TDevicePtr& Device, const TRequest& Request, const TReplyFits& Fits);

// One exchange. Device may be null (fails at once, nothing traced). The exchange holds Device for
// its whole duration, so a rebuild of the device list cannot free it. A second exchange on the
// same platform device while one waits is refused at once: false, nothing sent, a trace line.
// DataBack is emptied on entry; DataBack and Ack are valid only when true is returned. Any sound
// frame counts as the reply here.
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
