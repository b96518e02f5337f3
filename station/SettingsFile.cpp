// SPDX-License-Identifier: MIT
#include "station/SettingsFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <cerrno>

#include "link/RegularFile.h"
#include "link/uD7toD10.h"

namespace station {

namespace {

// Moves a station's settings blocks between the device and a JSON file. For a backup,
// ReadStationSettings fills a TSettingsFile, SettingsFileText renders it and WriteSettingsFile
// stores it. For a restore, the text is read under a size limit, ParseSettingsFile tests the
// envelope alone, CheckSettingsFile tests the fields and builds the payloads, PlanRestore compares
// them with the station and RestoreBlocks sends the chosen blocks. The functions share no mutable
// state; a failure comes back through out parameters or inside the result.
const QString kFormat = QStringLiteral("welkor-zidav-backup");

// The texts in the window's language; the command-line tool installs no translator and shows
// them as written here. Block keys ("comm") are the file's names and stay as they are.
constexpr char kContext[] = "station::SettingsFile";
//: Why a settings file was not written: the name is a named pipe, a device or a folder
constexpr const char* kNotRegular =
    QT_TRANSLATE_NOOP("station::SettingsFile", "not a regular file");
//: %1: a settings block as the file names it ("comm", "a"): the file lacks it
constexpr const char* kBlockMissing =
    QT_TRANSLATE_NOOP("station::SettingsFile", "%1: missing from the file");

QString Tr(const char* Text) {
    return QCoreApplication::translate(kContext, Text);
}

// The block's fields in their checked form; Fields must have passed BlockFromJson.
QJsonObject Canonical(int Id, const QJsonObject& Fields) {
    // DiffBlock compares JSON values strictly, so both sides need the same form: a file's text
    // "9600" becomes the number 9600 and "8n1" becomes "8N1". Without this step such fields would
    // count as differences. "raw" drops out because FieldKeys does not list it.
    QJsonObject out;
    for (const QString& key : FieldKeys(Id)) {
        QString error;
        out[key] = CheckField(Id, key, Fields[key], error).value_or(QJsonValue());
    }
    return out;
}

} // namespace

QJsonObject SettingsFileObject(const TSettingsFile& File) {
    QJsonObject blocks;
    for (int id = 0; id < kBlockCount; ++id) {
        blocks[BlockKey(id)] = File.Blocks[static_cast<std::size_t>(id)];
    }
    // QJsonObject keeps its keys sorted, so the written file does not follow the order given here.
    return QJsonObject{{"format", kFormat},       {"version", kSettingsFileVersion},
                       {"created", File.Created}, {"info", File.Info},
                       {"serial", File.Serial},   {"serial_raw", File.SerialRaw},
                       {"blocks", blocks}};
}

QByteArray SettingsFileText(const TSettingsFile& File) {
    return QJsonDocument(SettingsFileObject(File)).toJson(QJsonDocument::Indented);
}

// The tests run from JSON syntax to format to version, and Kind names the first that fails. Error
// stays empty for NotASettingsFile. Field values are not looked at here.
std::optional<TSettingsFile> ParseSettingsFile(const QByteArray& Text, TFileError& Kind,
                                               QString& Error) {
    Kind = TFileError::None;
    Error.clear();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(Text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        Kind = TFileError::NotJson;
        Error = parseError.errorString();
        return std::nullopt;
    }
    if (!doc.isObject() || doc.object()[QStringLiteral("format")].toString() != kFormat) {
        Kind = TFileError::NotASettingsFile;
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    const QJsonValue version = o[QStringLiteral("version")];
    // A version that is missing, a text or not a whole number turns into -1 and so lands in this
    // branch too; ShowValue then prints a missing one as "-".
    if (version.toInt(-1) != kSettingsFileVersion) {
        Kind = TFileError::OtherVersion;
        Error = ShowValue(version);
        return std::nullopt;
    }
    TSettingsFile file;
    file.Created = o[QStringLiteral("created")].toString();
    file.Info = o[QStringLiteral("info")].toString();
    file.Serial = o[QStringLiteral("serial")].toString();
    file.SerialRaw = o[QStringLiteral("serial_raw")].toString();
    const QJsonObject blocks = o[QStringLiteral("blocks")].toObject();
    for (int id = 0; id < kBlockCount; ++id) {
        // A block that is absent or not an object becomes an empty object, which CheckSettingsFile
        // reports as missing.
        file.Blocks[static_cast<std::size_t>(id)] = blocks[BlockKey(id)].toObject();
    }
    return file;
}

std::optional<QByteArray> ReadSettingsText(QIODevice& Device, TFileError& Kind) {
    // One byte beyond the limit is asked for, so a text of exactly the limit passes while a longer
    // one is noticed without reading it all.
    QByteArray text = Device.read(kMaxSettingsFileBytes + 1);
    if (text.size() > kMaxSettingsFileBytes) {
        Kind = TFileError::TooLarge;
        return std::nullopt;
    }
    Kind = TFileError::None;
    return text;
}

std::optional<QByteArray> ReadSettingsFileText(const QString& FileName, TFileError& Kind,
                                               QString& Error) {
    wlink::TRegularFile file;
    std::string why;
    std::string text;
    Error.clear();
    // Either step can fail, and why holds the reason of the one that did; the second is not tried
    // when the first fails.
    if (!file.Open(QFile::encodeName(FileName).toStdString(), wlink::TFileUse::Read, why) ||
        !file.ReadAtMost(static_cast<std::size_t>(kMaxSettingsFileBytes), text, why)) {
        Kind = file.NotRegular() ? TFileError::NotRegular : TFileError::Unreadable;
        Error = QString::fromLocal8Bit(why.c_str());
        return std::nullopt;
    }
    if (static_cast<qint64>(text.size()) > kMaxSettingsFileBytes) {
        Kind = TFileError::TooLarge;
        return std::nullopt;
    }
    Kind = TFileError::None;
    return QByteArray::fromStdString(text);
}

bool IsSettingsFileTarget(const QString& FileName) {
    return !wlink::ExistsButNotRegular(QFile::encodeName(FileName).toStdString());
}

bool WriteSettingsFile(const QString& FileName, const QByteArray& Text, QString& Error) {
    if (!IsSettingsFileTarget(FileName)) {
        Error = Tr(kNotRegular);
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in the target's place on commit(), so until
    // then an existing settings file stays as it was.
    QSaveFile out(FileName);
    // Unbuffered, so that the write below is the system's and its result counts. A buffered
    // write fails only when the buffer is flushed, and commit() may then still move the new,
    // short file over the old one.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        Error = out.errorString();
        return false;
    }
    if (out.write(Text) != Text.size() || !out.flush() || out.error() != QFileDevice::NoError) {
        Error = out.errorString();
        // A short write can leave the device without an error of its own. The message would then
        // be empty or meaningless, so a full disk is reported instead.
        if (Error.isEmpty() || out.error() == QFileDevice::NoError) {
            Error = QString::fromStdString(wlink::SystemError(ENOSPC));
        }
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        Error = out.errorString();
        return false;
    }
    return true;
}

std::optional<TCheckedSettings> CheckSettingsFile(const TSettingsFile& File, QStringList& Errors) {
    TCheckedSettings checked;
    // Errors may already hold messages from the caller, so only its growth counts as failure. The
    // loop goes on after a bad block to report the faults of all blocks at once.
    const qsizetype before = Errors.size();
    for (int id = 0; id < kBlockCount; ++id) {
        const auto at = static_cast<std::size_t>(id);
        const QJsonObject& block = File.Blocks[at];
        // This gives one message for the whole block; BlockFromJson would add one per field, six
        // for "comm".
        if (block.isEmpty()) {
            Errors << Tr(kBlockMissing).arg(BlockKey(id));
            continue;
        }
        if (const auto payload = BlockFromJson(id, block, Errors)) {
            checked.Payloads[at] = *payload;
            checked.Wanted[at] = Canonical(id, block);
        }
    }
    if (Errors.size() != before) {
        return std::nullopt;
    }
    return checked;
}

std::optional<std::array<QJsonObject, kBlockCount>>
ReadStationBlocks(const wlink::TDevicePtr& Device, QStringList& Problems, TReadFailure& Failure) {
    std::array<QJsonObject, kBlockCount> blocks;
    for (int id = 0; id < kBlockCount; ++id) {
        TReply r = ReadBlock(Device, id);
        // Values out of range do not end the reading; they are noted in Problems. A payload of the
        // wrong length does, and Failure then carries a reply whose own Ok() is true.
        const auto block = r.Ok() ? BlockToJson(id, r.Payload, &Problems) : std::nullopt;
        if (!block) {
            Failure = {BlockKey(id), std::move(r)};
            return std::nullopt;
        }
        blocks[static_cast<std::size_t>(id)] = *block;
    }
    return blocks;
}

std::optional<TSettingsFile> ReadStationSettings(const wlink::TDevicePtr& Device,
                                                 QStringList& Problems, TReadFailure& Failure) {
    TSettingsFile file;
    TReply info = ReadInfo(Device);
    if (!info.Ok()) {
        Failure = {QStringLiteral("info"), std::move(info)};
        return std::nullopt;
    }
    file.Info = QString::fromStdU16String(wlink::Wi(info.Payload));
    TReply serial = ReadSerial(Device);
    if (!serial.Ok()) {
        Failure = {QStringLiteral("serial"), std::move(serial)};
        return std::nullopt;
    }
    // A serial number that SerialText cannot read is no failure: Serial stays empty and SerialRaw
    // still keeps the bytes.
    file.Serial = SerialText(serial.Payload).value_or(QString());
    file.SerialRaw = HexText(serial.Payload);
    const auto blocks = ReadStationBlocks(Device, Problems, Failure);
    if (!blocks) {
        return std::nullopt;
    }
    file.Blocks = *blocks;
    return file;
}

std::vector<TFieldDiff> DiffSettings(const std::array<QJsonObject, kBlockCount>& Station,
                                     const TCheckedSettings& File) {
    std::vector<TFieldDiff> diffs;
    for (int id = 0; id < kBlockCount; ++id) {
        const auto at = static_cast<std::size_t>(id);
        // A value the station holds out of range is null here and a checked file value never is,
        // so the two always differ.
        const auto d = DiffBlock(id, Station[at], File.Wanted[at]);
        diffs.insert(diffs.end(), d.begin(), d.end());
    }
    return diffs;
}

std::vector<int> DifferingBlocks(const std::vector<TFieldDiff>& Diffs) {
    std::vector<int> blocks;
    for (const TFieldDiff& d : Diffs) {
        // Looking at the last entry is enough only while the differences are grouped by block, as
        // DiffSettings delivers them: 0, 0, 2 gives 0, 2, but 0, 2, 0 would list block 0 twice.
        if (blocks.empty() || blocks.back() != d.Block) {
            blocks.push_back(d.Block);
        }
    }
    return blocks;
}

TRestoreResult RestoreBlocks(const wlink::TDevicePtr& Device, const TCheckedSettings& File,
                             const std::vector<int>& Blocks,
                             const std::function<void()>& BeforeBlock) {
    TRestoreResult result;
    for (const int id : Blocks) {
        // The id indexes Payloads below, so one outside the range is dropped and appears in no
        // result list.
        if (id < 0 || id >= kBlockCount) {
            continue;
        }
        if (!result.Ok()) {
            result.Unchanged.push_back(id); // nothing is sent after the first failure
            continue;
        }
        if (BeforeBlock) {
            BeforeBlock();
        }
        // With blocks 0, 1, 3 and a failure at 1, Changed holds 0, block 1 goes to Unverified or
        // Unchanged by the kind of failure, and 3 goes to Unchanged.
        TWriteResult w = WriteVerified(Device, id, File.Payloads[static_cast<std::size_t>(id)]);
        if (w.Ok()) {
            result.Changed.push_back(id);
            continue;
        }
        result.FailedBlock = id;
        // w is moved from here, so the choice of list below has to ask result.Failure.
        result.Failure = std::move(w);
        (result.Failure.Unverified() ? result.Unverified : result.Unchanged).push_back(id);
    }
    return result;
}

// Only reads from the station. Step tells how far the plan got, and Diffs and Differing are filled
// only when it is Ready.
TRestorePlan PlanRestore(const wlink::TDevicePtr& Device, const TCheckedSettings& File,
                         const QString& FileSerial,
                         const std::function<bool(const TRestorePlan&)>& AfterSerial) {
    TRestorePlan plan;
    plan.SerialReply = ReadSerial(Device);
    if (!plan.SerialReply.Ok()) {
        plan.Step = TRestorePlan::SerialFailed;
        return plan;
    }
    plan.Serial = SerialText(plan.SerialReply.Payload).value_or(QString());
    plan.OtherStation = plan.Serial != FileSerial;
    // The callback sees the serial number and OtherStation but no differences yet. Returning false
    // ends the plan before any block is read; without a callback the plan goes on.
    if (AfterSerial && !AfterSerial(plan)) {
        plan.Step = TRestorePlan::Stopped;
        return plan;
    }
    const auto station = ReadStationBlocks(Device, plan.Problems, plan.Failure);
    if (!station) {
        plan.Step = TRestorePlan::BlocksFailed;
        return plan;
    }
    plan.Diffs = DiffSettings(*station, File);
    plan.Differing = DifferingBlocks(plan.Diffs);
    // Ready is also the outcome when nothing differs; Differing is then empty.
    plan.Step = TRestorePlan::Ready;
    return plan;
}

} // namespace station
