// SPDX-License-Identifier: MIT
#include "station/StationJobs.h"

#include <chrono>
#include <utility>

#include "link/Clock.h"
#include "station/SettingsBlocks.h"
#include "station/SettingsFields.h"

namespace station {

namespace {

std::string AsciiUpper(const std::wstring& S) {
    std::string out;
    out.reserve(S.size());
    for (const wchar_t c : S) {
        // Only ASCII letters change; anything beyond ASCII cannot match and becomes '?'.
        if (c >= L'a' && c <= L'z') {
            out.push_back(static_cast<char>(c - L'a' + 'A'));
        } else if (static_cast<unsigned long>(c) < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('?');
        }
    }
    return out;
}

bool Holds(const std::string& Text, const char* Word) {
    return Text.find(Word) != std::string::npos;
}

} // namespace

bool IsStationStrings(const std::wstring& Manufacturer, const std::wstring& Product) {
    const std::string product = AsciiUpper(Product);
    return IsMakerString(Manufacturer) && Holds(product, "WELKOR") && Holds(product, "ZIDAV");
}

bool IsMakerString(const std::wstring& Manufacturer) {
    return Holds(AsciiUpper(Manufacturer), "KORVANT");
}

namespace {

// Where a block holds the request value: the sensor-type byte, or block 3's calibration bytes.
constexpr std::size_t kTypeAt = 1;
constexpr std::size_t kNorthAt = 3;

unsigned char ByteAt(const std::string& Payload, std::size_t At) {
    return static_cast<unsigned char>(Payload[At]);
}

} // namespace

std::string WithJobRequest(int Id, std::string Payload) {
    if (Id == 3) {
        if (Payload.size() > kNorthAt + 1) {
            Payload[kNorthAt] = static_cast<char>(settings::kCalibrateNowValue >> 8);
            Payload[kNorthAt + 1] = static_cast<char>(settings::kCalibrateNowValue & 0xFF);
        }
    } else if ((Id == 1 || Id == 2) && Payload.size() > kTypeAt) {
        Payload[kTypeAt] = static_cast<char>(settings::kDetectSensorCode);
    }
    return Payload;
}

settings::TBuilt BuildJobBlock(settings::TSensorControls C, const QLocale& Locale) {
    // Whatever the page shows in the field the job replaces, a valid value stands in for it: the
    // request value takes its place.
    if (C.Id == 3) {
        C.Calibration = settings::CalibrationText(0, Locale);
    } else {
        C.TypeItem = settings::SensorItemOfCode(C.Id, 0);
    }
    settings::TBuilt b = settings::BuildSensorBlock(C, Locale);
    b.Payload = WithJobRequest(C.Id, std::move(b.Payload));
    return b;
}

std::optional<std::string> JobBlockFromJson(int Id, QJsonObject Fields, QStringList& Errors) {
    // As for a page: a valid value stands in for the field the job replaces.
    if (Id == 3) {
        Fields[QStringLiteral("north")] = 0;
    } else {
        Fields[QStringLiteral("type")] = QStringLiteral("none");
    }
    auto payload = BlockFromJson(Id, Fields, Errors);
    if (payload) {
        *payload = WithJobRequest(Id, std::move(*payload));
    }
    return payload;
}

bool HoldsJobRequest(int Id, const std::string& Payload) {
    if (Id == 3) {
        return Payload.size() > kNorthAt + 1 &&
               ByteAt(Payload, kNorthAt) == (settings::kCalibrateNowValue >> 8) &&
               ByteAt(Payload, kNorthAt + 1) == (settings::kCalibrateNowValue & 0xFF);
    }
    return Payload.size() > kTypeAt && ByteAt(Payload, kTypeAt) == settings::kDetectSensorCode;
}

TJobResult RunJob(const wlink::TDevicePtr& Device, int Id, const std::string& Payload,
                  const TJobHooks& Hooks) {
    TJobResult result;
    // Marks the job interrupted when the station has gone since it began.
    const auto interrupted = [&] {
        if (!Hooks.Left || !Hooks.Left()) {
            return false;
        }
        result.Verdict = TJobVerdict::Interrupted;
        return true;
    };
    result.Write = WriteBlock(Device, Id, Payload);
    if (interrupted()) {
        return result;
    }
    if (!result.Write.Ok()) {
        result.Verdict = result.Write.Failure == TFailure::Refused ? TJobVerdict::Refused
                                                                   : TJobVerdict::WriteFailed;
        return result;
    }
    if (Hooks.AfterWrite) {
        Hooks.AfterWrite();
    }
    for (int i = 0; i < kJobPauses; ++i) {
        wlink::ProgramClock().SleepFor(std::chrono::milliseconds(kJobPauseMs));
        if (Hooks.DuringWait) {
            Hooks.DuringWait();
        }
    }
    if (Hooks.BeforeReadBack) {
        Hooks.BeforeReadBack();
    }
    if (interrupted()) {
        return result;
    }
    // Read once: the station has had more time than it needs.
    result.ReadBack = ReadBlock(Device, Id);
    if (interrupted()) {
        return result;
    }
    if (!result.ReadBack.Ok()) {
        result.Verdict = TJobVerdict::ReadFailed;
    } else {
        result.Verdict = HoldsJobRequest(Id, result.ReadBack.Payload) ? TJobVerdict::TimedOut
                                                                      : TJobVerdict::Done;
    }
    return result;
}

} // namespace station
