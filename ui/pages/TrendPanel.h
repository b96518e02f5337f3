// SPDX-License-Identifier: MIT
#pragma once
// The history of the live values, under the values grid: the trend chart with its quantity and
// period choice, and the recording of every poll to a CSV file. It keeps the polls of this
// session. GUI thread only.

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "ui/TrendHistory.h"
#include "ui/pages/ValuesPage.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace ui {
class TCsvRecorder;
class TTrendChart;
} // namespace ui

namespace support {
class TfDebug;
} // namespace support

namespace ui::pages {

class TTrendPanel : public QObject {
    Q_OBJECT

public:
    // Builds its controls in Panel (pnl5 of the values page).
    explicit TTrendPanel(QFrame* Panel);
    ~TTrendPanel();

    // Takes the poll that just ended, as its values show, into the chart's history and the
    // recording.
    void AfterPoll(const TValues& Values);
    // Shows the value place (channel 0..2, slot 0..2) in the chart.
    void ShowTrendOf(int Channel, int Slot);
    void RecordClick(); // starts recording after asking for a file, or stops it
    // Starts recording to FileName; false with the reason shown when it cannot be opened.
    bool StartRecording(const QString& FileName);
    void StopRecording();
    bool Recording() const { return FRecorder != nullptr; }
    // The polls of this session.
    const TTrendHistory& History() const { return FHistory; }
    // The station's serial number as the last S/N read gave it; empty when unknown. Recorded
    // rows name it.
    void SetStationSerial(const QString& Serial) { FStationSerial = Serial; }
    // Where a recording's failure is noted besides the state label; none when null.
    void SetDebugWindow(support::TfDebug* Debug) { FDebug = Debug; }

    // The panel's texts in the language in force; a recording's error stays as it was written.
    void Retranslate();

signals:
    // Recording started (On) or stopped, by the user or because the file failed.
    void RecordingChanged(bool On);

private:
    // --- Controls, named as their objectName ---
    TTrendChart* trendChart;  // the chart
    QComboBox* trendQuantity; // picks the value place shown
    QComboBox* trendPeriod;   // 10 minutes, 1 hour, 24 hours
    QPushButton* btnRecord;   // "Record…" / "Stop recording"
    QLabel* lblRecord;        // recording state: file name, rows written, or the error

    void FillTrendQuantities();
    // The item the quantity list shows, whole in its tooltip and its accessible description
    // while the closed list cuts it; neither when it is seen whole. Said when the list is filled
    // anew, shows another item, or speaks another language.
    void SayCutQuantity();
    // Recording to Recorder's file, or not (nullptr): the window is told, the button says it.
    void SetRecorder(std::unique_ptr<TCsvRecorder> Recorder);
    void ShowRecordState();
    void RecordPoll(const TValues& Values, std::int64_t TimeMs); // the rows of the poll
    // A recording that did not start or stopped: Message in the state label (red), and with the
    // file's name in a message of its own.
    void ShowRecordProblem(const QString& Message, const QString& FileName, const QString& Why);

    QFrame* pnl5;
    TTrendHistory FHistory;
    QString FStationSerial;
    std::array<QString, TTrendHistory::kPlaces> FTrendUnits; // latest unit of each value place
    std::unique_ptr<TCsvRecorder> FRecorder;                 // while recording
    support::TfDebug* FDebug = nullptr;
};

} // namespace ui::pages
