// SPDX-License-Identifier: MIT
#pragma once
// The HID platform layer: what the transport and device discovery need of the operating system's
// HID devices, and nothing more. Two implementations exist: hidapi (real devices) and the
// simulated station's bus. Plain C++; runs on the user-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A USB string (or any wide text) as UTF-8; wchar_t is UTF-32 on Linux and UTF-16 on Windows. A
// code point that cannot be (a lone surrogate) becomes U+FFFD.
std::string Utf8(std::wstring_view Text);

// USB identity of a device.
struct THidAttributes {
    std::uint16_t VendorID = 0;
    std::uint16_t ProductID = 0;
};

// Report lengths in bytes; each counts the report-id byte, as the Windows HID layer does.
struct THidCaps {
    std::uint16_t InputReportByteLength = 0;
    std::uint16_t OutputReportByteLength = 0;
};

// Completion routine of a started read; the transport passes one that does nothing.
using TReadCompletion = std::function<void()>;

// One HID device object of the controller. The controller owns it and keeps it alive until the
// controller itself is destroyed, also after the device was unplugged.
class TJvHidDevice {
public:
    virtual ~TJvHidDevice() = default;

    // USB strings; empty when the device gives none.
    virtual std::wstring VendorName() const = 0;
    virtual std::wstring ProductName() const = 0;
    virtual std::wstring SerialNumber() const = 0;
    virtual THidAttributes Attributes() const = 0;
    virtual THidCaps Caps() const = 0;
    // Platform path of the device (the hidraw node on Linux); stable while it stays plugged in.
    virtual std::string DevicePath() const = 0;

    // Writes one whole output report synchronously. Byte 0 is the report id's place, as in the
    // Windows call: a device whose output reports carry an id gets it as byte 0, one without
    // ids gets the other bytes only, whatever byte 0 holds. Returns success; BytesWritten is
    // the number of bytes written, byte 0 counted.
    virtual bool WriteFile(const std::uint8_t* Report, std::uint32_t ToWrite,
                           std::uint32_t& BytesWritten) = 0;
    // Starts a read of one input report into the caller's buffer (ToRead bytes). The report is
    // presented as report id, then the device's bytes. Returns whether the read was started.
    virtual bool ReadFileEx(std::uint8_t* Report, std::uint32_t ToRead,
                            TReadCompletion CallBack) = 0;
    // Without waiting: bytes the last started read delivered, 0 if it has not completed or failed.
    virtual std::uint32_t GetOverlappedReadResult() = 0;
    // Cancels a started read that has not completed (CancelIo on HidOverlappedRead).
    virtual void CancelIo() = 0;

    // Why the last open, write or read failed, in words for the debug trace ("" when none).
    virtual std::string LastError() const = 0;

    // Input queue sizes (reports); discovery sets both to 128.
    int NumInputBuffers = 0;
    int NumOverlappedBuffers = 0;

    // Event handler slots. Nothing of ours runs in the background, so no reader thread hangs on
    // OnData; the slots exist so that detaching a device can clear them.
    std::function<void()> OnData;
    std::function<void()> OnDataError;
    std::function<void()> OnUnplug;
};

// The controller: enumerates the HID devices, claims them and reports device changes.
class TJvHidDeviceController {
public:
    // Receives each device object and its index in the controller's list; returns whether to go on.
    using TEnumerateHandler = std::function<bool(TJvHidDevice& HidDev, int Idx)>;
    using TDeviceChangeHandler = std::function<void()>;

    virtual ~TJvHidDeviceController() = default;

    TEnumerateHandler OnEnumerate;
    // Lines the controller has for the session trace (a replayed station's requests that its
    // trace holds no reply for); set by the session that uses the controller.
    std::function<void(const std::string& Line)> OnTrace;

    // Setting the handler brings the device list up to date at once and, when that finds
    // devices, calls the handler. Afterwards it is called after each update of the list that
    // follows a notice of arriving or removed devices.
    void SetOnDeviceChange(TDeviceChangeHandler Handler);
    const TDeviceChangeHandler& GetOnDeviceChange() const { return FOnDeviceChange; }

    // Calls OnEnumerate for every plugged-in device in list order; stops when it returns false.
    void Enumerate();

    // Claims (opens) the device at Index for this program. False, and no device handed back,
    // when the device is already claimed or cannot be opened; LastError of the device says why.
    virtual bool CheckOutByIndex(TJvHidDevice*& HidDev, int Index) = 0;

    // How the owner's event loop learns of device changes, without a thread of ours: watch
    // NotificationFd() for readability when it is not -1, else call CheckForChanges() every
    // PollIntervalMs() milliseconds when that is above 0.
    virtual int NotificationFd() const { return -1; }
    virtual int PollIntervalMs() const { return 0; }
    // Takes the pending notices; when the device list changed, updates it and calls the
    // device-change handler.
    virtual void CheckForChanges() = 0;

protected:
    // Brings the list of plugged-in devices up to date; returns the devices in enumeration order.
    virtual void RefreshDeviceList() = 0;
    virtual std::vector<TJvHidDevice*> PluggedDevices() const = 0;
    // For implementations: update the list and tell the handler.
    void NotifyDeviceChange();

private:
    TDeviceChangeHandler FOnDeviceChange;
};

} // namespace platform
