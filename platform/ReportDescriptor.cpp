// SPDX-License-Identifier: MIT
#include "platform/ReportDescriptor.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>
#include <map>

namespace platform {

namespace {

// Item prefix: bits 0-1 data size code (0, 1, 2 or 4 bytes), bits 2-3 type, bits 4-7 tag.
constexpr std::uint8_t longItemPrefix = 0xFE;
constexpr std::array<std::size_t, 4> dataSizes = {0, 1, 2, 4};

enum ItemType : std::uint8_t { mainItem = 0, globalItem = 1 };
enum MainTag : std::uint8_t { inputTag = 0x8, outputTag = 0x9 };
enum GlobalTag : std::uint8_t {
    reportSizeTag = 0x7,
    reportIdTag = 0x8,
    reportCountTag = 0x9,
    pushTag = 0xA,
    popTag = 0xB,
};

// Lengths are 16-bit; counting further than this many bits changes no result.
constexpr std::uint64_t bitLimit = 8ULL * 0xFFFF;

// The settings in force for the main items that follow. They last until another global item
// changes them, and Push and Pop save and restore all four together.
struct GlobalState {
    std::uint64_t reportSize = 0;
    std::uint64_t reportCount = 0;
    std::uint32_t reportId = 0;
    bool reportIdDeclared = false; // a Report ID item came before (Push and Pop keep it)
};

// Bits counted so far for one report id. The flags are separate from the totals because a declared
// report of zero bits still has a length of 1.
struct ReportBits {
    std::uint64_t input = 0;
    std::uint64_t output = 0;
    bool hasInput = false;
    bool hasOutput = false;
};

// Size and count are below 2^32, so their product is at most 2^64 - 2^33 + 1; with total at most
// bitLimit the sum cannot wrap.
void addBits(std::uint64_t& total, const GlobalState& state) {
    total = std::min(total + state.reportSize * state.reportCount, bitLimit);
}

// Rounds up to whole bytes and adds one for the id byte, which is counted even without report ids:
// 512 bits give 65, 1 bit gives 2. A total at bitLimit would give 65536, so the result is capped
// before the cast.
std::uint16_t byteLength(std::uint64_t bits) {
    return static_cast<std::uint16_t>(std::min<std::uint64_t>((bits + 7) / 8 + 1, 0xFFFF));
}

} // namespace

// Never fails: a truncated item ends the walk and the items before it still count. For example, 75
// 08 95 40 81 02 (hex) sets size 8 and count 64, then adds 512 input bits to report 0, for an
// input length of 65.
ReportLayout parseReportDescriptor(const std::vector<std::uint8_t>& descriptor) {
    ReportLayout layout;
    GlobalState state;
    std::vector<GlobalState> stack;
    // Keyed by report id, so the items of one report add up even when other reports come between
    // them. Without ids everything gathers under 0.
    std::map<std::uint32_t, ReportBits> reports;

    const std::size_t end = descriptor.size();
    std::size_t pos = 0;
    while (pos < end) {
        const std::uint8_t prefix = descriptor[pos];
        // Must come before the short-item decoding, which would take this prefix for an item with
        // two data bytes.
        if (prefix == longItemPrefix) {
            // Prefix, data size, long tag, data: no long item tags are defined, so skip it.
            if (end - pos < 3 || end - pos - 3 < descriptor[pos + 1]) {
                break;
            }
            pos += 3 + std::size_t{descriptor[pos + 1]};
            continue;
        }
        const std::size_t dataSize = dataSizes[prefix & 0x3U];
        if (end - pos - 1 < dataSize) {
            break;
        }
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < dataSize; ++i) {
            // Data is little-endian: 96 00 01 (hex) is a Report Count of 256.
            value |= std::uint32_t{descriptor[pos + 1 + i]} << (8 * i);
        }
        pos += 1 + dataSize;

        const unsigned type = (prefix >> 2) & 0x3U;
        const unsigned tag = prefix >> 4;
        if (type == globalItem) {
            switch (tag) {
            case reportSizeTag:
                state.reportSize = value;
                break;
            case reportCountTag:
                state.reportCount = value;
                break;
            case reportIdTag:
                state.reportId = value;
                state.reportIdDeclared = true;
                break;
            case pushTag:
                stack.push_back(state);
                break;
            case popTag:
                // A Pop without a matching Push leaves the settings as they are.
                if (!stack.empty()) {
                    state = stack.back();
                    stack.pop_back();
                }
                break;
            default:
                break;
            }
        } else if (type == mainItem && tag == inputTag) {
            ReportBits& report = reports[state.reportId];
            addBits(report.input, state);
            report.hasInput = true;
            // One input item after a Report ID is enough to mark the whole direction; the output
            // flag is kept apart in the same way.
            layout.inputReportIds = layout.inputReportIds || state.reportIdDeclared;
        } else if (type == mainItem && tag == outputTag) {
            ReportBits& report = reports[state.reportId];
            addBits(report.output, state);
            report.hasOutput = true;
            layout.outputReportIds = layout.outputReportIds || state.reportIdDeclared;
        }
    }

    // Each direction takes its longest report, so a buffer of that length holds any of them.
    for (const auto& [id, report] : reports) {
        if (report.hasInput) {
            layout.inputReportByteLength =
                std::max(layout.inputReportByteLength, byteLength(report.input));
        }
        if (report.hasOutput) {
            layout.outputReportByteLength =
                std::max(layout.outputReportByteLength, byteLength(report.output));
        }
    }
    return layout;
}

// An empty descriptor counts as unreadable, so the caller falls back to assumed lengths.
std::optional<ReportLayout> layoutOf(const std::optional<std::vector<std::uint8_t>>& descriptor) {
    if (!descriptor || descriptor->empty()) {
        return std::nullopt;
    }
    return parseReportDescriptor(*descriptor);
}

// Turns /dev/hidraw3 into /sys/class/hidraw/hidraw3/device/report_descriptor. Any name other than
// hidraw plus digits gives an empty string.
std::string reportDescriptorPath(const std::string& devicePath) {
    const std::size_t slash = devicePath.rfind('/');
    const std::string node = slash == std::string::npos ? devicePath : devicePath.substr(slash + 1);
    const std::string prefix = "hidraw";
    if (node.size() <= prefix.size() || node.compare(0, prefix.size(), prefix) != 0 ||
        !std::all_of(node.begin() + static_cast<std::ptrdiff_t>(prefix.size()), node.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        return {};
    }
    return "/sys/class/hidraw/" + node + "/device/report_descriptor";
}

std::optional<std::vector<std::uint8_t>> readReportDescriptor(const std::string& path) {
    constexpr std::size_t maxBytes = 64 * 1024;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(maxBytes);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(maxBytes));
    // A file shorter than the buffer sets eofbit and failbit, which is the normal case here; only
    // badbit means a read error. Anything past maxBytes is left unread.
    if (file.bad()) {
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

} // namespace platform
