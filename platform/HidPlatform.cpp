#include "platform/HidPlatform.h"

namespace platform {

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
