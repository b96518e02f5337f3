// SPDX-License-Identifier: MIT
#include "tests/kernel/GadgetStation.h"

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
    const std::uint8_t sizeCode = Bytes == 4 ? 3 : static_cast<std::uint8_t>(Bytes);
    D.push_back(static_cast<std::uint8_t>(Prefix | sizeCode));
    for (int i = 0; i < Bytes; ++i) {
        D.push_back(static_cast<std::uint8_t>(Value >> (8 * i)));
    }
}

constexpr std::uint8_t kUsagePage = 0x04, kLogicalMin = 0x14, kLogicalMax = 0x24,
                       kReportSize = 0x74, kReportCount = 0x94, kUsage = 0x08, kCollection = 0xA0,
                       kEndCollection = 0xC0, kInput = 0x80, kOutput = 0x90;
constexpr std::uint8_t kDataVariableAbsolute = 0x02;

const char* kFunction = "functions/hid.usb0";
const char* kConfig = "configs/c.1";

// Writes Text to the attribute file Path, as `echo -n Text > Path` does.
bool WriteAttribute(const std::string& Path, const std::string& Text, std::string& Error) {
    std::ofstream out(Path, std::ios::binary);
    out.write(Text.data(), static_cast<std::streamsize>(Text.size()));
    out.flush();
    if (!out) {
        Error = "cannot write " + Path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool MakeDir(const std::string& Path, std::string& Error) {
    if (::mkdir(Path.c_str(), 0755) != 0 && errno != EEXIST) {
        Error = "cannot make " + Path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string Hex4(std::uint16_t Value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", Value);
    return text;
}

} // namespace

std::vector<std::uint8_t> StationReportDescriptor(std::uint16_t InputBytes,
                                                  std::uint16_t OutputBytes) {
    std::vector<std::uint8_t> d;
    Item(d, kUsagePage, 0xFF00, 2); // vendor defined
    Item(d, kUsage, 0x01, 1);
    Item(d, kCollection, 0x01, 1); // application
    Item(d, kLogicalMin, 0, 1);
    Item(d, kLogicalMax, 0xFF, 2);
    Item(d, kReportSize, 8, 1);
    Item(d, kReportCount, InputBytes, 2);
    Item(d, kUsage, 0x01, 1);
    Item(d, kInput, kDataVariableAbsolute, 1);
    Item(d, kReportCount, OutputBytes, 2);
    Item(d, kUsage, 0x01, 1);
    Item(d, kOutput, kDataVariableAbsolute, 1);
    d.push_back(kEndCollection);
    return d;
}

std::vector<std::string> TReportJoiner::Push(const std::string& Piece) {
    std::vector<std::string> reports;
    if (FLength == 0) {
        return reports;
    }
    FPending += Piece;
    while (FPending.size() >= FLength) {
        reports.push_back(FPending.substr(0, FLength));
        FPending.erase(0, FLength);
    }
    return reports;
}

std::string GadgetInputReport(const std::string& StationReport, std::size_t ReportBytes) {
    std::string report = StationReport.empty() ? std::string() : StationReport.substr(1);
    report.resize(ReportBytes, '\0');
    return report;
}

bool TConfigfsGadget::Create(const TGadgetIdentity& Identity, std::string& Error) {
    const std::string strings = FDir + "/strings/0x409";
    const std::string config = FDir + "/" + kConfig;
    const std::string function = FDir + "/" + kFunction;
    if (!MakeDir(FDir, Error)) {
        return false;
    }
    FCreated = true;
    const std::string descriptor(Identity.ReportDescriptor.begin(),
                                 Identity.ReportDescriptor.end());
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

bool TConfigfsGadget::Bind(const std::string& Udc, std::string& Error) {
    if (!WriteAttribute(FDir + "/UDC", Udc, Error)) {
        return false;
    }
    FBound = true;
    return true;
}

bool TConfigfsGadget::Unbind(std::string& Error) {
    // An empty line unbinds; the kernel takes "\n" as that.
    if (!WriteAttribute(FDir + "/UDC", "\n", Error)) {
        return false;
    }
    FBound = false;
    return true;
}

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
