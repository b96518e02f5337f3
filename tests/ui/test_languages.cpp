// SPDX-License-Identifier: MIT
// The window's languages and the switch between them: its own texts, the debug window's, and
// Qt's own texts of message boxes and file dialogs.

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <map>

#include "StartupFixture.h"
#include "support/TraceList.h"
#include "ui/Translations.h"
#include "ui/UiText.h"

namespace {

// Positions in the cbb7 list, used as they are for Use, In and the list's current index. They also
// index the three texts of a TTexts, so each table row below has to keep the order English, Czech,
// German.
constexpr int kEnglish = 0;
constexpr int kCzech = 1;
constexpr int kGerman = 2;

// Every text SetLang writes or copies: control name (or "SG1:c", "tab:i", "cbb4:i", "title" ...)
// -> text as it reads on screen (captions without their mnemonic marks). Every list's items, the
// File menu's button and items, and the window's title are among them.
std::map<QString, QString> Texts(const ui::TWelkorZidavRS& W) {
    // A key written twice keeps the last text. findChildren goes down through the whole tree, so
    // controls on tab pages that are not showing are read too, and so are those of a dialog whose
    // parent is the window.
    std::map<QString, QString> t;
    t["title"] = W.windowTitle();
    const auto* grid = W.findChild<QTableWidget*>("SG1");
    // Row 0 of the grid holds the column captions. Its four items are used without a null check,
    // so they have to exist before Texts is called.
    for (int c = 0; c < 4; ++c) {
        t["SG1:" + QString::number(c)] = grid->item(0, c)->text();
    }
    const auto* pages = W.findChild<QTabWidget*>("pgc1");
    for (int i = 0; i < pages->count(); ++i) {
        t["tab:" + QString::number(i)] = ui::PlainCaption(pages->tabText(i));
    }
    // The key joins the combo's name and the item's position: the fourth entry of cbb2 is stored
    // as "cbb2:3". The language list cbb7 is read the same way.
    for (const QComboBox* combo : W.findChildren<QComboBox*>()) {
        for (int i = 0; i < combo->count(); ++i) {
            t[combo->objectName() + ":" + QString::number(i)] = combo->itemText(i);
        }
    }
    for (const QToolButton* button : W.findChildren<QToolButton*>()) {
        // Nameless tool buttons are left out, as are nameless actions below; otherwise they would
        // all overwrite one another under the empty key.
        if (!button->objectName().isEmpty()) {
            t[button->objectName()] = ui::PlainCaption(button->text());
        }
    }
    for (const QAction* action : W.findChildren<QAction*>()) {
        if (!action->objectName().isEmpty()) {
            t[action->objectName()] = ui::PlainCaption(action->text());
        }
    }
    // Labels and push buttons are not filtered by name: nameless ones share the empty key and the
    // last one found stays. ExpectLanguage is not disturbed by this, because it looks up only the
    // names in kControlTexts.
    for (QLabel* label : W.findChildren<QLabel*>()) {
        t[label->objectName()] = label->text();
    }
    for (QPushButton* button : W.findChildren<QPushButton*>()) {
        t[button->objectName()] = ui::PlainCaption(button->text());
    }
    return t;
}

// A text in the languages of the language list, in its order.
using TTexts = std::array<const char16_t*, 3>;

// Lang has to be 0, 1 or 2; the array access does not check it, so the -1 of a list without a
// selection must not come here. In(kYes, kGerman) gives "Ja".
QString In(const TTexts& Texts, int Lang) {
    return QString::fromUtf16(Texts[static_cast<std::size_t>(Lang)]);
}

// Expected texts, looked up by the keys that Texts builds. The table may leave keys out (of cbb1
// only items 0 and 11 are here), but a name in it that the window lacks makes texts.at throw, so
// the test fails instead of comparing with an empty text.
const std::pair<const char*, TTexts> kControlTexts[] = {
    {"SG1:0", {u"Vendor Name", u"Výrobce", u"Hersteller"}},
    {"SG1:1", {u"Product Name", u"Zařízení", u"Produkt"}},
    {"SG1:2", {u"VID / PID", u"VID / PID", u"VID / PID"}},
    {"SG1:3", {u"USB device id", u"Id USB zařízení", u"USB-Geräte-ID"}},
    {"btnScan", {u"Refresh", u"Obnovit", u"Neu laden"}},
    {"tab:0", {u"Communication", u"Komunikace", u"Kommunikation"}},
    {"tab:1", {u"Sensor A", u"Čidlo A", u"Sensor A"}},
    {"tab:2", {u"Sensor B", u"Čidlo B", u"Sensor B"}},
    {"tab:3", {u"Sensor C", u"Čidlo C", u"Sensor C"}},
    {"tab:4", {u"Actual values", u"Aktuální hodnoty", u"Aktuelle Werte"}},
    {"lbl6", {u"Address", u"Adresa", u"Adresse"}},
    {"lbl7", {u"Baudrate", u"Přenosová rychlost", u"Baudrate"}},
    {"lbl8", {u"Communication word", u"Komunikační slovo", u"Datenformat"}},
    {"cbb1:0", {u"110", u"110", u"110"}},
    {"cbb1:11", {u"230400", u"230400", u"230400"}},
    {"cbb2:0",
     {u"8 data bits, none, 1 stop bit", u"8 data bits, none, 1 stop bit",
      u"8 Datenbits, keine, 1 Stoppbit"}},
    {"cbb2:1",
     {u"8 data bits, even, 1 stop bit", u"8 data bits, even, 1 stop bit",
      u"8 Datenbits, gerade, 1 Stoppbit"}},
    {"cbb2:2",
     {u"8 data bits, odd, 1 stop bit", u"8 data bits, odd, 1 stop bit",
      u"8 Datenbits, ungerade, 1 Stoppbit"}},
    {"cbb2:3",
     {u"8 data bits, none, 2 stop bits", u"8 data bits, none, 2 stop bits",
      u"8 Datenbits, keine, 2 Stoppbits"}},
    {"cbb2:4",
     {u"8 data bits, even, 2 stop bits", u"8 data bits, even, 2 stop bits",
      u"8 Datenbits, gerade, 2 Stoppbits"}},
    {"cbb2:5",
     {u"8 data bits, odd, 2 stop bits", u"8 data bits, odd, 2 stop bits",
      u"8 Datenbits, ungerade, 2 Stoppbits"}},
    {"lbl9", {u"Protocol", u"Protokol", u"Protokoll"}},
    {"cbb3:0", {u"Quelto", u"Quelto", u"Quelto"}},
    {"cbb3:1", {u"Modbus RTU", u"Modbus RTU", u"Modbus RTU"}},
    {"lbl10", {u"Quelto timeout", u"Timeout Queltou", u"Quelto-Timeout"}},
    {"lbl11", {u"Modbus RTU termination", u"Zakončení Modbus RTU", u"Modbus-RTU-Pause"}},
    {"lbl14", {u"Sensor type", u"Typ senzoru", u"Sensortyp"}},
    {"cbb4:0", {u"Not connected", u"Nezapojeno", u"Nicht angeschlossen"}},
    {"cbb4:1",
     {u"Temperature / Humidity (TH15)", u"Teplotně - vlhkostní (TH15)",
      u"Temperatur / Feuchte (TH15)"}},
    {"cbb4:2", {u"Temperature (DS)", u"Teplotní (DS)", u"Temperatur (DS)"}},
    {"cbb4:3",
     {u"Temperature / Humidity (TH3x)", u"Teplotně - vlhkostní (TH3x)",
      u"Temperatur / Feuchte (TH3x)"}},
    {"cbb4:4", {u"Temperature (TMP)", u"Teplotní (TMP)", u"Temperatur (TMP)"}},
    {"cbb4:5",
     {u"CO2 concentration (T6713)", u"Koncentrace CO2 (T6713)", u"CO2-Konzentration (T6713)"}},
    {"cbb4:6", {u"Atmospheric pressure", u"Atmosférický tlak", u"Luftdruck"}},
    {"cbb6:0", {u"Not connected", u"Nezapojeno", u"Nicht angeschlossen"}},
    {"cbb6:1", {u"Davis", u"Davis", u"Davis"}},
    {"lbl16", {u"Sensor name", u"Název senzoru", u"Sensorname"}},
    {"lbl21", {u"4 - 100 byte", u"4 - 100 bytů", u"4 - 100 Byte"}},
    {"btn1", {u"Autodetection", u"Autodetekce", u"Autoerkennung"}},
    {"lbl26", {u"Max. 16 characters", u"Max. 16 znaků", u"Max. 16 Zeichen"}},
    {"lbl1", {u"North calibration", u"Kalibrace severu", u"Nordkalibrierung"}},
    {"lbl3", {u"0.0°  -  360.0°", u"0,0°  -  360,0°", u"0,0°  -  360,0°"}},
    {"btn4",
     {u"Set current direction as North", u"Aktuální směr je sever", u"Aktuelle Richtung ist Nord"}},
    {"btnRead", {u"Read", u"Načíst", u"Lesen"}},
    {"btnWrite", {u"Write", u"Zapsat", u"Schreiben"}},
    // The Sensor B and C pages repeat the Sensor A texts.
    {"lbl18", {u"Sensor type", u"Typ senzoru", u"Sensortyp"}},
    {"lbl20", {u"Sensor name", u"Název senzoru", u"Sensorname"}},
    {"btn2", {u"Autodetection", u"Autodetekce", u"Autoerkennung"}},
    {"lbl27", {u"Max. 16 characters", u"Max. 16 znaků", u"Max. 16 Zeichen"}},
    {"lbl22", {u"Sensor type", u"Typ senzoru", u"Sensortyp"}},
    {"lbl24", {u"Sensor name", u"Název senzoru", u"Sensorname"}},
    {"lbl28", {u"Max. 16 characters", u"Max. 16 znaků", u"Max. 16 Zeichen"}},
    {"cbb5:0", {u"Not connected", u"Nezapojeno", u"Nicht angeschlossen"}},
    {"cbb5:6", {u"Atmospheric pressure", u"Atmosférický tlak", u"Luftdruck"}},
    {"cbb5:1",
     {u"Temperature / Humidity (TH15)", u"Teplotně - vlhkostní (TH15)",
      u"Temperatur / Feuchte (TH15)"}},
    // The values page's recording, and the File menu's button.
    {"btnRecord", {u"Record…", u"Zaznamenat…", u"Aufzeichnen…"}},
    {"lblRecord", {u"Not recording", u"Bez záznamu", u"Keine Aufzeichnung"}},
    {"trendPeriod:0", {u"10 min", u"10 min", u"10 min"}},
    {"trendPeriod:1", {u"1 h", u"1 h", u"1 h"}},
    {"trendPeriod:2", {u"24 h", u"24 h", u"24 h"}},
    {"btnSettingsFile", {u"File", u"Soubor", u"Datei"}},
    {"actSaveSettings", {u"Save settings…", u"Uložit nastavení…", u"Einstellungen speichern…"}},
    {"actLoadSettings", {u"Load settings…", u"Načíst nastavení…", u"Einstellungen laden…"}},
    {"actQuickExchanges", {u"Quick exchanges", u"Rychlá komunikace", u"Schnelle Kommunikation"}},
    // The language list names each language in its own way, in every language.
    {"cbb7:0", {u"EN", u"EN", u"EN"}},
    {"cbb7:1", {u"CZ", u"CZ", u"CZ"}},
    {"cbb7:2", {u"DE", u"DE", u"DE"}},
};

// The window's title: the program's caption and version, and in the language in force what its
// station is when it is simulated.
const TTexts kSimulatedTitle = {u"Welkor Zidav RS configurator v.21.3.3.2 – simulated station",
                                u"Welkor Zidav RS configurator v.21.3.3.2 – simulovaná stanice",
                                u"Welkor Zidav RS configurator v.21.3.3.2 – simulierte Station"};

// The 14 messages, then the window's own device states of lbl5, then what became of a job or a
// held-back command whose station was unplugged.
const TTexts kMessages[] = {
    {u"Error reading from device", u"Chyba při čtení ze zařízení", u"Fehler beim Lesen vom Gerät"},
    {u"Wrong setting length", u"Chybná délka nastavení", u"Falsche Länge der Einstellungen"},
    {u"Error reading array", u"Chyba při čtení pole", u"Fehler beim Lesen des Datenblocks"},
    {u"Error writing to device", u"Chyba při zápisu do zařízení",
     u"Fehler beim Schreiben auf das Gerät"},
    {u"waiting for confirmation", u"čeká na potvrzení", u"wartet auf Bestätigung"},
    {u"Error reading info", u"Chyba při čtení info", u"Fehler beim Lesen der Info"},
    {u"Wrong string length", u"Chybná délka řetězce", u"Falsche Textlänge"},
    {u"Error reading S/N", u"Chyba při čtení S/N", u"Fehler beim Lesen der S/N"},
    {u"The selected device is from Korvant s.r.o.", u"Vybrané zařízení je od firmy Korvant s.r.o.",
     u"Das gewählte Gerät stammt von Korvant s.r.o."},
    {u"The selected device is not from Korvant s.r.o.",
     u"Vybrané zařízení není od firmy Korvant s.r.o.",
     u"Das gewählte Gerät stammt nicht von Korvant s.r.o."},
    {u"Welkor Zidav connected and selected", u"Welkor Zidav nalezeo a vybráno",
     u"Welkor Zidav verbunden und ausgewählt"},
    {u"Welkor Zidav not connected!", u"Welkor Zidav nebylo nalezeno!",
     u"Welkor Zidav nicht verbunden!"},
    {u"Read values", u"Čtení hodnot", u"Werte werden gelesen"},
    {u"Write values", u"Zápis hodnot", u"Werte werden geschrieben"},
    {u"The selected device is not a Welkor Zidav station",
     u"Vybrané zařízení není stanice Welkor Zidav",
     u"Das gewählte Gerät ist keine Welkor-Zidav-Station"},
    {u"Welkor Zidav does not answer", u"Welkor Zidav neodpovídá", u"Welkor Zidav antwortet nicht"},
    {u"Welkor Zidav sends no values", u"Welkor Zidav neposílá hodnoty",
     u"Welkor Zidav sendet keine Werte"},
    {u"Interrupted: the station was unplugged", u"Přerušeno: stanice byla odpojena",
     u"Abgebrochen: Die Station wurde getrennt"},
    {u"Not done: the station was unplugged", u"Neprovedeno: stanice byla odpojena",
     u"Nicht ausgeführt: Die Station wurde getrennt"},
};

// By quantity code 1..7.
const TTexts kQuantities[] = {
    {u"Temperature", u"Teplota", u"Temperatur"},
    {u"Humidity", u"Vlhkost", u"Luftfeuchte"},
    {u"Dew point", u"Rosný bod", u"Taupunkt"},
    {u"CO2 concentration", u"Koncentrace CO2", u"CO2-Konzentration"},
    {u"Atmospheric pressure", u"Atmosférický tlak", u"Luftdruck"},
    {u"Wind direction", u"Směr větru", u"Windrichtung"},
    {u"Wind speed", u"Rychlost větru", u"Windgeschwindigkeit"},
};

// The names of the controls without a caption of their own, for screen readers.
const std::pair<const char*, TTexts> kAccessibleNames[] = {
    {"cbb7", {u"Language", u"Jazyk", u"Sprache"}},
    {"pnl4", {u"Debug window", u"Ladicí okno", u"Debug-Fenster"}},
    {"SG1", {u"Device list", u"Seznam zařízení", u"Geräteliste"}},
    {"DG1", {u"Measured values", u"Naměřené hodnoty", u"Messwerte"}},
    {"pb1", {u"Measurement progress", u"Průběh měření", u"Messfortschritt"}},
    {"trendQuantity",
     {u"Quantity shown in the chart", u"Veličina v grafu", u"Messgröße im Diagramm"}},
    {"trendPeriod", {u"Period of the chart", u"Období grafu", u"Zeitraum des Diagramms"}},
};

// The debug window's context menu and its list.
const std::pair<const char*, TTexts> kDebugTexts[] = {
    {"Copy1", {u"Copy", u"Kopírovat", u"Kopieren"}},
    {"CopyAll1", {u"Copy all", u"Kopírovat vše", u"Alles kopieren"}},
    {"SaveTrace1", {u"Save trace…", u"Uložit záznam…", u"Mitschnitt speichern…"}},
};
// Kept apart from kDebugTexts because it is compared with the accessible name of the list lst1,
// not with the text of an action.
const TTexts kTraceLines = {u"Trace lines", u"Řádky záznamu", u"Zeilen des Mitschnitts"};

// Qt's own texts: the standard buttons of a message box and the Cancel of a file dialog, as
// qtbase_cs.qm and qtbase_de.qm give them (on screen, without the mnemonic marks).
const TTexts kYes = {u"Yes", u"Ano", u"Ja"};
const TTexts kNo = {u"No", u"Ne", u"Nein"};
const TTexts kCancel = {u"Cancel", u"Zrušit", u"Abbrechen"};

// A language Qt has no translation of (no qtbase_<code>.qm where it looks) is offered and
// speaks its own texts; Qt's own texts stay English.
TEST(LanguageWithoutQtsTexts, SpeaksItsOwnTextsAndLeavesQtsEnglish) {
    // An existing but empty folder: the search for Qt's translations has a valid place to look and
    // finds nothing there, whatever Qt installation the machine has.
    const QTemporaryDir none;
    ASSERT_TRUE(none.isValid());
    // The second pass is the counterpart: with the real folders the same steps have to give German
    // buttons, which shows that the English ones of the first pass come from the empty folder.
    for (const bool qtTexts : {false, true}) {
        SCOPED_TRACE(qtTexts);
        // Built inside the loop, so it is destroyed at the end of each pass. The second pass then
        // starts without the translators of the first, and the check after the loop sees none at
        // all.
        ui::TTranslations languages(qtTexts ? ui::QtTextFolders() : QStringList{none.path()});
        ASSERT_EQ(languages.Count(), 3);
        ASSERT_TRUE(languages.Use(kGerman));
        EXPECT_EQ(languages.QtTextsFound(), qtTexts);
        // The source text "EN" serves as a probe: each language translates it to its own list
        // entry, so "DE" shows that the program's own German texts are in force, in both passes.
        EXPECT_EQ(QCoreApplication::translate("ui::TTranslations", "EN"), "DE");
        // Made after Use, so the standard buttons take their texts from the translators installed
        // at that moment.
        QMessageBox box(QMessageBox::Question, "?", "?", QMessageBox::Yes | QMessageBox::Cancel);
        // With Qt's texts found the button reads "Ja", without them it stays "Yes", although the
        // language in force is German in both cases.
        EXPECT_EQ(ui::PlainCaption(box.button(QMessageBox::Yes)->text()),
                  qtTexts ? In(kYes, kGerman) : In(kYes, kEnglish));
        EXPECT_EQ(ui::PlainCaption(box.button(QMessageBox::Cancel)->text()),
                  qtTexts ? In(kCancel, kGerman) : In(kCancel, kEnglish));
    }
    // Its translators left with it.
    EXPECT_EQ(QCoreApplication::translate("ui::TTranslations", "EN"), "EN");
}

// Drives the language list of a started window and compares what the window then shows with the
// tables above. The window, the debug window and the simulated bus come from StartupFixture, and a
// test needs a window before it calls any of these helpers.
class Languages : public StartupFixture {
protected:
    QComboBox* LanguageList() const { return Find<QComboBox>("cbb7"); }

    // The user picks the other language in cbb7 with the keyboard, one item up or down.
    void Choose(int Lang) {
        QComboBox* list = LanguageList();
        // One key press moves one item, so Lang has to be a neighbour of the current entry:
        // English to Czech works, English to German would stop at Czech and fail the check below.
        // For such jumps there is Pick.
        KeyClick(list, Lang > list->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_EQ(list->currentIndex(), Lang);
    }

    // The user picks the language from the list, as from its popup.
    void Pick(int Lang) {
        QComboBox* list = LanguageList();
        list->setCurrentIndex(Lang);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal is sent by hand. It is also sent when Lang is already the current entry.
        emit list->activated(Lang);
    }

    // Checks three sources of text against the tables: the controls, the messages of the window's
    // context and the quantity names. The failures are EXPECTs, so one run reports every text that
    // differs.
    void ExpectLanguage(int Lang) {
        // Read once, before the comparisons; a text that changes later needs a new call.
        const auto texts = Texts(*Window);
        for (const auto& [name, text] : kControlTexts) {
            EXPECT_EQ(texts.at(QString::fromLatin1(name)), In(text, Lang))
                << name << " lang " << Lang;
        }
        for (std::size_t i = 0; i < std::size(kMessages); ++i) {
            // The position in kMessages is cast to TMessage, so the rows have to stand in the
            // order of that enumeration. The failure text counts from 1: row 0 is reported as
            // "message 1".
            EXPECT_EQ(Window->Context().Message(static_cast<ui::pages::TMessage>(i)),
                      In(kMessages[i], Lang))
                << "message " << i + 1;
        }
        for (std::size_t i = 0; i < std::size(kQuantities); ++i) {
            // Quantity codes start at 1 while the table starts at 0, so row 0, "Temperature", is
            // asked for as code 1 and row 6, "Wind speed", as code 7.
            EXPECT_EQ(ui::pages::QuantityName(static_cast<int>(i + 1)), In(kQuantities[i], Lang))
                << "quantity " << i + 1;
        }
    }
};

TEST_F(Languages, TheListOffersEnglishCzechAndGermanAndStartsInEnglish) {
    // The station is put on the simulated bus before the window starts, so that the start already
    // finds it.
    AddStation();
    Start();
    QComboBox* list = LanguageList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), "EN");
    EXPECT_EQ(list->itemText(1), "CZ");
    EXPECT_EQ(list->itemText(2), "DE");
    EXPECT_EQ(list->currentIndex(), kEnglish);
    // The entry shown in the list and the language in force are separate states; both have to be
    // English, or the list would name a language the window does not speak.
    EXPECT_EQ(Window->Translations().Current(), kEnglish);
    ExpectLanguage(kEnglish);
}

TEST_F(Languages, StartsInEnglishAndSwitchesToCzechAndBack) {
    AddStation();
    Start();
    ExpectLanguage(kEnglish);
    // The whole map is kept, not only the names in kControlTexts, so the comparison at the end
    // also covers controls that no table lists, status labels among them.
    const auto english = Texts(*Window);

    Choose(kCzech);
    ExpectLanguage(kCzech);
    // Texts that no language changes.
    EXPECT_EQ(ui::PlainCaption(Find<QPushButton>("btnInfo")->text()), "Info");
    EXPECT_EQ(ui::PlainCaption(Find<QPushButton>("btn3")->text()), "S/N");
    EXPECT_EQ(Find<QLabel>("lbl17")->text(), "1 - 250");
    EXPECT_EQ(Find<QLabel>("lbl25")->text(), "1 - 255 (10ms - 2,55s)");
    EXPECT_EQ(Find<QComboBox>("cbb3")->itemText(0), "Quelto");
    // Without a simulated source the title is only caption and version, which has nothing to
    // translate; compare kSimulatedTitle, whose ending changes.
    EXPECT_EQ(Window->windowTitle(), "Welkor Zidav RS configurator v.21.3.3.2");

    Choose(kEnglish);
    // Coming back has to restore each collected text exactly. A control that was translated to
    // Czech but is missed on the way back shows up here even if no table names it.
    EXPECT_EQ(Texts(*Window), english);
}

// The user goes from English to German, Czech and back to English: every page, the debug window,
// an open message box and a file dialog made then are in the language in force, Qt's own texts
// (the standard buttons) too.
TEST_F(Languages, SwitchingEnDeCzEnShowsEveryPageTheDebugWindowAndQtsTextsInThatLanguage) {
    AddStation();
    // The steps of the start are taken one by one here, so that the station source is set before
    // the window is shown and initialised.
    MakeWindow();
    Window->SetStationSource(ui::TStationSource::Simulated, {}); // a title that is translated
    Window->show();
    Window->Init();
    QMessageBox box(QMessageBox::Question, Window->windowTitle(), "?",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, Window.get());
    // open() returns at once, where exec() would wait for an answer. The box stays open through
    // all the passes below, so its buttons have to be translated again at each switch and not just
    // when they are made.
    box.open();
    // The first pass picks the language already in force, which must change nothing. English to
    // German skips an entry of the list, hence Pick and not Choose.
    for (const int lang : {kEnglish, kGerman, kCzech, kEnglish}) {
        SCOPED_TRACE(LanguageList()->itemText(lang).toStdString());
        Pick(lang);
        ASSERT_EQ(Window->Translations().Current(), lang);
        // Every page in turn, as the user sees it.
        auto* pages = Find<QTabWidget>("pgc1");
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            // Lets the page just brought to the front handle its pending events, such as layout
            // and painting, before the next one takes its place.
            QCoreApplication::processEvents();
        }
        ExpectLanguage(lang);
        EXPECT_EQ(Window->windowTitle(), In(kSimulatedTitle, lang));
        for (const auto& [name, text] : kAccessibleNames) {
            EXPECT_EQ(Find<QWidget>(name)->accessibleName(), In(text, lang)) << name;
        }
        // Index 1 is the pnl4 row of kAccessibleNames: its tooltip and its accessible name are the
        // same text. Moving that row in the table means changing this index.
        EXPECT_EQ(Find<QWidget>("pnl4")->toolTip(), In(kAccessibleNames[1].second, lang));

        for (const auto& [name, text] : kDebugTexts) {
            // Compared without PlainCaption, so a mnemonic mark in one of these menu texts would
            // fail the check.
            EXPECT_EQ(Debug->findChild<QAction*>(name)->text(), In(text, lang)) << name;
        }
        EXPECT_EQ(Debug->findChild<support::TTraceList*>("lst1")->accessibleName(),
                  In(kTraceLines, lang));

        EXPECT_EQ(ui::PlainCaption(box.button(QMessageBox::Yes)->text()), In(kYes, lang));
        EXPECT_EQ(ui::PlainCaption(box.button(QMessageBox::No)->text()), In(kNo, lang));
        EXPECT_EQ(ui::PlainCaption(box.button(QMessageBox::Cancel)->text()), In(kCancel, lang));
        // Made anew in each pass, unlike the message box: this one shows that a dialog created
        // after the switch starts in the language in force.
        QFileDialog dialog(Window.get());
        // A native dialog belongs to the platform and has no Qt button box to search. The option
        // has to be set before findChild, since it makes Qt build its own widgets.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(ui::PlainCaption(buttons->button(QDialogButtonBox::Cancel)->text()),
                  In(kCancel, lang));
    }
    box.close();
}

// A status text keeps the language it was written in; the next one is in the language in force.
TEST_F(Languages, StatusTextsKeepTheirLanguageUntilTheyAreWrittenAgain) {
    sim::TSimStation& station = AddStation();
    Start();
    // The simulated station stays on the bus but does not answer, so each click on btnRead ends in
    // the error text that lbl12 is checked for.
    station.Faults().Active = {sim::TFault::NoReply};
    auto* status = Find<QLabel>("lbl12");
    auto* read = Find<QPushButton>("btnRead");
    read->click();
    ASSERT_EQ(status->text(), "Error reading from device");
    Pick(kGerman);
    // The switch leaves lbl12 alone; only the second click below writes it anew, and then in
    // German.
    EXPECT_EQ(status->text(), "Error reading from device");
    read->click();
    EXPECT_EQ(status->text(), QString::fromUtf16(u"Fehler beim Lesen vom Gerät"));
    // lbl5 differs from lbl12: its device state is translated at the switch itself.
    EXPECT_EQ(Find<QLabel>("lbl5")->text(),
              QString::fromUtf16(u"Welkor Zidav verbunden und ausgewählt"));
}

// Whatever font the machine gives the window, no caption runs under the field it names, in any
// language; captions that fit keep the window's font.
TEST_F(Languages, CaptionsEndBeforeTheirFields) {
    AddStation();
    Start();
    // English comes last so that the font check after the loop sees lbl6 after the longer captions
    // of the other languages: a font changed for one of them must not remain.
    for (const int lang : {kCzech, kGerman, kEnglish}) {
        Pick(lang);
        for (const QLabel* label : Window->findChildren<QLabel*>()) {
            const QWidget* field = label->buddy();
            // Skips labels that name no field and those whose field does not lie to the right, for
            // example one below its caption; there the horizontal distance says nothing.
            if (field == nullptr || field->x() <= label->x()) {
                continue;
            }
            // Measured with the label's own font, which may differ from the window's. A caption at
            // x = 10 that is 80 wide ends at 90, so its field has to start at 91 or further right.
            EXPECT_LT(label->x() + label->fontMetrics().horizontalAdvance(label->text()),
                      field->x())
                << label->objectName().toStdString() << " in language " << lang;
        }
    }
    EXPECT_EQ(Find<QLabel>("lbl6")->font(), Window->font());
}

TEST_F(Languages, SwitchKeepsTheSelectedSensorTypes) {
    AddStation();
    Start();
    auto* a = Find<QComboBox>("cbb4");
    auto* b = Find<QComboBox>("cbb5");
    auto* c = Find<QComboBox>("cbb6");
    // Entries well down the lists: 6 is the last of seven and 1 the last of two. A switch that
    // fell back to the first entry would be noticed in each combo.
    a->setCurrentIndex(3);
    b->setCurrentIndex(6);
    c->setCurrentIndex(1);
    for (int lang : {kCzech, kGerman, kEnglish}) {
        Pick(lang);
        EXPECT_EQ(a->currentIndex(), 3);
        EXPECT_EQ(b->currentIndex(), 6);
        EXPECT_EQ(c->currentIndex(), 1);
        // The counts show that the entries are replaced and not added: a list filled again without
        // being emptied would hold 14 entries instead of 7.
        EXPECT_EQ(a->count(), 7);
        EXPECT_EQ(b->count(), 7);
        EXPECT_EQ(c->count(), 2);
    }
    // A combo without a selection keeps none.
    b->setCurrentIndex(-1);
    // The loop ended in English, so Czech is one key press away, as Choose requires.
    Choose(kCzech);
    EXPECT_EQ(b->currentIndex(), -1);
}

TEST_F(Languages, DeviceStatusIsRewrittenAtOnceInItsColourOtherLabelsWait) {
    sim::TSimStation& station = AddStation();
    // A second device on the bus, which the window lists but does not take for a station; it gives
    // lbl5 a state to translate that is shown in red.
    BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
    Start();
    auto* status = Find<QLabel>("lbl5");
    ClickRow(2);
    ASSERT_EQ(status->text(), "The selected device is not a Welkor Zidav station");
    Choose(kCzech);
    EXPECT_EQ(status->text(), QString::fromUtf16(u"Vybrané zařízení není stanice Welkor Zidav"));
    // The colour is checked after each switch as well, because rewriting the text must not lose
    // the red of the state.
    EXPECT_EQ(TextColor(status), StatusRed());
    Choose(kGerman);
    EXPECT_EQ(status->text(),
              QString::fromUtf16(u"Das gewählte Gerät ist keine Welkor-Zidav-Station"));
    EXPECT_EQ(TextColor(status), StatusRed());
    // From German back to English is two entries, too far for Choose.
    Pick(kEnglish);
    // Set only now, after the start has read the station's info without a fault; that is why lbl2
    // can still show the firmware text further down.
    station.Faults().Active = {sim::TFault::NoReply};
    ClickRow(1);
    Find<QPushButton>("btnRead")->click();
    ASSERT_EQ(Find<QLabel>("lbl12")->text(), "Error reading from device");

    Choose(kCzech);
    // With the station's row selected again the state is another one, and the switch has to
    // translate this one, now in green, and not the red one from before.
    EXPECT_EQ(status->text(), QString::fromUtf16(u"Vybrané zařízení je od firmy Korvant s.r.o."));
    EXPECT_EQ(TextColor(status), StatusGreen());
    // The other labels keep what was last written to them: an English error here, and the info
    // read at the start in lbl2.
    EXPECT_EQ(Find<QLabel>("lbl12")->text(), "Error reading from device");
    EXPECT_EQ(Find<QLabel>("lbl2")->text(), "Welkor Zidav RS, fw 2.14");
    // Texts written after the switch are Czech.
    Find<QPushButton>("btnRead")->click();
    EXPECT_EQ(Find<QLabel>("lbl12")->text(), QString::fromUtf16(u"Chyba při čtení ze zařízení"));
    Find<QPushButton>("btnScan")->click();
    // The scan still finds the station on the bus although it does not answer, so lbl5 reports it
    // as found, while the info and the serial number, which need a reply, end in their Czech
    // errors.
    EXPECT_EQ(status->text(), QString::fromUtf16(u"Welkor Zidav nalezeo a vybráno"));
    EXPECT_EQ(Find<QLabel>("lbl2")->text(), QString::fromUtf16(u"Chyba při čtení info"));
    EXPECT_EQ(Find<QLabel>("lbl15")->text(), QString::fromUtf16(u"Chyba při čtení S/N"));
}

TEST_F(Languages, NoStatusYetLeavesTheLabelAlone) {
    // The window is only made, not started, so no device state has been set and lbl5 still has its
    // initial "---".
    MakeWindow();
    // Called directly, without a switch, to show that translating a state that does not exist yet
    // writes nothing.
    Window->Devices().SetLangStat();
    EXPECT_EQ(Find<QLabel>("lbl5")->text(), "---");
    LanguageList()->setCurrentIndex(kCzech);
    // setCurrentIndex sends no activated signal, so the handler of the list is called by hand.
    Window->cbb7Change();
    EXPECT_EQ(Find<QLabel>("lbl5")->text(), "---");
    // Shows that the switch did take place, so the unchanged "---" is not just the result of a
    // handler that did nothing.
    EXPECT_EQ(ui::PlainCaption(Find<QPushButton>("btnScan")->text()), "Obnovit");
}

TEST_F(Languages, NoLanguageChosenOnlyCopiesTheSensorATexts) {
    MakeWindow();
    // Index -1 means no entry is selected, so SetLang has no language to take texts from.
    LanguageList()->setCurrentIndex(-1);
    // Marks that no language contains: the two on the Sensor A page have to turn up on the other
    // pages, the one on btnScan has to stay where it is.
    Find<QLabel>("lbl14")->setText("X-type");
    Find<QComboBox>("cbb4")->setItemText(2, "X-item");
    Find<QPushButton>("btnScan")->setText("as before");
    Window->SetLang();
    EXPECT_EQ(Find<QPushButton>("btnScan")->text(), "as before");
    // An entry without a mark still has the text it was made with, so no language was written into
    // cbb4 before the copying.
    EXPECT_EQ(Find<QComboBox>("cbb4")->itemText(0), "NONE");
    // lbl18 and lbl22 are the Sensor B and Sensor C counterparts of lbl14, and cbb5 below is that
    // of cbb4, so the marks have arrived there.
    EXPECT_EQ(Find<QLabel>("lbl18")->text(), "X-type");
    EXPECT_EQ(Find<QLabel>("lbl22")->text(), "X-type");
    EXPECT_EQ(Find<QComboBox>("cbb5")->itemText(2), "X-item");
    EXPECT_EQ(Window->Translations().Current(), kEnglish); // the language in force stays
}

} // namespace
