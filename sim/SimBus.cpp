// SPDX-License-Identifier: MIT
#include "sim/SimStation.h"

namespace sim {

// FCreated is the zero point of the Unplug fault's times in CheckForChanges, so a station added
// later still counts from the creation of the bus.
TSimBus::TSimBus(wlink::TClock& Clock) : FClock(Clock), FCreated(Clock.Now()) {}

TSimStation& TSimBus::AddStation(std::wstring Serial) {
    auto station = std::make_unique<TSimStation>(FClock, std::move(Serial),
                                                 "sim:/hidraw" + std::to_string(FNextPath++));
    TSimStation& result = *station;
    // The move hands over the pointer and leaves the object in place, so result stays valid
    // however FDevices grows. FUnplugPhase must gain an entry with each device, because
    // CheckForChanges uses one index for both vectors.
    FDevices.push_back(std::move(station));
    FUnplugPhase.push_back(0);
    return result;
}

TSimDevice& TSimBus::AddDevice(std::wstring Vendor, std::wstring Product, std::wstring Serial,
                               std::uint16_t Vid, std::uint16_t Pid) {
    FDevices.push_back(std::make_unique<TSimDevice>(FClock, std::move(Vendor), std::move(Product),
                                                    std::move(Serial), Vid, Pid,
                                                    "sim:/hidraw" + std::to_string(FNextPath++)));
    FUnplugPhase.push_back(0);
    return *FDevices.back();
}

TSimDevice& TSimBus::Add(std::unique_ptr<TSimDevice> Device) {
    FDevices.push_back(std::move(Device));
    FUnplugPhase.push_back(0);
    return *FDevices.back();
}

std::unique_ptr<TSimBus> TSimBus::MakeDemo(wlink::TClock& Clock, const TFaults& Faults) {
    auto bus = std::make_unique<TSimBus>(Clock);
    bus->AddDevice(L"Logitech", L"USB Keyboard", L"", 0x046D, 0xC31C);
    bus->AddStation(L"WZ-0001").SetFaults(Faults);
    bus->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"WP-0107", TSimStation::VendorId,
                   ProgrammerProductId);
    bus->AddDevice(L"PixArt", L"USB Optical Mouse", L"", 0x093A, 0x2510);
    return bus;
}

void TSimBus::Unplug(TSimDevice& Device) {
    // The test keeps a repeated call from notifying the handler again. The device changes state
    // first, so the handler already finds it unplugged.
    if (Device.Plugged()) {
        Device.SetPlugged(false);
        NotifyDeviceChange();
    }
}

void TSimBus::Plug(TSimDevice& Device) {
    if (!Device.Plugged()) {
        Device.SetPlugged(true);
        NotifyDeviceChange();
    }
}

std::vector<TSimDevice*> TSimBus::Devices() const {
    std::vector<TSimDevice*> devices;
    for (const auto& device : FDevices) {
        devices.push_back(device.get());
    }
    return devices;
}

TSimStation* TSimBus::FirstStation() const {
    for (const auto& device : FDevices) {
        if (auto* station = dynamic_cast<TSimStation*>(device.get())) {
            return station;
        }
    }
    return nullptr;
}

bool TSimBus::CheckOutByIndex(platform::TJvHidDevice*& HidDev, int Index) {
    HidDev = nullptr;
    if (Index < 0 || static_cast<std::size_t>(Index) >= FList.size()) {
        return false;
    }
    // Index counts in the list of the last refresh, not in FDevices, so the device may have been
    // unplugged since and is checked again below. The cast holds because FList is filled from
    // FDevices alone.
    auto* device = static_cast<TSimDevice*>(FList[static_cast<std::size_t>(Index)]);
    if (!device->Plugged() || device->Claimed()) {
        return false;
    }
    device->SetClaimed(true);
    HidDev = device;
    return true;
}

void TSimBus::CheckForChanges() {
    const auto since = FClock.Now() - FCreated;
    for (std::size_t i = 0; i < FDevices.size(); ++i) {
        auto* station = dynamic_cast<TSimStation*>(FDevices[i].get());
        if (station == nullptr || !station->Faults().Has(TFault::Unplug)) {
            continue;
        }
        const auto out = std::chrono::milliseconds(station->Faults().UnplugAfterMs);
        const auto back = out + std::chrono::milliseconds(station->Faults().ReplugAfterMs);
        // With the default 10000 and 3000 ms the station goes out at 10 s and comes back at 13 s.
        // The second test is no else branch: a first poll at 14 s does both steps in one call,
        // with a notification for each. The phase never goes back, so the cycle runs once per
        // device.
        if (FUnplugPhase[i] == 0 && since >= out) {
            FUnplugPhase[i] = 1;
            Unplug(*station);
        }
        if (FUnplugPhase[i] == 1 && since >= back) {
            FUnplugPhase[i] = 2;
            Plug(*station);
        }
    }
}

void TSimBus::RefreshDeviceList() {
    // The pointers do not own; they stay valid because the bus keeps each device for its whole
    // life.
    FList.clear();
    for (const auto& device : FDevices) {
        if (device->Plugged()) {
            FList.push_back(device.get());
        }
    }
}

std::vector<platform::TJvHidDevice*> TSimBus::PluggedDevices() const {
    return FList;
}

} // namespace sim
