// SPDX-License-Identifier: MIT
// The settings pages: reading a settings block into its page, the checks of the edit fields, the
// state of the Read and Write buttons, writing the page's block, sensor detection and north
// calibration.
//
// A write sends the block of the page in front, built from the page's controls; a block with a
// bad field is never sent. It counts as done only when the station acknowledged it OK and the
// read-back equals what was sent. Detection and calibration are writes with one special value
// (sensor type 254, north 0xFFFF) followed by a six-second wait in which the station does the job,
// and a read-back that shows its result.

#include "ui/pages/SettingsPages.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "station/StationJobs.h"
#include "station/StationSession.h"
#include "ui/Contrast.h"
#include "ui/TImageList.h"
#include "ui/UiText.h"
#include "ui/pages/PageControls.h"

namespace ui::pages {

namespace {

const QColor kLightRed(255, 160, 160);

// Marks a field light red when its text fails the test, else gives it the normal background. The
// red is darkened as far as the field's text needs to stay readable on it (light text of a dark
// palette).
void MarkField(QLineEdit* Edit, bool Passes) {
    SetPaletteColor(Edit, QPalette::Base,
                    Passes ? QApplication::palette(Edit).color(QPalette::Base)
                           : ReadableOn(kLightRed, Edit->palette().color(QPalette::Text)));
}

bool IntegerIn(const QLineEdit* Edit, int Low, int High) {
    const int value = station::settings::ParseInt(Edit->text());
    return value >= Low && value <= High;
}

void SelectItem(QComboBox* Combo, int Item) {
    if (Item >= 0 && Item < Combo->count()) {
        Combo->setCurrentIndex(Item);
    }
}

// Captions of buttons and tabs carry a mnemonic ('&' before its letter, Alt+letter). No two
// captions that can be seen together share one, in any language.
constexpr std::array<const char*, 4> kTabTitles = {{
    //: Tab of the station's communication settings (address, baud rate, protocol)
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Co&mmunication"),
    //: Tab of the sensor on channel A
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Sensor &A"),
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Sensor &B"),
    //: Tab of the wind sensor on channel C
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Sensor &C"),
}};

// The items of the sensor-type lists of channels A and B, by item; the names in parentheses are
// the sensors' own.
constexpr std::array<const char*, 7> kSensorTypes = {{
    //: Sensor type: no sensor on the channel
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Not connected"),
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Temperature / Humidity (TH15)"),
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Temperature (DS)"),
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Temperature / Humidity (TH3x)"),
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Temperature (TMP)"),
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "CO2 concentration (T6713)"),
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Atmospheric pressure"),
}};

// The items of the wind-sensor list of channel C: none, or the maker's name of the sensor.
constexpr std::array<const char*, 2> kWindSensorTypes = {{
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Not connected"),
    //: The maker of the wind sensor: a name
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Davis"),
}};

// The items of the communication word list, by code (8N1, 8E1, 8O1, 8N2, 8E2, 8O2).
constexpr std::array<const char*, 6> kWords = {{
    //: Item of the serial character format list: data bits, parity (none, even, odd), stop bits.
    //: The list is 161 pixels wide and grows to the right to show its longest item (nothing
    //: stands to its right on the page)
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "8 data bits, none, 1 stop bit"),
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "8 data bits, even, 1 stop bit"),
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "8 data bits, odd, 1 stop bit"),
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "8 data bits, none, 2 stop bits"),
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "8 data bits, even, 2 stop bits"),
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "8 data bits, odd, 2 stop bits"),
}};
constexpr int kWordListWidth = 161;

// Captions of the fields, also the fields' names in the status line.
//: Caption of the station's bus address (1 - 250)
constexpr const char* kAddress = QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Address");
//: Caption of the baud rate of the station's serial bus
constexpr const char* kBaudrate = QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Baudrate");
//: Caption of the serial character format: data bits, parity, stop bits
constexpr const char* kWord = QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Communication word");
//: Caption of the bus protocol: Quelto or Modbus RTU
constexpr const char* kProtocol = QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Protocol");
//: Caption of the reply timeout of the Quelto protocol (Quelto: a name)
constexpr const char* kTimeout = QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Quelto timeout");
//: Caption of the silence, in byte times, that ends a Modbus RTU frame
constexpr const char* kTermination =
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Modbus RTU termination");
//: Caption of the sensor's type (a list)
constexpr const char* kSensorType = QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Sensor type");
//: Caption of the sensor's name, which the user gives it
constexpr const char* kSensorName = QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Sensor name");
//: Caption of the wind direction sensor's offset to north, in degrees
constexpr const char* kNorth = QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "North calibration");

// A write the station refused, with the acknowledge's meaning after the colon.
//: Status line; %1: what the station's answer means ("invalid data", "code 7")
constexpr const char* kRefused =
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Refused by the station: %1");
// Acknowledge codes 1..5 (error codes of a reply); others show as "code N".
constexpr std::array<const char*, 5> kAckNames = {{
    //: What the station's answer to a write means, after "Refused by the station: "
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "error"),
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "invalid instruction"),
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "invalid data"),
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "access denied"),
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "device failure"),
}};
//: An answer code of the station without a name, after "Refused by the station: "
constexpr const char* kAckCode = QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "code %1");
// A write acknowledged OK whose read-back differs, with the fields that differ after the colon.
//: Status line; %1: the captions of the fields that differ, separated by commas
constexpr const char* kReadBackDiffers =
    QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Read back different: %1");
// Field names of the settings blocks (keys of the block's fields), as the pages caption them.
constexpr std::array<std::pair<const char*, const char*>, 11> kFieldNames = {{
    {"address", kAddress},
    {"baudrate", kBaudrate},
    {"word", kWord},
    {"protocol", kProtocol},
    {"timeout", kTimeout},
    {"termination", kTermination},
    {"type", kSensorType},
    {"north", kNorth},
    //: A field of a sensor's settings, named in the status line
    {"speed", QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "Measurement speed")},
    {"name", kSensorName},
    //: The bytes of a settings block that no field shows, named in the status line
    {"raw", QT_TRANSLATE_NOOP("ui::pages::TSettingsPages", "other bytes")},
}};

// Replaces the items of a pick-only combo box without changing its selected index.
void ReplaceItems(QComboBox* Combo, const QStringList& Items) {
    const int selected = Combo->currentIndex();
    const QSignalBlocker quiet(Combo);
    if (Combo->count() == Items.size()) {
        for (int i = 0; i < Items.size(); ++i) {
            Combo->setItemText(i, Items[i]);
        }
        return;
    }
    Combo->clear();
    Combo->addItems(Items);
    Combo->setCurrentIndex(selected < Combo->count() ? selected : -1);
}

template <std::size_t N> QStringList Translated(const std::array<const char*, N>& Table) {
    QStringList list;
    for (const char* text : Table) {
        list << TSettingsPages::tr(text);
    }
    return list;
}

// The controls of a Sensor A or Sensor B page: the members they are made into.
struct TSensorControls {
    QWidget*& Page;
    QLabel*& TypeCaption;
    QComboBox*& Type;
    QPushButton*& Detect;
    QLabel*& NameCaption;
    QLineEdit*& Name;
    QLabel*& NameLength;
    QLabel*& SpeedCaption;
    QLineEdit*& Speed; // hidden
};

// The names of a Sensor A or Sensor B page's controls, its tab's title, and where its hidden
// speed field stands: the one thing in which the two layouts differ.
struct TSensorLayout {
    std::array<const char*, 9> Names; // in the order of TSensorControls
    const char* Title;
    int SpeedTop;
};

constexpr TSensorLayout kSensorA = {
    {"ts2", "lbl14", "cbb4", "btn1", "lbl16", "edt7", "lbl26", "lbl13", "edt4"}, "Sensor &A", 144};
constexpr TSensorLayout kSensorB = {
    {"ts3", "lbl18", "cbb5", "btn2", "lbl20", "edt9", "lbl27", "lbl19", "edt8"}, "Sensor &B", 146};

// Makes a Sensor A or Sensor B page into C and adds it to Tabs; its texts start as the window's
// built-in ones.
void BuildSensorPage(QTabWidget* Tabs, const TSensorLayout& Layout, const TSensorControls& C) {
    const QStringList sensorItems = {"NONE",   "SHT_15", "DALLAS",   "SHT_3X",
                                     "TMP112", "CO2",    "MPL3115A2"};
    const auto& n = Layout.Names;
    C.Page = Named(new QWidget, n[0]);
    C.TypeCaption = MakeLabel(C.Page, n[1], "Sensor type", 16, 35);
    C.Type = MakeCombo(C.Page, n[2], C.TypeCaption, {120, 31, 185, 22}, sensorItems);
    C.Detect = MakeButton(C.Page, n[3], "Auto&detection", {324, 29, 89, 25});
    C.NameCaption = MakeLabel(C.Page, n[4], "Sensor name", 16, 68);
    C.Name = MakeEdit(C.Page, n[5], C.NameCaption, {120, 64, 185, 21});
    C.NameLength = MakeLabel(C.Page, n[6], "Max. 16 characters", 324, 68);
    C.SpeedCaption = MakeLabel(C.Page, n[7], "Measurement speed", 16, 150);
    C.Speed = MakeEdit(C.Page, n[8], C.SpeedCaption, {120, Layout.SpeedTop, 101, 21});
    C.SpeedCaption->hide();
    C.Speed->hide();
    Tabs->addTab(C.Page, Layout.Title);
}

} // namespace

TSettingsPages::TSettingsPages(station::TStationSession& Session, TPageContext& Context,
                               QTabWidget* Tabs)
    : QObject(Tabs), FSession(Session), FContext(Context), FTabs(Tabs) {
    BuildPages();
}

void TSettingsPages::BuildPages() {
    // Communication.
    ts1 = Named(new QWidget, "ts1");
    lbl6 = MakeLabel(ts1, "lbl6", "Address", 16, 35);
    edt1 = MakeEdit(ts1, "edt1", lbl6, {136, 32, 161, 21});
    lbl17 = MakeLabel(ts1, "lbl17", "1 - 250", 320, 35);
    lbl7 = MakeLabel(ts1, "lbl7", "Baudrate", 16, 62);
    cbb1 = MakeCombo(ts1, "cbb1", lbl7, {136, 59, 161, 22},
                     {"110", "300", "600", "1200", "2400", "4800", "9600", "19200", "38400",
                      "57600", "115200", "230400"});
    lbl8 = MakeLabel(ts1, "lbl8", "Communication word", 16, 89);
    QStringList words;
    for (const char* word : kWords) {
        words << QString::fromLatin1(word);
    }
    cbb2 = MakeCombo(ts1, "cbb2", lbl8, {136, 86, kWordListWidth, 22}, words);
    // Its width follows its items in every language (Retranslate).
    cbb2->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FitWordList();
    lbl9 = MakeLabel(ts1, "lbl9", "Protocol", 16, 117);
    cbb3 = MakeCombo(ts1, "cbb3", lbl9, {136, 113, 161, 22}, {"Quelto", "Modbus RTU"});
    lbl10 = MakeLabel(ts1, "lbl10", "Quelto timeout", 16, 143);
    edt5 = MakeEdit(ts1, "edt5", lbl10, {136, 140, 161, 21});
    lbl25 = MakeLabel(ts1, "lbl25", "1 - 255 (10ms - 2,55s)", 320, 143);
    lbl11 = MakeLabel(ts1, "lbl11", "Modbus RTU termination", 16, 170);
    edt6 = MakeEdit(ts1, "edt6", lbl11, {136, 167, 161, 21});
    lbl21 = MakeLabel(ts1, "lbl21", "4 - 100 byte", 320, 170);
    FTabs->addTab(ts1, "Co&mmunication");

    // Sensor A and Sensor B share one layout.
    BuildSensorPage(FTabs, kSensorA, {ts2, lbl14, cbb4, btn1, lbl16, edt7, lbl26, lbl13, edt4});
    BuildSensorPage(FTabs, kSensorB, {ts3, lbl18, cbb5, btn2, lbl20, edt9, lbl27, lbl19, edt8});

    // Sensor C: the wind sensor.
    ts4 = Named(new QWidget, "ts4");
    lbl22 = MakeLabel(ts4, "lbl22", "Sensor type", 16, 35);
    cbb6 = MakeCombo(ts4, "cbb6", lbl22, {120, 31, 161, 22}, {"NONE", "DAVIS"});
    lbl24 = MakeLabel(ts4, "lbl24", "Sensor name", 16, 68);
    edt12 = MakeEdit(ts4, "edt12", lbl24, {120, 64, 161, 21});
    lbl28 = MakeLabel(ts4, "lbl28", "Max. 16 characters", 312, 68);
    lbl1 = MakeLabel(ts4, "lbl1", "North calibration", 16, 100);
    edt2 = MakeEdit(ts4, "edt2", lbl1, {120, 96, 161, 21});
    lbl3 = MakeLabel(ts4, "lbl3", QString::fromUtf8("0.0°  -  360.0°"), 312, 100);
    btn4 = MakeButton(ts4, "btn4", "Set current direction as &North", {120, 126, 161, 25});
    lbl23 = MakeLabel(ts4, "lbl23", "Measurement speed", 16, 166);
    edt11 = MakeEdit(ts4, "edt11", lbl23, {120, 162, 101, 21});
    lbl23->hide();
    edt11->hide();
    FTabs->addTab(ts4, "Sensor &C");

    for (QLineEdit* edit : {edt1, edt5, edt6, edt2, edt7, edt9, edt12}) {
        edit->installEventFilter(this);
    }
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });
    connect(btn4, &QPushButton::clicked, this, [this] { btn4Click(); });
}

void TSettingsPages::BuildButtons(QWidget* Bottom, const TImageList& Images) {
    btnRead = MakeButton(Bottom, "btnRead", "&Read", {9, 6, 75, 28});
    btnRead->setIcon(Images.Icon(1));
    btnWrite = MakeButton(Bottom, "btnWrite", "&Write", {90, 6, 75, 28});
    btnWrite->setIcon(Images.Icon(4));
    // A press while a Read or a Write runs is refused at once; one held back only behind another
    // exchange runs when the station is free.
    connect(btnRead, &QPushButton::clicked, this, [this] { btnReadClick(); });
    connect(btnWrite, &QPushButton::clicked, this, [this] { btnWriteClick(); });
}

bool TSettingsPages::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::KeyRelease) {
        const std::pair<QObject*, void (TSettingsPages::*)()> checks[] = {
            {edt1, &TSettingsPages::edt1KeyUp},  {edt5, &TSettingsPages::edt5KeyUp},
            {edt6, &TSettingsPages::edt6KeyUp},  {edt2, &TSettingsPages::edt2KeyUp},
            {edt7, &TSettingsPages::edt7KeyUp},  {edt9, &TSettingsPages::edt9KeyUp},
            {edt12, &TSettingsPages::edt12KeyUp}};
        for (const auto& [edit, check] : checks) {
            if (Watched == edit) {
                (this->*check)();
            }
        }
    }
    return QObject::eventFilter(Watched, Event);
}

// --- Reading ---

QString TSettingsPages::BtnReadFunc() {
    return ReadPage(FTabs->currentIndex(), FContext.Target());
}

QString TSettingsPages::ReadPage(int Page, const station::TTarget& Target) {
    // The values page carries no settings block: nothing is asked of the station there, and
    // there is nothing to report.
    if (station::settings::BlockOfPage(Page) < 0) {
        return QString();
    }
    if (const auto why = FContext.CannotRun(Target)) {
        return FContext.Message(*why);
    }
    return ShowBlockReply(Page, station::ReadBlock(Target.Device, Page));
}

QString TSettingsPages::ShowBlockReply(int ApNdx, const station::TReply& Reply) {
    if (!Reply.Answered()) {
        return FContext.Message(TMessage::ReadError);
    }
    const std::string& s = Reply.Payload;
    if (!Reply.Ok()) {
        return FContext.Message(TMessage::WrongSettingLength) +
               QStringLiteral(" (%1b)").arg(s.size());
    }
    QString err;
    if (ApNdx == 0) {
        const station::settings::TCommRead block = *station::settings::ParseCommBlock(s);
        edt1->setText(QString::number(block.Address));
        SelectItem(cbb1, block.BaudItem);
        SelectItem(cbb2, block.WordItem);
        SelectItem(cbb3, block.ProtocolItem);
        edt5->setText(QString::number(block.Timeout));
        edt6->setText(QString::number(block.Termination));
        err = block.Fragments;
    } else {
        const station::settings::TSensorRead block = *station::settings::ParseSensorBlock(ApNdx, s);
        QComboBox* const types[] = {cbb4, cbb5, cbb6};
        QLineEdit* const speeds[] = {edt4, edt8, edt11};
        QLineEdit* const names[] = {edt7, edt9, edt12};
        const auto page = static_cast<std::size_t>(ApNdx - 1);
        SelectItem(types[page], block.TypeItem);
        if (ApNdx == 3) {
            edt2->setText(station::settings::CalibrationText(block.Calibration));
        }
        speeds[page]->setText(QString::number(block.Speed));
        names[page]->setText(block.Name);
        err = block.Fragments;
    }
    if (!err.isEmpty()) {
        return FContext.Message(TMessage::ArrayReadError) + QLatin1Char(' ') + err;
    }
    return QStringLiteral("OK");
}

void TSettingsPages::btnReadClick() {
    if (FContext.Activity() == TActivity::Reading || FContext.Activity() == TActivity::Writing) {
        return;
    }
    const int page = FTabs->currentIndex();
    const station::TTarget target = FContext.Target();
    FSession.RunWhenFree([this, page, target] { RunRead(page, target); });
}

void TSettingsPages::RunRead(int Page, const station::TTarget& Target) {
    // A Read held back behind an exchange may come to run after a Write, a detection or a
    // calibration was pressed (which then waits its turn behind it): it reads under that
    // activity and leaves it.
    std::optional<TActivityRun> running;
    if (FContext.Activity() == TActivity::Idle) {
        running.emplace(FContext, TActivity::Reading);
    }
    FContext.SetStatus(TMessage::ReadValues);
    FContext.SetStatus(ReadPage(Page, Target));
}

void TSettingsPages::ShowPageRead() {
    if (FTabs->currentIndex() < 4) {
        FContext.SetStatus(BtnReadFunc());
    }
}

// --- Field checks and the buttons ---

bool TSettingsPages::EdtTextBoxTest(const QString& S) {
    return station::settings::NameTextOk(S);
}

void TSettingsPages::edt1KeyUp() {
    MarkField(edt1, IntegerIn(edt1, 1, 250));
}

void TSettingsPages::edt5KeyUp() {
    MarkField(edt5, IntegerIn(edt5, 1, 255));
}

void TSettingsPages::edt6KeyUp() {
    MarkField(edt6, IntegerIn(edt6, 4, 100));
}

void TSettingsPages::edt2KeyUp() {
    const auto degrees = station::settings::ParseDecimal(edt2->text());
    MarkField(edt2, degrees && *degrees >= 0.0 && *degrees <= 360.0);
}

void TSettingsPages::edt7KeyUp() {
    MarkField(edt7, EdtTextBoxTest(edt7->text()));
}

void TSettingsPages::edt9KeyUp() {
    MarkField(edt9, EdtTextBoxTest(edt9->text()));
}

void TSettingsPages::edt12KeyUp() {
    MarkField(edt12, EdtTextBoxTest(edt12->text()));
}

void TSettingsPages::StationScanned(bool Found) {
    if (Found) {
        for (QWidget* page : {ts1, ts2, ts3, ts4}) {
            page->setEnabled(true);
        }
    }
    btn1->setEnabled(Found);
    btn2->setEnabled(Found);
    btnReadWriteEnabled();
}

void TSettingsPages::StationGone() {
    btn1->setEnabled(false);
    btn2->setEnabled(false);
    for (QWidget* page : {ts1, ts2, ts3, ts4}) {
        page->setEnabled(false);
    }
    btnReadWriteEnabled();
}

void TSettingsPages::btnReadWriteEnabled() {
    const bool usable = FContext.Activity() != TActivity::Detecting &&
                        FContext.Activity() != TActivity::Calibrating && FContext.StationReady() &&
                        station::settings::BlockOfPage(FTabs->currentIndex()) >= 0;
    btnWrite->setEnabled(usable);
    btnRead->setEnabled(usable);
    if (!usable) {
        FContext.SetStatus(QString());
    }
}

// --- Writing ---

station::settings::TBuilt TSettingsPages::PageBlock(int ApNdx) const {
    const int id = station::settings::BlockOfPage(ApNdx);
    if (id == 0) {
        return station::settings::BuildCommBlock({edt1->text(), cbb1->currentIndex(),
                                                  cbb2->currentIndex(), cbb3->currentIndex(),
                                                  edt5->text(), edt6->text()});
    }
    station::settings::TSensorControls shown;
    switch (id) {
    case 1:
        shown = {1, cbb4->currentIndex(), QString(), edt4->text(), edt7->text()};
        break;
    case 2:
        shown = {2, cbb5->currentIndex(), QString(), edt8->text(), edt9->text()};
        break;
    case 3:
        shown = {3, cbb6->currentIndex(), edt2->text(), edt11->text(), edt12->text()};
        break;
    default: {
        // No settings block on this page: nothing to send.
        station::settings::TBuilt none;
        none.Fragments = QStringLiteral("L(0b)");
        return none;
    }
    }
    // A detection (channels A and B) or a calibration (channel C, which has no detection) sends
    // the page's block with the job's request value in place.
    const bool job =
        FContext.Activity() == (id == 3 ? TActivity::Calibrating : TActivity::Detecting);
    return job ? station::BuildJobBlock(shown) : station::settings::BuildSensorBlock(shown);
}

std::optional<std::string>
TSettingsPages::PressedBlock(int ApNdx, const std::function<void()>& Refused) const {
    station::settings::TBuilt built = PageBlock(ApNdx);
    if (!built.Fragments.isEmpty()) {
        if (Refused) {
            Refused();
        }
        FContext.SetStatus(FContext.Message(TMessage::ArrayReadError) + ' ' + built.Fragments);
        return std::nullopt;
    }
    return std::move(built.Payload);
}

void TSettingsPages::btnWriteClick() {
    // A detection or calibration run writes its own block; a plain write now would carry its
    // special value.
    if (FContext.Activity() != TActivity::Idle) {
        return;
    }
    // The block as the page shows it now, checked now: a block with a bad field is never sent.
    const int page = FTabs->currentIndex();
    std::optional<std::string> payload = PressedBlock(page);
    if (!payload) {
        return;
    }
    // Set at the press: while this write waits for the station to be free (another exchange may
    // hold it), a second press of Write and the station jobs are refused.
    FContext.SetActivity(TActivity::Writing);
    const station::TTarget target = FContext.Target();
    FSession.RunWhenFree(
        [this, page, payload = std::move(*payload), target] { RunWrite(page, payload, target); });
}

void TSettingsPages::RunWrite(int Page, const std::string& Payload,
                              const station::TTarget& Target) {
    const TActivityRun done(FContext, TActivity::Writing, TActivityRun::TAlreadySet{});
    FContext.SetStatus(TMessage::WriteValues);
    if (const auto why = FContext.CannotRun(Target)) {
        FContext.SetStatus(*why);
        return;
    }
    // Done only when acknowledged OK and read back equal; the page then shows the station's own
    // view of the block, whatever came of the comparison (also when another page is in front).
    const station::TWriteResult w = station::WriteVerified(Target.Device, Page, Payload, [this] {
        FContext.SetStatus(QStringLiteral("OK"));
        FContext.SetStatus(TMessage::ReadValues);
    });
    switch (w.Step) {
    case station::TWriteResult::WriteFailed:
        FContext.SetStatus(w.Write.Failure == station::TFailure::Refused
                               ? RefusedText(w.Write.Ack)
                               : FContext.Message(TMessage::WriteError));
        return;
    case station::TWriteResult::ReadBackFailed:
    case station::TWriteResult::Done:
        FContext.SetStatus(ShowBlockReply(Page, w.ReadBack));
        return;
    case station::TWriteResult::ReadBackDiffers:
        ShowBlockReply(Page, w.ReadBack);
        FContext.SetStatus(ReadBackDiffersText(w.Diffs));
        return;
    }
}

QString TSettingsPages::RefusedText(std::uint8_t Ack) const {
    const QString meaning = Ack >= 1 && Ack <= kAckNames.size()
                                ? tr(kAckNames[static_cast<std::size_t>(Ack - 1)])
                                : tr(kAckCode).arg(Ack);
    return tr(kRefused).arg(meaning);
}

QString TSettingsPages::ReadBackDiffersText(const std::vector<station::TFieldDiff>& Diffs) const {
    QStringList fields;
    for (const station::TFieldDiff& d : Diffs) {
        QString name = d.Field;
        for (const auto& [key, caption] : kFieldNames) {
            if (d.Field == QLatin1String(key)) {
                name = tr(caption);
            }
        }
        fields << name;
    }
    return tr(kReadBackDiffers).arg(fields.join(QStringLiteral(", ")));
}

// --- Detection and calibration ---

void TSettingsPages::RunStationJob(int Page, TActivity Job, const std::string& Payload,
                                   const station::TTarget& Target) {
    // The job's status line is its own, built from its own steps: while it waits, other handlers
    // write to the label (a page change reads its page, a scan empties it), and the job never
    // reads it back. At the end it is shown whole, after Read and Write were set anew (which
    // empty the label when they stay off, as when the station is still away).
    struct TEnd {
        TSettingsPages& P;
        TActivityRun Run;
        QString Status;
        ~TEnd() {
            Run.End();
            P.btnReadWriteEnabled();
            P.FContext.SetStatus(Status);
        }
    } end{*this, {FContext, Job, TActivityRun::TAlreadySet{}}, QString()};
    if (const auto why = FContext.CannotRun(Target)) {
        end.Status = FContext.Message(*why);
        return;
    }
    const QString separator = QStringLiteral(" , ");
    station::TJobHooks hooks;
    hooks.AfterWrite = [&] {
        end.Status = QStringLiteral("OK") + separator +
                     FContext.Message(TMessage::WaitingConfirmation) + ' ';
        FContext.SetStatus(end.Status);
    };
    hooks.DuringWait = [] {
        QCoreApplication::processEvents(); // the window stays responsive
    };
    // The job's own block is read back, into its own page, whatever page is in front by then.
    const station::TJobResult job = FSession.RunJob(Target, Page, Payload, hooks);
    const auto then = [&](const QString& Step) {
        end.Status = end.Status.isEmpty() ? Step : end.Status + separator + Step;
    };
    switch (job.Verdict) {
    case station::TJobVerdict::Interrupted:
        then(FContext.Message(TMessage::JobInterrupted));
        return;
    case station::TJobVerdict::Refused:
        end.Status = RefusedText(job.Write.Ack);
        return;
    case station::TJobVerdict::WriteFailed:
        end.Status = FContext.Message(TMessage::WriteError);
        return;
    case station::TJobVerdict::Done:
    case station::TJobVerdict::TimedOut:
    case station::TJobVerdict::ReadFailed:
        then(ShowBlockReply(Page, job.ReadBack));
        return;
    }
}

// Ignored while a Read, a Write or a job runs: a second press during the wait must not start a
// run inside the first one, whose end would end the activity and enable Read and Write under it.
void TSettingsPages::StartStationJob(TActivity Job) {
    if (FContext.Activity() != TActivity::Idle) {
        return;
    }
    FContext.SetActivity(Job);
    btnReadWriteEnabled(); // Read and Write off, status emptied
    // The block of the page, with the job's request value in place (the activity is set),
    // checked and taken now, with the device.
    const int page = FTabs->currentIndex();
    std::optional<std::string> payload = PressedBlock(page, [this] {
        FContext.SetActivity(TActivity::Idle);
        btnReadWriteEnabled();
    });
    if (!payload) {
        return;
    }
    const station::TTarget target = FContext.Target();
    FSession.RunWhenFree([this, page, Job, payload = std::move(*payload), target] {
        RunStationJob(page, Job, payload, target);
    });
}

void TSettingsPages::BtnAutoDetekceProc() {
    StartStationJob(TActivity::Detecting);
}

void TSettingsPages::BtnAutoKalibraceProc() {
    StartStationJob(TActivity::Calibrating);
}

void TSettingsPages::btn1Click() {
    BtnAutoDetekceProc();
}

void TSettingsPages::btn2Click() {
    BtnAutoDetekceProc();
}

void TSettingsPages::btn4Click() {
    // The button stays enabled without a station (unlike the detection buttons); say so at once
    // instead of running a job that cannot reach one.
    if (!FContext.StationReady() || FSession.Chosen() == nullptr) {
        FContext.SetStatus(FSession.ChosenStationGone() ? TMessage::StationNotConnected
                                                        : TMessage::WriteError);
        return;
    }
    BtnAutoKalibraceProc();
}

// --- Languages ---

void TSettingsPages::Retranslate() {
    for (int t = 0; t < static_cast<int>(kTabTitles.size()); ++t) {
        FTabs->setTabText(t, tr(kTabTitles[static_cast<std::size_t>(t)]));
    }
    SetLabelText(lbl6, tr(kAddress));
    SetLabelText(lbl7, tr(kBaudrate));
    SetLabelText(lbl8, tr(kWord));
    SetLabelText(lbl9, tr(kProtocol));
    SetLabelText(lbl10, tr(kTimeout));
    SetLabelText(lbl11, tr(kTermination));
    SetLabelText(lbl14, tr(kSensorType));
    ReplaceItems(cbb2, Translated(kWords));
    FitWordList();
    ReplaceItems(cbb4, Translated(kSensorTypes));
    ReplaceItems(cbb6, Translated(kWindSensorTypes));
    SetLabelText(lbl16, tr(kSensorName));
    //: Range of the Modbus RTU termination, beside its field
    SetLabelText(lbl21, tr("4 - 100 byte"));
    //: Button: the station finds out which sensor is connected to the channel
    btn1->setText(tr("Auto&detection"));
    //: Beside the sensor name: its greatest length
    SetLabelText(lbl26, tr("Max. 16 characters"));
    SetLabelText(lbl1, tr(kNorth));
    //: Range of the north calibration, beside its field: two spaces on each side of the hyphen,
    //: the decimal separator of the language
    SetLabelText(lbl3, tr("0.0°  -  360.0°"));
    //: Button: the wind vane's direction now becomes north (button 161 pixels wide)
    btn4->setText(tr("Set current direction as &North"));
    //: Button: reads the settings of the page in front from the station (75 pixels wide, with an
    //: icon)
    btnRead->setText(tr("&Read"));
    //: Button: writes the settings of the page in front to the station (75 pixels wide, with an
    //: icon)
    btnWrite->setText(tr("&Write"));
    CopySensorATexts();
}

void TSettingsPages::FitWordList() {
    // Its items need more than the designed width in most fonts; nothing stands to its right.
    cbb2->resize(std::max(kWordListWidth, cbb2->sizeHint().width()), cbb2->height());
}

void TSettingsPages::CopySensorATexts() {
    // The Sensor B and Sensor C pages repeat the Sensor A texts.
    SetLabelText(lbl18, lbl14->text());
    QStringList items;
    for (int i = 0; i < cbb4->count(); ++i) {
        items << cbb4->itemText(i);
    }
    ReplaceItems(cbb5, items);
    SetLabelText(lbl20, lbl16->text());
    btn2->setText(btn1->text());
    SetLabelText(lbl27, lbl26->text());
    SetLabelText(lbl22, lbl14->text());
    SetLabelText(lbl24, lbl16->text());
    SetLabelText(lbl28, lbl26->text());
}

} // namespace ui::pages
