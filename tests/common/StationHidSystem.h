// SPDX-License-Identifier: MIT
#pragma once
// A machine whose one HID device, /dev/hidraw-sim0, is the simulated station: the hidapi
// controller's own device objects, claims and report handling run over it, as over hidraw, and
// the station receives what the wire would carry. The
// station is unplugged from Out to Back on the station's clock: enumeration leaves it out, and a
// node opened before fails every read and write from then on (ENODEV), as hidraw's does; after
// Back it is listed again and opens anew.

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "platform/HidapiController.h"
#include "sim/SimStation.h"

namespace testsupport {

class TStationHidSystem final : public platform::HidSystem {
public:
    TStationHidSystem(sim::TSimStation& Station, wlink::TClock& Clock)
        : FStation(Station), FClock(Clock) {}

    // The unplugged spell [Out, Back); none by default.
    std::optional<wlink::TClock::time_point> Out, Back;

    std::vector<platform::HidEntry> enumerate() override {
        if (!Plugged()) {
            return {};
        }
        return {{"/dev/hidraw-sim0", FStation.Attributes().VendorID,
                 FStation.Attributes().ProductID, FStation.VendorName(), FStation.ProductName(),
                 FStation.SerialNumber()}};
    }
    platform::HidOpenResult open(const std::string&) override {
        if (!Plugged()) {
            return {nullptr, ENOENT, std::strerror(ENOENT)};
        }
        return {std::make_unique<THandle>(*this, Generation()), 0, {}};
    }
    std::optional<platform::ReportLayout> reportLayout(const std::string&) override {
        // The station's 64-byte vendor reports, no report ids.
        return platform::parseReportDescriptor(std::vector<std::uint8_t>{
            0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75,
            0x08, 0x95, 0x40, 0x09, 0x01, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02, 0xC0});
    }

private:
    bool Plugged() const {
        const auto now = FClock.Now();
        return !(Out && now >= *Out && (!Back || now < *Back));
    }
    // Opens made before the station came back belong to its earlier arrival.
    int Generation() const { return Back && FClock.Now() >= *Back ? 1 : 0; }

    class THandle final : public platform::HidHandle {
    public:
        THandle(TStationHidSystem& System, int Generation)
            : FSystem(System), FGeneration(Generation) {}
        // hidraw sends the buffer as given, leaving byte 0 off only when it is 0. The station
        // (no report ids) takes the first L - 1 bytes that reach it as one report, the count
        // first, and nothing of the rest: were byte 0 sent, it would be read as the count.
        int write(const std::uint8_t* data, std::size_t length) override {
            if (Gone()) {
                return -1;
            }
            const std::size_t skip = length > 0 && data[0] == 0 ? 1 : 0;
            const std::size_t reportBytes = FSystem.FStation.Caps().OutputReportByteLength - 1u;
            if (length - skip >= reportBytes) {
                FSystem.FStation.ReceiveOutputReport(
                    std::string(reinterpret_cast<const char*>(data) + skip, reportBytes));
            }
            return static_cast<int>(length);
        }
        // hidraw gives a report of a device without report ids without the id byte.
        int read(std::uint8_t* data, std::size_t length) override {
            if (Gone()) {
                return -1;
            }
            std::uint8_t report[65] = {};
            if (!FSystem.FStation.ReadFileEx(report, sizeof report, {})) {
                return -1;
            }
            const std::uint32_t got = FSystem.FStation.GetOverlappedReadResult();
            if (got <= 1) {
                return 0;
            }
            const std::size_t n = std::min<std::size_t>(got - 1, length);
            std::memcpy(data, report + 1, n);
            return static_cast<int>(n);
        }
        int errorNumber() const override { return FError; }
        std::string errorText() const override { return std::strerror(FError); }

    private:
        bool Gone() {
            const bool gone = !FSystem.Plugged() || FSystem.Generation() != FGeneration;
            FError = gone ? ENODEV : 0;
            return gone;
        }
        TStationHidSystem& FSystem;
        int FGeneration;
        int FError = 0;
    };

    sim::TSimStation& FStation;
    wlink::TClock& FClock;
};

} // namespace testsupport
