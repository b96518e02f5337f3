// SPDX-License-Identifier: MIT
// Frame checksum, encoder and decoder of the Quelto format-97 frames.

#include <gtest/gtest.h>
#include <ostream>

#include "link/uQuelto97.h"
#include "link/uQueltoCore.h"
#include "tests/link/FakeHidDevice.h"

using linktest::Hex;
using namespace wlink;

TEST(sCountCRC, IsTheComplementOfTheByteSum) {
    // No bytes sum to 0, and the complement of 0 is 0xFF.
    EXPECT_EQ(sCountCRC(""), 0xFF);
    // The bytes sum to 0x281; the low byte 0x81 is kept and its complement is 0x7E.
    EXPECT_EQ(sCountCRC(Hex("2A 61 00 05 FE 00 F3")), 0x7E);
    // Sum 0x100 wraps to 0x00.
    EXPECT_EQ(sCountCRC(Hex("80 80")), 0xFF);
    EXPECT_EQ(sCountCRC(Hex("FF")), 0x00);
}

// Data holds raw bytes as the encoder takes them, while Frame is hex text that the test passes
// through Hex before comparing.
struct TEncodeCase {
    const char* Name;
    std::uint8_t Inst;
    std::string Data;
    const char* Frame;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing case is reported by
// its name and not as a dump of the struct's bytes.
void PrintTo(const TEncodeCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

class EncodeFrames : public testing::TestWithParam<TEncodeCase> {};

TEST_P(EncodeFrames, GiveTheWireBytes) {
    const TEncodeCase& c = GetParam();
    EXPECT_EQ(sEncode_S97(s97_ADR_Universal, 0, c.Inst, c.Data), Hex(c.Frame));
}

// NUM is 5 without data and 6 with one data byte. In block1 the eight bytes before the checksum
// sum to 0x1C0, so the checksum is the complement of 0xC0, 0x3F.
INSTANTIATE_TEST_SUITE_P(
    RequestFrames, EncodeFrames,
    testing::Values(TEncodeCase{"info", 0xF3, "", "2A 61 00 05 FE 00 F3 7E 0D"},
                    TEncodeCase{"sn", 0xFA, "", "2A 61 00 05 FE 00 FA 77 0D"},
                    TEncodeCase{"block0", 0xF7, "", "2A 61 00 05 FE 00 F7 7A 0D"},
                    TEncodeCase{"block1", 0x30, "\x01", "2A 61 00 06 FE 00 30 01 3F 0D"},
                    TEncodeCase{"block2", 0x30, "\x02", "2A 61 00 06 FE 00 30 02 3E 0D"},
                    TEncodeCase{"block3", 0x30, "\x03", "2A 61 00 06 FE 00 30 03 3D 0D"},
                    TEncodeCase{"measure1", 0x58, "\x01", "2A 61 00 06 FE 00 58 01 17 0D"},
                    TEncodeCase{"measure2", 0x58, "\x02", "2A 61 00 06 FE 00 58 02 16 0D"},
                    TEncodeCase{"measure3", 0x58, "\x03", "2A 61 00 06 FE 00 58 03 15 0D"}),
    [](const testing::TestParamInfo<TEncodeCase>& I) { return std::string(I.param.Name); });

TEST(sEncode_S97, LongDataPutsNumHighByteFirst) {
    const std::string data(300, '\xA5');
    const std::string frame = sEncode_S97('\x07', 0x42, 0x31, data);
    // Seven header bytes, 300 of data, the checksum and CR make 309. NUM leaves out the first four
    // bytes, so it is 305, or 0x0131, and goes out as 01 31.
    ASSERT_EQ(frame.size(), 309u);
    EXPECT_EQ(frame.substr(0, 7), Hex("2A 61 01 31 07 42 31"));
    EXPECT_EQ(frame.substr(7, 300), data);
    // The checksum covers everything in front of it, from the first header byte to the last data
    // byte: 307 bytes here.
    EXPECT_EQ(static_cast<std::uint8_t>(frame[307]), sCountCRC(frame.substr(0, 307)));
    EXPECT_EQ(frame[308], CR);
}

TEST(sDecode_S97_e, RoundTripsEncodedFramesOfEveryShape) {
    // The longest data gives NUM 65530 + 5 = 65535, the largest value its two bytes can hold. The
    // others include empty data and both sides of the 255 to 256 step.
    for (const std::size_t len : {0u, 1u, 2u, 23u, 255u, 256u, 65530u}) {
        std::string data(len, '\0');
        for (std::size_t i = 0; i < len; ++i) {
            // 7 is odd, so 256 consecutive values of i give every byte value once. The longer data
            // therefore contains 0x2A and 0x0D, which must not be taken for the start or end of a
            // frame.
            data[i] = static_cast<char>(i * 7 + 3);
        }
        const std::string frame = sEncode_S97('\x11', 0x22, 0x33, data);
        std::string err;
        const TQueltoFormat97 f = sDecode_S97_e(err, frame);
        EXPECT_EQ(err, "") << len;
        EXPECT_EQ(f.NUM, len + 5);
        EXPECT_EQ(f.ADR, '\x11');
        EXPECT_EQ(f.SIG, 0x22);
        EXPECT_EQ(f.INST_ACK, 0x33);
        EXPECT_EQ(f.DATA, data);
        EXPECT_EQ(f.SUMA, static_cast<std::uint8_t>(frame[frame.size() - 2]));
        EXPECT_EQ(f.CR, CR);
    }
}

TEST(sDecode_S97_e, ReplyFieldsAreHandedBackAsReceived) {
    std::string err;
    // NUM 8 is the fixed 5 plus three data bytes. The checksum that fits these bytes would be
    // 0xA1, so 0x99 shows that SUMA is copied from the packet and not computed.
    const TQueltoFormat97 f = sDecode_S97_e(err, Hex("2A 61 00 08 FE 07 00 41 42 43 99 0D"));
    EXPECT_EQ(err, "");
    EXPECT_EQ(f.PRE, '*');
    EXPECT_EQ(f.FRM, 0x61);
    EXPECT_EQ(f.NUM, 8);
    EXPECT_EQ(f.ADR, '\xFE');
    EXPECT_EQ(f.SIG, 7);
    EXPECT_EQ(f.INST_ACK, static_cast<std::uint8_t>(s97_ACK_OK));
    EXPECT_EQ(f.DATA, "ABC");
    EXPECT_EQ(f.SUMA, 0x99); // wrong checksum, not checked
    EXPECT_EQ(f.CR, '\r');
}

struct TDecodeCase {
    const char* Name;
    std::string Packet;
    const char* Err;  // appended to "prior"
    std::string Data; // when decoding succeeds
};

void PrintTo(const TDecodeCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

class DecodePackets : public testing::TestWithParam<TDecodeCase> {};

// Only the packet's length and its NUM can cause a rejection; the table has packets with a wrong
// first byte, checksum or end byte that still decode.
TEST_P(DecodePackets, DecideOnLengthAlone) {
    const TDecodeCase& c = GetParam();
    // Starting from a non-empty text shows that the decoder keeps what is already there, both on
    // success and on failure.
    std::string err = "prior";
    const TQueltoFormat97 f = sDecode_S97_e(err, c.Packet);
    EXPECT_EQ(err, std::string("prior") + c.Err);
    if (std::string(c.Err).empty()) {
        EXPECT_EQ(f.DATA, c.Data);
    } else {
        EXPECT_EQ(f.CR, 0);
    }
}

// A packet needs at least nine bytes and at least NUM + 4. NumOnePastEnd has NUM 6, which needs
// ten bytes, but holds nine; TwoFramesBackToBack also has NUM 6, so only its first ten bytes are
// decoded.
INSTANTIATE_TEST_SUITE_P(
    Packets, DecodePackets,
    testing::Values(
        TDecodeCase{"Empty", "", " Decode:Len<9", ""},
        TDecodeCase{"EightBytes", Hex("2A 61 00 05 FE 00 00 7E"), " Decode:Len<9", ""},
        TDecodeCase{"NineBytesNum5", Hex("2A 61 00 05 FE 00 00 7E 0D"), "", ""},
        TDecodeCase{"WrongFirstByte", Hex("00 61 00 06 FE 00 00 5A 00 00"), "", "Z"},
        TDecodeCase{"WrongChecksumAndEnd", Hex("2A 61 00 06 FE 00 00 5A 00 00"), "", "Z"},
        TDecodeCase{"TwoFramesBackToBack",
                    Hex("2A 61 00 06 FE 00 00 31 00 0D 2A 61 00 06 FE 00 00 32 00 0D"), "", "1"},
        TDecodeCase{"FrameWithTrailingBytes", Hex("2A 61 00 05 FE 00 00 7E 0D FF FF"), "", ""},
        // NUM below 5: no DATA; SUMA and CR come from offsets NUM + 2 and NUM + 3.
        TDecodeCase{"NumZero", Hex("2A 61 00 00 FE 00 00 7E 0D"), "", ""},
        TDecodeCase{"NumOnePastEnd", Hex("2A 61 00 06 FE 00 00 41 42"), " Decode:NUM>len", ""},
        TDecodeCase{"NumFarPastEnd", Hex("2A 61 FF FF FE 00 00 41 42 43"), " Decode:NUM>len", ""},
        TDecodeCase{"Garbage", Hex("FF FF FF FF FF FF FF FF FF FF FF"), " Decode:NUM>len", ""},
        TDecodeCase{"ZerosDecode", std::string(12, '\0'), "", ""}),
    [](const testing::TestParamInfo<TDecodeCase>& I) { return std::string(I.param.Name); });

// One text collects errors over three calls: five bytes are too short, the second packet adds
// nothing, and NUM 9 would need 13 bytes where nine are given.
TEST(sDecode_S97_e, ErrIsOnlyAppendedTo) {
    std::string err;
    sDecode_S97_e(err, "short");
    sDecode_S97_e(err, Hex("2A 61 00 05 FE 00 00 7E 0D"));
    sDecode_S97_e(err, Hex("2A 61 00 09 FE 00 00 7E 0D"));
    EXPECT_EQ(err, " Decode:Len<9 Decode:NUM>len");
}
