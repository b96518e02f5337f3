// SPDX-License-Identifier: MIT
// Writing settings through the real window against the simulated station: what the station
// receives for each page and input, what the status label ends with, and that a block with a bad
// field never leaves the window.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <chrono>
#include <functional>
#include <random>

#include "tests/ui/SettingsTestSupport.h"

namespace {

using namespace std::chrono_literals;

// What a row sets on its page; every control of the page is set, so the row says it all.
struct TCommInput {
    const char* Address;
    int Baud;
    int Word;
    int Protocol;
    const char* Timeout;
    const char* Termination;
};
struct TSensorInput {
    int Type;
    const char* Calibration; // Sensor C only
    const char* Speed;
    QString Name;
};

struct TWriteRow {
    const char* What;
    int Page;
    TCommInput Comm;
    TSensorInput Sensor;
    std::string Payload; // hexadecimal; empty when nothing may be sent
    const char* Status;  // lbl12 at the end
};

void Apply(ui::TWelkorZidavRS& W, const TWriteRow& Row) {
    if (Row.Page == 0) {
        Control<QLineEdit>(W, "edt1")->setText(Row.Comm.Address);
        Control<QComboBox>(W, "cbb1")->setCurrentIndex(Row.Comm.Baud);
        Control<QComboBox>(W, "cbb2")->setCurrentIndex(Row.Comm.Word);
        Control<QComboBox>(W, "cbb3")->setCurrentIndex(Row.Comm.Protocol);
        Control<QLineEdit>(W, "edt5")->setText(Row.Comm.Timeout);
        Control<QLineEdit>(W, "edt6")->setText(Row.Comm.Termination);
        return;
    }
    QComboBox* type[] = {Control<QComboBox>(W, "cbb4"), Control<QComboBox>(W, "cbb5"),
                         Control<QComboBox>(W, "cbb6")};
    QLineEdit* speed[] = {Control<QLineEdit>(W, "edt4"), Control<QLineEdit>(W, "edt8"),
                          Control<QLineEdit>(W, "edt11")};
    QLineEdit* name[] = {Control<QLineEdit>(W, "edt7"), Control<QLineEdit>(W, "edt9"),
                         Control<QLineEdit>(W, "edt12")};
    type[Row.Page - 1]->setCurrentIndex(Row.Sensor.Type);
    speed[Row.Page - 1]->setText(Row.Sensor.Speed);
    name[Row.Page - 1]->setText(Row.Sensor.Name);
    if (Row.Page == 3) {
        Control<QLineEdit>(W, "edt2")->setText(Row.Sensor.Calibration);
    }
}

const QString k20Ascii = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
const QString kAccented = QString::fromUtf8("Caf\xC3\xA9"); // e acute, code 233

const TWriteRow kWriteRows[] = {
    {"all communication fields", 0, {"1", 10, 1, 1, "255", "100"}, {}, "01 0A 01 02 FF 64", "OK"},
    {"communication upper bounds", 0, {"250", 11, 5, 0, "1", "4"}, {}, "FA 0B 05 01 01 04", "OK"},
    {"address 251, timeout 0", 0, {"251", 6, 0, 0, "0", "4"}, {}, "", "Error reading array 1,5,"},
    {"address not a number", 0, {"abc", 6, 0, 0, "10", "4"}, {}, "", "Error reading array 1,"},
    {"address 0, termination 3", 0, {"0", 6, 0, 0, "10", "3"}, {}, "", "Error reading array 1,6,"},
    {"empty address, termination 101",
     0,
     {"", 6, 0, 0, "10", "101"},
     {},
     "",
     "Error reading array 1,6,"},
    {"timeout 256", 0, {"10", 6, 0, 0, "256", "4"}, {}, "", "Error reading array 5,"},
    {"no baud rate selected", 0, {"10", -1, 0, 0, "10", "4"}, {}, "", "Error reading array 2,"},
    {"no combo selected", 0, {"10", -1, -1, -1, "10", "4"}, {}, "", "Error reading array 2,3,4,"},
    {"every communication field bad",
     0,
     {"x", -1, -1, -1, "", "-4"},
     {},
     "",
     "Error reading array 1,2,3,4,5,6,"},

    {"Davis, 360, speed 0, no name", 3, {}, {1, "360", "0", ""}, "03 06 01 0E 10 00 01", "OK"},
    {"calibration 360.1", 3, {}, {1, "360.1", "5", "Wind"}, "", "Error reading array 2,"},
    {"calibration -0.1", 3, {}, {1, "-0.1", "5", "Wind"}, "", "Error reading array 2,"},
    {"calibration not a number", 3, {}, {1, "north", "5", "Wind"}, "", "Error reading array 2,"},
    {"calibration nan", 3, {}, {1, "nan", "5", "Wind"}, "", "Error reading array 2,"},
    {"calibration inf", 3, {}, {1, "inf", "5", "Wind"}, "", "Error reading array 2,"},
    {"calibration with a comma", 3, {}, {1, "12,5", "5", "Wind"}, "", "Error reading array 2,"},
    {"calibration 0.25 goes to 2",
     3,
     {},
     {1, "0.25", "5", "Wind"},
     "03 06 01 00 02 05 01 57 69 6E 64",
     "OK"},
    {"calibration 0.35 goes to 4",
     3,
     {},
     {1, "0.35", "5", "Wind"},
     "03 06 01 00 04 05 01 57 69 6E 64",
     "OK"},
    {"calibration 123.45 goes to 1234",
     3,
     {},
     {0, "123.45", "255", "Wind"},
     "03 00 01 04 D2 FF 01 57 69 6E 64",
     "OK"},
    {"every Sensor C field bad",
     3,
     {},
     {-1, "x", "", kAccented},
     "",
     "Error reading array 1,2,rm,2,"},

    {"name of 20 characters",
     1,
     {},
     {3, "", "5", k20Ascii},
     "01 03 01 01 01 05 01 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50",
     "OK"},
    {"name of 16 characters and an accent after",
     1,
     {},
     {3, "", "5", QStringLiteral("ABCDEFGHIJKLMNOP") + kAccented},
     "01 03 01 01 01 05 01 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50",
     "OK"},
    {"accented name", 1, {}, {3, "", "5", kAccented}, "", "Error reading array 2,"},
    {"pressure is code 7", 1, {}, {6, "", "9", "P"}, "01 07 01 01 01 09 01 50", "OK"},
    {"no type selected", 1, {}, {-1, "", "5", "A"}, "", "Error reading array 1,"},
    {"speed still ---", 2, {}, {1, "", "---", "B"}, "", "Error reading array rm,"},
    {"speed 256", 2, {}, {1, "", "256", "B"}, "", "Error reading array rm,"},
    {"speed -1", 2, {}, {1, "", "-1", "B"}, "", "Error reading array rm,"},
    {"no type, bad speed, bad name",
     2,
     {},
     {-1, "", "x", kAccented},
     "",
     "Error reading array 1,rm,2,"},
};

// A payload of a row: the hexadecimal bytes, a sensor block filled with zero bytes to 23.
std::string PayloadOf(const TWriteRow& Row) {
    std::string payload = Bytes(Row.Payload);
    if (Row.Page != 0) {
        payload.resize(23, '\0');
    }
    return payload;
}

class SettingsWrite : public SettingsFixture {};

TEST_F(SettingsWrite, EachRowSendsItsBlockOrNothing) {
    for (const TWriteRow& row : kWriteRows) {
        SCOPED_TRACE(row.What);
        ShowPage(row.Page);
        Apply(*Window, row);
        Control<QPushButton>(*Window, "btnWrite")->click();
        EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), QString::fromUtf8(row.Status));
        if (row.Payload.empty()) {
            EXPECT_TRUE(Received().empty()) << HexOf(Received().empty() ? "" : Received()[0]);
        } else {
            // The write, then the read-back of the same block.
            ASSERT_EQ(Received().size(), 2U);
            EXPECT_EQ(HexOf(Received()[0]), HexOf(WriteFrame(row.Page, PayloadOf(row))));
            EXPECT_EQ(Received()[1], ReadFrame(row.Page));
            EXPECT_EQ(HexOf(Station->Block(row.Page)), HexOf(PayloadOf(row)));
        }
        Station->ClearRequests();
        EXPECT_NE(Window->Context().Activity(), ui::pages::TActivity::Writing);
    }
}

TEST_F(SettingsWrite, ADecimalCommaLocaleTakesTheCalibrationWithAComma) {
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    ShowPage(3);
    Control<QLineEdit>(*Window, "edt2")->setText("12,5");
    Control<QPushButton>(*Window, "btnWrite")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "OK");
    ASSERT_EQ(ReceivedWrites().size(), 1U);
    EXPECT_EQ(HexOf(ReceivedWrites()[0].DATA.substr(3, 2)), "00 7D");

    Station->ClearRequests();
    Control<QLineEdit>(*Window, "edt2")->setText("12.5");
    Control<QPushButton>(*Window, "btnWrite")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "Error reading array 2,");
    EXPECT_TRUE(Received().empty());
}

TEST_F(SettingsWrite, TheReadBackFollowsTheWriteAndHasTheLastWord) {
    // The station keeps the block but shows another address on the read-back.
    QStringList labelAtRequest;
    Station->ReplyOverride =
        [&](const wlink::TQueltoFormat97& Request) -> std::optional<sim::TSimStation::TReply> {
        labelAtRequest << Control<QLabel>(*Window, "lbl12")->text();
        if (Request.INST_ACK == 0xF7) {
            return sim::TSimStation::TReply{0, Bytes("00 0B 05 02 FF 64")};
        }
        return std::nullopt;
    };
    Control<QLineEdit>(*Window, "edt1")->setText("7");
    const auto start = Clock.Now();
    Control<QPushButton>(*Window, "btnWrite")->click();

    ASSERT_EQ(Received().size(), 2U);
    EXPECT_EQ(HexOf(Received()[0]), HexOf(WriteFrame(0, Bytes("07 06 00 01 0A 04"))));
    EXPECT_EQ(Received()[1], ReadFrame(0));
    EXPECT_EQ(labelAtRequest, QStringList({"Write values", "Read values"}));
    // Two exchanges of 600 ms and the 100 ms pause between them.
    EXPECT_EQ(Clock.Now() - start, 1300ms);
    // The read-back is not what was written: the label names the fields that came back
    // different, and the page shows what the station sent.
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(),
              "Read back different: Address, Baudrate, Communication word, "
              "Protocol, Quelto timeout, Modbus RTU termination");
    EXPECT_EQ(Control<QLineEdit>(*Window, "edt1")->text(), "0");
    EXPECT_EQ(Control<QComboBox>(*Window, "cbb1")->currentIndex(), 11);
    EXPECT_EQ(Control<QLineEdit>(*Window, "edt5")->text(), "255");
    EXPECT_EQ(HexOf(Station->Block(0)), "07 06 00 01 0A 04");
}

TEST_F(SettingsWrite, AWriteWithoutReplySaysSoAndReadsNothingBack) {
    Station->Faults().Active = {sim::TFault::NoReply};
    Control<QPushButton>(*Window, "btnWrite")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "Error writing to device");
    ASSERT_EQ(Received().size(), 1U);
    EXPECT_EQ(HexOf(Received()[0]), HexOf(WriteFrame(0, Bytes("0A 06 00 01 0A 04"))));
    EXPECT_NE(Window->Context().Activity(), ui::pages::TActivity::Writing);
}

TEST_F(SettingsWrite, AWriteTheStationRefusesIsNotOk) {
    // The station answers a write it refuses with an error code and keeps its block.
    Station->ReplyOverride =
        [](const wlink::TQueltoFormat97& Request) -> std::optional<sim::TSimStation::TReply> {
        if (Request.INST_ACK == 0xE7) {
            return sim::TSimStation::TReply{wlink::s97_ACK_Invalid_DATA, ""};
        }
        return std::nullopt;
    };
    const std::string before = Station->Block(0);
    Control<QLineEdit>(*Window, "edt1")->setText("99");
    Control<QPushButton>(*Window, "btnWrite")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "Refused by the station: invalid data");
    // What the user typed stays to be corrected.
    EXPECT_EQ(Control<QLineEdit>(*Window, "edt1")->text(), "99");
    EXPECT_EQ(Received().size(), 1U); // nothing to read back
    EXPECT_EQ(Station->Block(0), before);
    ChooseCzech();
    Control<QPushButton>(*Window, "btnWrite")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(),
              QString::fromUtf8("Stanice odmítla: neplatná data"));
}

TEST_F(SettingsWrite, CzechMessages) {
    ChooseCzech();
    QStringList labelAtRequest;
    Station->ReplyOverride =
        [&](const wlink::TQueltoFormat97&) -> std::optional<sim::TSimStation::TReply> {
        labelAtRequest << Control<QLabel>(*Window, "lbl12")->text();
        return std::nullopt;
    };
    Control<QPushButton>(*Window, "btnWrite")->click();
    EXPECT_EQ(labelAtRequest,
              QStringList({QString::fromUtf8("Zápis hodnot"), QString::fromUtf8("Čtení hodnot")}));
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "OK");

    Control<QLineEdit>(*Window, "edt6")->setText("3");
    Control<QPushButton>(*Window, "btnWrite")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(),
              QString::fromUtf8("Chyba při čtení pole 6,"));

    Control<QLineEdit>(*Window, "edt6")->setText("4");
    Station->Faults().Active = {sim::TFault::NoReply};
    Control<QPushButton>(*Window, "btnWrite")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(),
              QString::fromUtf8("Chyba při zápisu do zařízení"));
}

TEST_F(SettingsWrite, ASecondPressDuringTheWriteIsRefused) {
    int presses = 0;
    EveryTurnUntil([&] {
        if (Window->Context().Activity() != ui::pages::TActivity::Writing) {
            return false;
        }
        ++presses;
        Control<QPushButton>(*Window, "btnWrite")->click();
        return true;
    });
    Control<QPushButton>(*Window, "btnWrite")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(ReceivedWrites().size(), 1U);
    EXPECT_EQ(Received().size(), 2U);
    EXPECT_NE(Window->Context().Activity(), ui::pages::TActivity::Writing);
}

// Read refuses to start while a Read or a Write runs: a press during their exchanges is dropped,
// not kept for later.
TEST_F(SettingsWrite, AReadPressDuringAReadOrAWriteIsRefused) {
    struct Case {
        const char* Name;
        QPushButton* First;
        std::size_t Requests; // what the first press alone sends
    };
    const Case cases[] = {{"during a read", Control<QPushButton>(*Window, "btnRead"), 1},
                          {"during a write", Control<QPushButton>(*Window, "btnWrite"), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Station->ClearRequests();
        int presses = 0;
        EveryTurnUntil([&] {
            if (Window->Context().Activity() != ui::pages::TActivity::Reading &&
                Window->Context().Activity() != ui::pages::TActivity::Writing) {
                return false;
            }
            ++presses;
            Control<QPushButton>(*Window, "btnRead")->click();
            return true;
        });
        c.First->click();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(presses, 1);
        EXPECT_EQ(Received().size(), c.Requests);
        EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "OK");
        EXPECT_NE(Window->Context().Activity(), ui::pages::TActivity::Reading);
    }
}

TEST_F(SettingsWrite, APressDuringAnotherExchangeWritesItsOwnPageAfterIt) {
    // Pressed while the Info exchange holds the station: written when it is done.
    EveryTurnUntil([&] {
        Control<QPushButton>(*Window, "btnWrite")->click();
        return true;
    });
    Control<QPushButton>(*Window, "btnInfo")->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(ReceivedWrites().size(), 1U);
    EXPECT_EQ(ReceivedWrites()[0].INST_ACK, 0xE7);
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "OK");

    // The page changes before the write's turn: the block of the page it was pressed on goes
    // out, as that page showed it at the press, and nothing of the other page (read before so
    // that its block would pass).
    ShowPage(1);
    ShowPage(0);
    Control<QLineEdit>(*Window, "edt1")->setText("17");
    const std::string block0 = [this] {
        std::string b = Station->Block(0);
        b[0] = 17;
        return b;
    }();
    EveryTurnUntil([&] {
        Control<QPushButton>(*Window, "btnWrite")->click();
        Control<QLineEdit>(*Window, "edt1")->setText("18"); // typed after the press: not taken
        Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(1);
        return true;
    });
    Control<QPushButton>(*Window, "btnInfo")->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(ReceivedWrites().size(), 1U);
    EXPECT_EQ(ReceivedWrites()[0].INST_ACK, 0xE7);
    EXPECT_EQ(HexOf(ReceivedWrites()[0].DATA), HexOf(block0));
    EXPECT_EQ(Station->Block(0), block0);
    // The write's read-back shows the station's view in its page; the page change's own read
    // comes after it.
    EXPECT_EQ(Control<QLineEdit>(*Window, "edt1")->text(), "17");
    ASSERT_EQ(Received().size(), 4U);
    EXPECT_EQ(Received()[2], ReadFrame(0));
    EXPECT_EQ(Received()[3], ReadFrame(1));
    EXPECT_NE(Window->Context().Activity(), ui::pages::TActivity::Writing);
}

TEST_F(SettingsWrite, NothingIsWrittenFromTheValuesPage) {
    ShowPage(4);
    EXPECT_FALSE(Control<QPushButton>(*Window, "btnWrite")->isEnabled());
    Window->Settings().btnWriteClick(); // as a press would, were the button enabled
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "Error reading array L(0b)");
    EXPECT_TRUE(ReceivedWrites().empty());
}

// Before block 0 was ever read its combos have no selection: refused, no code 0xFF goes out.
TEST_F(WindowFixture, ACommunicationBlockNeverReadIsRefused) {
    sim::TSimStation& station = AddStation();
    station.Faults().Active = {sim::TFault::NoReply};
    MakeWindow();
    Window->Init();
    ASSERT_TRUE(Window->Context().StationReady());
    station.Faults().Active.clear();
    station.ClearRequests();
    ASSERT_EQ(Control<QComboBox>(*Window, "cbb1")->currentIndex(), -1);

    Control<QPushButton>(*Window, "btnWrite")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "Error reading array 1,2,3,4,5,6,");
    // Typing the fields is not enough while the combos show nothing.
    Control<QLineEdit>(*Window, "edt1")->setText("10");
    Control<QLineEdit>(*Window, "edt5")->setText("10");
    Control<QLineEdit>(*Window, "edt6")->setText("4");
    Control<QPushButton>(*Window, "btnWrite")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "Error reading array 2,3,4,");
    EXPECT_TRUE(station.Requests().empty());
}

// Every block the station receives passes the field tests of its layout.
void ExpectBlockPasses(const wlink::TQueltoFormat97& Write) {
    const std::string& d = Write.DATA;
    const auto at = [&d](std::size_t I) {
        return static_cast<unsigned>(static_cast<std::uint8_t>(d[I]));
    };
    SCOPED_TRACE(HexOf(d));
    if (Write.INST_ACK == 0xE7) {
        ASSERT_EQ(d.size(), 6U);
        EXPECT_TRUE(at(0) >= 1 && at(0) <= 250);
        EXPECT_LE(at(1), 11U);
        EXPECT_LE(at(2), 5U);
        EXPECT_TRUE(at(3) == 1 || at(3) == 2);
        EXPECT_GE(at(4), 1U);
        EXPECT_TRUE(at(5) >= 4 && at(5) <= 100);
        return;
    }
    ASSERT_EQ(Write.INST_ACK, 0x31);
    ASSERT_EQ(d.size(), 23U);
    const unsigned channel = at(0);
    ASSERT_TRUE(channel >= 1 && channel <= 3);
    const unsigned type = at(1);
    if (channel == 3) {
        EXPECT_TRUE(type == 0 || type == 6);
        EXPECT_LE(at(3) * 256 + at(4), 3600U);
    } else {
        EXPECT_TRUE(type <= 5 || type == 7);
        EXPECT_EQ(at(3), 1U);
        EXPECT_EQ(at(4), 1U);
    }
    EXPECT_EQ(at(2), 1U);
    EXPECT_EQ(at(6), 1U);
    // The name: text, then zero bytes only.
    const std::string name = d.substr(7);
    const std::size_t end = name.find('\0');
    if (end != std::string::npos) {
        EXPECT_EQ(name.find_first_not_of('\0', end), std::string::npos);
    }
}

// Text a user might type: numbers in and out of range, decimals with either separator, words,
// blanks, long and accented names, the placeholder.
QString RandomText(std::mt19937& Rng) {
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> number(-20, 400);
    switch (kind(Rng)) {
    case 0:
    case 1:
    case 2:
        return QString::number(number(Rng));
    case 3:
        return QString::number(number(Rng)) + (Rng() % 2 ? '.' : ',') +
               QString::number(Rng() % 100);
    case 4:
        return QStringLiteral("---");
    case 5:
        return QString();
    case 6:
        return QStringLiteral(" ") + QString::number(number(Rng));
    default: {
        // Up to 24 characters from ASCII, Latin-1 and beyond.
        const char16_t alphabet[] = {u'A',    u'z',    u'0',    u'9',      u' ',
                                     u'.',    u',',    u'-',    u'+',      u'\x7F',
                                     u'\x80', u'\xE9', u'\xF6', u'\x20AC', u'\x0161'};
        QString text;
        const auto length = Rng() % 25;
        for (unsigned i = 0; i < length; ++i) {
            text += QChar(alphabet[Rng() % std::size(alphabet)]);
        }
        return text;
    }
    }
}

TEST_F(SettingsWrite, RandomInputNeverSendsABadBlock) {
    std::mt19937 rng(20240611);
    QLineEdit* edits[] = {
        Control<QLineEdit>(*Window, "edt1"),  Control<QLineEdit>(*Window, "edt5"),
        Control<QLineEdit>(*Window, "edt6"),  Control<QLineEdit>(*Window, "edt2"),
        Control<QLineEdit>(*Window, "edt4"),  Control<QLineEdit>(*Window, "edt7"),
        Control<QLineEdit>(*Window, "edt8"),  Control<QLineEdit>(*Window, "edt9"),
        Control<QLineEdit>(*Window, "edt11"), Control<QLineEdit>(*Window, "edt12")};
    QComboBox* combos[] = {
        Control<QComboBox>(*Window, "cbb1"), Control<QComboBox>(*Window, "cbb2"),
        Control<QComboBox>(*Window, "cbb3"), Control<QComboBox>(*Window, "cbb4"),
        Control<QComboBox>(*Window, "cbb5"), Control<QComboBox>(*Window, "cbb6")};
    int sent = 0;
    int refused = 0;
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        ShowPage(static_cast<int>(rng() % 4));
        if (rng() % 2 != 0) {
            // The station's values again, to be mixed with new ones.
            Control<QPushButton>(*Window, "btnRead")->click();
            Station->ClearRequests();
        }
        for (QLineEdit* edit : edits) {
            if (rng() % 2 != 0) {
                edit->setText(RandomText(rng));
            }
        }
        for (QComboBox* combo : combos) {
            if (rng() % 3 == 0) {
                combo->setCurrentIndex(
                    static_cast<int>(rng() % static_cast<unsigned>(combo->count() + 1)) - 1);
            }
        }
        Control<QPushButton>(*Window, "btnWrite")->click();
        const auto writes = ReceivedWrites();
        const QString status = Control<QLabel>(*Window, "lbl12")->text();
        if (writes.empty()) {
            // Refused with the fragments: nothing went out.
            EXPECT_TRUE(status.startsWith("Error reading array ")) << status.toStdString();
            EXPECT_TRUE(Received().empty());
            ++refused;
        } else {
            ASSERT_EQ(writes.size(), 1U);
            ExpectBlockPasses(writes[0]);
            ++sent;
        }
    }
    // The input must reach both outcomes often, or the test proves little.
    EXPECT_GT(sent, 30);
    EXPECT_GT(refused, 30);
}

} // namespace
