// SPDX-License-Identifier: MIT
#pragma once
// The station layer against the simulated station, on the manual clock, without any widget.

#include <gtest/gtest.h>

#include <memory>

#include "link/Clock.h"
#include "link/uD7toD10.h"
#include "link/uWelkorCommands.h"
#include "sim/SimStation.h"

namespace stationtest {

class StationRig : public testing::Test {
public:
    wlink::TManualClock Clock;
    std::unique_ptr<sim::TSimBus> Bus = std::make_unique<sim::TSimBus>(Clock);
    sim::TSimStation* Station = nullptr;
    wlink::TDevicePtr Device = std::make_shared<wlink::THidDevice>();

    void SetUp() override {
        wlink::SetProgramClock(&Clock);
        wlink::SetAnsiCodePage(1252);
        Station = &Bus->AddStation(L"WZ-0001");
        Device->SetCore(Station);
    }
    void TearDown() override {
        Device.reset();
        Bus.reset();
        wlink::SetAnsiCodePage(0);
        wlink::SetProgramClock(nullptr);
    }
    // The station keeps what it is sent for block Id no longer: writes are acknowledged and
    // dropped.
    void DropWritesOf(int Inst) {
        Station->ReplyOverride =
            [Inst](const wlink::TQueltoFormat97& R) -> std::optional<sim::TSimStation::TReply> {
            if (R.INST_ACK == Inst) {
                return sim::TSimStation::TReply{0, ""};
            }
            return std::nullopt;
        };
    }
};

} // namespace stationtest
