// SPDX-License-Identifier: MIT
// What the trend chart under the values grid says about its values, through the real window
// against the simulated station: the minimum, maximum and last value with the station's own
// decimals, and its description for assistive technology before any quantity is shown.

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tests/common/MeasuredReplies.h"
#include "tests/ui/StartupFixture.h"
#include "ui/TrendChart.h"

namespace {

using namespace std::chrono_literals;

constexpr int kValuesPage = 4;

class TrendChart : public StartupFixture {
protected:
    // A fresh window on the values page whose station sends Values, one poll each, as the
    // pressure of channel A.
    void PollEach(const std::vector<std::string>& Values) {
        NewBus();
        sim::TSimStation& station = AddStation();
        station.ReplyOverride = testmeasure::MeasuredReplies(Measure);
        Start();
        ASSERT_TRUE(Window->Context().StationReady());
        Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(kValuesPage);
        const std::string empty =
            testmeasure::Record(0, 0x00, std::string(10, ' '), std::string(10, ' '));
        for (const std::string& value : Values) {
            std::string reply(1, '\x01');
            reply += testmeasure::Record(5, 0x80, "       hPa", value);
            reply += empty;
            reply += empty;
            Measure[1] = reply;
            Clock.Advance(5300ms);
            Window->ValuesPage().tmr1Timer();
        }
    }

    ui::TTrendChart& Chart() const { return *Find<ui::TTrendChart>("trendChart"); }

    std::map<int, std::string> Measure;
};

TEST_F(TrendChart, MinimumMaximumAndLastKeepTheStationsDecimals) {
    const struct {
        const char* What;
        std::vector<std::string> Values;
        QString Shown; // min, max, last
    } cases[] = {
        {"two decimals of a whole number", {"     19.00"}, "19.00 19.00 19.00"},
        {"a decimal comma", {"      -4,5", "      -3,0"}, "-4.5 -3.0 -3.0"},
        {"whole numbers", {"      1013", "      1012"}, "1012 1013 1012"},
        {"the most decimals of the period", {"      18.5", "     19.25"}, "18.50 19.25 19.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        PollEach(c.Values);
        const QStringList shown = c.Shown.split(u' ');
        EXPECT_EQ(Chart().Caption(),
                  QStringLiteral("Sensor A: Atmospheric pressure [hPa]   min %1   max %2   last %3")
                      .arg(shown[0], shown[1], shown[2]));
        EXPECT_EQ(Chart().accessibleDescription(),
                  QStringLiteral("Sensor A: Atmospheric pressure, last 10 minutes: last %3 hPa, "
                                 "min %1 hPa, max %2 hPa")
                      .arg(shown[0], shown[1], shown[2]));
    }
}

// Before the first poll no quantity is shown: the caption says that no values are there yet, and
// the description names the period before it, in English and in Czech.
TEST_F(TrendChart, WithoutAQuantityTheDescriptionStartsWithThePeriod) {
    PollEach({});
    ASSERT_EQ(Chart().Place(), -1);
    EXPECT_EQ(Chart().Caption(), "no values yet");
    EXPECT_EQ(Chart().accessibleDescription(), "last 10 minutes: no values yet");
    Control<QComboBox>(*Window, "cbb7")->setCurrentIndex(1);
    Window->cbb7Change();
    EXPECT_EQ(Chart().accessibleDescription(),
              QString::fromUtf16(u"posledních 10 minut: zatím bez hodnot"));
}

} // namespace
