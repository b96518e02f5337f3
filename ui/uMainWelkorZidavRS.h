// SPDX-License-Identifier: MIT
#pragma once
// The main window of the configurator. Its methods are spread over files by subject:
//   uMainWelkorZidavRS.cpp  window structure, debug-window opener, the pages' wiring, tab change
//   StartupSequence.cpp     FormShow, Init, what the pages do when the station comes or goes
//   Languages.cpp           switching the language, the frame's texts, the title
// The pages in ui/pages/ own their controls and their state: the device panel (DevicePanel: the
// device grid, the device status and the identity bar), the settings pages (SettingsPages:
// ts1..ts4 with Read and Write), the File menu (SettingsFileMenu), the values page (ValuesPage:
// the values grid and the poll) and the trend chart with the recording under it (TrendPanel).
// What the station holds and the rules of talking to it are in station/; these files read the
// controls, call it, and show the result. GUI thread only. Every exchange with the station lets
// pending events run while it waits, so any handler below may run in the middle of another one's
// exchange.

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "link/TraceFile.h"
#include "link/uWelkorCommands.h"
#include "platform/HidPlatform.h"
#include "station/SettingsBlocks.h"
#include "station/StationIo.h"
#include "station/StationSession.h"
#include "ui/TClickPanel.h"
#include "ui/TImageList.h"
#include "ui/Translations.h"
#include "ui/pages/DevicePanel.h"
#include "ui/pages/PageContext.h"
#include "ui/pages/SettingsFileMenu.h"
#include "ui/pages/SettingsPages.h"
#include "ui/pages/TrendPanel.h"
#include "ui/pages/ValuesPage.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace support {
class TfDebug;
} // namespace support

namespace ui {

// Where the window's stations come from: the real devices, the built-in simulated station, or a
// station replayed from a saved trace. The title says so unless they are the real devices.
enum class TStationSource { Devices, Simulated, Replay };

// Creates the HID controller when Init runs; may throw (reported as "e1:").
using TControllerFactory = std::function<std::unique_ptr<platform::TJvHidDeviceController>()>;

class TWelkorZidavRS : public QMainWindow {
    Q_OBJECT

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
    // The conversation with the station: device list, chosen device, one exchange at a time,
    // the session trace.
    station::TStationSession& Session() { return FSession; }
    // What the pages share: status line, activity, whether a station is ready.
    pages::TPageContext& Context() { return FContext; }

    // --- The device grid, the device status and the identity bar ---
    pages::TDevicePanel& Devices() { return *FDevices; }
    const pages::TDevicePanel& Devices() const { return *FDevices; }

    // --- Settings editor: pages ts1..ts4 with Read and Write, and the File menu ---
    pages::TSettingsPages& Settings() { return *FSettings; }
    const pages::TSettingsPages& Settings() const { return *FSettings; }
    pages::TSettingsFileMenu& FileMenu() { return *FFileMenu; }

    // --- Live values (the values page and the trend panel under its grid) ---
    pages::TValuesPage& ValuesPage() { return *FValues; }
    pages::TTrendPanel& TrendPanel() { return *FTrend; }
    void pgc1Change();

    // --- Languages ---
    // Makes the language chosen in cbb7 the one in force and writes the window's texts in it;
    // with none chosen, only the Sensor B and C pages take the texts of Sensor A.
    void SetLang();
    void cbb7Change();
    // The window's languages and the one in force.
    const TTranslations& Translations() const { return FTranslations; }

    // Where the session trace goes besides the debug window (--trace-file); none when null.
    void SetTraceFile(wlink::TTraceWriter* File) { FTraceFile = File; }
    // The debug window: it shows the session trace and the window's own notes, follows the
    // language, and pnl4 opens it. Owned by the program start, which keeps it beyond this
    // window; none when null. Handed before Init.
    void SetDebugWindow(support::TfDebug* Debug);
    support::TfDebug* DebugWindow() const { return FDebug; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    // --- Controls, named as the window definition names them (also their objectName) ---
    QFrame* pnl3;      // upper panel: the device panel's grid, Refresh and status; language
    QComboBox* cbb7;   // language: EN, CZ, DE (ui/Translations.h)
    QFrame* pnl2;      // identity bar: the device panel's info and S/N; the File menu
    QTabWidget* pgc1;  // settings and live values
    QFrame* pnl1;      // bottom panel
    QLabel* lbl12;     // read/write status
    TClickPanel* pnl4; // "*": opens the debug window
    TImageList* il1;   // button images
    TImageList* il2;   // quantity icons, indexed by Typ

    void BuildWindow();
    void BuildPages();
    void ConnectHandlers();
    // The texts of the window and its pages in the language in force (at every
    // QEvent::LanguageChange); status texts keep the language they were written in.
    void Retranslate();
    // Names and tooltips for assistive technology of controls without a caption of their own.
    void SetAccessibleTexts();
    // The title: the caption with the version, and where the stations come from, in the
    // language in force.
    void ShowTitle();
    TStationSource FSource = TStationSource::Devices;
    QString FReplayFile;
    QString FBaseTitle; // the caption with the version, as FormShow made it

    TControllerFactory FControllerFactory;
    TTranslations FTranslations;        // its translators leave the application with the window
    QLabel* FLanguageCaption = nullptr; // hidden caption that names cbb7
    // The first write to the trace file that failed is said at once; later ones are not.
    void ShowTraceFileState();
    wlink::TTraceWriter* FTraceFile = nullptr;
    bool FTraceFileFailed = false;
    support::TfDebug* FDebug = nullptr;
    bool FShown = false;

    station::TStationSession FSession;
    pages::TPageContext FContext{FSession};
    std::unique_ptr<pages::TDevicePanel> FDevices; // the device grid and the identity bar
    pages::TSettingsPages* FSettings = nullptr;    // ts1..ts4, btnRead, btnWrite; owned by pgc1
    pages::TSettingsFileMenu* FFileMenu = nullptr; // owned by pnl2
    pages::TValuesPage* FValues = nullptr;      // ts5: the values grid and the poll; owned by pgc1
    std::unique_ptr<pages::TTrendPanel> FTrend; // pnl5 of the values page
    // What the window does on the device panel's signals (a scan's end goes to the settings
    // pages alone): the station answered the scan's info, the chosen station went.
    void StationAnswered();
    void StationGone();
};

} // namespace ui
