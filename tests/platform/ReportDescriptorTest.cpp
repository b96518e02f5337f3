// SPDX-License-Identifier: MIT
#include "platform/ReportDescriptor.h"

#include <gtest/gtest.h>
#include <ostream>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::parseReportDescriptor;
using platform::ReportLayout;
using Bytes = std::vector<std::uint8_t>;

// A vendor-defined device with one 64-byte input and one 64-byte output report, no ids.
const Bytes vendor64 = {
    0x06, 0x00, 0xFF,       // Usage Page (vendor 0xFF00)
    0x09, 0x01,             // Usage 1
    0xA1, 0x01,             // Collection (Application)
    0x15, 0x00,             //   Logical Minimum 0
    0x26, 0xFF, 0x00,       //   Logical Maximum 255
    0x75, 0x08,             //   Report Size 8
    0x95, 0x40,             //   Report Count 64
    0x09, 0x01, 0x81, 0x02, //   Input (Data, Var, Abs)
    0x09, 0x01, 0x91, 0x02, //   Output (Data, Var, Abs)
    0xC0,                   // End Collection
};

// Report 1: 8 bytes in, 32 out. Report 2: 63 bytes in, 4 out, a 1-byte feature report of 200.
const Bytes twoIds = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, //
    0x85, 0x01,                               // Report ID 1
    0x75, 0x08, 0x95, 0x08, 0x81, 0x02,       //   8 x 8 bits in
    0x95, 0x20, 0x91, 0x02,                   //   32 x 8 bits out
    0x85, 0x02,                               // Report ID 2
    0x95, 0x3F, 0x81, 0x02,                   //   63 x 8 bits in
    0x95, 0x04, 0x91, 0x02,                   //   4 x 8 bits out
    0x95, 0xC8, 0xB1, 0x02,                   //   200 x 8 bits feature: not counted
    0xC0,
};

// Which kinds of report a descriptor declares under a report id.
enum Ids { None, In, Out, Both };

// One 63-byte input report with id 1 and one 64-byte output report with id 0x40.
const Bytes outputId40 = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,       //
    0x75, 0x08,                                     // Report Size 8
    0x85, 0x01, 0x95, 0x3F, 0x09, 0x01, 0x81, 0x02, // Report ID 1: 63 bytes in
    0x85, 0x40, 0x95, 0x40, 0x09, 0x01, 0x91, 0x02, // Report ID 0x40: 64 bytes out
    0xC0,
};

struct LayoutCase {
    const char* name;
    Bytes descriptor;
    Ids ids; // which kinds of report carry an id byte
    std::uint16_t input;
    std::uint16_t output;
};

void PrintTo(const LayoutCase& Case, std::ostream* Os) {
    *Os << Case.name;
}

class ReportLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(ReportLayoutTest, LengthsCountTheIdByte) {
    const LayoutCase& c = GetParam();
    const ReportLayout layout = parseReportDescriptor(c.descriptor);
    EXPECT_EQ(layout.inputReportIds, c.ids == In || c.ids == Both);
    EXPECT_EQ(layout.outputReportIds, c.ids == Out || c.ids == Both);
    EXPECT_EQ(layout.inputReportByteLength, c.input);
    EXPECT_EQ(layout.outputReportByteLength, c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, ReportLayoutTest,
    testing::Values(
        LayoutCase{"Vendor64NoIds", vendor64, None, 65, 65},
        LayoutCase{"TwoIdsTakeTheLargest", twoIds, Both, 64, 33},
        LayoutCase{"Empty", {}, None, 0, 0},
        // A station whose output report has id 0x40: 63 bytes in under id 1, 64 out under 0x40.
        LayoutCase{"OutputId40", outputId40, Both, 64, 65},
        // Ids belong to the reports declared after a Report ID item: here the output only.
        LayoutCase{"IdOnTheOutputOnly",
                   {0x75, 0x08, 0x95, 0x40, 0x81, 0x02, 0x85, 0x40, 0x91, 0x02},
                   Out,
                   65,
                   65},
        // Pop brings back the state before the Report ID item: the input carries no id.
        LayoutCase{"PopRestoresNoId",
                   {0x75, 0x08, 0x95, 0x40, 0xA4, 0x85, 0x40, 0x91, 0x02, 0xB4, 0x81, 0x02},
                   Out,
                   65,
                   65},
        // 3 x 1 bit + 2 x 8 bits = 19 bits: 3 bytes.
        LayoutCase{"BitsRoundUp",
                   {0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02},
                   None,
                   4,
                   0},
        // Size 8, count 64 saved; 1 x 8 bits in; restored 64 x 8 bits in: 65 bytes.
        LayoutCase{
            "PushPopRestoresSizeAndCount",
            {0x75, 0x08, 0x95, 0x40, 0xA4, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0xB4, 0x81, 0x02},
            None,
            66,
            0},
        // Report 1 saved; 60 bytes in for report 2; restored report 1 gets 10 + 10 bytes.
        LayoutCase{"PushPopRestoresReportId",
                   {0x85, 0x01, 0x75, 0x08, 0x95, 0x0A, 0x81, 0x02, 0xA4, 0x85, 0x02, 0x95, 0x3C,
                    0x81, 0x02, 0xB4, 0x81, 0x02},
                   In,
                   61,
                   0},
        LayoutCase{"PopWithoutPushIsIgnored",
                   {0xB4, 0x75, 0x08, 0x95, 0x10, 0xB4, 0x91, 0x02},
                   None,
                   0,
                   17},
        // A long item whose data would read as Report Count 255 if it were not skipped.
        LayoutCase{"LongItemSkipped",
                   {0x75, 0x08, 0x95, 0x10, 0xFE, 0x02, 0x10, 0x95, 0xFF, 0x81, 0x02},
                   None,
                   17,
                   0},
        // 4-byte size and count: the product needs 64 bits and the sum saturates.
        LayoutCase{"HugeCountsSaturate",
                   {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02, 0x81,
                    0x02, 0x91, 0x02},
                   None,
                   0xFFFF,
                   0xFFFF},
        // (2^32 - 1)^2 + 2^33 bits would wrap a 64-bit sum round to 1 bit.
        LayoutCase{"SumCannotWrap",
                   {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81,
                    0x02, 0x77, 0x00, 0x00, 0x00, 0x80, 0x95, 0x04, 0x81, 0x02},
                   None,
                   0xFFFF,
                   0},
        // The last item announces 4 data bytes and has 2: the items before it count.
        LayoutCase{"TruncatedItemEndsTheWalk",
                   {0x75, 0x08, 0x95, 0x40, 0x81, 0x02, 0x97, 0xFF, 0xFF},
                   None,
                   65,
                   0},
        LayoutCase{"TruncatedLongItemEndsTheWalk",
                   {0x75, 0x08, 0x95, 0x02, 0x81, 0x02, 0xFE, 0x20, 0x10, 0x00},
                   None,
                   3,
                   0}),
    [](const testing::TestParamInfo<LayoutCase>& param) { return std::string(param.param.name); });

TEST(ReportDescriptor, EveryPrefixOfADescriptorParsesWithinItsBounds) {
    const ReportLayout full = parseReportDescriptor(twoIds);
    for (std::size_t n = 0; n <= twoIds.size(); ++n) {
        const Bytes prefix(twoIds.begin(), twoIds.begin() + static_cast<std::ptrdiff_t>(n));
        const ReportLayout layout = parseReportDescriptor(prefix);
        EXPECT_LE(layout.inputReportByteLength, full.inputReportByteLength) << n;
        EXPECT_LE(layout.outputReportByteLength, full.outputReportByteLength) << n;
    }
}

// Under the sanitizers this catches reads past the end and arithmetic overflow.
TEST(ReportDescriptor, GarbageParsesWithoutFault) {
    std::uint32_t seed = 12345;
    for (std::size_t length = 0; length < 300; ++length) {
        Bytes bytes(length);
        for (std::uint8_t& b : bytes) {
            seed = seed * 1664525U + 1013904223U;
            b = static_cast<std::uint8_t>(seed >> 24);
        }
        (void)parseReportDescriptor(bytes);
    }
    (void)parseReportDescriptor(Bytes(100, 0xFE));
    (void)parseReportDescriptor(Bytes(100, 0xA4)); // Push without end
    (void)parseReportDescriptor(Bytes(100, 0xFF));
}

struct PathCase {
    std::string devicePath;
    std::string sysfsPath;
};

void PrintTo(const PathCase& Case, std::ostream* Os) {
    *Os << Case.devicePath;
}

class ReportDescriptorPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(ReportDescriptorPathTest, DerivedFromTheHidrawNode) {
    EXPECT_EQ(platform::reportDescriptorPath(GetParam().devicePath), GetParam().sysfsPath);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ReportDescriptorPathTest,
    testing::Values(PathCase{"/dev/hidraw3", "/sys/class/hidraw/hidraw3/device/report_descriptor"},
                    PathCase{"/dev/hidraw12",
                             "/sys/class/hidraw/hidraw12/device/report_descriptor"},
                    PathCase{"hidraw0", "/sys/class/hidraw/hidraw0/device/report_descriptor"},
                    PathCase{"/dev/hidraw", ""}, PathCase{"/dev/hidrawx", ""},
                    PathCase{"/dev/hidraw1/..", ""}, PathCase{"/dev/usb/hiddev0", ""},
                    PathCase{"", ""}));

TEST(ReportDescriptor, ReadsTheFileOrNothing) {
    const std::filesystem::path file =
        std::filesystem::path(testing::TempDir()) / "welkor_report_descriptor";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(vendor64.data()),
                  static_cast<std::streamsize>(vendor64.size()));
    }
    EXPECT_EQ(platform::readReportDescriptor(file.string()), vendor64);
    std::filesystem::remove(file);
    EXPECT_FALSE(platform::readReportDescriptor(file.string()).has_value());
}

} // namespace
