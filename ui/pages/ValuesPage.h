// SPDX-License-Identifier: MIT
#pragma once
// The values page of the window: the values grid, the poll progress and the measurement poll of
// the three channels with its rhythm. A poll holds the station from its first exchange to its
// last; timer ticks do not queue behind other exchanges: a poll that cannot start stays due and
// starts at the first tick after the station is idle. GUI thread only.

#include <QObject>
#include <QString>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "link/Clock.h"
#include "ui/TDrawGrid.h"

class QFrame;
class QPainter;
class QProgressBar;
class QRect;
class QTabWidget;
class QTimer;
class QWidget;

namespace ui {
class TImageList;
} // namespace ui

namespace station {
class TStationSession;
}

namespace ui::pages {

class TPageContext;

// One measured value of a channel.
struct TValRec {
    std::uint8_t Typ = 0;       // quantity 1..7 (temperature .. wind speed); 0 = no value
    std::uint8_t Status = 0xFF; // bit 7 set: show the text; exactly 0x80: normal (black)
    QString ValASCII;           // the station's 10 characters, spaces kept
    QString Unita;              // unit, leading spaces removed
};

constexpr int kChannels = 3; // channels A, B, C
constexpr int kSlots = 3;    // values a channel sends per poll
using TValues = std::array<std::array<TValRec, kChannels>, kSlots>; // [slot][channel]

// The value Slot (0..2) of Channel (0..2) holds.
inline const TValRec& ValueAt(const TValues& Values, int Slot, int Channel) {
    return Values[static_cast<std::size_t>(Slot)][static_cast<std::size_t>(Channel)];
}

// The name of quantity Typ (1..7) in the language in force; empty for another Typ.
QString QuantityName(int Typ);

class TValuesPage : public QObject {
    Q_OBJECT

public:
    using TTime = wlink::TClock::time_point;

    // Builds the page and adds it to Tabs, after the settings pages whose captions label the
    // grid's rows; Tabs owns it. Icons: the quantity icons, indexed by Typ (the window keeps
    // them).
    TValuesPage(station::TStationSession& Session, TPageContext& Context, QTabWidget* Tabs,
                const TImageList* Icons);

    // This page is the tab in front.
    bool Shown() const;
    // Where the trend chart and the recording go, below the grid (pnl5).
    QFrame* TrendArea() const { return pnl5; }

    // --- The poll ---
    void tmr1Timer();      // polls when a poll is due and the station is idle
    void BtnMeasureFunc(); // one poll of the three channels
    // The next poll is due Delay from now (zero: the next tick polls).
    void ArmPoll(std::chrono::milliseconds Delay);
    void StopPolling(); // no poll is due until one is armed again
    // When the next poll is due; none when polling is stopped.
    const std::optional<TTime>& NextPoll() const { return FNextPoll; }
    // The tab shown changed: on this page with a station the next tick polls; on another page
    // polls stop unless they are being recorded.
    void PageChanged();

    // --- The values ---
    void FormCreate(); // all nine values back to their reset state
    // The reset values shown: the station went.
    void ShowReset();
    const TValues& Values() const { return MeVal; }

    // --- The grid ---
    void DG1DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& Rect);
    void DG1MouseMove(int X, int Y);
    // What a screen reader says for a cell of the values grid.
    QString DG1CellText(int ACol, int ARow) const;
    // Tooltip state: the icon zone the pointer is in, the zone it was in before, and whether the
    // next move inside the zone shows the quantity's name.
    const QString& HintText1() const { return DG1HintText1; }
    const QString& HintText2() const { return DG1HintText2; }
    bool HintAnyChange() const { return DG1AnyChange; }

    // The page's texts in the language in force (its tab's caption is the window's).
    void Retranslate();

    // Polls are being recorded: they go on off this page. Off until told.
    void SetRecording(bool On) { FRecording = On; }
    // The grid's cells are announced anew to screen readers (in the language in force).
    void AnnounceGrid();

signals:
    // A poll ended, whatever its outcome. Answered: some channel answered at all; AnyValues: some
    // channel's values were taken. Values() holds what it took.
    void PollEnded(bool Answered, bool AnyValues);
    // The user clicked the value cell of Channel (0..2), Slot (0..2).
    void ValueClicked(int Channel, int Slot);

private:
    // --- Controls, named as the window definition names them (also their objectName) ---
    QWidget* ts5;      // "Actual values"
    TDrawGrid* DG1;    // values grid
    QFrame* pnl5;      // below the grid: the trend chart and the recording
    QProgressBar* pb1; // poll progress 0..3
    QTimer* tmr1;      // 300 ms poll rhythm

    station::TStationSession& FSession;
    TPageContext& FContext;
    QTabWidget* FTabs;
    const TImageList* FIcons;
    bool FRecording = false;
    std::optional<TTime> FNextPoll; // the next poll is due after this moment
    TValues MeVal;
    bool DG1AnyChange = false;
    QString DG1HintText1;
    QString DG1HintText2;
};

} // namespace ui::pages
