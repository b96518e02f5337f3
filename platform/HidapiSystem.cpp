// SPDX-License-Identifier: MIT
// The system's HID devices through hidapi: its hidraw backend on Linux, its own elsewhere.
// Windows has a backend of its own (WinHidSystem.cpp).
#include "platform/HidapiController.h"

#include "platform/DeviceLock.h"

#include <cerrno>
#include <cstring>
#include <utility>

#if defined(__linux__)
#include <hidapi/hidapi.h>
#else
#include <hidapi.h>
#endif

namespace platform {

namespace {

std::wstring wideOrEmpty(const wchar_t* text) {
    return text == nullptr ? std::wstring() : text;
}

// hidapi's texts are wide; the trace takes UTF-8.
std::string utf8(const wchar_t* text) {
    return text == nullptr ? std::string() : Utf8(text);
}

class HidapiHandle final : public HidHandle {
public:
    HidapiHandle(hid_device* device, std::unique_ptr<TDeviceLock> lock)
        : FDevice(device), FLock(std::move(lock)) {}
    ~HidapiHandle() override { hid_close(FDevice); }
    HidapiHandle(const HidapiHandle&) = delete;
    HidapiHandle& operator=(const HidapiHandle&) = delete;

    int write(const std::uint8_t* data, std::size_t length) override {
        errno = 0;
        const int result = hid_write(FDevice, data, length);
        FErrno = errno;
        return result;
    }
    int read(std::uint8_t* data, std::size_t length) override {
        errno = 0;
        const int result = hid_read_timeout(FDevice, data, length, 0);
        FErrno = errno;
        return result;
    }
    int errorNumber() const override { return FErrno; }
    std::string errorText() const override { return utf8(hid_error(FDevice)); }

private:
    hid_device* FDevice;
    std::unique_ptr<TDeviceLock> FLock; // released after hid_close
    int FErrno = 0;
};

// hid_init and hid_exit are process-wide; the user-interface thread is the only caller.
int hidapiUsers = 0;

class HidapiSystem final : public HidSystem {
public:
    HidapiSystem() {
        // hidraw's hid_init only checks the locale; enumeration calls it again if it failed.
        if (hidapiUsers++ == 0) {
            hid_init();
        }
    }
    ~HidapiSystem() override {
        if (--hidapiUsers == 0) {
            hid_exit();
        }
    }
    HidapiSystem(const HidapiSystem&) = delete;
    HidapiSystem& operator=(const HidapiSystem&) = delete;

    std::vector<HidEntry> enumerate() override {
        std::vector<HidEntry> entries;
        hid_device_info* list = hid_enumerate(0, 0);
        for (const hid_device_info* info = list; info != nullptr; info = info->next) {
            if (info->path == nullptr) {
                continue;
            }
            entries.push_back({info->path, info->vendor_id, info->product_id,
                               wideOrEmpty(info->manufacturer_string),
                               wideOrEmpty(info->product_string),
                               wideOrEmpty(info->serial_number)});
        }
        hid_free_enumeration(list);
        return entries;
    }

    HidOpenResult open(const std::string& path) override {
        // The lock first: a node another program of ours holds is not opened at all.
        TDeviceLock::TResult lock = TDeviceLock::Acquire(path);
        if (!lock.Lock) {
            return {nullptr, lock.ErrorNumber, std::strerror(lock.ErrorNumber)};
        }
        errno = 0;
        hid_device* device = hid_open_path(path.c_str());
        const int openErrno = errno;
        if (device == nullptr) {
            std::string text = utf8(hid_error(nullptr));
            if (text.empty()) {
                text = std::strerror(openErrno);
            }
            return {nullptr, openErrno, text};
        }
        return {std::make_unique<HidapiHandle>(device, std::move(lock.Lock)), 0, {}};
    }

    std::optional<ReportLayout> reportLayout(const std::string& path) override {
        return layoutOf(reportDescriptor(path));
    }

private:
    static std::optional<std::vector<std::uint8_t>> reportDescriptor(const std::string& path) {
#if defined(__linux__)
        // hidraw hands it out through sysfs, readable without opening the node.
        const std::string file = reportDescriptorPath(path);
        if (file.empty()) {
            return std::nullopt;
        }
        return readReportDescriptor(file);
#elif defined(HID_API_VERSION) && HID_API_VERSION >= HID_API_MAKE_VERSION(0, 14, 0)
        hid_device* device = hid_open_path(path.c_str());
        if (device == nullptr) {
            return std::nullopt;
        }
        std::vector<std::uint8_t> bytes(HID_API_MAX_REPORT_DESCRIPTOR_SIZE);
        const int got = hid_get_report_descriptor(device, bytes.data(), bytes.size());
        hid_close(device);
        if (got <= 0) {
            return std::nullopt;
        }
        bytes.resize(static_cast<std::size_t>(got));
        return bytes;
#else
        (void)path;
        return std::nullopt;
#endif
    }
};

} // namespace

std::unique_ptr<HidSystem> makeSystemHid() {
    return std::make_unique<HidapiSystem>();
}

} // namespace platform
