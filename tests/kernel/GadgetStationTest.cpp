// SPDX-License-Identifier: MIT
#include "tests/kernel/GadgetStation.h"

#include <gtest/gtest.h>
#include <ostream>

#include <cstdint>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "link/uQuelto97.h"
#include "platform/ReportDescriptor.h"
#include "sim/SimStation.h"

namespace {

const gadget::TWireFormat kNoIds{};
const gadget::TWireFormat kOutputId40 = gadget::TWireFormat::WithOutputReportId(0x40);

struct TFormatCase {
    const char* Name;
    gadget::TWireFormat Format;
    std::uint16_t HostInput, HostOutput; // report lengths the host counts, id byte included
    std::size_t OutputOnTheWire;
};

void PrintTo(const TFormatCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

class GadgetDescriptorTest : public testing::TestWithParam<TFormatCase> {};

// The host computes the station's report lengths and ids from the descriptor the gadget
// declares; they must be the lengths the simulated station counts, or the host's reports would
// not fit it.
TEST_P(GadgetDescriptorTest, HostSeesTheStationsReportsAsDeclared) {
    const TFormatCase& c = GetParam();
    const platform::ReportLayout layout =
        platform::parseReportDescriptor(gadget::StationReportDescriptor(c.Format));
    EXPECT_EQ(layout.inputReportIds, c.Format.ReportIds());
    EXPECT_EQ(layout.outputReportIds, c.Format.ReportIds());
    EXPECT_EQ(layout.inputReportByteLength, c.HostInput);
    EXPECT_EQ(layout.outputReportByteLength, c.HostOutput);
    EXPECT_EQ(c.Format.HostCaps().InputReportByteLength, c.HostInput);
    EXPECT_EQ(c.Format.HostCaps().OutputReportByteLength, c.HostOutput);
    EXPECT_EQ(c.Format.OutputReportBytes(), c.OutputOnTheWire);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, GadgetDescriptorTest,
    testing::Values(TFormatCase{"NoReportIds", kNoIds, 65, 65, 64},
                    // Input: id 1 and 63 bytes, one packet; output: id 0x40 and 64 bytes.
                    TFormatCase{"OutputReportId40", kOutputId40, 64, 65, 65}),
    [](const testing::TestParamInfo<TFormatCase>& Info) { return std::string(Info.param.Name); });

// Without ids the gadget's station is the simulated station as it is everywhere else.
TEST(GadgetDescriptor, WithoutIdsTheStationKeepsItsLengths) {
    wlink::TManualClock clock;
    sim::TSimBus bus(clock);
    const platform::THidCaps caps = bus.AddStation().Caps();
    EXPECT_EQ(kNoIds.HostCaps().InputReportByteLength, caps.InputReportByteLength);
    EXPECT_EQ(kNoIds.HostCaps().OutputReportByteLength, caps.OutputReportByteLength);

    // Lengths beyond one byte of report count, and unequal ones.
    const platform::ReportLayout wide =
        platform::parseReportDescriptor(gadget::StationReportDescriptor(300, 7));
    EXPECT_EQ(wide.inputReportByteLength, 301);
    EXPECT_EQ(wide.outputReportByteLength, 8);
}

struct TJoinCase {
    const char* Name;
    std::size_t Length;                 // the report on the wire; packets of 64
    std::vector<std::size_t> Pieces;    // sizes of successive reads; bytes count up from 0
    std::vector<std::size_t> Transfers; // sizes of the transfers out
    std::size_t Left;                   // bytes waiting for the rest of their transfer
};

void PrintTo(const TJoinCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

class ReportJoinerTest : public testing::TestWithParam<TJoinCase> {};

TEST_P(ReportJoinerTest, PacketsMakeTransfersInOrder) {
    const TJoinCase& c = GetParam();
    gadget::TReportJoiner joiner(c.Length, 64);
    std::string sent;
    std::string joined;
    std::vector<std::size_t> transfers;
    for (const std::size_t size : c.Pieces) {
        std::string piece;
        for (std::size_t i = 0; i < size; ++i) {
            piece += static_cast<char>((sent.size() + i) % 251);
        }
        sent += piece;
        for (const std::string& transfer : joiner.Push(piece)) {
            joined += transfer;
            transfers.push_back(transfer.size());
        }
    }
    EXPECT_EQ(transfers, c.Transfers);
    EXPECT_EQ(joiner.Pending(), c.Left);
    EXPECT_EQ(joined, sent.substr(0, joined.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, ReportJoinerTest,
    testing::Values(
        // A report with id: a full packet, then the short one that ends the transfer.
        TJoinCase{"PacketThenRest", 65, {64, 1}, {65}, 0},
        TJoinCase{"TwoReportsInFourPieces", 65, {64, 1, 64, 1}, {65, 65}, 0},
        TJoinCase{"PacketAlone", 65, {64}, {}, 64},
        // A short packet ends a transfer, whole or not.
        TJoinCase{"ReportAndAShortOne", 65, {64, 1, 30}, {65, 30}, 0},
        // A zero-length packet ends one of full packets.
        TJoinCase{"ZeroLengthPacketEndsATransfer", 65, {0, 64, 0, 1}, {64, 1}, 0},
        // Full packets past the report's length: one transfer, as the buffer filled.
        TJoinCase{"TwoFullPackets", 65, {64, 64, 1}, {128, 1}, 0},
        // Without ids a report is one full packet.
        TJoinCase{"ReportWithoutId", 64, {64, 64}, {64, 64}, 0},
        // The 65 bytes that reach a station without ids when byte 0 is sent.
        TJoinCase{"ByteZeroSentToAStationWithoutIds", 64, {64, 1}, {64, 1}, 0}),
    [](const testing::TestParamInfo<TJoinCase>& Info) { return std::string(Info.param.Name); });

TEST(ReportJoiner, ClearDropsAPartialTransfer) {
    gadget::TReportJoiner joiner(65, 64);
    joiner.Push(std::string(64, 'a'));
    joiner.Clear();
    EXPECT_EQ(joiner.Pending(), 0u);
    const std::vector<std::string> transfers = joiner.Push(std::string(64, 'c'));
    EXPECT_TRUE(transfers.empty());
    EXPECT_EQ(joiner.Push("d"), std::vector<std::string>{std::string(64, 'c') + "d"});
}

// The info request, and a packet of Size bytes that starts with Head.
const std::string kInfo = wlink::sEncode_S97(wlink::s97_ADR_Universal, 0, 0xF3, "");
std::string Packet(const std::string& Head, std::size_t Size) {
    std::string packet = Head;
    packet.resize(Size, '\0');
    return packet;
}
std::string Byte(int Value) {
    return std::string(1, static_cast<char>(Value));
}

struct TStrictCase {
    const char* Name;
    gadget::TWireFormat Format;
    std::vector<std::string> Packets; // as the reads of the gadget node give them
    std::size_t Requests;             // request frames the station took
    std::vector<std::string> Ignored; // the lines the endpoint gives
};

void PrintTo(const TStrictCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

class StrictStationTest : public testing::TestWithParam<TStrictCase> {};

// The station takes an output report as a real firmware does: whole, under its declared report
// id (or none), with a count that fits; anything else is ignored and said so.
TEST_P(StrictStationTest, TakesWholeReportsOfTheDeclaredForm) {
    const TStrictCase& c = GetParam();
    wlink::TManualClock clock;
    sim::TSimBus bus(clock);
    sim::TSimStation& station = bus.AddStation();
    station.SetCaps(c.Format.HostCaps());
    gadget::TOutputEndpoint endpoint(station, c.Format);
    std::vector<std::string> ignored;
    for (const std::string& packet : c.Packets) {
        for (const std::string& line : endpoint.Take(packet)) {
            ignored.push_back(line);
        }
    }
    EXPECT_EQ(station.Requests().size(), c.Requests);
    EXPECT_EQ(ignored, c.Ignored);
}

const std::string kCount = Byte(static_cast<int>(kInfo.size()));

INSTANTIATE_TEST_SUITE_P(
    Reports, StrictStationTest,
    testing::Values(
        // Without report ids: 64 bytes, the count first.
        TStrictCase{"NoIdsAsWindowsSendsIt", kNoIds, {Packet(kCount + kInfo, 64)}, 1, {}},
        TStrictCase{"NoIdsFullCount", kNoIds, {Packet(Byte(63) + kInfo, 64)}, 1, {}},
        // Byte 0 sent as data: 0x40 read as the count, then a packet of 1 byte.
        TStrictCase{"NoIdsByteZeroSent",
                    kNoIds,
                    {Packet(Byte(0x40) + kCount + kInfo, 64), Byte(0)},
                    0,
                    {"ignored a report whose count 64 does not fit in 63 bytes",
                     "ignored a transfer of length 1, not a whole report of 64 bytes"}},
        TStrictCase{"NoIdsShortReport",
                    kNoIds,
                    {Packet(kCount + kInfo, 30)},
                    0,
                    {"ignored a transfer of length 30, not a whole report of 64 bytes"}},
        // Output report id 0x40: the id, then 64 bytes, the count first.
        TStrictCase{
            "Id40AsSent", kOutputId40, {Packet(Byte(0x40) + kCount + kInfo, 64), Byte(0)}, 1, {}},
        TStrictCase{"Id40OtherId",
                    kOutputId40,
                    {Packet(Byte(0x41) + kCount + kInfo, 64), Byte(0)},
                    0,
                    {"ignored report id 41, not 40"}},
        TStrictCase{"Id40CountDoesNotFit",
                    kOutputId40,
                    {Packet(Byte(0x40) + Byte(64) + kInfo, 64), Byte(0)},
                    0,
                    {"ignored a report whose count 64 does not fit in 63 bytes"}},
        // Reports without the id, as for a station without ids: one full packet each, so the
        // station's receive buffer fills with two of them.
        TStrictCase{"Id40ReportsWithoutTheId",
                    kOutputId40,
                    {Packet(kCount + kInfo, 64), Packet(kCount + kInfo, 64)},
                    0,
                    {"ignored a transfer of length 128, not a whole report of 65 bytes"}},
        TStrictCase{"Id40ShortReport",
                    kOutputId40,
                    {Packet(Byte(0x40) + kCount + kInfo, 20)},
                    0,
                    {"ignored a transfer of length 20, not a whole report of 65 bytes"}}),
    [](const testing::TestParamInfo<TStrictCase>& Info) { return std::string(Info.param.Name); });

// A station that ignored reports takes the next whole one as ever.
TEST(StrictStation, TakesTheNextWholeReportAfterIgnoredOnes) {
    wlink::TManualClock clock;
    sim::TSimBus bus(clock);
    sim::TSimStation& station = bus.AddStation();
    gadget::TOutputEndpoint endpoint(station, kNoIds);
    EXPECT_EQ(endpoint.Take(Packet(Byte(0x40) + kCount + kInfo, 64)).size(), 1u);
    EXPECT_EQ(endpoint.Take(Byte(0)).size(), 1u);
    EXPECT_TRUE(endpoint.Take(Packet(kCount + kInfo, 64)).empty());
    ASSERT_EQ(station.Requests().size(), 1u);
    EXPECT_EQ(station.Requests()[0], kInfo);
}

struct TInputCase {
    const char* Name;
    gadget::TWireFormat Format;
    std::string Station; // the station's queued report, id byte first as the platform shows it
    std::string Wire;
};

void PrintTo(const TInputCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

class GadgetInputReportTest : public testing::TestWithParam<TInputCase> {};

// The station's queued input report, as the platform presents it (id byte first), goes on the
// wire with the declared input report id or, without ids, without an id byte, at the length of
// one packet.
TEST_P(GadgetInputReportTest, CarriesTheDeclaredIdAndFitsOnePacket) {
    const TInputCase& c = GetParam();
    EXPECT_EQ(gadget::GadgetInputReport(c.Station, c.Format), c.Wire);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, GadgetInputReportTest,
    testing::Values(TInputCase{"NoIds", kNoIds, Packet(std::string("\x00\x03", 2) + "abc", 65),
                               Packet("\x03"
                                      "abc",
                                      64)},
                    TInputCase{"NoIdsCut", kNoIds, std::string(70, 'z'), std::string(64, 'z')},
                    TInputCase{"NoIdsEmpty", kNoIds, "", std::string(64, '\0')},
                    TInputCase{"Id1", kOutputId40, Packet(std::string("\x00\x03", 2) + "abc", 64),
                               Packet("\x01\x03"
                                      "abc",
                                      64)},
                    TInputCase{"Id1Cut", kOutputId40, std::string(1, '\0') + std::string(70, 'z'),
                               "\x01" + std::string(63, 'z')}),
    [](const testing::TestParamInfo<TInputCase>& Info) { return std::string(Info.param.Name); });

} // namespace
