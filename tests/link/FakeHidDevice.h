// SPDX-License-Identifier: MIT
#pragma once
// A scripted platform device for the link tests: records every output report written and serves
// queued input reports, with failures on demand. A read with nothing queued stays pending, as a
// real device's read does when no report has arrived.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/HidPlatform.h"

namespace linktest {

class TFakeHidDevice : public platform::TJvHidDevice {
public:
    // One thing the next read meets.
    struct TInput {
        TInput(std::string Bytes, bool Fails = false, std::optional<std::uint32_t> Claim = {})
            : Report(std::move(Bytes)), StartFails(Fails), Claimed(Claim) {}
        std::string Report;                   // as the platform presents it: id, count, payload
        bool StartFails;                      // the read cannot be started
        std::optional<std::uint32_t> Claimed; // bytes the platform claims (default: delivered)
    };

    platform::THidCaps FakeCaps{65, 65};
    std::vector<std::string> Written;
    std::deque<TInput> Input;
    int FailWriteAt = -1;                    // index of the report write that fails
    std::optional<std::uint32_t> ShortWrite; // bytes a successful write claims
    std::string Error;                       // LastError
    int Cancels = 0;
    int ReadsStarted = 0;
    std::function<void(const std::string& Report)> OnReport; // after each good write

    std::wstring VendorName() const override { return L"KORVANT"; }
    std::wstring ProductName() const override { return L"WELKOR ZIDAV RS"; }
    std::wstring SerialNumber() const override { return L"1"; }
    platform::THidAttributes Attributes() const override { return {}; }
    platform::THidCaps Caps() const override { return FakeCaps; }
    std::string DevicePath() const override { return "/dev/hidraw-fake"; }
    std::string LastError() const override { return Error; }

    bool WriteFile(const std::uint8_t* Report, std::uint32_t ToWrite,
                   std::uint32_t& BytesWritten) override {
        const std::string report(reinterpret_cast<const char*>(Report), ToWrite);
        const bool fail = FailWriteAt == static_cast<int>(Written.size());
        Written.push_back(report);
        if (fail) {
            BytesWritten = 0;
            return false;
        }
        BytesWritten = ShortWrite.value_or(ToWrite);
        if (OnReport) {
            OnReport(report);
        }
        return true;
    }

    bool ReadFileEx(std::uint8_t* Report, std::uint32_t ToRead,
                    platform::TReadCompletion) override {
        FLast = 0;
        if (Input.empty()) {
            ++ReadsStarted;
            return true; // pending: nothing has arrived
        }
        TInput in = std::move(Input.front());
        Input.pop_front();
        if (in.StartFails) {
            return false;
        }
        ++ReadsStarted;
        const auto n = std::min<std::size_t>(in.Report.size(), ToRead);
        if (n > 0) {
            std::memcpy(Report, in.Report.data(), n);
        }
        FLast = in.Claimed.value_or(static_cast<std::uint32_t>(n));
        return true;
    }
    std::uint32_t GetOverlappedReadResult() override { return FLast; }
    void CancelIo() override { ++Cancels; }

    // Queues Bytes as input reports of the device's input length, at most Per payload bytes each.
    void QueuePayload(const std::string& Bytes, std::size_t Per = 63) {
        const std::size_t m = FakeCaps.InputReportByteLength;
        for (std::size_t pos = 0; pos < Bytes.size(); pos += Per) {
            const std::string part = Bytes.substr(pos, Per);
            std::string report(1, '\0');
            report += static_cast<char>(part.size());
            report += part;
            if (report.size() < m) {
                report.resize(m, '\0');
            }
            Input.push_back({report});
        }
    }

private:
    std::uint32_t FLast = 0;
};

// The payload of one output report as its count byte gives it.
inline std::string ReportPayload(const std::string& Report) {
    if (Report.size() < 2) {
        return {};
    }
    const auto n = static_cast<unsigned char>(Report[1]);
    return Report.substr(2, n);
}

// Bytes from a hex text such as "2A 61 00 05".
inline std::string Hex(const std::string& Text) {
    std::string out;
    std::string digits;
    for (const char c : Text) {
        if (c == ' ') {
            continue;
        }
        digits += c;
        if (digits.size() == 2) {
            out += static_cast<char>(std::stoi(digits, nullptr, 16));
            digits.clear();
        }
    }
    return out;
}

} // namespace linktest
