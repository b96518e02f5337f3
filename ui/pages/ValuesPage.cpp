// SPDX-License-Identifier: MIT
#include "ui/pages/ValuesPage.h"

#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstddef>
#include <functional>

#include "station/ChannelPoll.h"
#include "station/MeasuredValues.h"
#include "station/StationIo.h"
#include "station/StationSession.h"
#include "ui/Contrast.h"
#include "ui/TDrawGrid.h"
#include "ui/TImageList.h"
#include "ui/UiText.h"
#include "ui/pages/PageContext.h"

namespace ui::pages {

namespace {

using namespace std::chrono_literals;

constexpr auto kPollEvery = 5000ms;   // polls begin this far apart
constexpr auto kChannelPause = 100ms; // before each channel's request

// Values grid: where icon, value and unit go inside a cell, the icon zone.
constexpr int kIconOffset = 3;
constexpr int kValueX = 30;
constexpr int kUnitX = 80;
constexpr int kTextY = 9;
constexpr int kLabelX = 10;
constexpr int kLabelY = 8;
constexpr int kIconZone = 30;

// Quantity names, indexed by the value type 1..7: the tooltips of the values grid, the names its
// cells read with, and the trend chart's quantities.
constexpr std::array<const char*, 7> kQuantityNames = {{
    QT_TRANSLATE_NOOP("ui::pages::TValuesPage", "Temperature"),
    //: Relative humidity of the air
    QT_TRANSLATE_NOOP("ui::pages::TValuesPage", "Humidity"),
    QT_TRANSLATE_NOOP("ui::pages::TValuesPage", "Dew point"),
    QT_TRANSLATE_NOOP("ui::pages::TValuesPage", "CO2 concentration"),
    QT_TRANSLATE_NOOP("ui::pages::TValuesPage", "Atmospheric pressure"),
    QT_TRANSLATE_NOOP("ui::pages::TValuesPage", "Wind direction"),
    QT_TRANSLATE_NOOP("ui::pages::TValuesPage", "Wind speed"),
}};

// Draws Text with its top-left corner at (X, Y), the way the grid places its texts.
void TextOut(QPainter& Canvas, int X, int Y, const QString& Text) {
    Canvas.drawText(QPoint(X, Y + Canvas.fontMetrics().ascent()), Text);
}

// The text a value cell shows in place of the value: the value when bit 7 of its status says so.
QString ShownValue(const TValRec& E) {
    return (E.Status & station::kStatusShowText) != 0 ? E.ValASCII : QStringLiteral("    - ? - ");
}

// Calls Handler with the client point of every left-button press on the watched widget.
class TPressWatch : public QObject {
public:
    TPressWatch(QObject* Parent, std::function<void(QPoint)> Handler)
        : QObject(Parent), FHandler(std::move(Handler)) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(Event);
            if (press->button() == Qt::LeftButton) {
                FHandler(press->position().toPoint());
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void(QPoint)> FHandler;
};

} // namespace

QString QuantityName(int Typ) {
    if (Typ < 1 || Typ > static_cast<int>(kQuantityNames.size())) {
        return {};
    }
    return TValuesPage::tr(kQuantityNames[static_cast<std::size_t>(Typ - 1)]);
}

TValuesPage::TValuesPage(station::TStationSession& Session, TPageContext& Context, QTabWidget* Tabs,
                         const TImageList* Icons)
    : QObject(Tabs), FSession(Session), FContext(Context), FTabs(Tabs), FIcons(Icons) {
    // The values grid, a panel below it, the poll progress at the bottom.
    ts5 = new QWidget;
    ts5->setObjectName("ts5");
    auto* column = new QVBoxLayout(ts5);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    DG1 = new TDrawGrid(ts5);
    DG1->setObjectName("DG1");
    DG1->setFixedHeight(97);
    column->addWidget(DG1);
    pnl5 = new QFrame(ts5);
    pnl5->setObjectName("pnl5");
    pnl5->setToolTip("hint pnl5");
    column->addWidget(pnl5, 1);
    pb1 = new QProgressBar(ts5);
    pb1->setObjectName("pb1");
    pb1->setRange(0, 3);
    pb1->setValue(0);
    pb1->setTextVisible(false);
    pb1->setFixedHeight(10);
    column->addWidget(pb1);
    FTabs->addTab(ts5, "Actual &values");

    tmr1 = new QTimer(ts5);
    tmr1->setObjectName("tmr1");
    tmr1->setInterval(300);

    // A click on a value cell of the grid.
    DG1->installEventFilter(new TPressWatch(DG1, [this](QPoint At) {
        int col = -1;
        int channel = -1;
        if (DG1->MouseToCell(At.x(), At.y(), col, channel) && col > 0) {
            emit ValueClicked(channel, col - 1);
        }
    }));
    Retranslate();

    // Nothing may leave an event handler; the trace keeps the reason.
    QObject::connect(tmr1, &QTimer::timeout, tmr1,
                     [this] { FContext.Guarded("tmr1Timer", [this] { tmr1Timer(); }); });
    DG1->OnDrawCell = [this](QPainter& Canvas, int ACol, int ARow, const QRect& Rect) {
        DG1DrawCell(Canvas, ACol, ARow, Rect);
    };
    DG1->OnMouseMove = [this](int X, int Y) { DG1MouseMove(X, Y); };
    DG1->OnCellText = [this](int ACol, int ARow) { return DG1CellText(ACol, ARow); };
    DG1->AnnounceChanges(); // the texts before the first poll, to compare the polls with
    DG1->ShowHint = true;   // tooltips enabled; the text stays empty until an icon is pointed at
    FormCreate();
    tmr1->start();
}

void TValuesPage::FormCreate() {
    for (auto& slot : MeVal) {
        for (TValRec& value : slot) {
            value = TValRec{0, 0xFF, QStringLiteral("    - X - "), QString()};
        }
    }
}

bool TValuesPage::Shown() const {
    return FTabs->currentWidget() == ts5;
}

void TValuesPage::AnnounceGrid() {
    DG1->AnnounceChanges();
}

void TValuesPage::ShowReset() {
    FormCreate();
    pb1->setValue(0);
    DG1->update();
}

void TValuesPage::ArmPoll(std::chrono::milliseconds Delay) {
    FNextPoll = wlink::ProgramClock().Now() + Delay;
}

void TValuesPage::StopPolling() {
    FNextPoll.reset();
}

void TValuesPage::PageChanged() {
    if (FTabs->currentWidget() != ts5) {
        if (!FRecording) {
            StopPolling();
        }
    } else if (FContext.StationReady()) {
        ArmPoll(0ms); // the next tick polls
    }
}

void TValuesPage::BtnMeasureFunc() {
    FormCreate(); // all nine values back to their reset state
    pb1->setValue(0);
    station::TPollHooks hooks;
    hooks.BeforeChannel = [this](int) {
        // A plain pause: no events run. Quick exchanges leave it out: the last reply has come
        // whole, so the station is done with its request.
        if (!FSession.Quick()) {
            wlink::ProgramClock().SleepFor(kChannelPause);
        }
    };
    hooks.AfterChannel = [this](const station::TChannelPoll& Polled) {
        if (!Polled.Answered()) {
            return;
        }
        pb1->setValue(Polled.Channel);
        if (Polled.Outcome != station::TChannelOutcome::Values) {
            return;
        }
        FSession.Trace("Senzor:" +
                       QString::number(static_cast<unsigned char>(Polled.Reply.Payload[0])));
        const auto y = static_cast<std::size_t>(Polled.Channel - 1);
        for (std::size_t k = 0; k < Polled.Values.size(); ++k) {
            const station::TMeasuredValue& v = Polled.Values[k];
            TValRec& rec = MeVal[k][y];
            rec.Typ = v.Typ;
            rec.Status = v.Status;
            rec.Unita = v.Unit;
            rec.ValASCII = v.Value;
            FSession.Trace("Typ:" + QString::number(rec.Typ) + "   Unita:|" + v.UnitAsSent +
                           "|   ValueASCII:|" + rec.ValASCII + "|");
        }
    };
    const station::TPollResult polled = station::PollChannels(FSession, hooks);
    DG1->update(); // whatever the outcome
    DG1->AnnounceChanges();
    emit PollEnded(polled.Answered(), polled.AnyValues());
}

void TValuesPage::tmr1Timer() {
    const TTime now = wlink::ProgramClock().Now();
    if (!FNextPoll || !(now > *FNextPoll)) {
        return;
    }
    // Off the values page polls stop, unless they are being recorded: a recording records.
    if (FTabs->currentWidget() != ts5 && !FRecording) {
        StopPolling(); // until it is armed again
        return;
    }
    if (!FSession.Idle()) {
        // A poll or another exchange holds the station, or user commands wait their turn: the
        // poll stays due and starts at the first tick after they are done.
        return;
    }
    // Moved before the poll, so polls begin 5 s apart however long each one takes.
    FNextPoll = now + kPollEvery;
    BtnMeasureFunc();
}

void TValuesPage::DG1DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& Rect) {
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
                PlainCaption(FTabs->tabText(ARow + 1)));
        return;
    }
    if (ACol > kSlots || ARow < 0 || ARow >= kChannels) {
        return;
    }
    const TValRec& e = ValueAt(MeVal, ACol - 1, ARow);
    Canvas.fillRect(Rect, colours.Background);
    if (e.Typ >= 1 && e.Typ <= 7) {
        FIcons->Draw(Canvas, Rect.left() + kIconOffset, Rect.top() + kIconOffset, e.Typ);
    }
    Canvas.setPen(e.Status == station::kStatusGood ? colours.Text : colours.Alert);
    TextOut(Canvas, Rect.left() + kValueX, Rect.top() + kTextY, ShownValue(e));
    Canvas.setPen(colours.Text);
    TextOut(Canvas, Rect.left() + kUnitX, Rect.top() + kTextY, e.Unita);
}

QString TValuesPage::DG1CellText(int ACol, int ARow) const {
    if (ARow < 0 || ARow >= kChannels || ACol < 0 || ACol > kSlots) {
        return {};
    }
    const QString channel = PlainCaption(FTabs->tabText(ARow + 1));
    if (ACol == 0) {
        return channel;
    }
    // "Sensor A, Temperature, 20.21 °C": what the cell shows, in the words of its tooltip.
    const TValRec& e = ValueAt(MeVal, ACol - 1, ARow);
    QStringList parts{channel};
    if (const QString name = QuantityName(e.Typ); !name.isEmpty()) {
        parts << name;
    }
    QString value = ShownValue(e).trimmed();
    if (!e.Unita.trimmed().isEmpty()) {
        value += QLatin1Char(' ') + e.Unita.trimmed();
    }
    parts << value;
    return parts.join(QStringLiteral(", "));
}

void TValuesPage::DG1MouseMove(int X, int Y) {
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
        const std::uint8_t typ = ValueAt(MeVal, col - 1, row).Typ;
        if (typ >= 1 && typ <= 7) {
            DG1->Hint = QuantityName(typ);
        }
    }
}

void TValuesPage::Retranslate() {
    // Names of the controls without a caption, for screen readers.
    //: The grid of the live values has no caption on screen: its name for screen readers
    DG1->setAccessibleName(tr("Measured values"));
    //: The bar under the live values (how far the poll of the three channels is): its name for
    //: screen readers
    pb1->setAccessibleName(tr("Measurement progress"));
}

} // namespace ui::pages
