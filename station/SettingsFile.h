// SPDX-License-Identifier: MIT
#pragma once
// The settings file: a station's identity and its four settings blocks in readable JSON, as a
// backup writes it and a restore reads it back.
//
//   {"format": "welkor-zidav-backup", "version": 1, "created": "2026-01-01T12:00:00Z",
//    "info": "...", "serial": "1234/567", "serial_raw": "04 D2 02 37 00 00 00 00",
//    "blocks": {"comm": {...}, "a": {...}, "b": {...}, "c": {...}}}
//
// The blocks carry the fields of SettingsFields.h. A reader of version 1 takes files of version 1
// only; raise the version when a reader of the old one could misread a new file.

#include <QByteArray>
#include <QIODevice>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/uWelkorCommands.h"
#include "station/SettingsFields.h"
#include "station/StationIo.h"

namespace station {

constexpr int kSettingsFileVersion = 1;
constexpr int kBlockCount = 4;

struct TSettingsFile {
    QString Created; // ISO 8601, UTC
    QString Info;
    QString Serial;
    QString SerialRaw; // the serial-number payload in hexadecimal
    std::array<QJsonObject, kBlockCount> Blocks;
};

// The file's JSON object, and its text as written to disk (indented).
QJsonObject SettingsFileObject(const TSettingsFile& File);
QByteArray SettingsFileText(const TSettingsFile& File);

// Why a file is no settings file this program reads.
enum class TFileError {
    None,
    NotJson,          // Error: the JSON reader's reason
    NotASettingsFile, // JSON, but without the format name of a settings file
    OtherVersion,     // Error: the file's version
    TooLarge,         // more than kMaxSettingsFileBytes
    NotRegular,       // a named pipe, a device, a folder ...: not opened for reading
    Unreadable,       // Error: the system's reason
};

// Takes the text of a settings file apart; the fields are not checked yet (CheckSettingsFile).
// nullopt with Kind set (NotJson, NotASettingsFile or OtherVersion) and Error (the detail, for
// the message) when the text is no settings file of this program or of another version. A block
// missing from the file is left empty here and named by CheckSettingsFile.
std::optional<TSettingsFile> ParseSettingsFile(const QByteArray& Text, TFileError& Kind,
                                               QString& Error);

// Settings files hold about a kilobyte; a device or a pipe given by mistake must not be read
// without end. Reads at most this many bytes, else nullopt with Kind TooLarge.
constexpr qint64 kMaxSettingsFileBytes = 1024 * 1024;
std::optional<QByteArray> ReadSettingsText(QIODevice& Device, TFileError& Kind);
// Reads the settings file FileName: a regular file only (see link/RegularFile.h), at most
// kMaxSettingsFileBytes. nullopt with Kind (TooLarge, NotRegular or Unreadable) and Error (the
// system's reason with Unreadable) set.
std::optional<QByteArray> ReadSettingsFileText(const QString& FileName, TFileError& Kind,
                                               QString& Error);
// FileName may take a settings file: it is not there yet, or it is a regular file (or a link to
// one). A named pipe, a device or a folder would be replaced by a regular file, or on Windows
// fail with the words of some other fault (see link/RegularFile.h).
bool IsSettingsFileTarget(const QString& FileName);
// Writes Text as the file FileName: whole, or not at all. The text goes to a new file beside it,
// which replaces FileName only when every byte of it was written; otherwise an older FileName
// stays as it was, byte for byte. False with Error, the reason, when it was not written ("not a
// regular file" for a name that is no settings file target).
bool WriteSettingsFile(const QString& FileName, const QByteArray& Text, QString& Error);

// The blocks of a file with every field checked: the payloads to send and the fields in their
// checked form.
struct TCheckedSettings {
    std::array<std::string, kBlockCount> Payloads;
    std::array<QJsonObject, kBlockCount> Wanted;
};
// nullopt with one message per bad field ("a.name: ...", "comm: missing from the file").
std::optional<TCheckedSettings> CheckSettingsFile(const TSettingsFile& File, QStringList& Errors);

// Which read failed when a station's settings were read.
struct TReadFailure {
    QString What; // "info", "serial", or the block key
    TReply Reply;
};
// Reads the info text, the serial number and the four blocks into a file object (Created left
// empty). Fields the station holds out of range are null and named in Problems. nullopt with
// Failure set at the first read that fails.
std::optional<TSettingsFile> ReadStationSettings(const wlink::TDevicePtr& Device,
                                                 QStringList& Problems, TReadFailure& Failure);
// The four blocks only, in readable form.
std::optional<std::array<QJsonObject, kBlockCount>>
ReadStationBlocks(const wlink::TDevicePtr& Device, QStringList& Problems, TReadFailure& Failure);

// The fields in which the station's blocks differ from the file's, in block order, and the blocks
// that hold them.
std::vector<TFieldDiff> DiffSettings(const std::array<QJsonObject, kBlockCount>& Station,
                                     const TCheckedSettings& File);
std::vector<int> DifferingBlocks(const std::vector<TFieldDiff>& Diffs);

// What a restore of a settings file onto a station is to write: the station's identity and its
// blocks read and compared with the file's (PlanRestore).
struct TRestorePlan {
    enum TStep {
        Ready,        // read and compared: Diffs and Differing say what differs
        SerialFailed, // the serial-number read failed (SerialReply says why)
        Stopped,      // the caller stopped the plan after the serial number
        BlocksFailed, // a block read failed (Failure says which and why)
    };
    TStep Step = SerialFailed;
    TReply SerialReply;
    QString Serial;            // the station's serial number, "1234/567"
    bool OtherStation = false; // the file names another serial number
    QStringList Problems;      // fields the station holds out of range
    TReadFailure Failure;      // with BlocksFailed
    std::vector<TFieldDiff> Diffs;
    std::vector<int> Differing; // the blocks that differ, to be written
    bool Ok() const { return Step == Ready; }
};
// Reads the station's serial number and compares it with FileSerial; then, unless AfterSerial
// (when given) returns false, reads the four blocks and compares them with File. A field the
// station holds out of range differs from the file's and is rewritten.
TRestorePlan PlanRestore(const wlink::TDevicePtr& Device, const TCheckedSettings& File,
                         const QString& FileSerial,
                         const std::function<bool(const TRestorePlan&)>& AfterSerial = {});

// The report of a restore: every block to be written is changed (written and verified),
// unverified (written, but not verified: the station may hold it), or unchanged.
struct TRestoreResult {
    std::vector<int> Changed;    // the blocks written and verified
    std::vector<int> Unverified; // the failed block when it went out and may have been taken
    std::vector<int> Unchanged;  // the failed block when it was not taken, and those after it
    int FailedBlock = -1;        // -1 when every block was restored
    TWriteResult Failure;        // with FailedBlock
    bool Ok() const { return FailedBlock < 0; }
    // The failed block went out and may have been taken (TWriteResult::Unverified).
    bool FailedUnverified() const { return FailedBlock >= 0 && Failure.Unverified(); }
    // No block was changed or may have been.
    bool NothingChanged() const { return Changed.empty() && Unverified.empty(); }
};
// Writes the given blocks of the file, each verified, in order; stops at the first that fails.
// BeforeBlock runs before each block's write (the command-line tool follows its station there).
TRestoreResult RestoreBlocks(const wlink::TDevicePtr& Device, const TCheckedSettings& File,
                             const std::vector<int>& Blocks,
                             const std::function<void()>& BeforeBlock = {});

} // namespace station
