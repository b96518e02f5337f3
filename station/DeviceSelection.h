// SPDX-License-Identifier: MIT
#pragma once
// The device a session's commands go to. Two things choose it, and only they call Choose: the
// scan, which picks the station it found, and the user, who picks a device of the list (in the
// window, a row of the device grid). A device change never chooses: when the
// chosen device is unplugged the choice stays on it, gone, so that no command reaches any device
// until a new choice is made; also when the same device comes back, which is a new arrival.
// No widgets; user-interface thread only.

#include <vector>

#include "link/uWelkorCommands.h"

namespace station {

class TDeviceSelection {
public:
    // Core: the chosen device; null when the chosen row names no device. A device that List
    // (the device list now) lacks is chosen gone.
    void Choose(const platform::TJvHidDevice* Core, const std::vector<wlink::TDevicePtr>& List) {
        FCore = Core;
        FGone = Core != nullptr && Find(List) == nullptr;
    }
    const platform::TJvHidDevice* Chosen() const { return FCore; }

    // The device list was rebuilt: true when that found the chosen device gone just now.
    bool Follow(const std::vector<wlink::TDevicePtr>& List);
    // The chosen device was unplugged since it was chosen.
    bool Gone() const { return FGone; }
    // The wrapper of the chosen device in List; null when nothing is chosen, it is gone, or List
    // lacks it. Device objects live as long as their controller: they are compared as objects.
    wlink::TDevicePtr In(const std::vector<wlink::TDevicePtr>& List) const;

private:
    wlink::TDevicePtr Find(const std::vector<wlink::TDevicePtr>& List) const;

    const platform::TJvHidDevice* FCore = nullptr;
    bool FGone = false;
};

// The device objects of a list, in its order.
std::vector<const platform::TJvHidDevice*> Cores(const std::vector<wlink::TDevicePtr>& List);

// Indexes into After of the devices that Before did not hold: the ones that were plugged in.
std::vector<int> Arrivals(const std::vector<const platform::TJvHidDevice*>& Before,
                          const std::vector<wlink::TDevicePtr>& After);

} // namespace station
