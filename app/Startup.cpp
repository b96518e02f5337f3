// SPDX-License-Identifier: MIT
#include "app/Startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "link/Clock.h"
#include "link/TraceFile.h"
#include "platform/HidapiController.h"
#include "sim/ReplayStation.h"
#include "sim/SimStation.h"
#include "support/uDebug.h"
#include "support/uVersionUtils.h"
#include "ui/TImageList.h"
#include "ui/uMainWelkorZidavRS.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace app {

// Takes the window program from its command line to its exit code. RunProgram parses the options,
// turns down bad ones with code 2, and builds a factory for the HID controller plus, on request, a
// trace writer; RunWindows then creates the windows, runs the start-up and enters the event loop.
// The help and version texts are built without a window, so they can be asked for before a
// QApplication exists. One option table serves the parsers and the help text alike. Text meant for
// the terminal is preceded by the console attachment below, since a stream that leads nowhere must
// be reopened before it is written to.
void UseStartingConsole() {
#if defined(_WIN32)
    // A window program gets no console, and without redirection its standard handles are none:
    // what it prints would go nowhere. Only those that are none are pointed at the console, so
    // that a redirection to a file or a pipe stays as it is.
    const auto none = [](DWORD Which) {
        const HANDLE handle = GetStdHandle(Which);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE;
    };
    // Both answers are taken before AttachConsole, so they describe the handles the program was
    // started with.
    const bool out = none(STD_OUTPUT_HANDLE);
    const bool err = none(STD_ERROR_HANDLE);
    // With both streams already leading somewhere, the && fails first and no console is attached
    // at all. AttachConsole fails when the parent process has no console, for instance on a start
    // from a menu; the streams then stay as they are.
    if ((!out && !err) || !AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    // Attaching alone does not reconnect the C runtime's stdout, so the stream is reopened on the
    // console's output device. If that fails, stderr is left alone too.
    if (out && std::freopen("CONOUT$", "w", stdout) == nullptr) {
        return;
    }
    if (err) {
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
}

// Looks only at the environment and opens no connection, so true means that a display is named,
// not that it answers.
bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as unset: with DISPLAY="" and
        // WAYLAND_DISPLAY=wayland-0 the first is passed over and the second gives true.
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
#if defined(_WIN32) || defined(__APPLE__)
    // These platforms have a native window system that needs no variable, so the loop above cannot
    // change the result here.
    return true;
#else
    return false;
#endif
}

namespace {

// The window program's options, defined once for the start and for --help.
struct TProgramOptions {
    QCommandLineOption Help{{"h", "help"}, "Show this help and end."};
    QCommandLineOption Version{{"v", "version"}, "Show the program's version and end."};
    QCommandLineOption Simulate{
        "simulate", "Use the built-in simulated station (with a few other HID devices beside "
                    "it) instead of the real devices."};
    // The last argument, the value name, is what makes the option take a value; without it the
    // parser would treat it as a plain switch. OptionColumn prints the same name as "=<list>".
    QCommandLineOption Faults{
        "sim-faults",
        "Faults of the simulated station, comma separated: late[:ms], noreply, split[:bytes], "
        "garbage, badcount, wronglength, errorack, refuse[:ack], unplug[:after-ms[:back-ms]] "
        "(see below). "
        "Implies --simulate.",
        "list"};
    QCommandLineOption TraceFile{
        "trace-file",
        "Writes the session trace to FILE while the program runs: the program's version, the "
        "station's USB identity, then every frame sent and received with its time (the "
        "format of the debug window's \"Save trace...\").",
        "file"};
    QCommandLineOption Replay{
        "replay",
        "A station stood up from the saved trace FILE instead of the real devices: it answers "
        "each request with the reply the trace recorded for it.",
        "file"};

    QCommandLineOption Quick{
        "quick",
        "Quick exchanges for this run: each exchange ends as soon as the station's whole reply "
        "has arrived, instead of after its fixed 600 ms. The File menu's \"Quick exchanges\" "
        "turns them on for good."};

    // The order here is the order of the help text. An option missing from this list is unknown to
    // both parsers and absent from --help, so a new member has to be added here as well.
    QList<QCommandLineOption> All() const {
        return {Help, Version, Simulate, Faults, TraceFile, Replay, Quick};
    }
};

// "  -h, --help" and "  --sim-faults=<list>" as the help text lists them.
QString OptionColumn(const QCommandLineOption& Option) {
    QStringList names;
    for (const QString& name : Option.names()) {
        // QCommandLineOption keeps its names without dashes, so they are put back by length: "h"
        // becomes "-h", "help" becomes "--help".
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    }
    QString column = QStringLiteral("  ") + names.join(QStringLiteral(", "));
    if (!Option.valueName().isEmpty()) {
        column += QStringLiteral("=<%1>").arg(Option.valueName());
    }
    return column;
}

// Text wrapped to Width columns, every line after the first indented by Indent blanks.
QString Wrap(const QString& Text, qsizetype Indent, qsizetype Width) {
    QString out;
    // The count starts at Indent because the caller has already filled that many columns with the
    // option's name.
    qsizetype lineLength = Indent;
    bool first = true;
    for (const QString& word : Text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the blank before the word. With Width 79 and 70 columns used, a word of 8 gives
        // 79 and still fits, while one of 9 gives 80 and moves to the next line. The test on first
        // keeps a word too long for any line from causing an empty one: it is written whole and
        // runs past Width.
        if (!first && lineLength + 1 + word.size() > Width) {
            out += QLatin1Char('\n') + QString(Indent, QLatin1Char(' '));
            lineLength = Indent;
            // The next word opens a new line, so it gets no blank before it and stays aligned with
            // the indent.
            first = true;
        }
        if (!first) {
            out += QLatin1Char(' ');
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
        first = false;
    }
    return out;
}

} // namespace

QString ProgramHelpText() {
    constexpr qsizetype kColumn = 28;
    constexpr qsizetype kWidth = 79;
    QString options;
    // All() returns its list by value, so the list lives through the loop although the temporary
    // TProgramOptions is gone before the first pass.
    for (const QCommandLineOption& option : TProgramOptions().All()) {
        QString column = OptionColumn(option);
        // At least two blanks must separate name and description, so names of up to 26 characters
        // share the line. "  --sim-faults=<list>" has 21 and is padded to 28; one of 27 would push
        // its description to a line of its own, indented by 28.
        if (column.size() + 2 > kColumn) {
            column += QLatin1Char('\n') + QString(kColumn, QLatin1Char(' '));
        } else {
            column = column.leftJustified(kColumn);
        }
        options += column + Wrap(option.description(), kColumn, kWidth) + QLatin1Char('\n');
    }
    // Only the option list is generated. The fault names, their defaults, the environment
    // variables and the exit codes are plain text here, so a change to any of them in the code
    // must be repeated by hand.
    return QStringLiteral(
               "Usage: welkor-zidav-rs [options]\n"
               "\n"
               "Configurator of the Welkor Zidav RS weather station. The window finds the\n"
               "station among the USB HID devices, reads and writes its communication and\n"
               "sensor settings, runs sensor detection and north calibration, shows the live\n"
               "measured values of its three channels, and traces every frame it sends and\n"
               "receives to a debug window (the * at the bottom right opens it). It speaks\n"
               "English, Czech and German.\n"
               "\n"
               "Options:\n") +
           options +
           QStringLiteral(
               "  Qt's own options (for example -style fusion, -reverse) work too.\n"
               "\n"
               "Faults of the simulated station:\n"
               "  late[:ms]                 each reply comes after ms milliseconds (default 900,\n"
               "                            beyond the window's 600 ms wait)\n"
               "  noreply                   the station takes requests and answers nothing\n"
               "  split[:bytes]             replies cut into reports of that many payload\n"
               "                            bytes (default 5)\n"
               "  garbage                   bytes that are no frame come before each reply\n"
               "  badcount                  a reply's first report carries count byte 0\n"
               "  wronglength               a reply's data lose their last byte\n"
               "  errorack                  replies carry an error acknowledge code and no data\n"
               "  refuse[:ack]              settings writes are refused with that acknowledge\n"
               "                            code (default 4, access denied) and not stored\n"
               "  unplug[:after-ms[:back-ms]]\n"
               "                            the station is unplugged after after-ms (default\n"
               "                            10000) and plugged in again back-ms later (3000)\n"
               "\n"
               "Access to the station:\n"
               "  The station is a hidraw device. The udev rule 70-welkor-zidav.rules, installed\n"
               "  with the program, gives the user of the active local session access to it.\n"
               "  After installing it run 'sudo udevadm control --reload-rules' and plug the\n"
               "  station in again. Without access the station stays in the device list and its\n"
               "  commands fail; 'welkor-zidav-ctl doctor' names the cause and the fix.\n"
               "\n"
               "Environment:\n"
               "  WELKOR_CODEPAGE           code page of the station's texts: 1250, 1251 or\n"
               "                            1252 (by default the one the locale suggests)\n"
               "  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM\n"
               "                            where the window is shown; without any of them\n"
               "                            the program says how to start it in a virtual\n"
               "                            display\n"
               "\n"
               "Exit status:\n"
               "  0  the main window was closed (or --help, --version)\n"
               "  1  the trace file (--trace-file) could not be written whole\n"
               "  2  bad command line, or no display\n"
               "\n"
               "See also: welkor-zidav-ctl(1), the command-line tool for the same station.\n");
}

QString ProgramVersionText() {
    support::TVersion version;
    // GetVersion fills version as the condition, which is evaluated before either branch, so the
    // four numbers are read only after it has reported success.
    const QString number = support::GetVersion(version) ? QStringLiteral("%1.%2.%3.%4")
                                                              .arg(version.MajorVersion)
                                                              .arg(version.MinorVersion)
                                                              .arg(version.ReleaseVersion)
                                                              .arg(version.BuildVersion)
                                                        : QStringLiteral("(unknown version)");
    return QStringLiteral("welkor-zidav-rs %1\n").arg(number);
}

// Uses a parser of its own and touches no application object, which lets main call it before
// creating one. RunProgram calls it again for callers that come to it directly.
std::optional<QString> TextWithoutWindow(const QStringList& Args) {
    const TProgramOptions o;
    QCommandLineParser parser;
    parser.addOptions(o.All());
    // Qt's own options (-platform, -style ...) are unknown here; they do not matter for the
    // question asked.
    parser.parse(Args);
    // Help is asked for first, so a command line with both options prints the help text only.
    if (parser.isSet(o.Help)) {
        return ProgramHelpText();
    }
    if (parser.isSet(o.Version)) {
        return ProgramVersionText();
    }
    return std::nullopt;
}

int RunProgram(QApplication& App, const QStringList& Args) {
    const TProgramOptions o;
    QCommandLineParser parser;
    parser.addOptions(o.All());
    // A command line refused: said on standard error, exit code 2.
    const auto refuse = [](const std::string& Text) {
        // Must come before the fprintf, or on Windows the message could go to a stream without a
        // destination.
        UseStartingConsole();
        std::fprintf(stderr, "welkor-zidav-rs: %s\n", Text.c_str());
        return 2;
    };
    // Strict here, unlike in TextWithoutWindow: an unknown option or a missing value ends the
    // program before any file is read or window made.
    if (!parser.parse(Args)) {
        return refuse(parser.errorText().toStdString() + " (see 'welkor-zidav-rs --help')");
    }
    if (const auto text = TextWithoutWindow(Args)) {
        UseStartingConsole();
        std::fputs(qUtf8Printable(*text), stdout);
        return 0;
    }
    const QCommandLineOption& simulate = o.Simulate;
    const QCommandLineOption& faults = o.Faults;

    // Stays at its defaults when --simulate is given without --sim-faults.
    sim::TFaults simFaults;
    if (parser.isSet(faults)) {
        std::string error;
        const auto parsed = sim::ParseFaults(parser.value(faults).toStdString(), error);
        if (!parsed) {
            return refuse("--sim-faults: " + error);
        }
        simFaults = *parsed;
    }

    // Only a recipe is chosen here; the controller itself is made when the factory is called,
    // after the command line has been accepted.
    ui::TControllerFactory factory;
    ui::TStationSource source = ui::TStationSource::Devices;
    if (parser.isSet(o.Replay)) {
        // The combination is refused before the replay file is read, so this message takes
        // precedence over one about an unreadable trace.
        if (parser.isSet(simulate) || parser.isSet(faults)) {
            return refuse("--replay stands its own station up; it does not go with --simulate or "
                          "--sim-faults");
        }
        std::string error;
        auto script = sim::ReadReplayScript(parser.value(o.Replay).toStdString(), error);
        if (!script) {
            return refuse("--replay: " + error);
        }
        // The script is moved into a shared constant object, so further controllers from the same
        // factory reuse it without copying the trace.
        factory =
            ReplayControllerFactory(std::make_shared<const sim::TReplayScript>(std::move(*script)));
        source = ui::TStationSource::Replay;
    } else if (parser.isSet(simulate) || parser.isSet(faults)) {
        source = ui::TStationSource::Simulated;
        // The faults are captured by value, so the factory does not depend on the local variable.
        // The program clock is looked up at the call, not here.
        factory = [simFaults]() -> std::unique_ptr<platform::TJvHidDeviceController> {
            return sim::TSimBus::MakeDemo(wlink::ProgramClock(), simFaults);
        };
    } else {
        factory = []() -> std::unique_ptr<platform::TJvHidDeviceController> {
            return std::make_unique<platform::THidapiController>();
        };
    }

    // Declared outside the if because the windows get a bare pointer to it: it has to outlive
    // RunWindows, and its state is read once more after that for the exit code.
    wlink::TTraceWriter traceFile;
    if (parser.isSet(o.TraceFile)) {
        // Checked before the file is opened, which empties it.
        const std::string why =
            parser.isSet(o.Replay)
                ? wlink::TraceFileOverReplay(parser.value(o.TraceFile).toStdString(),
                                             parser.value(o.Replay).toStdString())
                : std::string();
        if (!why.empty()) {
            return refuse("--trace-file: " + why);
        }
        std::string error;
        if (!traceFile.Open(parser.value(o.TraceFile).toStdString(),
                            wlink::TraceProgram("welkor-zidav-rs"), error)) {
            return refuse("--trace-file: " + error);
        }
    }
    // A null pointer tells the window that no trace file was asked for. Without --replay,
    // parser.value gives an empty string for the file name.
    const int code =
        RunWindows(App, std::move(factory), parser.isSet(o.TraceFile) ? &traceFile : nullptr,
                   source, parser.value(o.Replay), parser.isSet(o.Quick));
    // The window said it when it happened; the exit status says it as well.
    return code == 0 && !traceFile.Good() ? 1 : code;
}

// The returned factory owns a share of the script, so the caller may drop its own. Each call
// builds a new bus, on the clock that is the program's at that moment.
ui::TControllerFactory ReplayControllerFactory(std::shared_ptr<const sim::TReplayScript> Script) {
    return [script = std::move(Script)]() -> std::unique_ptr<platform::TJvHidDeviceController> {
        // A request the trace does not hold: on standard error, and through the bus in the trace
        // of the window's session.
        return sim::MakeReplayBus(wlink::ProgramClock(), script, [](const std::string& Line) {
            std::fprintf(stderr, "%s\n", Line.c_str());
        });
    };
}

QIcon ProgramIcon() {
    // Renderings of install/welkor-zidav-rs.svg made at build time: no icon plugin is loaded.
    return ui::RenderedIcon(QStringLiteral("welkor-zidav-rs"));
}

int RunWindows(QApplication& App, ui::TControllerFactory Factory, wlink::TTraceWriter* TraceFile,
               ui::TStationSource Source, const QString& ReplayFile, bool Quick) {
    // The desktop file name ties the windows to the menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("welkor-zidav-rs"));
    // Main window first (its creation resets the values), then the hidden debug window.
    auto mainWindow = std::make_unique<ui::TWelkorZidavRS>(std::move(Factory));
    // The trace file, the source and the quick flag are all set before Init, so that they already
    // hold for the start-up's exchanges.
    mainWindow->SetTraceFile(TraceFile);
    mainWindow->SetStationSource(Source, ReplayFile);
    if (Quick) {
        mainWindow->FileMenu().QuickForThisRun();
    }
    // Owned here, while the main window receives only a bare pointer. Being declared later, it
    // would be destroyed first at the end of the scope, which is why the main window is reset
    // explicitly below.
    auto debugWindow = std::make_unique<support::TfDebug>();
    mainWindow->SetDebugWindow(debugWindow.get());

    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame geometry includes title bar and borders, and move() positions that outer frame
        // too. With an available area of 1920 x 1040 at the origin and a frame of 800 x 600, the
        // centre is (959, 519) and the window goes to (560, 220). Without a primary screen the
        // placement is left as it is.
        QRect frame = mainWindow->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        mainWindow->move(frame.topLeft());
    }
    // Shown before Init, so the user sees the window while the station is still being read.
    mainWindow->show();
    // Both windows carry the program's icon. Set once the main window is on its way to the
    // screen: drawing the icon's sizes for the window manager would otherwise delay it.
    QApplication::setWindowIcon(ProgramIcon());
    // Runs the start-up to its end before the event loop begins; the user can close the window
    // during it, hence the visibility test that follows.
    mainWindow->Init();
    // Closed during the start-up's exchanges: the event loop was not running yet, so the close
    // could not end it, and it would run on without a window.
    const int code = mainWindow->isVisible() ? App.exec() : 0;

    mainWindow.reset(); // before the debug window, which it writes to until it goes
    return code;
}

} // namespace app
