// SPDX-License-Identifier: MIT
// Live values through the real window against the simulated station: the poll and its rhythm,
// the values it keeps, the grid drawn from them, the icon tooltips, and commands that come while
// a poll holds the station.

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/uQuelto97.h"
#include "link/uWelkorCommands.h"
#include "tests/common/MeasuredReplies.h"
#include "tests/ui/WindowFixture.h"
#include "ui/Contrast.h"
#include "ui/UiText.h"

namespace {

using namespace std::chrono_literals;

constexpr int kValuesPage = 4;
const QColor kBackground(245, 245, 220);
// Red (255, 0, 0) does not reach the contrast text needs on the beige: the grid darkens it as
// far as needed, keeping its hue (test_contrast shows that step).
const QColor kRed = ui::ReadableOn(QColor(255, 0, 0), kBackground);
const QString kReset = QStringLiteral("    - X - ");
const QString kPlaceholder = QStringLiteral("    - ? - ");

// Bytes this program does not read are not zero on purpose.
std::string Record(std::uint8_t Typ, std::uint8_t Status, const std::string& Unit10,
                   const std::string& Value10) {
    return testmeasure::Record(Typ, Status, Unit10, Value10, '\x11');
}

std::string Reply(int Channel, const std::string& R0, const std::string& R1,
                  const std::string& R2) {
    return std::string(1, static_cast<char>(Channel)) + R0 + R1 + R2;
}

const std::string kEmpty = Record(0, 0x00, std::string(10, ' '), std::string(10, ' '));

class LiveValues : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        Station = &AddStation();
        Station->ReplyOverride = testmeasure::MeasuredReplies(Measure, &OnMeasure);
        MakeWindow();
        Window->Init();
        ASSERT_TRUE(Window->Context().StationReady());
    }

    // The user shows the values page; the next tick polls.
    void ShowValuesAndPoll() {
        Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(kValuesPage);
        Clock.Advance(300ms);
        Window->ValuesPage().tmr1Timer();
    }

    // Channel numbers of the measurement requests the station received, in order.
    std::vector<int> MeasureRequests() const {
        std::vector<int> channels;
        for (const auto& r : Station->DecodedRequests()) {
            if (r.INST_ACK == wlink::INST_ReadMeasure && r.DATA.size() == 1) {
                channels.push_back(static_cast<unsigned char>(r.DATA[0]));
            }
        }
        return channels;
    }

    std::vector<std::uint8_t> Instructions() const {
        std::vector<std::uint8_t> insts;
        for (const auto& r : Station->DecodedRequests()) {
            insts.push_back(r.INST_ACK);
        }
        return insts;
    }

    const ui::pages::TValRec& Val(int Slot, int Channel) const {
        return Window->ValuesPage()
            .Values()[static_cast<std::size_t>(Slot)][static_cast<std::size_t>(Channel)];
    }

    void ExpectReset(int Channel) const {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE("slot " + std::to_string(k) + " channel " + std::to_string(Channel));
            EXPECT_EQ(Val(k, Channel).Typ, 0);
            EXPECT_EQ(Val(k, Channel).Status, 0xFF);
            EXPECT_EQ(Val(k, Channel).ValASCII, kReset);
            EXPECT_TRUE(Val(k, Channel).Unita.isEmpty());
        }
    }

    bool AnyTraceStartsWith(const QString& Prefix) const {
        for (const QString& line : TraceLines()) {
            if (line.startsWith(Prefix)) {
                return true;
            }
        }
        return false;
    }

    sim::TSimStation* Station = nullptr;
    std::map<int, std::string> Measure; // channel -> reply DATA that replaces the station's
    std::function<void(int Channel)> OnMeasure;
};

// ---- Rhythm ----

TEST_F(LiveValues, StartUpsArmedDeadlineReturnsToNeverOnTheFirstPage) {
    ASSERT_EQ(Control<QTabWidget>(*Window, "pgc1")->currentIndex(), 0);
    // Start-up: one second after the settings read.
    const std::optional<wlink::TClock::time_point> armed = Window->ValuesPage().NextPoll();
    ASSERT_TRUE(armed);
    Station->ClearRequests();
    while (Clock.Now() <= *armed) {
        Window->ValuesPage().tmr1Timer(); // not later than the deadline: nothing
        EXPECT_EQ(Window->ValuesPage().NextPoll(), armed);
        Clock.Advance(100ms);
    }
    Window->ValuesPage().tmr1Timer();
    EXPECT_FALSE(Window->ValuesPage().NextPoll());
    EXPECT_TRUE(Station->DecodedRequests().empty());
}

TEST_F(LiveValues, PollsBeginFiveSecondsApartOnTheValuesPageOnly) {
    Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(kValuesPage);
    Station->ClearRequests();
    // Ticks every 300 ms of the clock; a poll's pauses and waits move the clock on too.
    std::vector<wlink::TClock::time_point> pollStarts;
    const auto tickFor = [&](std::chrono::milliseconds Span) {
        const auto end = Clock.Now() + Span;
        while (Clock.Now() < end) {
            Clock.Advance(300ms);
            const auto before = MeasureRequests().size();
            const auto at = Clock.Now();
            Window->ValuesPage().tmr1Timer();
            if (MeasureRequests().size() != before) {
                pollStarts.push_back(at);
            }
        }
    };
    tickFor(16s);
    ASSERT_EQ(pollStarts.size(), 4u);
    EXPECT_EQ(pollStarts[0] - pollStarts[0], 0ms);
    for (std::size_t i = 1; i < pollStarts.size(); ++i) {
        const auto gap = pollStarts[i] - pollStarts[i - 1];
        EXPECT_GT(gap, 5000ms);
        EXPECT_LE(gap, 5300ms);
    }
    EXPECT_EQ(MeasureRequests(), (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));

    // A settings page stops polling and reads its block.
    Station->ClearRequests();
    Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(1);
    EXPECT_FALSE(Window->ValuesPage().NextPoll());
    EXPECT_EQ(Instructions(), (std::vector<std::uint8_t>{wlink::INST_ReadBulkSetChannel}));
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "OK");
    pollStarts.clear();
    tickFor(12s);
    EXPECT_TRUE(pollStarts.empty());

    // Back on the values page the next tick polls.
    Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(kValuesPage);
    Clock.Advance(300ms);
    Window->ValuesPage().tmr1Timer();
    EXPECT_EQ(MeasureRequests(), (std::vector<int>{1, 2, 3}));
}

TEST_F(LiveValues, TheValuesPageWithoutAStationArmsNothing) {
    BusPtr->Unplug(*Station);
    Window->Devices().btnScanClick();
    ASSERT_FALSE(Window->Context().StationReady());
    Control<QTabWidget>(*Window, "pgc1")
        ->setCurrentIndex(1); // no station: nothing read, polling off
    EXPECT_FALSE(Window->ValuesPage().NextPoll());
    Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(kValuesPage);
    EXPECT_FALSE(Window->ValuesPage().NextPoll());
    EXPECT_TRUE(Control<QTabWidget>(*Window, "pgc1")->isEnabled());
}

TEST_F(LiveValues, TheTabBarIsEnabledAgainWhenTheSettingsReadThrows) {
    Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(kValuesPage);
    Station->ReplyOverride =
        [](const wlink::TQueltoFormat97& Request) -> std::optional<sim::TSimStation::TReply> {
        if (Request.INST_ACK == wlink::INST_ReadBulkSetChannel) {
            throw std::runtime_error("station exploded");
        }
        return std::nullopt;
    };
    Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(2);
    EXPECT_TRUE(Control<QTabWidget>(*Window, "pgc1")->isEnabled());
    EXPECT_FALSE(Window->ValuesPage().NextPoll());
    EXPECT_TRUE(TraceLines().contains("pgc1Change: station exploded"));
}

// ---- One poll ----

TEST_F(LiveValues, OnePollTracesEachChannelAndItsThreeRecords) {
    Measure[1] = Reply(1,
                       Record(1, 0x80,
                              "        \xB0"
                              "C",
                              "     21.53"),
                       Record(2, 0x80, "         %", "      45.1"),
                       Record(3, 0x81,
                              "        \xB0"
                              "C",
                              "      9.02"));
    Measure[2] = Reply(2, Record(5, 0x80, "       hPa", "    1013.2"), kEmpty, kEmpty);
    Measure[3] = Reply(3, Record(6, 0x80, "         \xB0", "     225.0"),
                       Record(7, 0x80, "       m/s", "       4.0"), kEmpty);
    Debug->lst1->clear();
    ShowValuesAndPoll();

    const QStringList lines = TraceLines();
    const QString deg = QString::fromUtf8("°");
    const QStringList expected = {
        "Senzor:1",
        "Typ:1   Unita:|        " + deg + "C|   ValueASCII:|     21.53|",
        "Typ:2   Unita:|         %|   ValueASCII:|      45.1|",
        "Typ:3   Unita:|        " + deg + "C|   ValueASCII:|      9.02|",
        "Senzor:2",
        "Typ:5   Unita:|       hPa|   ValueASCII:|    1013.2|",
        "Typ:0   Unita:|          |   ValueASCII:|          |",
        "Typ:0   Unita:|          |   ValueASCII:|          |",
        "Senzor:3",
        "Typ:6   Unita:|         " + deg + "|   ValueASCII:|     225.0|",
        "Typ:7   Unita:|       m/s|   ValueASCII:|       4.0|",
        "Typ:0   Unita:|          |   ValueASCII:|          |",
    };
    // Each channel: its exchange's Tx and Rx lines, then "Senzor:" and three "Typ:" lines.
    ASSERT_EQ(lines.size(), 3 * 6);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE("channel " + std::to_string(c + 1));
        EXPECT_TRUE(lines[6 * c].startsWith("Tx:"));
        EXPECT_TRUE(lines[6 * c + 1].startsWith("Rx:"));
        EXPECT_EQ(lines.mid(6 * c + 2, 4), expected.mid(4 * c, 4));
    }
    EXPECT_EQ(Control<QProgressBar>(*Window, "pb1")->value(), 3);
    EXPECT_EQ(Val(0, 0).Unita, QString::fromUtf8("°C"));
    EXPECT_EQ(Val(2, 0).Status, 0x81);
    EXPECT_EQ(Val(0, 2).ValASCII, "     225.0");
}

// A poll's time on the program clock: with the fixed waits, a 100 ms pause and a 600 ms exchange
// per channel; with quick exchanges, no pause and each exchange only as long as its reply takes.
TEST_F(LiveValues, APollTakesItsPausesAndWaitsUnlessExchangesAreQuick) {
    struct TCase {
        bool Quick;
        std::chrono::milliseconds Min, Max;
    };
    for (const TCase& c : {TCase{false, 2100ms, 2100ms}, TCase{true, 1ms, 149ms}}) {
        SCOPED_TRACE(c.Quick ? "quick" : "fixed waits");
        Window->Session().SetQuick(c.Quick);
        Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(kValuesPage);
        Clock.Advance(5300ms);
        Station->ClearRequests();
        const auto start = Clock.Now();
        Window->ValuesPage().tmr1Timer();
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock.Now() - start);
        EXPECT_GE(took, c.Min);
        EXPECT_LE(took, c.Max);
        EXPECT_EQ(MeasureRequests(), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(Control<QProgressBar>(*Window, "pb1")->value(), 3);
    }
}

TEST_F(LiveValues, TextsKeepValueSpacesAndLoseOnlyLeadingUnitSpaces) {
    struct Case {
        const char* Unit10;
        const char* Value10;
        QString Unita;
        QString ValASCII;
    };
    const Case cases[] = {
        {"          ", "          ", "", "          "},
        {"       m/s", "  1 2.3   ", "m/s", "  1 2.3   "},
        {"  hPa     ", "1013.2    ", "hPa     ", "1013.2    "},
        {"%         ", "      45.1", "%         ", "      45.1"},
    };
    Measure[1] = Reply(1, Record(1, 0x80, cases[0].Unit10, cases[0].Value10),
                       Record(2, 0x80, cases[1].Unit10, cases[1].Value10),
                       Record(5, 0x80, cases[2].Unit10, cases[2].Value10));
    Measure[2] = Reply(2, Record(2, 0x80, cases[3].Unit10, cases[3].Value10), kEmpty, kEmpty);
    ShowValuesAndPoll();
    const ui::pages::TValRec* got[] = {&Val(0, 0), &Val(1, 0), &Val(2, 0), &Val(0, 1)};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i]->Unita, cases[i].Unita);
        EXPECT_EQ(got[i]->ValASCII, cases[i].ValASCII);
    }
}

TEST_F(LiveValues, AShortReplyEndsThePollAndOneOf91BytesFillsItsChannel) {
    const std::string full = Reply(2, Record(5, 0x80, "       hPa", "    1013.2"),
                                   Record(1, 0x80,
                                          "        \xB0"
                                          "C",
                                          "      20.0"),
                                   Record(2, 0x80, "         %", "      50.0"));
    ASSERT_EQ(full.size(), 91u);
    struct Case {
        std::string Reply2;
        int Progress;
        bool Channel2Filled;
        std::vector<int> Requests;
    };
    const Case cases[] = {
        {full.substr(0, 90), 2, false, {1, 2}},
        {full, 3, true, {1, 2, 3}},
        {full + std::string(9, '\x7F'), 3, true, {1, 2, 3}}, // bytes after 90 are ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reply2.size());
        Measure[2] = c.Reply2;
        Station->ClearRequests();
        Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(0);
        ShowValuesAndPoll();
        EXPECT_EQ(MeasureRequests(), c.Requests);
        EXPECT_EQ(Control<QProgressBar>(*Window, "pb1")->value(), c.Progress);
        EXPECT_EQ(Val(0, 0).Typ, 1); // channel 1 from the station itself
        if (c.Channel2Filled) {
            EXPECT_EQ(Val(0, 1).Typ, 5);
            EXPECT_EQ(Val(0, 1).ValASCII, "    1013.2");
            EXPECT_EQ(Val(1, 1).Unita, QString::fromUtf8("°C"));
            EXPECT_EQ(Val(2, 1).ValASCII, "      50.0");
            EXPECT_EQ(Val(2, 1).Status, 0x80);
        } else {
            ExpectReset(1);
            ExpectReset(2);
        }
    }
}

TEST_F(LiveValues, AFailureOnChannel2KeepsChannel1AndResetsTheRest) {
    ShowValuesAndPoll(); // a first good poll fills all three channels
    ASSERT_EQ(Val(0, 2).Typ, 6);
    Debug->lst1->clear();
    OnMeasure = [this](int Channel) {
        if (Channel == 2) {
            Station->Faults().Active = {sim::TFault::NoReply};
        }
    };
    Clock.Advance(5000ms);
    Window->ValuesPage().tmr1Timer();
    EXPECT_EQ(MeasureRequests(), (std::vector<int>{1, 2, 3, 1, 2}));
    EXPECT_EQ(Control<QProgressBar>(*Window, "pb1")->value(), 1);
    EXPECT_EQ(Val(0, 0).Typ, 1);
    EXPECT_EQ(Val(0, 0).Status, 0x80);
    EXPECT_NE(Val(0, 0).ValASCII, kReset);
    ExpectReset(1);
    ExpectReset(2);
    EXPECT_FALSE(AnyTraceStartsWith("Senzor:2"));
}

TEST_F(LiveValues, WithoutADeviceThePollResetsEverything) {
    ShowValuesAndPoll();
    ASSERT_EQ(Val(0, 0).Typ, 1);
    Window->Session().Choose(nullptr); // no device is chosen any more
    Station->ClearRequests();
    Clock.Advance(5000ms);
    Window->ValuesPage().tmr1Timer();
    EXPECT_TRUE(MeasureRequests().empty());
    EXPECT_EQ(Control<QProgressBar>(*Window, "pb1")->value(), 0);
    for (int c = 0; c < 3; ++c) {
        ExpectReset(c);
    }
}

// ---- Drawing ----

// What a value cell must look like: background, the text at (30, 9) in its colour and the unit
// at (80, 9) in black, drawn with the grid's font. The icon corner is left out of comparisons.
QImage ExpectedCell(const QFont& Font, const QString& Text, const QColor& TextColor,
                    const QString& Unit) {
    QImage img(144, 30, QImage::Format_RGB32);
    img.fill(kBackground);
    QPainter p(&img);
    p.setFont(Font);
    const int ascent = p.fontMetrics().ascent();
    p.setPen(TextColor);
    p.drawText(QPoint(30, 9 + ascent), Text);
    p.setPen(Qt::black);
    p.drawText(QPoint(80, 9 + ascent), Unit);
    return img;
}

QImage Grab(QWidget* Widget) {
    return Widget->grab(QRect(0, 0, 4 * 144, 3 * 30))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Pixels of the icon corner (3..26 x 3..26) that differ from the background.
int IconPixels(const QImage& Grid, int Col, int Row) {
    int n = 0;
    for (int y = 3; y < 27; ++y) {
        for (int x = 3; x < 27; ++x) {
            n += QColor(Grid.pixel(Col * 144 + x, Row * 30 + y)) != kBackground ? 1 : 0;
        }
    }
    return n;
}

// True when the cell's text area (x >= 28) matches Expected pixel for pixel.
bool TextAreaMatches(const QImage& Grid, int Col, int Row, const QImage& Expected) {
    for (int y = 0; y < 30; ++y) {
        for (int x = 28; x < 144; ++x) {
            if (Grid.pixel(Col * 144 + x, Row * 30 + y) != Expected.pixel(x, y)) {
                return false;
            }
        }
    }
    return true;
}

TEST_F(LiveValues, BeforeTheFirstPollEveryValueCellShowsTheResetTextInRed) {
    const QImage grid = Grab(Control<ui::TDrawGrid>(*Window, "DG1"));
    const QImage expected =
        ExpectedCell(Control<ui::TDrawGrid>(*Window, "DG1")->font(), kReset, kRed, "");
    for (int row = 0; row < 3; ++row) {
        for (int col = 1; col < 4; ++col) {
            SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
            EXPECT_TRUE(TextAreaMatches(grid, col, row, expected));
            EXPECT_EQ(IconPixels(grid, col, row), 0);
        }
    }
}

TEST_F(LiveValues, CellsAreDrawnByTypeAndStatus) {
    Measure[1] = Reply(1,
                       Record(1, 0x80,
                              "        \xB0"
                              "C",
                              "     21.53"),
                       Record(2, 0x81, "         %", "      45.1"),
                       Record(0, 0x80, "      unit", "      12.0"));
    Measure[2] = Reply(2, Record(8, 0x80, "       abc", "       7.7"),
                       Record(5, 0x7F, "       hPa", "ABCDEFGHIJ"),
                       Record(7, 0xFF, "          ", "       3.3"));
    Station->ChannelConnected[2] = false; // its records come with status 0
    ShowValuesAndPoll();
    const QImage grid = Grab(Control<ui::TDrawGrid>(*Window, "DG1"));
    const QFont font = Control<ui::TDrawGrid>(*Window, "DG1")->font();
    struct Case {
        int Col, Row;
        QString Text;
        QColor Color;
        QString Unit;
        bool Icon;
    };
    const Case cases[] = {
        {1, 0, "     21.53", Qt::black, QString::fromUtf8("°C"), true},
        {2, 0, "      45.1", kRed, "%", true},
        {3, 0, "      12.0", Qt::black, "unit", false}, // Typ 0: no icon, text and unit drawn
        {1, 1, "       7.7", Qt::black, "abc", false},  // Typ 8: no icon either
        {2, 1, kPlaceholder, kRed, "hPa", true},        // bit 7 clear: the placeholder
        {3, 1, "       3.3", kRed, "", true},
        {1, 2, kPlaceholder, kRed, "", false}, // channel not connected: status 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Col) + "," + std::to_string(c.Row));
        EXPECT_TRUE(
            TextAreaMatches(grid, c.Col, c.Row, ExpectedCell(font, c.Text, c.Color, c.Unit)));
        if (c.Icon) {
            EXPECT_GT(IconPixels(grid, c.Col, c.Row), 40);
        } else {
            EXPECT_EQ(IconPixels(grid, c.Col, c.Row), 0);
        }
    }
}

TEST_F(LiveValues, TheLabelColumnShowsTheSensorPageCaptions) {
    const QImage grid = Grab(Control<ui::TDrawGrid>(*Window, "DG1"));
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        QImage expected(144, 30, QImage::Format_RGB32);
        expected.fill(kBackground);
        QPainter p(&expected);
        p.setFont(Control<ui::TDrawGrid>(*Window, "DG1")->font());
        p.setPen(Qt::black);
        p.drawText(QPoint(10, 8 + p.fontMetrics().ascent()),
                   ui::PlainCaption(Control<QTabWidget>(*Window, "pgc1")->tabText(row + 1)));
        p.end();
        EXPECT_EQ(grid.copy(0, row * 30, 144, 30), expected);
    }
    EXPECT_EQ(ui::PlainCaption(Control<QTabWidget>(*Window, "pgc1")->tabText(1)), "Sensor A");
}

// ---- Tooltips ----

class LiveValuesTooltip : public LiveValues {
protected:
    void SetUp() override {
        LiveValues::SetUp();
        // Channel A: temperature, humidity, dew point; channel B: pressure and two empty slots.
        ShowValuesAndPoll();
        ASSERT_EQ(Val(0, 0).Typ, 1);
        ASSERT_EQ(Val(1, 1).Typ, 0);
    }

    void MoveTo(int X, int Y) {
        QMouseEvent move(QEvent::MouseMove, QPointF(X, Y),
                         Control<ui::TDrawGrid>(*Window, "DG1")->mapToGlobal(QPointF(X, Y)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Control<ui::TDrawGrid>(*Window, "DG1"), &move);
    }
};

TEST_F(LiveValuesTooltip, TheSecondMoveInAnIconShowsItsName) {
    struct Step {
        int X, Y;
        bool On;
        const char* Text;
    };
    const Step steps[] = {
        {150, 10, false, ""},           // entering the temperature icon: nothing yet
        {151, 11, true, "Temperature"}, // second move inside it
        {152, 12, true, "Temperature"}, // further moves change nothing
        {300, 10, false, ""},           // straight into the humidity icon: the old name goes
        {301, 11, true, "Humidity"},
        {200, 10, false, ""},           // the same cell outside its icon
        {150, 10, false, ""},           // back in: again the first move
        {150, 10, true, "Temperature"}, // a second move need not go anywhere
        {10, 10, false, ""},            // label column
        {300, 40, false, ""},           // channel B slot 1: Typ 0
        {301, 41, true, ""},            //   switched on, but no name to show
        {590, 10, false, ""},           // beside every cell
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.X) + "," + std::to_string(s.Y));
        MoveTo(s.X, s.Y);
        EXPECT_EQ(Control<ui::TDrawGrid>(*Window, "DG1")->ShowHint, s.On);
        EXPECT_EQ(Control<ui::TDrawGrid>(*Window, "DG1")->Hint, QString::fromLatin1(s.Text));
    }
    EXPECT_TRUE(Window->ValuesPage().HintText1().isEmpty());
    EXPECT_TRUE(Window->ValuesPage().HintText2().isEmpty());
    EXPECT_FALSE(Window->ValuesPage().HintAnyChange());
}

TEST_F(LiveValuesTooltip, TheIconZoneIsStrictlyInsideTheCellsCorner) {
    // Cell (1, 1) spans x 144..287, y 30..59: its zone is 145..173 x 31..59.
    struct Point {
        int X, Y;
        bool Inside;
    };
    const Point points[] = {
        {145, 31, true},  {173, 59, true}, {144, 40, false}, // the cell's left edge
        {174, 40, false},                                    // left + 30
        {150, 30, false},                                    // the cell's top edge
        {150, 60, false},                                    // top + 30: the next row's edge
    };
    for (const Point& p : points) {
        SCOPED_TRACE(std::to_string(p.X) + "," + std::to_string(p.Y));
        MoveTo(10, 10); // start outside
        MoveTo(p.X, p.Y);
        MoveTo(p.X, p.Y);
        EXPECT_EQ(Control<ui::TDrawGrid>(*Window, "DG1")->ShowHint, p.Inside);
        EXPECT_EQ(Control<ui::TDrawGrid>(*Window, "DG1")->Hint,
                  p.Inside ? QString("Atmospheric pressure") : QString());
    }
}

// ---- Commands while a poll holds the station ----

// Runs Action at the first event turn inside the next exchange.
void DuringNextExchange(std::function<void()> Action) {
    QTimer::singleShot(0, std::move(Action));
}

TEST_F(LiveValues, CommandsDuringAPollWaitForTheStationAndNeverMeetARefusal) {
    struct Case {
        const char* Name;
        std::function<void(ui::TWelkorZidavRS&)> Act;
        std::vector<std::uint8_t> After; // what the station receives after the poll
        std::function<void(ui::TWelkorZidavRS&)> Check;
    };
    const Case cases[] = {
        {"Info",
         [](ui::TWelkorZidavRS& W) { Control<QPushButton>(W, "btnInfo")->click(); },
         {0xF3},
         [](ui::TWelkorZidavRS& W) {
             EXPECT_EQ(Control<QLabel>(W, "lbl2")->text(), "Welkor Zidav RS, fw 2.14");
         }},
        {"S/N",
         [](ui::TWelkorZidavRS& W) { Control<QPushButton>(W, "btn3")->click(); },
         {wlink::INST_ReadSN},
         [](ui::TWelkorZidavRS& W) { EXPECT_EQ(Control<QLabel>(W, "lbl15")->text(), "1234/567"); }},
        {"settings tab",
         [](ui::TWelkorZidavRS& W) { Control<QTabWidget>(W, "pgc1")->setCurrentIndex(3); },
         {wlink::INST_ReadBulkSetChannel},
         [](ui::TWelkorZidavRS& W) {
             EXPECT_EQ(Control<QLabel>(W, "lbl12")->text(), "OK");
             EXPECT_TRUE(Control<QTabWidget>(W, "pgc1")->isEnabled());
             EXPECT_FALSE(W.ValuesPage().NextPoll());
         }},
        {"Refresh",
         [](ui::TWelkorZidavRS& W) { Control<QPushButton>(W, "btnScan")->click(); },
         {0xF3, wlink::INST_ReadSN}, // the values page has no block to read,
         [](ui::TWelkorZidavRS& W) { EXPECT_EQ(Control<QLabel>(W, "lbl15")->text(), "1234/567"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(0);
        Control<QLabel>(*Window, "lbl2")->clear();
        Control<QLabel>(*Window, "lbl15")->clear();
        Debug->lst1->clear();
        Station->ClearRequests();
        Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(kValuesPage);
        Clock.Advance(300ms);
        bool actedDuringPoll = false;
        DuringNextExchange([&] {
            actedDuringPoll = Window->Session().Polling();
            c.Act(*Window);
        });
        Window->ValuesPage().tmr1Timer();
        QCoreApplication::processEvents(); // the event loop's next turn runs what waited
        EXPECT_TRUE(actedDuringPoll);
        // Built front to back: g++ 12 at -O2 warns (array-bounds) about its own memmove when
        // a range is inserted into this three-byte vector.
        std::vector<std::uint8_t> expected;
        expected.reserve(3 + c.After.size());
        expected.assign(3, wlink::INST_ReadMeasure);
        for (const std::uint8_t instruction : c.After) {
            expected.push_back(instruction);
        }
        EXPECT_EQ(Instructions(), expected);
        EXPECT_FALSE(AnyTraceStartsWith("Busy"));
        EXPECT_EQ(Val(0, 2).Typ, 6); // the poll completed its three channels
        c.Check(*Window);
    }
}

TEST_F(LiveValues, ATickDuringAnotherExchangeLeavesThePollDueUntilTheStationIsFree) {
    Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(kValuesPage); // due at once
    Station->ClearRequests();
    DuringNextExchange([this] { Window->ValuesPage().tmr1Timer(); });
    Control<QPushButton>(*Window, "btnInfo")->click(); // the tick comes inside Info's exchange
    EXPECT_EQ(Instructions(), (std::vector<std::uint8_t>{0xF3}));
    EXPECT_FALSE(AnyTraceStartsWith("Busy"));
    ASSERT_TRUE(Window->ValuesPage().NextPoll());
    EXPECT_LT(*Window->ValuesPage().NextPoll(), Clock.Now()); // still due
    Clock.Advance(300ms);
    Window->ValuesPage().tmr1Timer();
    EXPECT_EQ(MeasureRequests(), (std::vector<int>{1, 2, 3}));
}

} // namespace
