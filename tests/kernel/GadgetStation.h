// SPDX-License-Identifier: MIT
#pragma once
// The simulated station behind a USB HID gadget (configfs and the kernel's usb_f_hid function),
// so that the program's real HID path (hidapi, hidraw, usbhid, usbcore) talks to the same station,
// faults included, as the simulated bus does. The station is as strict as a real firmware: it
// takes only whole output reports of the form its descriptor declares (without report ids: 64
// bytes, the count first). These are the parts of the gadget program that need no kernel; the
// program itself is GadgetMain.cpp. Plain C++, Linux only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/HidPlatform.h"

namespace sim {
class TSimDevice;
}

namespace gadget {

// The reports on the wire, as the gadget's descriptor declares them. ReportBytes is usb_f_hid's
// report length: the packet size of both interrupt endpoints, and the most that one write to
// the gadget node sends. Without report ids (the default) both reports are ReportBytes long,
// the count byte first. With an output report id, HID wants an id on every report: the output
// report is its id and ReportBytes data bytes (a full packet and a 1-byte one on the wire), the
// input report its id and ReportBytes - 1 data bytes, so that it still goes in one packet.
struct TWireFormat {
    std::uint16_t ReportBytes = 64;
    std::uint8_t OutputReportId = 0; // 0: the descriptor declares no report ids
    std::uint8_t InputReportId = 0;  // with an output report id, not 0

    // The form with an output report id, and input report id 1.
    static TWireFormat WithOutputReportId(std::uint8_t OutputReportId);
    bool ReportIds() const { return OutputReportId != 0; }
    // Data bytes of each report, after the id byte where there is one.
    std::uint16_t InputDataBytes() const;
    std::uint16_t OutputDataBytes() const { return ReportBytes; }
    // An output report on the wire, its id included.
    std::size_t OutputReportBytes() const;
    // The lengths the host takes from the descriptor, each counting the report-id byte: the
    // simulated station's report lengths.
    platform::THidCaps HostCaps() const;
};

// The HID report descriptor the gadget declares: one vendor-defined application collection, one
// input report of InputBytes and one output report of OutputBytes data bytes, each under its
// report id when the id is not 0 (give both or neither).
std::vector<std::uint8_t> StationReportDescriptor(std::uint16_t InputBytes,
                                                  std::uint16_t OutputBytes,
                                                  std::uint8_t InputReportId = 0,
                                                  std::uint8_t OutputReportId = 0);
std::vector<std::uint8_t> StationReportDescriptor(const TWireFormat& Format);

// Puts the USB transfers of the output endpoint together from the reads of the gadget node, as a
// device's USB controller does. usb_f_hid hands over one packet (at most PacketBytes) per read,
// and a zero-length packet as a read of 0 bytes. A transfer ends with a packet shorter than
// PacketBytes, or when it has Length bytes, the length of the device's receive buffer: a
// 65-byte report comes as 64 bytes and 1, a 64-byte one in one packet.
class TReportJoiner {
public:
    TReportJoiner(std::size_t Length, std::size_t PacketBytes)
        : FLength(Length), FPacketBytes(PacketBytes) {}
    // Takes the bytes of one read; gives the transfers it ended, whatever their length.
    std::vector<std::string> Push(const std::string& Piece);
    // Drops a partial transfer (the host went away).
    void Clear() { FPending.clear(); }
    std::size_t Pending() const { return FPending.size(); }

private:
    std::size_t FLength;
    std::size_t FPacketBytes;
    std::string FPending;
};

// What the station's endpoint receives of one output transfer, as a firmware without report ids
// (or with the one output report id of Format) takes it: the report without its id byte, the
// count first. nullopt, with the reason in Why, when the transfer is no whole report of Format or
// begins with another report id; the firmware ignores it.
std::optional<std::string> ReceivedReport(const std::string& Transfer, const TWireFormat& Format,
                                          std::string& Why);

// The station's output endpoint: the reads of the gadget node joined into transfers, each taken
// as the station's firmware takes it and handed to the simulated station, which ignores a report
// whose count does not fit.
class TOutputEndpoint {
public:
    TOutputEndpoint(sim::TSimDevice& Station, const TWireFormat& Format);
    // Takes the bytes of one read; gives one line for each report ignored, with the reason.
    std::vector<std::string> Take(const std::string& Piece);
    void Clear() { FJoiner.Clear(); }

private:
    sim::TSimDevice& FStation;
    TWireFormat FFormat;
    TReportJoiner FJoiner;
};

// The gadget's input report for one report the simulated station queued: the station's report
// starts with the report-id byte as the platform presents it, which the wire carries only when
// the descriptor declares ids, as Format's input report id. Cut or padded with zeros to the
// input report's length on the wire.
std::string GadgetInputReport(const std::string& StationReport, const TWireFormat& Format);

// USB identity of the gadget.
struct TGadgetIdentity {
    std::uint16_t VendorId = 0;
    std::uint16_t ProductId = 0;
    std::string Manufacturer; // UTF-8
    std::string Product;
    std::string Serial;
    std::uint16_t ReportBytes = 64; // usb_f_hid's report length (TWireFormat::ReportBytes)
    std::vector<std::uint8_t> ReportDescriptor;
};

// One gadget under configfs: Dir is its folder, e.g. /sys/kernel/config/usb_gadget/welkor.
// Every call gives false with Error set when the kernel refuses a step.
class TConfigfsGadget {
public:
    explicit TConfigfsGadget(std::string Dir) : FDir(std::move(Dir)) {}
    ~TConfigfsGadget() { Remove(); }
    TConfigfsGadget(const TConfigfsGadget&) = delete;
    TConfigfsGadget& operator=(const TConfigfsGadget&) = delete;

    // Makes the gadget: identity, one configuration, one HID function. Not yet bound.
    bool Create(const TGadgetIdentity& Identity, std::string& Error);
    // Binding to a USB device controller plugs the station into the host; unbinding unplugs it.
    bool Bind(const std::string& Udc, std::string& Error);
    bool Unbind(std::string& Error);
    bool Bound() const { return FBound; }
    // Unbinds and takes the gadget's folders away, as far as they were made.
    void Remove();

private:
    std::string FDir;
    bool FCreated = false;
    bool FBound = false;
};

// The first USB device controller the kernel offers (e.g. "dummy_udc.0"); empty when none.
std::string FirstUdc(const std::string& ClassDir = "/sys/class/udc");

} // namespace gadget
