// SPDX-License-Identifier: MIT
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <chrono>
#include <stdexcept>

#include "support/uVersionUtils.h"
#include "ui/UiText.h"
#include "ui/uMainWelkorZidavRS.h"

namespace ui {

namespace {

// A start-up error, shown once and centred on the screen. The box does not block: Init runs
// before the event loop, which then shows it.
void ShowStartupError(const QString& Title, const QString& Text) {
    auto* box = new QMessageBox(QMessageBox::Critical, Title, Text);
    box->setObjectName("StartupError");
    box->setTextFormat(Qt::PlainText); // exception texts are shown as they are, never as markup
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

QString Reason(const std::exception& E) {
    return QString::fromLocal8Bit(E.what());
}

// When the first poll of the values page is due after the settings were read.
constexpr std::chrono::milliseconds kFirstPollDelay{1000};

} // namespace

void TWelkorZidavRS::FormShow() {
    QString err;
    try {
        support::UpdateCaption(*this, "%s v.%d.%d.%d.%d");
        FBaseTitle = windowTitle();
        ShowTitle();
    } catch (const std::exception& e) {
        err += "e4:" + Reason(e);
    }
    if (!err.isEmpty()) {
        ShowStartupError(windowTitle(), "Show Err " + err);
    }
}

void TWelkorZidavRS::Init() {
    QString err;
    std::unique_ptr<platform::TJvHidDeviceController> controller;
    try {
        controller = FControllerFactory();
        if (!controller) {
            throw std::runtime_error("no HID device controller");
        }
    } catch (const std::exception& e) {
        err += "e1:" + Reason(e);
    }
    const auto needController = [this] {
        if (FSession.Controller() == nullptr) {
            throw std::runtime_error("no HID device controller");
        }
    };
    try {
        if (!controller) {
            throw std::runtime_error("no HID device controller");
        }
        // Fills the device list at once when devices are present.
        FSession.SetController(std::move(controller));
    } catch (const std::exception& e) {
        err += "e2:" + Reason(e);
    }
    try {
        needController();
    } catch (const std::exception& e) {
        err += "e3:" + Reason(e);
    }
    FSession.WatchDeviceChanges();
    try {
        pgc1->setCurrentIndex(0);
        cbb7->setCurrentIndex(0); // no change handler: that runs only on the user's choice
        SetLang();
        needController();
        FDevices->btnScanClick();
    } catch (const std::exception& e) {
        err = "e4:" + Reason(e);
    }
    if (!err.isEmpty()) {
        ShowStartupError(windowTitle(), "Init Err " + err);
    }
}

void TWelkorZidavRS::StationAnswered() {
    SetLabelText(lbl12, FSettings->BtnReadFunc());
    FValues->ArmPoll(kFirstPollDelay);
}

void TWelkorZidavRS::StationGone() {
    // Polling stops and the values grid goes back to its empty state.
    FValues->StopPolling();
    FValues->ShowReset();
    FSettings->StationGone();
}

} // namespace ui
