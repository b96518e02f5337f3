// SPDX-License-Identifier: MIT
#include "link/LinkSession.h"

#include "link/uHidDevice.h"

namespace wlink {

std::shared_ptr<THidDevice> TLinkSession::MakeDevice(platform::TJvHidDevice* Core) {
    auto device = std::make_shared<THidDevice>(shared_from_this());
    device->SetCore(Core);
    return device;
}

void TLinkSession::SetBusy(const platform::TJvHidDevice* Core, bool Busy) {
    if (Core == nullptr) {
        return;
    }
    if (Busy) {
        FBusy.insert(Core);
    } else {
        FBusy.erase(Core);
    }
}

void TLinkSession::Attach(const platform::TJvHidDevice* Core) {
    if (Core != nullptr) {
        ++FAttached[Core];
    }
}

void TLinkSession::Detach(const platform::TJvHidDevice* Core) {
    const auto found = FAttached.find(Core);
    if (found == FAttached.end()) {
        return;
    }
    if (--found->second <= 0) {
        FAttached.erase(found);
        ForgetLateAnswer(Core);
    }
}

const TLateAnswer* TLinkSession::LateAnswer(const platform::TJvHidDevice* Core) const {
    const auto found = FLateAnswers.find(Core);
    return found != FLateAnswers.end() ? &found->second : nullptr;
}

} // namespace wlink
