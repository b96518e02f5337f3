// SPDX-License-Identifier: MIT
// History of the live values: the trend chart under the values grid with its quantity and period
// choice, and the recording of every poll to a CSV file. The controls live in pnl5.

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <array>
#include <chrono>

#include "link/Clock.h"
#include "station/MeasuredValues.h"
#include "support/uDebug.h"
#include "ui/CsvRecorder.h"
#include "ui/TrendChart.h"
#include "ui/UiText.h"
#include "ui/uMainWelkorZidavRS.h"

namespace {

// Takes the values each poll leaves in MeVal into the history behind the chart and, while a
// recording runs, into a CSV file. BtnMeasureFunc calls HistoryAfterPoll at its end; from there
// the data goes through History.Add to the quantity list and the chart, then through RecordPoll to
// Recorder. Recorder being set is what "recording" means, and the poll timer and the tab change
// test it too, so that polls go on away from the values page. BuildHistory has to run first, since
// the other methods use its controls without testing them.
constexpr int kChannels = 3;
// A value's place is channel * kSlots + slot, and place / kSlots and place % kSlots lead back:
// place 5 is channel 1, slot 2, the third value of Sensor B.
constexpr int kSlots = 3;

// In each pair the English text stands first and the Czech second; Text picks one by the language
// number.
constexpr TPair kChartName = {u"Trend chart", u"Graf průběhu"};
constexpr TPair kQuantityName = {u"Quantity shown in the chart", u"Veličina v grafu"};
constexpr TPair kPeriodName = {u"Period of the chart", u"Období grafu"};
constexpr TPair kMin = {u"min", u"min"};
constexpr TPair kMax = {u"max", u"max"};
constexpr TPair kLast = {u"last", u"posl."};
constexpr TPair kNoValues = {u"no values yet", u"zatím bez hodnot"};
// Short names for the combo box. Their order is that of kPeriodsLong and of the index handed to
// SetPeriod, so the three must change together.
constexpr std::array<TPair, 3> kPeriods = {
    {{u"10 min", u"10 min"}, {u"1 h", u"1 h"}, {u"24 h", u"24 h"}}};
constexpr std::array<TPair, 3> kPeriodsLong = {{{u"last 10 minutes", u"posledních 10 minut"},
                                                {u"last hour", u"poslední hodina"},
                                                {u"last 24 hours", u"posledních 24 hodin"}}};
// The letter after & is the button's Alt key and differs between the languages and between the two
// captions.
constexpr TPair kRecord = {u"Rec&ord…", u"Zazna&menat…"};
constexpr TPair kStopRecord = {u"Sto&p recording", u"Zas&tavit záznam"};
constexpr TPair kNotRecording = {u"Not recording", u"Bez záznamu"};
constexpr TPair kRecording = {u"%1: %2 rows", u"%1: %2 řádků"};
constexpr TPair kRecordFailed = {u"Recording stopped: %1", u"Záznam zastaven: %1"};
constexpr TPair kRecordNotStarted = {u"Recording not started: %1", u"Záznam nezahájen: %1"};
// Why, besides the system's reasons.
constexpr TPair kNotRegular = {u"not a regular file", u"není běžný soubor"};
constexpr TPair kNotOurs = {u"the file holds other data, not a recording of values",
                            u"soubor obsahuje jiná data, ne záznam hodnot"};
constexpr TPair kCutLine = {u"the file's last line is cut off",
                            u"poslední řádek souboru je useknutý"};
constexpr TPair kDeleted = {u"the file or its folder was deleted",
                            u"soubor nebo jeho složka byla smazána"};
constexpr TPair kRecordDialog = {u"Record the values to a CSV file",
                                 u"Záznam hodnot do souboru CSV"};
constexpr TPair kCsvFiles = {u"CSV files (*.csv);;All files (*)",
                             u"Soubory CSV (*.csv);;Všechny soubory (*)"};
constexpr std::array<TPair, 3> kChannelNames = {
    {{u"Sensor A", u"Čidlo A"}, {u"Sensor B", u"Čidlo B"}, {u"Sensor C", u"Čidlo C"}}};

// Turns a fault into the reason the user reads. Kinds without a text of their own fall to the
// default, which passes on Detail as it came, whatever the language.
QString FaultText(const TRecordFault& Fault, int Lang) {
    switch (Fault.Kind) {
    case TRecordError::NotRegular:
        return Text(kNotRegular, Lang);
    case TRecordError::NotOurs:
        return Text(kNotOurs, Lang);
    case TRecordError::CutLine:
        return Text(kCutLine, Lang);
    case TRecordError::Deleted:
        return Text(kDeleted, Lang);
    default:
        return Fault.Detail;
    }
}

// Reads the program's clock, the one the poll also pauses by, and cuts to whole milliseconds.
std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(wlink::ProgramClock().Now().time_since_epoch()).count();
}

// Calls Handler with the client point of every left-button press on the watched widget.
class TPressWatch : public QObject {
public:
    TPressWatch(QObject* Parent, std::function<void(QPoint)> Handler)
        : QObject(Parent), FHandler(std::move(Handler)) {}

protected:
    // Only listens: the event goes on to the base class, which does not consume it, so the watched
    // widget still gets its press.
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

// Creates the controls inside pnl5, which owns them, connects them and writes their first texts.
void TWelkorZidavRS::BuildHistory() {
    // Left: what is shown and the recording; right: the chart.
    auto* row = new QHBoxLayout(pnl5);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);
    auto* controls = new QVBoxLayout;
    controls->setSpacing(2);
    trendQuantity = new QComboBox(pnl5);
    trendQuantity->setObjectName("trendQuantity");
    trendQuantity->setFixedWidth(132);
    controls->addWidget(trendQuantity);
    trendPeriod = new QComboBox(pnl5);
    trendPeriod->setObjectName("trendPeriod");
    trendPeriod->setFixedWidth(132);
    // Filled before the connection below is made: the first item becoming current signals an index
    // change, and at this point there is no chart to receive it. SetHistoryLang writes over these
    // texts.
    trendPeriod->addItems({"10 min", "1 h", "24 h"});
    controls->addWidget(trendPeriod);
    btnRecord = new QPushButton(pnl5);
    btnRecord->setObjectName("btnRecord");
    btnRecord->setFixedWidth(132);
    controls->addWidget(btnRecord);
    lblRecord = new QLabel(pnl5);
    lblRecord->setObjectName("lblRecord");
    lblRecord->setTextFormat(Qt::PlainText); // a file name is never markup
    lblRecord->setFixedWidth(132);
    controls->addWidget(lblRecord);
    controls->addStretch(1);
    row->addLayout(controls);
    trendChart = new TTrendChart(History, pnl5);
    trendChart->setObjectName("trendChart");
    row->addWidget(trendChart, 1);

    // activated comes only from a choice by the user, so the setCurrentIndex in ShowTrendOf does
    // not lead back here. The item's data is the place, since the item's index skips places that
    // never held a quantity.
    connect(trendQuantity, &QComboBox::activated, this, [this](int Index) {
        const int place = trendQuantity->itemData(Index).toInt();
        ShowTrendOf(place / kSlots, place % kSlots);
    });
    connect(trendPeriod, &QComboBox::currentIndexChanged, this,
            [this](int Index) { trendChart->SetPeriod(Index); });
    connect(btnRecord, &QPushButton::clicked, this, [this] { RecordClick(); });
    // A click on a value cell of the grid shows that value in the chart.
    DG1->installEventFilter(new TPressWatch(DG1, [this](QPoint At) {
        int col = -1;
        int channel = -1;
        // Column 0 holds the sensor names, so the slot is one less than the column: a click in
        // column 2 of row 1 asks for channel 1, slot 1.
        if (DG1->MouseToCell(At.x(), At.y(), col, channel) && col > 0) {
            ShowTrendOf(channel, col - 1);
        }
    }));
    // Comes last because it writes to all the controls and to the chart.
    SetHistoryLang(0);
}

// Runs from the destructor that ends a poll, so also after one that failed or broke off; an
// exception leaving this method would end the program. The values were reset before the poll, so a
// channel that was not read brings no old value here.
void TWelkorZidavRS::HistoryAfterPoll() {
    const std::int64_t now = NowMs();
    TTrendHistory::TPoll poll;
    for (int ch = 0; ch < kChannels; ++ch) {
        for (int k = 0; k < kSlots; ++k) {
            // MeVal is indexed by slot first and channel second, while the poll runs channel by
            // channel.
            const TValRec& v = MeVal[static_cast<std::size_t>(k)][static_cast<std::size_t>(ch)];
            TTrendHistory::TSample& s = poll[static_cast<std::size_t>(ch * kSlots + k)];
            // Types outside 1 to 7 become 0, "no quantity", which also keeps later look-ups in
            // ValTypeName within the range used here.
            s.Typ = v.Typ >= 1 && v.Typ <= 7 ? v.Typ : 0;
            // Only a good value is drawn; anything else leaves a gap.
            if (s.Typ != 0) {
                // The unit is kept even when the status is not good, since the place can be listed
                // and chosen before it has a value to draw.
                FTrendUnits[static_cast<std::size_t>(ch * kSlots + k)] = v.Unita;
            }
            if (s.Typ != 0 && v.Status == station::kStatusGood) {
                // A text that gives no number leaves the sample with its type but without a value.
                if (const auto number = station::ValueNumber(v.ValASCII)) {
                    s.Value = static_cast<float>(*number);
                    s.Decimals = static_cast<std::uint8_t>(station::ValueDecimals(v.ValASCII));
                }
            }
        }
    }
    // The sample goes in first, because the quantity list is made from History.LastTyp. The chart
    // and the file get the same time for one poll.
    History.Add(now, poll);
    FillTrendQuantities();
    trendChart->Refresh();
    RecordPoll(now);
}

// Writes up to nine rows, one for each place with a quantity, all with the time of the poll. The
// first row that fails ends the recording.
void TWelkorZidavRS::RecordPoll(std::int64_t TimeMs) {
    if (!Recorder) {
        return;
    }
    TRecordFault fault;
    // The break below leaves only the slot loop; the test of the fault here ends the channel loop
    // as well.
    for (int ch = 0; ch < kChannels && fault.Kind == TRecordError::None; ++ch) {
        for (int k = 0; k < kSlots; ++k) {
            const TValRec& v = MeVal[static_cast<std::size_t>(k)][static_cast<std::size_t>(ch)];
            if (v.Typ < 1 || v.Typ > 7) {
                continue; // no value in this place, or the channel was not read
            }
            // The value's text goes along only when the status says it may be shown, as in the
            // grid; otherwise the row has the status and an empty text.
            const TCsvValue value{ch, v.Typ, v.Status, v.Unita,
                                  (v.Status & station::kStatusShowText) != 0 ? v.ValASCII
                                                                             : QString()};
            if (!Recorder->Write(ValuesCsvRow(TimeMs, StationSerial, value), fault)) {
                break;
            }
        }
    }
    if (fault.Kind != TRecordError::None) {
        const QString error = FaultText(fault, FLang);
        // Copied before the reset, which destroys the recorder that knows the name.
        const QString file = Recorder->FileName();
        Recorder.reset();
        btnRecord->setText(Text(kRecord, FLang));
        ShowRecordProblem(Text(kRecordFailed, FLang).arg(error), file, error);
        if (fDebug != nullptr) {
            fDebug->Add(QStringLiteral("Record: ") + file + QStringLiteral(": ") + error);
        }
        // Leaves before ShowRecordState, which would replace the red message with "Not recording".
        return;
    }
    ShowRecordState();
}

// Brings the list in line with the history, then makes sure the chart and the list show the same
// place.
void TWelkorZidavRS::FillTrendQuantities() {
    // One item per value place that has held a quantity, in grid order.
    QList<int> places;
    for (int p = 0; p < TTrendHistory::kPlaces; ++p) {
        if (History.LastTyp(p) != 0) {
            places << p;
        }
    }
    QList<int> listed;
    for (int i = 0; i < trendQuantity->count(); ++i) {
        listed << trendQuantity->itemData(i).toInt();
    }
    // Catches a place whose quantity changed while the set of places stayed the same. If the sets
    // differ, the list is rebuilt anyway, so comparing only the common length is enough.
    bool namesChanged = false;
    for (int i = 0; i < places.size() && i < listed.size(); ++i) {
        namesChanged |=
            trendQuantity->itemData(i, Qt::UserRole + 1).toInt() != History.LastTyp(places[i]);
    }
    // Rebuilt only on a change; otherwise each poll would clear the list, even while the user has
    // it open.
    if (places != listed || namesChanged) {
        const QSignalBlocker quiet(trendQuantity);
        trendQuantity->clear();
        for (const int p : places) {
            const std::uint8_t typ = History.LastTyp(p);
            // "A: Temperature": the combo box is narrow; the chart's title says "Sensor A".
            trendQuantity->addItem(
                QString(QChar(u'A' + p / kSlots)) + QStringLiteral(": ") + ValTypeName[typ], p);
            // The type is stored beside the place so that the next call can tell whether the name
            // still fits.
            trendQuantity->setItemData(trendQuantity->count() - 1, typ, Qt::UserRole + 1);
        }
    }
    // The chart keeps its place; the first place with a quantity until one is picked.
    int place = trendChart->Place();
    if (place < 0 || History.LastTyp(place) == 0) {
        place = places.isEmpty() ? -1 : places.front();
    }
    // Needed after a rebuild too: the refilled list stands at its first item, and ShowTrendOf
    // moves it back to the chart's place.
    if (place >= 0) {
        ShowTrendOf(place / kSlots, place % kSlots);
    }
}

// Shows one place in the chart and selects it in the list. Calls come from the list, from grid
// clicks and after every poll, so a place out of range or without a quantity is ignored and the
// chart stays as it was.
void TWelkorZidavRS::ShowTrendOf(int Channel, int Slot) {
    if (Channel < 0 || Channel >= kChannels || Slot < 0 || Slot >= kSlots) {
        return;
    }
    const int place = Channel * kSlots + Slot;
    const std::uint8_t typ = History.LastTyp(place);
    if (typ == 0) {
        return; // nothing was ever measured there
    }
    const QString title = Text(kChannelNames[static_cast<std::size_t>(Channel)], FLang) +
                          QStringLiteral(": ") + ValTypeName[typ];
    const QString& unit = FTrendUnits[static_cast<std::size_t>(place)];
    // An unchanged series is not set again; SetHistoryLang has to work around this test to change
    // the title.
    if (trendChart->Place() != place || trendChart->Typ() != typ) {
        trendChart->SetSeries(place, typ, title, unit);
    }
    const int index = trendQuantity->findData(place);
    if (index >= 0) {
        const QSignalBlocker quiet(trendQuantity);
        trendQuantity->setCurrentIndex(index);
    }
}

void TWelkorZidavRS::RecordClick() {
    if (Recorder) {
        StopRecording();
        return;
    }
    const QString file = QFileDialog::getSaveFileName(
        this, Text(kRecordDialog, FLang), QString(), Text(kCsvFiles, FLang), nullptr,
        QFileDialog::DontConfirmOverwrite); // rows are appended to a file that exists
    // The name is empty when the user cancels the dialog.
    if (!file.isEmpty()) {
        StartRecording(file);
    }
}

// Recorder is set only after the file has opened, so the rest of the window can take a set
// Recorder as a running recording. The next poll writes the first values.
bool TWelkorZidavRS::StartRecording(const QString& FileName) {
    TRecordFault fault;
    auto recorder = std::make_unique<TCsvRecorder>();
    if (!recorder->Open(FileName, fault)) {
        const QString error = FaultText(fault, FLang);
        ShowRecordProblem(Text(kRecordNotStarted, FLang).arg(error), FileName, error);
        return false;
    }
    Recorder = std::move(recorder);
    btnRecord->setText(Text(kStopRecord, FLang));
    ShowRecordState();
    return true;
}

void TWelkorZidavRS::ShowRecordProblem(const QString& Message, const QString& FileName,
                                       const QString& Why) {
    // The red is also a mark: SetHistoryLang reads it to tell a failure message from the ordinary
    // state.
    SetPaletteColor(lblRecord, QPalette::WindowText, Qt::red);
    lblRecord->setText(Message);
    lblRecord->setToolTip(FileName + QStringLiteral(": ") + Why);
    // The label is narrow: the whole reason in a message that holds nothing up (polls go on).
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                Message + QStringLiteral("\n\n") + FileName, QMessageBox::Ok, this);
    box->setObjectName("msgRecord");
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the box lives on the heap and deletes itself when closed.
    box->open();
}

void TWelkorZidavRS::StopRecording() {
    Recorder.reset();
    btnRecord->setText(Text(kRecord, FLang));
    ShowRecordState();
}

void TWelkorZidavRS::ShowRecordState() {
    // Back to the window's own text colour, which also takes away the mark of an earlier failure.
    SetPaletteColor(lblRecord, QPalette::WindowText, palette().color(QPalette::WindowText));
    if (!Recorder) {
        lblRecord->setText(Text(kNotRecording, FLang));
        lblRecord->setToolTip(QString());
        return;
    }
    const QString name = QFileInfo(Recorder->FileName()).fileName();
    const QString full = Text(kRecording, FLang).arg(name).arg(Recorder->Rows());
    // Cut in the middle, so that the start of the file name and the row count at the end stay
    // readable; the tooltip has the whole text.
    lblRecord->setText(
        lblRecord->fontMetrics().elidedText(full, Qt::ElideMiddle, lblRecord->width()));
    lblRecord->setToolTip(Recorder->FileName() + QStringLiteral("\n") + full);
}

// Writes all texts of the history again. ValTypeName must already hold the names of the new
// language, as the list and the title are made from it here.
void TWelkorZidavRS::SetHistoryLang(int Lang) {
    // Set first, because the methods called below take their texts by FLang.
    FLang = Lang;
    trendChart->SetTexts(
        {Text(kChartName, Lang),
         Text(kMin, Lang),
         Text(kMax, Lang),
         Text(kLast, Lang),
         Text(kNoValues, Lang),
         {Text(kPeriodsLong[0], Lang), Text(kPeriodsLong[1], Lang), Text(kPeriodsLong[2], Lang)}});
    // Renaming the items in place keeps the chosen period; clearing the list would lose it.
    for (int i = 0; i < trendPeriod->count(); ++i) {
        trendPeriod->setItemText(i, Text(kPeriods[static_cast<std::size_t>(i)], Lang));
    }
    trendQuantity->setAccessibleName(Text(kQuantityName, Lang));
    trendPeriod->setAccessibleName(Text(kPeriodName, Lang));
    btnRecord->setText(Text(Recorder ? kStopRecord : kRecord, Lang));
    // Items and the chart's title name the quantity in the new language.
    trendQuantity->clear();
    // Read before the list is refilled, as that may pick a place for a chart that has none.
    const int place = trendChart->Place();
    FillTrendQuantities();
    if (place >= 0) {
        // ShowTrendOf skips a place and type the chart already has. Taking the series away first
        // makes it set the series again, with the new title.
        trendChart->SetSeries(-1, 0, QString(), QString());
        ShowTrendOf(place / kSlots, place % kSlots);
    }
    // A failure message stays in the language it was written in: its reason is not kept, and
    // ShowRecordState would wipe it.
    if (lblRecord->palette().color(QPalette::WindowText) != Qt::red) {
        ShowRecordState();
    }
}
