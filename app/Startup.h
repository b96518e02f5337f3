// SPDX-License-Identifier: MIT
#pragma once
// Program start of the window program: command line, the HID controller of choice (real devices,
// the simulated station or a replayed trace), the windows, the event loop. The window (ui/) only
// talks to the controller it is given.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "sim/ReplayStation.h"
#include "ui/uMainWelkorZidavRS.h"

class QApplication;
class QIcon;

namespace platform {
class TJvHidDeviceController;
}
namespace wlink {
class TTraceWriter;
}

namespace app {

// True when Qt has somewhere to show windows (a display, or a platform chosen explicitly).
bool HasDisplay();
// Before the window program prints (--help, --version, a refused command line): on Windows, where
// it has no console of its own, standard output and error that go nowhere are pointed at the
// console of the shell that started it, if there is one. Nothing elsewhere.
void UseStartingConsole();
// The texts of --help (the whole story: options, faults, access, environment, exit status) and
// --version, as printed on standard output.
QString ProgramHelpText();
QString ProgramVersionText();
// The text to print when the command line Args (program name first) asks only for --help or
// --version; nullopt when the program is to start its window. Needs no display, nor a
// QApplication.
std::optional<QString> TextWithoutWindow(const QStringList& Args);
// Parses the command line Args (program name first; App's arguments in the program), creates the
// main window and the hidden debug window, shows the main window, runs the start-up and then the
// event loop. Returns the exit code.
int RunProgram(QApplication& App, const QStringList& Args);
// The application icon (the menu entry's icon, built into the program).
QIcon ProgramIcon();
// The controller of --replay: a simulated bus with the station of a saved trace on it, each bus
// sharing the one script. A request the trace does not hold is said on standard error and in the
// session trace.
ui::TControllerFactory ReplayControllerFactory(std::shared_ptr<const sim::TReplayScript> Script);
// The part of RunProgram after the command line: windows, start-up, event loop. Ends at once,
// without an event loop, when the user closed the main window while the start-up still ran.
// TraceFile, when given, gets the session trace as it comes. Source says where the stations come
// from (the window's title says it), ReplayFile the trace of a replay. Quick: quick exchanges for
// this run (--quick), whatever the File menu remembers.
int RunWindows(QApplication& App, ui::TControllerFactory Factory,
               wlink::TTraceWriter* TraceFile = nullptr,
               ui::TStationSource Source = ui::TStationSource::Devices,
               const QString& ReplayFile = QString(), bool Quick = false);

} // namespace app
