// SPDX-License-Identifier: MIT
// backup and restore: the station's identity and its four settings blocks in a readable JSON
// file, and back onto a station with a check of every field, the difference shown, and only the
// blocks that differ written and verified.

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <chrono>

#include "ctl/CtlSession.h"
#include "station/SettingsFile.h"

namespace ctl {

// The tool is a front end of the station layer: its names are used here as the tool's own.
using namespace station;

namespace {

// Reads a settings file. kExitOk, or the exit code with the message written.
int LoadBackup(const QString& Name, const TOutput& Out, TSettingsFile& Backup) {
    const auto text = ReadSettingsInput(Name, Out);
    if (!text) {
        return kExitUsage;
    }
    TFileError kind = TFileError::None;
    QString detail;
    const auto parsed = ParseSettingsFile(*text, kind, detail);
    if (!parsed) {
        if (kind == TFileError::OtherVersion) {
            Out.Error(QStringLiteral("%1: backup format version %2; this tool reads version %3")
                          .arg(InputName(Name), detail, QString::number(kSettingsFileVersion)));
        } else {
            if (kind == TFileError::NotASettingsFile) {
                detail = QStringLiteral("JSON without \"format\": \"welkor-zidav-backup\"");
            }
            Out.Error(
                QStringLiteral("%1: not a backup of this tool (%2)").arg(InputName(Name), detail));
        }
        return kExitUsage;
    }
    Backup = *parsed;
    return kExitOk;
}

// The message of a failed read of the station's settings; the session has written the message of
// a missing reply already.
void ReportReadFailure(TSession& S, const TOutput& Out, const TReadFailure& Failure) {
    const TReply& r = Failure.Reply;
    const QString what = Failure.What == QLatin1String("info") ? QStringLiteral("the info request")
                         : Failure.What == QLatin1String("serial")
                             ? QStringLiteral("the serial-number request")
                             : QStringLiteral("the read of block %1").arg(Failure.What);
    if (!S.Answered(r, what)) {
        return;
    }
    if (Failure.What == QLatin1String("serial")) {
        Out.Error(QStringLiteral("the station sent %1 bytes as its serial number, not %2")
                      .arg(r.Payload.size())
                      .arg(kSerialSize));
        return;
    }
    const int id = BlockOfKey(Failure.What);
    Out.Error(QStringLiteral("block %1: the station sent %2 bytes, not %3")
                  .arg(Failure.What)
                  .arg(r.Payload.size())
                  .arg(id == 0 ? 6 : 23));
}

// Where a backup named Name goes: the file itself, or the regular file a link leads to, which is
// then replaced as a whole (a new file renamed over it). Anything else, a device node or a FIFO
// above all, would become a regular file: nullopt with the message written.
std::optional<QString> BackupTarget(const QString& Name, const TOutput& Out) {
    const QFileInfo info(Name);
    QString target = Name;
    bool regular = !info.exists() && !info.isSymLink(); // a new file
    if (info.isSymLink()) {
        target = info.canonicalFilePath(); // empty for a link that leads nowhere
        regular = !target.isEmpty() && QFileInfo(target).isFile();
    } else if (info.exists()) {
        regular = info.isFile();
    }
    // On Windows a device name (NUL) or a pipe is no file that is there to QFileInfo.
    regular = regular && IsSettingsFileTarget(target);
    if (!regular) {
        Out.Error(QStringLiteral("%1: not a regular file; a backup goes to a new or a regular "
                                 "file (or - for standard output)")
                      .arg(Name));
        return std::nullopt;
    }
    return target;
}

} // namespace

int CmdBackup(TSession& S, const TOptions& O, const TOutput& Out) {
    const QString name = QString::fromStdString(O.Positional[0]);
    std::optional<QString> target;
    if (name != QLatin1String("-")) {
        target = BackupTarget(name, Out);
        if (!target) {
            return kExitUsage;
        }
    }
    QStringList problems;
    TReadFailure failure;
    S.BeforeCommand();
    auto read = ReadStationSettings(S.Device(), problems, failure);
    if (!read) {
        ReportReadFailure(S, Out, failure);
        return kExitStation;
    }
    read->Created = ClockTime(false);
    const QString& info = read->Info;
    const QString& serial = read->Serial;
    const QJsonObject backup = SettingsFileObject(*read);
    const QByteArray text = SettingsFileText(*read);
    if (!target) {
        // The backup is the output: one line with --json, else as the file would hold it.
        if (Out.Json()) {
            Out.Object(backup);
        } else {
            Out.Raw(text);
        }
    } else {
        // Whole or not at all: on a full disk an older file of that name stays as it was.
        QString why;
        if (!WriteSettingsFile(*target, text, why)) {
            Out.Error(QStringLiteral("%1: %2; nothing was written").arg(name, why));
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
    const QString shown = InputName(name); // "standard input" for -
    TSettingsFile backup;
    if (const int loaded = LoadBackup(name, Out, backup); loaded != kExitOk) {
        return loaded;
    }
    // Every field of the file is checked before anything is sent.
    QStringList errors;
    const auto checked = CheckSettingsFile(backup, errors);
    if (!checked) {
        for (const QString& e : errors) {
            Out.Error(QStringLiteral("%1: %2").arg(shown, e));
        }
        Out.Error(QStringLiteral("nothing was sent"));
        return kExitInvalid;
    }
    const bool dryRun = O.Has("dry-run");
    const int opened = S.Open();
    if (opened != kExitOk) {
        return opened;
    }
    // The serial number, then the info text and whether the file may go onto this station;
    // only then the blocks.
    int stopped = kExitOk;
    QString info;
    S.BeforeCommand();
    const TRestorePlan plan =
        PlanRestore(S.Device(), *checked, backup.Serial, [&](const TRestorePlan& Serial) {
            if (!S.ReadInfo(info)) {
                stopped = kExitStation;
                return false;
            }
            if (Serial.OtherStation && !O.Has("force") && !dryRun) {
                Out.Error(QStringLiteral("%1 is a backup of station %2, this is station %3; add "
                                         "--force to restore it onto this one")
                              .arg(shown, backup.Serial, Serial.Serial));
                stopped = kExitUsage;
                return false;
            }
            S.BeforeCommand();
            return true;
        });
    switch (plan.Step) {
    case TRestorePlan::Ready:
        break;
    case TRestorePlan::SerialFailed:
        // A station that cannot say who it is has failed; it is not another station.
        ReportReadFailure(S, Out, {QStringLiteral("serial"), plan.SerialReply});
        return kExitStation;
    case TRestorePlan::Stopped:
        return stopped;
    case TRestorePlan::BlocksFailed:
        ReportReadFailure(S, Out, plan.Failure);
        return kExitStation;
    }
    const QString fileSerial = backup.Serial;
    if (!Out.Json()) {
        const QString source = name == QLatin1String("-") ? shown : QStringLiteral("file ") + name;
        Out.Line(QStringLiteral("Station %1 (%2); %3 from station %4%5")
                     .arg(plan.Serial, info, source, fileSerial,
                          plan.OtherStation ? QStringLiteral(" (another station)") : QString()));
        if (plan.Diffs.empty()) {
            Out.Line(QStringLiteral("No differences: the station holds the file's settings."));
        }
        for (const TFieldDiff& d : plan.Diffs) {
            Out.Line(QStringLiteral("  %1 %2 -> %3")
                         .arg(BlockKey(d.Block) + QLatin1Char('.') + d.Field, -18)
                         .arg(ShowValue(d.Station), ShowValue(d.Wanted)));
        }
    }
    const QStringList toWrite = BlockKeysOf(plan.Differing);
    QJsonObject result{{"station_serial", plan.Serial},
                       {"file_serial", fileSerial},
                       {"dry_run", dryRun},
                       {"diff", [&] {
                            QJsonArray a;
                            for (const TFieldDiff& d : plan.Diffs) {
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
    const TRestoreResult restored =
        RestoreBlocks(S.Device(), *checked, plan.Differing, [&S] { S.BeforeCommand(); });
    const QStringList changed = BlockKeysOf(restored.Changed);
    if (!restored.Ok()) {
        const int written = S.WriteOutcome(restored.FailedBlock, restored.Failure);
        // Every block that went out is named: the one that failed may have been taken.
        const QStringList unverified = BlockKeysOf(restored.Unverified);
        if (!changed.isEmpty()) {
            Out.Error(QStringLiteral("changed, read back and verified: %1")
                          .arg(changed.join(QStringLiteral(", "))));
        }
        if (!unverified.isEmpty()) {
            Out.Error(QStringLiteral("written, not verified: %1")
                          .arg(unverified.join(QStringLiteral(", "))));
        }
        if (restored.NothingChanged()) {
            Out.Error(QStringLiteral("no block was changed"));
        }
        if (Out.Json()) {
            result[QStringLiteral("changed")] = QJsonArray::fromStringList(changed);
            result[QStringLiteral("unverified")] = QJsonArray::fromStringList(unverified);
            result[QStringLiteral("failed")] = BlockKey(restored.FailedBlock);
            Out.Object(result);
        }
        return written;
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
