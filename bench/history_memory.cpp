// SPDX-License-Identifier: MIT
// Memory over a long session: the real window polls the simulated station for HOURS hours
// (default 24) of the program clock, with the chart on the values page, and reports the peak RSS
// at the start (window shown, first poll done) and after the last poll. With --grab FILE it saves
// a picture of the window at the end (the README's picture of the values page).
//
//   QT_QPA_PLATFORM=offscreen history_memory [--hours H] [--period 0|1|2] [--grab FILE]

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "link/Clock.h"
#include "sim/SimStation.h"
#include "support/uDebug.h"
#include "ui/uMainWelkorZidavRS.h"

namespace {

double PeakRssMib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    double hours = 24;
    int period = 2;
    QString grab;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--hours") == 0) {
            hours = std::atof(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--period") == 0) {
            period = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--grab") == 0) {
            grab = QString::fromLocal8Bit(argv[i + 1]);
        }
    }

    using namespace std::chrono_literals;
    wlink::TManualClock clock;
    wlink::SetProgramClock(&clock);
    auto bus = std::make_unique<sim::TSimBus>(clock);
    bus->AddStation(L"WZ-0001");
    support::TfDebug debug;
    {
        ui::TWelkorZidavRS window(
            [&bus] { return std::unique_ptr<platform::TJvHidDeviceController>(std::move(bus)); });
        window.SetDebugWindow(&debug);
        window.findChild<QTimer*>("tmr1")
            ->stop(); // ticks come from the loop below, on the program clock
        window.show();
        window.Init();
        window.findChild<QTabWidget*>("pgc1")->setCurrentIndex(4);
        window.findChild<QComboBox*>("trendPeriod")->setCurrentIndex(period);
        // Ticks every 300 ms; a poll's own pauses move the clock on too.
        const auto tick = [&] {
            clock.Advance(300ms);
            window.ValuesPage().tmr1Timer();
            QCoreApplication::processEvents();
        };
        for (int i = 0; i < 20; ++i) {
            tick();
        }
        const double atStart = PeakRssMib();
        const auto end = clock.Now() + std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::duration<double, std::ratio<3600>>(hours));
        while (clock.Now() < end) {
            tick();
        }
        const double atEnd = PeakRssMib();
        std::printf(
            "polls held %zu; peak RSS at start %.1f MiB, after %.1f h %.1f MiB (+%.1f MiB)\n",
            window.TrendPanel().History().Size(), atStart, hours, atEnd, atEnd - atStart);
        if (!grab.isEmpty() && !window.grab().save(grab)) {
            std::fprintf(stderr, "history_memory: cannot save %s\n", grab.toLocal8Bit().data());
            return 1;
        }
    }
    wlink::SetProgramClock(nullptr);
    return 0;
}
