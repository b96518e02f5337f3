// SPDX-License-Identifier: MIT
// Measured values as CSV rows: the columns, numbers as numbers, the time with its offset, and texts
// of the station that cannot break the row apart.

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "station/ValuesCsv.h"

namespace {

// The local time zone set through TZ for one test, and put back afterwards.
class TTimeZone {
public:
    explicit TTimeZone(const char* Tz) {
        if (qEnvironmentVariableIsSet("TZ")) {
            FOld = qgetenv("TZ");
        }
        qputenv("TZ", Tz);
        tzset();
    }
    ~TTimeZone() {
        if (FOld) {
            qputenv("TZ", *FOld);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    TTimeZone(const TTimeZone&) = delete;
    TTimeZone& operator=(const TTimeZone&) = delete;

private:
    std::optional<QByteArray> FOld;
};

TEST(ValuesCsv, RowsCarryNumbersAsNumbersAndKeepTheirColumns) {
    const TTimeZone zone("XST-02:30"); // a fixed zone east of UTC with a half-hour offset
    // 2026-12-16 10:00:05 UTC
    const std::int64_t t = 1797415205000LL;
    const struct {
        station::TCsvValue Value;
        QString Serial;
        const char* Row;
    } cases[] = {
        {{0, 1, 0x80, QString::fromUtf8("°C"), "     21.53"},
         "1234/567",
         "2026-12-16T12:30:05+02:30,1234/567,A,1,Temperature,21.53,°C,128\n"},
        // A decimal comma becomes a point; a plus sign goes.
        {{1, 5, 0x80, "hPa", "   +1013,2"},
         "1234/567",
         "2026-12-16T12:30:05+02:30,1234/567,B,5,Atmospheric pressure,1013.2,hPa,128\n"},
        {{2, 6, 0x81, QString::fromUtf8("°"), "    -0.5  "},
         "1/2",
         "2026-12-16T12:30:05+02:30,1/2,C,6,Wind direction,-0.5,°,129\n"},
        // Not a number, or not to be shown: the value stays empty, the row stays.
        {{0, 2, 0x80, "%", "    - ? - "},
         "1/2",
         "2026-12-16T12:30:05+02:30,1/2,A,2,Humidity,,%,128\n"},
        {{0, 2, 0x7F, "%", ""}, "1/2", "2026-12-16T12:30:05+02:30,1/2,A,2,Humidity,,%,127\n"},
        {{0, 3, 0x80, "C", "1.2.3"}, "1/2", "2026-12-16T12:30:05+02:30,1/2,A,3,Dew point,,C,128\n"},
        // Texts of the station cannot add a column or a row.
        {{0, 4, 0x80, "pp,m\"x", "400"},
         "",
         "2026-12-16T12:30:05+02:30,,A,4,CO2 concentration,400,\"pp,m\"\"x\",128\n"},
        {{2, 9, 0x80, "a\nb", "1"}, "", "2026-12-16T12:30:05+02:30,,C,9,,1,\"a\nb\",128\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        EXPECT_EQ(station::ValuesCsvRow(t, c.Serial, c.Value).toStdString(), std::string(c.Row));
    }
}

// The number of a value text, and the digits the station sent after its separator: what the
// trend chart shows its values with.
TEST(ValuesCsv, AValueTextGivesItsNumberAndItsDecimals) {
    const struct {
        const char* Text;
        std::optional<double> Number;
        int Decimals;
    } cases[] = {
        {"     19.00", 19.0, 2},         {"     20.21", 20.21, 2},  {"      -4,5", -4.5, 1},
        {"      1013", 1013.0, 0},       {"   +1013.2", 1013.2, 1}, {"    - X - ", std::nullopt, 0},
        {"          ", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(station::ValueNumber(c.Text), c.Number);
        if (c.Number) {
            EXPECT_EQ(station::ValueDecimals(c.Text), c.Decimals);
        }
    }
}

} // namespace
