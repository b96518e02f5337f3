// SPDX-License-Identifier: MIT
#pragma once
// The history behind the trend chart: every poll of this session for the nine value places
// (three channels, three slots each), bounded to 24 hours of 5-second polls. A place that gave no
// good number at a poll (failed exchange, value flagged by the station, text that is no number)
// holds a gap at that time, so the chart never bridges a missing stretch. No widgets.

#include <QString>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace ui {

class TTrendHistory {
public:
    static constexpr int kPlaces = 9;                       // channel * 3 + slot
    static constexpr std::size_t kCapacity = 24 * 3600 / 5; // 24 h of 5-second polls
    static constexpr float kGap = std::numeric_limits<float>::quiet_NaN();

    // One place at one poll, as the poll gave it.
    struct TSample {
        std::uint8_t Typ = 0;      // quantity 1..7; 0 = no value
        std::uint8_t Decimals = 0; // digits the station sent after the decimal separator
        float Value = kGap;        // NaN: a gap
    };
    using TPoll = std::array<TSample, kPlaces>;

    // Appends one poll at TimeMs (milliseconds since the epoch, not earlier than the last poll);
    // the oldest poll goes when 24 hours' worth are held.
    void Add(std::int64_t TimeMs, const TPoll& Poll);
    void Clear();
    std::size_t Size() const { return FCount; }

    // One point of a series: time, and value (NaN for a gap).
    struct TPoint {
        std::int64_t TimeMs;
        float Value;
        std::uint8_t Decimals = 0; // as the station sent the value
    };
    // The points of Place from FromMs on, oldest first. Polls in which the place held another
    // quantity than Typ count as gaps.
    std::vector<TPoint> Series(int Place, std::uint8_t Typ, std::int64_t FromMs) const;

    // Minimum, maximum and last value of those points; nullopt when they are all gaps. Decimals:
    // the most the station sent for any of them, to show all three alike.
    struct TRange {
        float Min;
        float Max;
        float Last;
        std::int64_t LastMs;
        int Decimals = 0;
    };
    static std::optional<TRange> RangeOf(const std::vector<TPoint>& Points);

    // The quantity the place held at the last poll that gave it one (0: never).
    std::uint8_t LastTyp(int Place) const;

private:
    struct TRow {
        std::int64_t TimeMs;
        TPoll Poll;
    };
    const TRow& At(std::size_t I) const; // I-th oldest row
    std::vector<TRow> FRows;             // a ring once it holds kCapacity rows
    std::size_t FHead = 0;               // index of the oldest row
    std::size_t FCount = 0;
};

} // namespace ui
