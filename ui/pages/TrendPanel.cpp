// SPDX-License-Identifier: MIT
#include "ui/pages/TrendPanel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <chrono>

#include "link/Clock.h"
#include "station/MeasuredValues.h"
#include "station/ValuesCsv.h"
#include "support/uDebug.h"
#include "ui/CsvRecorder.h"
#include "ui/TrendChart.h"
#include "ui/UiText.h"

namespace ui::pages {

namespace {

// The chart's short words: beside the smallest and greatest value of the period and the last
// one.
//: Chart: the smallest value of the period shown, before the number
constexpr const char* kMin = QT_TRANSLATE_NOOP("ui::pages::TTrendPanel", "min");
//: Chart: the greatest value of the period shown, before the number
constexpr const char* kMax = QT_TRANSLATE_NOOP("ui::pages::TTrendPanel", "max");
//: Chart: the latest value, before the number (short: the chart's top line is narrow)
constexpr const char* kLast = QT_TRANSLATE_NOOP("ui::pages::TTrendPanel", "last");
// The periods as the period list offers them (132 pixels wide), and as the chart names them.
constexpr std::array<const char*, 3> kPeriods = {{
    //: Period list item: the last 10 minutes
    QT_TRANSLATE_NOOP("ui::pages::TTrendPanel", "10 min"),
    //: Period list item: the last hour
    QT_TRANSLATE_NOOP("ui::pages::TTrendPanel", "1 h"),
    //: Period list item: the last 24 hours
    QT_TRANSLATE_NOOP("ui::pages::TTrendPanel", "24 h"),
}};
constexpr std::array<const char*, 3> kPeriodsLong = {{
    //: The period the chart shows, in its top line
    QT_TRANSLATE_NOOP("ui::pages::TTrendPanel", "last 10 minutes"),
    QT_TRANSLATE_NOOP("ui::pages::TTrendPanel", "last hour"),
    QT_TRANSLATE_NOOP("ui::pages::TTrendPanel", "last 24 hours"),
}};
//: Button: starts recording every poll to a CSV file (132 pixels wide); the letter after & is its
//: Alt key
constexpr const char* kRecord = QT_TRANSLATE_NOOP("ui::pages::TTrendPanel", "Rec&ord…");
//: Button (132 pixels wide); the letter after & is its Alt key
constexpr const char* kStopRecord = QT_TRANSLATE_NOOP("ui::pages::TTrendPanel", "Sto&p recording");
// The channels, as the chart's title names them before the quantity.
constexpr std::array<const char*, 3> kChannelNames = {{
    //: The sensor of channel A, before the quantity in the chart's title ("Sensor A: Temperature")
    QT_TRANSLATE_NOOP("ui::pages::TTrendPanel", "Sensor A"),
    QT_TRANSLATE_NOOP("ui::pages::TTrendPanel", "Sensor B"),
    QT_TRANSLATE_NOOP("ui::pages::TTrendPanel", "Sensor C"),
}};

// Why a recording could not go on, besides the system's reasons.
QString FaultText(const TRecordFault& Fault) {
    switch (Fault.Kind) {
    case TRecordError::NotRegular:
        //: Why a recording could not start or go on: the file chosen is a folder, a pipe or a
        //: device
        return TTrendPanel::tr("not a regular file");
    case TRecordError::NotOurs:
        //: Why a recording could not start: rows are appended to the file, which holds other data
        return TTrendPanel::tr("the file holds other data, not a recording of values");
    case TRecordError::CutLine:
        return TTrendPanel::tr("the file's last line is cut off");
    case TRecordError::Deleted:
        return TTrendPanel::tr("the file or its folder was deleted");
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
        SayCutQuantity(); // the user moved the list to this item
    });
    QObject::connect(trendPeriod, &QComboBox::currentIndexChanged, trendPeriod,
                     [this](int Index) { trendChart->SetPeriod(Index); });
    QObject::connect(btnRecord, &QPushButton::clicked, btnRecord, [this] { RecordClick(); });
    Retranslate();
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
        const QString error = FaultText(fault);
        const QString file = FRecorder->FileName();
        SetRecorder(nullptr);
        //: In the recording's state label (132 pixels wide, red) and a message; %1: why
        ShowRecordProblem(tr("Recording stopped: %1").arg(error), file, error);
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
    const bool refilled = places != listed || namesChanged;
    if (refilled) {
        const QSignalBlocker quiet(trendQuantity);
        trendQuantity->clear();
        for (const int p : places) {
            const std::uint8_t typ = FHistory.LastTyp(p);
            // "A: Temperature": the combo box is narrow; the chart's title says "Sensor A".
            trendQuantity->addItem(
                QString(QChar(u'A' + p / kSlots)) + QStringLiteral(": ") + QuantityName(typ), p);
            trendQuantity->setItemData(trendQuantity->count() - 1, typ, Qt::UserRole + 1);
        }
        // The list is as narrow as the controls under it; its popup shows every item whole.
        QAbstractItemView* view = trendQuantity->view();
        int widest = view->sizeHintForColumn(0) + 2 * view->frameWidth();
        if (trendQuantity->count() > trendQuantity->maxVisibleItems()) {
            widest += view->verticalScrollBar()->sizeHint().width();
        }
        view->setMinimumWidth(widest);
    }
    // The chart keeps its place; the first place with a quantity until one is picked.
    int place = trendChart->Place();
    if (place < 0 || FHistory.LastTyp(place) == 0) {
        place = places.isEmpty() ? -1 : places.front();
    }
    if (place >= 0) {
        ShowTrendOf(place / kSlots, place % kSlots);
    }
    if (refilled) {
        SayCutQuantity();
    }
}

void TTrendPanel::SayCutQuantity() {
    // The closed list draws its text in its edit field, one pixel in from each side.
    QStyleOptionComboBox option;
    option.initFrom(trendQuantity);
    option.editable = false;
    const int room = trendQuantity->style()
                         ->subControlRect(QStyle::CC_ComboBox, &option,
                                          QStyle::SC_ComboBoxEditField, trendQuantity)
                         .width() -
                     2;
    const QString shown = trendQuantity->currentText();
    const bool cut = trendQuantity->fontMetrics().horizontalAdvance(shown) > room;
    trendQuantity->setToolTip(cut ? shown : QString());
    trendQuantity->setAccessibleDescription(cut ? shown : QString());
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
    const QString title = tr(kChannelNames[static_cast<std::size_t>(Channel)]) +
                          QStringLiteral(": ") + QuantityName(typ);
    const QString& unit = FTrendUnits[static_cast<std::size_t>(place)];
    if (trendChart->Place() != place || trendChart->Typ() != typ) {
        trendChart->SetSeries(place, typ, title, unit);
    }
    const int index = trendQuantity->findData(place);
    if (index >= 0 && index != trendQuantity->currentIndex()) {
        const QSignalBlocker quiet(trendQuantity);
        trendQuantity->setCurrentIndex(index);
        SayCutQuantity();
    }
}

void TTrendPanel::RecordClick() {
    if (FRecorder) {
        StopRecording();
        return;
    }
    const QString file = QFileDialog::getSaveFileName(
        //: Title of the file dialog of Record…
        pnl5->window(), tr("Record the values to a CSV file"), QString(),
        //: File types of the file dialog of Record…: the patterns in parentheses stay as they are
        tr("CSV files (*.csv);;All files (*)"), nullptr,
        QFileDialog::DontConfirmOverwrite); // rows are appended to a file that exists
    if (!file.isEmpty()) {
        StartRecording(file);
    }
}

bool TTrendPanel::StartRecording(const QString& FileName) {
    TRecordFault fault;
    auto recorder = std::make_unique<TCsvRecorder>();
    if (!recorder->Open(FileName, fault)) {
        const QString error = FaultText(fault);
        //: In the recording's state label (132 pixels wide, red) and a message; %1: why
        ShowRecordProblem(tr("Recording not started: %1").arg(error), FileName, error);
        return false;
    }
    SetRecorder(std::move(recorder));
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
    SetRecorder(nullptr);
    ShowRecordState();
}

void TTrendPanel::SetRecorder(std::unique_ptr<TCsvRecorder> Recorder) {
    FRecorder = std::move(Recorder);
    emit RecordingChanged(FRecorder != nullptr);
    btnRecord->setText(tr(FRecorder ? kStopRecord : kRecord));
}

void TTrendPanel::ShowRecordState() {
    SetPaletteColor(lblRecord, QPalette::WindowText,
                    pnl5->window()->palette().color(QPalette::WindowText));
    if (!FRecorder) {
        //: The recording's state label (132 pixels wide)
        lblRecord->setText(tr("Not recording"));
        lblRecord->setToolTip(QString());
        return;
    }
    const QString name = QFileInfo(FRecorder->FileName()).fileName();
    //: The recording's state label; %1: the file's name, %2: the rows written so far
    const QString full = tr("%1: %2 rows").arg(name).arg(FRecorder->Rows());
    lblRecord->setText(
        lblRecord->fontMetrics().elidedText(full, Qt::ElideMiddle, lblRecord->width()));
    lblRecord->setToolTip(FRecorder->FileName() + QStringLiteral("\n") + full);
}

void TTrendPanel::Retranslate() {
    trendChart->SetTexts({
        //: The chart's name for screen readers
        tr("Trend chart"),
        tr(kMin),
        tr(kMax),
        tr(kLast),
        //: In the chart while the period shown holds no value
        tr("no values yet"),
        {tr(kPeriodsLong[0]), tr(kPeriodsLong[1]), tr(kPeriodsLong[2])},
    });
    for (int i = 0; i < trendPeriod->count(); ++i) {
        trendPeriod->setItemText(i, tr(kPeriods[static_cast<std::size_t>(i)]));
    }
    //: The list of the chart's quantities has no caption on screen: its name for screen readers
    trendQuantity->setAccessibleName(tr("Quantity shown in the chart"));
    //: The list of the chart's periods has no caption on screen: its name for screen readers
    trendPeriod->setAccessibleName(tr("Period of the chart"));
    btnRecord->setText(tr(FRecorder ? kStopRecord : kRecord));
    // Items and the chart's title name the quantity in the new language.
    trendQuantity->clear();
    const int place = trendChart->Place();
    FillTrendQuantities();
    if (place >= 0) {
        trendChart->SetSeries(-1, 0, QString(), QString());
        ShowTrendOf(place / kSlots, place % kSlots);
    }
    SayCutQuantity(); // the texts are new
    if (lblRecord->palette().color(QPalette::WindowText) != Qt::red) {
        ShowRecordState();
    }
}

} // namespace ui::pages
