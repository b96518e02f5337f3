// SPDX-License-Identifier: MIT
#include "link/Clock.h"

#include <thread>

namespace wlink {

TClock::time_point TSystemClock::Now() const {
    return std::chrono::system_clock::now();
}

void TSystemClock::SleepFor(duration D) {
    std::this_thread::sleep_for(D);
}

// 2026-01-01 00:00:00 UTC: a fixed, ordinary moment so that simulated runs are repeatable.
TManualClock::TManualClock() : FNow(std::chrono::sys_days{std::chrono::year{2026} / 1 / 1}) {}

namespace {
TSystemClock systemClock;
TClock* programClock = &systemClock;
} // namespace

TClock& ProgramClock() {
    return *programClock;
}

void SetProgramClock(TClock* Clock) {
    programClock = Clock != nullptr ? Clock : &systemClock;
}

} // namespace wlink
