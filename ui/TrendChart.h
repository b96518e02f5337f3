// SPDX-License-Identifier: MIT
#pragma once
// The trend chart under the values grid: one quantity of the session's history over the last
// 10 minutes, hour or 24 hours, with a time axis, its unit, and the minimum, maximum and last
// value of the period shown. Drawn with QPainter. Gaps in the history stay gaps in the line.
// GUI thread only.

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "ui/TrendHistory.h"

namespace ui {

// The chart's own words in the language in force.
struct TTrendTexts {
    QString Name;                   // accessible name of the chart
    QString Minimum;                // "min"
    QString Maximum;                // "max"
    QString Last;                   // "last"
    QString NoValues;               // shown while the period holds no value
    std::array<QString, 3> Periods; // "last 10 minutes", ...
};

class TTrendChart : public QWidget {
public:
    explicit TTrendChart(const TTrendHistory& History, QWidget* Parent = nullptr);

    static constexpr std::array<std::int64_t, 3> kPeriodMs = {10 * 60 * 1000LL, 60 * 60 * 1000LL,
                                                              24 * 60 * 60 * 1000LL};

    // Two values further apart than this are not joined: polls come every 5 s, so a longer
    // stretch without one means the station was away or nobody polled.
    static constexpr std::int64_t kMaxStepMs = 12000;
    // Index ranges [first, last] of the values the line joins, oldest first.
    static std::vector<std::pair<std::size_t, std::size_t>>
    Pieces(const std::vector<TTrendHistory::TPoint>& Points);

    // The series shown: a place of the history (channel * 3 + slot), its quantity, and the words
    // that name it.
    void SetSeries(int Place, std::uint8_t Typ, const QString& Title, const QString& Unit);
    void SetPeriod(int Period); // 0: 10 minutes, 1: 1 hour, 2: 24 hours
    void SetTexts(const TTrendTexts& Texts);
    // Takes the points of the period ending now (the program clock) and repaints.
    void Refresh();

    int Place() const { return FPlace; }
    std::uint8_t Typ() const { return FTyp; }
    int Period() const { return FPeriod; }
    const std::vector<TTrendHistory::TPoint>& Points() const { return FPoints; }
    const std::optional<TTrendHistory::TRange>& Range() const { return FRange; }
    std::int64_t FromMs() const { return FFromMs; }
    std::int64_t ToMs() const { return FToMs; }
    // The line above the plot: title, unit, and min / max / last of the period.
    QString Caption() const;

    // A value as the chart writes it, with the decimals the station sent ("19.00", not "19").
    static QString Number(float Value, int Decimals);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    void Describe(); // accessible name and description

    const TTrendHistory& FHistory;
    int FPlace = -1;
    std::uint8_t FTyp = 0;
    QString FTitle;
    QString FUnit;
    int FPeriod = 0;
    TTrendTexts FTexts;
    std::vector<TTrendHistory::TPoint> FPoints;
    std::optional<TTrendHistory::TRange> FRange;
    std::int64_t FFromMs = 0;
    std::int64_t FToMs = 0;
};

} // namespace ui
