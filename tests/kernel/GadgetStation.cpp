// SPDX-License-Identifier: MIT
#include "tests/kernel/GadgetStation.h"

#include "sim/SimStation.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace gadget {

namespace {

// Short items of a report descriptor: tag and type in the high bits, data size in the low two.
void Item(std::vector<std::uint8_t>& D, std::uint8_t Prefix, std::uint32_t Value, int Bytes) {
    // The size code 3 stands for four data bytes; 0, 1 and 2 stand for themselves. So usage page
    // 0xFF00 in two bytes gives 0x04 | 2 = 0x06, then 0x00 0xFF.
    const std::uint8_t sizeCode = Bytes == 4 ? 3 : static_cast<std::uint8_t>(Bytes);
    D.push_back(static_cast<std::uint8_t>(Prefix | sizeCode));
    for (int i = 0; i < Bytes; ++i) {
        // HID items carry their data with the lowest byte first.
        D.push_back(static_cast<std::uint8_t>(Value >> (8 * i)));
    }
}

// Each prefix has its low two bits clear, which leaves room for the size code that Item ORs in.
constexpr std::uint8_t kUsagePage = 0x04, kLogicalMin = 0x14, kLogicalMax = 0x24,
                       kReportSize = 0x74, kReportId = 0x84, kReportCount = 0x94, kUsage = 0x08,
                       kCollection = 0xA0, kEndCollection = 0xC0, kInput = 0x80, kOutput = 0x90;
constexpr std::uint8_t kDataVariableAbsolute = 0x02;

// Both paths are relative to the gadget folder. In configfs the part before the dot selects the
// function driver, here hid, and the rest is a free instance name.
const char* kFunction = "functions/hid.usb0";
const char* kConfig = "configs/c.1";

// Writes Text to the attribute file Path, as `echo -n Text > Path` does.
bool WriteAttribute(const std::string& Path, const std::string& Text, std::string& Error) {
    std::ofstream out(Path, std::ios::binary);
    out.write(Text.data(), static_cast<std::streamsize>(Text.size()));
    // The stream buffers the text, so an error from the kernel shows only at the flush. Without it
    // the test below would pass on a rejected value.
    out.flush();
    if (!out) {
        Error = "cannot write " + Path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool MakeDir(const std::string& Path, std::string& Error) {
    // A folder that already exists counts as made, since configfs creates some by itself, such as
    // the strings folder of a configuration.
    if (::mkdir(Path.c_str(), 0755) != 0 && errno != EEXIST) {
        Error = "cannot make " + Path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string Hex2(std::uint8_t Value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", Value);
    return text;
}

std::string Hex4(std::uint16_t Value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", Value);
    return text;
}

} // namespace

// Sets both ids together, because a descriptor that uses report ids needs one for each report.
// OutputReportId must not be 0, which stands for "no id" in the descriptor builder.
TWireFormat TWireFormat::WithOutputReportId(std::uint8_t OutputReportId) {
    TWireFormat format;
    format.OutputReportId = OutputReportId;
    format.InputReportId = 0x01;
    return format;
}

// The input report keeps its total length of ReportBytes, so an id costs one data byte: with
// ReportBytes at 64, 63 remain.
std::uint16_t TWireFormat::InputDataBytes() const {
    return static_cast<std::uint16_t>(ReportIds() ? ReportBytes - 1 : ReportBytes);
}

// Here the id comes on top of the data, unlike in the input report. 64 data bytes with an id make
// 65 on the wire, which no longer fit in one 64-byte packet; TReportJoiner puts them together
// again.
std::size_t TWireFormat::OutputReportBytes() const {
    return std::size_t{OutputDataBytes()} + (ReportIds() ? 1 : 0);
}

platform::THidCaps TWireFormat::HostCaps() const {
    // With or without an id on the wire, the host counts one byte for it.
    return {static_cast<std::uint16_t>(InputDataBytes() + 1),
            static_cast<std::uint16_t>(OutputDataBytes() + 1)};
}

// Logical range and report size are global items, set once and valid for both reports. An id of 0
// leaves its item out, as HID reserves that value.
std::vector<std::uint8_t> StationReportDescriptor(std::uint16_t InputBytes,
                                                  std::uint16_t OutputBytes,
                                                  std::uint8_t InputReportId,
                                                  std::uint8_t OutputReportId) {
    std::vector<std::uint8_t> d;
    Item(d, kUsagePage, 0xFF00, 2); // vendor defined
    Item(d, kUsage, 0x01, 1);
    Item(d, kCollection, 0x01, 1); // application
    Item(d, kLogicalMin, 0, 1);
    // Logical limits are signed, so 0xFF in a single byte would read as -1; two bytes keep it at
    // 255.
    Item(d, kLogicalMax, 0xFF, 2);
    Item(d, kReportSize, 8, 1);
    if (InputReportId != 0) {
        Item(d, kReportId, InputReportId, 1);
    }
    Item(d, kReportCount, InputBytes, 2);
    // A usage is a local item, used up by the next main item. The collection has consumed the one
    // above, so the input and the output each state their own.
    Item(d, kUsage, 0x01, 1);
    Item(d, kInput, kDataVariableAbsolute, 1);
    // The id has to come before the count and the output item; otherwise the output report would
    // fall under the input's id, which is still in force.
    if (OutputReportId != 0) {
        Item(d, kReportId, OutputReportId, 1);
    }
    Item(d, kReportCount, OutputBytes, 2);
    Item(d, kUsage, 0x01, 1);
    Item(d, kOutput, kDataVariableAbsolute, 1);
    d.push_back(kEndCollection);
    return d;
}

std::vector<std::uint8_t> StationReportDescriptor(const TWireFormat& Format) {
    return StationReportDescriptor(Format.InputDataBytes(), Format.OutputDataBytes(),
                                   Format.InputReportId, Format.OutputReportId);
}

// Collects packets until a transfer ends, either by a packet shorter than FPacketBytes or by
// reaching FLength. With 64 and 65, a full packet waits and a following 1-byte packet completes
// the 65 bytes. A zero-length packet ends what is pending and yields nothing if nothing is. The
// length is not judged here; ReceivedReport does that.
std::vector<std::string> TReportJoiner::Push(const std::string& Piece) {
    std::vector<std::string> transfers;
    FPending += Piece;
    if (Piece.size() < FPacketBytes || FPending.size() >= FLength) {
        if (!FPending.empty()) {
            transfers.push_back(std::move(FPending));
        }
        // A moved-from string has unspecified contents, so it is emptied explicitly before the
        // next transfer.
        FPending.clear();
    }
    return transfers;
}

std::optional<std::string> ReceivedReport(const std::string& Transfer, const TWireFormat& Format,
                                          std::string& Why) {
    // This test comes first so that the id byte read below is sure to exist.
    if (Transfer.size() != Format.OutputReportBytes()) {
        Why = "a transfer of length " + std::to_string(Transfer.size()) +
              ", not a whole report of " + std::to_string(Format.OutputReportBytes()) + " bytes";
        return std::nullopt;
    }
    if (!Format.ReportIds()) {
        return Transfer;
    }
    const auto id = static_cast<std::uint8_t>(Transfer[0]);
    if (id != Format.OutputReportId) {
        Why = "report id " + Hex2(id) + ", not " + Hex2(Format.OutputReportId);
        return std::nullopt;
    }
    // The station gets the data alone, in the same form as without report ids.
    return Transfer.substr(1);
}

TOutputEndpoint::TOutputEndpoint(sim::TSimDevice& Station, const TWireFormat& Format)
    : FStation(Station), FFormat(Format), FJoiner(Format.OutputReportBytes(), Format.ReportBytes) {}

// Returns one line per refused transfer. An empty result means that the station accepted the
// report or that the joiner is still waiting for more packets.
std::vector<std::string> TOutputEndpoint::Take(const std::string& Piece) {
    std::vector<std::string> ignored;
    for (const std::string& transfer : FJoiner.Push(Piece)) {
        std::string why;
        const std::optional<std::string> received = ReceivedReport(transfer, FFormat, why);
        if (!received) {
            ignored.push_back("ignored " + why);
        } else if (!FStation.ReceiveOutputReport(*received)) {
            // The first data byte is the count and takes no part in the room it describes: in a
            // 64-byte report, 63 bytes are left.
            ignored.push_back("ignored a report whose count " +
                              std::to_string(static_cast<std::uint8_t>((*received)[0])) +
                              " does not fit in " + std::to_string(received->size() - 1) +
                              " bytes");
        }
    }
    return ignored;
}

// The station's report starts with the host's id byte, which is dropped here; the wire has an id
// only if the format declares one. With ReportBytes at 64 and ids in use, a 64-byte station report
// loses its first byte, gains the id and is 64 bytes again.
std::string GadgetInputReport(const std::string& StationReport, const TWireFormat& Format) {
    std::string report = StationReport.empty() ? std::string() : StationReport.substr(1);
    if (Format.ReportIds()) {
        report.insert(report.begin(), static_cast<char>(Format.InputReportId));
    }
    // Pads a short report with zeros and cuts a long one, so the host gets the declared length in
    // every case.
    report.resize(Format.ReportBytes, '\0');
    return report;
}

bool TConfigfsGadget::Create(const TGadgetIdentity& Identity, std::string& Error) {
    const std::string strings = FDir + "/strings/0x409";
    const std::string config = FDir + "/" + kConfig;
    const std::string function = FDir + "/" + kFunction;
    if (!MakeDir(FDir, Error)) {
        return false;
    }
    // Set as soon as the top folder exists, so that Remove also clears a gadget whose setup fails
    // further on.
    FCreated = true;
    // The descriptor contains zero bytes, so it is copied by range and written by size, not as a C
    // string.
    const std::string descriptor(Identity.ReportDescriptor.begin(),
                                 Identity.ReportDescriptor.end());
    // The chain stops at the first failure, with Error naming the step. The function's attributes
    // are written before the link, since the HID function refuses changes once a configuration
    // uses it. In the last operand the comma expression fills Error and then yields false.
    return WriteAttribute(FDir + "/idVendor", Hex4(Identity.VendorId), Error) &&
           WriteAttribute(FDir + "/idProduct", Hex4(Identity.ProductId), Error) &&
           WriteAttribute(FDir + "/bcdDevice", "0x0100", Error) &&
           WriteAttribute(FDir + "/bcdUSB", "0x0200", Error) && MakeDir(strings, Error) &&
           WriteAttribute(strings + "/manufacturer", Identity.Manufacturer, Error) &&
           WriteAttribute(strings + "/product", Identity.Product, Error) &&
           WriteAttribute(strings + "/serialnumber", Identity.Serial, Error) &&
           MakeDir(config, Error) && MakeDir(config + "/strings", Error) &&
           MakeDir(config + "/strings/0x409", Error) &&
           WriteAttribute(config + "/strings/0x409/configuration", "station", Error) &&
           WriteAttribute(config + "/MaxPower", "100", Error) && MakeDir(function, Error) &&
           WriteAttribute(function + "/protocol", "0", Error) &&
           WriteAttribute(function + "/subclass", "0", Error) &&
           WriteAttribute(function + "/report_length", std::to_string(Identity.ReportBytes),
                          Error) &&
           WriteAttribute(function + "/report_desc", descriptor, Error) &&
           (::symlink(function.c_str(), (config + "/hid.usb0").c_str()) == 0 || errno == EEXIST ||
            (Error = "cannot link the HID function: " + std::string(std::strerror(errno)), false));
}

// Needs a gadget that Create has completed. FBound changes only after the kernel accepts the name,
// and the main loop compares it with the station's plugged state.
bool TConfigfsGadget::Bind(const std::string& Udc, std::string& Error) {
    if (!WriteAttribute(FDir + "/UDC", Udc, Error)) {
        return false;
    }
    FBound = true;
    return true;
}

// Writing an empty text would not work, as a stream with nothing buffered makes no write call. On
// failure FBound stays true.
bool TConfigfsGadget::Unbind(std::string& Error) {
    // An empty line unbinds; the kernel takes "\n" as that.
    if (!WriteAttribute(FDir + "/UDC", "\n", Error)) {
        return false;
    }
    FBound = false;
    return true;
}

// Does nothing without a created gadget, so a repeated call is harmless. Errors are dropped and
// the remaining steps still run. The link goes before the function's folder, because configfs does
// not remove an item that is still linked.
void TConfigfsGadget::Remove() {
    if (!FCreated) {
        return;
    }
    std::string ignored;
    if (FBound) {
        Unbind(ignored);
    }
    // configfs takes the attribute files away with their folders; the order is the reverse of
    // the making.
    ::unlink((FDir + "/" + kConfig + "/hid.usb0").c_str());
    ::rmdir((FDir + "/" + kConfig + "/strings/0x409").c_str());
    ::rmdir((FDir + "/" + kConfig).c_str());
    ::rmdir((FDir + "/" + kFunction).c_str());
    ::rmdir((FDir + "/strings/0x409").c_str());
    ::rmdir(FDir.c_str());
    FCreated = false;
}

// Takes the smallest name in byte order, so the choice does not depend on the order of readdir: of
// dummy_udc.1 and dummy_udc.0 it returns the latter. A folder that is empty or cannot be opened
// gives an empty string, which main reports as no controller.
std::string FirstUdc(const std::string& ClassDir) {
    DIR* dir = ::opendir(ClassDir.c_str());
    if (dir == nullptr) {
        return {};
    }
    std::string first;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && (first.empty() || name < first)) {
            first = name;
        }
    }
    ::closedir(dir);
    return first;
}

} // namespace gadget
