// SPDX-License-Identifier: MIT
#pragma once
// The real main window against the simulated station, on simulated time. Each test gets a fresh
// bus, station, debug window and main window; nothing sleeps: the clock advances when the program
// pauses, and the test advances it further where it needs to.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "link/Clock.h"
#include "sim/SimStation.h"
#include "support/TraceList.h"
#include "support/uDebug.h"
#include "tests/ui/Controls.h"
#include "ui/uMainWelkorZidavRS.h"

// The main window the program start made (app::RunWindows); null when there is none (any
// more).
inline ui::TWelkorZidavRS* MainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("WelkorZidavRS")) {
            return dynamic_cast<ui::TWelkorZidavRS*>(widget);
        }
    }
    return nullptr;
}

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        wlink::SetProgramClock(&Clock);
        Bus = std::make_unique<sim::TSimBus>(Clock);
        BusPtr = Bus.get();
        Debug = std::make_unique<support::TfDebug>();
        Debug->resize(356, 13 * 200); // room for a long trace
    }

    void TearDown() override {
        Window.reset();
        Debug.reset();
        Bus.reset();
        wlink::SetProgramClock(nullptr);
    }

    // The window takes the bus as its controller when Init runs; the fixture keeps a pointer.
    ui::TWelkorZidavRS& MakeWindow() {
        Window = std::make_unique<ui::TWelkorZidavRS>(
            [this] { return std::unique_ptr<platform::TJvHidDeviceController>(std::move(Bus)); });
        Window->SetDebugWindow(Debug.get());
        Control<QTimer>(*Window, "tmr1")->stop(); // tests drive tmr1Timer themselves
        return *Window;
    }

    // Adds the station (vendor "Korvant s.r.o.", product "Welkor Zidav RS") to the bus.
    sim::TSimStation& AddStation(const std::wstring& Serial = L"WZ-0001") {
        return Bus->AddStation(Serial);
    }

    // The window's control Name; the test fails when the window has none (Control).
    template <typename T> T* Find(const char* Name) const { return Control<T>(*Window, Name); }

    // All lines the debug window holds now.
    QStringList TraceLines() const {
        QStringList lines;
        for (int i = 0; i < Debug->lst1->count(); ++i) {
            lines << Debug->lst1->Text(i);
        }
        return lines;
    }

    wlink::TManualClock Clock;
    std::unique_ptr<sim::TSimBus> Bus; // moved into the window when Init runs
    sim::TSimBus* BusPtr = nullptr;    // the same bus, before and after it moved
    std::unique_ptr<support::TfDebug> Debug;
    std::unique_ptr<ui::TWelkorZidavRS> Window;
};
