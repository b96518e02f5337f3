// backup and restore: the station's identity and its four settings blocks in a readable JSON
// file, and back onto a station with a check of every field, the difference shown, and only the
// blocks that differ written and verified.

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <chrono>

#include "ctl/CtlFields.h"
#include "ctl/CtlSession.h"
#include "link/Clock.h"

namespace ctl {

namespace {

const QString kFormat = QStringLiteral("welkor-zidav-backup");
// The file layout's version: raise it when a reader of this version could misread a new file.
constexpr int kFormatVersion = 1;

// The block's fields in their checked form; Fields must have passed BlockFromJson.
QJsonObject Canonical(int Id, const QJsonObject& Fields) {
    QJsonObject out;
    for (const QString& key : FieldKeys(Id)) {
        QString error;
        out[key] = CheckField(Id, key, Fields[key], error).value_or(QJsonValue());
    }
    return out;
}

// Reads a backup file. kExitOk, or the exit code with the message written.
int LoadBackup(const QString& Name, const TOutput& Out, QJsonObject& Backup) {
    QFile file(Name);
    if (Name == QLatin1String("-") ? !file.open(stdin, QIODevice::ReadOnly)
                                   : !file.open(QIODevice::ReadOnly)) {
        Out.Error(QStringLiteral("%1: %2").arg(Name, file.errorString()));
        return kExitUsage;
    }
    const auto text = ReadSettingsFile(file, Out);
    if (!text) {
        return kExitUsage;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(*text, &parseError);
    if (!doc.isObject() || doc.object()[QStringLiteral("format")].toString() != kFormat) {
        Out.Error(QStringLiteral("%1: not a backup of this tool%2")
                      .arg(Name, parseError.error == QJsonParseError::NoError
                                     ? QString()
                                     : QStringLiteral(" (") + parseError.errorString() +
                                           QLatin1Char(')')));
        return kExitUsage;
    }
    Backup = doc.object();
    const int version = Backup[QStringLiteral("version")].toInt(-1);
    if (version < 1 || version > kFormatVersion) {
        Out.Error(QStringLiteral("%1: backup format version %2; this tool reads version %3")
                      .arg(Name, ShowValue(Backup[QStringLiteral("version")]))
                      .arg(kFormatVersion));
        return kExitUsage;
    }
    return kExitOk;
}

} // namespace

int CmdBackup(TSession& S, const TOptions& O, const TOutput& Out) {
    QString info;
    QString serial;
    std::string serialRaw;
    if (!S.ReadInfo(info) || !S.ReadSerial(serial, serialRaw)) {
        return kExitStation;
    }
    QJsonObject blocks;
    QStringList problems;
    for (int id = 0; id <= 3; ++id) {
        QJsonObject block;
        if (!ReadJsonBlock(S, Out, id, block, problems)) {
            return kExitStation;
        }
        blocks[BlockKey(id)] = block;
    }
    const QJsonObject backup{
        {"format", kFormat}, {"version", kFormatVersion}, {"created", ClockTime(false)},
        {"info", info},      {"serial", serial},          {"serial_raw", HexText(serialRaw)},
        {"blocks", blocks}};
    const QByteArray text = QJsonDocument(backup).toJson(QJsonDocument::Indented);
    const QString name = QString::fromStdString(O.Positional[0]);
    if (name == QLatin1String("-")) {
        // The backup is the output: one line with --json, else as the file would hold it.
        if (Out.Json()) {
            Out.Object(backup);
        } else {
            Out.Line(QString::fromUtf8(text).trimmed());
        }
    } else {
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
            Out.Error(QStringLiteral("%1: %2").arg(name, file.errorString()));
            return kExitUsage;
        }
        if (Out.Json()) {
            Out.Object({{"file", name},
                        {"serial", serial},
                        {"info", info},
                        {"blocks", QJsonArray::fromStringList(BlockKeys())},
                        {"problems", QJsonArray::fromStringList(problems)}});
        } else {
            Out.Line(
                QStringLiteral("Backup of station %1 (%2) written to %3").arg(serial, info, name));
        }
    }
    if (!problems.isEmpty()) {
        for (const QString& p : problems) {
            Out.Error(p);
        }
        Out.Error(QStringLiteral("the backup holds fields out of range; restore will refuse "
                                 "them until they are corrected in the file"));
        return kExitStation;
    }
    return kExitOk;
}

int CmdRestore(TSession& S, const TOptions& O, const TOutput& Out) {
    const QString name = QString::fromStdString(O.Positional[0]);
    QJsonObject backup;
    if (const int loaded = LoadBackup(name, Out, backup); loaded != kExitOk) {
        return loaded;
    }
    // Every field of the file is checked before anything is sent.
    const QJsonObject fileBlocks = backup[QStringLiteral("blocks")].toObject();
    QStringList errors;
    std::string payloads[4];
    QJsonObject wanted[4];
    for (int id = 0; id <= 3; ++id) {
        const QJsonValue block = fileBlocks[BlockKey(id)];
        if (!block.isObject()) {
            errors << BlockKey(id) + QStringLiteral(": missing from the file");
            continue;
        }
        if (const auto payload = BlockFromJson(id, block.toObject(), errors)) {
            payloads[id] = *payload;
            wanted[id] = Canonical(id, block.toObject());
        }
    }
    if (!errors.isEmpty()) {
        for (const QString& e : errors) {
            Out.Error(QStringLiteral("%1: %2").arg(name, e));
        }
        Out.Error(QStringLiteral("nothing was sent"));
        return kExitInvalid;
    }
    const bool dryRun = O.Has("dry-run");
    const int opened = S.Open();
    if (opened != kExitOk) {
        return opened;
    }
    QString serial;
    std::string serialRaw;
    QString info;
    if (!S.ReadSerial(serial, serialRaw) || !S.ReadInfo(info)) {
        return kExitStation;
    }
    const QString fileSerial = backup[QStringLiteral("serial")].toString();
    const bool otherStation = serial != fileSerial;
    if (otherStation && !O.Has("force") && !dryRun) {
        Out.Error(QStringLiteral("%1 is a backup of station %2, this is station %3; add --force "
                                 "to restore it onto this one")
                      .arg(name, fileSerial, serial));
        return kExitUsage;
    }
    std::vector<TFieldDiff> diffs;
    std::vector<int> differing;
    for (int id = 0; id <= 3; ++id) {
        QJsonObject station;
        QStringList problems; // a field out of range differs from the file's and is rewritten
        if (!ReadJsonBlock(S, Out, id, station, problems)) {
            return kExitStation;
        }
        const auto d = DiffBlock(id, station, wanted[id]);
        if (!d.empty()) {
            differing.push_back(id);
            diffs.insert(diffs.end(), d.begin(), d.end());
        }
    }
    if (!Out.Json()) {
        Out.Line(QStringLiteral("Station %1 (%2); file %3 from station %4%5")
                     .arg(serial, info, name, fileSerial,
                          otherStation ? QStringLiteral(" (another station)") : QString()));
        if (diffs.empty()) {
            Out.Line(QStringLiteral("No differences: the station holds the file's settings."));
        }
        for (const TFieldDiff& d : diffs) {
            Out.Line(QStringLiteral("  %1 %2 -> %3")
                         .arg(BlockKey(d.Block) + QLatin1Char('.') + d.Field, -18)
                         .arg(ShowValue(d.Station), ShowValue(d.Wanted)));
        }
    }
    QStringList toWrite;
    for (const int id : differing) {
        toWrite << BlockKey(id);
    }
    QJsonObject result{{"station_serial", serial},
                       {"file_serial", fileSerial},
                       {"dry_run", dryRun},
                       {"diff", [&] {
                            QJsonArray a;
                            for (const TFieldDiff& d : diffs) {
                                a.append(QJsonObject{{"block", BlockKey(d.Block)},
                                                     {"field", d.Field},
                                                     {"station", d.Station},
                                                     {"file", d.Wanted}});
                            }
                            return a;
                        }()}};
    if (dryRun) {
        if (Out.Json()) {
            result[QStringLiteral("would_write")] = QJsonArray::fromStringList(toWrite);
            Out.Object(result);
        } else if (!toWrite.isEmpty()) {
            Out.Line(QStringLiteral("Dry run: would write %1; nothing was written.")
                         .arg(toWrite.join(QStringLiteral(", "))));
        }
        return kExitOk;
    }
    QStringList changed;
    for (const int id : differing) {
        const int written = WriteAndVerify(S, Out, id, payloads[id], wanted[id]);
        if (written != kExitOk) {
            Out.Error(changed.isEmpty() ? QStringLiteral("no block was changed")
                                        : QStringLiteral("changed before the failure: %1")
                                              .arg(changed.join(QStringLiteral(", "))));
            if (Out.Json()) {
                result[QStringLiteral("changed")] = QJsonArray::fromStringList(changed);
                result[QStringLiteral("failed")] = BlockKey(id);
                Out.Object(result);
            }
            return written;
        }
        changed << BlockKey(id);
    }
    if (Out.Json()) {
        result[QStringLiteral("changed")] = QJsonArray::fromStringList(changed);
        Out.Object(result);
    } else if (!changed.isEmpty()) {
        Out.Line(QStringLiteral("Changed, read back and verified: %1")
                     .arg(changed.join(QStringLiteral(", "))));
    }
    return kExitOk;
}

} // namespace ctl
