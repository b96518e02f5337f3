// SPDX-License-Identifier: MIT
// History of the live values through the real window against the simulated station, on the
// program clock: the chart's data over an unplug, the periods it shows, the quantity the user
// picks, the CSV recording and its resumption, and a write error while recording.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <csignal>
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include "station/ValuesCsv.h"
#include "tests/common/FullDisk.h"
#include "tests/common/NonRegularFiles.h"
#include "tests/ui/WindowFixture.h"
#include "ui/CsvRecorder.h"
#include "ui/TrendChart.h"

namespace {

using namespace std::chrono_literals;

constexpr int kValuesPage = 4;

class History : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        Station = &AddStation();
        MakeWindow();
        Window->Init();
        ASSERT_TRUE(Window->Context().StationReady());
        Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(kValuesPage);
        ASSERT_TRUE(Dir.isValid());
    }

    // Timer ticks every 300 ms for Span of the program clock; polls move the clock on too.
    void RunFor(std::chrono::milliseconds Span) {
        const auto end = Clock.Now() + Span;
        while (Clock.Now() < end) {
            Clock.Advance(300ms);
            Window->ValuesPage().tmr1Timer();
            BusPtr->CheckForChanges();
        }
    }

    ui::TTrendChart& Chart() const { return *Find<ui::TTrendChart>("trendChart"); }

    // The CSV file's lines, split into fields (no field of these tests is quoted).
    static std::vector<QStringList> CsvLines(const QString& Path) {
        QFile file(Path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray all = file.readAll();
        EXPECT_TRUE(all.isEmpty() || all.endsWith('\n')) << "the file ends in half a row";
        std::vector<QStringList> lines;
        for (const QByteArray& line : all.split('\n')) {
            if (!line.isEmpty()) {
                lines.push_back(QString::fromUtf8(line).split(u','));
            }
        }
        return lines;
    }

    sim::TSimStation* Station = nullptr;
    QTemporaryDir Dir;
};

// A press and release of the left button at At, as the user clicks.
void Click(QWidget* Widget, QPoint At) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(At), Widget->mapToGlobal(QPointF(At)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(Widget, &e);
    }
}

// Points of the chart that hold a value, and those that are gaps.
std::pair<int, int> ValuesAndGaps(const std::vector<ui::TTrendHistory::TPoint>& Points) {
    int values = 0;
    for (const auto& p : Points) {
        values += std::isnan(p.Value) ? 0 : 1;
    }
    return {values, static_cast<int>(Points.size()) - values};
}

TEST_F(History, AnUnplugLeavesAGapInTheChartAndInTheRecordingAndBothResume) {
    const QString path = Dir.filePath("values.csv");
    ASSERT_TRUE(Window->TrendPanel().StartRecording(path));
    RunFor(20s); // four polls
    const auto before = Chart().Points();
    ASSERT_EQ(ValuesAndGaps(before), std::make_pair(4, 0));
    // Sensor A, slot 0: the temperature, in degrees Celsius.
    EXPECT_EQ(Chart().Place(), 0);
    EXPECT_EQ(Chart().Typ(), 1);
    const std::size_t rowsBefore = CsvLines(path).size();
    // Header, then per poll: A temperature, humidity, dew point; B pressure; C direction, speed.
    EXPECT_EQ(rowsBefore, 1u + 4 * 6);

    BusPtr->Unplug(*Station);
    RunFor(20s);
    EXPECT_EQ(CsvLines(path).size(), rowsBefore); // no rows while no poll succeeds
    BusPtr->Plug(*Station);
    RunFor(20s);

    // Values, then the stretch without a value (no poll, or polls that failed), then values
    // again: the line is in two pieces and never crosses the stretch.
    const auto points = Chart().Points();
    ASSERT_GE(points.size(), 8u);
    const auto pieces = ui::TTrendChart::Pieces(points);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].first, 0u);
    EXPECT_EQ(pieces[0].second - pieces[0].first, 3u); // the four polls before
    EXPECT_EQ(pieces[1].second, points.size() - 1);
    EXPECT_EQ(pieces[1].second - pieces[1].first, 3u); // the four polls after
    EXPECT_GE(points[pieces[1].first].TimeMs - points[pieces[0].second].TimeMs, 20000);
    for (std::size_t i = 1; i < points.size(); ++i) {
        EXPECT_GT(points[i].TimeMs, points[i - 1].TimeMs);
    }
    // The range of the period comes from the values only; the last one is the newest value.
    const auto range = Chart().Range();
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->LastMs, points.back().TimeMs);
    EXPECT_EQ(range->Last, points.back().Value);
    for (const auto& p : points) {
        if (!std::isnan(p.Value)) {
            EXPECT_GE(p.Value, range->Min);
            EXPECT_LE(p.Value, range->Max);
        }
    }

    // The recording went on by itself: rows resume with the polls, all of the same station.
    const auto lines = CsvLines(path);
    ASSERT_EQ(lines.size(), 1u + 8 * 6);
    ASSERT_EQ(ValuesAndGaps(points).first, 8);
    EXPECT_EQ(lines[0].join(u','), "time,serial,channel,quantity_code,quantity,value,unit,status");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        ASSERT_EQ(lines[i].size(), 8);
        EXPECT_EQ(lines[i][1], "1234/567");
        bool number = false;
        lines[i][5].toDouble(&number);
        EXPECT_TRUE(number) << lines[i][5].toStdString();
        EXPECT_EQ(lines[i][7], "128");
    }
    EXPECT_EQ(lines[1].mid(2, 3), (QStringList{"A", "1", "Temperature"}));
    EXPECT_EQ(lines[1][6], QString::fromUtf8("°C"));
    EXPECT_EQ(lines[4].mid(2, 3), (QStringList{"B", "5", "Atmospheric pressure"}));
    // The state shows the file and the rows written.
    EXPECT_EQ(Find<QLabel>("lblRecord")->text(), "values.csv: 48 rows");
    EXPECT_EQ(Find<QPushButton>("btnRecord")->text(), "Sto&p recording");
}

TEST_F(History, ThePeriodsShowTheirOwnStretchOfTime) {
    RunFor(90min);
    const std::size_t polls = Window->TrendPanel().History().Size();
    auto* period = Find<QComboBox>("trendPeriod");
    const struct {
        int Index;
        std::int64_t SpanMs;
    } cases[] = {{0, 10 * 60 * 1000LL}, {1, 60 * 60 * 1000LL}, {2, 24 * 60 * 60 * 1000LL}};
    for (const auto& c : cases) {
        SCOPED_TRACE("period " + std::to_string(c.Index));
        period->setCurrentIndex(c.Index);
        const ui::TTrendChart& chart = Chart();
        EXPECT_EQ(chart.ToMs() - chart.FromMs(), c.SpanMs);
        const auto& points = chart.Points();
        ASSERT_FALSE(points.empty());
        EXPECT_GE(points.front().TimeMs, chart.FromMs());
        EXPECT_LE(points.back().TimeMs, chart.ToMs());
        // Polls begin 5 s apart to the timer's 300 ms grain: the period holds all of its polls.
        const auto expected =
            std::min<std::int64_t>(static_cast<std::int64_t>(polls), c.SpanMs / 5100);
        EXPECT_GE(static_cast<std::int64_t>(points.size()), expected);
        EXPECT_LE(static_cast<std::int64_t>(points.size()), c.SpanMs / 5000 + 1);
    }
    EXPECT_EQ(Chart().Points().size(), polls); // 90 minutes fit the 24 hours whole
}

TEST(TrendHistory, KeepsTwentyFourHoursOfFiveSecondPollsAndSplitsAtThePeriodStart) {
    ui::TTrendHistory history;
    ui::TTrendHistory::TPoll poll;
    poll[4] = {2, 0};
    const std::int64_t start = 1'000'000;
    const std::int64_t total = static_cast<std::int64_t>(ui::TTrendHistory::kCapacity) + 100;
    for (std::int64_t i = 0; i < total; ++i) {
        poll[4].Value = static_cast<float>(i);
        history.Add(start + 5000 * i, poll);
    }
    EXPECT_EQ(history.Size(), ui::TTrendHistory::kCapacity);
    const std::int64_t last = start + 5000 * (total - 1);
    const struct {
        std::int64_t FromMs;
        std::size_t Points;
        float First;
    } cases[] = {
        {last, 1, static_cast<float>(total - 1)},        // exactly on the newest poll
        {last - 5000, 2, static_cast<float>(total - 2)}, // the bound itself is inside
        {last - 4999, 1, static_cast<float>(total - 1)}, // just after a poll: it is out
        {last + 1, 0, 0},                                // after the newest poll
        {0, ui::TTrendHistory::kCapacity, 100},          // the oldest 100 polls are gone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.FromMs));
        const auto points = history.Series(4, 2, c.FromMs);
        ASSERT_EQ(points.size(), c.Points);
        if (!points.empty()) {
            EXPECT_EQ(points.front().Value, c.First);
            EXPECT_EQ(points.back().TimeMs, last);
        }
    }
    // Another quantity in the same place (a sensor exchanged) is no part of the line.
    const auto other = history.Series(4, 1, last - 60000);
    EXPECT_EQ(ValuesAndGaps(other).first, 0);
}

TEST(TrendChartLine, BreaksAtFailedPollsAndWhereNoPollWasMade) {
    const float gap = ui::TTrendHistory::kGap;
    using TPieces = std::vector<std::pair<std::size_t, std::size_t>>;
    const struct {
        const char* Name;
        std::vector<ui::TTrendHistory::TPoint> Points;
        TPieces Pieces;
    } cases[] = {
        {"every poll", {{0, 1}, {5000, 2}, {10000, 3}}, {{0, 2}}},
        {"a failed poll", {{0, 1}, {5000, gap}, {10000, 3}, {15000, 4}}, {{0, 0}, {2, 3}}},
        {"polls late by the timer's grain", {{0, 1}, {5300, 2}, {17300, 3}}, {{0, 2}}},
        {"no poll for a while", {{0, 1}, {5000, 2}, {17001, 3}}, {{0, 1}, {2, 2}}},
        {"only gaps", {{0, gap}, {5000, gap}}, {}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ui::TTrendChart::Pieces(c.Points), c.Pieces);
    }
}

TEST_F(History, AClickOnAValueCellOrTheSelectorPicksTheQuantity) {
    RunFor(10s);
    auto* quantity = Find<QComboBox>("trendQuantity");
    // Column 2 of row 0: the humidity of Sensor A.
    const QRect cell = Control<ui::TDrawGrid>(*Window, "DG1")->CellRect(2, 0);
    Click(Control<ui::TDrawGrid>(*Window, "DG1"), cell.center());
    EXPECT_EQ(Chart().Place(), 1);
    EXPECT_EQ(Chart().Typ(), 2);
    EXPECT_EQ(quantity->currentText(), "A: Humidity");
    EXPECT_TRUE(Chart().Caption().startsWith("Sensor A: Humidity [%]"));
    // The label column picks nothing.
    Click(Control<ui::TDrawGrid>(*Window, "DG1"),
          Control<ui::TDrawGrid>(*Window, "DG1")->CellRect(0, 2).center());
    EXPECT_EQ(Chart().Place(), 1);

    const int wind = quantity->findText("C: Wind speed");
    ASSERT_GE(wind, 0);
    quantity->setCurrentIndex(wind);
    emit quantity->activated(wind);
    EXPECT_EQ(Chart().Place(), 7);
    EXPECT_TRUE(Chart().Caption().startsWith("Sensor C: Wind speed [m/s]"));
}

TEST_F(History, TheChartFollowsTheLanguageAndTellsItsValuesToAssistiveTechnology) {
    RunFor(10s);
    const auto range = Chart().Range();
    ASSERT_TRUE(range.has_value());
    const QString last = ui::TTrendChart::Number(range->Last, range->Decimals);
    EXPECT_EQ(Chart().accessibleName(), "Trend chart");
    EXPECT_EQ(Chart().accessibleDescription(),
              QString::fromUtf8("Sensor A: Temperature, last 10 minutes: last %1 °C, min %2 °C, "
                                "max %3 °C")
                  .arg(last, ui::TTrendChart::Number(range->Min, range->Decimals),
                       ui::TTrendChart::Number(range->Max, range->Decimals)));

    Control<QComboBox>(*Window, "cbb7")->setCurrentIndex(1);
    Window->cbb7Change();
    EXPECT_EQ(Chart().accessibleName(), QString::fromUtf8("Graf průběhu"));
    EXPECT_TRUE(Chart().accessibleDescription().startsWith(
        QString::fromUtf8("Čidlo A: Teplota, posledních 10 minut: posl. ") + last));
    EXPECT_EQ(Find<QComboBox>("trendQuantity")->itemText(0), "A: Teplota");
    EXPECT_EQ(Find<QPushButton>("btnRecord")->text(), QString::fromUtf8("Zazna&menat…"));

    Control<QComboBox>(*Window, "cbb7")->setCurrentIndex(0);
    Window->cbb7Change();
    EXPECT_EQ(Find<QComboBox>("trendQuantity")->itemText(0), "A: Temperature");
    EXPECT_EQ(Find<QPushButton>("btnRecord")->text(), QString::fromUtf8("Rec&ord…"));
}

#if !defined(_WIN32)
// The file grows past what the system lets this process write (a full disk, a quota): the row
// that does not fit is cut off again and the recording stops with the reason. A limit of the
// file size is POSIX's.
TEST_F(History, AWriteErrorStopsTheRecordingWithoutHalfARow) {
    const QString path = Dir.filePath("values.csv");
    ASSERT_TRUE(Window->TrendPanel().StartRecording(path));
    RunFor(5s);
    const qint64 whole = QFileInfo(path).size();
    ASSERT_GT(whole, 0);

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
    rlimit limited = old;
    limited.rlim_cur = static_cast<rlim_t>(whole + 150); // two rows or so, and part of the next
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    RunFor(5s);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    const auto lines = CsvLines(path); // also checks that the file ends with a whole row
    EXPECT_GT(lines.size(), 1u + 6);   // the rows that fitted stay
    EXPECT_LT(lines.size(), 1u + 6 + 6);
    EXPECT_LE(QFileInfo(path).size(), whole + 150);
    for (const auto& line : lines) {
        EXPECT_EQ(line.size(), 8);
    }
    EXPECT_FALSE(Window->TrendPanel().Recording());
    EXPECT_EQ(Find<QPushButton>("btnRecord")->text(), QString::fromUtf8("Rec&ord…"));
    EXPECT_TRUE(Find<QLabel>("lblRecord")->text().startsWith("Recording stopped: "));
    EXPECT_TRUE(TraceLines().last().startsWith("Record: " + path + ": "));

    // Polls go on, and write nothing more.
    RunFor(10s);
    EXPECT_EQ(CsvLines(path).size(), lines.size());
    EXPECT_TRUE(Window->TrendPanel().History().Size() >= 4);
}
#endif

// A recording that cannot start says so: "not started", with the reason. A named pipe would hold
// the window until a reader came (and end the program when it left); a device or a folder is no
// file to record to. Each is refused at once.
TEST_F(History, AFileThatCannotBeRecordedToIsRefusedAtOnceWithTheReason) {
    const TNamedPipe pipe(Dir.filePath("values.fifo").toStdString());
    ASSERT_TRUE(pipe.Made);
    const QString fifo = QString::fromStdString(pipe.Name);
    const struct {
        QString Path;
        QString Reason;
    } cases[] = {
        {Dir.filePath("missing/values.csv"), "no such file or directory"},
        {fifo, "not a regular file"},
        {QString::fromLatin1(kFullDevice), "not a regular file"},
        {Dir.path(), "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        EXPECT_FALSE(Window->TrendPanel().StartRecording(c.Path));
        EXPECT_FALSE(Window->TrendPanel().Recording());
        EXPECT_EQ(Find<QLabel>("lblRecord")->text(), "Recording not started: " + c.Reason);
        EXPECT_EQ(Find<QLabel>("lblRecord")->toolTip(), c.Path + ": " + c.Reason);
        EXPECT_EQ(Find<QPushButton>("btnRecord")->text(), QString::fromUtf8("Rec&ord…"));
    }
    Control<QComboBox>(*Window, "cbb7")->setCurrentIndex(1);
    Window->cbb7Change();
    EXPECT_FALSE(Window->TrendPanel().StartRecording(fifo));
    EXPECT_EQ(Find<QLabel>("lblRecord")->text(),
              QString::fromUtf8("Záznam nezahájen: není běžný soubor"));
}

// Rows go only under our own header and after a whole last line: a file of someone else, or one
// whose last line is cut off, is refused and left byte for byte as it was.
TEST_F(History, AFileThatHoldsSomethingElseIsNotRecordedTo) {
    const QByteArray header = station::ValuesCsvHeader();
    const struct {
        const char* Name;
        QByteArray Text;
        const char* Says;
    } cases[] = {
        {"another header", "date;temperature\n2026-01-01;21.5\n",
         "Recording not started: the file holds other data, not a recording of values"},
        {"a text shorter than our header", "time\n",
         "Recording not started: the file holds other data, not a recording of values"},
        {"our header, last line cut off", header + "2026-12-16T10:00:05+01:00,1234/567,A,1,Tem",
         "Recording not started: the file's last line is cut off"},
        {"our header without its line break", header.chopped(1),
         "Recording not started: the file holds other data, not a recording of values"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Dir.filePath("other.csv");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.Text);
        }
        EXPECT_FALSE(Window->TrendPanel().StartRecording(path));
        EXPECT_FALSE(Window->TrendPanel().Recording());
        EXPECT_EQ(Find<QLabel>("lblRecord")->text(), c.Says);
        // The narrow label may not show it all: a message does, with the file's name.
        QMessageBox* box = Find<QMessageBox>("msgRecord");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.Says) + "\n\n" + path);
        EXPECT_TRUE(box->isVisible());
        box->close();
        QCoreApplication::processEvents(); // deleted on close
        RunFor(10s);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.Text);
    }
}

// A recording keeps its file open until it stops; other programs can read it meanwhile. Where the
// system lets the file's folder be deleted then (Linux), the rows would go nowhere: the recording
// stops and says why. Windows refuses to delete the file or its folder while it is open: the
// recording goes on, and once it is stopped the folder can be deleted.
TEST_F(History, DeletingTheFolderOfARunningRecording) {
    const QString folder = Dir.filePath("recordings");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + "/values.csv";
    ASSERT_TRUE(Window->TrendPanel().StartRecording(path));
    RunFor(5s);
    EXPECT_EQ(Find<QLabel>("lblRecord")->text(), "values.csv: 6 rows");
    EXPECT_EQ(CsvLines(path).size(), 7u); // read while the recording runs: the header and 6 rows
#if defined(_WIN32)
    EXPECT_FALSE(QDir(folder).removeRecursively());
    EXPECT_TRUE(QFile::exists(path));
    RunFor(5s);
    EXPECT_TRUE(Window->TrendPanel().Recording());
    const std::size_t rows = CsvLines(path).size() - 1;
    EXPECT_GT(rows, 6u);
    EXPECT_EQ(Find<QLabel>("lblRecord")->text(), QStringLiteral("values.csv: %1 rows").arg(rows));
    Window->TrendPanel().StopRecording();
    EXPECT_TRUE(QDir(folder).removeRecursively());
#else
    ASSERT_TRUE(QDir(folder).removeRecursively());
    RunFor(5s);
    EXPECT_FALSE(Window->TrendPanel().Recording());
    EXPECT_EQ(Find<QLabel>("lblRecord")->text(),
              "Recording stopped: the file or its folder was deleted");
    EXPECT_TRUE(TraceLines().last().startsWith("Record: " + path + ": "))
        << TraceLines().last().toStdString();
#endif
    EXPECT_EQ(Find<QPushButton>("btnRecord")->text(), QString::fromUtf8("Rec&ord…"));
}

#if defined(WELKOR_TEST_FULL_DISK)
// A full disk while recording names the reason in the system's words.
TEST_F(History, AFullDiskStopsTheRecordingSayingSo) {
    TFullDisk disk;
    if (const std::string why = disk.MountIn(Dir.path().toStdString()); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const QString mount = QString::fromStdString(disk.Path());
    const QString path = mount + "/values.csv";
    ASSERT_TRUE(Window->TrendPanel().StartRecording(path));
    ASSERT_TRUE(disk.Fill());
    RunFor(5min); // rows until the page the file has is full
    EXPECT_FALSE(Window->TrendPanel().Recording());
    EXPECT_EQ(Find<QLabel>("lblRecord")->text(), "Recording stopped: no space left on device");
    const auto lines = CsvLines(path); // whole rows only
    EXPECT_GT(lines.size(), 1u);
}
#endif

// Recording records: off the values page the polls go on while a recording runs, so the file gets
// no hole. Without a recording, polls stop off that page as they always did.
TEST_F(History, PollsGoOnOffTheValuesPageWhileRecording) {
    const QString path = Dir.filePath("values.csv");
    RunFor(5s);
    Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(0); // Communication
    QCoreApplication::processEvents();
    const std::size_t polls = Window->TrendPanel().History().Size();
    RunFor(20s);
    EXPECT_EQ(Window->TrendPanel().History().Size(), polls)
        << "not recording: no polls off the values page";

    Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(kValuesPage);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Window->TrendPanel().StartRecording(path));
    RunFor(5s);
    const std::size_t rows = CsvLines(path).size();
    for (const int page : {0, 1, 3}) {
        Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(page);
        QCoreApplication::processEvents();
        RunFor(20s);
    }
    EXPECT_GE(CsvLines(path).size(), rows + 3 * 3 * 6); // three polls or more on each page
    EXPECT_EQ(Find<QLabel>("lblRecord")->text(),
              QStringLiteral("values.csv: %1 rows").arg(CsvLines(path).size() - 1));

    // The recording stops off the values page: so do the polls.
    Window->TrendPanel().StopRecording();
    RunFor(10s);
    const std::size_t after = Window->TrendPanel().History().Size();
    RunFor(20s);
    EXPECT_EQ(Window->TrendPanel().History().Size(), after);
}

TEST_F(History, RecordingAppendsToAFileWithRowsAndWritesNoSecondHeader) {
    const QString path = Dir.filePath("values.csv");
    ASSERT_TRUE(Window->TrendPanel().StartRecording(path));
    RunFor(5s);
    Window->TrendPanel().StopRecording();
    EXPECT_EQ(Find<QLabel>("lblRecord")->text(), "Not recording");
    RunFor(5s); // not recorded
    ASSERT_TRUE(Window->TrendPanel().StartRecording(path));
    RunFor(5s);
    const auto lines = CsvLines(path);
    ASSERT_EQ(lines.size(), 1u + 6 + 6);
    EXPECT_EQ(lines[0][0], "time");
    EXPECT_NE(lines[6][0], lines[7][0]); // two polls 10 s apart
    EXPECT_EQ(Find<QLabel>("lblRecord")->text(), "values.csv: 6 rows");
}

} // namespace
