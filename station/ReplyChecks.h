// SPDX-License-Identifier: MIT
#pragma once
// Which reply answers which request. A frame that arrives is the answer only when it fits the
// request that was sent; anything else (the late answer to an earlier request, a frame the station
// sent on its own) is dropped by the exchange, never shown or written back.
//
//   - A refusal (acknowledge 1..5 without DATA) answers any request.
//   - Otherwise the acknowledge must be OK (0).
//   - Info: DATA of any length. Serial number: 8 bytes. Block 0: 6 bytes. Blocks 1..3: 23 bytes
//     that begin with the requested channel. Measured values: at least 91 bytes that begin with
//     the requested channel.
//   - A write: no DATA, or the block written echoed whole.
// A frame shaped as the answer whose only fault is its length is WrongLength, so that the length
// can be shown; it is dropped all the same.

#include <QString>
#include <cstdint>

#include "link/uQuelto97.h"
#include "link/uWelkorCommands.h"

namespace station {

wlink::TReplyVerdict JudgeReply(const wlink::TRequest& Request,
                                const wlink::TQueltoFormat97& Reply);

// The rule as the exchange takes it, for one request.
wlink::TReplyFits FitsRequest(const wlink::TRequest& Request);

// The meaning of an acknowledge code in English words ("access denied"), for the tool and the
// trace; "code N" for a code without a name.
QString AckName(std::uint8_t Ack);

} // namespace station
