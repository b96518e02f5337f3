// SPDX-License-Identifier: MIT
#pragma once
// The device panel: the device grid with Refresh and the device status (in pnl3), and the
// identity bar with the station's info text and serial number (in pnl2). It lists the devices
// the session holds, finds and chooses the station, lets the user choose another row's device,
// and says in lbl5 what the chosen device is and how its polls fare. GUI thread only; every
// exchange lets pending events run, so a handler may run in the middle of another's exchange.

#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "ui/TStringGrid.h"
#include "ui/pages/PageContext.h"

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace ui {
class TImageList;
} // namespace ui

namespace platform {
class TJvHidDevice;
}

namespace ui::pages {

class TDevicePanel final : public QObject {
    Q_OBJECT

public:
    // Builds the device controls in Pnl3 and the identity bar in Pnl2; the buttons take their
    // images from ButtonImages.
    TDevicePanel(station::TStationSession& Session, TPageContext& Context, QFrame* Pnl3,
                 QFrame* Pnl2, const TImageList& ButtonImages);

    // --- Discovery and selection ---
    void btnScanClick();          // scan; a station found is asked for its info and S/N
    bool BtnScanFunc();           // enumerate, fill the grid, choose the station
    bool WelHidTestFunc(int I);   // station test on list entry I
    bool SelWelHidTest(int ARow); // station test on grid row ARow, with status
    void SG1SelectCell(int ACol, int ARow, bool& CanSelect);
    void SG1MouseUp();
    // The device list was rebuilt on a device change; Before: the devices listed until then.
    void HidCtlDeviceChange(const std::vector<const platform::TJvHidDevice*>& Before);
    // The commands go to the session's current device (TStationSession::Chosen): the device of
    // the selected grid row while the row still shows it.
    int SRowNo() const { return FRow; } // selected grid row; -1 before any

    // --- Identity ---
    // Read and show the info text or the serial number of the selected device now.
    bool BtnInfoFunc();
    bool BtnSNFunc();
    // Info and S/N buttons: the device selected at the press is read when the station is free,
    // whatever is selected by then.
    void btnInfoClick();
    void btn3Click();

    // --- The device status ---
    // Shows in lbl5 a poll that got no values from any channel (red), and the station's state
    // again once a poll gets values. Answered: some channel answered at all.
    void ShowPollOutcome(bool Answered, bool AnyValues);
    // The message lbl5 shows; none before the first scan.
    std::optional<TMessage> Status() const { return FStatus; }
    void SetLangStat(); // lbl5 in the language in force
    // The panel's captions in the language in force; the device status keeps its text.
    void Retranslate();
    // The window's colours changed: the status colour is chosen again to stay readable.
    void PaletteChanged();

    // The Tab key reaches Next after Refresh.
    void SetTabOrderAfterScan(QWidget* Next);

signals:
    // --- What the other pages do when the station comes or goes (connected by the window) ---
    // A scan ended; Found: it chose a station, whose settings pages are current again.
    void Scanned(bool Found);
    // The station a scan found answered its info: the page in front reads, the poll is armed.
    void StationAnswered();
    // The chosen station was unplugged: what is shown of it is no longer current.
    void StationGone();
    // An S/N read ended: the serial number as it gave it; empty when unknown (a recording names
    // no station that did not answer).
    void SerialRead(const QString& Serial);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // --- Controls, named as the window definition names them (also their objectName) ---
    TStringGrid* SG1;     // device grid
    QPushButton* btnScan; // Refresh
    QLabel* lbl5;         // device status
    QPushButton* btnInfo;
    QLabel* lbl2;      // info text
    QPushButton* btn3; // S/N
    QLabel* lbl15;     // serial number

    void Build(QFrame* Pnl3, QFrame* Pnl2, const TImageList& ButtonImages);
    void ConnectHandlers();
    void SetStatus(TMessage Message, bool Good);
    // What a grid row was filled from: the device, only compared, never used to reach it (the
    // session's list does that), and its USB strings, which say what the row showed once the
    // device has gone.
    struct TRow {
        const platform::TJvHidDevice* Device = nullptr;
        std::wstring Vendor;
        std::wstring Product;
    };
    // Grid row Row's; an empty one (no device) for the title row and rows beyond.
    const TRow& RowAt(int Row) const;
    // The selected station was unplugged: status, buttons and what is shown follow.
    void SelectedDeviceGone();
    // The info text or serial number of the device of Target, shown.
    bool ShowInfo(const station::TTarget& Target);
    bool ShowSerial(const station::TTarget& Target);

    station::TStationSession& FSession;
    TPageContext& FContext;
    QFrame* FPnl3;
    QFrame* FPnl2;
    std::vector<TRow> FRows;         // by grid row; the title row's holds no device
    int FRow = -1;                   // SRowNo
    std::optional<TMessage> FStatus; // shown in lbl5
    // The station's state (selected, or of the maker) that a failing poll's message covers.
    TMessage FStationStatus = TMessage::StationSelected;
    bool FScanned = false; // a scan has run (the start-up's own, at least)
};

} // namespace ui::pages
