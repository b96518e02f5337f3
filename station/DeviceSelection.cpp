// SPDX-License-Identifier: MIT
#include "station/DeviceSelection.h"

#include <algorithm>

namespace station {

// Keeps a chosen device apart from the device lists, which are rebuilt around it, by comparing
// core object addresses instead of rows or wrappers. Find does the lookup and skips null wrappers;
// Follow uses it after a rebuild to set FGone, and In stops looking once that is set, until Choose
// decides anew. Cores and Arrivals form a pair: Cores is taken before the list changes, and
// Arrivals compares the new list with it.
wlink::TDevicePtr TDeviceSelection::Find(const std::vector<wlink::TDevicePtr>& List) const {
    if (FCore == nullptr) {
        return nullptr;
    }
    const auto found = std::find_if(List.begin(), List.end(), [this](const wlink::TDevicePtr& D) {
        return D && D->GetCore() == FCore;
    });
    return found == List.end() ? nullptr : *found;
}

bool TDeviceSelection::Follow(const std::vector<wlink::TDevicePtr>& List) {
    // A loss is reported once: with FGone set, later rebuilds return false, even if the device is
    // listed again.
    if (FCore == nullptr || FGone || Find(List) != nullptr) {
        return false;
    }
    FGone = true;
    return true;
}

wlink::TDevicePtr TDeviceSelection::In(const std::vector<wlink::TDevicePtr>& List) const {
    return FGone ? nullptr : Find(List);
}

std::vector<const platform::TJvHidDevice*> Cores(const std::vector<wlink::TDevicePtr>& List) {
    std::vector<const platform::TJvHidDevice*> cores;
    cores.reserve(List.size());
    for (const wlink::TDevicePtr& device : List) {
        // A null wrapper keeps its place as a null entry, so indexes match those of List.
        cores.push_back(device ? device->GetCore() : nullptr);
    }
    return cores;
}

std::vector<int> Arrivals(const std::vector<const platform::TJvHidDevice*>& Before,
                          const std::vector<wlink::TDevicePtr>& After) {
    std::vector<int> arrived;
    for (std::size_t i = 0; i < After.size(); ++i) {
        const platform::TJvHidDevice* core = After[i] ? After[i]->GetCore() : nullptr;
        if (core != nullptr && std::find(Before.begin(), Before.end(), core) == Before.end()) {
            // With cores {a, b} before and {b, c} after, only index 1 is returned.
            arrived.push_back(static_cast<int>(i));
        }
    }
    return arrived;
}

} // namespace station
