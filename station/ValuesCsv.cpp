// SPDX-License-Identifier: MIT
#include "station/ValuesCsv.h"

#include <QDateTime>
#include <QStringList>
#include <array>
#include <cstdlib>

namespace station {

namespace {

// Turns a measured value into one line of CSV text and reads numbers out of a station's value
// texts. ValuesCsvRow asks ValueNumber whether the text is a number, then writes that same text
// through Plain, while Field quotes the free texts. The header and the row list their columns
// separately, so a change to one needs the same change in the other.
constexpr std::array<const char*, 8> kQuantities = {"",
                                                    "Temperature",
                                                    "Humidity",
                                                    "Dew point",
                                                    "CO2 concentration",
                                                    "Atmospheric pressure",
                                                    "Wind direction",
                                                    "Wind speed"};

QString Field(const QString& Text) {
    if (!Text.contains(u',') && !Text.contains(u'"') && !Text.contains(u'\n') &&
        !Text.contains(u'\r')) {
        return Text;
    }
    QString quoted = Text;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too:
    // a"b becomes "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// A value text that is a number, as CSV takes it: no blanks, a decimal point, no plus sign.
QString Plain(const QString& Text) {
    // Relies on ValueNumber having accepted the text, so there is at most one separator to
    // replace: " +4,50" becomes "4.50".
    QString t = Text.trimmed().replace(u',', u'.');
    if (t.startsWith(u'+')) {
        t.remove(0, 1);
    }
    return t;
}

} // namespace

QString QuantityName(std::uint8_t Typ) {
    return Typ < kQuantities.size() ? QString::fromLatin1(kQuantities[Typ]) : QString();
}

QByteArray ValuesCsvHeader() {
    return "time,serial,channel,quantity_code,quantity,value,unit,status\n";
}

QString IsoTimeWithOffset(std::int64_t TimeMs) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(TimeMs);
    const int offset = local.offsetFromUtc(); // seconds east of UTC
    // The sign is written apart from the hours, since an offset of -1800 seconds has hour 0 and
    // would lose it: it gives 30 minutes and "-00:30".
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("%1%2:%3")
               .arg(QChar(offset < 0 ? u'-' : u'+'))
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QByteArray ValuesCsvRow(std::int64_t TimeMs, const QString& Serial, const TCsvValue& Value) {
    const auto number = ValueNumber(Value.ValueText);
    const QString quantity =
        Value.Typ < kQuantities.size() ? QString::fromLatin1(kQuantities[Value.Typ]) : QString();
    // Channel is not checked here; the caller must keep it in 0..2 to get A to C.
    const QStringList fields = {
        IsoTimeWithOffset(TimeMs), Field(Serial), QString(QChar(u'A' + Value.Channel)),
        QString::number(Value.Typ), quantity,
        // The digits as the station sent them, with a decimal point: no rounding, no exponent.
        number ? Plain(Value.ValueText) : QString(), Field(Value.Unit.trimmed()),
        QString::number(Value.Status)};
    return (fields.join(u',') + u'\n').toUtf8();
}

std::optional<double> ValueNumber(const QString& Text) {
    const QString t = Text.trimmed();
    // Optional sign, digits, at most one decimal point or comma, at least one digit.
    int digits = 0;
    int separators = 0;
    QString plain;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // Compares with the ASCII digits, so digits of other scripts end in nullopt.
        if (c >= u'0' && c <= u'9') {
            ++digits;
            plain += c;
        } else if ((c == u'.' || c == u',') && separators == 0) {
            ++separators;
            plain += u'.';
        } else if ((c == u'-' || c == u'+') && i == 0) {
            plain += c;
        } else {
            return std::nullopt;
        }
    }
    // A lone sign or separator gets this far without a digit.
    if (digits == 0) {
        return std::nullopt;
    }
    bool ok = false;
    const double v = plain.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

int ValueDecimals(const QString& Text) {
    const QString t = Text.trimmed();
    qsizetype separator = t.indexOf(u'.');
    if (separator < 0) {
        separator = t.indexOf(u',');
    }
    // For "19.00" the separator is at 2 and the size 5, so 5 - 2 - 1 = 2.
    return separator < 0 ? 0 : static_cast<int>(t.size() - separator - 1);
}

} // namespace station
