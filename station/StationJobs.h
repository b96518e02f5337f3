// SPDX-License-Identifier: MIT
#pragma once
// The station jobs, sensor detection on channel A or B and north calibration on channel C: a
// settings block with the job's request value is written, the station gets six seconds for the
// job, and the block read back shows whether it was done. And the test that tells a station from
// any other HID device by its USB strings. The window and the command-line tool both call these;
// they differ only in how they wait and in how they show the result.

#include <functional>
#include <string>

#include "station/StationIo.h"

namespace station {

// True when the USB strings are a station's: the manufacturer holds KORVANT, the product WELKOR
// and ZIDAV, compared in ASCII upper case.
bool IsStationStrings(const std::wstring& Manufacturer, const std::wstring& Product);
// True when the manufacturer string names the station's maker: it holds KORVANT, compared in
// ASCII upper case. The maker makes other devices too (its programmer).
bool IsMakerString(const std::wstring& Manufacturer);

// True when Payload, a block Id of 1..3, still holds the job's request value: sensor type 254 on
// channel A or B, north 0xFFFF on channel C.
bool HoldsJobRequest(int Id, const std::string& Payload);

enum class TJobVerdict {
    Done,        // read back without the request value: the station did the job
    TimedOut,    // read back still holding the request value after the wait
    Refused,     // the write was answered with an error acknowledge (Write.Ack says which)
    WriteFailed, // the write was not answered as it should be (Write says why)
    ReadFailed,  // the block could not be read back (ReadBack says why)
    NotJudged,   // another block, or none, was read back at the caller's wish
};

struct TJobResult {
    TJobVerdict Verdict = TJobVerdict::WriteFailed;
    TReply Write;
    int ReadBackId = -1; // the block read back; -1 when none was
    TReply ReadBack;
};

struct TJobHooks {
    // After the write was acknowledged OK, before the wait.
    std::function<void()> AfterWrite;
    // After each pause of the wait (the window runs its pending events here).
    std::function<void()> DuringWait;
    // The block to read back after the wait, -1 for none; the job's own block when not given.
    std::function<int()> ReadBackId;
};

// The wait: twelve pauses of 500 ms on the program clock.
constexpr int kJobPauses = 12;
constexpr int kJobPauseMs = 500;

// Writes Payload (carrying the request value) as block Id, waits, reads back and judges. Device
// is read anew at each step, so a caller may follow a station that came back meanwhile.
TJobResult RunJob(const wlink::TDevicePtr& Device, int Id, const std::string& Payload,
                  const TJobHooks& Hooks = {});

} // namespace station
