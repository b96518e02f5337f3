// SPDX-License-Identifier: MIT
// Writing settings, sensor detection and north calibration.
//
// A write sends the block of the page in front, built from the page's controls; a block with a
// bad field is never sent. It counts as done only when the station acknowledged it OK and the
// read-back equals what was sent. Detection and calibration are writes with one special value
// (sensor type 254, north 0xFFFF) followed by a six-second wait in which the station does the job,
// and a read-back that shows its result.

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "station/SettingsBlocks.h"
#include "station/StationJobs.h"
#include "ui/FlagGuard.h"
#include "ui/UiText.h"
#include "ui/uMainWelkorZidavRS.h"

settings::TBuilt TWelkorZidavRS::PageBlock(int ApNdx) const {
    switch (settings::BlockOfPage(ApNdx)) {
    case 0:
        return settings::BuildCommBlock({edt1->text(), cbb1->currentIndex(), cbb2->currentIndex(),
                                         cbb3->currentIndex(), edt5->text(), edt6->text()});
    case 1:
        return settings::BuildSensorBlock(
            {1, cbb4->currentIndex(), AutoDetectRun, false, QString(), edt4->text(), edt7->text()});
    case 2:
        return settings::BuildSensorBlock(
            {2, cbb5->currentIndex(), AutoDetectRun, false, QString(), edt8->text(), edt9->text()});
    case 3:
        // Channel C has no detection: its type always comes from cbb6.
        return settings::BuildSensorBlock({3, cbb6->currentIndex(), false, AutoCalibrRun,
                                           edt2->text(), edt11->text(), edt12->text()});
    default: {
        // No settings block on this page: nothing to send.
        settings::TBuilt none;
        none.Fragments = QStringLiteral("L(0b)");
        return none;
    }
    }
}

QString TWelkorZidavRS::BtnWriteFunc() {
    const int ApNdx = pgc1->currentIndex();
    const settings::TBuilt built = PageBlock(ApNdx);
    if (!built.Fragments.isEmpty()) {
        return lng[3] + ' ' + built.Fragments;
    }
    if (FSession.ChosenStationGone()) {
        return lng[12];
    }
    const station::TReply reply = station::WriteBlock(FContext.Device(), ApNdx, built.Payload);
    if (reply.Failure == station::TFailure::Refused) {
        return RefusedText(reply.Ack);
    }
    if (!reply.Ok()) {
        return lng[4];
    }
    return QStringLiteral("OK");
}

void TWelkorZidavRS::btnWriteClick() {
    // A detection or calibration run writes its own block; a plain write now would carry its
    // special value.
    if (btnWriteRun || btnReadRun || AutoDetectRun || AutoCalibrRun) {
        return;
    }
    // Set at the press: while this write waits for the station to be free (another exchange may
    // hold it), a second press of Write and the station jobs are refused.
    btnWriteRun = true;
    const int page = pgc1->currentIndex();
    RunWhenDeviceFree([this, page] {
        const TClearOnExit done(btnWriteRun);
        // Held back, it writes only the page it was pressed for.
        if (pgc1->currentIndex() != page) {
            return;
        }
        SetLabelText(lbl12, lng[14]);
        const settings::TBuilt built = PageBlock(page);
        if (!built.Fragments.isEmpty()) {
            SetLabelText(lbl12, lng[3] + ' ' + built.Fragments);
            return;
        }
        if (FSession.ChosenStationGone()) {
            SetLabelText(lbl12, lng[12]);
            return;
        }
        // Done only when acknowledged OK and read back equal; the page then shows the station's
        // own view of the block, whatever came of the comparison.
        const station::TWriteResult w =
            station::WriteVerified(FContext.Device(), page, built.Payload, [this] {
                SetLabelText(lbl12, QStringLiteral("OK"));
                SetLabelText(lbl12, lng[13]);
            });
        switch (w.Step) {
        case station::TWriteResult::WriteFailed:
            SetLabelText(lbl12, w.Write.Failure == station::TFailure::Refused
                                    ? RefusedText(w.Write.Ack)
                                    : lng[4]);
            return;
        case station::TWriteResult::ReadBackFailed:
        case station::TWriteResult::Done:
            SetLabelText(lbl12, ShowBlockReply(page, w.ReadBack));
            return;
        case station::TWriteResult::ReadBackDiffers:
            ShowBlockReply(page, w.ReadBack);
            SetLabelText(lbl12, ReadBackDiffersText(w.Diffs));
            return;
        }
    });
}

namespace {

// The wait and read-back of detection and calibration; Flag is the procedure's own flag, already
// set. Clears it and sets Read and Write anew however the run ends.
void RunStationJob(TWelkorZidavRS& W, bool& Flag, int Page) {
    struct TEnd {
        TWelkorZidavRS& W;
        bool& Flag;
        ~TEnd() {
            Flag = false;
            W.btnReadWriteEnabled();
        }
    } const end{W, Flag};
    // Held back, it runs only on the page its button is on.
    if (W.pgc1->currentIndex() != Page) {
        return;
    }
    // The block of the page, with the job's request value in place (the flag is set).
    const settings::TBuilt built = W.PageBlock(Page);
    if (!built.Fragments.isEmpty()) {
        SetLabelText(W.lbl12, W.lng[3] + ' ' + built.Fragments);
        return;
    }
    if (W.Session().ChosenStationGone()) {
        SetLabelText(W.lbl12, W.lng[12]);
        return;
    }
    station::TJobHooks hooks;
    hooks.AfterWrite = [&W] {
        SetLabelText(W.lbl12, QStringLiteral("OK"));
        SetLabelText(W.lbl12, W.lbl12->text() + QStringLiteral(" , ") + W.lng[5] + ' ');
    };
    hooks.DuringWait = [] {
        QCoreApplication::processEvents(); // the window stays responsive
    };
    // It reads back the page in front now, which the user may have changed meanwhile; the user
    // can press Read again.
    hooks.ReadBackId = [&W] {
        const int now = W.pgc1->currentIndex();
        return settings::BlockOfPage(now) < 0 || W.Session().ChosenStationGone() ? -1 : now;
    };
    const station::TJobResult job =
        station::RunJob(W.Context().Device(), Page, built.Payload, hooks);
    switch (job.Verdict) {
    case station::TJobVerdict::Refused:
        SetLabelText(W.lbl12, W.RefusedText(job.Write.Ack));
        return;
    case station::TJobVerdict::WriteFailed:
        SetLabelText(W.lbl12, W.lng[4]);
        return;
    default:
        break;
    }
    QString readBack;
    if (job.ReadBackId >= 0) {
        readBack = W.ShowBlockReply(job.ReadBackId, job.ReadBack);
    } else if (settings::BlockOfPage(W.pgc1->currentIndex()) >= 0) {
        readBack = W.lng[12]; // the station went during the wait
    }
    SetLabelText(W.lbl12, W.lbl12->text() + QStringLiteral(" , ") + readBack);
}

// Starts detection or calibration. Ignored while a Read, a Write or a job runs: a second press
// during the wait must not start a run inside the first one, whose end would clear the flags and
// enable Read and Write under it.
void StartStationJob(TWelkorZidavRS& W, bool& Flag) {
    if (W.AutoDetectRun || W.AutoCalibrRun || W.btnReadRun || W.btnWriteRun) {
        return;
    }
    Flag = true;
    W.btnReadWriteEnabled(); // Read and Write off, status emptied
    const int page = W.pgc1->currentIndex();
    W.RunWhenDeviceFree([&W, &Flag, page] { RunStationJob(W, Flag, page); });
}

} // namespace

void TWelkorZidavRS::BtnAutoDetekceProc() {
    StartStationJob(*this, AutoDetectRun);
}

void TWelkorZidavRS::BtnAutoKalibraceProc() {
    StartStationJob(*this, AutoCalibrRun);
}

void TWelkorZidavRS::btn1Click() {
    BtnAutoDetekceProc();
}

void TWelkorZidavRS::btn2Click() {
    BtnAutoDetekceProc();
}

void TWelkorZidavRS::btn4Click() {
    // The button stays enabled without a station (unlike the detection buttons); say so at once
    // instead of running a job that cannot reach one.
    if (!FContext.StationReady || FContext.Device() == nullptr) {
        SetLabelText(lbl12, FSession.ChosenStationGone() ? lng[12] : lng[4]);
        return;
    }
    BtnAutoKalibraceProc();
}
