// SPDX-License-Identifier: MIT
#include "station/StationJobs.h"

#include <chrono>

#include "link/Clock.h"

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

bool HoldsJobRequest(int Id, const std::string& Payload) {
    if (Id == 3) {
        return Payload.size() > 4 && static_cast<unsigned char>(Payload[3]) == 0xFF &&
               static_cast<unsigned char>(Payload[4]) == 0xFF;
    }
    return Payload.size() > 1 && static_cast<unsigned char>(Payload[1]) == 0xFE;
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
