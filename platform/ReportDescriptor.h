// SPDX-License-Identifier: MIT
#pragma once
// HID report descriptors: the report lengths a device declares, counted as the Windows HID layer
// counts them, and where Linux keeps the descriptor of a hidraw node. Plain C++.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What the transport needs to know of a device's reports.
struct ReportLayout {
    // Input / Output reports are declared under a report id: each report of that kind then begins
    // with its id byte, on the wire and in what the system hands over. Without one, the wire
    // carries the report's data bytes only.
    bool inputReportIds = false;
    bool outputReportIds = false;
    // Bytes of the longest Input / Output report plus one for the report-id byte, which is
    // counted also when the device uses no ids. 0 when no report of that kind is declared;
    // saturates at 65535.
    std::uint16_t inputReportByteLength = 0;
    std::uint16_t outputReportByteLength = 0;
};

// Sums Report Size x Report Count of the Input and Output main items per report id. Takes any
// byte sequence: a truncated item ends the walk, long items are skipped, Pop without Push is
// ignored.
ReportLayout parseReportDescriptor(const std::vector<std::uint8_t>& descriptor);

// The layout of a descriptor that could be read; nothing when it could not, or is empty.
std::optional<ReportLayout> layoutOf(const std::optional<std::vector<std::uint8_t>>& descriptor);

// The sysfs file with the report descriptor of a hidraw node: "/dev/hidraw3" gives
// "/sys/class/hidraw/hidraw3/device/report_descriptor". Empty when the path names no hidraw node.
std::string reportDescriptorPath(const std::string& devicePath);

// The bytes of a report descriptor file (at most 64 KiB are read; the kernel allows 4 KiB);
// nothing when the file cannot be read.
std::optional<std::vector<std::uint8_t>> readReportDescriptor(const std::string& path);

} // namespace platform
