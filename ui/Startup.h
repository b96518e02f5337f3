#pragma once
// Program start: command line, the HID controller of choice, the windows, the event loop.

class QApplication;

namespace welkor {

// True when Qt has somewhere to show windows (a display, or a platform chosen explicitly).
bool HasDisplay();
// Parses the command line, creates the main window and the hidden debug window, shows the main
// window, runs the start-up and then the event loop. Returns the exit code.
int RunProgram(QApplication& App);

} // namespace welkor
