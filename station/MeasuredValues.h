// SPDX-License-Identifier: MIT
#pragma once
// The measured values of one channel as the station sends them.
//
// Payload (at least 91 bytes): [0] channel number, then three 30-byte value records. Inside a
// record: [1] Typ, the quantity (1 temperature, 2 humidity, 3 dew point, 4 CO2 concentration,
// 5 atmospheric pressure, 6 wind direction, 7 wind speed; 0 = no value in this slot), [2] Status
// (bit 7 set: the value text is to be shown; exactly 0x80: a good value), [4..13] the unit and
// [20..29] the value, ten 8-bit characters each, right-aligned with blanks.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace station {

constexpr std::uint8_t kStatusGood = 0x80;     // the normal state of a value
constexpr std::uint8_t kStatusShowText = 0x80; // bit 7: the value text is to be shown

struct TMeasuredValue {
    std::uint8_t Typ = 0;
    std::uint8_t Status = 0;
    QString UnitAsSent; // the ten characters, converted from the ANSI code page
    QString Unit;       // the same without its leading blanks
    QString Value;      // the ten characters of the value, blanks kept
};

constexpr int kValueSlots = 3;
using TChannelValues = std::array<TMeasuredValue, kValueSlots>;

// The three records of a payload; nullopt when it is shorter than 91 bytes. Bytes after the
// third record are ignored.
std::optional<TChannelValues> DecodeMeasure(const std::string& Payload);

} // namespace station
