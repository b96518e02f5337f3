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
#include <memory>
#include <string>
#include <vector>

#include "platform/HidPlatform.h"

namespace wlink {

// Str padded with Ch up to Len bytes; cut to Len when CutIfLonger. Len <= 0 gives "" when
// CutIfLonger, else Str unchanged.
std::string StrFillRightToLength(const std::string& Str, char Ch, int Len, bool CutIfLonger);

class TLinkSession;

// Transport wrapper of one platform device. Does not own the device object. Bound for its life to
// one link session, whose exchanges and read tap it serves.
class THidDevice {
public:
    // A wrapper of a link session of its own, without hooks.
    THidDevice();
    explicit THidDevice(std::shared_ptr<TLinkSession> Link);
    ~THidDevice(); // detaches as SetCore(nullptr) does
    THidDevice(const THidDevice&) = delete;
    THidDevice& operator=(const THidDevice&) = delete;

    platform::TJvHidDevice* GetCore() const { return FCore; }
    TLinkSession& Link() const { return *FLink; }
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
    // The shortest report that carries a frame's byte: the report id, the count byte and one.
    static constexpr std::size_t kSmallestReport = 3;
    // Read takes at most this many reports per call, far more than the platform queues (128),
    // so that a device that never stops delivering cannot hold the caller.
    static constexpr int kMaxReportsPerRead = 1024;

private:
    bool InternalWrite(const std::string& Chunk, int L);
    std::string InternalRead(std::uint32_t M);

    std::shared_ptr<TLinkSession> FLink;
    platform::TJvHidDevice* FCore = nullptr;
    std::string FLastWriteError;
    std::vector<std::uint8_t> FReadBuffer; // input reports land here, see InternalRead
};

} // namespace wlink
