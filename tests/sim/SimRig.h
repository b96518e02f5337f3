// SPDX-License-Identifier: MIT
#pragma once
// Drives a simulated device at the report level: writes request frames as output reports, reads
// the input reports that are due and decodes the reply, all on a manual clock.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "link/uQuelto97.h"
#include "link/uQueltoCore.h"
#include "sim/SimStation.h"

namespace simtest {

// One output report of L bytes: L - 1, the payload count, the payload, zero fill.
inline std::string OutputReport(const std::string& Chunk, std::size_t L = 65) {
    std::string report;
    report += static_cast<char>(L - 1);
    report += static_cast<char>(Chunk.size());
    report += Chunk;
    report.resize(L, '\0');
    return report;
}

// Writes Bytes cut into reports of at most ChunkBytes payload bytes; true when all went out.
inline bool WriteBytes(sim::TSimDevice& Device, const std::string& Bytes,
                       std::size_t ChunkBytes = 63) {
    std::size_t at = 0;
    do {
        const std::string report = OutputReport(Bytes.substr(at, ChunkBytes));
        std::uint32_t written = 0;
        if (!Device.WriteFile(reinterpret_cast<const std::uint8_t*>(report.data()),
                              static_cast<std::uint32_t>(report.size()), written) ||
            written != report.size()) {
            return false;
        }
        at += ChunkBytes;
    } while (at < Bytes.size());
    return true;
}

// The next input report that is due, as many bytes as the read delivered; nullopt when none.
inline std::optional<std::string> ReadReport(sim::TSimDevice& Device) {
    std::string buffer(Device.Caps().InputReportByteLength, '\0');
    if (!Device.ReadFileEx(reinterpret_cast<std::uint8_t*>(buffer.data()),
                           static_cast<std::uint32_t>(buffer.size()), [] {})) {
        return std::nullopt;
    }
    const std::uint32_t got = Device.GetOverlappedReadResult();
    if (got == 0) {
        Device.CancelIo();
        return std::nullopt;
    }
    buffer.resize(got);
    return buffer;
}

// Every input report that is due, whole.
inline std::vector<std::string> ReadReports(sim::TSimDevice& Device) {
    std::vector<std::string> reports;
    while (auto report = ReadReport(Device)) {
        reports.push_back(*report);
    }
    return reports;
}

// The payloads of due input reports joined, stopping at a malformed report as a reader does
// (count 0, or not less than the bytes delivered).
inline std::string ReadPayload(sim::TSimDevice& Device) {
    std::string payload;
    while (auto report = ReadReport(Device)) {
        const std::size_t count = report->size() < 2 ? 0 : static_cast<std::uint8_t>((*report)[1]);
        if (count == 0 || count >= report->size()) {
            break;
        }
        payload += report->substr(2, count);
    }
    return payload;
}

inline std::string Frame(std::uint8_t Inst, const std::string& Data = "",
                         char Adr = wlink::s97_ADR_Universal, std::uint8_t Sig = 0) {
    return wlink::sEncode_S97(Adr, Sig, Inst, Data);
}

// A decoded reply together with the bytes it came from.
struct TReplyFrame {
    wlink::TQueltoFormat97 Frame;
    std::string Bytes;
};

// Sends one request, lets the 600 ms of an exchange pass and decodes what came back;
// nullopt when nothing decodable came.
inline std::optional<TReplyFrame> Exchange(wlink::TManualClock& Clock, sim::TSimDevice& Device,
                                           std::uint8_t Inst, const std::string& Data = "",
                                           char Adr = wlink::s97_ADR_Universal,
                                           std::uint8_t Sig = 0) {
    ReadPayload(Device); // what was waiting before belongs to no reply of ours
    if (!WriteBytes(Device, Frame(Inst, Data, Adr, Sig))) {
        return std::nullopt;
    }
    Clock.Advance(std::chrono::milliseconds(600));
    const std::string rx = ReadPayload(Device);
    std::string err;
    const wlink::TQueltoFormat97 frame = wlink::sDecode_S97_e(err, rx);
    if (!err.empty()) {
        return std::nullopt;
    }
    return TReplyFrame{frame, rx};
}

inline std::string Bytes(std::initializer_list<int> Values) {
    std::string s;
    for (const int v : Values) {
        s += static_cast<char>(v);
    }
    return s;
}

// A sensor block of 23 bytes: channel, type, 01, north (2 bytes), speed, 01, name zero filled.
inline std::string SensorBlock(int Channel, int Type, int North, int Speed,
                               const std::string& Name) {
    std::string block = Bytes({Channel, Type, 1, North >> 8, North & 0xFF, Speed, 1}) + Name;
    block.resize(23, '\0');
    return block;
}

} // namespace simtest
