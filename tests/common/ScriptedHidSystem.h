// SPDX-License-Identifier: MIT
#pragma once
// A machine with one station node, /dev/hidraw-test9 (serial WZ-0042), whose open fails with a
// chosen errno: what the hidapi controller meets when the user may not open the node (EACCES) or
// another program holds its lock (EWOULDBLOCK).

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/HidapiController.h"

namespace testsupport {

class TScriptedHidSystem final : public platform::HidSystem {
public:
    explicit TScriptedHidSystem(int OpenErrno) : FErrno(OpenErrno) {}
    std::vector<platform::HidEntry> enumerate() override {
        return {{"/dev/hidraw-test9", 0x16D0, 0x0E57, L"Korvant s.r.o.", L"Welkor Zidav RS",
                 L"WZ-0042"}};
    }
    platform::HidOpenResult open(const std::string&) override {
        return {nullptr, FErrno, std::strerror(FErrno)};
    }
    std::optional<platform::ReportLayout> reportLayout(const std::string&) override {
        return std::nullopt;
    }

private:
    int FErrno;
};

} // namespace testsupport
