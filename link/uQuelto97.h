// SPDX-License-Identifier: MIT
#pragma once
// Quelto frame format 97: "*", "a", NUM (2 bytes, high first), ADR, SIG, INST/ACK, DATA,
// SUMA, CR. NUM counts the bytes after itself: DATA length + 5. A frame is DATA length + 9 bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace wlink {

// One decoded frame, fields in wire order.
struct TQueltoFormat97 {
    char PRE = 0;
    std::uint8_t FRM = 0;
    std::uint16_t NUM = 0;
    char ADR = 0;
    std::uint8_t SIG = 0;
    std::uint8_t INST_ACK = 0;
    std::string DATA;
    std::uint8_t SUMA = 0;
    char CR = 0;
};

// A byte-value set of the protocol: a closed range of codes.
struct TByteSet {
    std::uint8_t Low;
    std::uint8_t High;
    constexpr bool Contains(std::uint8_t V) const { return V >= Low && V <= High; }
};

constexpr char s97_FRM = 'a';
constexpr char s97_ADR_Universal = static_cast<char>(0xFE); // any device
constexpr char s97_ADR_Broadcast = static_cast<char>(0xFF); // all devices

// Acknowledge codes of a reply.
constexpr std::int8_t s97_ACK_OK = 0;
constexpr std::int8_t s97_ACK_Error = 1;
constexpr std::int8_t s97_ACK_Invalid_INST = 2;
constexpr std::int8_t s97_ACK_Invalid_DATA = 3;
constexpr std::int8_t s97_ACK_Acces_denied = 4;
constexpr std::int8_t s97_ACK_Device_failure = 5;
constexpr std::int8_t s97_ACK_AutoTX_DATA = 0x0C;
constexpr std::int8_t s97_ACK_AutoTX_InputChng = 0x0D;
constexpr std::int8_t s97_ACK_AutoTX_Measure = 0x0E;
constexpr std::int8_t s97_ACK_AutoTX_Other = 0x0F;

constexpr std::int8_t INST_SetAutoNotify = 0x10;
constexpr std::int8_t INST_GetAutoNotify = 0x11;
constexpr std::uint8_t INST_ReadInfo = 0xF3;

// Acknowledge codes take 0x00 to 0x0F, instruction codes 0x10 to 0xFF in families without gaps.
constexpr TByteSet s97_set_ACK{0x00, 0x0F};
constexpr TByteSet s97_set_ACK_reply{0x00, 0x05};
constexpr TByteSet s97_set_ACK_AutoTX{0x0C, 0x0F};
constexpr TByteSet s97_set_INST{0x10, 0xFF};
constexpr TByteSet s97_set_INST_DeviceSet{0x10, 0x1F};
constexpr TByteSet s97_set_INST_WDigitalOutputs{0x20, 0x2F};
constexpr TByteSet s97_set_INST_RDigitalIO{0x30, 0x3F};
constexpr TByteSet s97_set_INST_WAnalogOutputs{0x40, 0x4F};
constexpr TByteSet s97_set_INST_RAnalogIO{0x50, 0x5F};
constexpr TByteSet s97_set_INST_Counters{0x60, 0x7F};
constexpr TByteSet s97_set_INST_DataTx{0x80, 0x8F};
constexpr TByteSet s97_set_INST_DataRx{0x90, 0x9F};
constexpr TByteSet s97_set_INST_Other{0xA0, 0xDF};
constexpr TByteSet s97_set_INST_WSystemSettings{0xE0, 0xEF};
constexpr TByteSet s97_set_INST_RSystemSettings{0xF0, 0xFF};

// Builds a whole frame. The caller keeps DATA at or below 65,530 bytes so that NUM fits.
std::string sEncode_S97(char ADR, std::uint8_t SIG, std::uint8_t INST, const std::string& DATA);

// Takes a frame apart on its length alone: PRE, FRM and CR are not compared and SUMA is not
// checked; bytes after the first frame are ignored. On failure appends " Decode:" and the reason
// to Err (never clears it) and the fields other than CR (0) are undefined. A packet whose NUM
// points past its end fails with the reason "NUM>len" and is never read outside its bytes.
TQueltoFormat97 sDecode_S97_e(std::string& Err, const std::string& Packet);

// A whole frame found in received bytes: where it starts, how many bytes it takes, and its fields.
struct TFoundFrame {
    std::size_t At = 0;
    std::size_t Size = 0;
    TQueltoFormat97 Frame;
};

// The first sound frame in Bytes that starts at or after From: "*", "a", a NUM that fits the
// bytes, a SUMA that adds up (sCountCRC of the bytes before it) and CR at the end. Bytes before
// it that start no sound frame are passed over, a "*" among them too; nullopt when there is none
// (yet: the rest of a frame may still be on its way).
std::optional<TFoundFrame> FindSoundFrame(const std::string& Bytes, std::size_t From = 0);

} // namespace wlink
