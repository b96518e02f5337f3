// SPDX-License-Identifier: MIT
#include "platform/HidapiController.h"

#include "platform/DeviceLock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#if defined(__linux__)
#include <fcntl.h>
#include <libudev.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// Lengths assumed when the report descriptor cannot be read: a 64-byte report plus the id byte.
constexpr std::uint16_t fallbackReportByteLength = 65;
// How often the owner polls when there is no udev monitor.
constexpr int fallbackPollIntervalMs = 1000;
#if defined(__linux__)
// Events taken per CheckForChanges; the rest keep the monitor's fd readable for the next call.
constexpr int maxEventsPerCheck = 256;
#endif

bool sameDevice(const HidEntry& a, const HidEntry& b) {
    return a.path == b.path && a.vendorId == b.vendorId && a.productId == b.productId &&
           a.vendorName == b.vendorName && a.productName == b.productName &&
           a.serialNumber == b.serialNumber;
}

// Keeps the first entry of each path.
std::vector<HidEntry> distinctPaths(std::vector<HidEntry> entries) {
    std::vector<HidEntry> out;
    std::set<std::string> seen;
    for (HidEntry& entry : entries) {
        if (seen.insert(entry.path).second) {
            out.push_back(std::move(entry));
        }
    }
    return out;
}

// Write errors that mean the device has left; others (a stalled endpoint, a timeout) fail only
// that write.
bool meansUnplugged(int errorNumber) {
#if defined(ESHUTDOWN)
    if (errorNumber == ESHUTDOWN) {
        return true;
    }
#endif
    return errorNumber == ENODEV || errorNumber == ENXIO;
}

} // namespace

// ---- THidapiDevice ----

THidapiDevice::THidapiDevice(HidEntry entry)
    : FEntry(std::move(entry)), FCaps{fallbackReportByteLength, fallbackReportByteLength} {}

void THidapiDevice::takeLayout(const std::optional<ReportLayout>& layout) {
    if (layout) {
        FCaps = {layout->inputReportByteLength, layout->outputReportByteLength};
        FInputReportIds = layout->inputReportIds;
        FOutputReportIds = layout->outputReportIds;
    } else {
        FLengthsNote = aboutDevice("report layout unreadable") + ", lengths 65/65 assumed";
    }
}

bool THidapiDevice::open(HidSystem& system) {
    if (FUnplugged) {
        FLastError = aboutDevice("device unplugged");
        return false;
    }
    if (FHandle) {
        FLastError = aboutDevice("already claimed");
        return false;
    }
    HidOpenResult result = system.open(FEntry.path);
    if (!result.handle) {
        if (result.errorNumber == EACCES || result.errorNumber == EPERM) {
            FLastError = aboutDevice(kPermissionDeniedText);
        } else if (result.errorNumber == EWOULDBLOCK) {
            FLastError = aboutDevice(kInUseText);
        } else {
            FLastError = aboutDevice("cannot open") + ": " + result.errorText;
        }
        FOpenError = FLastError;
        return false;
    }
    FHandle = std::move(result.handle);
    takeLayout(system.reportLayout(FEntry.path));
    FLastError.clear();
    FOpenError.clear();
    return true;
}

void THidapiDevice::markUnplugged() {
    FUnplugged = true;
    FHandle.reset();
    FDelivered = 0;
}

void THidapiDevice::failUnplugged() {
    markUnplugged();
    FLastError = aboutDevice("device unplugged");
}

std::string THidapiDevice::aboutDevice(const char* what) const {
    return std::string(what) + " (" + FEntry.path + ")";
}

bool THidapiDevice::usable() {
    if (FUnplugged) {
        FLastError = aboutDevice("device unplugged");
        return false;
    }
    if (!FHandle) {
        // The reason the claim failed is what the user can act on.
        FLastError = FOpenError.empty() ? aboutDevice("device not claimed") : FOpenError;
        return false;
    }
    return true;
}

bool THidapiDevice::WriteFile(const std::uint8_t* Report, std::uint32_t ToWrite,
                              std::uint32_t& BytesWritten) {
    BytesWritten = 0;
    if (!usable()) {
        return false;
    }
    if (Report == nullptr || ToWrite == 0) {
        FLastError = "empty report";
        return false;
    }
    const std::uint8_t* wire = Report;
    if (!FOutputReportIds) {
        // hidraw sends a non-zero byte 0 as data; only a 0 there is left off the wire.
        FWriteBuffer.assign(Report, Report + ToWrite);
        FWriteBuffer[0] = 0;
        wire = FWriteBuffer.data();
    }
    const int written = FHandle->write(wire, ToWrite);
    if (written < 0) {
        const int errorNumber = FHandle->errorNumber();
        if (meansUnplugged(errorNumber)) {
            failUnplugged();
        } else {
            FLastError = aboutDevice("write failed") + ": " + FHandle->errorText();
        }
        return false;
    }
    BytesWritten = static_cast<std::uint32_t>(written);
    FLastError.clear();
    return true;
}

bool THidapiDevice::ReadFileEx(std::uint8_t* Report, std::uint32_t ToRead,
                               TReadCompletion /*CallBack*/) {
    FDelivered = 0;
    if (!usable()) {
        return false;
    }
    if (Report == nullptr || ToRead == 0) {
        FLastError = "empty read buffer";
        return false;
    }
    // Without report ids hidraw gives the report without an id byte: read it behind byte 0.
    // A read always takes one whole report off the kernel's queue, so it never gets less than
    // one byte of room.
    const std::size_t offset = FInputReportIds ? 0 : 1;
    const std::size_t room = std::max<std::size_t>(ToRead - offset, 1);
    FReadBuffer.assign(room, 0);
    const int got = FHandle->read(FReadBuffer.data(), room);
    if (got < 0) {
        // hidapi reports a hang-up of the node, which is what an unplug looks like, as -1.
        failUnplugged();
        return false;
    }
    FLastError.clear();
    if (got == 0) {
        return true;
    }
    const std::size_t copied =
        std::min<std::size_t>(static_cast<std::size_t>(got), ToRead - offset);
    if (offset == 1) {
        Report[0] = 0;
    }
    std::memcpy(Report + offset, FReadBuffer.data(), copied);
    FDelivered = static_cast<std::uint32_t>(offset + copied);
    return true;
}

// ---- THidapiController ----

THidapiController::THidapiController() : FSystem(makeSystemHid()) {
    openMonitor();
    RefreshDeviceList();
}

THidapiController::THidapiController(std::unique_ptr<HidSystem> system)
    : FSystem(std::move(system)) {
    RefreshDeviceList();
}

THidapiController::~THidapiController() {
    closeMonitor();
}

bool THidapiController::openMonitor() {
#if !defined(__linux__)
    return false; // no udev: device changes are found by polling
#else
    // Without a running udev daemon the "udev" netlink group stays silent: poll instead.
    if (::access("/run/udev/control", F_OK) != 0) {
        return false;
    }
    FUdev = udev_new();
    if (FUdev != nullptr) {
        FMonitor = udev_monitor_new_from_netlink(FUdev, "udev");
    }
    if (FMonitor == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(FMonitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(FMonitor) < 0) {
        closeMonitor();
        return false;
    }
    const int fd = udev_monitor_get_fd(FMonitor);
    const int flags = fd < 0 ? -1 : ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        closeMonitor();
        return false;
    }
    return true;
#endif
}

void THidapiController::closeMonitor() {
#if defined(__linux__)
    if (FMonitor != nullptr) {
        udev_monitor_unref(FMonitor);
        FMonitor = nullptr;
    }
    if (FUdev != nullptr) {
        udev_unref(FUdev);
        FUdev = nullptr;
    }
#endif
}

int THidapiController::NotificationFd() const {
#if defined(__linux__)
    return FMonitor == nullptr ? -1 : udev_monitor_get_fd(FMonitor);
#else
    return -1;
#endif
}

int THidapiController::PollIntervalMs() const {
    return FMonitor == nullptr ? fallbackPollIntervalMs : 0;
}

bool THidapiController::CheckOutByIndex(TJvHidDevice*& HidDev, int Index) {
    HidDev = nullptr;
    if (Index < 0 || static_cast<std::size_t>(Index) >= FPlugged.size()) {
        return false;
    }
    THidapiDevice* device = FPlugged[static_cast<std::size_t>(Index)];
    if (!device->open(*FSystem)) {
        return false;
    }
    HidDev = device;
    return true;
}

bool THidapiController::listDiffers(const std::vector<HidEntry>& entries) const {
    if (entries.size() != FPlugged.size()) {
        return true;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (FPlugged[i]->isUnplugged() || !sameDevice(entries[i], FPlugged[i]->entry())) {
            return true;
        }
    }
    return false;
}

void THidapiController::CheckForChanges() {
    if (FMonitor == nullptr) {
        if (listDiffers(distinctPaths(FSystem->enumerate()))) {
            NotifyDeviceChange();
        }
        return;
    }
#if defined(__linux__)
    bool changed = false;
    for (int i = 0; i < maxEventsPerCheck; ++i) {
        udev_device* event = udev_monitor_receive_device(FMonitor);
        if (event == nullptr) {
            break;
        }
        changed = true;
        const char* action = udev_device_get_action(event);
        const char* node = udev_device_get_devnode(event);
        // The node may be back already when several events are taken at once; it is a new
        // device all the same.
        if (action != nullptr && node != nullptr && std::strcmp(action, "remove") == 0) {
            FRemovedPaths.insert(node);
        }
        udev_device_unref(event);
    }
    if (changed) {
        NotifyDeviceChange();
    }
#endif
}

void THidapiController::RefreshDeviceList() {
    std::vector<THidapiDevice*> next;
    for (HidEntry& entry : distinctPaths(FSystem->enumerate())) {
        THidapiDevice* known = nullptr;
        for (THidapiDevice* device : FPlugged) {
            if (!device->isUnplugged() && sameDevice(device->entry(), entry) &&
                FRemovedPaths.count(entry.path) == 0) {
                known = device;
                break;
            }
        }
        if (known == nullptr) {
            // The strings of the enumeration are all a device needs to be listed.
            FDevices.push_back(std::make_unique<THidapiDevice>(std::move(entry)));
            known = FDevices.back().get();
        }
        next.push_back(known);
    }
    for (THidapiDevice* device : FPlugged) {
        if (std::find(next.begin(), next.end(), device) == next.end()) {
            device->markUnplugged();
        }
    }
    FPlugged = std::move(next);
    FRemovedPaths.clear();
}

std::vector<TJvHidDevice*> THidapiController::PluggedDevices() const {
    return {FPlugged.begin(), FPlugged.end()};
}

} // namespace platform
