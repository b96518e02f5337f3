// SPDX-License-Identifier: MIT
#include "platform/HidPlatform.h"

namespace platform {

// USB strings as UTF-8; wchar_t is UTF-32 on Linux and UTF-16 on Windows.
std::string Utf8(std::wstring_view Text) {
    std::string out;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        auto c = static_cast<std::uint32_t>(Text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < Text.size()) {
                const auto low = static_cast<std::uint32_t>(Text[i + 1]);
                if (low >= 0xDC00 && low < 0xE000) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void TJvHidDeviceController::SetOnDeviceChange(TDeviceChangeHandler Handler) {
    FOnDeviceChange = std::move(Handler);
    RefreshDeviceList();
    if (FOnDeviceChange && !PluggedDevices().empty()) {
        FOnDeviceChange();
    }
}

void TJvHidDeviceController::Enumerate() {
    if (!OnEnumerate) {
        return;
    }
    // A handler may rebuild lists of its own; walk a copy of ours.
    const std::vector<TJvHidDevice*> devices = PluggedDevices();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (!OnEnumerate(*devices[i], static_cast<int>(i))) {
            break;
        }
    }
}

void TJvHidDeviceController::NotifyDeviceChange() {
    RefreshDeviceList();
    if (FOnDeviceChange) {
        FOnDeviceChange();
    }
}

} // namespace platform
