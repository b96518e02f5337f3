// SPDX-License-Identifier: MIT
#pragma once
// The settings editor: the pages Communication (ts1), Sensor A (ts2), Sensor B (ts3) and
// Sensor C, the wind sensor (ts4), and the Read and Write buttons under them. Reads the block of
// the page in front into its controls, checks the edit fields as they are typed, writes the
// page's block (never one with a bad field) and counts it done only when it was read back equal,
// and runs sensor detection (channels A and B) and north calibration (channel C).
// GUI thread only. Every exchange lets pending events run while it waits, so any handler below
// may run in the middle of another one's exchange.
//
// A press of Read, Write or a job's button takes what the command needs at once: the page, the
// block built from what the page shows, the device. Held back for its turn, the command runs with
// that, whatever page is shown by then; when its device was unplugged meanwhile it says so.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "station/SettingsBlocks.h"
#include "station/StationIo.h"
#include "ui/pages/PageContext.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace ui {
class TImageList;
} // namespace ui

namespace ui::pages {

class TSettingsPages : public QObject {
    Q_OBJECT

public:
    // Adds the four pages to Tabs, as its pages 0..3.
    TSettingsPages(station::TStationSession& Session, TPageContext& Context, QTabWidget* Tabs);
    // Adds the Read and Write buttons to Bottom; Images holds their images. Called where the
    // window builds its bottom panel, so that the keyboard reaches the buttons after the pages.
    void BuildButtons(QWidget* Bottom, const TImageList& Images);

    // --- Reading ---
    // Reads the block of the page in front into it; the status text: "OK" or why not, empty on
    // a page without a block.
    QString BtnReadFunc();
    // Reads block Page from the device of Target into its page, shown or not; the status text as
    // BtnReadFunc's.
    QString ReadPage(int Page, const station::TTarget& Target);
    // Shows a read of block ApNdx in its page; the status text: "OK" or why not.
    QString ShowBlockReply(int ApNdx, const station::TReply& Reply);
    // The Read button: the page in front and the device are taken at the press; when it runs,
    // "Read values", then what the read gave. Refused while a Read or a Write runs.
    void btnReadClick();
    // The page in front shows what the station holds now, the status line the read's outcome
    // (on the four settings pages only).
    void ShowPageRead();

    // --- Writing ---
    // The block the page ApNdx shows, built from its controls; Fragments name its bad fields.
    // While a detection or a calibration is the activity, the job's block (station::BuildJobBlock).
    station::settings::TBuilt PageBlock(int ApNdx) const;
    // The Write button: the block the page in front shows is checked and taken at the press,
    // with the device, and written when the station is free.
    void btnWriteClick();
    // Status texts of a write: one the station refused, naming the acknowledge's meaning; one
    // read back different, naming the fields as the pages caption them.
    QString RefusedText(std::uint8_t Ack) const;
    QString ReadBackDiffersText(const std::vector<station::TFieldDiff>& Diffs) const;

    // --- Field checks, on every key release in the field: light red while the text fails ---
    static bool EdtTextBoxTest(const QString& S); // sensor name: <= 16 UTF-16 units, codes <= 128
    void edt1KeyUp();
    void edt5KeyUp();
    void edt6KeyUp();
    void edt2KeyUp();
    void edt7KeyUp();
    void edt9KeyUp();
    void edt12KeyUp();
    // Read and Write usable only with a station, on a settings page, and while no detection or
    // calibration runs; the status line is emptied when they are not.
    void btnReadWriteEnabled();
    // A scan ended; Found: it chose a station. Detection follows it, and with a station what the
    // pages show is current again with their next read.
    void StationScanned(bool Found);
    // The chosen station went: detection off, the pages greyed, not emptied (the user can still
    // read what the station said last).
    void StationGone();

    // --- Sensor detection (btn1, btn2) and north calibration (btn4) ---
    void BtnAutoDetekceProc();
    void BtnAutoKalibraceProc();
    void btn1Click();
    void btn2Click();
    void btn4Click();

    // The texts of the pages in the language in force; the Sensor B and C pages take the
    // captions of Sensor A.
    void Retranslate();
    // Only the Sensor B and C pages take the captions of Sensor A, as they stand.
    void CopySensorATexts();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override; // the fields' key releases

private:
    // --- Controls, named as the window definition names them (also their objectName) ---
    QWidget* ts1; // Communication
    QLabel* lbl6;
    QLineEdit* edt1; // device address 1..250
    QLabel* lbl17;
    QLabel* lbl7;
    QComboBox* cbb1; // baud rate code 0..11
    QLabel* lbl8;
    QComboBox* cbb2; // communication word code 0..5
    QLabel* lbl9;
    QComboBox* cbb3; // protocol: item 0 Quelto (code 1), item 1 Modbus RTU (code 2)
    QLabel* lbl10;
    QLineEdit* edt5; // Quelto timeout 1..255 (x 10 ms)
    QLabel* lbl25;
    QLabel* lbl11;
    QLineEdit* edt6; // Modbus RTU termination 4..100
    QLabel* lbl21;
    QWidget* ts2; // Sensor A
    QLabel* lbl14;
    QComboBox* cbb4; // sensor type of channel A
    QPushButton* btn1;
    QLabel* lbl16;
    QLineEdit* edt7; // name of sensor A
    QLabel* lbl26;
    QLabel* lbl13;
    QLineEdit* edt4; // hidden: measurement speed of A
    QWidget* ts3;    // Sensor B
    QLabel* lbl18;
    QComboBox* cbb5;
    QPushButton* btn2;
    QLabel* lbl20;
    QLineEdit* edt9;
    QLabel* lbl27;
    QLabel* lbl19;
    QLineEdit* edt8;
    QWidget* ts4; // Sensor C (wind)
    QLabel* lbl22;
    QComboBox* cbb6; // wind sensor: item 0 none, item 1 Davis
    QLabel* lbl24;
    QLineEdit* edt12;
    QLabel* lbl28;
    QLabel* lbl1;
    QLineEdit* edt2; // north calibration, degrees 0..360
    QLabel* lbl3;
    QPushButton* btn4; // set current direction as north
    QLabel* lbl23;
    QLineEdit* edt11;
    QPushButton* btnRead;  // on the bottom panel
    QPushButton* btnWrite; // on the bottom panel

    void BuildPages();
    // cbb2 as wide as its longest item needs, and never narrower than designed.
    void FitWordList();
    // A Read pressed for Page, in its turn.
    void RunRead(int Page, const station::TTarget& Target);
    // A Write of Payload as block Page, in its turn: read back and shown in its page.
    void RunWrite(int Page, const std::string& Payload, const station::TTarget& Target);
    // Detection or calibration (Job, already the activity) of Payload as block Page, in its
    // turn; ends the activity, sets Read and Write anew and shows the job's own status line
    // whole, however the run ends.
    void RunStationJob(int Page, TActivity Job, const std::string& Payload,
                       const station::TTarget& Target);
    // Starts detection or calibration, unless the window is busy with another activity.
    void StartStationJob(TActivity Job);
    // The block the page ApNdx shows, checked at a press: nullopt when it has a bad field (a
    // block with a bad field is never sent); Refused then runs, and the status line names the
    // bad fields.
    std::optional<std::string> PressedBlock(int ApNdx,
                                            const std::function<void()>& Refused = {}) const;

    station::TStationSession& FSession;
    TPageContext& FContext;
    QTabWidget* FTabs;
};

} // namespace ui::pages
