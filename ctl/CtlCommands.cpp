// SPDX-License-Identifier: MIT
// The subcommands that talk to the station: identity, settings, values, detection and north
// calibration. Backup and restore are in CtlBackup.cpp, doctor in CtlDoctor.cpp.

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "ctl/CtlSession.h"
#include "link/Clock.h"
#include "station/ChannelPoll.h"
#include "station/MeasuredValues.h"
#include "station/SettingsFields.h"
#include "station/StationJobs.h"
#include "station/ValuesCsv.h"

namespace ctl {

// The tool is a front end of the station layer: its names are used here as the tool's own.
using namespace station;

namespace {

// Text padded to Width characters (negative: left-aligned), as a column of a table. Columns go
// into one arg() call together: a device text holding "%1" must not be substituted into.
QString Column(const QString& Text, int Width) {
    // arg() pads but never cuts: a text longer than Width keeps its full length and pushes the
    // columns after it to the right. A caller that needs straight columns measures its texts
    // first, as CmdList does.
    return QStringLiteral("%1").arg(Text, Width);
}

using namespace std::chrono_literals;

// "  key          value" lines of a block for people.
void ShowBlock(const TOutput& Out, int Id, const QJsonObject& Block) {
    Out.Line(QStringLiteral("%1 (%2)").arg(BlockTitle(Id), BlockKey(Id)));
    for (const QString& key : FieldKeys(Id)) {
        // The value goes in with the last arg() call, so a "%1" inside a text from the station is
        // printed as it stands.
        Out.Line(QStringLiteral("  %1 %2").arg(key, -12).arg(ShowValue(Block[key])));
    }
}

void ShowProblems(const TOutput& Out, const QStringList& Problems) {
    for (const QString& p : Problems) {
        Out.Error(p);
    }
}

// Fields the station holds that the write cannot send back: named, and nothing written.
int RefuseStationFields(const TOutput& Out, const QStringList& Errors) {
    for (const QString& e : Errors) {
        Out.Error(e + QStringLiteral(" (as the station holds it)"));
    }
    // The fields the user asked for have passed CheckField before this point, so what fails here
    // is laid to the block as read. The exit code is therefore kExitInvalid, not the kExitStation
    // of a failed exchange.
    Out.Error(QStringLiteral("nothing was written"));
    return kExitInvalid;
}

// The caller names the two value keys. CmdWrite passes "before" and "after", so a wanted value is
// reported there as the one now in the station.
QJsonArray DiffArray(const std::vector<TFieldDiff>& Diffs, const char* StationKey,
                     const char* WantedKey) {
    QJsonArray array;
    for (const TFieldDiff& d : Diffs) {
        array.append(QJsonObject{{"block", BlockKey(d.Block)},
                                 {"field", d.Field},
                                 {StationKey, d.Station},
                                 {WantedKey, d.Wanted}});
    }
    return array;
}

} // namespace

// True means only that the block was read and had a length that could be decoded. Fields that make
// no sense are reported through Problems, so a caller that cares must look at that list as well.
bool ReadJsonBlock(TSession& S, const TOutput& Out, int Id, QJsonObject& Block,
                   QStringList& Problems) {
    std::string payload;
    if (!S.ReadBlock(Id, payload)) {
        return false;
    }
    return JsonBlock(Out, Id, payload, Block, Problems);
}

// Kept apart from the reading so that RunJob can decode the payload its job has already read back,
// without a second exchange. Block is left untouched when the payload cannot be decoded.
bool JsonBlock(const TOutput& Out, int Id, const std::string& Payload, QJsonObject& Block,
               QStringList& Problems) {
    const auto block = BlockToJson(Id, Payload, &Problems);
    if (!block) {
        // Block 0 is the short one with 6 bytes; blocks 1 to 3 have 23 bytes each.
        Out.Error(QStringLiteral("block %1: the station sent %2 bytes, not %3")
                      .arg(BlockKey(Id))
                      .arg(Payload.size())
                      .arg(Id == 0 ? 6 : 23));
        return false;
    }
    Block = *block;
    return true;
}

// Lists every HID device of the session, not just stations. One pass fills both the JSON array and
// the table rows; the table needs a second pass because its column widths are known only after the
// last device.
int CmdList(TSession& S, const TOutput& Out) {
    struct TRow {
        bool Station;
        QString Path, Ids, Serial, Names;
    };
    std::vector<TRow> rows;
    QJsonArray devices;
    for (const platform::TJvHidDevice* d : S.Devices()) {
        // JSON carries the two ids as plain numbers, the table as four upper-case hex digits each:
        // vendor 255 with product 16 is printed as 00FF:0010.
        const platform::THidAttributes ids = d->Attributes();
        const bool station = IsStation(*d);
        // JSON gets the device strings unchanged, while the table rows below hold them in the form
        // Visible() gives.
        devices.append(QJsonObject{{"path", QString::fromStdString(d->DevicePath())},
                                   {"vendor_id", ids.VendorID},
                                   {"product_id", ids.ProductID},
                                   {"vendor", QString::fromStdWString(d->VendorName())},
                                   {"product", QString::fromStdWString(d->ProductName())},
                                   {"serial", QString::fromStdWString(d->SerialNumber())},
                                   {"station", station}});
        // As the terminal will show them (control characters escaped), so that they can be
        // measured.
        rows.push_back({station, Visible(QString::fromStdString(d->DevicePath())),
                        QStringLiteral("%1:%2")
                            .arg(ids.VendorID, 4, 16, QLatin1Char('0'))
                            .arg(ids.ProductID, 4, 16, QLatin1Char('0'))
                            .toUpper(),
                        Visible(QString::fromStdWString(d->SerialNumber())),
                        Visible(QString::fromStdWString(d->VendorName())) + QStringLiteral(" / ") +
                            Visible(QString::fromStdWString(d->ProductName()))});
    }
    if (Out.Json()) {
        Out.Object({{"devices", devices}});
        return kExitOk;
    }
    // The path and serial columns are as wide as their longest entry (a Windows device path runs
    // to a hundred characters and more), so that the columns after them line up.
    qsizetype pathWidth = 16;
    // The starting widths are lower limits, which keep the header in shape when the list is empty
    // or the entries are short.
    qsizetype serialWidth = 12;
    for (const TRow& r : rows) {
        pathWidth = std::max(pathWidth, r.Path.size());
        serialWidth = std::max(serialWidth, r.Serial.size());
    }
    // Negative, because Column() aligns to the left for a negative width: a longest path of 40
    // characters gives -40.
    const int pw = -static_cast<int>(pathWidth);
    const int sw = -static_cast<int>(serialWidth);
    // The two leading blanks stand above the station mark and the blank after it in each row.
    Out.Line(QStringLiteral("  %1 %2 %3 %4")
                 .arg(Column(QStringLiteral("PATH"), pw), Column(QStringLiteral("VID:PID"), -10),
                      Column(QStringLiteral("SERIAL"), sw), QStringLiteral("VENDOR / PRODUCT")));
    for (const TRow& r : rows) {
        Out.Line(QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(r.Station ? QStringLiteral("*") : QStringLiteral(" "), Column(r.Path, pw),
                          Column(r.Ids, -10), Column(r.Serial, sw), r.Names));
    }
    return kExitOk;
}

int CmdInfo(TSession& S, const TOutput& Out) {
    QString info;
    if (!S.ReadInfo(info)) {
        return kExitStation;
    }
    if (Out.Json()) {
        Out.Object({{"info", info}});
    } else {
        Out.Line(info);
    }
    return kExitOk;
}

int CmdSerial(TSession& S, const TOutput& Out) {
    QString serial;
    std::string raw;
    if (!S.ReadSerial(serial, raw)) {
        return kExitStation;
    }
    if (Out.Json()) {
        Out.Object({{"serial", serial}, {"raw", HexText(raw)}});
    } else {
        Out.Line(serial);
    }
    // The text is printed even when the raw answer is not 8 bytes long, so the user sees what
    // came; only the exit code tells a script that it is not a proper serial number.
    return raw.size() == 8 ? kExitOk : kExitStation;
}

int CmdRead(TSession& S, const TOptions& O, const TOutput& Out) {
    // Without an argument, or with "all", the four blocks are read in this order; a block name
    // replaces the list with that single block.
    std::vector<int> ids = {0, 1, 2, 3};
    if (!O.Positional.empty() && O.Positional[0] != "all") {
        ids = {BlockOfKey(QString::fromStdString(O.Positional[0]))};
    }
    QJsonObject blocks;
    QStringList problems;
    for (const int id : ids) {
        QJsonObject block;
        if (!ReadJsonBlock(S, Out, id, block, problems)) {
            // The first block that fails ends the command. In text form the blocks before it have
            // been shown by then; in JSON nothing has been printed, as the object is written only
            // after the loop.
            return kExitStation;
        }
        blocks[BlockKey(id)] = block;
        if (!Out.Json()) {
            ShowBlock(Out, id, block);
        }
    }
    if (Out.Json()) {
        Out.Object({{"blocks", blocks}, {"problems", QJsonArray::fromStringList(problems)}});
    }
    // Problems do not hold back the values: the blocks are shown first, then the messages, and the
    // exit code reports that something in them was wrong.
    ShowProblems(Out, problems);
    return problems.isEmpty() ? kExitOk : kExitStation;
}

namespace {

constexpr int kChannels = 3;

QString ChannelLetter(int Channel) { // 0..2
    // Channel counts from 0 here, so 2 gives "C". The poll result counts from 1, which is why
    // Poll() subtracts 1 before it calls this.
    return QString(QChar(QLatin1Char('A').unicode() + Channel));
}

// One poll of the three channels, when every channel answered.
struct TPolled {
    std::int64_t TimeMs = 0; // when the poll began
    std::array<TChannelValues, kChannels> Channels;
};

// Polls the three channels; nullopt after a failed exchange or a short reply (message written).
std::optional<TPolled> Poll(TSession& S, const TOutput& Out) {
    TPolled polled;
    // Taken before the first request, so that all CSV rows of one poll carry the same time however
    // long the channels take.
    polled.TimeMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                        wlink::ProgramClock().Now().time_since_epoch())
                        .count();
    TPollHooks hooks;
    // The hook gives the session its BeforeCommand() call ahead of each channel's request, since
    // PollChannels works on the station directly and not through the session's own read methods.
    hooks.BeforeChannel = [&S](int) { S.BeforeCommand(); };
    const TPollResult poll = PollChannels(S.Station(), hooks);
    // One bad channel discards the whole poll. The callers therefore get either all three channels
    // or nothing, and never have to deal with a channel left at its defaults.
    for (const TChannelPoll& c : poll.Channels) {
        const int channel = c.Channel - 1;
        switch (c.Outcome) {
        case TChannelOutcome::Values:
            polled.Channels[static_cast<std::size_t>(channel)] = c.Values;
            break;
        case TChannelOutcome::NoAnswer:
        case TChannelOutcome::Refused:
            // Called for the message it writes; its result is not needed, because the outcome
            // already says that there are no values.
            S.Answered(
                c.Reply,
                QStringLiteral("the values request of channel %1").arg(ChannelLetter(channel)));
            return std::nullopt;
        case TChannelOutcome::BadValues:
            // Here the station did answer, but with a payload of the wrong length, so the message
            // names both lengths.
            Out.Error(QStringLiteral("channel %1: the station sent %2 bytes of values, not %3")
                          .arg(ChannelLetter(channel))
                          .arg(c.Reply.Payload.size())
                          .arg(kMeasureSize));
            return std::nullopt;
        }
    }
    return polled;
}

// The poll as an object with "time" and "channels".
QJsonObject PollObject(const TPolled& Polled) {
    // Serves both the JSON output and ShowPoll(), so the two forms are built from the same data.
    QJsonArray channels;
    for (int channel = 0; channel < kChannels; ++channel) {
        QJsonArray values;
        for (const TMeasuredValue& v : Polled.Channels[static_cast<std::size_t>(channel)]) {
            if (v.Typ == 0) {
                continue; // no value in this slot
            }
            // "shown" tests one bit of the status, while "ok" needs the whole status to equal
            // kStatusGood, so a value can be shown and still not be ok. The value text is included
            // even when "shown" is false; the reader of the JSON has to heed the flag.
            values.append(QJsonObject{{"quantity", QuantityName(v.Typ)},
                                      {"typ", v.Typ},
                                      {"status", v.Status},
                                      {"shown", (v.Status & kStatusShowText) != 0},
                                      {"ok", v.Status == kStatusGood},
                                      {"value", v.Value.trimmed()},
                                      {"unit", v.Unit.trimmed()}});
        }
        channels.append(QJsonObject{{"channel", ChannelLetter(channel)}, {"values", values}});
    }
    // The time comes from ClockTime() at this point, not from Polled.TimeMs, which is used for the
    // CSV rows.
    return QJsonObject{{"time", ClockTime(true)}, {"channels", channels}};
}

// The poll as CSV rows, one per measured value, as the window records them.
void ShowPollCsv(const TOutput& Out, const TPolled& Polled, const QString& Serial) {
    for (int channel = 0; channel < kChannels; ++channel) {
        for (const TMeasuredValue& v : Polled.Channels[static_cast<std::size_t>(channel)]) {
            if (v.Typ == 0) {
                continue;
            }
            // A value whose show bit is not set still gets its row, with type, status and unit,
            // but with an empty text in place of the value.
            const TCsvValue value{channel, v.Typ, v.Status, v.Unit,
                                  (v.Status & kStatusShowText) != 0 ? v.Value : QString()};
            // chopped(1) drops the last character of the row, as Line() writes whole lines by
            // itself.
            Out.Line(QString::fromUtf8(ValuesCsvRow(Polled.TimeMs, Serial, value)).chopped(1));
        }
    }
}

void ShowPoll(const TOutput& Out, const QJsonObject& Poll) {
    Out.Line(Poll["time"].toString());
    for (const QJsonValue& c : Poll["channels"].toArray()) {
        for (const QJsonValue& v : c["values"].toArray()) {
            // Without the show bit the text from the station is replaced by a fixed mark, so that
            // nobody reads it as a measurement.
            const QString value =
                v["shown"].toBool() ? v["value"].toString() : QStringLiteral("- X -");
            // The status is added only for a value that is not ok, as two hex digits or more:
            // status 5 appears as "(status 0x05)".
            Out.Line(QStringLiteral("  %1  %2 %3 %4%5")
                         .arg(c["channel"].toString(), Column(v["quantity"].toString(), -22),
                              Column(value, 10), v["unit"].toString(),
                              v["ok"].toBool()
                                  ? QString()
                                  : QStringLiteral("  (status 0x%1)")
                                        .arg(v["status"].toInt(), 2, 16, QLatin1Char('0'))));
        }
    }
}

} // namespace

int CmdValues(TSession& S, const TOptions& O, const TOutput& Out) {
    const bool watch = O.Has("watch");
    const bool csv = O.Has("csv");
    // A negative count means no limit. Plain "values" polls once; --watch alone runs on until the
    // output is lost, and --watch with --count ends after that many polls.
    long count = watch ? -1 : 1;
    long intervalMs = 5000;
    if (const auto v = O.Value("count")) {
        bool ok = false;
        count = QString::fromStdString(*v).toLong(&ok);
        if (!ok || count < 1) {
            Out.Error(QStringLiteral("--count: %1 is not a whole number from 1 up")
                          .arg(QString::fromStdString(*v)));
            return kExitUsage;
        }
    }
    if (const auto v = O.Value("interval")) {
        bool ok = false;
        const double seconds = QString::fromStdString(*v).toDouble(&ok);
        // NaN fails every comparison: it is ruled out by name, as is infinity.
        if (!ok || !std::isfinite(seconds) || seconds < 0.5 || seconds > 86400) {
            Out.Error(QStringLiteral("--interval: %1 is not a number of seconds from 0.5 to 86400")
                          .arg(QString::fromStdString(*v)));
            return kExitUsage;
        }
        // The range checked above keeps this within a 32-bit long: 0.5 becomes 500 and 86400
        // becomes 86400000.
        intervalMs = static_cast<long>(seconds * 1000);
    }
    // Both options are parsed before this check, so a malformed number is reported as such even
    // when --watch is missing.
    if (!watch && (O.Value("count") || O.Value("interval"))) {
        Out.Error(QStringLiteral("--count and --interval go with --watch"));
        return kExitUsage;
    }
    if (csv && Out.Json()) {
        Out.Error(QStringLiteral("--csv and --json exclude each other"));
        return kExitUsage;
    }
    // Opened only after all option checks, so that a usage error is reported whether or not a
    // station is there.
    const int opened = S.Open();
    if (opened != kExitOk) {
        return opened;
    }
    // CSV rows name the station; its serial number is read once.
    QString serial;
    if (csv) {
        std::string raw;
        if (!S.ReadSerial(serial, raw)) {
            return kExitStation;
        }
        // The text from ReadSerial() is replaced by what SerialText() makes of the raw bytes. A
        // serial number it cannot use leaves the field empty and does not stop the recording.
        serial = SerialText(raw).value_or(QString()); // empty: no serial number to carry
        Out.Line(QString::fromUtf8(ValuesCsvHeader()).chopped(1));
    }
    int result = kExitOk;
    // Failed polls count too: with --count 3 there are three attempts, n = 0 to 2, whatever their
    // results.
    for (long n = 0; count < 0 || n < count; ++n) {
        const auto started = wlink::ProgramClock().Now();
        const auto poll = Poll(S, Out);
        if (!poll) {
            // Later successes do not reset this, so a watch with a single failed poll still ends
            // with kExitStation. Without --watch the failure ends the command at once.
            result = kExitStation;
            if (!watch) {
                break;
            }
            if (Out.Json()) {
                // Keeps a failed poll visible in the JSON output as an entry of its own; with CSV
                // or text only the error message tells of the gap.
                Out.Object({{"time", ClockTime(true)}, {"error", "no values from the station"}});
            }
        } else if (csv) {
            ShowPollCsv(Out, *poll, serial);
        } else if (Out.Json()) {
            Out.Object(PollObject(*poll));
        } else {
            ShowPoll(Out, PollObject(*poll));
        }
        // Tested before the wait, so that the command ends right after its last poll and not one
        // interval later.
        if ((count >= 0 && n + 1 >= count) || Out.Lost()) {
            break;
        }
        // Polls begin an interval apart, however long each took.
        const auto next = started + std::chrono::milliseconds(intervalMs);
        const auto now = wlink::ProgramClock().Now();
        if (next > now) {
            wlink::ProgramClock().SleepFor(
                std::chrono::duration_cast<std::chrono::milliseconds>(next - now));
        }
    }
    return result;
}

namespace {

// The fields the command line or --file asks to change, per block, each checked. Returns
// kExitOk, or the exit code with the messages written.
int WantedFields(const TOptions& O, const TOutput& Out, std::map<int, QJsonObject>& Wanted) {
    // Collected over the file and all options, so that the user sees every bad field in one run.
    QStringList errors;
    // A later value for the same field replaces an earlier one. The file is read first and the
    // options after it, so an option on the command line wins over the file. Wanted gets an entry
    // for a block only when a field of it is accepted.
    const auto put = [&](int Id, const QString& Key, const QJsonValue& Value) {
        QString error;
        if (const auto v = CheckField(Id, Key, Value, error)) {
            Wanted[Id][Key] = *v;
        } else {
            errors << error;
        }
    };
    if (const auto file = O.Value("file")) {
        const QString fileName = QString::fromStdString(*file);
        const auto text = ReadSettingsInput(fileName, Out);
        if (!text) {
            return kExitUsage;
        }
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(*text, &parseError);
        if (!doc.isObject()) {
            Out.Error(QStringLiteral("%1: not a JSON object (%2)")
                          .arg(InputName(fileName), parseError.errorString()));
            return kExitUsage;
        }
        QJsonObject blocks = doc.object();
        // Two layouts are accepted: the block objects at the top level, or the same objects inside
        // "blocks". If "blocks" is there but is not an object, toObject() yields an empty one and
        // no fields are taken.
        if (blocks.contains(QStringLiteral("blocks"))) {
            blocks = blocks[QStringLiteral("blocks")].toObject(); // a backup
        }
        for (auto it = blocks.begin(); it != blocks.end(); ++it) {
            // The position in BlockKeys() is the block number: comm is 0, a is 1, b is 2 and c is
            // 3. An unknown key gives -1.
            const int id = static_cast<int>(BlockKeys().indexOf(it.key()));
            if (id < 0 || !it.value().isObject()) {
                errors << QStringLiteral("%1: not a block (comm, a, b, c)").arg(it.key());
                continue;
            }
            const QJsonObject fields = it.value().toObject();
            for (auto f2 = fields.begin(); f2 != fields.end(); ++f2) {
                // "raw" is the block's bytes as text, which stands beside the fields in a decoded
                // block; it is not a setting, so it is passed over without an error.
                if (f2.key() != QLatin1String("raw")) {
                    put(id, f2.key(), f2.value());
                }
            }
        }
    }
    for (const auto& [name, value] : O.Ordered) {
        const QString v = QString::fromStdString(value);
        if (name == "type-a" || name == "type-b" || name == "type-c" || name == "name-a" ||
            name == "name-b" || name == "name-c") {
            // The last letter gives the block: "type-c" becomes 'c' - 'a' + 1 = 3. "type" and
            // "name" both have four letters, so substr(0, 4) below yields the field key.
            const int id = name.back() - 'a' + 1;
            put(id, QString::fromStdString(name.substr(0, 4)), v);
        } else if (name == "north") {
            // The north setting belongs to block 3 alone, so the option has no channel letter.
            put(3, QStringLiteral("north"), v);
        } else if (name != "file" && !IsGlobalValueOption(name)) {
            // Whatever remains is taken as a field of block 0 and left to CheckField(). A new
            // option with a value that is not a setting must be excluded in the condition above,
            // or it ends up here.
            put(0, QString::fromStdString(name), v);
        }
    }
    // A single bad field refuses the whole request, including the good ones. CmdWrite has not
    // opened the station at this point.
    if (!errors.isEmpty()) {
        for (const QString& e : errors) {
            Out.Error(e);
        }
        Out.Error(QStringLiteral("nothing was sent"));
        return kExitInvalid;
    }
    // Also reached with a file that holds no settable field, such as an empty object or blocks
    // with nothing but "raw".
    if (Wanted.empty()) {
        Out.Error(QStringLiteral("write: no fields given (see 'welkor-zidav-ctl --help')"));
        return kExitUsage;
    }
    return kExitOk;
}

} // namespace

int CmdWrite(TSession& S, const TOptions& O, const TOutput& Out) {
    std::map<int, QJsonObject> changes;
    const int checked = WantedFields(O, Out, changes);
    if (checked != kExitOk) {
        return checked;
    }
    const int opened = S.Open();
    if (opened != kExitOk) {
        return opened;
    }
    // Every block is read and built before the first write, so that a refusal sends nothing.
    struct TPlan {
        int Id;
        QJsonObject Wanted;
        std::string Payload;
        std::vector<TFieldDiff> Diffs;
    };
    std::vector<TPlan> plans;
    QStringList errors;
    // Only blocks with a requested change are read and later written, in rising order of their
    // number, as the map is sorted by key.
    for (const auto& [id, fields] : changes) {
        QJsonObject current;
        QStringList problems;
        if (!ReadJsonBlock(S, Out, id, current, problems)) {
            return kExitStation;
        }
        // The station takes whole blocks, so the requested fields are laid over the current ones
        // and the others go back as they were. A field the user replaces no longer matters to the
        // check in BlockFromJson(), even if the station held a bad value in it.
        QJsonObject wanted = current;
        // These are the bytes of the block as read; they would no longer match the fields once
        // those are changed.
        wanted.remove(QStringLiteral("raw"));
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            wanted[it.key()] = it.value();
        }
        const auto payload = BlockFromJson(id, wanted, errors);
        if (payload) {
            // The differences are taken against the block as read, so a field set to the value it
            // already has is not listed. The block is written all the same.
            plans.push_back({id, wanted, *payload, DiffBlock(id, current, wanted)});
        }
    }
    if (!errors.isEmpty()) {
        return RefuseStationFields(Out, errors);
    }
    QJsonArray written;
    for (const TPlan& p : plans) {
        // The first failure ends the command. Blocks written before it keep their new values;
        // nothing is rolled back, and in JSON form no object is printed.
        const int result = S.WriteVerified(p.Id, p.Payload);
        if (result != kExitOk) {
            return result;
        }
        written.append(BlockKey(p.Id));
        if (!Out.Json()) {
            QStringList what;
            for (const TFieldDiff& d : p.Diffs) {
                what << QStringLiteral("%1 %2 -> %3")
                            .arg(d.Field, ShowValue(d.Station), ShowValue(d.Wanted));
            }
            Out.Line(QStringLiteral("%1: written, read back and verified%2")
                         .arg(BlockKey(p.Id), what.isEmpty() ? QStringLiteral(" (no field changed)")
                                                             : QStringLiteral(" (") +
                                                                   what.join(QStringLiteral(", ")) +
                                                                   QLatin1Char(')')));
        }
    }
    if (Out.Json()) {
        // The changes of all blocks go into one list, in which each entry names its block.
        std::vector<TFieldDiff> all;
        for (const TPlan& p : plans) {
            all.insert(all.end(), p.Diffs.begin(), p.Diffs.end());
        }
        Out.Object({{"written", written}, {"changes", DiffArray(all, "before", "after")}});
    }
    return kExitOk;
}

namespace {

// Detection (block 1 or 2) or north calibration (block 3): the block as the station holds it,
// with the request value in place, written; six seconds for the station; the block read back.
int RunJob(TSession& S, const TOutput& Out, int Id, bool Calibrate) {
    QJsonObject current;
    QStringList problems;
    // Problems found in this first reading are not judged here; the list is cleared and used again
    // for the block read back after the job.
    if (!ReadJsonBlock(S, Out, Id, current, problems)) {
        return kExitStation;
    }
    QStringList errors;
    const auto payload = JobBlockFromJson(Id, current, errors);
    if (!payload) {
        return RefuseStationFields(Out, errors);
    }
    station::TJobHooks hooks;
    hooks.AfterWrite = [&] {
        // The notice is left out in JSON form, where the result is meant to be a single object.
        if (!Out.Json()) {
            Out.Line(QStringLiteral("%1: waiting for confirmation (6 s)").arg(BlockTitle(Id)));
        }
    };
    const station::TJobResult job = S.RunJob(Id, *payload, hooks);
    const QString what =
        Calibrate ? QStringLiteral("north calibration") : QStringLiteral("sensor detection");
    // The field the job replaced, shown as the station holds it after the job.
    const QString replaced = Calibrate ? QStringLiteral("north") : QStringLiteral("type");
    // Tested before the write and the read back, because after a loss of power their results would
    // lead to a misleading message.
    if (job.Verdict == station::TJobVerdict::Interrupted) {
        // What the station holds now tells nothing of the job: it lost it with its power.
        Out.Error(QStringLiteral("%1: the %2 was interrupted: the station was unplugged during it")
                      .arg(BlockTitle(Id), what));
        return kExitStation;
    }
    if (!job.Write.Ok()) {
        const QString write = QStringLiteral("the write of block %1").arg(BlockKey(Id));
        // Answered() returning false has dealt with a missing or refused answer itself. When it
        // returns true the station did reply, and the failed write is put down to the length of
        // that reply.
        if (S.Answered(job.Write, write)) {
            Out.Error(write + QStringLiteral(": the station's answer had the wrong length"));
        }
        return kExitStation;
    }
    if (!S.Answered(job.ReadBack, QStringLiteral("the read of block %1").arg(BlockKey(Id)))) {
        return kExitStation;
    }
    QJsonObject after;
    problems.clear();
    if (!JsonBlock(Out, Id, job.ReadBack.Payload, after, problems)) {
        return kExitStation;
    }
    // A station that has not finished still holds the request value, which reads as out of
    // range (type 254, north 6553.5).
    if (job.Verdict == station::TJobVerdict::TimedOut || !problems.isEmpty()) {
        // A finished job leaves a block without problems, so a problem in the block read back
        // counts as unfinished even when the verdict is not TimedOut. The raw bytes are shown so
        // that the user can see what the station holds.
        Out.Error(QStringLiteral("%1: the station did not finish the %2 in 6 s (block now %3)")
                      .arg(BlockTitle(Id), what, after[QStringLiteral("raw")].toString()));
        return kExitStation;
    }
    if (Out.Json()) {
        // The result of the job stands at the top under its own key, "type" or "north", and once
        // more among the fields of the whole block.
        Out.Object({{"block", BlockKey(Id)}, {replaced, after[replaced]}, {"fields", after}});
    } else if (Calibrate) {
        Out.Line(QStringLiteral("north calibration: %1 degrees")
                     .arg(ShowValue(after[QStringLiteral("north")])));
    } else {
        Out.Line(QStringLiteral("%1: detected %2")
                     .arg(BlockTitle(Id), after[QStringLiteral("type")].toString()));
    }
    return kExitOk;
}

} // namespace

int CmdDetect(TSession& S, const TOptions& O, const TOutput& Out) {
    // Anything but "a" selects block 2, so the argument must be present and known to be "a" or "b"
    // before this is called.
    return RunJob(S, Out, O.Positional[0] == "a" ? 1 : 2, false);
}

int CmdCalibrate(TSession& S, const TOutput& Out) {
    // Block 3 is the one that holds the north field, the same that --north of the write command
    // changes.
    return RunJob(S, Out, 3, true);
}

} // namespace ctl
