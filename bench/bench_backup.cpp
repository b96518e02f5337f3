// SPDX-License-Identifier: MIT
// A full backup (info, serial number, four settings blocks) of the simulated station with
// welkor-zidav-ctl on the real clock: exchanges that end once the whole reply is in, against the
// window's fixed 600 ms per exchange (--fixed-wait).

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "ctl/CtlTool.h"
#include "link/Clock.h"
#include "sim/SimStation.h"

namespace {

void RunBackup(benchmark::State& State, bool FixedWait) {
    wlink::SetProgramClock(nullptr); // the system clock: real pauses
    wlink::TSystemClock clock;
    sim::TSimBus bus(clock);
    bus.AddStation(L"WZ-BENCH");
    // A folder of its own: a fixed name in the shared temporary folder could be another user's
    // file, or a link placed there.
    const QTemporaryDir dir;
    if (!dir.isValid()) {
        State.SkipWithError("no temporary folder");
        return;
    }
    const std::string file = dir.filePath(QStringLiteral("backup.json")).toStdString();
    std::vector<std::string> args = {"backup", file};
    if (FixedWait) {
        args.insert(args.begin(), "--fixed-wait");
    }
    for (auto _ : State) {
        std::ostringstream out;
        std::ostringstream err;
        ctl::TCtlEnv env;
        env.Out = &out;
        env.Err = &err;
        env.Controller = &bus;
        const auto start = std::chrono::steady_clock::now();
        const int code = ctl::RunCtl(args, env);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (code != 0) {
            State.SkipWithError(("backup failed: " + err.str()).c_str());
            break;
        }
        State.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
}

void BM_BackupEarlyEnd(benchmark::State& State) {
    RunBackup(State, false);
}

void BM_BackupFixedWait(benchmark::State& State) {
    RunBackup(State, true);
}

} // namespace

BENCHMARK(BM_BackupEarlyEnd)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupFixedWait)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
