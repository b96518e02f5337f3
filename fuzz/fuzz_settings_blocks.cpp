// SPDX-License-Identifier: MIT
// Settings blocks as a station may send them: any bytes, for each of the four blocks. Taking a
// block apart must stay inside its bytes; a block the station holds in range, turned into fields
// and built again, must be sent as fields that read back the same (the tool writes unchanged
// blocks this way when it changes another field).

#include <QJsonObject>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "station/SettingsBlocks.h"
#include "station/SettingsFields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size == 0) {
        return 0;
    }
    const int id = Data[0] % 4;
    const std::string payload(reinterpret_cast<const char*>(Data) + 1, Size - 1);

    const bool rightLength = payload.size() == station::settings::BlockSize(id);
    if (id == 0) {
        if (station::settings::ParseCommBlock(payload).has_value() != rightLength) {
            std::abort();
        }
    } else if (station::settings::ParseSensorBlock(id, payload).has_value() != rightLength) {
        std::abort();
    }

    QStringList problems;
    const auto fields = station::BlockToJson(id, payload, &problems);
    if (fields.has_value() != rightLength) {
        std::abort();
    }
    if (!fields || !problems.isEmpty()) {
        return 0;
    }
    QJsonObject wanted = *fields;
    wanted.remove(QStringLiteral("raw"));
    QStringList errors;
    const auto built = station::BlockFromJson(id, wanted, errors);
    if (!built) {
        return 0; // a field the station holds that may not be sent (a name with control bytes)
    }
    const auto back = station::BlockToJson(id, *built);
    if (!back || !station::DiffBlock(id, *back, wanted).empty()) {
        std::abort();
    }
    return 0;
}
