#include "ui/Startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <memory>

#include "link/Clock.h"
#include "platform/HidapiController.h"
#include "sim/SimStation.h"
#include "support/uDebug.h"
#include "ui/uMainWelkorZidavRS.h"

namespace welkor {

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
#if defined(_WIN32) || defined(__APPLE__)
    return true;
#else
    return false;
#endif
}

int RunProgram(QApplication& App) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Configurator of the Welkor Zidav RS weather station.");
    parser.addHelpOption();
    const QCommandLineOption simulate("simulate", "Use the built-in simulated station.");
    const QCommandLineOption faults(
        "sim-faults",
        "Faults of the simulated station, comma separated: late[:ms], noreply, split[:bytes], "
        "garbage, badcount, wronglength, errorack, unplug[:after-ms[:back-ms]].",
        "list");
    parser.addOption(simulate);
    parser.addOption(faults);
    parser.process(App);

    sim::TFaults simFaults;
    if (parser.isSet(faults)) {
        std::string error;
        const auto parsed = sim::ParseFaults(parser.value(faults).toStdString(), error);
        if (!parsed) {
            std::fprintf(stderr, "welkor-zidav-rs: --sim-faults: %s\n", error.c_str());
            return 2;
        }
        simFaults = *parsed;
    }

    TControllerFactory factory;
    if (parser.isSet(simulate) || parser.isSet(faults)) {
        factory = [simFaults]() -> std::unique_ptr<platform::TJvHidDeviceController> {
            return sim::TSimBus::MakeDemo(wlink::ProgramClock(), simFaults);
        };
    } else {
        factory = []() -> std::unique_ptr<platform::TJvHidDeviceController> {
            return std::make_unique<platform::THidapiController>();
        };
    }

    return RunWindows(App, std::move(factory));
}

int RunWindows(QApplication& App,
               std::function<std::unique_ptr<platform::TJvHidDeviceController>()> Factory) {
    // Main window first (its creation resets the values), then the hidden debug window.
    auto mainWindow = std::make_unique<TWelkorZidavRS>(std::move(Factory));
    WelkorZidavRS = mainWindow.get();
    auto debugWindow = std::make_unique<TfDebug>();
    fDebug = debugWindow.get();

    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = mainWindow->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        mainWindow->move(frame.topLeft());
    }
    mainWindow->show();
    mainWindow->Init();
    // Closed during the start-up's exchanges: the event loop was not running yet, so the close
    // could not end it, and it would run on without a window.
    const int code = mainWindow->isVisible() ? App.exec() : 0;

    mainWindow.reset();
    fDebug = nullptr;
    return code;
}

} // namespace welkor
