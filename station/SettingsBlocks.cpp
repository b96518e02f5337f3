// SPDX-License-Identifier: MIT
#include "station/SettingsBlocks.h"

#include <cfenv>
#include <cmath>

#include "link/uD7toD10.h"

namespace station::settings {

namespace {

// Converts settings blocks between their bytes and what the controls hold: combo items, numbers
// and text. The Parse functions return nothing for a wrong length; otherwise they fill in what
// they can and add a short mark to Fragments for each value they reject. The Build functions
// append bytes in block order and add a mark for each field they refuse. A refused field adds no
// bytes and shifts those after it, so a payload is usable only when Fragments is empty.
constexpr int kBaudCodes = 12;    // 110 .. 230400
constexpr int kWordCodes = 6;     // 8N1 .. 8O2
constexpr int kMaxSensorCode = 7; // MPL3115A2
constexpr int kDavisCode = 6;     // wind sensor, channel C only
constexpr int kPressureCode = 7;  // item 6 on channels A and B
constexpr int kPressureItem = 6;
// Fills the places BuildSensorBlock has no control for: offsets 2 and 6, and also 3 and 4 on
// channels A and B.
constexpr std::uint8_t kConstantByte = 0x01;

// Unsigned, so that bytes from 0x80 up do not turn negative in the range checks and the shift. The
// index is not checked; callers test the length first.
std::uint8_t At(const std::string& S, std::size_t I) {
    return static_cast<std::uint8_t>(S[I]);
}

// Before brings the opening bracket and this adds the closing one: "2(" with 14 gives "2(14),".
QString Code(const char* Before, int Value) {
    return QString::fromLatin1(Before) + QString::number(Value) + QStringLiteral("),");
}

// Keeps the low eight bits, which the calibration relies on when it passes the whole number for
// its low byte.
void AddByte(std::string& Payload, int Value) {
    Payload += static_cast<char>(static_cast<std::uint8_t>(Value & 0xFF));
}

// A refused field makes the payload short by itself, so the length is reported only when no other
// mark explains it.
void CheckLength(TBuilt& Built, std::size_t Expected) {
    if (Built.Fragments.isEmpty() && Built.Payload.size() != Expected) {
        Built.Fragments = QStringLiteral("L(%1b)").arg(Built.Payload.size());
    }
}

} // namespace

int BlockOfPage(int PageIndex) {
    return PageIndex >= 0 && PageIndex <= 3 ? PageIndex : -1;
}

std::size_t BlockSize(int Id) {
    if (Id == 0) {
        return kCommBlockSize;
    }
    return Id >= 1 && Id <= 3 ? kSensorBlockSize : 0;
}

// The inverse of SensorCodeOfItem; the two must change together. On channels A and B codes 0 to 5
// are their own items, code 7 is item 6, and code 6 has no item. On channel C code 6 is item 1.
int SensorItemOfCode(int Id, int Code) {
    if (Id == 1 || Id == 2) {
        if (Code >= 0 && Code <= 5) {
            return Code;
        }
        return Code == kPressureCode ? kPressureItem : -1;
    }
    if (Id == 3) {
        if (Code == 0) {
            return 0;
        }
        return Code == kDavisCode ? 1 : -1;
    }
    return -1;
}

// A combo without a selection, item -1, comes out as -1 too, which BuildSensorBlock refuses.
int SensorCodeOfItem(int Id, int Item) {
    if (Id == 1 || Id == 2) {
        if (Item >= 0 && Item <= 5) {
            return Item;
        }
        return Item == kPressureItem ? kPressureCode : -1;
    }
    if (Id == 3) {
        if (Item == 0) {
            return 0;
        }
        return Item == 1 ? kDavisCode : -1;
    }
    return -1;
}

bool NameTextOk(const QString& S) {
    if (S.size() > static_cast<qsizetype>(kNameSize)) {
        return false;
    }
    // Codes up to 128 pass, 128 itself included.
    for (const QChar c : S) {
        if (c.unicode() > 128) {
            return false;
        }
    }
    return true;
}

// -1 can stand for failure because the callers here accept nothing below 0; a typed "-1" is
// refused the same way.
int ParseInt(const QString& Text) {
    bool ok = false;
    const int value = Text.toInt(&ok, 10);
    return ok ? value : -1;
}

std::optional<double> ParseDecimal(const QString& Text, const QLocale& Locale) {
    QLocale locale = Locale;
    // Set on a copy, so the caller's locale keeps its options. Under an English locale "1,234" now
    // fails instead of being read as 1234.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(Text, &ok);
    // Texts such as "inf" and "nan" can convert successfully, hence the separate test.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// With a point as the decimal sign, 905 gives "90.5" and 900 gives "90".
QString CalibrationText(std::uint16_t Tenths, const QLocale& Locale) {
    // Built from the integer so that no rounding of a double can show.
    QString text = QString::number(Tenths / 10);
    if (Tenths % 10 != 0) {
        text += Locale.decimalPoint() + QString::number(Tenths % 10);
    }
    return text;
}

// A bad byte does not end the parse. Numbers are kept as read even when out of range, while a code
// without a combo item leaves that item at its initial value. The bytes 1, 14, 0, 3, 10, 10 give
// the marks "2(14),4(3),".
std::optional<TCommRead> ParseCommBlock(const std::string& S) {
    if (S.size() != kCommBlockSize) {
        return std::nullopt;
    }
    TCommRead r;
    r.Address = At(S, 0);
    if (r.Address < 1 || r.Address > 250) {
        r.Fragments += QStringLiteral("1,");
    }
    const int baud = At(S, 1);
    if (baud >= kBaudCodes) {
        r.Fragments += Code("2(", baud);
    } else {
        r.BaudItem = baud;
    }
    const int word = At(S, 2);
    if (word >= kWordCodes) {
        r.Fragments += Code("3(", word);
    } else {
        r.WordItem = word;
    }
    const int protocol = At(S, 3);
    if (protocol != 1 && protocol != 2) {
        r.Fragments += Code("4(", protocol);
    } else {
        // The block counts protocols from 1, the combo from 0; BuildCommBlock adds the 1 back.
        r.ProtocolItem = protocol - 1;
    }
    r.Timeout = At(S, 4);
    if (r.Timeout == 0) {
        r.Fragments += QStringLiteral("5,");
    }
    r.Termination = At(S, 5);
    if (r.Termination < 4 || r.Termination > 100) {
        r.Fragments += QStringLiteral("6,");
    }
    return r;
}

std::optional<TSensorRead> ParseSensorBlock(int Id, const std::string& S) {
    if (Id < 1 || Id > 3 || S.size() != kSensorBlockSize) {
        return std::nullopt;
    }
    TSensorRead r;
    r.Channel = At(S, 0);
    if (r.Channel < 1 || r.Channel > 3) {
        r.Fragments += QStringLiteral("1,");
    }
    const int code = At(S, 1);
    // "!" marks a code above the highest known one, "?" a known code that this channel does not
    // offer: code 6 on channel A gives "2(?6),".
    if (code > kMaxSensorCode) {
        r.Fragments += Code("2(!", code);
    } else {
        r.TypeItem = SensorItemOfCode(Id, code);
        if (r.TypeItem < 0) {
            r.Fragments += Code("2(?", code);
        }
    }
    if (Id == 3) {
        // High byte first, in tenths of a degree: 0x0E and 0x10 make 3600, which is 360.0 degrees.
        r.Calibration = static_cast<std::uint16_t>(At(S, 3) << 8 | At(S, 4));
    }
    r.Speed = At(S, 5);
    std::string name = S.substr(7, kNameSize);
    // Drops the zero padding and any other control bytes at the end; trailing blanks stay, as 0x20
    // is not below the limit.
    while (!name.empty() && At(name, name.size() - 1) < 0x20) {
        name.pop_back();
    }
    r.Name = QString::fromStdU16String(wlink::Wi(name));
    return r;
}

// Goes on after a bad field, so that Fragments names all the refused fields at once.
TBuilt BuildCommBlock(const TCommControls& C) {
    TBuilt b;
    const int address = ParseInt(C.Address);
    if (address >= 1 && address <= 250) {
        AddByte(b.Payload, address);
    } else {
        b.Fragments += QStringLiteral("1,");
    }
    // A combo without a selection has no code to send; refused like a bad field.
    const int items[3] = {C.BaudItem, C.WordItem, C.ProtocolItem};
    const int counts[3] = {kBaudCodes, kWordCodes, 2};
    const char* fragments[3] = {"2,", "3,", "4,"};
    for (int i = 0; i < 3; ++i) {
        if (items[i] >= 0 && items[i] < counts[i]) {
            AddByte(b.Payload, i == 2 ? items[i] + 1 : items[i]);
        } else {
            b.Fragments += QString::fromLatin1(fragments[i]);
        }
    }
    const int timeout = ParseInt(C.Timeout);
    if (timeout >= 1 && timeout <= 255) {
        AddByte(b.Payload, timeout);
    } else {
        b.Fragments += QStringLiteral("5,");
    }
    const int termination = ParseInt(C.Termination);
    if (termination >= 4 && termination <= 100) {
        AddByte(b.Payload, termination);
    } else {
        b.Fragments += QStringLiteral("6,");
    }
    CheckLength(b, kCommBlockSize);
    return b;
}

TBuilt BuildSensorBlock(const TSensorControls& C, const QLocale& Locale) {
    TBuilt b;
    AddByte(b.Payload, C.Id);
    const int code = SensorCodeOfItem(C.Id, C.TypeItem);
    if (code >= 0) {
        AddByte(b.Payload, code);
    } else {
        b.Fragments += QStringLiteral("1,");
    }
    AddByte(b.Payload, kConstantByte);
    if (C.Id == 3) {
        int tenths = -1;
        if (const auto degrees = ParseDecimal(C.Calibration, Locale);
            degrees && *degrees >= 0.0 && *degrees <= 360.0) {
            // Nearest tenth; a half goes to the even neighbour (0.25 -> 2).
            const int mode = std::fegetround();
            // nearbyint follows the thread's current rounding mode, so the mode is set for this
            // one call and the earlier one is put back.
            std::fesetround(FE_TONEAREST);
            tenths = static_cast<int>(std::nearbyint(*degrees * 10.0));
            std::fesetround(mode);
        }
        if (tenths >= 0) {
            // The largest value, 3600, needs two bytes; the high one goes first, as
            // ParseSensorBlock reads it.
            AddByte(b.Payload, tenths >> 8);
            AddByte(b.Payload, tenths);
        } else {
            b.Fragments += QStringLiteral("2,");
        }
    } else {
        // Two filler bytes take the place of the calibration, so that the speed stays at offset 5
        // on every channel.
        AddByte(b.Payload, kConstantByte);
        AddByte(b.Payload, kConstantByte);
    }
    const int speed = ParseInt(C.Speed);
    if (speed >= 0 && speed <= 255) {
        AddByte(b.Payload, speed);
    } else {
        b.Fragments += QStringLiteral("rm,");
    }
    AddByte(b.Payload, kConstantByte);
    // A name that is too long is cut rather than refused, so NameTextOk can fail here only on a
    // character code.
    const QString name = C.Name.left(static_cast<qsizetype>(kNameSize));
    if (NameTextOk(name)) {
        std::string bytes = wlink::An(name.toStdU16String());
        if (bytes.size() < kNameSize) {
            // Zeros fill the name field to its fixed size; ParseSensorBlock strips them again.
            bytes.append(kNameSize - bytes.size(), '\0');
        }
        b.Payload += bytes;
    } else {
        b.Fragments += QStringLiteral("2,");
    }
    CheckLength(b, kSensorBlockSize);
    return b;
}

} // namespace station::settings
