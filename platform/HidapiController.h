// SPDX-License-Identifier: MIT
#pragma once
// The HID platform layer over the system's HID devices. On Linux: hidapi's hidraw backend, report
// descriptors from sysfs and device-change notices from a udev monitor; on Windows: the HID class
// driver through SetupDi and HidD/HidP, report layouts from its capabilities, and polling;
// elsewhere hidapi's own backend, descriptors from hidapi (0.14 and later) and polling. Plain
// C++; no thread of its own: the owner's event loop watches NotificationFd() or calls
// CheckForChanges() every PollIntervalMs().

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/HidPlatform.h"
#include "platform/ReportDescriptor.h"

struct udev;
struct udev_monitor;

namespace platform {

// One device as the system lists it; strings the device does not give are empty.
struct HidEntry {
    std::string path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::wstring vendorName;
    std::wstring productName;
    std::wstring serialNumber;
};

// An open device, with hidapi's conventions on every system. Both calls return the bytes moved,
// or -1 on failure; read never waits and returns 0 when no report is waiting. write takes the
// report-id byte first; read gives it first only for a device with report ids.
class HidHandle {
public:
    virtual ~HidHandle() = default;
    virtual int write(const std::uint8_t* data, std::size_t length) = 0;
    virtual int read(std::uint8_t* data, std::size_t length) = 0;
    // errno (Windows's errors translated to it) and text of the last failed call.
    virtual int errorNumber() const = 0;
    virtual std::string errorText() const = 0;
};

struct HidOpenResult {
    std::unique_ptr<HidHandle> handle; // none when the open failed
    int errorNumber = 0;
    std::string errorText;
};

// The calls the controller makes of the system: hidapi and sysfs on Linux, SetupDi and the HID
// class driver on Windows.
class HidSystem {
public:
    virtual ~HidSystem() = default;
    // The devices in the system's order; a path may be listed more than once (hidapi gives one
    // entry per top-level usage).
    virtual std::vector<HidEntry> enumerate() = 0;
    virtual HidOpenResult open(const std::string& path) = 0;
    // The lengths of the device's reports and whether they carry ids; nothing when they cannot
    // be had. Asked for a device that is being claimed only. Linux parses the report descriptor
    // sysfs gives; Windows asks the HID class driver, which has the descriptor parsed already;
    // elsewhere hidapi opens the device to read the descriptor.
    virtual std::optional<ReportLayout> reportLayout(const std::string& path) = 0;
};

// The system's own: hidapi (hid_init on first use, hid_exit when the last instance goes), or the
// Windows backend.
std::unique_ptr<HidSystem> makeSystemHid();

// A device object of THidapiController. NumInputBuffers and NumOverlappedBuffers have no effect
// here: hidraw queues up to 64 input reports per open node by itself, and the Windows backend
// has the HID class driver queue as many.
class THidapiDevice final : public TJvHidDevice {
public:
    // Made from what the enumeration gives; nothing is opened or read from the device. Its
    // report lengths come from its report layout, read when it is claimed; until then, and
    // when the layout cannot be read, they are taken as 65/65 without report ids, the size
    // of most vendor-defined devices (lengthsNote() says when a claimed device's could not).
    explicit THidapiDevice(HidEntry entry);

    std::wstring VendorName() const override { return FEntry.vendorName; }
    std::wstring ProductName() const override { return FEntry.productName; }
    std::wstring SerialNumber() const override { return FEntry.serialNumber; }
    THidAttributes Attributes() const override { return {FEntry.vendorId, FEntry.productId}; }
    THidCaps Caps() const override { return FCaps; }
    std::string DevicePath() const override { return FEntry.path; }

    // Sends the report with hid_write, so that the wire carries what Windows sends. Byte 0 is the
    // report id's place. When the device's output reports carry no id (or its descriptor cannot
    // be read), Windows drops that byte whatever its value, and the station receives the other
    // L - 1 bytes, the count byte first: here byte 0 goes to hidapi as 0, which hidraw (and
    // usbhid) leave off the wire, whatever the caller put there. With a declared output report
    // id, byte 0 is the id and goes out as given. The caller's buffer is not changed.
    bool WriteFile(const std::uint8_t* Report, std::uint32_t ToWrite,
                   std::uint32_t& BytesWritten) override;
    // Takes a waiting input report at once, or none. For a device whose input reports carry no
    // id a 0 byte is put in front, so the caller always sees the report id first.
    bool ReadFileEx(std::uint8_t* Report, std::uint32_t ToRead, TReadCompletion CallBack) override;
    std::uint32_t GetOverlappedReadResult() override { return FDelivered; }
    void CancelIo() override { FDelivered = 0; }
    // Cleared by each successful open, write or read.
    std::string LastError() const override { return FLastError; }

    const HidEntry& entry() const { return FEntry; }
    bool usesInputReportIds() const { return FInputReportIds; }
    bool usesOutputReportIds() const { return FOutputReportIds; }
    // Why the report lengths are assumed rather than read ("" when they were read).
    const std::string& lengthsNote() const { return FLengthsNote; }
    bool isOpen() const { return FHandle != nullptr; }
    bool isUnplugged() const { return FUnplugged; }

    // Claims the device: opens it and reads its report layout (see HidSystem::reportLayout);
    // false when it is open already or cannot be opened, with LastError "permission denied
    // (path)" or "in use by another program (path)" for the two refusals a user can fix. Until a
    // later claim succeeds, writes and reads fail with that reason.
    bool open(HidSystem& system);
    // The device is gone: closes it; every later write and read fails.
    void markUnplugged();

private:
    // Sets LastError when the device cannot take I/O.
    bool usable();
    void failUnplugged();
    // "what (/dev/hidrawN)"
    std::string aboutDevice(const char* what) const;
    void takeLayout(const std::optional<ReportLayout>& layout);

    HidEntry FEntry;
    THidCaps FCaps;
    bool FInputReportIds = false;
    bool FOutputReportIds = false;
    std::string FLengthsNote;
    std::unique_ptr<HidHandle> FHandle;
    std::string FOpenError; // why the last claim failed ("" after a good one)
    bool FUnplugged = false;
    std::uint32_t FDelivered = 0;
    std::vector<std::uint8_t> FReadBuffer;
    std::vector<std::uint8_t> FWriteBuffer; // a report without id, its byte 0 set to 0
    std::string FLastError;
};

// The controller over the system's HID devices. Device objects live as long as the controller. A
// device that is unplugged keeps its object (its I/O fails with "device unplugged"); when a
// device appears at a path again, it gets a new object, since the kernel hands freed hidraw nodes
// to any device.
class THidapiController final : public TJvHidDeviceController {
public:
    // The system's devices (makeSystemHid), watched by a udev monitor on Linux; polling when no
    // monitor can be had.
    THidapiController();
    // Another system (tests); its changes are found by polling.
    explicit THidapiController(std::unique_ptr<HidSystem> system);
    ~THidapiController() override;

    THidapiController(const THidapiController&) = delete;
    THidapiController& operator=(const THidapiController&) = delete;

    bool CheckOutByIndex(TJvHidDevice*& HidDev, int Index) override;
    int NotificationFd() const override;
    int PollIntervalMs() const override;
    void CheckForChanges() override;

protected:
    void RefreshDeviceList() override;
    std::vector<TJvHidDevice*> PluggedDevices() const override;

private:
    bool openMonitor();
    void closeMonitor();
    bool listDiffers(const std::vector<HidEntry>& entries) const;

    std::unique_ptr<HidSystem> FSystem;
    std::vector<std::unique_ptr<THidapiDevice>> FDevices; // every object ever made
    std::vector<THidapiDevice*> FPlugged;                 // the current list, system order
    std::set<std::string> FRemovedPaths;                  // removals noticed since the last update
#if defined(__linux__)
    udev* FUdev = nullptr;
#endif
    udev_monitor* FMonitor = nullptr; // none: changes are found by polling
};

} // namespace platform
