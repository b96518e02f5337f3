// SPDX-License-Identifier: MIT
#pragma once
// Runs welkor-zidav-ctl in-process against a simulated bus on the manual clock, capturing what it
// prints and what the station received.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ctl/CtlTool.h"
#include "link/Clock.h"
#include "sim/SimStation.h"

namespace ctltest {

struct TRun {
    int Code = -1;
    std::string Out;
    std::string Err;
    // The output as one JSON object (the first line when there are several).
    QJsonObject Json() const {
        const std::string first = Out.substr(0, Out.find('\n'));
        return QJsonDocument::fromJson(QByteArray::fromStdString(first)).object();
    }
    // The output as JSON lines (values --watch --json), one object per line.
    std::vector<QJsonObject> JsonLines() const {
        std::vector<QJsonObject> lines;
        std::istringstream in(Out);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
        }
        return lines;
    }
};

class CtlTest : public testing::Test {
protected:
    wlink::TManualClock Clock;
    std::unique_ptr<sim::TSimBus> Bus = std::make_unique<sim::TSimBus>(Clock);
    sim::TSimStation* Station = nullptr;
    platform::TJvHidDeviceController* Controller = nullptr; // the bus unless a test sets another
    std::vector<std::string> RuleDirs = {"/nonexistent-rules"};
    std::string InstallPrefix = "/nonexistent-prefix";

    void SetUp() override {
        wlink::SetProgramClock(&Clock);
        Bus->AddDevice(L"Logitech", L"USB Keyboard", L"", 0x046D, 0xC31C); // sim:/hidraw0
        Station = &Bus->AddStation(L"WZ-0001");                            // sim:/hidraw1
        Controller = Bus.get();
    }
    void TearDown() override {
        Bus.reset();
        wlink::SetProgramClock(nullptr);
    }

    TRun Run(const std::vector<std::string>& Args) {
        std::ostringstream out;
        std::ostringstream err;
        ctl::TCtlEnv env;
        env.Out = &out;
        env.Err = &err;
        env.Controller = Controller;
        env.RuleDirs = RuleDirs;
        env.InstallPrefix = InstallPrefix;
        TRun run;
        run.Code = ctl::RunCtl(Args, env);
        run.Out = out.str();
        run.Err = err.str();
        return run;
    }
};

// Instruction codes of the requests the station received, in order.
inline std::vector<int> Insts(const sim::TSimStation& S) {
    std::vector<int> insts;
    for (const auto& r : S.DecodedRequests()) {
        insts.push_back(r.INST_ACK);
    }
    return insts;
}
// Requests that write a settings block (0xE7, 0x31).
inline int Writes(const sim::TSimStation& S) {
    int n = 0;
    for (const int inst : Insts(S)) {
        n += inst == 0xE7 || inst == 0x31 ? 1 : 0;
    }
    return n;
}

inline std::string Name(const std::string& Block) {
    std::string name = Block.substr(7, 16);
    while (!name.empty() && name.back() == '\0') {
        name.pop_back();
    }
    return name;
}

} // namespace ctltest
