// SPDX-License-Identifier: MIT
#pragma once
// The station jobs, sensor detection on channel A or B and north calibration on channel C: a
// settings block with the job's request value is written, the station gets six seconds for the
// job, and the block read back shows whether it was done. And the test that tells a station from
// any other HID device by its USB strings. The window and the command-line tool both call these;
// they differ only in how they wait and in how they show the result.

#include <QJsonObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "station/SettingsBlocks.h"
#include "station/StationIo.h"

namespace station {

// True when the USB strings are a station's: the manufacturer holds KORVANT, the product WELKOR
// and ZIDAV, compared in ASCII upper case.
bool IsStationStrings(const std::wstring& Manufacturer, const std::wstring& Product);
// True when the manufacturer string names the station's maker: it holds KORVANT, compared in
// ASCII upper case. The maker makes other devices too (its programmer).
bool IsMakerString(const std::wstring& Manufacturer);

// The job's request value: sensor type 254 on channel A or B (blocks 1, 2, the sensor-type byte),
// north 0xFFFF on channel C (block 3, the calibration bytes). Payload, the block as it is to be
// written otherwise, with the request value in place; as given for another block or a payload
// too short to hold it.
std::string WithJobRequest(int Id, std::string Payload);
// The block of a job as a settings page shows it, channel C's for a calibration, channel A's or
// B's for a detection: built as for a write (the same fragments for a bad field), except for the
// field the job replaces, which is not checked, and with the request value in place.
settings::TBuilt BuildJobBlock(settings::TSensorControls C, const QLocale& Locale = QLocale());
// The same block from its fields in JSON form (BlockToJson's, "raw" ignored), as the command-line
// tool has it: checked as BlockFromJson checks a write, except for the field the job replaces,
// and with the request value in place. nullopt with one message per bad field in Errors.
std::optional<std::string> JobBlockFromJson(int Id, QJsonObject Fields, QStringList& Errors);
// True when Payload, a block Id of 1..3, still holds the job's request value.
bool HoldsJobRequest(int Id, const std::string& Payload);

enum class TJobVerdict {
    Done,        // read back without the request value: the station did the job
    TimedOut,    // read back still holding the request value after the wait
    Refused,     // the write was answered with an error acknowledge (Write.Ack says which)
    WriteFailed, // the write was not answered as it should be (Write says why)
    ReadFailed,  // the block could not be read back (ReadBack says why)
    // The station was unplugged during the job, also when it came back before the read-back:
    // whatever it holds now tells nothing of the job (it lost it with its power). Nothing is
    // read back after it went.
    Interrupted,
};

struct TJobResult {
    TJobVerdict Verdict = TJobVerdict::WriteFailed;
    TReply Write;
    TReply ReadBack; // the job's own block; NoReply and not Sent when it was not read back
};

struct TJobHooks {
    // After the write was acknowledged OK, before the wait.
    std::function<void()> AfterWrite;
    // After each pause of the wait (the window runs its pending events here).
    std::function<void()> DuringWait;
    // After the wait, just before the read-back (the tool follows its devices here).
    std::function<void()> BeforeReadBack;
    // True once the job's device has left the device list since the job began. Without it a job
    // cannot tell; TStationSession::RunJob hands in the session's own.
    std::function<bool()> Left;
};

// The wait: twelve pauses of 500 ms on the program clock.
constexpr int kJobPauses = 12;
constexpr int kJobPauseMs = 500;

// Writes Payload (carrying the request value) as block Id, waits, reads block Id back and judges.
// A station that went at any step (Hooks.Left) makes the job Interrupted, also when it is back
// by the next step: it loses the job it was given. Interrupted wins over every other verdict: a
// write or a read-back that failed because the station went is said as the station's going.
TJobResult RunJob(const wlink::TDevicePtr& Device, int Id, const std::string& Payload,
                  const TJobHooks& Hooks = {});

} // namespace station
