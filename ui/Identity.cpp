// SPDX-License-Identifier: MIT
// The station's info text and serial number.

#include <QLabel>

#include "link/uD7toD10.h"
#include "station/StationIo.h"
#include "ui/UiText.h"
#include "ui/uMainWelkorZidavRS.h"

bool TWelkorZidavRS::BtnInfoFunc() {
    lbl2->setEnabled(true); // what it shows next is current
    if (SelectionGone()) {
        SetLabelText(lbl2, lng[12]);
        return false;
    }
    const station::TReply reply = station::ReadInfo(SelectedDevice());
    // A refusal carries no text: the label shows it empty, as any other answer.
    const bool ok = reply.Ok() || reply.Failure == station::TFailure::Refused;
    // The whole payload is the text, shown as it came (plain text, never markup).
    SetLabelText(lbl2, ok ? QString::fromStdU16String(wlink::Wi(reply.Payload)) : lng[6]);
    return ok;
}

bool TWelkorZidavRS::BtnSNFunc() {
    FTrend->SetStationSerial(QString()); // a recording names no station that did not answer
    lbl15->setEnabled(true);
    if (SelectionGone()) {
        SetLabelText(lbl15, lng[12]);
        return false;
    }
    const station::TReply reply = station::ReadSerial(SelectedDevice());
    if (!reply.Answered()) {
        SetLabelText(lbl15, lng[8]);
        return false;
    }
    const std::optional<QString> serial = station::SerialText(reply.Payload);
    FTrend->SetStationSerial(serial.value_or(QString()));
    SetLabelText(lbl15,
                 serial.value_or(lng[7] + QStringLiteral(" (%1b)").arg(reply.Payload.size())));
    return true;
}

void TWelkorZidavRS::btnInfoClick() {
    BtnInfoFunc();
}

void TWelkorZidavRS::btn3Click() {
    BtnSNFunc();
}
