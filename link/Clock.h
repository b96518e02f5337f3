// SPDX-License-Identifier: MIT
#pragma once
// The injectable clock: every pause and every reading of the time in the program goes through it,
// so that tests can run the product's real waits (600 ms exchanges, 6 s detection) in simulated
// time. Plain C++; user-interface thread only.

#include <chrono>

namespace wlink {

class TClock {
public:
    using time_point = std::chrono::system_clock::time_point;
    using duration = std::chrono::milliseconds;

    virtual ~TClock() = default;
    virtual time_point Now() const = 0;
    // Blocks the caller for D (a real clock) or advances the time by D (a simulated one).
    virtual void SleepFor(duration D) = 0;
};

// Wall clock and real sleeping.
class TSystemClock final : public TClock {
public:
    time_point Now() const override;
    void SleepFor(duration D) override;
};

// Simulated time: starts at a fixed moment, advances only when slept or told to.
class TManualClock final : public TClock {
public:
    TManualClock();
    time_point Now() const override { return FNow; }
    void SleepFor(duration D) override { FNow += D; }
    void Advance(duration D) { FNow += D; }

private:
    time_point FNow;
};

// The clock the program uses; the system clock unless a test or the simulator sets another.
TClock& ProgramClock();
void SetProgramClock(TClock* Clock); // nullptr restores the system clock

} // namespace wlink
