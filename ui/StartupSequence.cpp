#include <QMessageBox>
#include <stdexcept>

#include "support/uVersionUtils.h"
#include "ui/uMainWelkorZidavRS.h"

void TWelkorZidavRS::FormShow() {
    QString err;
    try {
        UpdateCaption(*this, "%s v.%d.%d.%d.%d");
    } catch (const std::exception& e) {
        err += "e4:" + QString::fromLocal8Bit(e.what());
    }
    if (!err.isEmpty()) {
        QMessageBox::critical(nullptr, windowTitle(), "Show Err " + err);
    }
}

void TWelkorZidavRS::Init() {
    QString err;
    try {
        HidCtl = FControllerFactory();
    } catch (const std::exception& e) {
        err += "e1:" + QString::fromLocal8Bit(e.what());
    }
    WatchDeviceChanges();
    if (!err.isEmpty()) {
        QMessageBox::critical(nullptr, windowTitle(), "Init Err " + err);
    }
}
