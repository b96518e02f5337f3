// SPDX-License-Identifier: MIT
#include "station/SettingsFields.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>

#include "station/SettingsBlocks.h"

namespace station {

namespace {

// Baud rates by code (0..11) and communication words by code (0..5).
constexpr std::array<int, 12> kBaudRates = {110,  300,   600,   1200,  2400,   4800,
                                            9600, 19200, 38400, 57600, 115200, 230400};
const QStringList kWords = {"8N1", "8E1", "8O1", "8N2", "8E2", "8O2"};
const QStringList kProtocols = {"quelto", "modbus"}; // codes 1, 2
// Sensor-type names by code; code 6 is the wind sensor of channel C.
const QStringList kSensorTypes = {"none",   "sht15", "dallas", "sht3x",
                                  "tmp112", "co2",   "davis",  "mpl3115a2"};

constexpr int kMaxNorthTenths = 3600;

// The texts of the field checks, in the window's language. The command-line tool installs no
// translator: there they stay as written here. Field names ("comm.address") and values are the
// file's and stay as they are.
constexpr char kContext[] = "station::SettingsFields";
//: %1: a field as the file names it ("comm.address"), %2: the value given, %3 and %4: the range,
//: %5: the unit or nothing
constexpr const char* kNotWhole =
    QT_TRANSLATE_NOOP("station::SettingsFields", "%1: %2 is not a whole number from %3 to %4%5");
//: %1: a field as the file names it, %2: the value given, %3: the values allowed ("8N1, 8E1")
constexpr const char* kNotOneOf =
    QT_TRANSLATE_NOOP("station::SettingsFields", "%1: %2 is not one of %3");
//: %1: a field as the file names it ("comm.extra"), %2: the fields the block has
constexpr const char* kUnknownField =
    QT_TRANSLATE_NOOP("station::SettingsFields", "%1: unknown field (fields: %2)");
//: %1: a field as the file names it ("c.north"), %2: the value given
constexpr const char* kNotDegrees =
    QT_TRANSLATE_NOOP("station::SettingsFields", "%1: %2 is not a number of degrees from 0 to 360");
//: %1: a field as the file names it ("a.name"), %2: the value given
constexpr const char* kNotText =
    QT_TRANSLATE_NOOP("station::SettingsFields", "%1: %2 is not a text");
//: %1: a field as the file names it ("a.name"), %2: the value given, %3: the greatest length
constexpr const char* kNotName = QT_TRANSLATE_NOOP(
    "station::SettingsFields", "%1: %2 is not a name of at most %3 characters of code 32 to 126");
//: %1: a field as the file names it ("comm.address"): the file lacks it
constexpr const char* kMissing = QT_TRANSLATE_NOOP("station::SettingsFields", "%1: missing");
//: %1: a settings block as the file names it ("comm"), %2: short codes of the fields the
//: program's own checks refused ("1,6,")
constexpr const char* kRefused =
    QT_TRANSLATE_NOOP("station::SettingsFields", "%1: refused by the field tests: %2");
//: After a field's name ("comm.timeout: "): what a read block holds; %1: the value, %2 and %3:
//: the range
constexpr const char* kHoldsOutOfRange =
    QT_TRANSLATE_NOOP("station::SettingsFields", "the station holds %1, out of range %2 to %3");
//: After a field's name ("comm.word: "): the block holds a code that names no value; %1: the code
constexpr const char* kHoldsNoCode =
    QT_TRANSLATE_NOOP("station::SettingsFields", "the station holds code %1, which is none");
//: After "a.type: ": the block holds a code that is no sensor of the channel; %1: the code
constexpr const char* kHoldsNoSensor = QT_TRANSLATE_NOOP(
    "station::SettingsFields", "the station holds code %1, no sensor of this channel");
//: After "c.north: ": the north calibration the block holds; %1: degrees
constexpr const char* kHoldsBeyond360 =
    QT_TRANSLATE_NOOP("station::SettingsFields", "the station holds %1, beyond 360 degrees");

QString Tr(const char* Text) {
    return QCoreApplication::translate(kContext, Text);
}

QString Path(int Id, const QString& Key) {
    return BlockKey(Id) + QLatin1Char('.') + Key;
}

// A whole number from a JSON number or a decimal text (the editor's integer parse).
std::optional<int> WholeNumber(const QJsonValue& V) {
    if (V.isDouble()) {
        const double d = V.toDouble();
        if (std::floor(d) != d || std::fabs(d) > 1e9) {
            return std::nullopt;
        }
        return static_cast<int>(d);
    }
    if (V.isString()) {
        const int n = settings::ParseInt(V.toString());
        if (n == -1 && V.toString().trimmed() != QLatin1String("-1")) {
            return std::nullopt;
        }
        return n;
    }
    return std::nullopt;
}

QString Given(const QJsonValue& V) {
    return V.isString() ? QLatin1Char('"') + V.toString() + QLatin1Char('"') : ShowValue(V);
}

std::optional<QJsonValue> IntInRange(int Id, const QString& Key, const QJsonValue& V, int Low,
                                     int High, const QString& Unit, QString& Error) {
    const auto n = WholeNumber(V);
    if (!n || *n < Low || *n > High) {
        // One arg() for all: a given text holding "%1" must not be substituted into.
        Error = Tr(kNotWhole).arg(Path(Id, Key), Given(V), QString::number(Low),
                                  QString::number(High), Unit);
        return std::nullopt;
    }
    return QJsonValue(*n);
}

std::optional<QJsonValue> OneOf(int Id, const QString& Key, const QJsonValue& V,
                                const QStringList& Choices, QString& Error) {
    if (V.isString()) {
        for (const QString& c : Choices) {
            if (V.toString().trimmed().compare(c, Qt::CaseInsensitive) == 0) {
                return QJsonValue(c);
            }
        }
    }
    Error = Tr(kNotOneOf).arg(Path(Id, Key), Given(V), Choices.join(QStringLiteral(", ")));
    return std::nullopt;
}

// Sensor types valid on the channel of block Id.
QStringList TypesOf(int Id) {
    QStringList names;
    for (int code = 0; code < kSensorTypes.size(); ++code) {
        if (settings::SensorItemOfCode(Id, code) >= 0) {
            names << kSensorTypes[code];
        }
    }
    return names;
}

int CodeOfType(const QString& Name) {
    return static_cast<int>(kSensorTypes.indexOf(Name));
}

// North in tenths of a degree, rounded as the editor rounds (half to even).
int NorthTenths(double Degrees) {
    return static_cast<int>(std::nearbyint(Degrees * 10.0));
}

} // namespace

const QStringList& BlockKeys() {
    static const QStringList keys = {"comm", "a", "b", "c"};
    return keys;
}

QString BlockKey(int Id) {
    return Id >= 0 && Id <= 3 ? BlockKeys()[Id] : QString();
}

QStringList BlockKeysOf(const std::vector<int>& Ids) {
    QStringList keys;
    for (const int id : Ids) {
        keys << BlockKey(id);
    }
    return keys;
}

int BlockOfKey(const QString& Key) {
    const QString k = Key.trimmed().toLower();
    const qsizetype at = BlockKeys().indexOf(k);
    if (at >= 0) {
        return static_cast<int>(at);
    }
    if (k.size() == 1 && k[0] >= QLatin1Char('0') && k[0] <= QLatin1Char('3')) {
        return k[0].unicode() - '0';
    }
    return -1;
}

QString BlockTitle(int Id) {
    static const QStringList titles = {"Communication", "Sensor A", "Sensor B", "Sensor C"};
    return Id >= 0 && Id <= 3 ? titles[Id] : QString();
}

const QStringList& FieldKeys(int Id) {
    static const QStringList comm = {"address",  "baudrate", "word",
                                     "protocol", "timeout",  "termination"};
    static const QStringList ab = {"type", "speed", "name"};
    static const QStringList c = {"type", "north", "speed", "name"};
    return Id == 0 ? comm : Id == 3 ? c : ab;
}

QString SensorTypeName(int Code) {
    return Code >= 0 && Code < kSensorTypes.size() ? kSensorTypes[Code] : QString();
}

std::optional<QJsonValue> CheckField(int Id, const QString& Key, const QJsonValue& Value,
                                     QString& Error) {
    if (Id < 0 || Id > 3 || !FieldKeys(Id).contains(Key)) {
        Error = Tr(kUnknownField).arg(Path(Id, Key), FieldKeys(Id).join(QStringLiteral(", ")));
        return std::nullopt;
    }
    if (Id == 0) {
        if (Key == QLatin1String("address")) {
            return IntInRange(Id, Key, Value, 1, 250, {}, Error);
        }
        if (Key == QLatin1String("baudrate")) {
            const auto n = WholeNumber(Value);
            for (const int rate : kBaudRates) {
                if (n && *n == rate) {
                    return QJsonValue(rate);
                }
            }
            QStringList rates;
            for (const int rate : kBaudRates) {
                rates << QString::number(rate);
            }
            Error =
                Tr(kNotOneOf).arg(Path(Id, Key), Given(Value), rates.join(QStringLiteral(", ")));
            return std::nullopt;
        }
        if (Key == QLatin1String("word")) {
            return OneOf(Id, Key, Value, kWords, Error);
        }
        if (Key == QLatin1String("protocol")) {
            return OneOf(Id, Key, Value, kProtocols, Error);
        }
        if (Key == QLatin1String("timeout")) {
            return IntInRange(Id, Key, Value, 1, 255, QStringLiteral(" (x 10 ms)"), Error);
        }
        return IntInRange(Id, Key, Value, 4, 100, {}, Error); // termination
    }
    if (Key == QLatin1String("type")) {
        return OneOf(Id, Key, Value, TypesOf(Id), Error);
    }
    if (Key == QLatin1String("speed")) {
        return IntInRange(Id, Key, Value, 0, 255, {}, Error);
    }
    if (Key == QLatin1String("north")) {
        std::optional<double> degrees;
        if (Value.isDouble()) {
            degrees = Value.toDouble();
        } else if (Value.isString()) {
            degrees = settings::ParseDecimal(Value.toString().trimmed(), QLocale::c());
        }
        if (!degrees || *degrees < 0.0 || *degrees > 360.0) {
            Error = Tr(kNotDegrees).arg(Path(Id, Key), Given(Value));
            return std::nullopt;
        }
        return QJsonValue(NorthTenths(*degrees) / 10.0);
    }
    // name
    if (!Value.isString()) {
        Error = Tr(kNotText).arg(Path(Id, Key), Given(Value));
        return std::nullopt;
    }
    // The editor's test, and besides it printable ASCII only: a control character would be sent
    // as it is (and trailing ones are lost on the way back), and code 127 and 128 have no byte
    // of their own in the station's code pages; none of them would read back as written.
    const QString name = Value.toString();
    const bool printable = std::all_of(name.begin(), name.end(), [](QChar C) {
        return C.unicode() >= 0x20 && C.unicode() <= 0x7E;
    });
    if (!settings::NameTextOk(name) || !printable) {
        Error = Tr(kNotName).arg(Path(Id, Key), Given(Value), QString::number(settings::kNameSize));
        return std::nullopt;
    }
    return QJsonValue(name);
}

std::optional<QJsonObject> BlockToJson(int Id, const std::string& Payload, QStringList* Problems) {
    const auto problem = [&](const QString& Key, const QString& Text) {
        if (Problems != nullptr) {
            *Problems << Path(Id, Key) + QStringLiteral(": ") + Text;
        }
    };
    QJsonObject o;
    if (Id == 0) {
        const auto r = settings::ParseCommBlock(Payload);
        if (!r) {
            return std::nullopt;
        }
        const auto at = [&](std::size_t I) { return static_cast<std::uint8_t>(Payload[I]); };
        const auto ranged = [&](const QString& Key, int V, int Low, int High) {
            if (V >= Low && V <= High) {
                o[Key] = V;
            } else {
                o[Key] = QJsonValue::Null;
                problem(Key, Tr(kHoldsOutOfRange).arg(V).arg(Low).arg(High));
            }
        };
        ranged(QStringLiteral("address"), r->Address, 1, 250);
        const auto coded = [&](const QString& Key, int Item, int Code, const QJsonValue& Shown) {
            if (Item >= 0) {
                o[Key] = Shown;
            } else {
                o[Key] = QJsonValue::Null;
                problem(Key, Tr(kHoldsNoCode).arg(Code));
            }
        };
        coded(QStringLiteral("baudrate"), r->BaudItem, at(1),
              r->BaudItem >= 0 ? QJsonValue(kBaudRates[static_cast<std::size_t>(r->BaudItem)])
                               : QJsonValue());
        coded(QStringLiteral("word"), r->WordItem, at(2),
              r->WordItem >= 0 ? QJsonValue(kWords[r->WordItem]) : QJsonValue());
        coded(QStringLiteral("protocol"), r->ProtocolItem, at(3),
              r->ProtocolItem >= 0 ? QJsonValue(kProtocols[r->ProtocolItem]) : QJsonValue());
        ranged(QStringLiteral("timeout"), r->Timeout, 1, 255);
        ranged(QStringLiteral("termination"), r->Termination, 4, 100);
    } else {
        const auto r = settings::ParseSensorBlock(Id, Payload);
        if (!r) {
            return std::nullopt;
        }
        const int code = static_cast<std::uint8_t>(Payload[1]);
        if (r->TypeItem >= 0) {
            o[QStringLiteral("type")] = SensorTypeName(code);
        } else {
            o[QStringLiteral("type")] = QJsonValue::Null;
            problem(QStringLiteral("type"), Tr(kHoldsNoSensor).arg(code));
        }
        if (Id == 3) {
            o[QStringLiteral("north")] = r->Calibration / 10.0;
            if (r->Calibration > kMaxNorthTenths) {
                problem(QStringLiteral("north"), Tr(kHoldsBeyond360).arg(r->Calibration / 10.0));
            }
        }
        o[QStringLiteral("speed")] = r->Speed;
        o[QStringLiteral("name")] = r->Name;
    }
    o[QStringLiteral("raw")] = HexText(Payload);
    return o;
}

std::optional<std::string> BlockFromJson(int Id, const QJsonObject& Fields, QStringList& Errors) {
    const qsizetype before = Errors.size();
    QJsonObject v;
    for (auto it = Fields.begin(); it != Fields.end(); ++it) {
        if (it.key() != QLatin1String("raw") && !FieldKeys(Id).contains(it.key())) {
            QString error;
            CheckField(Id, it.key(), it.value(), error);
            Errors << error;
        }
    }
    for (const QString& key : FieldKeys(Id)) {
        if (!Fields.contains(key)) {
            Errors << Tr(kMissing).arg(Path(Id, key));
            continue;
        }
        QString error;
        if (const auto checked = CheckField(Id, key, Fields[key], error)) {
            v[key] = *checked;
        } else {
            Errors << error;
        }
    }
    if (Errors.size() != before) {
        return std::nullopt;
    }
    settings::TBuilt built;
    if (Id == 0) {
        settings::TCommControls c;
        c.Address = QString::number(v[QStringLiteral("address")].toInt());
        for (std::size_t i = 0; i < kBaudRates.size(); ++i) {
            if (kBaudRates[i] == v[QStringLiteral("baudrate")].toInt()) {
                c.BaudItem = static_cast<int>(i);
            }
        }
        c.WordItem = static_cast<int>(kWords.indexOf(v[QStringLiteral("word")].toString()));
        c.ProtocolItem =
            static_cast<int>(kProtocols.indexOf(v[QStringLiteral("protocol")].toString()));
        c.Timeout = QString::number(v[QStringLiteral("timeout")].toInt());
        c.Termination = QString::number(v[QStringLiteral("termination")].toInt());
        built = settings::BuildCommBlock(c);
    } else {
        settings::TSensorControls c;
        c.Id = Id;
        c.TypeItem =
            settings::SensorItemOfCode(Id, CodeOfType(v[QStringLiteral("type")].toString()));
        if (Id == 3) {
            c.Calibration = settings::CalibrationText(
                static_cast<std::uint16_t>(NorthTenths(v[QStringLiteral("north")].toDouble())),
                QLocale::c());
        }
        c.Speed = QString::number(v[QStringLiteral("speed")].toInt());
        c.Name = v[QStringLiteral("name")].toString();
        built = settings::BuildSensorBlock(c, QLocale::c());
    }
    if (!built.Fragments.isEmpty()) {
        // The window's own tests refused what the field checks let through.
        Errors << Tr(kRefused).arg(BlockKey(Id), built.Fragments);
        return std::nullopt;
    }
    return built.Payload;
}

std::vector<TFieldDiff> DiffBlock(int Id, const QJsonObject& Station, const QJsonObject& Wanted) {
    std::vector<TFieldDiff> diffs;
    for (const QString& key : FieldKeys(Id)) {
        if (Station[key] != Wanted[key]) {
            diffs.push_back({Id, key, Station[key], Wanted[key]});
        }
    }
    return diffs;
}

QString ShowValue(const QJsonValue& Value) {
    switch (Value.type()) {
    case QJsonValue::Double:
        return QString::number(Value.toDouble());
    case QJsonValue::String:
        return QLatin1Char('"') + Value.toString() + QLatin1Char('"');
    case QJsonValue::Bool:
        return Value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QStringLiteral("-");
    }
}

QString HexText(const std::string& Bytes) {
    QStringList parts;
    for (const char c : Bytes) {
        parts << QStringLiteral("%1").arg(static_cast<std::uint8_t>(c), 2, 16, QLatin1Char('0'));
    }
    return parts.join(QLatin1Char(' ')).toUpper();
}

} // namespace station
