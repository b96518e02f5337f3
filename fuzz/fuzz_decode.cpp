// SPDX-License-Identifier: MIT
// Any byte string through the frame decoder: it must never read outside the packet, never throw,
// and what it accepts must be a frame whose DATA it copied from the packet.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "link/uQuelto97.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string packet(reinterpret_cast<const char*>(Data), Size);
    std::string err;
    const wlink::TQueltoFormat97 frame = wlink::sDecode_S97_e(err, packet);
    if (!err.empty()) {
        if (frame.CR != 0 || err.rfind(" Decode:", 0) != 0) {
            std::abort();
        }
        return 0;
    }
    // Accepted: at least the shortest frame, and the whole frame NUM announces lies inside.
    if (Size < 9 || std::size_t{frame.NUM} + 4 > Size || frame.DATA.size() + 7 > Size ||
        frame.DATA != packet.substr(7, frame.DATA.size())) {
        std::abort();
    }
    // The same fields encoded again decode to the same DATA.
    std::string err2;
    const wlink::TQueltoFormat97 again = wlink::sDecode_S97_e(
        err2, wlink::sEncode_S97(frame.ADR, frame.SIG, frame.INST_ACK, frame.DATA));
    if (!err2.empty() || again.DATA != frame.DATA || again.INST_ACK != frame.INST_ACK) {
        std::abort();
    }
    return 0;
}
