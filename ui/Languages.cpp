// SPDX-License-Identifier: MIT
// English and Czech texts of the window and of its messages.

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <array>

#include "support/uDebug.h"
#include "ui/UiText.h"
#include "ui/pages/PageContext.h"
#include "ui/uMainWelkorZidavRS.h"

namespace {

// Captions of buttons and tabs carry a mnemonic ('&' before its letter, Alt+letter). No two
// captions that can be seen together share one, in either language.
// (The settings pages name their own tabs.)
constexpr TPair kValuesTabTitle = {u"Actual &values", u"Aktuální &hodnoty"};

// After the title: where the stations come from when they are not the real devices. %1: the
// trace file's name.
constexpr TPair kSimulatedTitle = {u"%1 – simulated station", u"%1 – simulovaná stanice"};
constexpr TPair kReplayTitle = {u"%1 – replay of %2", u"%1 – přehrávání záznamu %2"};

// Names of controls without a caption, for screen readers; the opener's is its tooltip too.
constexpr TPair kLanguageName = {u"Language", u"Jazyk"};
constexpr TPair kOpenerName = {u"Debug window", u"Ladicí okno"};
} // namespace

void TWelkorZidavRS::SetLang() {
    const int lang = cbb7->currentIndex();
    // The settings pages first: their tabs come before the values page's.
    FSettings->SetLang(lang);
    if (lang == 0 || lang == 1) {
        FContext.Lang = lang;
        FDevices->SetLang(lang);
        pgc1->setTabText(4, Text(kValuesTabTitle, lang));
        FValues->SetLang(lang);
        SetAccessibleTexts(lang);
        if (FDebug != nullptr) {
            FDebug->SetLanguage(lang); // its menu and its save dialog
        }
        FFileMenu->SetLang(lang);
        FTrend->SetLang(lang); // the chart and the recording under the values grid
        ShowTitle();
    }
}

void TWelkorZidavRS::SetAccessibleTexts(int Lang) {
    const auto text = [Lang](const TPair& Pair) { return Text(Pair, Lang); };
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
        setWindowTitle(Text(kSimulatedTitle, FContext.Lang).arg(FBaseTitle));
        break;
    case TStationSource::Replay:
        setWindowTitle(
            Text(kReplayTitle, FContext.Lang).arg(FBaseTitle, QFileInfo(FReplayFile).fileName()));
        break;
    }
}

void TWelkorZidavRS::cbb7Change() {
    SetLang();
    FDevices->SetLangStat();
    FValues->AnnounceGrid(); // the values grid's cells read in the new language
}
