// SPDX-License-Identifier: MIT
#include "station/MeasuredValues.h"

#include "link/uD7toD10.h"
#include "station/StationIo.h"

namespace station {

namespace {

// Cuts a measured-values payload into its records by fixed byte offsets. The offsets count from
// the start of a record; DecodeMeasure adds them to each record's position after a single length
// check that covers all the reads, and turns the text fields into QString through Text8.
constexpr std::size_t kRecordBytes = 30;
constexpr std::size_t kTypAt = 1;
constexpr std::size_t kStatusAt = 2;
constexpr std::size_t kUnitAt = 4;
constexpr std::size_t kValueAt = 20;
constexpr std::size_t kTextBytes = 10;

QString Text8(const std::string& Bytes) {
    return QString::fromStdU16String(wlink::Wi(Bytes));
}

} // namespace

std::optional<TChannelValues> DecodeMeasure(const std::string& Payload) {
    if (Payload.size() < kMeasureSize) {
        return std::nullopt;
    }
    TChannelValues values;
    for (std::size_t k = 0; k < values.size(); ++k) {
        // The 1 skips the channel byte: records start at 1, 31 and 61, and the last value text
        // fills bytes 81 to 90, the end of a 91-byte payload.
        const std::size_t at = 1 + kRecordBytes * k;
        const std::string unit = Payload.substr(at + kUnitAt, kTextBytes);
        TMeasuredValue& v = values[k];
        v.Typ = static_cast<std::uint8_t>(Payload[at + kTypAt]);
        v.Status = static_cast<std::uint8_t>(Payload[at + kStatusAt]);
        v.UnitAsSent = Text8(unit);
        const std::size_t firstNonBlank = unit.find_first_not_of(' ');
        // A unit of blanks only gives npos, on which substr would throw, so it becomes an empty
        // string instead.
        v.Unit = firstNonBlank == std::string::npos ? QString() : Text8(unit.substr(firstNonBlank));
        v.Value = Text8(Payload.substr(at + kValueAt, kTextBytes));
    }
    return values;
}

} // namespace station
