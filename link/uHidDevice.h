// SPDX-License-Identifier: MIT
#pragma once
// HID report transport: carries byte strings over fixed-size HID reports. Each report carries a
// count byte of its own, so payloads of any length cross the reports.
//
// Output report (L = OutputReportByteLength, counting the report-id byte), exactly L bytes:
//   [0] L - 1   [1] n = payload bytes, 0..L-2   [2..] payload, zero filled to L - 2 bytes
// Input report as read (r = bytes delivered):
//   [0] report id (not looked at)   [1] DataSize   [2..] payload

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/HidPlatform.h"

namespace wlink {

// Str padded with Ch up to Len bytes; cut to Len when CutIfLonger. Len <= 0 gives "" when
// CutIfLonger, else Str unchanged.
std::string StrFillRightToLength(const std::string& Str, char Ch, int Len, bool CutIfLonger);

// Sees every Read of every device with the report payloads it took, none when nothing had come:
// the session trace learns from it which device the program talks to and how its replies came.
// Unset, Read does nothing more. GUI thread only.
using TReadTap = std::function<void(const platform::TJvHidDevice& Device,
                                    const std::vector<std::string>& Pieces)>;
void SetReadTap(TReadTap Tap);

// Transport wrapper of one platform device. Does not own the device object.
class THidDevice {
public:
    THidDevice() = default;
    ~THidDevice(); // detaches as SetCore(nullptr) does
    THidDevice(const THidDevice&) = delete;
    THidDevice& operator=(const THidDevice&) = delete;

    platform::TJvHidDevice* GetCore() const { return FCore; }
    // Clears OnData, OnDataError and OnUnplug of the device attached so far, then attaches
    // Value; the handlers of Value are left as they are.
    void SetCore(platform::TJvHidDevice* Value);

    // Cuts Data into output reports and writes them; true when every report went out whole.
    // Stops at the first failed report. A device whose output reports hold no payload byte
    // (length below 3) gets nothing and Write returns false.
    bool Write(const std::string& Data);
    // Why the last Write returned false, in words for the debug trace ("" after a good Write).
    const std::string& LastWriteError() const { return FLastWriteError; }
    // The payloads of the input reports already waiting, joined; never waits. Stops at the first
    // malformed report (count 0, or not less than the bytes delivered); the rest stay queued.
    std::string Read();

    // The count byte limits a report to 255 payload bytes, whatever the report length.
    static constexpr std::size_t kMaxReportPayload = 255;
    // Read takes at most this many reports per call, far more than the platform queues (128),
    // so that a device that never stops delivering cannot hold the caller.
    static constexpr int kMaxReportsPerRead = 1024;

private:
    bool InternalWrite(const std::string& Chunk, int L);
    std::string InternalRead(std::uint32_t M);

    platform::TJvHidDevice* FCore = nullptr;
    std::string FLastWriteError;
    std::vector<std::uint8_t> FReadBuffer; // input reports land here, see InternalRead
};

} // namespace wlink
