// SPDX-License-Identifier: MIT
// One whole exchange (the info request) against the simulated station on the real clock, with the
// real six 100 ms pauses. The time beyond the fixed 600 ms wait is what the link itself costs:
// draining, encoding, writing, reading and decoding, plus the pauses' own oversleep.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "link/Clock.h"
#include "link/uHidDevice.h"
#include "link/uWelkorCommands.h"
#include "sim/SimStation.h"

namespace {

constexpr std::chrono::milliseconds kFixedWait{600};

void BM_ExchangeReadInfo(benchmark::State& State) {
    wlink::SetProgramClock(nullptr); // the system clock: real pauses
    wlink::TSystemClock clock;
    sim::TSimStation station(clock, L"WZ-BENCH", "/sim/bench");
    auto device = std::make_shared<wlink::THidDevice>();
    device->SetCore(&station);

    double overheadMs = 0;
    double worstMs = 0;
    for (auto _ : State) {
        std::string info;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = wlink::WelkorReadInfo(device, info);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (!ok || info.empty()) {
            State.SkipWithError("the simulated station gave no info");
            break;
        }
        const double over = std::chrono::duration<double, std::milli>(elapsed - kFixedWait).count();
        overheadMs += over;
        worstMs = std::max(worstMs, over);
        State.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    if (State.iterations() > 0) {
        State.counters["overhead_ms"] = overheadMs / static_cast<double>(State.iterations());
        State.counters["overhead_worst_ms"] = worstMs;
    }
    device->SetCore(nullptr);
}

} // namespace

BENCHMARK(BM_ExchangeReadInfo)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
