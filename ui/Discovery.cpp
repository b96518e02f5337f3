// The device list, the station test and the selection in the device grid.

#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>

#include "platform/DeviceLock.h"
#include "ui/UiText.h"
#include "ui/uMainWelkorZidavRS.h"

namespace {

const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

// Upper case for the ASCII letters a..z only; every other character stays as it is.
QString AsciiUpper(QString S) {
    for (QChar& c : S) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            c = QChar(c.unicode() - 'a' + 'A');
        }
    }
    return S;
}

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

// Index of the list entry that wraps Core, -1 when the list holds none.
int IndexOfCore(const std::vector<wlink::TDevicePtr>& List, const platform::TJvHidDevice* Core) {
    if (Core == nullptr) {
        return -1;
    }
    const auto found = std::find_if(List.begin(), List.end(), [Core](const wlink::TDevicePtr& D) {
        return D && D->GetCore() == Core;
    });
    return found == List.end() ? -1 : static_cast<int>(found - List.begin());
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
    // The label draws its text in its foreground role, which follows the window's button-face
    // background (ButtonText), not necessarily WindowText.
    SetPaletteColor(W.lbl5, W.lbl5->foregroundRole(), Color);
}

} // namespace

bool TWelkorZidavRS::HidCtlEnumerate(platform::TJvHidDevice& HidDev, int Idx) {
    HidDev.NumInputBuffers = 128;
    HidDev.NumOverlappedBuffers = 128;
    // A device claimed by an earlier enumeration is refused here and listed all the same.
    platform::TJvHidDevice* claimed = nullptr;
    if (HidCtl) {
        HidCtl->CheckOutByIndex(claimed, Idx);
    }
    auto wrapper = std::make_shared<wlink::THidDevice>();
    wrapper->SetCore(&HidDev);
    HidDevArr.push_back(std::move(wrapper));
    return true;
}

void TWelkorZidavRS::HidCtlDeviceChange() {
    // The grid, the selection and the status stay until the next Refresh. A wrapper that an
    // exchange still holds stays alive with it.
    HidDevArr.clear();
    if (HidCtl) {
        HidCtl->Enumerate();
    }
}

bool TWelkorZidavRS::WelHidTestFunc(int I) {
    if (I < 0 || I >= static_cast<int>(HidDevArr.size())) {
        return false;
    }
    const wlink::TDevicePtr& device = HidDevArr[static_cast<std::size_t>(I)];
    const platform::TJvHidDevice* core = device ? device->GetCore() : nullptr;
    if (core == nullptr) {
        return false;
    }
    if (!AsciiUpper(FromWide(core->VendorName())).contains(QLatin1String("KORVANT"))) {
        return false;
    }
    const QString product = AsciiUpper(FromWide(core->ProductName()));
    return product.contains(QLatin1String("WELKOR")) && product.contains(QLatin1String("ZIDAV"));
}

bool TWelkorZidavRS::SelWelHidTest(int ARow) {
    // The device the row shows, wherever the list holds it now; none when it is gone.
    const bool result = WelHidTestFunc(IndexOfCore(HidDevArr, RowCore(SG1, ARow)));
    if (result) {
        SetStatus(*this, 9, kGreen);
    } else {
        SetStatus(*this, 10, kRed);
    }
    SetLangStat();
    return result;
}

bool TWelkorZidavRS::BtnScanFunc() {
    HidDevArr.clear();
    if (HidCtl) {
        HidCtl->Enumerate();
    }
    const int n = static_cast<int>(HidDevArr.size());
    int station = -1;
    {
        // Refilling moves the grid's current cell; that is no selection by the user.
        const QSignalBlocker quiet(SG1);
        SG1->setRowCount(n + 1);
        for (int i = 0; i < n; ++i) {
            const platform::TJvHidDevice* core = HidDevArr[static_cast<std::size_t>(i)]->GetCore();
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
        // Only the maker's devices are shown; the others stay in the grid with no height.
        const int rowHeight = SG1->verticalHeader()->defaultSectionSize();
        for (int r = 1; r <= n; ++r) {
            const bool maker =
                AsciiUpper(SG1->item(r, 0)->text()).contains(QLatin1String("KORVANT"));
            SG1->setRowHeight(r, maker ? rowHeight : 0);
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
        FSelectedCore = HidDevArr[static_cast<std::size_t>(station)]->GetCore();
    } else {
        SetStatus(*this, 12, kRed);
    }
    SetLangStat();
    for (QPushButton* button : {btnInfo, btn3, btn1, btn2}) {
        button->setEnabled(result);
    }
    ScanFuncRes = result;
    btnReadWriteEnabled();
    return result;
}

void TWelkorZidavRS::SG1SelectCell(int ACol, int ARow, bool& CanSelect) {
    Q_UNUSED(ACol);
    CanSelect = true;
    SRowNo = ARow;
    FSelectedCore = RowCore(SG1, ARow);
}

void TWelkorZidavRS::SG1MouseUp() {
    SelWelHidTest(SRowNo);
}

wlink::TDevicePtr TWelkorZidavRS::SelectedDevice() const {
    if (SRowNo < 1 || SRowNo > static_cast<int>(HidDevArr.size()) || FSelectedCore == nullptr) {
        return nullptr;
    }
    // The grid row must still show the device that was selected (a scan refills the rows), and
    // the list, rebuilt on every device change, must still hold it.
    if (RowCore(SG1, SRowNo) != FSelectedCore) {
        return nullptr;
    }
    const int index = IndexOfCore(HidDevArr, FSelectedCore);
    return index < 0 ? nullptr : HidDevArr[static_cast<std::size_t>(index)];
}
