// SPDX-License-Identifier: MIT
// The HID report transport over a device with arbitrary report lengths and an arbitrary sequence
// of input reports (short, long, malformed, reads that fail or never complete, byte counts the
// platform overstates). Read must stay inside its buffer, end, and hand back only payload bytes;
// Write must cut any byte string into whole reports that carry it exactly.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "link/uHidDevice.h"

namespace {

// The zero fill of a report is compared with this, not byte by byte: the fuzzer's coverage
// would count every byte of a report up to 64 KiB long.
const std::vector<std::uint8_t> kZeros(0x10000, 0);

class TFuzzDevice final : public platform::TJvHidDevice {
public:
    struct TInput {
        std::vector<std::uint8_t> Report;
        bool StartFails = false;
        std::uint32_t Claimed = 0; // bytes the platform says it delivered
    };

    platform::THidCaps FuzzCaps;
    std::deque<TInput> Input;
    std::vector<std::string> Written;
    int WriteFailsAt = -1;
    std::size_t PayloadOffered = 0; // payload bytes of the reports taken so far, at most M - 2 each

    std::wstring VendorName() const override { return {}; }
    std::wstring ProductName() const override { return {}; }
    std::wstring SerialNumber() const override { return {}; }
    platform::THidAttributes Attributes() const override { return {}; }
    platform::THidCaps Caps() const override { return FuzzCaps; }
    std::string DevicePath() const override { return "fuzz"; }
    std::string LastError() const override { return "fuzzed failure"; }

    bool WriteFile(const std::uint8_t* Report, std::uint32_t ToWrite,
                   std::uint32_t& BytesWritten) override {
        // Every report is whole: L bytes, L - 1 first, the count, the payload, zeros. Only the
        // payload is kept, so that reports of up to 64 KiB are not copied.
        const std::uint32_t L = FuzzCaps.OutputReportByteLength;
        if (ToWrite != L || L < 3 || Report[0] != static_cast<std::uint8_t>(L - 1) ||
            std::uint32_t{Report[1]} + 2 > L ||
            std::memcmp(Report + 2 + Report[1], kZeros.data(), L - 2 - Report[1]) != 0) {
            std::abort();
        }
        Written.emplace_back(reinterpret_cast<const char*>(Report) + 2, Report[1]);
        const bool ok = WriteFailsAt != static_cast<int>(Written.size()) - 1;
        BytesWritten = ok ? ToWrite : 0;
        return ok;
    }
    bool ReadFileEx(std::uint8_t* Report, std::uint32_t ToRead,
                    platform::TReadCompletion) override {
        FLast = 0;
        if (Input.empty()) {
            return true; // nothing has arrived: the read stays pending
        }
        TInput in = std::move(Input.front());
        Input.pop_front();
        if (in.StartFails) {
            return false;
        }
        const std::size_t n = std::min<std::size_t>(in.Report.size(), ToRead);
        if (n > 0) {
            std::memcpy(Report, in.Report.data(), n); // the whole buffer must be the caller's
        }
        PayloadOffered += ToRead > 2 ? ToRead - 2 : 0;
        FLast = in.Claimed;
        return true;
    }
    std::uint32_t GetOverlappedReadResult() override { return FLast; }
    void CancelIo() override {}

private:
    std::uint32_t FLast = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    FuzzedDataProvider in(Data, Size);
    TFuzzDevice fake;
    // Mostly ordinary lengths; now and then past the 255 bytes a count byte can announce, and
    // rarely anything 16 bits hold (rarely, as every report of that length is built and read).
    const auto length = [&in] {
        const int kind = in.ConsumeIntegralInRange<int>(0, 15);
        return kind == 0  ? in.ConsumeIntegral<std::uint16_t>()
               : kind < 4 ? in.ConsumeIntegralInRange<std::uint16_t>(0, 600)
                          : in.ConsumeIntegralInRange<std::uint16_t>(0, 70);
    };
    fake.FuzzCaps.InputReportByteLength = length();
    fake.FuzzCaps.OutputReportByteLength = length();
    fake.WriteFailsAt = in.ConsumeIntegralInRange<int>(-1, 8);
    const std::string toWrite = in.ConsumeRandomLengthString(600);

    while (in.remaining_bytes() > 0 && fake.Input.size() < 128) {
        TFuzzDevice::TInput report;
        report.StartFails = in.ConsumeIntegralInRange<int>(0, 15) == 0;
        report.Report =
            in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 80));
        const auto delivered = static_cast<std::uint32_t>(report.Report.size());
        report.Claimed = in.ConsumeBool() ? delivered : in.ConsumeIntegral<std::uint32_t>();
        fake.Input.push_back(std::move(report));
    }

    wlink::THidDevice device;
    device.SetCore(&fake);

    std::size_t joined = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::size_t before = fake.Input.size();
        joined += device.Read().size();
        if (fake.Input.empty() || fake.Input.size() == before) {
            break;
        }
    }
    if (joined > fake.PayloadOffered) {
        std::abort();
    }

    const bool ok = device.Write(toWrite);
    const int L = fake.FuzzCaps.OutputReportByteLength;
    if (L < 3) {
        if (ok || !fake.Written.empty()) {
            std::abort();
        }
        return 0;
    }
    std::string carried;
    for (const std::string& payload : fake.Written) {
        carried += payload;
    }
    if (ok && carried != toWrite) {
        std::abort();
    }
    if (!ok && (fake.WriteFailsAt < 0 || carried.size() > toWrite.size() ||
                toWrite.compare(0, carried.size(), carried) != 0)) {
        std::abort();
    }
    return 0;
}
