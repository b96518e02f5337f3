// SPDX-License-Identifier: MIT
// welkor-gadget-station: the simulated station as a USB HID gadget, for tests on a real kernel.
// It makes a gadget with the station's USB identity under configfs, binds it to a USB device
// controller (dummy_hcd's in the test machine) and answers what the host writes with the
// simulated station, on the wall clock, with the faults of --sim-faults. The station's unplug
// fault unbinds the gadget, so the host sees a real disconnect. It is as strict as a real
// firmware: an output report that is not whole, carries another report id or a count that does
// not fit is ignored, with a line "gadget: ignored ..." on standard error. Runs until SIGTERM or
// SIGINT.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "link/Clock.h"
#include "sim/SimStation.h"
#include "tests/kernel/GadgetStation.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int) {
    stopRequested = 1;
}

const char* kUsage =
    "Usage: welkor-gadget-station [--sim-faults LIST] [--serial TEXT] [--udc NAME]\n"
    "                             [--unplug-on-request N[:BACK-MS]] [--gadget DIR]\n"
    "                             [--output-report-id ID]\n"
    "  --sim-faults LIST   faults of the station, as for welkor-zidav-ctl --sim-faults\n"
    "  --serial TEXT       the USB serial number (default WZ-0001)\n"
    "  --udc NAME          the USB device controller (default: the first one)\n"
    "  --unplug-on-request N[:BACK-MS]\n"
    "                      unplug when the N-th request has come, before it is answered;\n"
    "                      plug back after BACK-MS ms (default: stay unplugged)\n"
    "  --gadget DIR        configfs folder of the gadget\n"
    "                      (default /sys/kernel/config/usb_gadget/welkor)\n"
    "  --output-report-id ID\n"
    "                      declare the output report under report id ID (1 to 255, decimal\n"
    "                      or 0x hexadecimal) and the input report under id 1; by default\n"
    "                      the descriptor declares no report ids\n";

struct TOptions {
    sim::TFaults Faults;
    std::string Serial = "WZ-0001";
    std::string Udc;
    std::string GadgetDir = "/sys/kernel/config/usb_gadget/welkor";
    std::size_t UnplugOnRequest = 0; // 0: never
    int UnplugBackMs = -1;           // -1: stays unplugged
    gadget::TWireFormat Wire;
};

bool ParseNumber(const std::string& Text, long& Value) {
    if (Text.empty() || Text.find_first_not_of("0123456789") != std::string::npos ||
        Text.size() > 9) {
        return false;
    }
    Value = std::stol(Text);
    return true;
}

// A report id, 1 to 255, in decimal or as 0x and hexadecimal digits.
bool ParseReportId(const std::string& Text, std::uint8_t& Id) {
    const bool hex = Text.rfind("0x", 0) == 0 || Text.rfind("0X", 0) == 0;
    const std::string digits = hex ? Text.substr(2) : Text;
    if (digits.empty() || digits.size() > 3 ||
        digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") !=
            std::string::npos) {
        return false;
    }
    const int value = std::stoi(digits, nullptr, hex ? 16 : 10);
    if (value < 1 || value > 255) {
        return false;
    }
    Id = static_cast<std::uint8_t>(value);
    return true;
}

std::optional<TOptions> Parse(int argc, char* argv[]) {
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            std::cerr << "welkor-gadget-station: " << arg << " needs a value\n" << kUsage;
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (arg == "--sim-faults") {
            std::string error;
            auto faults = sim::ParseFaults(value, error);
            if (!faults) {
                std::cerr << "welkor-gadget-station: --sim-faults: " << error << "\n";
                return std::nullopt;
            }
            o.Faults = *faults;
        } else if (arg == "--serial") {
            o.Serial = value;
        } else if (arg == "--udc") {
            o.Udc = value;
        } else if (arg == "--gadget") {
            o.GadgetDir = value;
        } else if (arg == "--output-report-id") {
            std::uint8_t id = 0;
            if (!ParseReportId(value, id)) {
                std::cerr << "welkor-gadget-station: --output-report-id: not 1 to 255: " << value
                          << "\n";
                return std::nullopt;
            }
            o.Wire = gadget::TWireFormat::WithOutputReportId(id);
        } else if (arg == "--unplug-on-request") {
            const auto colon = value.find(':');
            long n = 0;
            long back = -1;
            if (!ParseNumber(value.substr(0, colon), n) || n < 1 ||
                (colon != std::string::npos && !ParseNumber(value.substr(colon + 1), back))) {
                std::cerr << "welkor-gadget-station: --unplug-on-request: not N[:BACK-MS]: "
                          << value << "\n";
                return std::nullopt;
            }
            o.UnplugOnRequest = static_cast<std::size_t>(n);
            o.UnplugBackMs = static_cast<int>(back);
        } else {
            std::cerr << "welkor-gadget-station: unknown option " << arg << "\n" << kUsage;
            return std::nullopt;
        }
    }
    return o;
}

std::string Ascii(const std::wstring& Text) {
    std::string out;
    for (const wchar_t c : Text) {
        out += c > 0 && c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

// The gadget's character device: the function's "dev" attribute (major:minor) names it, and
// devtmpfs makes the node under the kernel's name.
std::string GadgetNode(const std::string& GadgetDir) {
    std::ifstream devFile(GadgetDir + "/functions/hid.usb0/dev");
    std::string dev;
    std::getline(devFile, dev);
    std::ifstream uevent("/sys/dev/char/" + dev + "/uevent");
    for (std::string line; std::getline(uevent, line);) {
        if (line.rfind("DEVNAME=", 0) == 0) {
            return "/dev/" + line.substr(8);
        }
    }
    return "/dev/hidg0";
}

// Moves reports between the gadget node and the station while the gadget is bound.
class TPump {
public:
    TPump(sim::TSimStation& Station, const gadget::TWireFormat& Wire)
        : FStation(Station), FWire(Wire), FEndpoint(Station, Wire) {}
    ~TPump() { Close(); }
    TPump(const TPump&) = delete;
    TPump& operator=(const TPump&) = delete;

    bool Open(const std::string& Node) {
        FFd = ::open(Node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        return FFd >= 0;
    }
    bool IsOpen() const { return FFd >= 0; }
    // The host is gone: what was on its way is lost, as on a real unplug.
    void Close() {
        if (FFd >= 0) {
            ::close(FFd);
        }
        FFd = -1;
        FEndpoint.Clear();
        FOut.clear();
    }

    // Waits up to TimeoutMs for the host, then moves what is there.
    void Step(int TimeoutMs) {
        if (FFd < 0) {
            ::usleep(static_cast<useconds_t>(TimeoutMs) * 1000);
            return;
        }
        pollfd p{FFd, static_cast<short>(POLLIN | (FOut.empty() ? 0 : POLLOUT)), 0};
        if (::poll(&p, 1, TimeoutMs) > 0 && (p.revents & POLLIN) != 0) {
            TakeFromHost();
        }
        TakeFromStation();
        GiveToHost();
    }

private:
    // One read gives one packet of the output endpoint; 0 bytes are a zero-length packet.
    void TakeFromHost() {
        std::uint8_t buffer[1024];
        const ssize_t got = ::read(FFd, buffer, sizeof buffer);
        if (got < 0) {
            return;
        }
        const std::string piece(reinterpret_cast<const char*>(buffer),
                                static_cast<std::size_t>(got));
        for (const std::string& line : FEndpoint.Take(piece)) {
            std::cerr << "gadget: " << line << std::endl;
        }
        LogRequests();
    }

    // One line per request frame the station took, for the test to follow what the host sent:
    // "gadget: request F3 data 01" (instruction and DATA in hexadecimal).
    void LogRequests() {
        const std::vector<wlink::TQueltoFormat97> requests = FStation.DecodedRequests();
        for (; FLogged < requests.size(); ++FLogged) {
            const wlink::TQueltoFormat97& r = requests[FLogged];
            char text[4];
            std::snprintf(text, sizeof text, "%02X", r.INST_ACK);
            std::string line = std::string("gadget: request ") + text + " data";
            for (const char c : r.DATA) {
                std::snprintf(text, sizeof text, " %02X", static_cast<unsigned char>(c));
                line += text;
            }
            std::cerr << line << std::endl;
        }
    }

    void TakeFromStation() {
        std::vector<std::uint8_t> buffer(FStation.Caps().InputReportByteLength);
        while (FStation.ReadFileEx(buffer.data(), static_cast<std::uint32_t>(buffer.size()), {})) {
            const std::uint32_t got = FStation.GetOverlappedReadResult();
            if (got == 0) {
                break;
            }
            FOut.push_back(gadget::GadgetInputReport(
                std::string(reinterpret_cast<const char*>(buffer.data()), got), FWire));
        }
    }

    // usb_f_hid holds one input report at a time until the host takes it; the rest wait here.
    void GiveToHost() {
        while (!FOut.empty()) {
            const ssize_t put = ::write(FFd, FOut.front().data(), FOut.front().size());
            if (put < 0) {
                if (errno != EAGAIN && errno != EINTR) {
                    std::cerr << "gadget: write to the host failed: " << std::strerror(errno)
                              << "\n";
                    FOut.pop_front();
                }
                return;
            }
            FOut.pop_front();
        }
    }

    sim::TSimStation& FStation;
    gadget::TWireFormat FWire;
    gadget::TOutputEndpoint FEndpoint;
    std::deque<std::string> FOut;
    int FFd = -1;
    std::size_t FLogged = 0; // requests logged so far
};

} // namespace

int main(int argc, char* argv[]) {
    const std::optional<TOptions> options = Parse(argc, argv);
    if (!options) {
        return 2;
    }
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);

    wlink::TSystemClock clock;
    sim::TSimBus bus(clock);
    sim::TSimStation& station =
        bus.AddStation(std::wstring(options->Serial.begin(), options->Serial.end()));
    station.SetFaults(options->Faults);
    // The station's report lengths are the ones the host takes from the descriptor.
    station.SetCaps(options->Wire.HostCaps());

    gadget::TGadgetIdentity identity;
    identity.VendorId = station.Attributes().VendorID;
    identity.ProductId = station.Attributes().ProductID;
    identity.Manufacturer = Ascii(station.VendorName());
    identity.Product = Ascii(station.ProductName());
    identity.Serial = Ascii(station.SerialNumber());
    identity.ReportBytes = options->Wire.ReportBytes;
    identity.ReportDescriptor = gadget::StationReportDescriptor(options->Wire);

    const std::string udc = options->Udc.empty() ? gadget::FirstUdc() : options->Udc;
    if (udc.empty()) {
        std::cerr << "welkor-gadget-station: no USB device controller (is dummy_hcd loaded?)\n";
        return 1;
    }
    gadget::TConfigfsGadget gadgetDir(options->GadgetDir);
    std::string error;
    if (!gadgetDir.Create(identity, error) || !gadgetDir.Bind(udc, error)) {
        std::cerr << "welkor-gadget-station: " << error << "\n";
        return 1;
    }
    const std::string node = GadgetNode(options->GadgetDir);
    std::cerr << "gadget: station " << options->Serial << " bound to " << udc << " (" << node
              << "), "
              << (options->Wire.ReportIds()
                      ? "output report id " + std::to_string(options->Wire.OutputReportId) +
                            ", input report id " + std::to_string(options->Wire.InputReportId)
                      : std::string("no report ids"))
              << "\n";

    TPump pump(station, options->Wire);
    std::optional<wlink::TClock::time_point> plugBackAt;
    bool unpluggedOnRequest = false;
    while (stopRequested == 0) {
        bus.CheckForChanges(); // the timed unplug fault
        if (options->UnplugOnRequest > 0 && !unpluggedOnRequest &&
            station.Requests().size() >= options->UnplugOnRequest) {
            unpluggedOnRequest = true;
            bus.Unplug(station); // drops the reply that was on its way
            if (options->UnplugBackMs >= 0) {
                plugBackAt = clock.Now() + std::chrono::milliseconds(options->UnplugBackMs);
            }
        }
        if (plugBackAt && clock.Now() >= *plugBackAt) {
            plugBackAt.reset();
            bus.Plug(station);
        }
        if (station.Plugged() != gadgetDir.Bound()) {
            const bool ok = station.Plugged() ? gadgetDir.Bind(udc, error)
                                              : (pump.Close(), gadgetDir.Unbind(error));
            std::cerr << "gadget: " << (station.Plugged() ? "plugged in" : "unplugged")
                      << (ok ? "" : " failed: " + error) << "\n";
            if (!ok) {
                return 1;
            }
        }
        if (gadgetDir.Bound() && !pump.IsOpen() && !pump.Open(node)) {
            ::usleep(10000); // the node comes a moment after binding
        }
        pump.Step(5);
    }
    std::cerr << "gadget: stopped\n";
    return 0;
}
