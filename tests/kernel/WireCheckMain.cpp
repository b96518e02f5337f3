// SPDX-License-Identifier: MIT
// welkor-wire-check: talks to a station through the platform layer and the link alone, the way
// the configurator does, and checks each step. Built for Windows it runs under wine in the test
// machine, where it reaches the USB gadget station through wine's HID class driver and winebus;
// built for Linux it reaches the same gadget through hidapi and hidraw. Qt-free.
//
// It lists the HID devices, claims the station, reads its info, serial number and the four
// settings blocks, writes one block (--write) and reads it back, writes the old block back, and
// reads the measured values of the three channels. One line per check, "ok   NAME: what came"
// or "FAIL NAME: why"; the exit code is 0 when every check passed, 1 when one failed, 2 on a
// usage error. What the replies mean is not judged here: the caller compares them with what the
// station it runs against holds.

#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "link/uHidDevice.h"
#include "link/uWelkorCommands.h"
#include "platform/HidPlatform.h"
#include "platform/HidapiController.h"

namespace {

// The station's USB identity. The station is picked by it, not by its USB strings as the
// configurator picks it: wine 8's winebus gives "hidraw" as the manufacturer of every hidraw
// device. On Windows the station's own strings come through.
constexpr std::uint16_t kStationVendorId = 0x16D0;
constexpr std::uint16_t kStationProductId = 0x0E57;
constexpr int kSettingsBlocks = 4; // block 0 (communication) and the channels' blocks 1..3
constexpr int kChannels = 3;       // measured values of channels 1..3

const char* kUsage = "Usage: welkor-wire-check [--wait SECONDS] [--write ID:HEX] [--trace]\n"
                     "  --wait SECONDS  how long the station may take to be listed (default 0)\n"
                     "  --write ID:HEX  write settings block ID (0..3) with these bytes (hex),\n"
                     "                  read it back, then write the block as it was\n"
                     "  --trace         the exchanges' Tx:/Rx: lines on standard error\n";

struct TOptions {
    int WaitSeconds = 0;
    std::optional<int> WriteId;
    std::string WriteBytes;
    bool Trace = false;
};

std::optional<std::string> FromHex(const std::string& Text) {
    std::string out;
    std::string digits;
    for (const char c : Text) {
        if (c == ' ') {
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        digits += c;
        if (digits.size() == 2) {
            out += static_cast<char>(std::stoi(digits, nullptr, 16));
            digits.clear();
        }
    }
    if (!digits.empty() || out.empty()) {
        return std::nullopt;
    }
    return out;
}

std::optional<TOptions> Parse(int argc, char* argv[]) {
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--trace") {
            o.Trace = true;
        } else if (arg == "--wait" && i + 1 < argc) {
            const std::string value = argv[++i];
            if (value.empty() || value.size() > 4 ||
                value.find_first_not_of("0123456789") != std::string::npos) {
                std::cerr << "welkor-wire-check: --wait: not a number of seconds: " << value
                          << "\n";
                return std::nullopt;
            }
            o.WaitSeconds = std::stoi(value);
        } else if (arg == "--write" && i + 1 < argc) {
            const std::string value = argv[++i];
            const auto colon = value.find(':');
            const std::optional<std::string> bytes =
                colon == std::string::npos ? std::nullopt : FromHex(value.substr(colon + 1));
            if (colon != 1 || value[0] < '0' || value[0] >= '0' + kSettingsBlocks || !bytes) {
                std::cerr << "welkor-wire-check: --write: not ID:HEX: " << value << "\n";
                return std::nullopt;
            }
            o.WriteId = value[0] - '0';
            o.WriteBytes = *bytes;
        } else {
            std::cerr << "welkor-wire-check: unknown option " << arg << "\n" << kUsage;
            return std::nullopt;
        }
    }
    return o;
}

// The bytes as text for a check line: printable ASCII as it is, anything else as '.'.
std::string Printable(const std::string& Bytes) {
    std::string out;
    for (const char c : Bytes) {
        out += c >= 0x20 && c < 0x7F ? c : '.';
    }
    return out;
}

std::string Hex(const std::string& Bytes) {
    std::string line = wlink::HexLine("", Bytes);
    if (!line.empty()) {
        line.pop_back(); // the blank after the last byte
    }
    return line;
}

std::string IdText(std::uint16_t VendorId, std::uint16_t ProductId) {
    char text[10];
    std::snprintf(text, sizeof text, "%04X:%04X", VendorId, ProductId);
    return text;
}

class TChecks {
public:
    bool Check(const std::string& Name, bool Ok, const std::string& Detail) {
        std::cout << (Ok ? "ok   " : "FAIL ") << Name << ": " << Detail << std::endl;
        ++(Ok ? FPassed : FFailed);
        return Ok;
    }
    // One command's exchange: it must have been answered.
    bool Answered(const std::string& Name, bool Ok, const std::string& Detail) {
        return Check(Name, Ok, Ok ? Detail : "no answer within the exchange's wait");
    }
    // The closing line, with the time the checks took since Start (wine's start-up not counted).
    int Finish(wlink::TClock::time_point Start) const {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            wlink::ProgramClock().Now() - Start)
                            .count();
        const std::string took = " (" + std::to_string(ms) + " ms)";
        if (FFailed == 0) {
            std::cout << "welkor-wire-check: all " << FPassed << " checks passed" << took
                      << std::endl;
            return 0;
        }
        std::cout << "welkor-wire-check: " << FFailed << " of " << FPassed + FFailed
                  << " checks failed" << took << std::endl;
        return 1;
    }

private:
    int FPassed = 0;
    int FFailed = 0;
};

// Writes Block as settings block Id and reads it back; both checks are named after What.
void WriteAndReadBack(TChecks& Checks, const wlink::TDevicePtr& Device, int Id,
                      const std::string& Block, const std::string& What) {
    const std::string name = What + " block " + std::to_string(Id);
    std::string reply;
    const bool written = wlink::WelkorWriteBulkSet(Id, Device, Block, reply);
    if (!Checks.Answered(name, written, Hex(Block) + " (reply " + Hex(reply) + ")")) {
        return;
    }
    std::string back;
    const bool read = wlink::WelkorReadBulkSet(Id, Device, back);
    if (Checks.Answered(name + " read back", read, Hex(back))) {
        Checks.Check(name + " reads back as written", back == Block,
                     back == Block ? "equal" : "differs from " + Hex(Block));
    }
}

} // namespace

int main(int argc, char* argv[]) {
    const std::optional<TOptions> options = Parse(argc, argv);
    if (!options) {
        return 2;
    }
    // The exchanges wait on the wall clock, as in the configurator, and end as soon as a whole
    // reply has come, as in the command-line tool.
    wlink::TSystemClock clock;
    wlink::SetProgramClock(&clock);
    wlink::TExchangeHooks hooks;
    hooks.EndOnWholeReply = true;
    if (options->Trace) {
        hooks.Trace = [](const std::string& Line) { std::cerr << Line << std::endl; };
    }
    const auto link = std::make_shared<wlink::TLinkSession>();
    link->SetHooks(hooks);
    const wlink::TClock::time_point start = clock.Now();

    TChecks checks;
    platform::THidapiController controller;
    int stationIndex = -1;
    std::vector<std::string> listed; // a line per device
    controller.OnEnumerate = [&](platform::TJvHidDevice& Device, int Index) {
        const platform::THidAttributes a = Device.Attributes();
        listed.push_back("     device " + std::to_string(Index) + ": " +
                         IdText(a.VendorID, a.ProductID) + " \"" +
                         platform::Utf8(Device.VendorName()) + "\" / \"" +
                         platform::Utf8(Device.ProductName()) + "\" S/N \"" +
                         platform::Utf8(Device.SerialNumber()) + "\" " + Device.DevicePath());
        if (stationIndex < 0 && a.VendorID == kStationVendorId &&
            a.ProductID == kStationProductId) {
            stationIndex = Index;
        }
        return true;
    };
    const auto list = [&] {
        listed.clear();
        stationIndex = -1;
        controller.Enumerate();
    };
    list();
    // Under wine the drivers list the devices while wine starts, a while after the program may
    // have: the list is brought up to date, as the configurator does, until the station is in it.
    const auto waitEnd = clock.Now() + std::chrono::seconds(options->WaitSeconds);
    const auto pollStep = std::chrono::milliseconds(
        controller.PollIntervalMs() > 0 ? controller.PollIntervalMs() : 100);
    while (stationIndex < 0 && clock.Now() < waitEnd) {
        clock.SleepFor(pollStep);
        controller.CheckForChanges();
        list();
    }
    for (const std::string& line : listed) {
        std::cout << line << std::endl;
    }
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - start).count();
    if (!checks.Check("list", stationIndex >= 0,
                      std::to_string(listed.size()) + " HID device(s) after " +
                          std::to_string(waited) + " ms, the station " +
                          IdText(kStationVendorId, kStationProductId) +
                          (stationIndex >= 0 ? " is device " + std::to_string(stationIndex)
                                             : " is not among them"))) {
        return checks.Finish(start);
    }

    platform::TJvHidDevice* core = nullptr;
    const bool claimed = controller.CheckOutByIndex(core, stationIndex);
    if (!checks.Check("claim", claimed,
                      claimed ? core->DevicePath() + ", reports in " +
                                    std::to_string(core->Caps().InputReportByteLength) + " out " +
                                    std::to_string(core->Caps().OutputReportByteLength) + " bytes"
                              : "refused")) {
        return checks.Finish(start);
    }
    const wlink::TDevicePtr device = link->MakeDevice(core);

    std::string reply;
    // Each command runs before its check line is made of the reply it gave.
    bool answered = wlink::WelkorReadInfo(device, reply);
    checks.Answered("info", answered, "\"" + Printable(reply) + "\"");
    answered = wlink::WelkorReadSN(device, reply);
    checks.Answered("sn", answered, Hex(reply));
    std::vector<std::string> blocks(kSettingsBlocks);
    for (int id = 0; id < kSettingsBlocks; ++id) {
        std::string& block = blocks[static_cast<std::size_t>(id)];
        answered = wlink::WelkorReadBulkSet(id, device, block);
        checks.Answered("block " + std::to_string(id), answered, Hex(block));
    }
    if (options->WriteId) {
        const int id = *options->WriteId;
        WriteAndReadBack(checks, device, id, options->WriteBytes, "write");
        const std::string& before = blocks[static_cast<std::size_t>(id)];
        if (!before.empty()) {
            WriteAndReadBack(checks, device, id, before, "restore");
        }
    }
    for (int channel = 1; channel <= kChannels; ++channel) {
        answered = wlink::WelkorReadMeasure(device, channel, reply);
        checks.Answered("values " + std::to_string(channel), answered,
                        std::to_string(reply.size()) + " bytes |" + Printable(reply) + "|");
    }
    device->SetCore(nullptr);
    return checks.Finish(start);
}
