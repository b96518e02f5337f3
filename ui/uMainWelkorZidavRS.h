// SPDX-License-Identifier: MIT
#pragma once
// The main window of the configurator. Its methods are spread over files by subject:
//   uMainWelkorZidavRS.cpp  window structure, debug-window opener, device-change watch
//   StartupSequence.cpp     FormShow, Init, Refresh
//   Discovery.cpp           device list, station test, grid selection
//   Identity.cpp            info text and serial number
//   Languages.cpp           English and Czech texts
//   SettingsRead.cpp        reading settings, field checks, Read/Write button state
//   SettingsWrite.cpp       writing settings, sensor detection and north calibration
//   SettingsFiles.cpp       saving and loading the station's settings as a file
// The pages in ui/pages/ own their controls and their state: the values page (ValuesPage: the
// values grid and the poll) and the trend chart with the recording under it (TrendPanel).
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
#include "ui/TImageList.h"
#include "ui/TStringGrid.h"
#include "ui/pages/PageContext.h"
#include "ui/pages/TrendPanel.h"
#include "ui/pages/ValuesPage.h"

class QAction;
class QComboBox;
class QToolButton;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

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

    // --- Settings editor ---
    QString BtnReadFunc();
    // Shows a read of block ApNdx in its page; the status text: "OK" or why not.
    QString ShowBlockReply(int ApNdx, const station::TReply& Reply);
    // The block the page ApNdx shows, built from its controls; Fragments name its bad fields.
    settings::TBuilt PageBlock(int ApNdx) const;
    void btnReadClick();
    QString BtnWriteFunc();
    void btnWriteClick();
    static bool EdtTextBoxTest(const QString& S); // sensor name: <= 16 UTF-16 units, codes <= 128
    void edt1KeyUp();
    void edt5KeyUp();
    void edt6KeyUp();
    void edt2KeyUp();
    void edt7KeyUp();
    void edt9KeyUp();
    void edt12KeyUp();
    void btnReadWriteEnabled();
    void BtnAutoDetekceProc();
    void BtnAutoKalibraceProc();
    void btn1Click();
    void btn2Click();
    void btn4Click();

    // --- Live values (the values page and the trend panel under its grid) ---
    ui::TValuesPage& ValuesPage() { return *FValues; }
    ui::TTrendPanel& TrendPanel() { return *FTrend; }
    // Shows in lbl5 a poll that got no values from any channel (red), and the station's state
    // again once a poll gets values. Answered: some channel answered at all.
    void ShowPollOutcome(bool Answered, bool AnyValues);
    void pgc1Change();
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

    // --- Settings files (a menu at the right end of pnl2) ---
    void SaveSettingsClick(); // asks for a file, then SaveSettingsTo
    void LoadSettingsClick(); // asks for a file, then LoadSettingsFrom
    // Reads all four blocks, then writes the settings file; true when it was written.
    bool SaveSettingsTo(const QString& FileName);
    // Checks the file, shows the difference, and after confirmation writes the blocks that
    // differ, each verified; true when the station holds the file's settings afterwards.
    bool LoadSettingsFrom(const QString& FileName);
    // Asks the user a yes/no question (message box; tests answer it themselves).
    std::function<bool(const QString& Question)> ConfirmLoad;
    // Shows the outcome of a save or load (message box; tests look at it themselves).
    std::function<void(bool Ok, const QString& Message)> ShowFileResult;
    QToolButton* btnSettingsFile; // "File": the menu
    QAction* actSaveSettings;     // "Save settings…"
    QAction* actLoadSettings;     // "Load settings…"

    // --- Languages ---
    // Status texts beyond the 14 messages, in the current language: a write the station
    // refused, naming the acknowledge's meaning; one read back different, naming the fields.
    QString RefusedText(std::uint8_t Ack) const;
    QString ReadBackDiffersText(const std::vector<station::TFieldDiff>& Diffs) const;
    void SetLang();
    void SetLangStat();
    void cbb7Change();

    // --- Shared state (one window's worth; GUI thread only) ---
    int SRowNo = -1;            // selected grid row
    int lbl5_lng = 0;           // message number shown in lbl5 (9..12, 15..17), 0 = none
    bool btnReadRun = false;    // a Read-button read is running
    bool btnWriteRun = false;   // a Write-button write is running
    bool AutoDetectRun = false; // sensor autodetection running
    bool AutoCalibrRun = false; // north calibration running
    // Messages of the current language ([0] unused): 1..14, and the device states 15..17 (see
    // kStatusNotAStation below).
    std::array<QString, 18> lng;

    // Where the session trace goes besides the debug window (--trace-file); none when null.
    wlink::TTraceWriter* TraceFile = nullptr;

    // Device states of lbl5 beyond the four of the scan and the selection (9..12), all in red:
    // the user chose a device of the maker that is no station; a whole poll got no answer from
    // the station; a whole poll was answered without values.
    static constexpr int kStatusNotAStation = 15;
    static constexpr int kStatusNoAnswer = 16;
    static constexpr int kStatusNoValues = 17;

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
    QWidget* ts1;      // Communication
    QLabel* lbl6;
    QLineEdit* edt1; // device address 1..250
    QLabel* lbl17;
    QLabel* lbl7;
    QComboBox* cbb1; // baud rate code 0..11
    QLabel* lbl8;
    QComboBox* cbb2; // communication word code 0..5
    QLabel* lbl9;
    QComboBox* cbb3; // protocol: item 0 Quelto (code 1), item 1 Modbus RTU (code 2)
    QLabel* lbl10;
    QLineEdit* edt5; // Quelto timeout 1..255 (x 10 ms)
    QLabel* lbl25;
    QLabel* lbl11;
    QLineEdit* edt6; // Modbus RTU termination 4..100
    QLabel* lbl21;
    QWidget* ts2; // Sensor A
    QLabel* lbl14;
    QComboBox* cbb4; // sensor type of channel A
    QPushButton* btn1;
    QLabel* lbl16;
    QLineEdit* edt7; // name of sensor A
    QLabel* lbl26;
    QLabel* lbl13;
    QLineEdit* edt4; // hidden: measurement speed of A
    QWidget* ts3;    // Sensor B
    QLabel* lbl18;
    QComboBox* cbb5;
    QPushButton* btn2;
    QLabel* lbl20;
    QLineEdit* edt9;
    QLabel* lbl27;
    QLabel* lbl19;
    QLineEdit* edt8;
    QWidget* ts4; // Sensor C (wind)
    QLabel* lbl22;
    QComboBox* cbb6; // wind sensor: item 0 none, item 1 Davis
    QLabel* lbl24;
    QLineEdit* edt12;
    QLabel* lbl28;
    QLabel* lbl1;
    QLineEdit* edt2; // north calibration, degrees 0..360
    QLabel* lbl3;
    QPushButton* btn4; // set current direction as north
    QLabel* lbl23;
    QLineEdit* edt11;
    QFrame* pnl1; // bottom panel
    QPushButton* btnRead;
    QPushButton* btnWrite;
    QLabel* lbl12;     // read/write status
    TClickPanel* pnl4; // "*": opens the debug window
    TImageList* il1;   // button images
    TImageList* il2;   // quantity icons, indexed by Typ

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void BuildWindow();
    void BuildPages();
    void BuildSettingsFiles();
    void SetSettingsFilesLang(int Lang);
    int FLang = 0; // the language in force: 0 English, 1 Czech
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
    std::unique_ptr<ui::TValuesPage> FValues; // ts5: the values grid and the poll
    std::unique_ptr<ui::TTrendPanel> FTrend;  // pnl5 of the values page
    bool FScanned = false;                    // a scan has run (the start-up's own, at least)
    int FStationStatus = 0; // lbl5's station state (9 or 11) while it shows a failing poll
    // The selected station was unplugged: status, buttons, polling and what is shown follow.
    void SelectedDeviceGone();
    // Greys (false) or restores what the window shows of the station: info, serial number and
    // the settings pages.
    void MarkShownCurrent(bool Current);
};

// The one main window of the program (set by the program start; tests set their own).
extern TWelkorZidavRS* WelkorZidavRS;
