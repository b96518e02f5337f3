// SPDX-License-Identifier: MIT
// Settings files as a user may hand them over: any text, as a backup (restore) or as the short
// form that names some fields per block (write --file). Reading must never crash, and every
// block whose fields pass the checks must read back from the station exactly as the file asks:
// the fields are what the tool sends and then verifies.

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "station/SettingsFields.h"
#include "station/SettingsFile.h"

namespace {

// The payload of Id built from Fields must read back as Fields, field by field.
void ExpectReadsBack(int Id, const std::string& Payload, const QJsonObject& Fields) {
    QStringList problems;
    const auto back = station::BlockToJson(Id, Payload, &problems);
    if (!back || !problems.isEmpty() || !station::DiffBlock(Id, *back, Fields).empty()) {
        std::abort();
    }
}

// Blocks as the station holds them before a write --file, which changes some fields only.
const std::string kStationBlocks[4] = {
    std::string("\x0A\x06\x00\x01\x0A\x04", 6),
    std::string("\x01\x03\x01\x01\x01\x05\x01Outdoor\0\0\0\0\0\0\0\0\0", 23),
    std::string("\x02\x07\x01\x01\x01\x05\x01"
                "Barometer\0\0\0\0\0\0\0",
                23),
    std::string("\x03\x06\x01\x00\x00\x05\x01Wind\0\0\0\0\0\0\0\0\0\0\0\0", 23),
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const QByteArray text(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));

    station::TFileError kind = station::TFileError::None;
    QString error;
    if (const auto file = station::ParseSettingsFile(text, kind, error)) {
        QStringList errors;
        if (const auto checked = station::CheckSettingsFile(*file, errors)) {
            for (int id = 0; id < station::kBlockCount; ++id) {
                const auto i = static_cast<std::size_t>(id);
                ExpectReadsBack(id, checked->Payloads[i], checked->Wanted[i]);
            }
        }
        return 0;
    }

    // The short form: {"comm": {"timeout": 20}, "a": {"name": "Garden"}}. Text the JSON reader
    // refused (an error was given) is no short form either: it is not read twice.
    if (kind == station::TFileError::NotJson) {
        return 0;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject()) {
        return 0;
    }
    const QJsonObject blocks = doc.object();
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        const int id = station::BlockOfKey(it.key());
        if (id < 0 || !it.value().isObject()) {
            continue;
        }
        QJsonObject wanted = *station::BlockToJson(id, kStationBlocks[id]);
        wanted.remove(QStringLiteral("raw"));
        bool allPass = true;
        const QJsonObject fields = it.value().toObject();
        for (auto f = fields.begin(); f != fields.end(); ++f) {
            QString fieldError;
            if (const auto v = station::CheckField(id, f.key(), f.value(), fieldError)) {
                wanted[f.key()] = *v;
            } else {
                allPass = false;
            }
        }
        QStringList errors;
        const auto payload = station::BlockFromJson(id, wanted, errors);
        if (allPass && !payload) {
            std::abort(); // every field passed its check, yet the block is refused
        }
        if (payload) {
            ExpectReadsBack(id, *payload, wanted);
        }
    }
    return 0;
}
