// SPDX-License-Identifier: MIT
#include "tests/kernel/GadgetStation.h"

#include <gtest/gtest.h>
#include <ostream>

#include <cstdint>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "platform/ReportDescriptor.h"
#include "sim/SimStation.h"

namespace {

// The host computes the station's report lengths from the descriptor the gadget declares; they
// must be the lengths the simulated station counts, or the host's reports would not fit it.
TEST(GadgetDescriptor, HostSeesTheStationsReportLengths) {
    wlink::TManualClock clock;
    sim::TSimBus bus(clock);
    const platform::THidCaps caps = bus.AddStation().Caps();
    const platform::ReportLayout layout =
        platform::parseReportDescriptor(gadget::StationReportDescriptor(
            static_cast<std::uint16_t>(caps.InputReportByteLength - 1),
            static_cast<std::uint16_t>(caps.OutputReportByteLength - 1)));
    EXPECT_FALSE(layout.inputReportIds);
    EXPECT_FALSE(layout.outputReportIds);
    EXPECT_EQ(layout.inputReportByteLength, caps.InputReportByteLength);
    EXPECT_EQ(layout.outputReportByteLength, caps.OutputReportByteLength);

    // Lengths beyond one byte of report count, and unequal ones.
    const platform::ReportLayout wide =
        platform::parseReportDescriptor(gadget::StationReportDescriptor(300, 7));
    EXPECT_EQ(wide.inputReportByteLength, 301);
    EXPECT_EQ(wide.outputReportByteLength, 8);
}

struct TJoinCase {
    const char* Name;
    std::vector<std::size_t> Pieces; // sizes of successive reads; bytes count up from 0
    std::size_t Reports;             // whole 65-byte reports out
    std::size_t Left;                // bytes waiting for the rest of their report
};

void PrintTo(const TJoinCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

class ReportJoinerTest : public testing::TestWithParam<TJoinCase> {};

TEST_P(ReportJoinerTest, JoinsPiecesIntoWholeReportsInOrder) {
    const TJoinCase& c = GetParam();
    gadget::TReportJoiner joiner(65);
    std::string sent;
    std::string joined;
    std::size_t reports = 0;
    for (const std::size_t size : c.Pieces) {
        std::string piece;
        for (std::size_t i = 0; i < size; ++i) {
            piece += static_cast<char>((sent.size() + i) % 251);
        }
        sent += piece;
        for (const std::string& report : joiner.Push(piece)) {
            EXPECT_EQ(report.size(), 65u);
            joined += report;
            ++reports;
        }
    }
    EXPECT_EQ(reports, c.Reports);
    EXPECT_EQ(joiner.Pending(), c.Left);
    EXPECT_EQ(joined, sent.substr(0, joined.size()));
}

INSTANTIATE_TEST_SUITE_P(Pieces, ReportJoinerTest,
                         testing::Values(TJoinCase{"PacketThenRest", {64, 1}, 1, 0},
                                         TJoinCase{"TwoReportsInFourPieces", {64, 1, 64, 1}, 2, 0},
                                         TJoinCase{"WholeReportAtOnce", {65}, 1, 0},
                                         TJoinCase{"PacketAlone", {64}, 0, 64},
                                         TJoinCase{"ReportAndAHalf", {64, 1, 30}, 1, 30},
                                         TJoinCase{"EmptyReads", {0, 64, 0, 1}, 1, 0},
                                         TJoinCase{"TwoAndABitInOneRead", {140}, 2, 10}),
                         [](const testing::TestParamInfo<TJoinCase>& Info) {
                             return std::string(Info.param.Name);
                         });

TEST(ReportJoiner, ClearDropsAPartialReport) {
    gadget::TReportJoiner joiner(65);
    joiner.Push(std::string(64, 'a'));
    joiner.Clear();
    EXPECT_TRUE(joiner.Push(std::string(1, 'b')).empty());
    const std::vector<std::string> reports = joiner.Push(std::string(64, 'c'));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "b" + std::string(64, 'c'));
}

// The station's queued input report, as the platform presents it (id byte first), goes on the
// wire without the id byte, at the gadget's report length.
TEST(GadgetInputReport, DropsTheIdByteAndFitsTheReportLength) {
    const std::string station = std::string("\x00\x03", 2) + "abc" + std::string(60, '\0');
    const std::string wire = gadget::GadgetInputReport(station, 64);
    EXPECT_EQ(wire, std::string("\x03", 1) + "abc" + std::string(60, '\0'));
    EXPECT_EQ(gadget::GadgetInputReport(std::string("\x00\x02xy", 4), 8),
              std::string("\x02xy\0\0\0\0\0", 8));
    EXPECT_EQ(gadget::GadgetInputReport(std::string(70, 'z'), 64), std::string(64, 'z'));
    EXPECT_EQ(gadget::GadgetInputReport("", 4), std::string(4, '\0'));
}

} // namespace
