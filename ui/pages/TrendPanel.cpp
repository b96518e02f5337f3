// SPDX-License-Identifier: MIT
#include "ui/pages/TrendPanel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <chrono>

#include "link/Clock.h"
#include "station/MeasuredValues.h"
#include "station/ValuesCsv.h"
#include "support/uDebug.h"
#include "ui/CsvRecorder.h"
#include "ui/TrendChart.h"
#include "ui/UiText.h"

namespace ui {

namespace {

constexpr TPair kChartName = {u"Trend chart", u"Graf průběhu"};
constexpr TPair kQuantityName = {u"Quantity shown in the chart", u"Veličina v grafu"};
constexpr TPair kPeriodName = {u"Period of the chart", u"Období grafu"};
constexpr TPair kMin = {u"min", u"min"};
constexpr TPair kMax = {u"max", u"max"};
constexpr TPair kLast = {u"last", u"posl."};
constexpr TPair kNoValues = {u"no values yet", u"zatím bez hodnot"};
constexpr std::array<TPair, 3> kPeriods = {
    {{u"10 min", u"10 min"}, {u"1 h", u"1 h"}, {u"24 h", u"24 h"}}};
constexpr std::array<TPair, 3> kPeriodsLong = {{{u"last 10 minutes", u"posledních 10 minut"},
                                                {u"last hour", u"poslední hodina"},
                                                {u"last 24 hours", u"posledních 24 hodin"}}};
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

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(wlink::ProgramClock().Now().time_since_epoch()).count();
}

} // namespace

TTrendPanel::TTrendPanel(QFrame* Panel) : pnl5(Panel) {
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
    trendChart = new TTrendChart(FHistory, pnl5);
    trendChart->setObjectName("trendChart");
    row->addWidget(trendChart, 1);

    QObject::connect(trendQuantity, &QComboBox::activated, trendQuantity, [this](int Index) {
        const int place = trendQuantity->itemData(Index).toInt();
        ShowTrendOf(place / kSlots, place % kSlots);
    });
    QObject::connect(trendPeriod, &QComboBox::currentIndexChanged, trendPeriod,
                     [this](int Index) { trendChart->SetPeriod(Index); });
    QObject::connect(btnRecord, &QPushButton::clicked, btnRecord, [this] { RecordClick(); });
    SetLang(0);
}

TTrendPanel::~TTrendPanel() = default;

void TTrendPanel::AfterPoll(const TValues& Values) {
    const std::int64_t now = NowMs();
    TTrendHistory::TPoll poll;
    for (int ch = 0; ch < kChannels; ++ch) {
        for (int k = 0; k < kSlots; ++k) {
            const TValRec& v = ValueAt(Values, k, ch);
            TTrendHistory::TSample& s = poll[static_cast<std::size_t>(ch * kSlots + k)];
            s.Typ = v.Typ >= 1 && v.Typ <= 7 ? v.Typ : 0;
            // Only a good value is drawn; anything else leaves a gap.
            if (s.Typ != 0) {
                FTrendUnits[static_cast<std::size_t>(ch * kSlots + k)] = v.Unita;
            }
            if (s.Typ != 0 && v.Status == station::kStatusGood) {
                if (const auto number = station::ValueNumber(v.ValASCII)) {
                    s.Value = static_cast<float>(*number);
                    s.Decimals = static_cast<std::uint8_t>(station::ValueDecimals(v.ValASCII));
                }
            }
        }
    }
    FHistory.Add(now, poll);
    FillTrendQuantities();
    trendChart->Refresh();
    RecordPoll(Values, now);
}

void TTrendPanel::RecordPoll(const TValues& Values, std::int64_t TimeMs) {
    if (!FRecorder) {
        return;
    }
    TRecordFault fault;
    for (int ch = 0; ch < kChannels && fault.Kind == TRecordError::None; ++ch) {
        for (int k = 0; k < kSlots; ++k) {
            const TValRec& v = ValueAt(Values, k, ch);
            if (v.Typ < 1 || v.Typ > 7) {
                continue; // no value in this place, or the channel was not read
            }
            const TCsvValue value{ch, v.Typ, v.Status, v.Unita,
                                  (v.Status & station::kStatusShowText) != 0 ? v.ValASCII
                                                                             : QString()};
            if (!FRecorder->Write(ValuesCsvRow(TimeMs, FStationSerial, value), fault)) {
                break;
            }
        }
    }
    if (fault.Kind != TRecordError::None) {
        const QString error = FaultText(fault, FLang);
        const QString file = FRecorder->FileName();
        FRecorder.reset();
        emit RecordingChanged(false);
        btnRecord->setText(Text(kRecord, FLang));
        ShowRecordProblem(Text(kRecordFailed, FLang).arg(error), file, error);
        if (FDebug != nullptr) {
            FDebug->Add(QStringLiteral("Record: ") + file + QStringLiteral(": ") + error);
        }
        return;
    }
    ShowRecordState();
}

void TTrendPanel::FillTrendQuantities() {
    // One item per value place that has held a quantity, in grid order.
    QList<int> places;
    for (int p = 0; p < TTrendHistory::kPlaces; ++p) {
        if (FHistory.LastTyp(p) != 0) {
            places << p;
        }
    }
    QList<int> listed;
    for (int i = 0; i < trendQuantity->count(); ++i) {
        listed << trendQuantity->itemData(i).toInt();
    }
    bool namesChanged = false;
    for (int i = 0; i < places.size() && i < listed.size(); ++i) {
        namesChanged |=
            trendQuantity->itemData(i, Qt::UserRole + 1).toInt() != FHistory.LastTyp(places[i]);
    }
    if (places != listed || namesChanged) {
        const QSignalBlocker quiet(trendQuantity);
        trendQuantity->clear();
        for (const int p : places) {
            const std::uint8_t typ = FHistory.LastTyp(p);
            // "A: Temperature": the combo box is narrow; the chart's title says "Sensor A".
            trendQuantity->addItem(QString(QChar(u'A' + p / kSlots)) + QStringLiteral(": ") +
                                       QuantityName(typ, FLang),
                                   p);
            trendQuantity->setItemData(trendQuantity->count() - 1, typ, Qt::UserRole + 1);
        }
    }
    // The chart keeps its place; the first place with a quantity until one is picked.
    int place = trendChart->Place();
    if (place < 0 || FHistory.LastTyp(place) == 0) {
        place = places.isEmpty() ? -1 : places.front();
    }
    if (place >= 0) {
        ShowTrendOf(place / kSlots, place % kSlots);
    }
}

void TTrendPanel::ShowTrendOf(int Channel, int Slot) {
    if (Channel < 0 || Channel >= kChannels || Slot < 0 || Slot >= kSlots) {
        return;
    }
    const int place = Channel * kSlots + Slot;
    const std::uint8_t typ = FHistory.LastTyp(place);
    if (typ == 0) {
        return; // nothing was ever measured there
    }
    const QString title = Text(kChannelNames[static_cast<std::size_t>(Channel)], FLang) +
                          QStringLiteral(": ") + QuantityName(typ, FLang);
    const QString& unit = FTrendUnits[static_cast<std::size_t>(place)];
    if (trendChart->Place() != place || trendChart->Typ() != typ) {
        trendChart->SetSeries(place, typ, title, unit);
    }
    const int index = trendQuantity->findData(place);
    if (index >= 0) {
        const QSignalBlocker quiet(trendQuantity);
        trendQuantity->setCurrentIndex(index);
    }
}

void TTrendPanel::RecordClick() {
    if (FRecorder) {
        StopRecording();
        return;
    }
    const QString file = QFileDialog::getSaveFileName(
        pnl5->window(), Text(kRecordDialog, FLang), QString(), Text(kCsvFiles, FLang), nullptr,
        QFileDialog::DontConfirmOverwrite); // rows are appended to a file that exists
    if (!file.isEmpty()) {
        StartRecording(file);
    }
}

bool TTrendPanel::StartRecording(const QString& FileName) {
    TRecordFault fault;
    auto recorder = std::make_unique<TCsvRecorder>();
    if (!recorder->Open(FileName, fault)) {
        const QString error = FaultText(fault, FLang);
        ShowRecordProblem(Text(kRecordNotStarted, FLang).arg(error), FileName, error);
        return false;
    }
    FRecorder = std::move(recorder);
    emit RecordingChanged(true);
    btnRecord->setText(Text(kStopRecord, FLang));
    ShowRecordState();
    return true;
}

void TTrendPanel::ShowRecordProblem(const QString& Message, const QString& FileName,
                                    const QString& Why) {
    SetPaletteColor(lblRecord, QPalette::WindowText, Qt::red);
    lblRecord->setText(Message);
    lblRecord->setToolTip(FileName + QStringLiteral(": ") + Why);
    // The label is narrow: the whole reason in a message that holds nothing up (polls go on).
    QWidget* window = pnl5->window();
    auto* box =
        new QMessageBox(QMessageBox::Warning, window->windowTitle(),
                        Message + QStringLiteral("\n\n") + FileName, QMessageBox::Ok, window);
    box->setObjectName("msgRecord");
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TTrendPanel::StopRecording() {
    FRecorder.reset();
    emit RecordingChanged(false);
    btnRecord->setText(Text(kRecord, FLang));
    ShowRecordState();
}

void TTrendPanel::ShowRecordState() {
    SetPaletteColor(lblRecord, QPalette::WindowText,
                    pnl5->window()->palette().color(QPalette::WindowText));
    if (!FRecorder) {
        lblRecord->setText(Text(kNotRecording, FLang));
        lblRecord->setToolTip(QString());
        return;
    }
    const QString name = QFileInfo(FRecorder->FileName()).fileName();
    const QString full = Text(kRecording, FLang).arg(name).arg(FRecorder->Rows());
    lblRecord->setText(
        lblRecord->fontMetrics().elidedText(full, Qt::ElideMiddle, lblRecord->width()));
    lblRecord->setToolTip(FRecorder->FileName() + QStringLiteral("\n") + full);
}

void TTrendPanel::SetLang(int Lang) {
    FLang = Lang;
    trendChart->SetTexts(
        {Text(kChartName, Lang),
         Text(kMin, Lang),
         Text(kMax, Lang),
         Text(kLast, Lang),
         Text(kNoValues, Lang),
         {Text(kPeriodsLong[0], Lang), Text(kPeriodsLong[1], Lang), Text(kPeriodsLong[2], Lang)}});
    for (int i = 0; i < trendPeriod->count(); ++i) {
        trendPeriod->setItemText(i, Text(kPeriods[static_cast<std::size_t>(i)], Lang));
    }
    trendQuantity->setAccessibleName(Text(kQuantityName, Lang));
    trendPeriod->setAccessibleName(Text(kPeriodName, Lang));
    btnRecord->setText(Text(FRecorder ? kStopRecord : kRecord, Lang));
    // Items and the chart's title name the quantity in the new language.
    trendQuantity->clear();
    const int place = trendChart->Place();
    FillTrendQuantities();
    if (place >= 0) {
        trendChart->SetSeries(-1, 0, QString(), QString());
        ShowTrendOf(place / kSlots, place % kSlots);
    }
    if (lblRecord->palette().color(QPalette::WindowText) != Qt::red) {
        ShowRecordState();
    }
}

} // namespace ui
