// SPDX-License-Identifier: MIT
// The HID report transport: cutting byte strings into output reports with a count byte, and
// joining the payloads of waiting input reports.

#include <gtest/gtest.h>
#include <ostream>

#include <vector>

#include "link/uHidDevice.h"
#include "tests/link/FakeHidDevice.h"

using linktest::Hex;
using linktest::TFakeHidDevice;
using namespace wlink;

TEST(StrFillRightToLength, PadsCutsOrKeeps) {
    struct TCase {
        std::string Str;
        int Len;
        bool Cut;
        std::string Result;
    };
    const TCase cases[] = {
        {"abc", 5, true, std::string("abc\0\0", 5)},
        {"abc", 5, false, std::string("abc\0\0", 5)},
        {"abcdefg", 5, true, "abcde"},
        {"abcdefg", 5, false, "abcdefg"},
        {"abcde", 5, true, "abcde"},
        {"abc", 0, true, ""},
        {"abc", 0, false, "abc"},
        {"abc", -4, true, ""},
        {"abc", -4, false, "abc"},
        {"", 3, true, std::string(3, '\0')},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(StrFillRightToLength(c.Str, '\0', c.Len, c.Cut), c.Result)
            << c.Str << " " << c.Len << " " << c.Cut;
    }
    EXPECT_EQ(StrFillRightToLength("ab", '*', 4, true), "ab**");
}

class HidDeviceTest : public testing::Test {
protected:
    TFakeHidDevice Fake;
    THidDevice Device;
    void SetUp() override { Device.SetCore(&Fake); }
};

TEST_F(HidDeviceTest, InfoFrameGoesOutAsOneReport) {
    ASSERT_TRUE(Device.Write(Hex("2A 61 00 05 FE 00 F3 7E 0D")));
    ASSERT_EQ(Fake.Written.size(), 1u);
    EXPECT_EQ(Fake.Written[0], Hex("40 09 2A 61 00 05 FE 00 F3 7E 0D") + std::string(54, '\0'));
}

TEST_F(HidDeviceTest, EmptyWriteSendsOneZeroReport) {
    ASSERT_TRUE(Device.Write(""));
    ASSERT_EQ(Fake.Written.size(), 1u);
    EXPECT_EQ(Fake.Written[0], "\x40" + std::string(64, '\0'));
}

struct TCutCase {
    std::uint16_t L;
    std::size_t DataBytes;
    std::vector<int> Counts; // payload bytes per report
};

void PrintTo(const TCutCase& Case, std::ostream* Os) {
    *Os << "L " << Case.L << ", " << Case.DataBytes << " bytes";
}

class WriteCuts : public testing::TestWithParam<TCutCase> {};

TEST_P(WriteCuts, IntoFullReportsWithCountByte) {
    const TCutCase& c = GetParam();
    TFakeHidDevice fake;
    fake.FakeCaps.OutputReportByteLength = c.L;
    THidDevice device;
    device.SetCore(&fake);
    std::string data(c.DataBytes, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i % 251 + 1);
    }
    ASSERT_TRUE(device.Write(data));
    ASSERT_EQ(fake.Written.size(), c.Counts.size());
    std::string joined;
    for (std::size_t i = 0; i < fake.Written.size(); ++i) {
        const std::string& report = fake.Written[i];
        ASSERT_EQ(report.size(), c.L);
        EXPECT_EQ(static_cast<std::uint8_t>(report[0]), static_cast<std::uint8_t>(c.L - 1));
        const auto n = static_cast<std::uint8_t>(report[1]);
        EXPECT_EQ(n, c.Counts[i]);
        joined += report.substr(2, n);
        EXPECT_EQ(report.substr(2u + n), std::string(c.L - 2u - n, '\0')) << "zero fill";
    }
    EXPECT_EQ(joined, data);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, WriteCuts,
    testing::Values(TCutCase{65, 0, {0}}, TCutCase{65, 63, {63}}, TCutCase{65, 64, {63, 1}},
                    TCutCase{65, 126, {63, 63}}, TCutCase{65, 127, {63, 63, 1}},
                    TCutCase{3, 0, {0}}, TCutCase{3, 3, {1, 1, 1}}, TCutCase{9, 7, {7}},
                    TCutCase{9, 8, {7, 1}},
                    // Reports longer than 257 bytes: the count byte limits each to 255 bytes.
                    TCutCase{300, 300, {255, 45}}, TCutCase{257, 255, {255}},
                    TCutCase{258, 256, {255, 1}}));

TEST_F(HidDeviceTest, FailedReportEndsTheWrite) {
    Fake.FailWriteAt = 1;
    Fake.Error = "permission denied (/dev/hidraw3)";
    EXPECT_FALSE(Device.Write(std::string(200, 'x')));
    EXPECT_EQ(Fake.Written.size(), 2u); // the first went out, the second failed, no third
    EXPECT_EQ(Device.LastWriteError(), "permission denied (/dev/hidraw3)");
    Fake.FailWriteAt = -1;
    EXPECT_TRUE(Device.Write("x"));
    EXPECT_EQ(Device.LastWriteError(), "");
}

TEST_F(HidDeviceTest, ShortReportWriteIsAFailure) {
    Fake.ShortWrite = 64;
    EXPECT_FALSE(Device.Write(std::string(100, 'x')));
    EXPECT_EQ(Fake.Written.size(), 1u);
    EXPECT_EQ(Device.LastWriteError(), "wrote 64 of 65 bytes");
}

TEST(HidDeviceLimits, ReportsWithoutPayloadRoomGetNothing) {
    for (const int L : {0, 1, 2}) {
        TFakeHidDevice fake;
        fake.FakeCaps.OutputReportByteLength = static_cast<std::uint16_t>(L);
        THidDevice device;
        device.SetCore(&fake);
        EXPECT_FALSE(device.Write("")) << L;
        EXPECT_FALSE(device.Write("abc")) << L;
        EXPECT_TRUE(fake.Written.empty()) << L;
        EXPECT_NE(device.LastWriteError(), "");
    }
}

TEST(HidDeviceLimits, NoDeviceAttached) {
    THidDevice device;
    EXPECT_FALSE(device.Write("abc"));
    EXPECT_EQ(device.Read(), "");
}

TEST_F(HidDeviceTest, ReadWithNothingWaitingCancelsThePendingRead) {
    EXPECT_EQ(Device.Read(), "");
    EXPECT_EQ(Fake.ReadsStarted, 1);
    EXPECT_EQ(Fake.Cancels, 1);
}

TEST_F(HidDeviceTest, ReadJoinsWaitingReportsInOrder) {
    const std::string a(62, 'a'), b(62, 'b'), c(5, 'c');
    Fake.QueuePayload(a);
    Fake.QueuePayload(b);
    Fake.QueuePayload(c);
    const std::string joined = Device.Read();
    EXPECT_EQ(joined.size(), 129u);
    EXPECT_EQ(joined, a + b + c);
    EXPECT_TRUE(Fake.Input.empty());
    EXPECT_EQ(Device.Read(), "");
}

TEST_F(HidDeviceTest, MalformedReportEndsReadAndLeavesTheRestQueued) {
    Fake.QueuePayload("one");
    Fake.Input.push_back({std::string("\x00\x00zzz", 5) + std::string(60, '\0')}); // count 0
    Fake.QueuePayload("two");
    Fake.QueuePayload("three");
    EXPECT_EQ(Device.Read(), "one");
    EXPECT_EQ(Device.Read(), "twothree");
}

struct TPieceCase {
    const char* Name;
    std::uint16_t M;
    TFakeHidDevice::TInput In;
    std::string Piece; // what Read returns for this report alone
};

void PrintTo(const TPieceCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

class ReadPieces : public testing::TestWithParam<TPieceCase> {};

TEST_P(ReadPieces, StayInsideTheReport) {
    const TPieceCase& c = GetParam();
    TFakeHidDevice fake;
    fake.FakeCaps.InputReportByteLength = c.M;
    fake.Input.push_back(c.In);
    THidDevice device;
    device.SetCore(&fake);
    EXPECT_EQ(device.Read(), c.Piece);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ReadPieces,
    testing::Values(
        TPieceCase{"Ordinary", 8, {Hex("00 03 41 42 43 00 00 00")}, "ABC"},
        TPieceCase{"StartFails", 8, {Hex("00 03 41 42 43 00 00 00"), true}, ""},
        TPieceCase{"OnlyTheIdByte", 8, {Hex("00")}, ""},
        TPieceCase{"CountEqualsDelivered", 8, {Hex("00 05 41 42 43")}, ""},
        TPieceCase{"CountAboveDelivered", 8, {Hex("00 FF 41 42 43 44 45 46")}, ""},
        // A count one below the bytes delivered takes one byte of the zero-filled buffer.
        TPieceCase{"CountOneBelowDelivered", 8, {Hex("00 04 41 42 43")}, std::string("ABC\0", 4)},
        // The buffer ends before the count does: fewer bytes, never beyond the buffer.
        TPieceCase{"CountBeyondBuffer", 4, {Hex("00 03 41 42"), false, 4}, "AB"},
        // The platform claims more bytes than the buffer holds.
        TPieceCase{"ClaimBeyondBuffer", 4, {Hex("00 03 41 42"), false, 5000}, "AB"},
        TPieceCase{"LongReportTinyBuffer", 2, {Hex("00 01 41 42"), false, 4}, ""},
        TPieceCase{"InputLengthOne", 1, {Hex("00 01 41")}, ""},
        TPieceCase{"InputLengthZero", 0, {Hex("00 01 41")}, ""}),
    [](const testing::TestParamInfo<TPieceCase>& I) { return std::string(I.param.Name); });

TEST(HidDeviceCore, DetachingClearsTheHandlersOfTheOldDeviceOnly) {
    TFakeHidDevice a, b;
    for (TFakeHidDevice* d : {&a, &b}) {
        d->OnData = [] {};
        d->OnDataError = [] {};
        d->OnUnplug = [] {};
    }
    {
        THidDevice device;
        device.SetCore(&a);
        EXPECT_TRUE(a.OnData && a.OnDataError && a.OnUnplug);
        device.SetCore(&b);
        EXPECT_EQ(device.GetCore(), &b);
        EXPECT_FALSE(a.OnData || a.OnDataError || a.OnUnplug);
        EXPECT_TRUE(b.OnData && b.OnDataError && b.OnUnplug);
    }
    // Destroying the wrapper detaches b as SetCore(nullptr) does.
    EXPECT_FALSE(b.OnData || b.OnDataError || b.OnUnplug);
}
