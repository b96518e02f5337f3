// SPDX-License-Identifier: MIT
// Program start of the configurator: the main window, the hidden debug window, start-up.
//   welkor-zidav-rs              talk to real stations over hidapi
//   welkor-zidav-rs --simulate   talk to the built-in simulated station
//   --sim-faults=LIST            faults of the simulated station
//   --help, --version            answered without a display

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QScreen>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/Startup.h"

int main(int argc, char* argv[]) {
    // --help and --version are answered before anything needs a display.
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    if (const auto text = app::TextWithoutWindow(args)) {
        app::UseStartingConsole();
        std::fputs(text->toLocal8Bit().constData(), stdout);
        return 0;
    }
    // Without a display Qt would abort with a message about the platform plugin; say what to do.
    if (!app::HasDisplay()) {
        std::fprintf(
            stderr,
            "welkor-zidav-rs: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
            "Run it on a desktop, or in a virtual display:\n"
            "  xvfb-run -a %s%s\n"
            "or without any window system: QT_QPA_PLATFORM=offscreen %s%s\n",
            argv[0], argc > 1 ? " ..." : "", argv[0], argc > 1 ? " ..." : "");
        return 2;
    }
#if !defined(_WIN32)
    // A write to a pipe whose reader left fails with a message instead of ending the program
    // (files of the user's choice are regular files; this covers standard output and error).
    std::signal(SIGPIPE, SIG_IGN);
#endif
    QApplication app(argc, argv);
    return app::RunProgram(app, app.arguments());
}
