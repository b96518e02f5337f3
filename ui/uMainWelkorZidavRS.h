// SPDX-License-Identifier: MIT
#pragma once
// The main window of the configurator. Its methods are spread over files by subject:
//   uMainWelkorZidavRS.cpp  window structure, debug-window opener, device-change watch
//   StartupSequence.cpp     FormShow, Init, Refresh
//   Discovery.cpp           device list, station test, grid selection
//   Identity.cpp            info text and serial number
//   Languages.cpp           English and Czech texts
//   LiveValues.cpp          measurement polling and the values grid
//   History.cpp             trend chart and recording of the polls to a CSV file
// The settings pages (ui/pages/SettingsPages) and the File menu (ui/pages/SettingsFileMenu) are
// presenters of their own.
// What the station holds and the rules of talking to it are in station/; these files read the
// controls, call it, and show the result. GUI thread only. Every exchange with the station lets
// pending events run while it waits, so any handler below may run in the middle of another one's
// exchange.

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "link/TraceFile.h"
#include "link/uWelkorCommands.h"
#include "platform/HidPlatform.h"
#include "station/DeviceSelection.h"
#include "station/SettingsBlocks.h"
#include "station/StationIo.h"
#include "station/StationSession.h"
#include "ui/TClickPanel.h"
#include "ui/TDrawGrid.h"
#include "ui/TImageList.h"
#include "ui/TStringGrid.h"
#include "ui/TrendHistory.h"
#include "ui/pages/PageContext.h"
#include "ui/pages/SettingsFileMenu.h"
#include "ui/pages/SettingsPages.h"

class QComboBox;
class TCsvRecorder;
class TTrendChart;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class QWidget;

// One measured value of a channel.
struct TValRec {
    std::uint8_t Typ = 0;       // quantity 1..7 (temperature .. wind speed); 0 = no value
    std::uint8_t Status = 0xFF; // bit 7 set: show the text; exactly 0x80: normal (black)
    QString ValASCII;           // the station's 10 characters, spaces kept
    QString Unita;              // unit, leading spaces removed
};

// Where the window's stations come from: the real devices, the built-in simulated station, or a
// station replayed from a saved trace. The title says so unless they are the real devices.
enum class TStationSource { Devices, Simulated, Replay };

// Creates the HID controller when Init runs; may throw (reported as "e1:").
using TControllerFactory = std::function<std::unique_ptr<platform::TJvHidDeviceController>()>;

class TWelkorZidavRS : public QMainWindow {
public:
    explicit TWelkorZidavRS(TControllerFactory ControllerFactory, QWidget* Parent = nullptr);
    ~TWelkorZidavRS() override;

    // --- Program start and window (main window) ---
    void FormCreate();  // puts MeVal in its reset state
    void pnl4MouseUp(); // shows the debug window beside this one

    // --- Start-up ---
    void FormShow(); // puts the version into the title
    // The stations are simulated, or replayed from the trace ReplayFile: the title says which.
    void SetStationSource(TStationSource Source, const QString& ReplayFile = QString());
    void Init(); // controller, English texts, scan, identity, settings of the tab in front
    void btnScanClick();

    // --- Device discovery and selection ---
    // The device list was rebuilt on a device change; Before: the devices listed until then.
    void HidCtlDeviceChange(const std::vector<const platform::TJvHidDevice*>& Before);
    bool WelHidTestFunc(int I);   // station test on list entry I
    bool SelWelHidTest(int ARow); // station test on grid row ARow, with status
    bool BtnScanFunc();           // enumerate, fill the grid, select the station
    void SG1SelectCell(int ACol, int ARow, bool& CanSelect);
    void SG1MouseUp();
    // The device the user selected (grid row SRowNo), or null when it is absent.
    wlink::TDevicePtr SelectedDevice() const;
    // The selected station was unplugged: commands are refused with "not connected" until a scan
    // or the user selects a device again.
    bool SelectionGone() const;
    const TDeviceSelection& Selection() const { return FSession.Selection(); }
    // The conversation with the station: device list, chosen device, one exchange at a time,
    // the session trace.
    station::TStationSession& Session() { return FSession; }
    // What the pages share: status line, language, activity, whether a station is ready.
    ui::TPageContext& Context() { return FContext; }

    // --- Identity ---
    bool BtnInfoFunc();
    bool BtnSNFunc();
    void btnInfoClick();
    void btn3Click();

    // --- Settings editor: pages ts1..ts4 with Read and Write, and the File menu ---
    ui::TSettingsPages& Settings() { return *FSettings; }
    const ui::TSettingsPages& Settings() const { return *FSettings; }
    ui::TSettingsFileMenu& FileMenu() { return *FFileMenu; }

    // --- Live values ---
    void BtnMeasureFunc();
    // Shows in lbl5 a poll that got no values from any channel (red), and the station's state
    // again once a poll gets values. Answered: some channel answered at all.
    void ShowPollOutcome(bool Answered, bool AnyValues);
    void tmr1Timer();
    void pgc1Change();
    void DG1DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& Rect);
    void DG1MouseMove(int X, int Y);
    // What a screen reader says for a cell of the values grid.
    QString DG1CellText(int ACol, int ARow) const;
    // One exchange at a time on the station. A handler that talks to the station on the user's
    // behalf (Info, S/N, Refresh, the read after a tab change) hands its work to
    // RunWhenDeviceFree: it runs at once when the station is free, otherwise it is held back and
    // runs, in the order given, as soon as the waiting exchange or the running poll has ended.
    // Waiting in place is impossible: the exchange that holds the station sits below us on the
    // stack and can only finish once we return. Timer ticks do not queue: a poll that cannot
    // start stays due and starts at the first tick after the station is free.
    bool DeviceFree() const { return FSession.Free(); }
    void RunWhenDeviceFree(std::function<void()> Command) {
        FSession.RunWhenFree(std::move(Command));
    }

    // --- History: trend chart and recording (controls in pnl5) ---
    // Takes the poll that just ended into the chart's history and the recording. Complete: the
    // poll read all three channels.
    void HistoryAfterPoll();
    // Shows the value place (channel 0..2, slot 0..2) in the chart.
    void ShowTrendOf(int Channel, int Slot);
    void RecordClick(); // starts recording after asking for a file, or stops it
    // Starts recording to FileName; false with the reason shown when it cannot be opened.
    bool StartRecording(const QString& FileName);
    void StopRecording();
    TTrendHistory History;    // the polls of this session
    QString StationSerial;    // as the last S/N read gave it; empty when unknown
    TTrendChart* trendChart;  // the chart
    QComboBox* trendQuantity; // picks the value place shown
    QComboBox* trendPeriod;   // 10 minutes, 1 hour, 24 hours
    QPushButton* btnRecord;   // "Record…" / "Stop recording"
    QLabel* lblRecord;        // recording state: file name, rows written, or the error
    std::unique_ptr<TCsvRecorder> Recorder; // while recording

    // --- Languages ---
    void SetLang();
    void SetLangStat();
    void cbb7Change();

    // --- Shared state (one window's worth; GUI thread only) ---
    int SRowNo = -1;        // selected grid row
    int lbl5_lng = 0;       // message number shown in lbl5 (9..12, 15..17), 0 = none
    double MeasureFuncTime; // next poll due (date-time, days); never = NeverTime
    std::array<std::array<TValRec, 3>, 3> MeVal; // [slot][channel]
    // Messages of the current language ([0] unused): 1..14, and the device states 15..17 (see
    // kStatusNotAStation below).
    std::array<QString, 18> lng;
    std::array<QString, 8> ValTypeName; // quantity names 1..7 ([0] unused)
    bool DG1AnyChange = false;          // tooltip state of the values grid
    bool DG1RectOK = false;
    QString DG1HintText1;
    QString DG1HintText2;

    // Where the session trace goes besides the debug window (--trace-file); none when null.
    wlink::TTraceWriter* TraceFile = nullptr;

    // Device states of lbl5 beyond the four of the scan and the selection (9..12), all in red:
    // the user chose a device of the maker that is no station; a whole poll got no answer from
    // the station; a whole poll was answered without values.
    static constexpr int kStatusNotAStation = 15;
    static constexpr int kStatusNoAnswer = 16;
    static constexpr int kStatusNoValues = 17;

    // The largest date-time: 9999-12-31 23:59:59.999; "no poll due".
    static constexpr double NeverTime = 2958465.99999999;
    // The program clock's present moment as a date-time (days since 1899-12-30).
    static double NowDateTime();

    // --- Controls, named as the window definition names them (also their objectName) ---
    QFrame* pnl3;           // upper panel: device grid, Refresh, device status, language
    TStringGrid* SG1;       // device grid
    QPushButton* btnScan;   // Refresh
    QLabel* lbl5 = nullptr; // device status
    QComboBox* cbb7;        // language: EN, CZ
    QFrame* pnl2;           // identity bar
    QPushButton* btnInfo;
    QLabel* lbl2;      // info text
    QPushButton* btn3; // S/N
    QLabel* lbl15;     // serial number
    QTabWidget* pgc1;  // settings and live values
    QWidget* ts5;      // Actual values
    TDrawGrid* DG1;    // values grid
    QFrame* pnl5;
    QProgressBar* pb1; // poll progress 0..3
    QFrame* pnl1;      // bottom panel
    QLabel* lbl12;     // read/write status
    TClickPanel* pnl4; // "*": opens the debug window
    TImageList* il1;   // button images
    TImageList* il2;   // quantity icons, indexed by Typ
    QTimer* tmr1;      // 300 ms poll rhythm

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void BuildWindow();
    void BuildPages();
    void BuildHistory(); // the controls of pnl5
    void SetHistoryLang(int Lang);
    void FillTrendQuantities();
    void ShowRecordState();
    void RecordPoll(std::int64_t TimeMs); // the rows of the poll that just ended
    // A recording that did not start or stopped: Message in the state label (red), and with the
    // file's name in a message of its own.
    void ShowRecordProblem(const QString& Message, const QString& FileName, const QString& Why);
    int FLang = 0; // the language in force: 0 English, 1 Czech
    std::array<QString, TTrendHistory::kPlaces> FTrendUnits; // latest unit of each value place
    void ConnectHandlers();
    // Names and tooltips for assistive technology of controls without a caption of their own,
    // in English (0) or Czech (1).
    void SetAccessibleTexts(int Lang);
    // The title: the caption with the version, and where the stations come from, in the
    // language in force.
    void ShowTitle();
    TStationSource FSource = TStationSource::Devices;
    QString FReplayFile;
    QString FBaseTitle; // the caption with the version, as FormShow made it

    TControllerFactory FControllerFactory;
    QLabel* FLanguageCaption = nullptr; // hidden caption that names cbb7
    // The first write to the trace file that failed is said at once; later ones are not.
    void ShowTraceFileState();
    bool FTraceFileFailed = false;
    bool FShown = false;

    // The device of the row the user (or the last good scan) selected is the session's chosen
    // device. Used only while the rebuilt device list still holds it: a command never reaches
    // another device.
    station::TStationSession FSession;
    ui::TPageContext FContext{FSession};
    ui::TSettingsPages* FSettings = nullptr;    // owned by pgc1
    ui::TSettingsFileMenu* FFileMenu = nullptr; // owned by pnl2
    bool FScanned = false;                      // a scan has run (the start-up's own, at least)
    int FStationStatus = 0; // lbl5's station state (9 or 11) while it shows a failing poll
    // The selected station was unplugged: status, buttons, polling and what is shown follow.
    void SelectedDeviceGone();
    // Greys (false) or restores what the window shows of the station: info, serial number and
    // the settings pages.
    void MarkShownCurrent(bool Current);
};

// The one main window of the program (set by the program start; tests set their own).
extern TWelkorZidavRS* WelkorZidavRS;
