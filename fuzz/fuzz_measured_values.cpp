// SPDX-License-Identifier: MIT
// Measured values as a station may send them: any payload. Decoding must stay inside it, take
// exactly the three 30-byte records behind the channel byte, and give every text its ten
// characters.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "link/uD7toD10.h"
#include "station/MeasuredValues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string payload(reinterpret_cast<const char*>(Data), Size);
    const auto values = station::DecodeMeasure(payload);
    if (values.has_value() != (Size >= 91)) {
        std::abort();
    }
    if (!values) {
        return 0;
    }
    for (std::size_t k = 0; k < values->size(); ++k) {
        const station::TMeasuredValue& v = (*values)[k];
        const std::size_t at = 1 + 30 * k;
        if (v.Typ != Data[at + 1] || v.Status != Data[at + 2] || v.UnitAsSent.size() != 10 ||
            v.Value.size() != 10 || !v.UnitAsSent.endsWith(v.Unit) ||
            v.Value != QString::fromStdU16String(wlink::Wi(payload.substr(at + 20, 10)))) {
            std::abort();
        }
    }
    return 0;
}
