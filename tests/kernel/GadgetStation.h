// SPDX-License-Identifier: MIT
#pragma once
// The simulated station behind a USB HID gadget (configfs and the kernel's usb_f_hid function),
// so that the program's real HID path (hidapi, hidraw, usbhid, usbcore) talks to the same station,
// faults included, as the simulated bus does. These are the parts of the gadget program that need
// no kernel; the program itself is GadgetMain.cpp. Plain C++, Linux only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gadget {

// The HID report descriptor the gadget declares: one vendor-defined application collection, no
// report ids, one input report of InputBytes and one output report of OutputBytes bytes.
std::vector<std::uint8_t> StationReportDescriptor(std::uint16_t InputBytes,
                                                  std::uint16_t OutputBytes);

// The host writes reports of Length bytes (byte 0 = Length - 1, which the kernel does not take
// for a report id of 0 and so sends whole). A report longer than the interrupt endpoint's packet
// reaches the gadget in pieces (64 bytes, then 1); this joins the pieces into whole reports.
class TReportJoiner {
public:
    explicit TReportJoiner(std::size_t Length) : FLength(Length) {}
    // Takes the bytes of one read of the gadget node; gives the reports completed by them.
    std::vector<std::string> Push(const std::string& Piece);
    // Drops a partial report (the host went away).
    void Clear() { FPending.clear(); }
    std::size_t Pending() const { return FPending.size(); }

private:
    std::size_t FLength;
    std::string FPending;
};

// The gadget's input report for one report the simulated station queued: the station's report
// starts with the report-id byte as the platform presents it, which the wire does not carry
// (the descriptor declares no ids). Cut or padded with zeros to ReportBytes.
std::string GadgetInputReport(const std::string& StationReport, std::size_t ReportBytes);

// USB identity of the gadget.
struct TGadgetIdentity {
    std::uint16_t VendorId = 0;
    std::uint16_t ProductId = 0;
    std::string Manufacturer; // UTF-8
    std::string Product;
    std::string Serial;
    std::uint16_t ReportBytes = 64; // input and output reports, without a report-id byte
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
