// SPDX-License-Identifier: MIT
#pragma once
// The simulated Welkor Zidav RS station and its HID bus: a protocol-complete station behind the
// platform interface, so that the program runs and is tested without hardware. Everything runs on
// the injectable clock: a reply becomes readable at request time + latency, detection and
// calibration finish after their delays, live values follow the clock.
//
// USB identity of the simulated devices: the station is 16D0:0E57 and the maker's programmer
// 16D0:0E58 (a vendor id that sublicenses product ids to small makers); the other vendors' devices
// carry their usual ids. Paths are "sim:/hidrawN" in the order devices are added.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "link/uQuelto97.h"
#include "platform/HidPlatform.h"

namespace sim {

// Faults a station can be told to show, named as a reader of a test understands them.
enum class TFault {
    LateReply,    // the reply comes after TFaults::LatencyMs (default beyond the 600 ms wait)
    NoReply,      // requests are taken, nothing is answered
    SplitReply,   // the reply is cut into reports of TFaults::SplitBytes payload bytes
    Garbage,      // the reply is preceded by bytes that are no frame
    BadCountByte, // the reply's first report carries count byte 0 (a malformed report)
    WrongLength,  // the reply's DATA loses its last byte
    ErrorAck,     // the reply carries acknowledge code 1 (s97_ACK_Error) and no DATA
    RefuseWrite,  // settings writes are refused with TFaults::RefuseAck and not stored
    Unplug,       // the station unplugs after UnplugAfterMs and plugs back after ReplugAfterMs
};

struct TFaults {
    std::vector<TFault> Active;
    int LatencyMs = 900;       // with LateReply
    int SplitBytes = 5;        // with SplitReply
    int UnplugAfterMs = 10000; // with Unplug
    int ReplugAfterMs = 3000;  // with Unplug: time unplugged
    int RefuseAck = 4;         // with RefuseWrite: the acknowledge code (4, access denied)
    bool Has(TFault F) const;
};

// Parses the command-line form, e.g. "late:900,split:5,noreply,unplug:10000:3000". Names:
// late[:ms], noreply, split[:bytes], garbage, badcount, wronglength, errorack, refuse[:ack],
// unplug[:after[:back]]. Returns nullopt and sets Error on an unknown name or a bad number.
std::optional<TFaults> ParseFaults(const std::string& Text, std::string& Error);

// Takes the first whole request frame out of Assembly, the bytes gathered from report payloads:
// bytes before a "*" are dropped, and a "*" whose length field announces more than the station's
// 256-byte receive buffer (or less than a frame) starts no frame. nullopt while none is whole.
std::optional<std::string> TakeRequestFrame(std::string& Assembly);

// A device on the simulated bus. As a plain device it takes reports and never answers.
class TSimDevice : public platform::TJvHidDevice {
public:
    TSimDevice(wlink::TClock& Clock, std::wstring Vendor, std::wstring Product, std::wstring Serial,
               std::uint16_t Vid, std::uint16_t Pid, std::string Path);

    std::wstring VendorName() const override { return FVendor; }
    std::wstring ProductName() const override { return FProduct; }
    std::wstring SerialNumber() const override { return FSerial; }
    platform::THidAttributes Attributes() const override { return {FVid, FPid}; }
    platform::THidCaps Caps() const override { return FCaps; }
    std::string DevicePath() const override { return FPath; }
    bool WriteFile(const std::uint8_t* Report, std::uint32_t ToWrite,
                   std::uint32_t& BytesWritten) override;
    bool ReadFileEx(std::uint8_t* Report, std::uint32_t ToRead,
                    platform::TReadCompletion CallBack) override;
    std::uint32_t GetOverlappedReadResult() override;
    void CancelIo() override;
    std::string LastError() const override { return FLastError; }

    // A write needs a report of exactly OutputReportByteLength (L) bytes, as the Windows HID
    // layer does; a read copies at most ToRead bytes of the first report that is due.
    //
    // WriteFile models the Windows HID stack in front of a station without report ids: byte 0 is
    // the report id's place and is dropped, whatever its value, and the device receives the
    // other L - 1 bytes (ReceiveOutputReport). The write succeeds also when the device then
    // ignores the report, as it would on the wire.
    void SetCaps(platform::THidCaps Caps) { FCaps = Caps; }
    // One output report as the device's endpoint receives it, L - 1 bytes: the count n, then the
    // payload, zero filled. A report whose count does not fit (n > L - 2, or no count byte at all)
    // is ignored: false, and IgnoredReports() counts it.
    bool ReceiveOutputReport(const std::string& Received);
    std::size_t IgnoredReports() const { return FIgnored; }
    bool Plugged() const { return FPlugged; }
    // Unplugging drops the queued input reports, releases the claim (a device plugged back is a
    // new arrival) and calls OnUnplug. Unplugged, writes and reads fail ("device unplugged").
    void SetPlugged(bool Plugged);
    bool Claimed() const { return FClaimed; }
    void SetClaimed(bool Claimed) { FClaimed = Claimed; }
    // The output reports written, whole, in order: the latest kLogLimit at most, so that a long
    // run does not grow without end (when full, the older half is dropped).
    const std::vector<std::string>& WrittenReports() const { return FWritten; }
    static constexpr std::size_t kLogLimit = 4096;
    // Queues one raw input report (as the platform presents it) readable from Now() + DelayMs.
    // The queue stays in order of due time; reports due at the same time keep their order.
    void QueueInputReport(const std::string& Report, int DelayMs = 0);
    std::size_t QueuedReports() const { return FInput.size(); }

protected:
    // Receives the payload of each output report (count byte applied).
    virtual void OnPayload(const std::string& Payload);
    // One input report as the platform presents it: report id 0, the count byte, Chunk, zeros up
    // to InputReportByteLength.
    std::string InputReport(const std::string& Chunk, std::uint8_t Count) const;
    // Called when the device is unplugged, after its input queue was dropped.
    virtual void OnUnplugged() {}
    wlink::TClock& FClock;

private:
    struct TQueued {
        wlink::TClock::time_point Due;
        std::string Report;
    };
    std::wstring FVendor, FProduct, FSerial;
    std::uint16_t FVid, FPid;
    std::string FPath;
    platform::THidCaps FCaps{65, 65};
    bool FPlugged = true;
    bool FClaimed = false;
    std::vector<std::string> FWritten;
    std::size_t FIgnored = 0;
    std::vector<TQueued> FInput;
    std::uint32_t FLastRead = 0;
    std::string FLastError;
};

// One measured value record as the station sends it.
struct TSimValue {
    std::uint8_t Typ = 0;
    std::uint8_t Status = 0x80;
    std::string Unit;  // 8-bit, up to 10 bytes; sent right-aligned (leading spaces)
    std::string Value; // 8-bit, up to 10 bytes; sent right-aligned
};

// The station: answers info (0xF3), serial number (0xFA), read/write of the four settings blocks
// (0xF7/0xE7, 0x30/0x31) and measured values (0x58) with the station's payload layouts.
//
// Requests are gathered from the report payloads until a whole frame is there; bytes before a "*"
// are skipped, and a partial frame older than the Quelto timeout of block 0 is dropped. A frame
// with a wrong checksum, end byte or format byte is recorded and not answered. The station takes
// requests to 0xFE (any device) and to its own address; to 0xFF (all devices) it acts without a
// reply; to another address it neither acts nor replies. A reply carries the station's own
// address (block 0, as it was when the request came) and the request's SIG.
class TSimStation final : public TSimDevice {
public:
    static constexpr std::uint16_t VendorId = 0x16D0;
    static constexpr std::uint16_t ProductId = 0x0E57;

    TSimStation(wlink::TClock& Clock, std::wstring Serial, std::string Path);

    // The request frames received, whole, in order (the latest kLogLimit at most); and the same
    // decoded.
    const std::vector<std::string>& Requests() const { return FRequests; }
    std::vector<wlink::TQueltoFormat97> DecodedRequests() const;
    void ClearRequests() { FRequests.clear(); }

    TFaults& Faults() { return FFaults; }
    void SetFaults(TFaults Faults) { FFaults = std::move(Faults); }
    int ReplyLatencyMs = 40; // ordinary answer time, well inside the 600 ms wait

    std::string InfoText = "Welkor Zidav RS, fw 2.14";
    std::string SerialBytes = std::string("\x04\xD2\x02\x37\x00\x00\x00\x00", 8); // 1234/567

    // Settings blocks 0 (6 bytes) and 1 to 3 (23 bytes) as stored.
    std::string Block(int Id) const;
    void SetBlock(int Id, const std::string& Bytes);
    // The validation a write must pass; false for a block the station refuses.
    static bool BlockValid(int Id, const std::string& Bytes);

    // The sensor that detection finds on channel 1 or 2 (a type code 0..7).
    std::uint8_t AttachedSensor[2] = {3, 7};
    int DetectDelayMs = 3000;    // detection takes this long (under the window's 6 s)
    int CalibrateDelayMs = 2000; // north calibration too
    // Current wind direction in tenths of a degree (0..3599), before the stored north.
    int WindDirectionTenths() const;
    // Channel connected state for measured values; a channel not connected sends status 0x00.
    bool ChannelConnected[3] = {true, true, true};
    // The value records the station would send now for a channel (1..3).
    std::vector<TSimValue> Values(int Channel) const;
    // Sensor fault: now and then a value carries status 0x81 instead of 0x80 (one value in
    // four 5-second spells).
    bool SensorFault = false;

    // A test may answer a request itself: return the reply (ack, DATA) or nullopt for the
    // station's own answer. The faults apply to either reply.
    struct TReply {
        std::uint8_t Ack = 0;
        std::string Data;
    };
    std::function<std::optional<TReply>(const wlink::TQueltoFormat97& Request)> ReplyOverride;

protected:
    void OnPayload(const std::string& Payload) override;
    void OnUnplugged() override;

private:
    void Answer(const wlink::TQueltoFormat97& Request);
    // Carries out a request and gives the station's own reply.
    TReply Execute(const wlink::TQueltoFormat97& Request);
    TReply WriteBlock(int Id, const std::string& Bytes);
    void SendReply(std::uint8_t Ack, const std::string& Data);
    void FinishPendingJobs();
    int WindDirectionAt(wlink::TClock::time_point T) const;
    double Seconds(wlink::TClock::time_point T) const;

    TFaults FFaults;
    std::string FAssembly; // request bytes gathered across reports
    std::vector<std::string> FRequests;
    std::string FBlocks[4];
    struct TJob {
        wlink::TClock::time_point Due;
        int Id;            // block whose detection or calibration is pending
        bool Calibrate;    // else detection
        std::string Bytes; // the block as written; stored with the job's result when done
    };
    // The block with the jobs that are due applied.
    static std::string Finished(const TJob& Job, std::uint8_t Sensor, int North);
    std::vector<TJob> FJobs;
    wlink::TClock::time_point FStart;
    wlink::TClock::time_point FLastPayload;
    char FReplyAdr = 0;         // ADR of the reply being sent
    std::uint8_t FReplySig = 0; // SIG of the reply being sent
};

// The simulated bus: a controller over simulated devices.
class TSimBus final : public platform::TJvHidDeviceController {
public:
    static constexpr std::uint16_t ProgrammerProductId = 0x0E58; // the maker's other device

    explicit TSimBus(wlink::TClock& Clock);

    // Adds devices; the bus owns them. Adding does not notify; Plug/Unplug do.
    TSimStation& AddStation(std::wstring Serial = L"WZ-0001");
    TSimDevice& AddDevice(std::wstring Vendor, std::wstring Product, std::wstring Serial,
                          std::uint16_t Vid, std::uint16_t Pid);
    // The demo bus of --simulate: the station, another device of the maker that is no station,
    // and devices of other vendors.
    static std::unique_ptr<TSimBus> MakeDemo(wlink::TClock& Clock, const TFaults& Faults);

    // Adds a device of another kind (a replayed station); the bus owns it.
    TSimDevice& Add(std::unique_ptr<TSimDevice> Device);

    void Unplug(TSimDevice& Device); // notifies the device-change handler
    void Plug(TSimDevice& Device);   // notifies the device-change handler
    std::vector<TSimDevice*> Devices() const;
    TSimStation* FirstStation() const;

    bool CheckOutByIndex(platform::TJvHidDevice*& HidDev, int Index) override;
    int PollIntervalMs() const override { return 100; }
    // Runs timed plug and unplug events (the Unplug fault) that are due.
    void CheckForChanges() override;

protected:
    void RefreshDeviceList() override;
    std::vector<platform::TJvHidDevice*> PluggedDevices() const override;

private:
    wlink::TClock& FClock;
    std::vector<std::unique_ptr<TSimDevice>> FDevices;
    std::vector<platform::TJvHidDevice*> FList; // plugged devices at the last refresh
    int FNextPath = 0;
    wlink::TClock::time_point FCreated;
    // Per device of FDevices: how far its Unplug fault has run (0 plugged, 1 out, 2 back).
    std::vector<int> FUnplugPhase;
};

} // namespace sim
