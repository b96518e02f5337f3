// SPDX-License-Identifier: MIT
// Reading a settings block into its page, the checks of the edit fields, and the state of the
// Read and Write buttons.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "station/SettingsBlocks.h"
#include "station/StationIo.h"
#include "ui/Contrast.h"
#include "ui/FlagGuard.h"
#include "ui/UiText.h"
#include "ui/uMainWelkorZidavRS.h"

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
    const int value = settings::ParseInt(Edit->text());
    return value >= Low && value <= High;
}

void SelectItem(QComboBox* Combo, int Item) {
    if (Item >= 0 && Item < Combo->count()) {
        Combo->setCurrentIndex(Item);
    }
}

} // namespace

QString TWelkorZidavRS::BtnReadFunc() {
    const int ApNdx = pgc1->currentIndex();
    // The values page carries no settings block: nothing is asked of the station there, and
    // there is nothing to report.
    if (settings::BlockOfPage(ApNdx) < 0) {
        return QString();
    }
    if (FSession.ChosenStationGone()) {
        return lng[12];
    }
    return ShowBlockReply(ApNdx, station::ReadBlock(FContext.Device(), ApNdx));
}

QString TWelkorZidavRS::ShowBlockReply(int ApNdx, const station::TReply& Reply) {
    if (!Reply.Answered()) {
        return lng[1];
    }
    const std::string& s = Reply.Payload;
    if (!Reply.Ok()) {
        return lng[2] + QStringLiteral(" (%1b)").arg(s.size());
    }
    QString err;
    if (ApNdx == 0) {
        const settings::TCommRead block = *settings::ParseCommBlock(s);
        edt1->setText(QString::number(block.Address));
        SelectItem(cbb1, block.BaudItem);
        SelectItem(cbb2, block.WordItem);
        SelectItem(cbb3, block.ProtocolItem);
        edt5->setText(QString::number(block.Timeout));
        edt6->setText(QString::number(block.Termination));
        err = block.Fragments;
    } else {
        const settings::TSensorRead block = *settings::ParseSensorBlock(ApNdx, s);
        QComboBox* const types[] = {cbb4, cbb5, cbb6};
        QLineEdit* const speeds[] = {edt4, edt8, edt11};
        QLineEdit* const names[] = {edt7, edt9, edt12};
        const auto page = static_cast<std::size_t>(ApNdx - 1);
        SelectItem(types[page], block.TypeItem);
        if (ApNdx == 3) {
            edt2->setText(settings::CalibrationText(block.Calibration));
        }
        speeds[page]->setText(QString::number(block.Speed));
        names[page]->setText(block.Name);
        err = block.Fragments;
    }
    if (!err.isEmpty()) {
        return lng[3] + QLatin1Char(' ') + err;
    }
    return QStringLiteral("OK");
}

void TWelkorZidavRS::btnReadClick() {
    if (btnReadRun || btnWriteRun) {
        return;
    }
    btnReadRun = true;
    const TClearOnExit running(btnReadRun);
    SetLabelText(lbl12, lng[13]);
    SetLabelText(lbl12, BtnReadFunc());
}

bool TWelkorZidavRS::EdtTextBoxTest(const QString& S) {
    return settings::NameTextOk(S);
}

void TWelkorZidavRS::edt1KeyUp() {
    MarkField(edt1, IntegerIn(edt1, 1, 250));
}

void TWelkorZidavRS::edt5KeyUp() {
    MarkField(edt5, IntegerIn(edt5, 1, 255));
}

void TWelkorZidavRS::edt6KeyUp() {
    MarkField(edt6, IntegerIn(edt6, 4, 100));
}

void TWelkorZidavRS::edt2KeyUp() {
    const auto degrees = settings::ParseDecimal(edt2->text());
    MarkField(edt2, degrees && *degrees >= 0.0 && *degrees <= 360.0);
}

void TWelkorZidavRS::edt7KeyUp() {
    MarkField(edt7, EdtTextBoxTest(edt7->text()));
}

void TWelkorZidavRS::edt9KeyUp() {
    MarkField(edt9, EdtTextBoxTest(edt9->text()));
}

void TWelkorZidavRS::edt12KeyUp() {
    MarkField(edt12, EdtTextBoxTest(edt12->text()));
}

void TWelkorZidavRS::btnReadWriteEnabled() {
    const bool usable = !AutoDetectRun && !AutoCalibrRun && FContext.StationReady &&
                        settings::BlockOfPage(pgc1->currentIndex()) >= 0;
    btnWrite->setEnabled(usable);
    btnRead->setEnabled(usable);
    if (!usable) {
        SetLabelText(lbl12, QString());
    }
}
