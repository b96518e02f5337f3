// SPDX-License-Identifier: MIT
// English and Czech texts of the window and of its messages.

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <array>

#include "support/uDebug.h"
#include "ui/UiText.h"
#include "ui/pages/PageContext.h"
#include "ui/uMainWelkorZidavRS.h"

namespace {

constexpr std::array<TPair, 4> kGridTitles = {{
    {u"Vendor Name", u"Výrobce"},
    {u"Product Name", u"Zařízení"},
    {u"VID / PID", u"VID / PID"},
    {u"USB device id", u"Id USB zařízení"},
}};

// Captions of buttons and tabs carry a mnemonic ('&' before its letter, Alt+letter). No two
// captions that can be seen together share one, in either language.
constexpr std::array<TPair, 5> kTabTitles = {{
    {u"Co&mmunication", u"&Komunikace"},
    {u"Sensor &A", u"Čidlo &A"},
    {u"Sensor &B", u"Čidlo &B"},
    {u"Sensor &C", u"Čidlo &C"},
    {u"Actual &values", u"Aktuální &hodnoty"},
}};

constexpr std::array<TPair, 7> kSensorTypes = {{
    {u"Not connected", u"Nezapojeno"},
    {u"Temperature / Humidity (TH15)", u"Teplotně - vlhkostní (TH15)"},
    {u"Temperature (DS)", u"Teplotní (DS)"},
    {u"Temperature / Humidity (TH3x)", u"Teplotně - vlhkostní (TH3x)"},
    {u"Temperature (TMP)", u"Teplotní (TMP)"},
    {u"CO2 concentration (T6713)", u"Koncentrace CO2 (T6713)"},
    {u"Atmospheric pressure", u"Atmosférický tlak"},
}};

constexpr std::array<TPair, 2> kWindSensorTypes = {{
    {u"Not connected", u"Nezapojeno"},
    {u"Davis", u"Davis"},
}};

// After the title: where the stations come from when they are not the real devices. %1: the
// trace file's name.
constexpr TPair kSimulatedTitle = {u"%1 – simulated station", u"%1 – simulovaná stanice"};
constexpr TPair kReplayTitle = {u"%1 – replay of %2", u"%1 – přehrávání záznamu %2"};

// Names of controls without a caption, for screen readers; the opener's is its tooltip too.
constexpr TPair kDeviceGridName = {u"Device list", u"Seznam zařízení"};
constexpr TPair kLanguageName = {u"Language", u"Jazyk"};
constexpr TPair kOpenerName = {u"Debug window", u"Ladicí okno"};
// A write the station refused, with the acknowledge's meaning after the colon.
constexpr TPair kRefused = {u"Refused by the station: %1", u"Stanice odmítla: %1"};
// Acknowledge codes 1..5 (error codes of a reply); others show as "code N".
constexpr std::array<TPair, 5> kAckNames = {{
    {u"error", u"chyba"},
    {u"invalid instruction", u"neplatná instrukce"},
    {u"invalid data", u"neplatná data"},
    {u"access denied", u"přístup odepřen"},
    {u"device failure", u"porucha zařízení"},
}};
constexpr TPair kAckCode = {u"code %1", u"kód %1"};
// A write acknowledged OK whose read-back differs, with the fields that differ after the colon.
constexpr TPair kReadBackDiffers = {u"Read back different: %1", u"Zpět přečteno jinak: %1"};
// Field names of the settings blocks (keys of the block's fields), as the pages caption them.
constexpr std::array<std::pair<const char*, TPair>, 11> kFieldNames = {{
    {"address", {u"Address", u"Adresa"}},
    {"baudrate", {u"Baudrate", u"Přenosová rychlost"}},
    {"word", {u"Communication word", u"Komunikační slovo"}},
    {"protocol", {u"Protocol", u"Protokol"}},
    {"timeout", {u"Quelto timeout", u"Timeout Queltou"}},
    {"termination", {u"Modbus RTU termination", u"Zakončení Modbus RTU"}},
    {"type", {u"Sensor type", u"Typ senzoru"}},
    {"north", {u"North calibration", u"Kalibrace severu"}},
    {"speed", {u"Measurement speed", u"Rychlost měření"}},
    {"name", {u"Sensor name", u"Název senzoru"}},
    {"raw", {u"other bytes", u"ostatní bajty"}},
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

template <std::size_t N> QStringList Texts(const std::array<TPair, N>& Table, int Lang) {
    QStringList list;
    for (const TPair& pair : Table) {
        list << Text(pair, Lang);
    }
    return list;
}

} // namespace

void TWelkorZidavRS::SetLang() {
    const int lang = cbb7->currentIndex();
    if (lang == 0 || lang == 1) {
        FContext.Lang = lang;
        for (int c = 0; c < static_cast<int>(kGridTitles.size()); ++c) {
            if (QTableWidgetItem* cell = SG1->item(0, c)) {
                cell->setText(Text(kGridTitles[static_cast<std::size_t>(c)], lang));
            }
        }
        btnScan->setText(lang == 0 ? QStringLiteral("Re&fresh") : QStringLiteral("&Obnovit"));
        for (int t = 0; t < static_cast<int>(kTabTitles.size()); ++t) {
            pgc1->setTabText(t, Text(kTabTitles[static_cast<std::size_t>(t)], lang));
        }
        const auto label = [lang](QLabel* Label, const char16_t* En, const char16_t* Cz) {
            SetLabelText(Label, QString::fromUtf16(lang == 0 ? En : Cz));
        };
        label(lbl6, u"Address", u"Adresa");
        label(lbl7, u"Baudrate", u"Přenosová rychlost");
        label(lbl8, u"Communication word", u"Komunikační slovo");
        label(lbl9, u"Protocol", u"Protokol");
        label(lbl10, u"Quelto timeout", u"Timeout Queltou");
        label(lbl11, u"Modbus RTU termination", u"Zakončení Modbus RTU");
        label(lbl14, u"Sensor type", u"Typ senzoru");
        ReplaceItems(cbb4, Texts(kSensorTypes, lang));
        ReplaceItems(cbb6, Texts(kWindSensorTypes, lang));
        label(lbl16, u"Sensor name", u"Název senzoru");
        label(lbl21, u"4 - 100 byte", u"4 - 100 bytů");
        btn1->setText(QString::fromUtf16(lang == 0 ? u"Auto&detection" : u"Auto&detekce"));
        label(lbl26, u"Max. 16 characters", u"Max. 16 znaků");
        label(lbl1, u"North calibration", u"Kalibrace severu");
        // Two spaces on each side of the hyphen; the Czech text has decimal commas.
        label(lbl3, u"0.0°  -  360.0°", u"0,0°  -  360,0°");
        btn4->setText(QString::fromUtf16(lang == 0 ? u"Set current direction as &North"
                                                   : u"Aktuální smě&r je sever"));
        FValues->SetLang(lang);
        btnRead->setText(lang == 0 ? QStringLiteral("&Read") : QString::fromUtf16(u"&Načíst"));
        btnWrite->setText(lang == 0 ? QStringLiteral("&Write") : QStringLiteral("&Zapsat"));
        for (std::size_t i = 1; i < lng.size(); ++i) {
            lng[i] = ui::MessageText(static_cast<ui::TMessage>(i - 1), lang);
        }
        SetAccessibleTexts(lang);
        if (fDebug != nullptr) {
            fDebug->SetLanguage(lang); // its menu and its save dialog
        }
        FLang = lang;
        SetSettingsFilesLang(lang);
        FTrend->SetLang(lang); // the chart and the recording under the values grid
        ShowTitle();
    }
    // The Sensor B and Sensor C pages repeat the Sensor A texts, whatever the language.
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

void TWelkorZidavRS::SetAccessibleTexts(int Lang) {
    const auto text = [Lang](const TPair& Pair) { return Text(Pair, Lang); };
    SG1->setAccessibleName(text(kDeviceGridName));
    cbb7->setAccessibleName(text(kLanguageName));
    FLanguageCaption->setText(text(kLanguageName));
    pnl4->setAccessibleName(text(kOpenerName));
    pnl4->setToolTip(text(kOpenerName));
}

namespace {

// The language of the window's texts: 0 English, 1 Czech.
int LangOf(const QComboBox* Languages) {
    return Languages->currentIndex() == 1 ? 1 : 0;
}

} // namespace

QString TWelkorZidavRS::RefusedText(std::uint8_t Ack) const {
    const int lang = LangOf(cbb7);
    const QString meaning = Ack >= 1 && Ack <= kAckNames.size()
                                ? Text(kAckNames[static_cast<std::size_t>(Ack - 1)], lang)
                                : Text(kAckCode, lang).arg(Ack);
    return Text(kRefused, lang).arg(meaning);
}

QString TWelkorZidavRS::ReadBackDiffersText(const std::vector<station::TFieldDiff>& Diffs) const {
    const int lang = LangOf(cbb7);
    QStringList fields;
    for (const station::TFieldDiff& d : Diffs) {
        QString name = d.Field;
        for (const auto& [key, pair] : kFieldNames) {
            if (d.Field == QLatin1String(key)) {
                name = Text(pair, lang);
            }
        }
        fields << name;
    }
    return Text(kReadBackDiffers, lang).arg(fields.join(QStringLiteral(", ")));
}

void TWelkorZidavRS::SetStationSource(TStationSource Source, const QString& ReplayFile) {
    FSource = Source;
    FReplayFile = ReplayFile;
    ShowTitle();
}

void TWelkorZidavRS::ShowTitle() {
    if (FBaseTitle.isEmpty()) {
        return; // FormShow has not made the caption yet; it shows the title then
    }
    switch (FSource) {
    case TStationSource::Devices:
        setWindowTitle(FBaseTitle);
        break;
    case TStationSource::Simulated:
        setWindowTitle(Text(kSimulatedTitle, FLang).arg(FBaseTitle));
        break;
    case TStationSource::Replay:
        setWindowTitle(
            Text(kReplayTitle, FLang).arg(FBaseTitle, QFileInfo(FReplayFile).fileName()));
        break;
    }
}

void TWelkorZidavRS::SetLangStat() {
    if (lbl5_lng >= 1 && lbl5_lng < static_cast<int>(lng.size())) {
        SetLabelText(lbl5, lng[static_cast<std::size_t>(lbl5_lng)]);
    }
}

void TWelkorZidavRS::cbb7Change() {
    SetLang();
    SetLangStat();
    FValues->DG1->AnnounceChanges(); // the values grid's cells read in the new language
}
