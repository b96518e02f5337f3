// SPDX-License-Identifier: MIT
// The device list, the station test and the selection in the device grid.

#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>

#include "platform/DeviceLock.h"
#include "station/StationJobs.h"
#include "ui/Contrast.h"
#include "ui/UiText.h"
#include "ui/uMainWelkorZidavRS.h"

namespace {

const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

QString FromWide(const std::wstring& S) {
    return QString::fromStdWString(S);
}

// The platform device a grid row was filled from; kept in the row's first cell. Only compared.
platform::TJvHidDevice* RowCore(const QTableWidget* Grid, int Row) {
    if (Row < 1 || Row >= Grid->rowCount()) {
        return nullptr;
    }
    const QTableWidgetItem* cell = Grid->item(Row, 0);
    if (cell == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<platform::TJvHidDevice*>(cell->data(Qt::UserRole).value<quintptr>());
}

// Tooltip of a device row whose node this program could not claim for a reason the user can fix:
// the reason and the fix; empty otherwise.
QString AccessHint(const platform::TJvHidDevice& Device) {
    const QString reason = QString::fromStdString(Device.LastError());
    if (reason.startsWith(QLatin1String(platform::kPermissionDeniedText))) {
        return reason +
               QStringLiteral("\nYou may not open this device. Install the udev rule "
                              "70-welkor-zidav.rules into /etc/udev/rules.d, then run\n"
                              "  sudo udevadm control --reload-rules\n"
                              "and plug the station in again. 'welkor-zidav-ctl doctor' prints "
                              "the exact commands.");
    }
    if (reason.startsWith(QLatin1String(platform::kInUseText))) {
        return reason + QStringLiteral("\nAnother configurator window or welkor-zidav-ctl "
                                       "holds the station. Close it and press Refresh.");
    }
    return {};
}

void SetStatus(TWelkorZidavRS& W, int Message, const QColor& Color) {
    W.lbl5_lng = Message;
    SetStatusColour(W.lbl5, Color);
}

} // namespace

void TWelkorZidavRS::HidCtlDeviceChange(const std::vector<const platform::TJvHidDevice*>& Before) {
    // The grid stays as the last scan filled it. A station plugged in while no device is
    // selected is looked for and read as Refresh does, once the start-up has made its own scan.
    // Behind a running exchange it waits its turn.
    if (!FScanned || FSession.Chosen() != nullptr) {
        return;
    }
    const std::vector<int> arrived = Arrivals(Before, FSession.Devices());
    if (std::any_of(arrived.begin(), arrived.end(),
                    [this](int I) { return FSession.IsStation(I); })) {
        RunWhenDeviceFree([this] {
            if (FSession.Chosen() == nullptr) {
                btnScanClick();
            }
        });
    }
}

void TWelkorZidavRS::SelectedDeviceGone() {
    // As after a scan that found no station; besides, what the window shows of the station is
    // no longer current, and the values grid goes back to its empty state.
    SetStatus(*this, 12, kRed);
    SetLangStat();
    for (QPushButton* button : {btnInfo, btn3, btn1, btn2}) {
        button->setEnabled(false);
    }
    FContext.StationReady = false;
    FValues->StopPolling();
    MarkShownCurrent(false);
    FValues->ShowReset();
    btnReadWriteEnabled();
}

void TWelkorZidavRS::MarkShownCurrent(bool Current) {
    // Greyed, not emptied: the user can still read what the station said last.
    for (QWidget* shown :
         {static_cast<QWidget*>(lbl2), static_cast<QWidget*>(lbl15), ts1, ts2, ts3, ts4}) {
        shown->setEnabled(Current);
    }
}

bool TWelkorZidavRS::SelectionGone() const {
    return FSession.ChosenStationGone();
}

bool TWelkorZidavRS::WelHidTestFunc(int I) {
    return FSession.IsStation(I);
}

bool TWelkorZidavRS::SelWelHidTest(int ARow) {
    // The device the row shows, wherever the list holds it now; none when it is gone.
    const int index = FSession.IndexOf(RowCore(SG1, ARow));
    const bool result = WelHidTestFunc(index);
    // The status never contradicts the row: what the device is, by its strings, or by the row's
    // texts when it went. A device of the maker that is no station (its programmer) is from the
    // maker all the same, and a station that went is not connected.
    std::wstring vendor;
    std::wstring product;
    if (index >= 0) {
        const platform::TJvHidDevice* core =
            FSession.Devices()[static_cast<std::size_t>(index)]->GetCore();
        vendor = core->VendorName();
        product = core->ProductName();
    } else if (ARow >= 1 && ARow < SG1->rowCount() && SG1->item(ARow, 0) != nullptr &&
               SG1->item(ARow, 1) != nullptr) {
        vendor = SG1->item(ARow, 0)->text().toStdWString();
        product = SG1->item(ARow, 1)->text().toStdWString();
    }
    if (result) {
        SetStatus(*this, 9, kGreen);
    } else if (station::IsStationStrings(vendor, product)) {
        SetStatus(*this, 12, kRed);
    } else if (station::IsMakerString(vendor)) {
        SetStatus(*this, kStatusNotAStation, kRed);
    } else {
        SetStatus(*this, 10, kRed);
    }
    SetLangStat();
    return result;
}

bool TWelkorZidavRS::BtnScanFunc() {
    // The selected device may have gone before its notice came.
    const bool gone = FSession.Enumerate() && SelectionGone();
    const std::vector<wlink::TDevicePtr>& devices = FSession.Devices();
    const int n = static_cast<int>(devices.size());
    int station = -1;
    {
        // Refilling moves the grid's current cell; that is no selection by the user.
        const QSignalBlocker quiet(SG1);
        SG1->setRowCount(n + 1);
        for (int i = 0; i < n; ++i) {
            const platform::TJvHidDevice* core = devices[static_cast<std::size_t>(i)]->GetCore();
            const platform::THidAttributes ids = core->Attributes();
            const QString texts[4] = {FromWide(core->VendorName()), FromWide(core->ProductName()),
                                      QStringLiteral("%1/%2")
                                          .arg(ids.VendorID, 4, 16, QLatin1Char('0'))
                                          .arg(ids.ProductID, 4, 16, QLatin1Char('0'))
                                          .toUpper(),
                                      FromWide(core->SerialNumber())};
            const QString hint = AccessHint(*core);
            for (int c = 0; c < 4; ++c) {
                auto* cell = new QTableWidgetItem(texts[c]);
                cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                cell->setToolTip(hint);
                SG1->setItem(i + 1, c, cell);
            }
            SG1->item(i + 1, 0)->setData(Qt::UserRole,
                                         QVariant::fromValue(reinterpret_cast<quintptr>(core)));
        }
        for (int i = 0; i < n; ++i) {
            if (WelHidTestFunc(i)) {
                station = i; // with several stations the last one is chosen
            }
        }
        // Only the maker's devices are shown; the others stay in the grid, hidden (no height),
        // where neither the mouse nor the keyboard can reach them.
        const int rowHeight = SG1->verticalHeader()->defaultSectionSize();
        for (int r = 1; r <= n; ++r) {
            const bool maker = station::IsMakerString(SG1->item(r, 0)->text().toStdWString());
            SG1->setRowHidden(r, !maker);
            if (maker) {
                SG1->setRowHeight(r, rowHeight);
            }
        }
        if (station >= 0) {
            SG1->setCurrentCell(station + 1, 0);
        }
    }
    const bool result = station >= 0;
    if (result) {
        SetStatus(*this, 11, kGreen);
        SG1->setFocus();
        SRowNo = station + 1;
        FSession.Choose(devices[static_cast<std::size_t>(station)]->GetCore());
        MarkShownCurrent(true); // the identity labels follow with their next reads
    } else {
        SetStatus(*this, 12, kRed);
    }
    SetLangStat();
    for (QPushButton* button : {btnInfo, btn3, btn1, btn2}) {
        button->setEnabled(result);
    }
    FContext.StationReady = result;
    FScanned = true;
    btnReadWriteEnabled();
    if (gone && !result) {
        SelectedDeviceGone();
    }
    return result;
}

void TWelkorZidavRS::ShowPollOutcome(bool Answered, bool AnyValues) {
    const bool failing = lbl5_lng == kStatusNoAnswer || lbl5_lng == kStatusNoValues;
    if (AnyValues) {
        if (failing) {
            SetStatus(*this, FStationStatus, kGreen);
            SetLangStat();
        }
        return;
    }
    // Only a station's good state gives way: the state of another device the user chose, or of
    // a station that went, says more than the poll.
    if (!failing && lbl5_lng != 9 && lbl5_lng != 11) {
        return;
    }
    if (!failing) {
        FStationStatus = lbl5_lng;
    }
    SetStatus(*this, Answered ? kStatusNoValues : kStatusNoAnswer, kRed);
    SetLangStat();
}

void TWelkorZidavRS::SG1SelectCell(int ACol, int ARow, bool& CanSelect) {
    Q_UNUSED(ACol);
    CanSelect = true;
    SRowNo = ARow;
    const platform::TJvHidDevice* core = RowCore(SG1, ARow);
    FSession.Choose(core);
    // The device the user chose is opened and locked, station or not.
    const int index = FSession.IndexOf(core);
    if (index >= 0) {
        FSession.Claim(index);
    }
}

void TWelkorZidavRS::SG1MouseUp() {
    SelWelHidTest(SRowNo);
}

wlink::TDevicePtr TWelkorZidavRS::SelectedDevice() const {
    if (SRowNo < 1) {
        return nullptr;
    }
    // The grid row must still show the device that was selected (a scan refills the rows), and
    // the list, rebuilt on every device change, must still hold it, wherever it stands there now.
    const platform::TJvHidDevice* chosen = FSession.Selection().Chosen();
    if (chosen == nullptr || RowCore(SG1, SRowNo) != chosen) {
        return nullptr;
    }
    return FSession.Chosen();
}
