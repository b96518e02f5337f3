#pragma once
// Program start: command line, the HID controller of choice, the windows, the event loop.

#include <functional>
#include <memory>

class QApplication;

namespace platform {
class TJvHidDeviceController;
}

namespace welkor {

// True when Qt has somewhere to show windows (a display, or a platform chosen explicitly).
bool HasDisplay();
// Parses the command line, creates the main window and the hidden debug window, shows the main
// window, runs the start-up and then the event loop. Returns the exit code.
int RunProgram(QApplication& App);
// The part of RunProgram after the command line: windows, start-up, event loop. Ends at once,
// without an event loop, when the user closed the main window while the start-up still ran.
int RunWindows(QApplication& App,
               std::function<std::unique_ptr<platform::TJvHidDeviceController>()> Factory);

} // namespace welkor
