// SPDX-License-Identifier: MIT
#include "ui/pages/DevicePanel.h"

#include <QColor>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>
#include <array>

#include "link/uD7toD10.h"
#include "link/uWelkorCommands.h"
#include "platform/DeviceLock.h"
#include "station/StationIo.h"
#include "station/StationJobs.h"
#include "station/StationSession.h"
#include "ui/Contrast.h"
#include "ui/TImageList.h"
#include "ui/TStringGrid.h"
#include "ui/UiText.h"
#include "ui/pages/PageControls.h"

namespace ui::pages {

namespace {

const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

// The titles of the device grid's columns (140 pixels wide).
constexpr std::array<const char*, 4> kGridTitles = {{
    //: Column title: the maker's name a USB device gives
    QT_TRANSLATE_NOOP("ui::pages::TDevicePanel", "Vendor Name"),
    //: Column title: the product name a USB device gives
    QT_TRANSLATE_NOOP("ui::pages::TDevicePanel", "Product Name"),
    //: Column title: USB vendor and product ids
    QT_TRANSLATE_NOOP("ui::pages::TDevicePanel", "VID / PID"),
    //: Column title: the device's id in the system (its path)
    QT_TRANSLATE_NOOP("ui::pages::TDevicePanel", "USB device id"),
}};

QString FromWide(const std::wstring& S) {
    return QString::fromStdWString(S);
}

// Tooltip of a device row whose node this program could not claim for a reason the user can fix:
// the reason and the fix; empty otherwise. In English in every language, as the system's reason
// before it and the commands in it.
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

} // namespace

TDevicePanel::TDevicePanel(station::TStationSession& Session, TPageContext& Context, QFrame* Pnl3,
                           QFrame* Pnl2, const TImageList& ButtonImages)
    : FSession(Session), FContext(Context), FPnl3(Pnl3), FPnl2(Pnl2), FRows(1) {
    Build(Pnl3, Pnl2, ButtonImages);
    ConnectHandlers();
}

void TDevicePanel::Build(QFrame* Pnl3, QFrame* Pnl2, const TImageList& ButtonImages) {
    // Device grid, Refresh and the device status in pnl3.
    SG1 = Named(new TStringGrid(1, 4, Pnl3), "SG1");
    SG1->setGeometry(4, 5, 586, 117);
    SG1->horizontalHeader()->hide();
    SG1->verticalHeader()->hide();
    SG1->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG1->setSelectionMode(QAbstractItemView::SingleSelection);
    SG1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SG1->horizontalHeader()->setDefaultSectionSize(140);
    SG1->verticalHeader()->setDefaultSectionSize(20);
    SG1->verticalHeader()->setMinimumSectionSize(0);
    for (int c = 0; c < static_cast<int>(kGridTitles.size()); ++c) {
        auto* cell = new QTableWidgetItem; // its title: Retranslate
        cell->setFlags(Qt::ItemIsEnabled);
        cell->setBackground(Pnl3->palette().button());
        SG1->setItem(0, c, cell);
    }
    btnScan = MakeButton(Pnl3, "btnScan", QString(), {4, 128, 75, 28});
    btnScan->setIcon(ButtonImages.Icon(2));
    lbl5 = MakeLabel(Pnl3, "lbl5", "---", 90, 135);
    QFont bold = Pnl3->font();
    bold.setBold(true);
    lbl5->setFont(bold);

    // The identity bar in pnl2.
    btnInfo = MakeButton(Pnl2, "btnInfo", "&Info", {4, 6, 75, 28});
    btnInfo->setIcon(ButtonImages.Icon(0));
    lbl2 = MakeLabel(Pnl2, "lbl2", "---", 90, 14);
    btn3 = MakeButton(Pnl2, "btn3", "&S/N", {368, 6, 65, 28});
    btn3->setIcon(ButtonImages.Icon(3));
    lbl15 = MakeLabel(Pnl2, "lbl15", "---", 439, 14);

    Pnl3->installEventFilter(this);
    Pnl2->installEventFilter(this);
    Retranslate();
}

void TDevicePanel::ConnectHandlers() {
    connect(&FSession, &station::TStationSession::DevicesChanged, this,
            [this](const std::vector<const platform::TJvHidDevice*>& Before) {
                HidCtlDeviceChange(Before);
            });
    connect(&FSession, &station::TStationSession::ChosenGone, this,
            [this] { SelectedDeviceGone(); });

    // Refresh, Info and S/N talk to the station: each waits for a running exchange.
    connect(btnScan, &QPushButton::clicked, this,
            [this] { FSession.RunWhenFree([this] { btnScanClick(); }); });
    connect(btnInfo, &QPushButton::clicked, this, [this] { btnInfoClick(); });
    connect(btn3, &QPushButton::clicked, this, [this] { btn3Click(); });
    connect(SG1, &QTableWidget::currentCellChanged, this,
            [this](int Row, int Col, int PreviousRow, int PreviousColumn) {
                // (The scan moves the current cell with the signals blocked: every change that
                // arrives here is the user's, by mouse or by keyboard.)
                // Row 0 holds the titles: it is never selected, the selection stays where it was.
                if (Row == 0) {
                    const QSignalBlocker quiet(SG1);
                    if (PreviousRow > 0) {
                        SG1->setCurrentCell(PreviousRow, PreviousColumn);
                    } else {
                        SG1->setCurrentItem(nullptr);
                    }
                    return;
                }
                bool canSelect = true;
                SG1SelectCell(Col, Row, canSelect);
                // A move to another row by keyboard selects as a click does: the row's device is
                // tested and the status says what it is (a click's release tests it once more).
                if (Row != PreviousRow) {
                    SelWelHidTest(FRow);
                }
            });
    SG1->viewport()->installEventFilter(this); // mouse release: SG1MouseUp
}

bool TDevicePanel::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type type = Event->type();
    if (Watched == SG1->viewport() &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
        SG1->rowAt(static_cast<QMouseEvent*>(Event)->position().toPoint().y()) == 0) {
        return true; // the title row takes no selection; its release still tests the selected row
    }
    if (Watched == SG1->viewport() && type == QEvent::MouseButtonRelease) {
        SG1MouseUp(); // any button, any modifier; the view handles the release too
    }
    if (type == QEvent::Resize && (Watched == FPnl3 || Watched == FPnl2)) {
        // Anchored as designed, should a window manager give the window another size than the
        // one it asks for: the device grid on all sides, Refresh and status at the bottom left,
        // the serial number top right.
        const int wider = static_cast<QWidget*>(Watched)->width() - kDesignWidth;
        if (Watched == FPnl3) {
            const int h = FPnl3->height();
            SG1->setGeometry(4, 5, 586 + wider, h - 45);
            btnScan->move(4, h - 34);
            lbl5->move(90, h - 27);
        } else {
            btn3->move(368 + wider, 6);
            lbl15->move(439 + wider, 14);
        }
    }
    return QObject::eventFilter(Watched, Event);
}

// --- Discovery and selection ---

void TDevicePanel::btnScanClick() {
    if (!BtnScanFunc()) {
        return;
    }
    if (BtnInfoFunc()) {
        emit StationAnswered();
    }
    BtnSNFunc();
}

const TDevicePanel::TRow& TDevicePanel::RowAt(int Row) const {
    static const TRow kNone;
    if (Row < 1 || Row >= static_cast<int>(FRows.size())) {
        return kNone;
    }
    return FRows[static_cast<std::size_t>(Row)];
}

void TDevicePanel::SetStatus(TMessage Message, bool Good) {
    FStatus = Message;
    SetStatusColour(lbl5, Good ? kGreen : kRed);
}

void TDevicePanel::SetLangStat() {
    if (FStatus) {
        SetLabelText(lbl5, FContext.Message(*FStatus));
    }
}

void TDevicePanel::HidCtlDeviceChange(const std::vector<const platform::TJvHidDevice*>& Before) {
    // The grid stays as the last scan filled it. A station plugged in while no device is
    // selected is looked for and read as Refresh does, once the start-up has made its own scan.
    // Behind a running exchange it waits its turn.
    if (!FScanned || FSession.Chosen() != nullptr) {
        return;
    }
    const std::vector<int> arrived = station::Arrivals(Before, FSession.Devices());
    if (std::any_of(arrived.begin(), arrived.end(),
                    [this](int I) { return FSession.IsStation(I); })) {
        FSession.RunWhenFree([this] {
            if (FSession.Chosen() == nullptr) {
                btnScanClick();
            }
        });
    }
}

void TDevicePanel::SelectedDeviceGone() {
    // As after a scan that found no station; besides, what is shown of the station is no longer
    // current (greyed, not emptied: the user can still read what the station said last).
    SetStatus(TMessage::StationNotConnected, false);
    SetLangStat();
    btnInfo->setEnabled(false);
    btn3->setEnabled(false);
    FContext.SetStationReady(false);
    lbl2->setEnabled(false);
    lbl15->setEnabled(false);
    emit StationGone();
}

bool TDevicePanel::WelHidTestFunc(int I) {
    return FSession.IsStation(I);
}

bool TDevicePanel::SelWelHidTest(int ARow) {
    // The device the row shows, wherever the list holds it now; none when it is gone.
    const TRow& row = RowAt(ARow);
    const bool result = WelHidTestFunc(FSession.IndexOf(row.Device));
    // The status never contradicts the row: what the device is by the strings the row was filled
    // from, also when it went. A device of the maker that is no station (its programmer) is from
    // the maker all the same, and a station that went is not connected.
    if (result) {
        SetStatus(TMessage::MakerDevice, true);
    } else if (station::IsStationStrings(row.Vendor, row.Product)) {
        SetStatus(TMessage::StationNotConnected, false);
    } else if (station::IsMakerString(row.Vendor)) {
        SetStatus(TMessage::NotAStation, false);
    } else {
        SetStatus(TMessage::NotMakerDevice, false);
    }
    SetLangStat();
    return result;
}

bool TDevicePanel::BtnScanFunc() {
    // The selected device may have gone before its notice came.
    const bool gone = FSession.Enumerate() && FSession.ChosenStationGone();
    const std::vector<wlink::TDevicePtr>& devices = FSession.Devices();
    const int n = static_cast<int>(devices.size());
    int station = -1;
    {
        // Refilling moves the grid's current cell; that is no selection by the user.
        const QSignalBlocker quiet(SG1);
        SG1->setRowCount(n + 1);
        FRows.assign(1, TRow{});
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
            FRows.push_back({core, core->VendorName(), core->ProductName()});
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
            const bool maker = station::IsMakerString(FRows[static_cast<std::size_t>(r)].Vendor);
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
        SetStatus(TMessage::StationSelected, true);
        SG1->setFocus();
        FRow = station + 1;
        FSession.Choose(devices[static_cast<std::size_t>(station)]->GetCore());
        lbl2->setEnabled(true); // the identity labels follow with their next reads
        lbl15->setEnabled(true);
    } else {
        SetStatus(TMessage::StationNotConnected, false);
        // The refilled grid's selected row shows another device than the one chosen: the
        // commands go to none, until a new choice.
        if (FSession.Chosen() != nullptr && RowAt(FRow).Device != FSession.Selection().Chosen()) {
            FSession.Choose(nullptr);
        }
    }
    SetLangStat();
    btnInfo->setEnabled(result);
    btn3->setEnabled(result);
    FContext.SetStationReady(result);
    FScanned = true;
    emit Scanned(result);
    if (gone && !result) {
        SelectedDeviceGone();
    }
    return result;
}

void TDevicePanel::SG1SelectCell(int ACol, int ARow, bool& CanSelect) {
    Q_UNUSED(ACol);
    CanSelect = true;
    FRow = ARow;
    const platform::TJvHidDevice* core = RowAt(ARow).Device;
    FSession.Choose(core);
    // The device the user chose is opened and locked, station or not.
    const int index = FSession.IndexOf(core);
    if (index >= 0) {
        FSession.Claim(index);
    }
}

void TDevicePanel::SG1MouseUp() {
    SelWelHidTest(FRow);
}

// --- Identity ---

bool TDevicePanel::BtnInfoFunc() {
    return ShowInfo(FContext.Target());
}

bool TDevicePanel::ShowInfo(const station::TTarget& Target) {
    lbl2->setEnabled(true); // what it shows next is current
    if (const auto why = FContext.CannotRun(Target)) {
        SetLabelText(lbl2, FContext.Message(*why));
        return false;
    }
    const station::TReply reply = station::ReadInfo(Target.Device);
    // A refusal carries no text: the label shows it empty, as any other answer.
    const bool ok = reply.Ok() || reply.Failure == station::TFailure::Refused;
    // The whole payload is the text, shown as it came (plain text, never markup).
    SetLabelText(lbl2, ok ? QString::fromStdU16String(wlink::Wi(reply.Payload))
                          : FContext.Message(TMessage::InfoReadError));
    return ok;
}

bool TDevicePanel::BtnSNFunc() {
    return ShowSerial(FContext.Target());
}

bool TDevicePanel::ShowSerial(const station::TTarget& Target) {
    emit SerialRead(QString()); // unknown until the station answers
    lbl15->setEnabled(true);
    if (const auto why = FContext.CannotRun(Target)) {
        SetLabelText(lbl15, FContext.Message(*why));
        return false;
    }
    const station::TReply reply = station::ReadSerial(Target.Device);
    if (!reply.Answered()) {
        SetLabelText(lbl15, FContext.Message(TMessage::SerialReadError));
        return false;
    }
    const std::optional<QString> serial = station::SerialText(reply.Payload);
    emit SerialRead(serial.value_or(QString()));
    SetLabelText(lbl15, serial.value_or(FContext.Message(TMessage::WrongStringLength) +
                                        QStringLiteral(" (%1b)").arg(reply.Payload.size())));
    return true;
}

void TDevicePanel::btnInfoClick() {
    const station::TTarget target = FContext.Target();
    FSession.RunWhenFree([this, target] { ShowInfo(target); });
}

void TDevicePanel::btn3Click() {
    const station::TTarget target = FContext.Target();
    FSession.RunWhenFree([this, target] { ShowSerial(target); });
}

// --- The device status ---

void TDevicePanel::ShowPollOutcome(bool Answered, bool AnyValues) {
    const bool failing = FStatus == TMessage::NoAnswer || FStatus == TMessage::NoValues;
    if (AnyValues) {
        if (failing) {
            SetStatus(FStationStatus, true);
            SetLangStat();
        }
        return;
    }
    // Only a station's good state gives way: the state of another device the user chose, or of
    // a station that went, says more than the poll.
    if (!failing && FStatus != TMessage::MakerDevice && FStatus != TMessage::StationSelected) {
        return;
    }
    if (!failing) {
        FStationStatus = *FStatus;
    }
    SetStatus(Answered ? TMessage::NoValues : TMessage::NoAnswer, false);
    SetLangStat();
}

void TDevicePanel::Retranslate() {
    for (int c = 0; c < static_cast<int>(kGridTitles.size()); ++c) {
        if (QTableWidgetItem* cell = SG1->item(0, c)) {
            cell->setText(tr(kGridTitles[static_cast<std::size_t>(c)]));
        }
    }
    //: Button: lists the devices again and looks for the station; the letter after & is its
    //: Alt key (75 pixels wide, with an icon)
    btnScan->setText(tr("Re&fresh"));
    //: The device grid has no caption on screen: its name for screen readers
    SG1->setAccessibleName(tr("Device list"));
}

void TDevicePanel::SetTabOrderAfterScan(QWidget* Next) {
    QWidget::setTabOrder(btnScan, Next);
}

void TDevicePanel::PaletteChanged() {
    RefreshStatusColour(lbl5); // readable on the new background
}

} // namespace ui::pages
