// SPDX-License-Identifier: MIT
// Live values: the measurement poll of the three channels, its rhythm, the tab changes that start
// and stop it, the values grid with its tooltips, and the holding back of commands while the
// station is busy.

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>
#include <chrono>
#include <exception>
#include <string>

#include "link/Clock.h"
#include "station/MeasuredValues.h"
#include "station/StationIo.h"
#include "support/uDebug.h"
#include "ui/Contrast.h"
#include "ui/UiText.h"
#include "ui/uMainWelkorZidavRS.h"

namespace {

using namespace std::chrono_literals;

// Page index of "Actual values" in pgc1; pages 0..3 are the settings pages.
constexpr int kValuesPage = 4;
constexpr int kChannels = 3;
constexpr int kSlots = 3;

constexpr double kMsPerDay = 86400000.0;
constexpr double kPollEveryMs = 5000.0;
constexpr auto kChannelPause = 100ms; // before each channel's request

// Values grid: where icon, value and unit go inside a cell, the icon zone.
constexpr int kIconOffset = 3;
constexpr int kValueX = 30;
constexpr int kUnitX = 80;
constexpr int kTextY = 9;
constexpr int kLabelX = 10;
constexpr int kLabelY = 8;
constexpr int kIconZone = 30;

// Draws Text with its top-left corner at (X, Y), the way the grid places its texts.
void TextOut(QPainter& Canvas, int X, int Y, const QString& Text) {
    Canvas.drawText(QPoint(X, Y + Canvas.fontMetrics().ascent()), Text);
}

// The text a value cell shows in place of the value: the value when bit 7 of its status says so.
QString ShownValue(const TValRec& E) {
    return (E.Status & station::kStatusShowText) != 0 ? E.ValASCII : QStringLiteral("    - ? - ");
}

} // namespace

void TWelkorZidavRS::BtnMeasureFunc() {
    FSession.SetPolling(true);
    struct TPollEnd {
        TWelkorZidavRS* Window;
        bool Answered = false;  // some channel answered
        bool AnyValues = false; // some channel's values were taken
        ~TPollEnd() {
            Window->Session().SetPolling(false);
            Window->DG1->update(); // whatever the outcome
            Window->DG1->AnnounceChanges();
            Window->ShowPollOutcome(Answered, AnyValues);
            Window->HistoryAfterPoll();
        }
    } pollEnd{this};

    FormCreate(); // all nine values back to their reset state
    pb1->setValue(0);
    for (int y = 0; y < kChannels; ++y) {
        wlink::ProgramClock().SleepFor(kChannelPause); // plain pause: no events run
        const station::TReply reply = station::ReadMeasure(SelectedDevice(), y + 1);
        if (!reply.Answered()) {
            break;
        }
        pollEnd.Answered = true;
        pb1->setValue(y + 1);
        const auto values = station::DecodeMeasure(reply.Payload);
        if (!reply.Ok() || !values) {
            break;
        }
        pollEnd.AnyValues = true;
        FSession.Trace("Senzor:" + QString::number(static_cast<unsigned char>(reply.Payload[0])));
        for (std::size_t k = 0; k < values->size(); ++k) {
            const station::TMeasuredValue& v = (*values)[k];
            TValRec& rec = MeVal[k][static_cast<std::size_t>(y)];
            rec.Typ = v.Typ;
            rec.Status = v.Status;
            rec.Unita = v.Unit;
            rec.ValASCII = v.Value;
            FSession.Trace("Typ:" + QString::number(rec.Typ) + "   Unita:|" + v.UnitAsSent +
                           "|   ValueASCII:|" + rec.ValASCII + "|");
        }
    }
}

void TWelkorZidavRS::tmr1Timer() {
    const double now = NowDateTime();
    if (!(now > MeasureFuncTime)) {
        return;
    }
    // Off the values page polls stop, unless they are being recorded: a recording records.
    if (pgc1->currentIndex() != kValuesPage && !Recorder) {
        MeasureFuncTime = NeverTime; // polling stops until it is armed again
        return;
    }
    if (!FSession.Idle()) {
        // A poll or another exchange holds the station, or user commands wait their turn: the
        // poll stays due and starts at the first tick after they are done.
        return;
    }
    // Moved before the poll, so polls begin 5 s apart however long each one takes.
    MeasureFuncTime = now + kPollEveryMs / kMsPerDay;
    BtnMeasureFunc();
}

void TWelkorZidavRS::pgc1Change() {
    pgc1->setEnabled(false); // no other tab may be chosen until this change is through
    // Enables the tab bar again on every way out, exceptions included, unless the read of the
    // page was held back: then the held-back read enables it when it is done.
    struct TEnableTabs {
        QTabWidget* Tabs;
        bool Armed = true;
        ~TEnableTabs() {
            if (Armed) {
                Tabs->setEnabled(true);
            }
        }
    } enableTabs{pgc1};
    QCoreApplication::processEvents();

    const int page = pgc1->currentIndex();
    if (page < kValuesPage) {
        if (!Recorder) {
            MeasureFuncTime = NeverTime;
        }
        if (FContext.StationReady) {
            SetLabelText(lbl12, lng[13]); // "Read values"
            if (FSession.Idle()) {
                SetLabelText(lbl12, FSettings->BtnReadFunc());
            } else {
                enableTabs.Armed = false;
                FSession.RunWhenFree([this] {
                    TEnableTabs again{pgc1};
                    // The tab bar stayed disabled, so the page shown is still the one changed to.
                    if (FContext.StationReady) {
                        SetLabelText(lbl12, FSettings->BtnReadFunc());
                    }
                    FSettings->btnReadWriteEnabled();
                });
                return;
            }
        }
    } else if (page == kValuesPage && FContext.StationReady) {
        MeasureFuncTime = NowDateTime(); // the next tick polls
    }
    FSettings->btnReadWriteEnabled();
}

void TWelkorZidavRS::DG1DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& Rect) {
    // The designed beige with black and red text where the palette is light, the palette's own
    // field colours where it is dark; the red always readable on the background drawn.
    const TGridColours colours = ValuesGridColours(DG1->palette());
    Canvas.setBrush(colours.Background);
    if (ACol == 0) {
        // Label column: the caption of the sensor page of this row, in the current language.
        Canvas.fillRect(Rect, colours.Background);
        Canvas.setClipRect(Rect);
        Canvas.setPen(colours.Text);
        TextOut(Canvas, Rect.left() + kLabelX, Rect.top() + kLabelY,
                PlainCaption(pgc1->tabText(ARow + 1)));
        return;
    }
    if (ACol > kSlots || ARow < 0 || ARow >= kChannels) {
        return;
    }
    const TValRec& e = MeVal[static_cast<std::size_t>(ACol - 1)][static_cast<std::size_t>(ARow)];
    Canvas.fillRect(Rect, colours.Background);
    if (e.Typ >= 1 && e.Typ <= 7) {
        il2->Draw(Canvas, Rect.left() + kIconOffset, Rect.top() + kIconOffset, e.Typ);
    }
    Canvas.setPen(e.Status == station::kStatusGood ? colours.Text : colours.Alert);
    TextOut(Canvas, Rect.left() + kValueX, Rect.top() + kTextY, ShownValue(e));
    Canvas.setPen(colours.Text);
    TextOut(Canvas, Rect.left() + kUnitX, Rect.top() + kTextY, e.Unita);
}

QString TWelkorZidavRS::DG1CellText(int ACol, int ARow) const {
    if (ARow < 0 || ARow >= kChannels || ACol < 0 || ACol > kSlots) {
        return {};
    }
    const QString channel = PlainCaption(pgc1->tabText(ARow + 1));
    if (ACol == 0) {
        return channel;
    }
    // "Sensor A, Temperature, 20.21 °C": what the cell shows, in the words of its tooltip.
    const TValRec& e = MeVal[static_cast<std::size_t>(ACol - 1)][static_cast<std::size_t>(ARow)];
    QStringList parts{channel};
    if (e.Typ >= 1 && e.Typ <= 7 && !ValTypeName[e.Typ].isEmpty()) {
        parts << ValTypeName[e.Typ];
    }
    QString value = ShownValue(e).trimmed();
    if (!e.Unita.trimmed().isEmpty()) {
        value += QLatin1Char(' ') + e.Unita.trimmed();
    }
    parts << value;
    return parts.join(QStringLiteral(", "));
}

void TWelkorZidavRS::DG1MouseMove(int X, int Y) {
    int col = -1;
    int row = -1;
    const bool inCell = DG1->MouseToCell(X, Y, col, row);
    const QRect rect = inCell ? DG1->CellRect(col, row) : QRect();
    // The icon zone: strictly inside the cell's top-left 30 x 30 corner, label column excluded.
    const bool inIcon = inCell && col > 0 && rect.left() < X && X < rect.left() + kIconZone &&
                        rect.top() < Y && Y < rect.top() + kIconZone;
    if (!inIcon) {
        DG1->ShowHint = false;
        DG1->Hint.clear();
        DG1HintText1.clear();
        DG1HintText2.clear();
        DG1AnyChange = false;
        return;
    }
    DG1HintText1 = QStringLiteral("Hint %1 %2").arg(col).arg(row);
    if (DG1HintText1 != DG1HintText2) {
        // Just entered this zone: the previous icon's tooltip goes away first.
        DG1HintText2 = DG1HintText1;
        DG1AnyChange = true;
        DG1->ShowHint = false;
        DG1->Hint.clear();
    } else if (DG1AnyChange) {
        // Second move inside the same zone: the quantity's name.
        DG1AnyChange = false;
        DG1->ShowHint = true;
        const std::uint8_t typ =
            MeVal[static_cast<std::size_t>(col - 1)][static_cast<std::size_t>(row)].Typ;
        if (typ >= 1 && typ <= 7) {
            DG1->Hint = ValTypeName[typ];
        }
    }
}
