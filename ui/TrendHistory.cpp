// SPDX-License-Identifier: MIT
#include "ui/TrendHistory.h"

#include <algorithm>

namespace ui {

void TTrendHistory::Add(std::int64_t TimeMs, const TPoll& Poll) {
    if (FCount < kCapacity) {
        // Room for the whole day at once: growing by doubling would hold up to three times the
        // rows while it copies, and the pages not yet written take no memory.
        FRows.reserve(kCapacity);
        FRows.push_back({TimeMs, Poll});
        ++FCount;
        return;
    }
    // Full: the newest row takes the place of the oldest.
    FRows[FHead] = {TimeMs, Poll};
    FHead = (FHead + 1) % kCapacity;
}

void TTrendHistory::Clear() {
    FRows.clear();
    FRows.shrink_to_fit();
    FHead = 0;
    FCount = 0;
}

const TTrendHistory::TRow& TTrendHistory::At(std::size_t I) const {
    return FRows[(FHead + I) % FRows.size()];
}

std::vector<TTrendHistory::TPoint> TTrendHistory::Series(int Place, std::uint8_t Typ,
                                                         std::int64_t FromMs) const {
    std::vector<TPoint> points;
    if (Place < 0 || Place >= kPlaces || FCount == 0) {
        return points;
    }
    // Rows are in time order: find the first one in the period by bisection.
    std::size_t lo = 0;
    std::size_t hi = FCount;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (At(mid).TimeMs < FromMs) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    points.reserve(FCount - lo);
    for (std::size_t i = lo; i < FCount; ++i) {
        const TRow& row = At(i);
        const TSample& s = row.Poll[static_cast<std::size_t>(Place)];
        points.push_back({row.TimeMs, s.Typ == Typ ? s.Value : kGap, s.Decimals});
    }
    return points;
}

std::optional<TTrendHistory::TRange> TTrendHistory::RangeOf(const std::vector<TPoint>& Points) {
    std::optional<TRange> range;
    for (const TPoint& p : Points) {
        if (std::isnan(p.Value)) {
            continue;
        }
        if (!range) {
            range = TRange{p.Value, p.Value, p.Value, p.TimeMs, p.Decimals};
            continue;
        }
        range->Min = std::min(range->Min, p.Value);
        range->Max = std::max(range->Max, p.Value);
        range->Last = p.Value;
        range->LastMs = p.TimeMs;
        range->Decimals = std::max<int>(range->Decimals, p.Decimals);
    }
    return range;
}

std::uint8_t TTrendHistory::LastTyp(int Place) const {
    if (Place < 0 || Place >= kPlaces) {
        return 0;
    }
    for (std::size_t i = FCount; i-- > 0;) {
        const std::uint8_t typ = At(i).Poll[static_cast<std::size_t>(Place)].Typ;
        if (typ != 0) {
            return typ;
        }
    }
    return 0;
}

} // namespace ui
