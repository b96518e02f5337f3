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
// (The settings pages name their own tabs.)
constexpr TPair kValuesTabTitle = {u"Actual &values", u"Aktuální &hodnoty"};

// After the title: where the stations come from when they are not the real devices. %1: the
// trace file's name.
constexpr TPair kSimulatedTitle = {u"%1 – simulated station", u"%1 – simulovaná stanice"};
constexpr TPair kReplayTitle = {u"%1 – replay of %2", u"%1 – přehrávání záznamu %2"};

// Names of controls without a caption, for screen readers; the opener's is its tooltip too.
constexpr TPair kDeviceGridName = {u"Device list", u"Seznam zařízení"};
constexpr TPair kLanguageName = {u"Language", u"Jazyk"};
constexpr TPair kOpenerName = {u"Debug window", u"Ladicí okno"};
} // namespace

void TWelkorZidavRS::SetLang() {
    const int lang = cbb7->currentIndex();
    // The settings pages first: their tabs come before the values page's.
    FSettings->SetLang(lang);
    if (lang == 0 || lang == 1) {
        FContext.Lang = lang;
        for (int c = 0; c < static_cast<int>(kGridTitles.size()); ++c) {
            if (QTableWidgetItem* cell = SG1->item(0, c)) {
                cell->setText(Text(kGridTitles[static_cast<std::size_t>(c)], lang));
            }
        }
        btnScan->setText(lang == 0 ? QStringLiteral("Re&fresh") : QStringLiteral("&Obnovit"));
        pgc1->setTabText(4, Text(kValuesTabTitle, lang));
        FValues->SetLang(lang);
        for (std::size_t i = 1; i < lng.size(); ++i) {
            lng[i] = ui::MessageText(static_cast<ui::TMessage>(i - 1), lang);
        }
        SetAccessibleTexts(lang);
        if (fDebug != nullptr) {
            fDebug->SetLanguage(lang); // its menu and its save dialog
        }
        FLang = lang;
        FFileMenu->SetLang(lang);
        FTrend->SetLang(lang); // the chart and the recording under the values grid
        ShowTitle();
    }
}

void TWelkorZidavRS::SetAccessibleTexts(int Lang) {
    const auto text = [Lang](const TPair& Pair) { return Text(Pair, Lang); };
    SG1->setAccessibleName(text(kDeviceGridName));
    cbb7->setAccessibleName(text(kLanguageName));
    FLanguageCaption->setText(text(kLanguageName));
    pnl4->setAccessibleName(text(kOpenerName));
    pnl4->setToolTip(text(kOpenerName));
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
