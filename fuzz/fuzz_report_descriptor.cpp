// SPDX-License-Identifier: MIT
// HID report descriptors as a device may hand them over at enumeration: any byte sequence. The
// walk must stay inside the bytes and end; a length is 0 exactly when no report of its kind is
// declared, and a declared one counts at least its report-id byte; only a declared kind of report
// can carry ids. An item cut off at the end changes nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/ReportDescriptor.h"

namespace {

struct TWalk {
    bool Input = false;  // a whole Input main item
    bool Output = false; // a whole Output main item
    bool Whole = true;   // the last item ends with the bytes
};

// The items as the HID class defines them: a prefix byte (size code, type, tag) and 0, 1, 2 or
// 4 data bytes; 0xFE opens a long item with its own size byte.
TWalk Walk(const std::vector<std::uint8_t>& D) {
    TWalk walk;
    std::size_t pos = 0;
    while (pos < D.size()) {
        const std::uint8_t prefix = D[pos];
        if (prefix == 0xFE) {
            if (D.size() - pos < 3 || D.size() - pos - 3 < D[pos + 1]) {
                walk.Whole = false;
                break;
            }
            pos += 3 + std::size_t{D[pos + 1]};
            continue;
        }
        const std::size_t size = (prefix & 3U) == 3 ? 4 : prefix & 3U;
        if (D.size() - pos - 1 < size) {
            walk.Whole = false;
            break;
        }
        if (((prefix >> 2) & 3U) == 0) {
            walk.Input = walk.Input || (prefix >> 4) == 0x8;
            walk.Output = walk.Output || (prefix >> 4) == 0x9;
        }
        pos += 1 + size;
    }
    return walk;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::vector<std::uint8_t> descriptor(Data, Data + Size);
    const platform::ReportLayout layout = platform::parseReportDescriptor(descriptor);
    const TWalk walk = Walk(descriptor);
    if ((layout.inputReportByteLength != 0) != walk.Input ||
        (layout.outputReportByteLength != 0) != walk.Output ||
        (layout.inputReportIds && !walk.Input) || (layout.outputReportIds && !walk.Output)) {
        std::abort();
    }
    if (walk.Whole) {
        // A Report Count item announcing 4 data bytes, with 3 behind it.
        std::vector<std::uint8_t> cut = descriptor;
        cut.insert(cut.end(), {0x97, 0x01, 0x02, 0x03});
        const platform::ReportLayout same = platform::parseReportDescriptor(cut);
        if (same.inputReportByteLength != layout.inputReportByteLength ||
            same.outputReportByteLength != layout.outputReportByteLength ||
            same.inputReportIds != layout.inputReportIds ||
            same.outputReportIds != layout.outputReportIds) {
            std::abort();
        }
    }
    return 0;
}
