// SPDX-License-Identifier: MIT
#pragma once
// Measured values as CSV rows, the same for the window's recording and the command-line tool:
//
//   time,serial,channel,quantity_code,quantity,value,unit,status
//   2026-12-16T10:00:05+01:00,1234/567,A,1,Temperature,21.37,°C,128
//
// time is ISO 8601 with the local offset, channel A to C, quantity the English name, value a plain
// decimal number (empty when the station marks the text as not to be shown or it is no number),
// status the station's status byte in decimal (128 is a good value). UTF-8; fields with a comma,
// quote or line break are quoted (RFC 4180), so a text from the station cannot add a column or a
// row. Every row ends with a line break.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace station {

struct TCsvValue {
    int Channel = 0;         // 0..2: A, B, C
    std::uint8_t Typ = 0;    // quantity 1..7
    std::uint8_t Status = 0; // as the station sent it
    QString Unit;            // without leading blanks
    QString ValueText;       // the station's text; empty when it is not to be shown
};

// The English name of a quantity 1..7 ("Temperature" .. "Wind speed"); empty for other codes.
QString QuantityName(std::uint8_t Typ);

QByteArray ValuesCsvHeader();
QByteArray ValuesCsvRow(std::int64_t TimeMs, const QString& Serial, const TCsvValue& Value);

// The local time of TimeMs (milliseconds since the epoch) as 2026-12-16T10:00:05+01:00.
QString IsoTimeWithOffset(std::int64_t TimeMs);

// The number in a value text as the station formats it ("  23.45", "-4,5"); nullopt for blanks,
// placeholders and anything else that is no plain decimal number.
std::optional<double> ValueNumber(const QString& Text);
// How many digits the station sent after the decimal point or comma of such a number ("  19.00"
// has 2, "1013" none): the precision to show it with.
int ValueDecimals(const QString& Text);

} // namespace station
