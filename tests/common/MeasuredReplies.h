// SPDX-License-Identifier: MIT
#pragma once
// Measured values a test sets per channel, answered by the simulated station in place of its own.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "link/uQuelto97.h"
#include "link/uWelkorCommands.h"
#include "sim/SimStation.h"

namespace testmeasure {

// One 30-byte value record: Typ at 1, Status at 2, unit at 4 and value at 20 (10 bytes each); the
// bytes this program does not read hold Filler.
inline std::string Record(std::uint8_t Typ, std::uint8_t Status, const std::string& Unit10,
                          const std::string& Value10, char Filler = ' ') {
    std::string r(30, Filler);
    r[1] = static_cast<char>(Typ);
    r[2] = static_cast<char>(Status);
    r.replace(4, 10, Unit10);
    r.replace(20, 10, Value10);
    return r;
}

// A reply override answering a measured-values request for a channel found in Measure (channel ->
// reply DATA) with acknowledge 0 and that DATA, after calling *OnMeasure(channel) when it is given
// and set; every other request gets the station's own answer. Measure and *OnMeasure are read at
// each request, so a test may change them as it goes.
inline std::function<std::optional<sim::TSimStation::TReply>(const wlink::TQueltoFormat97&)>
MeasuredReplies(const std::map<int, std::string>& Measure,
                const std::function<void(int Channel)>* OnMeasure = nullptr) {
    return [&Measure, OnMeasure](
               const wlink::TQueltoFormat97& Request) -> std::optional<sim::TSimStation::TReply> {
        if (Request.INST_ACK != wlink::INST_ReadMeasure || Request.DATA.size() != 1) {
            return std::nullopt;
        }
        const int channel = static_cast<unsigned char>(Request.DATA[0]);
        if (OnMeasure != nullptr && *OnMeasure) {
            (*OnMeasure)(channel);
        }
        const auto found = Measure.find(channel);
        if (found == Measure.end()) {
            return std::nullopt;
        }
        return sim::TSimStation::TReply{0, found->second};
    };
}

} // namespace testmeasure
