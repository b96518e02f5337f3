// SPDX-License-Identifier: MIT
#include "ui/TrendChart.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "link/Clock.h"

namespace ui {

namespace {

// Margins around the plot: the value labels on the left, the caption above, the times below.
constexpr int kLeft = 46;
constexpr int kRight = 8;
constexpr int kTop = 16;
constexpr int kBottom = 14;

// Time-axis ticks per period: every 2 minutes, 10 minutes, 4 hours.
constexpr std::array<std::int64_t, 3> kTickMs = {2 * 60 * 1000LL, 10 * 60 * 1000LL,
                                                 4 * 60 * 60 * 1000LL};

const QColor kLine(0, 90, 170);
const QColor kGrid(220, 220, 205);
const QColor kPlotBackground(252, 252, 245);

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(wlink::ProgramClock().Now().time_since_epoch()).count();
}

} // namespace

TTrendChart::TTrendChart(const TTrendHistory& History, QWidget* Parent)
    : QWidget(Parent), FHistory(History) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus); // reachable from the keyboard, so a screen reader reads it
}

void TTrendChart::SetSeries(int Place, std::uint8_t Typ, const QString& Title,
                            const QString& Unit) {
    FPlace = Place;
    FTyp = Typ;
    FTitle = Title;
    FUnit = Unit;
    Refresh();
}

void TTrendChart::SetPeriod(int Period) {
    FPeriod = std::clamp(Period, 0, static_cast<int>(kPeriodMs.size()) - 1);
    Refresh();
}

void TTrendChart::SetTexts(const TTrendTexts& Texts) {
    FTexts = Texts;
    Refresh();
}

void TTrendChart::Refresh() {
    FToMs = NowMs();
    FFromMs = FToMs - kPeriodMs[static_cast<std::size_t>(FPeriod)];
    FPoints = FPlace >= 0 ? FHistory.Series(FPlace, FTyp, FFromMs) : decltype(FPoints){};
    FRange = TTrendHistory::RangeOf(FPoints);
    Describe();
    update();
}

std::vector<std::pair<std::size_t, std::size_t>>
TTrendChart::Pieces(const std::vector<TTrendHistory::TPoint>& Points) {
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    bool open = false;
    for (std::size_t i = 0; i < Points.size(); ++i) {
        if (std::isnan(Points[i].Value)) {
            open = false;
            continue;
        }
        if (open && Points[i].TimeMs - Points[pieces.back().second].TimeMs <= kMaxStepMs) {
            pieces.back().second = i;
        } else {
            pieces.emplace_back(i, i);
            open = true;
        }
    }
    return pieces;
}

QString TTrendChart::Number(float Value, int Decimals) {
    return QString::number(static_cast<double>(Value), 'f', std::clamp(Decimals, 0, 9));
}

QString TTrendChart::Caption() const {
    QString caption = FTitle;
    if (!FUnit.isEmpty()) {
        caption += QStringLiteral(" [%1]").arg(FUnit);
    }
    if (!FRange) {
        return caption.isEmpty() ? FTexts.NoValues
                                 : caption + QStringLiteral("   ") + FTexts.NoValues;
    }
    const int decimals = FRange->Decimals;
    return caption + QStringLiteral("   %1 %2   %3 %4   %5 %6")
                         .arg(FTexts.Minimum, Number(FRange->Min, decimals), FTexts.Maximum,
                              Number(FRange->Max, decimals), FTexts.Last,
                              Number(FRange->Last, decimals));
}

void TTrendChart::Describe() {
    setAccessibleName(FTexts.Name);
    const QString period = FTexts.Periods[static_cast<std::size_t>(FPeriod)];
    // No quantity chosen yet: no title before the period.
    QString description =
        (FTitle.isEmpty() ? period : FTitle + QStringLiteral(", ") + period) + QStringLiteral(": ");
    if (!FRange) {
        description += FTexts.NoValues;
    } else {
        const QString unit = FUnit.isEmpty() ? QString() : QStringLiteral(" ") + FUnit;
        const int decimals = FRange->Decimals;
        description +=
            QStringLiteral("%1 %2%3, %4 %5%3, %6 %7%3")
                .arg(FTexts.Last, Number(FRange->Last, decimals), unit, FTexts.Minimum,
                     Number(FRange->Min, decimals), FTexts.Maximum, Number(FRange->Max, decimals));
    }
    setAccessibleDescription(description);
    setToolTip(description);
}

void TTrendChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QFontMetrics fm = p.fontMetrics();
    p.setPen(palette().windowText().color());
    p.drawText(QRect(4, 0, width() - 8, kTop), Qt::AlignLeft | Qt::AlignVCenter, Caption());

    const QRect plot(kLeft, kTop, width() - kLeft - kRight, height() - kTop - kBottom);
    if (plot.width() < 10 || plot.height() < 10) {
        return;
    }
    p.fillRect(plot, kPlotBackground);

    // Value range with a little room above and below; a flat line sits in the middle.
    double lo = FRange ? FRange->Min : 0.0;
    double hi = FRange ? FRange->Max : 1.0;
    if (hi - lo < 1e-6) {
        lo -= 1.0;
        hi += 1.0;
    }
    const double pad = (hi - lo) * 0.08;
    lo -= pad;
    hi += pad;
    const double span = static_cast<double>(FToMs - FFromMs);
    const auto xOf = [&](std::int64_t T) {
        return plot.left() + static_cast<double>(T - FFromMs) / span * plot.width();
    };
    const auto yOf = [&](double V) { return plot.bottom() - (V - lo) / (hi - lo) * plot.height(); };

    // Time axis: grid lines and local times at whole ticks.
    const std::int64_t tick = kTickMs[static_cast<std::size_t>(FPeriod)];
    const std::int64_t offsetMs =
        static_cast<std::int64_t>(QDateTime::fromMSecsSinceEpoch(FToMs).offsetFromUtc()) * 1000;
    for (std::int64_t t = ((FFromMs + offsetMs) / tick + 1) * tick - offsetMs; t <= FToMs;
         t += tick) {
        const int x = static_cast<int>(std::lround(xOf(t)));
        p.setPen(kGrid);
        p.drawLine(x, plot.top(), x, plot.bottom());
        p.setPen(palette().windowText().color());
        const QString label = QDateTime::fromMSecsSinceEpoch(t).toString(QStringLiteral("HH:mm"));
        const int w = fm.horizontalAdvance(label);
        p.drawText(std::clamp(x - w / 2, plot.left(), width() - w - 1), height() - fm.descent() - 1,
                   label);
    }
    // Value axis: the bottom and top of the range.
    p.setPen(palette().windowText().color());
    if (FRange) {
        const QRect labels(0, plot.top(), kLeft - 4, plot.height());
        p.drawText(labels, Qt::AlignRight | Qt::AlignTop,
                   Number(static_cast<float>(hi - pad), FRange->Decimals));
        p.drawText(labels, Qt::AlignRight | Qt::AlignBottom,
                   Number(static_cast<float>(lo + pad), FRange->Decimals));
    }
    p.setPen(kGrid);
    p.drawRect(plot.adjusted(0, 0, -1, -1));

    // The line, broken at every gap and wherever no poll was made (station away, values page not
    // shown); a point between two gaps shows as a dot.
    p.setClipRect(plot);
    p.setRenderHint(QPainter::Antialiasing,
                    FPoints.size() < static_cast<std::size_t>(plot.width()));
    p.setPen(QPen(kLine, 1.5));
    // Where many polls fall on one pixel column (24 hours on a few hundred pixels), the column's
    // first, lowest, highest and last points draw the same line as all of them: the path stays
    // a few points per column, and so do the time and memory to stroke it.
    QPainterPath path;
    for (const auto& [first, last] : Pieces(FPoints)) {
        const QPointF start(xOf(FPoints[first].TimeMs), yOf(FPoints[first].Value));
        path.moveTo(start);
        path.lineTo(start + QPointF(0.5, 0));
        std::size_t i = first + 1;
        while (i <= last) {
            const double column = std::floor(xOf(FPoints[i].TimeMs));
            std::size_t end = i; // the column's last point
            std::size_t low = i;
            std::size_t high = i;
            while (end + 1 <= last && std::floor(xOf(FPoints[end + 1].TimeMs)) == column) {
                ++end;
                low = FPoints[end].Value < FPoints[low].Value ? end : low;
                high = FPoints[end].Value > FPoints[high].Value ? end : high;
            }
            std::size_t drawn = last + 1; // none yet
            for (const std::size_t k : {i, std::min(low, high), std::max(low, high), end}) {
                if (k != drawn) {
                    path.lineTo(xOf(FPoints[k].TimeMs), yOf(FPoints[k].Value));
                    drawn = k;
                }
            }
            i = end + 1;
        }
    }
    p.drawPath(path);
}

} // namespace ui
