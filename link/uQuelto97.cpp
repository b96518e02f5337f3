// SPDX-License-Identifier: MIT
#include "link/uQuelto97.h"

#include <algorithm>
#include <exception>

#include "link/uQueltoCore.h"

namespace wlink {

namespace {
// Bytes of a frame around DATA: "*", "a", NUM (2), ADR, SIG, INST/ACK before it, SUMA, CR after.
constexpr std::size_t kHeadBytes = 7;
constexpr std::size_t kMinFrameBytes = 9;
// NUM counts ADR, SIG, INST/ACK, SUMA and CR besides DATA.
constexpr std::size_t kNumOverhead = 5;

std::uint8_t ByteAt(const std::string& S, std::size_t I) {
    return static_cast<std::uint8_t>(S[I]);
}
} // namespace

std::string sEncode_S97(char ADR, std::uint8_t SIG, std::uint8_t INST, const std::string& DATA) {
    const auto num = static_cast<std::uint16_t>(DATA.size() + kNumOverhead);
    std::string frame;
    frame.reserve(DATA.size() + kMinFrameBytes);
    frame += PRE;
    frame += s97_FRM;
    frame += static_cast<char>(num >> 8);
    frame += static_cast<char>(num & 0xFF);
    frame += ADR;
    frame += static_cast<char>(SIG);
    frame += static_cast<char>(INST);
    frame += DATA;
    frame += static_cast<char>(sCountCRC(frame));
    frame += CR;
    return frame;
}

TQueltoFormat97 sDecode_S97_e(std::string& Err, const std::string& Packet) {
    TQueltoFormat97 result;
    result.CR = 0;
    std::string error;
    if (Packet.size() < kMinFrameBytes) {
        error = "Len<9";
    } else {
        try {
            result.PRE = Packet[0];
            result.FRM = ByteAt(Packet, 1);
            result.NUM = static_cast<std::uint16_t>(ByteAt(Packet, 2) << 8 | ByteAt(Packet, 3));
            result.ADR = Packet[4];
            result.SIG = ByteAt(Packet, 5);
            result.INST_ACK = ByteAt(Packet, 6);
            const std::size_t num = result.NUM;
            const std::size_t wanted = num > kNumOverhead ? num - kNumOverhead : 0;
            result.DATA = Packet.substr(kHeadBytes, std::min(wanted, Packet.size() - kHeadBytes));
            // SUMA and CR sit at NUM + 2 and NUM + 3; a NUM beyond the packet leaves them
            // outside the bytes received, which makes the packet no frame.
            if (num + 4 > Packet.size()) {
                error = "NUM>len";
            } else {
                result.SUMA = ByteAt(Packet, num + 2);
                result.CR = Packet[num + 3];
            }
        } catch (const std::exception& e) {
            error = e.what();
            if (error.empty()) {
                error = "error";
            }
        }
    }
    if (!error.empty()) {
        Err += " Decode:";
        Err += error;
    }
    return result;
}

std::optional<TFoundFrame> FindSoundFrame(const std::string& Bytes, std::size_t From) {
    for (std::size_t at = Bytes.find(PRE, From); at != std::string::npos;
         at = Bytes.find(PRE, at + 1)) {
        if (Bytes.size() - at < kMinFrameBytes || ByteAt(Bytes, at + 1) != s97_FRM) {
            continue;
        }
        const std::size_t num = std::size_t{ByteAt(Bytes, at + 2)} << 8 | ByteAt(Bytes, at + 3);
        if (num < kNumOverhead || num + 4 > Bytes.size() - at) {
            continue;
        }
        const std::size_t size = num + 4;
        if (Bytes[at + size - 1] != CR ||
            ByteAt(Bytes, at + size - 2) != sCountCRC(Bytes.substr(at, size - 2))) {
            continue;
        }
        std::string err;
        TFoundFrame found{at, size, sDecode_S97_e(err, Bytes.substr(at, size))};
        return found;
    }
    return std::nullopt;
}

} // namespace wlink
