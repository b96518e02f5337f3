// SPDX-License-Identifier: MIT
// The English and Czech texts of the window and the switch between them.

#include <QPushButton>
#include <QTableWidget>
#include <map>

#include "StartupFixture.h"
#include "ui/UiText.h"

namespace {

// Every text SetLang writes or copies: control name (or "SG1:c", "tab:i", "cbb4:i" ...) -> text
// as it reads on screen (captions without their mnemonic marks).
std::map<QString, QString> Texts(const TWelkorZidavRS& W) {
    std::map<QString, QString> t;
    for (int c = 0; c < 4; ++c) {
        t["SG1:" + QString::number(c)] = W.Devices().SG1->item(0, c)->text();
    }
    for (int i = 0; i < W.pgc1->count(); ++i) {
        t["tab:" + QString::number(i)] = PlainCaption(W.pgc1->tabText(i));
    }
    for (QComboBox* combo : {W.Settings().cbb4, W.Settings().cbb5, W.Settings().cbb6}) {
        for (int i = 0; i < combo->count(); ++i) {
            t[combo->objectName() + ":" + QString::number(i)] = combo->itemText(i);
        }
    }
    for (QLabel* label : W.findChildren<QLabel*>()) {
        t[label->objectName()] = label->text();
    }
    for (QPushButton* button : W.findChildren<QPushButton*>()) {
        t[button->objectName()] = PlainCaption(button->text());
    }
    return t;
}

struct TText {
    const char* Name;
    const char16_t* English;
    const char16_t* Czech;
};

const TText kControlTexts[] = {
    {"SG1:0", u"Vendor Name", u"Výrobce"},
    {"SG1:1", u"Product Name", u"Zařízení"},
    {"SG1:2", u"VID / PID", u"VID / PID"},
    {"SG1:3", u"USB device id", u"Id USB zařízení"},
    {"btnScan", u"Refresh", u"Obnovit"},
    {"tab:0", u"Communication", u"Komunikace"},
    {"tab:1", u"Sensor A", u"Čidlo A"},
    {"tab:2", u"Sensor B", u"Čidlo B"},
    {"tab:3", u"Sensor C", u"Čidlo C"},
    {"tab:4", u"Actual values", u"Aktuální hodnoty"},
    {"lbl6", u"Address", u"Adresa"},
    {"lbl7", u"Baudrate", u"Přenosová rychlost"},
    {"lbl8", u"Communication word", u"Komunikační slovo"},
    {"lbl9", u"Protocol", u"Protokol"},
    {"lbl10", u"Quelto timeout", u"Timeout Queltou"},
    {"lbl11", u"Modbus RTU termination", u"Zakončení Modbus RTU"},
    {"lbl14", u"Sensor type", u"Typ senzoru"},
    {"cbb4:0", u"Not connected", u"Nezapojeno"},
    {"cbb4:1", u"Temperature / Humidity (TH15)", u"Teplotně - vlhkostní (TH15)"},
    {"cbb4:2", u"Temperature (DS)", u"Teplotní (DS)"},
    {"cbb4:3", u"Temperature / Humidity (TH3x)", u"Teplotně - vlhkostní (TH3x)"},
    {"cbb4:4", u"Temperature (TMP)", u"Teplotní (TMP)"},
    {"cbb4:5", u"CO2 concentration (T6713)", u"Koncentrace CO2 (T6713)"},
    {"cbb4:6", u"Atmospheric pressure", u"Atmosférický tlak"},
    {"cbb6:0", u"Not connected", u"Nezapojeno"},
    {"cbb6:1", u"Davis", u"Davis"},
    {"lbl16", u"Sensor name", u"Název senzoru"},
    {"lbl21", u"4 - 100 byte", u"4 - 100 bytů"},
    {"btn1", u"Autodetection", u"Autodetekce"},
    {"lbl26", u"Max. 16 characters", u"Max. 16 znaků"},
    {"lbl1", u"North calibration", u"Kalibrace severu"},
    {"lbl3", u"0.0°  -  360.0°", u"0,0°  -  360,0°"},
    {"btn4", u"Set current direction as North", u"Aktuální směr je sever"},
    {"btnRead", u"Read", u"Načíst"},
    {"btnWrite", u"Write", u"Zapsat"},
    // The Sensor B and C pages repeat the Sensor A texts.
    {"lbl18", u"Sensor type", u"Typ senzoru"},
    {"lbl20", u"Sensor name", u"Název senzoru"},
    {"btn2", u"Autodetection", u"Autodetekce"},
    {"lbl27", u"Max. 16 characters", u"Max. 16 znaků"},
    {"lbl22", u"Sensor type", u"Typ senzoru"},
    {"lbl24", u"Sensor name", u"Název senzoru"},
    {"lbl28", u"Max. 16 characters", u"Max. 16 znaků"},
    {"cbb5:0", u"Not connected", u"Nezapojeno"},
    {"cbb5:6", u"Atmospheric pressure", u"Atmosférický tlak"},
    {"cbb5:1", u"Temperature / Humidity (TH15)", u"Teplotně - vlhkostní (TH15)"},
};

// The 14 messages, then the window's own device states of lbl5, then what became of a job or a
// held-back command whose station was unplugged.
const char16_t* const kMessages[20][2] = {
    {nullptr, nullptr},
    {u"Error reading from device", u"Chyba při čtení ze zařízení"},
    {u"Wrong setting length", u"Chybná délka nastavení"},
    {u"Error reading array", u"Chyba při čtení pole"},
    {u"Error writing to device", u"Chyba při zápisu do zařízení"},
    {u"waiting for confirmation", u"čeká na potvrzení"},
    {u"Error reading info", u"Chyba při čtení info"},
    {u"Wrong string length", u"Chybná délka řetězce"},
    {u"Error reading S/N", u"Chyba při čtení S/N"},
    {u"The selected device is from Korvant s.r.o.", u"Vybrané zařízení je od firmy Korvant s.r.o."},
    {u"The selected device is not from Korvant s.r.o.",
     u"Vybrané zařízení není od firmy Korvant s.r.o."},
    {u"Welkor Zidav connected and selected", u"Welkor Zidav nalezeo a vybráno"},
    {u"Welkor Zidav not connected!", u"Welkor Zidav nebylo nalezeno!"},
    {u"Read values", u"Čtení hodnot"},
    {u"Write values", u"Zápis hodnot"},
    {u"The selected device is not a Welkor Zidav station",
     u"Vybrané zařízení není stanice Welkor Zidav"},
    {u"Welkor Zidav does not answer", u"Welkor Zidav neodpovídá"},
    {u"Welkor Zidav sends no values", u"Welkor Zidav neposílá hodnoty"},
    {u"Interrupted: the station was unplugged", u"Přerušeno: stanice byla odpojena"},
    {u"Not done: the station was unplugged", u"Neprovedeno: stanice byla odpojena"},
};

const char16_t* const kQuantities[8][2] = {
    {nullptr, nullptr},
    {u"Temperature", u"Teplota"},
    {u"Humidity", u"Vlhkost"},
    {u"Dew point", u"Rosný bod"},
    {u"CO2 concentration", u"Koncentrace CO2"},
    {u"Atmospheric pressure", u"Atmosférický tlak"},
    {u"Wind direction", u"Směr větru"},
    {u"Wind speed", u"Rychlost větru"},
};

class Languages : public StartupFixture {
protected:
    // The user picks the other language in cbb7 with the keyboard.
    void Choose(int Lang) {
        KeyClick(Window->cbb7, Lang > Window->cbb7->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(Window->cbb7->currentIndex(), Lang);
    }

    void ExpectLanguage(int Lang) {
        const auto texts = Texts(*Window);
        for (const TText& t : kControlTexts) {
            const QString want = QString::fromUtf16(Lang == 0 ? t.English : t.Czech);
            EXPECT_EQ(texts.at(QString::fromLatin1(t.Name)), want) << t.Name << " lang " << Lang;
        }
        for (std::size_t i = 1; i < std::size(kMessages); ++i) {
            EXPECT_EQ(Window->Context().Message(static_cast<ui::TMessage>(i - 1)),
                      QString::fromUtf16(kMessages[i][Lang]))
                << "message " << i;
        }
        for (std::size_t i = 1; i < 8; ++i) {
            EXPECT_EQ(Window->ValuesPage().QuantityName(static_cast<int>(i)),
                      QString::fromUtf16(kQuantities[i][Lang]))
                << i;
        }
    }
};

TEST_F(Languages, StartsInEnglishAndSwitchesToCzechAndBack) {
    AddStation();
    Start();
    ExpectLanguage(0);
    const auto english = Texts(*Window);

    Choose(1);
    ExpectLanguage(1);
    // Texts that no language changes.
    EXPECT_EQ(PlainCaption(Window->Devices().btnInfo->text()), "Info");
    EXPECT_EQ(PlainCaption(Window->Devices().btn3->text()), "S/N");
    EXPECT_EQ(Window->Settings().lbl17->text(), "1 - 250");
    EXPECT_EQ(Window->Settings().lbl25->text(), "1 - 255 (10ms - 2,55s)");
    EXPECT_EQ(Window->Settings().cbb3->itemText(0), "Quelto");
    EXPECT_EQ(Window->windowTitle(), "Welkor Zidav RS configurator v.21.3.3.2");

    Choose(0);
    EXPECT_EQ(Texts(*Window), english);
}

// Whatever font the machine gives the window, no caption runs under the field it names, in
// either language; captions that fit keep the window's font.
TEST_F(Languages, CaptionsEndBeforeTheirFields) {
    AddStation();
    Start();
    for (const int lang : {0, 1, 0}) {
        Choose(lang);
        for (const QLabel* label : Window->findChildren<QLabel*>()) {
            const QWidget* field = label->buddy();
            if (field == nullptr || field->x() <= label->x()) {
                continue;
            }
            EXPECT_LT(label->x() + label->fontMetrics().horizontalAdvance(label->text()),
                      field->x())
                << label->objectName().toStdString() << " in language " << lang;
        }
    }
    EXPECT_EQ(Window->Settings().lbl6->font(), Window->font());
}

TEST_F(Languages, SwitchKeepsTheSelectedSensorTypes) {
    AddStation();
    Start();
    Window->Settings().cbb4->setCurrentIndex(3);
    Window->Settings().cbb5->setCurrentIndex(6);
    Window->Settings().cbb6->setCurrentIndex(1);
    for (int lang : {1, 0}) {
        Choose(lang);
        EXPECT_EQ(Window->Settings().cbb4->currentIndex(), 3);
        EXPECT_EQ(Window->Settings().cbb5->currentIndex(), 6);
        EXPECT_EQ(Window->Settings().cbb6->currentIndex(), 1);
        EXPECT_EQ(Window->Settings().cbb4->count(), 7);
        EXPECT_EQ(Window->Settings().cbb5->count(), 7);
        EXPECT_EQ(Window->Settings().cbb6->count(), 2);
    }
    // A combo without a selection keeps none.
    Window->Settings().cbb5->setCurrentIndex(-1);
    Choose(1);
    EXPECT_EQ(Window->Settings().cbb5->currentIndex(), -1);
}

TEST_F(Languages, DeviceStatusIsRewrittenAtOnceInItsColourOtherLabelsWait) {
    sim::TSimStation& station = AddStation();
    BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
    Start();
    ClickRow(2);
    ASSERT_EQ(Window->Devices().lbl5->text(), "The selected device is not a Welkor Zidav station");
    Choose(1);
    EXPECT_EQ(Window->Devices().lbl5->text(),
              QString::fromUtf16(u"Vybrané zařízení není stanice Welkor Zidav"));
    EXPECT_EQ(TextColor(Window->Devices().lbl5), StatusRed());
    Choose(0);
    station.Faults().Active = {sim::TFault::NoReply};
    ClickRow(1);
    Window->Settings().btnRead->click();
    ASSERT_EQ(Window->lbl12->text(), "Error reading from device");

    Choose(1);
    EXPECT_EQ(Window->Devices().lbl5->text(),
              QString::fromUtf16(u"Vybrané zařízení je od firmy Korvant s.r.o."));
    EXPECT_EQ(TextColor(Window->Devices().lbl5), StatusGreen());
    EXPECT_EQ(Window->lbl12->text(), "Error reading from device");
    EXPECT_EQ(Window->Devices().lbl2->text(), "Welkor Zidav RS, fw 2.14");
    // Texts written after the switch are Czech.
    Window->Settings().btnRead->click();
    EXPECT_EQ(Window->lbl12->text(), QString::fromUtf16(u"Chyba při čtení ze zařízení"));
    Window->Devices().btnScan->click();
    EXPECT_EQ(Window->Devices().lbl5->text(),
              QString::fromUtf16(u"Welkor Zidav nalezeo a vybráno"));
    EXPECT_EQ(Window->Devices().lbl2->text(), QString::fromUtf16(u"Chyba při čtení info"));
    EXPECT_EQ(Window->Devices().lbl15->text(), QString::fromUtf16(u"Chyba při čtení S/N"));
}

TEST_F(Languages, NoStatusYetLeavesTheLabelAlone) {
    MakeWindow();
    Window->Devices().SetLangStat();
    EXPECT_EQ(Window->Devices().lbl5->text(), "---");
    Window->cbb7->setCurrentIndex(1);
    Window->cbb7Change();
    EXPECT_EQ(Window->Devices().lbl5->text(), "---");
    EXPECT_EQ(PlainCaption(Window->Devices().btnScan->text()), "Obnovit");
}

TEST_F(Languages, NoLanguageChosenOnlyCopiesTheSensorATexts) {
    MakeWindow();
    Window->cbb7->setCurrentIndex(-1);
    Window->Settings().lbl14->setText("X-type");
    Window->Settings().cbb4->setItemText(2, "X-item");
    Window->Devices().btnScan->setText("as before");
    Window->SetLang();
    EXPECT_EQ(Window->Devices().btnScan->text(), "as before");
    EXPECT_EQ(Window->Settings().cbb4->itemText(0), "NONE");
    EXPECT_EQ(Window->Settings().lbl18->text(), "X-type");
    EXPECT_EQ(Window->Settings().lbl22->text(), "X-type");
    EXPECT_EQ(Window->Settings().cbb5->itemText(2), "X-item");
    EXPECT_EQ(Window->Translations().Current(), 0); // the language in force stays
}

} // namespace
