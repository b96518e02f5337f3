// SPDX-License-Identifier: MIT
// The exchange of one request: the reply put together from input reports that arrive at any time
// within (or after) the wait, in any cut, with junk, malformed reports and failing writes. It must
// end, on the program clock (a manual clock: no input waits for real), and what it accepts must be
// a frame the station really sent. Both waits are driven: the window's fixed one and the tool's,
// which ends once a whole reply is there.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "link/uWelkorCommands.h"

namespace {

// A device whose input reports become readable at given times after the request was written.
class TTimedDevice final : public platform::TJvHidDevice {
public:
    struct TReport {
        std::chrono::milliseconds After{0};
        std::string Bytes; // as the platform delivers them: report id, count byte, payload
    };
    explicit TTimedDevice(wlink::TClock& Clock) : FClock(Clock) {}

    std::vector<TReport> Reports; // in order of time
    bool WriteFails = false;
    std::string Payloads; // the payload bytes of every well-formed report delivered

    std::wstring VendorName() const override { return {}; }
    std::wstring ProductName() const override { return {}; }
    std::wstring SerialNumber() const override { return {}; }
    platform::THidAttributes Attributes() const override { return {}; }
    platform::THidCaps Caps() const override { return {65, 65}; }
    std::string DevicePath() const override { return "fuzz"; }
    std::string LastError() const override { return WriteFails ? "fuzzed failure" : ""; }

    bool WriteFile(const std::uint8_t*, std::uint32_t ToWrite,
                   std::uint32_t& BytesWritten) override {
        if (!FWritten) {
            FWritten = true;
            FStart = FClock.Now();
        }
        BytesWritten = WriteFails ? 0 : ToWrite;
        return !WriteFails;
    }
    bool ReadFileEx(std::uint8_t* Report, std::uint32_t ToRead,
                    platform::TReadCompletion) override {
        FLast = 0;
        if (!FWritten || FNext >= Reports.size() || FClock.Now() - FStart < Reports[FNext].After) {
            return true; // pending
        }
        const std::string& bytes = Reports[FNext++].Bytes;
        FLast = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), ToRead));
        std::memcpy(Report, bytes.data(), FLast);
        const auto count = FLast > 1 ? static_cast<std::uint8_t>(bytes[1]) : 0U;
        if (count > 0 && count < FLast) {
            Payloads.append(bytes, 2, count);
        }
        return true;
    }
    std::uint32_t GetOverlappedReadResult() override { return FLast; }
    void CancelIo() override {}

private:
    wlink::TClock& FClock;
    bool FWritten = false;
    wlink::TClock::time_point FStart;
    std::size_t FNext = 0;
    std::uint32_t FLast = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    FuzzedDataProvider in(Data, Size);
    wlink::TManualClock clock;
    wlink::SetProgramClock(&clock);

    TTimedDevice fake(clock);
    fake.WriteFails = in.ConsumeIntegralInRange<int>(0, 31) == 0;
    wlink::TExchangeHooks hooks;
    hooks.EndOnWholeReply = in.ConsumeBool();
    int events = 0;
    hooks.ProcessEvents = [&events] { ++events; };
    wlink::SetExchangeHooks(hooks);
    const auto inst = in.ConsumeIntegral<std::uint8_t>();

    int after = 0;
    while (in.remaining_bytes() > 0 && fake.Reports.size() < 64) {
        TTimedDevice::TReport report;
        after += in.ConsumeIntegralInRange<int>(0, 200);
        report.After = std::chrono::milliseconds(after);
        if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
            report.Bytes = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 70));
        } else {
            // A well-formed report: id, count, that many bytes.
            const std::string piece =
                in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(1, 63));
            report.Bytes = std::string(1, '\0') + static_cast<char>(piece.size()) + piece;
        }
        fake.Reports.push_back(std::move(report));
    }

    auto device = std::make_shared<wlink::THidDevice>();
    device->SetCore(&fake);
    std::string back;
    std::uint8_t ack = 0;
    const auto start = clock.Now();
    const bool ok = wlink::SendAndReceive(device, 0xFE, 0, inst, "", back, ack);
    const auto took = clock.Now() - start;

    // The wait is 600 ms at most, in six steps that let the window run its events.
    if (took > std::chrono::milliseconds(600) || events > 6) {
        std::abort();
    }
    // What is accepted came from the station: its DATA lies in the payload bytes delivered.
    if (ok && fake.Payloads.find(back) == std::string::npos) {
        std::abort();
    }
    device->SetCore(nullptr);
    wlink::SetExchangeHooks({});
    wlink::SetProgramClock(nullptr);
    return 0;
}
