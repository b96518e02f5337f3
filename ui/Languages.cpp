// SPDX-License-Identifier: MIT
// The window's languages: switching them, and the texts of the window frame and its title. The
// texts are English in tr(); the translations are Qt Linguist files (ui/Translations.h).

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>

#include "ui/uMainWelkorZidavRS.h"

namespace ui {

void TWelkorZidavRS::SetLang() {
    const int lang = cbb7->currentIndex();
    if (lang < 0 || lang >= FTranslations.Count()) {
        // No language chosen: the language in force stays, and the Sensor B and C pages take the
        // texts of Sensor A as they are.
        FSettings->CopySensorATexts();
        return;
    }
    if (FTranslations.Use(lang)) {
        // The application posted QEvent::LanguageChange to every window (this one, the debug
        // window, open message boxes): delivered now, so that every text of the new language is
        // in place when the choice returns.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    } else {
        Retranslate(); // the language in force already: its texts written again
    }
}

void TWelkorZidavRS::Retranslate() {
    // The settings pages first: their tabs come before the values page's.
    FSettings->Retranslate();
    FDevices->Retranslate();
    //: Tab of the live values; the letter after & is its Alt key
    pgc1->setTabText(4, tr("Actual &values"));
    FValues->Retranslate();
    SetAccessibleTexts();
    FFileMenu->Retranslate();
    FTrend->Retranslate(); // the chart and the recording under the values grid
    ShowTitle();
}

void TWelkorZidavRS::SetAccessibleTexts() {
    // Names of controls without a caption, for screen readers; the opener's is its tooltip too.
    //: Name of the language list for screen readers
    const QString language = tr("Language");
    cbb7->setAccessibleName(language);
    FLanguageCaption->setText(language);
    //: Name and tooltip of the "*" that opens the debug window (the trace of the exchanges)
    const QString opener = tr("Debug window");
    pnl4->setAccessibleName(opener);
    pnl4->setToolTip(opener);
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
    // After the title: where the stations come from when they are not the real devices.
    switch (FSource) {
    case TStationSource::Devices:
        setWindowTitle(FBaseTitle);
        break;
    case TStationSource::Simulated:
        //: Window title; %1: the program's name and version
        setWindowTitle(tr("%1 – simulated station").arg(FBaseTitle));
        break;
    case TStationSource::Replay:
        //: Window title; %1: the program's name and version, %2: the name of the trace file
        //: whose exchanges are replayed
        setWindowTitle(tr("%1 – replay of %2").arg(FBaseTitle, QFileInfo(FReplayFile).fileName()));
        break;
    }
}

void TWelkorZidavRS::cbb7Change() {
    SetLang();
    FDevices->SetLangStat();
    FValues->AnnounceGrid(); // the values grid's cells read in the new language
}

} // namespace ui
