// SPDX-License-Identifier: MIT
// The system's HID devices on Windows, through the HID class driver: SetupDi lists the device
// interfaces of the HID class, HidD gives their identity and strings, HidP their report layout,
// and reports move by overlapped ReadFile and WriteFile. The handle keeps hidapi's conventions
// (HidHandle), so that the controller above works alike on every system.
#include "platform/HidapiController.h"

#include "platform/DeviceLock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <windows.h>

#include <setupapi.h>

// mingw-w64's HID headers declare the functions without C linkage, and hidpi.h takes its types
// from hidusage.h without including it.
extern "C" {
#include <hidusage.h>

#include <hidpi.h>
#include <hidsdi.h>
}

namespace platform {

namespace {

// How long a write may take before it is given up; a report goes out within a few milliseconds.
constexpr DWORD writeTimeoutMs = 1000;
// Input reports the HID class driver queues for an open handle, as many as hidraw does.
constexpr ULONG inputBuffers = 64;
// Lengths taken when the driver gives no capabilities: a 64-byte report plus the id byte.
constexpr USHORT fallbackReportByteLength = 65;

std::wstring widen(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

// The errno a Windows error stands for, in the terms the controller understands.
int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
        return EWOULDBLOCK; // another program opened the device without sharing it
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEV_NOT_EXIST:
        return ENODEV;
    case ERROR_SEM_TIMEOUT:
    case WAIT_TIMEOUT:
        return ETIMEDOUT;
    default:
        return EIO;
    }
}

// The system's words for a Windows error, and its number.
std::string textOf(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : L"";
    if (buffer != nullptr) {
        LocalFree(buffer);
    }
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
        text.pop_back();
    }
    const std::string number = "Windows error " + std::to_string(error);
    return text.empty() ? number : Utf8(text) + " (" + number + ")";
}

// A device opened for something; closed with the object.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : FHandle(handle) {}
    ~FileHandle() {
        if (valid()) {
            CloseHandle(FHandle);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return FHandle != INVALID_HANDLE_VALUE && FHandle != nullptr; }
    HANDLE get() const { return FHandle; }
    HANDLE release() { return std::exchange(FHandle, INVALID_HANDLE_VALUE); }

private:
    HANDLE FHandle;
};

// Opens a device with ACCESS rights (0: only to ask the driver about it, which every program
// may, even of a keyboard the system holds).
FileHandle openDevice(const std::string& path, DWORD access, DWORD flags) {
    return FileHandle(CreateFileW(widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, flags, nullptr));
}

// A USB string of the device; empty when it gives none. The driver's limit is 126 characters.
template <typename Getter> std::wstring deviceString(HANDLE device, Getter get) {
    wchar_t text[256] = {};
    if (!get(device, text, static_cast<ULONG>(sizeof text - sizeof text[0]))) {
        return {};
    }
    return text;
}

// Whether any of the NUMBER button or value capabilities (Caps) of the report kind that GET lists
// belongs to a report with an id.
template <typename Caps, typename Getter>
bool anyReportId(Getter get, HIDP_REPORT_TYPE type, USHORT number, PHIDP_PREPARSED_DATA data) {
    if (number == 0) {
        return false;
    }
    std::vector<Caps> caps(number);
    USHORT count = number;
    return get(type, caps.data(), &count, data) == HIDP_STATUS_SUCCESS &&
           std::any_of(caps.begin(), caps.begin() + count,
                       [](const Caps& c) { return c.ReportID != 0; });
}

// Whether any report of the kind carries a report id.
bool usesReportIds(PHIDP_PREPARSED_DATA data, HIDP_REPORT_TYPE type, USHORT buttonCaps,
                   USHORT valueCaps) {
    return anyReportId<HIDP_BUTTON_CAPS>(HidP_GetButtonCaps, type, buttonCaps, data) ||
           anyReportId<HIDP_VALUE_CAPS>(HidP_GetValueCaps, type, valueCaps, data);
}

// The report layout the driver parsed from the device's descriptor; nothing when it gives none.
std::optional<ReportLayout> driverLayout(HANDLE device) {
    PHIDP_PREPARSED_DATA data = nullptr;
    if (!HidD_GetPreparsedData(device, &data)) {
        return std::nullopt;
    }
    std::optional<ReportLayout> layout;
    HIDP_CAPS caps{};
    if (HidP_GetCaps(data, &caps) == HIDP_STATUS_SUCCESS) {
        // The driver counts the id byte in both lengths, as THidCaps does.
        layout = ReportLayout{};
        layout->inputReportByteLength = caps.InputReportByteLength;
        layout->outputReportByteLength = caps.OutputReportByteLength;
        layout->inputReportIds =
            usesReportIds(data, HidP_Input, caps.NumberInputButtonCaps, caps.NumberInputValueCaps);
        layout->outputReportIds = usesReportIds(data, HidP_Output, caps.NumberOutputButtonCaps,
                                                caps.NumberOutputValueCaps);
    }
    HidD_FreePreparsedData(data);
    return layout;
}

class WinHidHandle final : public HidHandle {
public:
    WinHidHandle(HANDLE device, std::unique_ptr<TDeviceLock> lock, USHORT inputLength,
                 USHORT outputLength)
        : FDevice(device), FLock(std::move(lock)), FInputLength(inputLength),
          FOutputLength(outputLength), FReadEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          FWriteEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~WinHidHandle() override {
        if (FReadPending) {
            // The driver writes into the buffer until the read is over.
            CancelIoEx(FDevice, &FReadOverlapped);
            DWORD ignored = 0;
            GetOverlappedResult(FDevice, &FReadOverlapped, &ignored, TRUE);
        }
        CloseHandle(FDevice);
        for (HANDLE event : {FReadEvent, FWriteEvent}) {
            if (event != nullptr) {
                CloseHandle(event);
            }
        }
    }
    WinHidHandle(const WinHidHandle&) = delete;
    WinHidHandle& operator=(const WinHidHandle&) = delete;

    bool ready() const { return FReadEvent != nullptr && FWriteEvent != nullptr; }

    // Synchronous: waits at most writeTimeoutMs for the write to finish. The driver takes exactly
    // OutputReportByteLength bytes; a shorter report is padded with zeros, as hidapi does.
    int write(const std::uint8_t* data, std::size_t length) override {
        std::vector<std::uint8_t> report(data, data + length);
        if (report.size() < FOutputLength) {
            report.resize(FOutputLength, 0);
        }
        OVERLAPPED overlapped{};
        overlapped.hEvent = FWriteEvent;
        if (!::WriteFile(FDevice, report.data(), static_cast<DWORD>(report.size()), nullptr,
                         &overlapped)) {
            const DWORD error = GetLastError();
            if (error != ERROR_IO_PENDING) {
                return fail(error);
            }
            if (WaitForSingleObject(FWriteEvent, writeTimeoutMs) != WAIT_OBJECT_0) {
                // Only this write is cancelled; a started read stays.
                CancelIoEx(FDevice, &overlapped);
                DWORD ignored = 0;
                GetOverlappedResult(FDevice, &overlapped, &ignored, TRUE);
                return fail(WAIT_TIMEOUT);
            }
        }
        DWORD written = 0;
        if (!GetOverlappedResult(FDevice, &overlapped, &written, FALSE)) {
            return fail(GetLastError());
        }
        // The padding is not the caller's.
        return static_cast<int>(std::min<std::size_t>(written, length));
    }

    // Never waits. A read is started when none is pending and asked for its result at once; one
    // that has not completed stays pending for the next call, so no report is lost.
    int read(std::uint8_t* data, std::size_t length) override {
        if (FInputLength == 0) {
            return 0; // the device declares no input report
        }
        if (!FReadPending) {
            FReadBuffer.assign(FInputLength, 0);
            FReadOverlapped = OVERLAPPED{};
            FReadOverlapped.hEvent = FReadEvent;
            if (!::ReadFile(FDevice, FReadBuffer.data(), static_cast<DWORD>(FReadBuffer.size()),
                            nullptr, &FReadOverlapped)) {
                const DWORD error = GetLastError();
                if (error != ERROR_IO_PENDING) {
                    return fail(error);
                }
            }
            FReadPending = true;
        }
        DWORD got = 0;
        if (!GetOverlappedResult(FDevice, &FReadOverlapped, &got, FALSE)) {
            const DWORD error = GetLastError();
            if (error == ERROR_IO_INCOMPLETE) {
                return 0;
            }
            FReadPending = false;
            return fail(error);
        }
        FReadPending = false;
        // The driver puts the report id first, 0 for a device without ids; hidapi hands such a
        // report over without it.
        std::size_t offset = 0;
        if (got > 0 && FReadBuffer[0] == 0) {
            offset = 1;
        }
        const std::size_t copied = std::min<std::size_t>(got - offset, length);
        std::memcpy(data, FReadBuffer.data() + offset, copied);
        return static_cast<int>(copied);
    }

    int errorNumber() const override { return FErrno; }
    std::string errorText() const override { return FErrorText; }

private:
    int fail(DWORD error) {
        FErrno = errnoOf(error);
        FErrorText = textOf(error);
        return -1;
    }

    HANDLE FDevice;
    std::unique_ptr<TDeviceLock> FLock; // released after the device is closed
    USHORT FInputLength;
    USHORT FOutputLength;
    HANDLE FReadEvent;
    HANDLE FWriteEvent;
    OVERLAPPED FReadOverlapped{};
    bool FReadPending = false;
    std::vector<std::uint8_t> FReadBuffer;
    int FErrno = 0;
    std::string FErrorText;
};

class WinHidSystem final : public HidSystem {
public:
    std::vector<HidEntry> enumerate() override {
        std::vector<HidEntry> entries;
        GUID hidClass;
        HidD_GetHidGuid(&hidClass);
        HDEVINFO set = SetupDiGetClassDevsW(&hidClass, nullptr, nullptr,
                                            DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        if (set == INVALID_HANDLE_VALUE) {
            return entries;
        }
        SP_DEVICE_INTERFACE_DATA interfaceData{};
        interfaceData.cbSize = sizeof interfaceData;
        for (DWORD index = 0;
             SetupDiEnumDeviceInterfaces(set, nullptr, &hidClass, index, &interfaceData); ++index) {
            const std::optional<std::string> path = interfacePath(set, interfaceData);
            if (!path) {
                continue;
            }
            const FileHandle device = openDevice(*path, 0, 0);
            HIDD_ATTRIBUTES attributes{};
            attributes.Size = sizeof attributes;
            if (!device.valid() || !HidD_GetAttributes(device.get(), &attributes)) {
                continue; // gone since it was listed
            }
            entries.push_back({*path, attributes.VendorID, attributes.ProductID,
                               deviceString(device.get(), HidD_GetManufacturerString),
                               deviceString(device.get(), HidD_GetProductString),
                               deviceString(device.get(), HidD_GetSerialNumberString)});
        }
        SetupDiDestroyDeviceInfoList(set);
        return entries;
    }

    HidOpenResult open(const std::string& path) override {
        // The lock first: a device another program of ours holds is not opened at all.
        TDeviceLock::TResult lock = TDeviceLock::Acquire(path);
        if (!lock.Lock) {
            return {nullptr, lock.ErrorNumber, std::strerror(lock.ErrorNumber)};
        }
        FileHandle device = openDevice(path, GENERIC_READ | GENERIC_WRITE, FILE_FLAG_OVERLAPPED);
        if (!device.valid()) {
            const DWORD error = GetLastError();
            return {nullptr, errnoOf(error), textOf(error)};
        }
        const std::optional<ReportLayout> layout = driverLayout(device.get());
        HidD_SetNumInputBuffers(device.get(), inputBuffers);
        auto handle = std::make_unique<WinHidHandle>(
            device.release(), std::move(lock.Lock),
            layout ? layout->inputReportByteLength : fallbackReportByteLength,
            layout ? layout->outputReportByteLength : fallbackReportByteLength);
        if (!handle->ready()) {
            const DWORD error = GetLastError();
            return {nullptr, errnoOf(error), textOf(error)};
        }
        return {std::move(handle), 0, {}};
    }

    std::optional<ReportLayout> reportLayout(const std::string& path) override {
        const FileHandle device = openDevice(path, 0, 0);
        if (!device.valid()) {
            return std::nullopt;
        }
        return driverLayout(device.get());
    }

private:
    static std::optional<std::string> interfacePath(HDEVINFO set,
                                                    SP_DEVICE_INTERFACE_DATA& interfaceData) {
        DWORD size = 0;
        SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, nullptr, 0, &size, nullptr);
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
            return std::nullopt;
        }
        // DWORDs, for the structure's alignment.
        std::vector<DWORD> storage((size + sizeof(DWORD) - 1) / sizeof(DWORD));
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, detail, size, nullptr,
                                              nullptr)) {
            return std::nullopt;
        }
        return Utf8(detail->DevicePath);
    }
};

} // namespace

std::unique_ptr<HidSystem> makeSystemHid() {
    return std::make_unique<WinHidSystem>();
}

} // namespace platform
