// SPDX-License-Identifier: MIT
// The settings blocks taken apart and built without the window.

#include <QLocale>
#include <gtest/gtest.h>

#include "link/uD7toD10.h"
#include "station/SettingsBlocks.h"

using namespace station::settings;

namespace {

std::string Bytes(std::initializer_list<int> List) {
    std::string s;
    for (int b : List) {
        s += static_cast<char>(b);
    }
    return s;
}

// A sensor block: the first seven bytes, then the name filled with zero bytes to 16.
std::string SensorBytes(std::initializer_list<int> Head, const std::string& Name) {
    std::string s = Bytes(Head) + Name;
    s.resize(kSensorBlockSize, '\0');
    return s;
}

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kCzech(QLocale::Czech, QLocale::CzechRepublic);

class SettingsBlocks : public ::testing::Test {
protected:
    void SetUp() override { wlink::SetAnsiCodePage(1252); }
    void TearDown() override { wlink::SetAnsiCodePage(0); }
};

TEST_F(SettingsBlocks, CommunicationBlockFieldsAndFragments) {
    struct Case {
        std::string Data;
        int Address, Baud, Word, Protocol, Timeout, Termination;
        const char* Fragments;
    };
    const Case cases[] = {
        {Bytes({0x0A, 0x06, 0x00, 0x01, 0x0A, 0x04}), 10, 6, 0, 0, 10, 4, ""},
        {Bytes({0xFA, 0x0B, 0x05, 0x02, 0xFF, 0x64}), 250, 11, 5, 1, 255, 100, ""},
        {Bytes({0x00, 0x0C, 0x06, 0x00, 0x00, 0x65}), 0, -1, -1, -1, 0, 101,
         "1,2(12),3(6),4(0),5,6,"},
        {Bytes({0xFB, 0xFF, 0x00, 0x03, 0x01, 0x03}), 251, -1, 0, -1, 1, 3, "1,2(255),4(3),6,"},
    };
    for (const Case& c : cases) {
        const auto r = ParseCommBlock(c.Data);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->Address, c.Address);
        EXPECT_EQ(r->BaudItem, c.Baud);
        EXPECT_EQ(r->WordItem, c.Word);
        EXPECT_EQ(r->ProtocolItem, c.Protocol);
        EXPECT_EQ(r->Timeout, c.Timeout);
        EXPECT_EQ(r->Termination, c.Termination);
        EXPECT_EQ(r->Fragments, QString::fromLatin1(c.Fragments)) << c.Fragments;
    }
}

TEST_F(SettingsBlocks, BlocksOfAnyOtherLengthAreRefusedWhole) {
    for (std::size_t n : {0u, 5u, 7u}) {
        EXPECT_FALSE(ParseCommBlock(std::string(n, '\x01'))) << n;
    }
    for (std::size_t n : {0u, 6u, 22u, 24u}) {
        EXPECT_FALSE(ParseSensorBlock(1, std::string(n, '\x01'))) << n;
    }
    EXPECT_FALSE(ParseSensorBlock(4, SensorBytes({1, 0, 1, 1, 1, 0, 1}, "")));
    EXPECT_FALSE(ParseSensorBlock(0, SensorBytes({1, 0, 1, 1, 1, 0, 1}, "")));
}

TEST_F(SettingsBlocks, SensorTypeCodesPerChannel) {
    struct Case {
        int Id, Code, Item;
        const char* Fragments;
    };
    const Case cases[] = {
        {1, 0, 0, ""},        {1, 5, 5, ""},
        {2, 7, 6, ""},        {1, 6, -1, "2(?6),"},
        {2, 9, -1, "2(!9),"}, {3, 0, 0, ""},
        {3, 6, 1, ""},        {3, 1, -1, "2(?1),"},
        {3, 7, -1, "2(?7),"}, {3, 254, -1, "2(!254),"},
    };
    for (const Case& c : cases) {
        const auto r = ParseSensorBlock(c.Id, SensorBytes({c.Id, c.Code, 1, 1, 1, 0, 1}, "X"));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->TypeItem, c.Item) << c.Id << "/" << c.Code;
        EXPECT_EQ(r->Fragments, QString::fromLatin1(c.Fragments)) << c.Id << "/" << c.Code;
    }
}

TEST_F(SettingsBlocks, ChannelNumberOutsideOneToThreeIsAFragmentOnly) {
    const auto r = ParseSensorBlock(1, SensorBytes({4, 3, 1, 1, 1, 0, 1}, ""));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->Fragments, "1,");
    EXPECT_EQ(r->TypeItem, 3);
    EXPECT_EQ(ParseSensorBlock(2, SensorBytes({0, 7, 1, 1, 1, 0, 1}, ""))->Fragments, "1,");
}

TEST_F(SettingsBlocks, NamesLoseTrailingControlBytesOnly) {
    struct Case {
        std::string Name;
        QString Shown;
    };
    const Case cases[] = {
        {"Wind", "Wind"},
        {"AB ", "AB "},
        {"", ""},
        {"AB\x01\x1F", "AB"},
        {"\x01"
         "AB",
         QString(QChar(1)) + "AB"},
        {std::string(16, 'Q'), QString(16, 'Q')},
        {"Caf\xE9", QString::fromUtf8("Café")},
    };
    for (const Case& c : cases) {
        const auto r = ParseSensorBlock(2, SensorBytes({2, 1, 1, 1, 1, 9, 1}, c.Name));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->Name, c.Shown) << c.Name;
        EXPECT_EQ(r->Speed, 9);
    }
}

TEST_F(SettingsBlocks, CalibrationTextInTheLocalesSeparator) {
    struct Case {
        int Hi, Lo;
        const char* English;
        const char* Czech;
    };
    const Case cases[] = {{0x04, 0xD2, "123.4", "123,4"}, {0x0E, 0x10, "360", "360"},
                          {0x00, 0x00, "0", "0"},         {0xFF, 0xFF, "6553.5", "6553,5"},
                          {0x03, 0x84, "90", "90"},       {0x00, 0x01, "0.1", "0,1"}};
    for (const Case& c : cases) {
        const auto r = ParseSensorBlock(3, SensorBytes({3, 6, 1, c.Hi, c.Lo, 0, 1}, ""));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(CalibrationText(r->Calibration, kEnglish), c.English);
        EXPECT_EQ(CalibrationText(r->Calibration, kCzech), c.Czech);
    }
}

TEST_F(SettingsBlocks, NameTest) {
    EXPECT_TRUE(NameTextOk(""));
    EXPECT_TRUE(NameTextOk(QString(16, 'a')));
    EXPECT_FALSE(NameTextOk(QString(17, 'a')));
    EXPECT_TRUE(NameTextOk(QString(QChar(128))));
    EXPECT_FALSE(NameTextOk(QString(QChar(129))));
    EXPECT_FALSE(NameTextOk(QString(QChar(233))));
}

TEST_F(SettingsBlocks, NumbersAsTheEditorReadsThem) {
    EXPECT_EQ(ParseInt("250"), 250);
    EXPECT_EQ(ParseInt("+7"), 7);
    EXPECT_EQ(ParseInt(""), -1);
    EXPECT_EQ(ParseInt("---"), -1);
    EXPECT_EQ(ParseInt("5.0"), -1);
    EXPECT_EQ(ParseInt("99999999999"), -1);
    EXPECT_EQ(ParseDecimal("12.5", kEnglish), 12.5);
    EXPECT_FALSE(ParseDecimal("12,5", kEnglish));
    EXPECT_EQ(ParseDecimal("12,5", kCzech), 12.5);
    EXPECT_FALSE(ParseDecimal("12.5", kCzech));
    EXPECT_FALSE(ParseDecimal("1,000.5", kEnglish)); // no group separators
    EXPECT_FALSE(ParseDecimal("nan", kEnglish));
    EXPECT_FALSE(ParseDecimal("inf", kEnglish));
}

TEST_F(SettingsBlocks, BuildCommunicationBlock) {
    struct Case {
        TCommControls Controls;
        std::string Payload; // only when no fragment
        const char* Fragments;
    };
    const Case cases[] = {
        {{"1", 10, 1, 1, "255", "100"}, Bytes({0x01, 0x0A, 0x01, 0x02, 0xFF, 0x64}), ""},
        {{"10", 6, 0, 0, "10", "4"}, Bytes({0x0A, 0x06, 0x00, 0x01, 0x0A, 0x04}), ""},
        {{"251", 0, 0, 0, "0", "4"}, "", "1,5,"},
        {{"abc", 0, 0, 0, "1", "4"}, "", "1,"},
        {{"0", 0, 0, 0, "256", "3"}, "", "1,5,6,"},
        {{"5", 0, 0, 0, "1", "101"}, "", "6,"},
        // Before the first read the combos have no selection: nothing to send for them.
        {{"5", -1, -1, -1, "1", "4"}, "", "2,3,4,"},
    };
    for (const Case& c : cases) {
        const TBuilt b = BuildCommBlock(c.Controls);
        EXPECT_EQ(b.Fragments, QString::fromLatin1(c.Fragments)) << c.Fragments;
        if (b.Fragments.isEmpty()) {
            EXPECT_EQ(b.Payload, c.Payload);
        }
    }
}

TEST_F(SettingsBlocks, BuildSensorBlock) {
    struct Case {
        TSensorControls Controls;
        std::string Payload;
        const char* Fragments;
    };
    const Case cases[] = {
        {{1, 3, "", "5", "ABC"}, SensorBytes({1, 3, 1, 1, 1, 5, 1}, "ABC"), ""},
        {{3, 1, "360", "0", ""}, SensorBytes({3, 6, 1, 0x0E, 0x10, 0, 1}, ""), ""},
        {{3, 1, "90", "0", "Wind"}, SensorBytes({3, 6, 1, 0x03, 0x84, 0, 1}, "Wind"), ""},
        {{3, 1, "0.25", "0", ""}, SensorBytes({3, 6, 1, 0x00, 0x02, 0, 1}, ""), ""},
        {{3, 1, "0.75", "0", ""}, SensorBytes({3, 6, 1, 0x00, 0x08, 0, 1}, ""), ""},
        {{2, 6, "", "255", ""}, SensorBytes({2, 7, 1, 1, 1, 255, 1}, ""), ""},
        {{1, 0, "", "1", QString(20, 'x')},
         SensorBytes({1, 0, 1, 1, 1, 1, 1}, std::string(16, 'x')),
         ""},
        {{3, 1, "360.1", "0", ""}, "", "2,"},
        {{3, 1, "-0.1", "0", ""}, "", "2,"},
        {{3, 1, "12,5", "0", ""}, "", "2,"},
        {{2, 2, "", "---", ""}, "", "rm,"},
        {{2, 2, "", "256", ""}, "", "rm,"},
        {{1, 0, "", "1", QString::fromUtf8("Café")}, "", "2,"},
        {{1, -1, "", "---", ""}, "", "1,rm,"},
        {{3, 2, "x", "-1", QString::fromUtf8("é")}, "", "1,2,rm,2,"},
    };
    for (const Case& c : cases) {
        const TBuilt b = BuildSensorBlock(c.Controls, kEnglish);
        EXPECT_EQ(b.Fragments, QString::fromLatin1(c.Fragments)) << c.Fragments;
        if (b.Fragments.isEmpty()) {
            EXPECT_EQ(b.Payload, c.Payload);
        }
    }
}

TEST_F(SettingsBlocks, CalibrationIsWrittenWithTheLocalesSeparator) {
    const TBuilt b = BuildSensorBlock({3, 1, "12,5", "0", ""}, kCzech);
    EXPECT_EQ(b.Fragments, "");
    EXPECT_EQ(b.Payload.substr(3, 2), Bytes({0x00, 0x7D}));
}

TEST_F(SettingsBlocks, ReadBackOfABuiltBlockGivesTheControlsAgain) {
    const TBuilt b = BuildSensorBlock({3, 1, "123.4", "17", "Vane"}, kEnglish);
    ASSERT_EQ(b.Fragments, "");
    const auto r = ParseSensorBlock(3, b.Payload);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->Fragments, "");
    EXPECT_EQ(r->TypeItem, 1);
    EXPECT_EQ(CalibrationText(r->Calibration, kEnglish), "123.4");
    EXPECT_EQ(r->Speed, 17);
    EXPECT_EQ(r->Name, "Vane");
}

} // namespace
