// SPDX-License-Identifier: MIT
// welkor-zidav-ctl's subcommands against the simulated station: both output forms, refusals of
// bad values and bad command lines with nothing sent, the choice among two stations, and a
// station that does not answer.

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>

#include "station/ValuesCsv.h"
#include "tests/common/FullDisk.h"
#include "tests/common/NonRegularFiles.h"
#include "tests/common/StationHidSystem.h"
#include "tests/ctl/CtlFixture.h"
#include "tests/sim/SimRig.h"

using namespace ctltest;
using namespace std::chrono_literals;

namespace {

// A command line as a test name: its words without dashes, joined by "_"; other characters
// become "_".
std::string ArgsName(const std::vector<std::string>& Args) {
    std::string name;
    for (const std::string& arg : Args) {
        std::string word = arg.substr(arg.rfind("--", 0) == 0 ? 2 : 0);
        for (char& c : word) {
            const auto u = static_cast<unsigned char>(c);
            if (!(std::isalnum(u) != 0 && u < 0x80)) {
                c = '_';
            }
        }
        name += (name.empty() ? "" : "_") + word;
    }
    return name.empty() ? "NoArguments" : name;
}

// A command line as ctest and gtest show a case: the words in single quotes.
std::string ArgsText(const std::vector<std::string>& Args) {
    std::string text;
    for (const std::string& arg : Args) {
        text += (text.empty() ? "'" : " '") + arg + "'";
    }
    return text.empty() ? "(no arguments)" : text;
}

struct TFormsCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* Human; // a line part people see
    std::function<void(const QJsonObject& Json, const sim::TSimStation& Station)> CheckJson;
};

void PrintTo(const TFormsCase& Case, std::ostream* Os) {
    *Os << Case.Name << " " << ArgsText(Case.Args);
}

class EveryCommand : public CtlTest, public testing::WithParamInterface<TFormsCase> {};

TEST_P(EveryCommand, AnswersInBothForms) {
    const TFormsCase& c = GetParam();
    const TRun human = Run(c.Args);
    EXPECT_EQ(human.Code, 0) << human.Err;
    EXPECT_NE(human.Out.find(c.Human), std::string::npos) << human.Out;
    EXPECT_EQ(human.Err, "");

    std::vector<std::string> args = {"--json"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TRun json = Run(args);
    EXPECT_EQ(json.Code, 0) << json.Err;
    // One object on one line.
    EXPECT_EQ(json.Out.find('\n'), json.Out.size() - 1) << json.Out;
    ASSERT_FALSE(json.Json().isEmpty()) << json.Out;
    c.CheckJson(json.Json(), *Station);
}

INSTANTIATE_TEST_SUITE_P(
    Ctl, EveryCommand,
    testing::Values(
        TFormsCase{"List",
                   {"list"},
                   "* sim:/hidraw1     16D0:0E57  WZ-0001      Korvant s.r.o. / Welkor Zidav RS",
                   [](const QJsonObject& J, const sim::TSimStation&) {
                       const QJsonArray devices = J["devices"].toArray();
                       ASSERT_EQ(devices.size(), 2);
                       EXPECT_FALSE(devices[0]["station"].toBool());
                       EXPECT_TRUE(devices[1]["station"].toBool());
                       EXPECT_EQ(devices[1]["serial"].toString(), "WZ-0001");
                       EXPECT_EQ(devices[1]["vendor_id"].toInt(), 0x16D0);
                   }},
        TFormsCase{"Info",
                   {"info"},
                   "Welkor Zidav RS, fw 2.14\n",
                   [](const QJsonObject& J, const sim::TSimStation&) {
                       EXPECT_EQ(J["info"].toString(), "Welkor Zidav RS, fw 2.14");
                   }},
        TFormsCase{"Serial",
                   {"sn"},
                   "1234/567\n",
                   [](const QJsonObject& J, const sim::TSimStation&) {
                       EXPECT_EQ(J["serial"].toString(), "1234/567");
                       EXPECT_EQ(J["raw"].toString(), "04 D2 02 37 00 00 00 00");
                   }},
        TFormsCase{"ReadOneBlock",
                   {"read", "comm"},
                   "  baudrate     9600\n",
                   [](const QJsonObject& J, const sim::TSimStation&) {
                       const QJsonObject comm = J["blocks"]["comm"].toObject();
                       EXPECT_EQ(comm["address"].toInt(), 10);
                       EXPECT_EQ(comm["baudrate"].toInt(), 9600);
                       EXPECT_EQ(comm["word"].toString(), "8N1");
                       EXPECT_EQ(comm["protocol"].toString(), "quelto");
                       EXPECT_EQ(comm["raw"].toString(), "0A 06 00 01 0A 04");
                       EXPECT_EQ(J["blocks"].toObject().size(), 1);
                   }},
        TFormsCase{
            "ReadAll",
            {"read"},
            "Sensor C (c)\n  type         \"davis\"\n",
            [](const QJsonObject& J, const sim::TSimStation&) {
                EXPECT_EQ(J["blocks"].toObject().keys(), QStringList({"a", "b", "c", "comm"}));
                EXPECT_EQ(J["blocks"]["a"]["type"].toString(), "sht3x");
                EXPECT_EQ(J["blocks"]["a"]["name"].toString(), "Outdoor");
                EXPECT_TRUE(J["problems"].toArray().isEmpty());
            }},
        TFormsCase{"Values",
                   {"values"},
                   "  B  Atmospheric pressure ",
                   [](const QJsonObject& J, const sim::TSimStation&) {
                       const QJsonArray channels = J["channels"].toArray();
                       ASSERT_EQ(channels.size(), 3);
                       const QJsonObject temp = channels[0]["values"][0].toObject();
                       EXPECT_EQ(temp["quantity"].toString(), "Temperature");
                       EXPECT_EQ(temp["unit"].toString(), QString::fromUtf8("°C"));
                       EXPECT_TRUE(temp["ok"].toBool());
                       EXPECT_EQ(channels[2]["values"][1]["quantity"].toString(), "Wind speed");
                   }},
        TFormsCase{"Write",
                   {"write", "--name-a", "Garden", "--baudrate=19200"},
                   "a: written, read back and verified (name \"Outdoor\" -> \"Garden\")",
                   [](const QJsonObject& J, const sim::TSimStation& S) {
                       // The second run finds the first run's values already there.
                       EXPECT_EQ(J["written"].toArray(), QJsonArray({"comm", "a"}));
                       EXPECT_EQ(Name(S.Block(1)), "Garden");
                       EXPECT_EQ(static_cast<int>(S.Block(0)[1]), 7); // 19200
                   }},
        TFormsCase{"Detect",
                   {"detect", "a"},
                   "Sensor A: detected sht3x\n",
                   [](const QJsonObject& J, const sim::TSimStation& S) {
                       EXPECT_EQ(J["type"].toString(), "sht3x");
                       // The request carried the detect code in place of the type.
                       bool detectSent = false;
                       for (const auto& r : S.DecodedRequests()) {
                           detectSent = detectSent || (r.INST_ACK == 0x31 && r.DATA.size() == 23 &&
                                                       static_cast<std::uint8_t>(r.DATA[1]) == 254);
                       }
                       EXPECT_TRUE(detectSent);
                   }},
        TFormsCase{"CalibrateNorth",
                   {"calibrate-north"},
                   "north calibration: ",
                   [](const QJsonObject& J, const sim::TSimStation& S) {
                       const std::string c = S.Block(3);
                       const int tenths =
                           static_cast<std::uint8_t>(c[3]) * 256 + static_cast<std::uint8_t>(c[4]);
                       EXPECT_LE(tenths, 3600);
                       EXPECT_DOUBLE_EQ(J["north"].toDouble(), tenths / 10.0);
                   }},
        TFormsCase{"BackupToStandardOutput",
                   {"backup", "-"},
                   "\"format\": \"welkor-zidav-backup\"",
                   [](const QJsonObject& J, const sim::TSimStation& S) {
                       EXPECT_EQ(J["serial"].toString(), "1234/567");
                       EXPECT_EQ(J["blocks"]["b"]["type"].toString(), "mpl3115a2");
                       EXPECT_EQ(Writes(S), 0);
                   }}),
    [](const testing::TestParamInfo<TFormsCase>& Info) { return std::string(Info.param.Name); });

TEST_F(CtlTest, DetectionWaitsSixSecondsOnTheProgramClock) {
    Station->DetectDelayMs = 5900; // finishes just inside the wait
    const auto start = Clock.Now();
    const TRun run = Run({"detect", "b"});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_NE(run.Out.find("Sensor B: detected mpl3115a2"), std::string::npos) << run.Out;
    EXPECT_GE(Clock.Now() - start, 6000ms);
}

TEST_F(CtlTest, DetectionThatDoesNotFinishInTimeFails) {
    // A station still busy reports the request value back.
    Station->ReplyOverride =
        [](const wlink::TQueltoFormat97& R) -> std::optional<sim::TSimStation::TReply> {
        if (R.INST_ACK == 0x30) {
            return sim::TSimStation::TReply{0, simtest::SensorBlock(1, 254, 0x0101, 5, "Outdoor")};
        }
        return std::nullopt;
    };
    const TRun run = Run({"detect", "a"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Err.find("did not finish the sensor detection in 6 s"), std::string::npos)
        << run.Err;
}

struct TInvalidCase {
    std::vector<std::string> Args;
    const char* Message; // names the field and its range
};

void PrintTo(const TInvalidCase& Case, std::ostream* Os) {
    *Os << ArgsText(Case.Args);
}

class InvalidValues : public CtlTest, public testing::WithParamInterface<TInvalidCase> {};

TEST_P(InvalidValues, AreRefusedWithExitCode3AndNothingSent) {
    for (const bool json : {false, true}) {
        std::vector<std::string> args = {"write"};
        if (json) {
            args.insert(args.begin(), "--json");
        }
        args.insert(args.end(), GetParam().Args.begin(), GetParam().Args.end());
        const TRun run = Run(args);
        EXPECT_EQ(run.Code, 3);
        EXPECT_NE(run.Err.find(GetParam().Message), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("nothing was sent"), std::string::npos);
        EXPECT_TRUE(Station->Requests().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ctl, InvalidValues,
    testing::Values(
        TInvalidCase{{"--address", "251"},
                     "comm.address: \"251\" is not a whole number from 1 to 250"},
        TInvalidCase{{"--address", "0"}, "from 1 to 250"},
        TInvalidCase{{"--address", "ten"}, "comm.address: \"ten\""},
        TInvalidCase{{"--baudrate", "9601"}, "comm.baudrate: \"9601\" is not one of 110, 300,"},
        TInvalidCase{{"--word", "7N1"}, "comm.word: \"7N1\" is not one of 8N1, 8E1, 8O1, 8N2"},
        TInvalidCase{{"--protocol", "ascii"},
                     "comm.protocol: \"ascii\" is not one of quelto, modbus"},
        TInvalidCase{{"--timeout", "0"}, "comm.timeout: \"0\" is not a whole number from 1 to 255"},
        TInvalidCase{{"--termination", "101"}, "from 4 to 100"},
        TInvalidCase{{"--termination", "3"}, "comm.termination"},
        TInvalidCase{{"--type-a", "davis"}, "a.type: \"davis\" is not one of none, sht15, dallas"},
        TInvalidCase{{"--type-c", "sht15"}, "c.type: \"sht15\" is not one of none, davis"},
        TInvalidCase{{"--north", "360.1"},
                     "c.north: \"360.1\" is not a number of degrees from 0 to 360"},
        TInvalidCase{{"--north", "-0.5"}, "c.north"},
        TInvalidCase{{"--name-b", "Caf\xC3\xA9"},
                     "b.name: \"Caf\xC3\xA9\" is not a name of at most 16"},
        TInvalidCase{{"--name-a", "seventeen letters"}, "a.name"},
        // Control characters would be sent as they are and not read back (trailing ones are
        // dropped on reading); DEL and code 128 have no byte of their own in the code pages.
        TInvalidCase{{"--name-a", "AB\x01"},
                     "a.name: \"AB\\x01\" is not a name of at most 16"}, // shown escaped
        TInvalidCase{{"--name-b", "A\x1B[2JB"}, "of code 32 to 126"},
        TInvalidCase{{"--name-c", "\t"}, "c.name"}, TInvalidCase{{"--name-a", "A\x7F"}, "a.name"},
        TInvalidCase{{"--name-a", "A\xC2\x80"}, "a.name"},
        // A value holding "%1" is shown as given, never substituted into.
        TInvalidCase{{"--address", "%1"},
                     "comm.address: \"%1\" is not a whole number from 1 to 250"},
        // Every bad field is named, not only the first.
        TInvalidCase{{"--address", "251", "--name-c", "ok", "--timeout", "256"},
                     "comm.timeout: \"256\""}),
    [](const testing::TestParamInfo<TInvalidCase>& Info) { return ArgsName(Info.param.Args); });

TEST_F(CtlTest, WriteFileWithABadFieldSendsNothing) {
    const std::string path =
        testing::TempDir() + std::to_string(QCoreApplication::applicationPid()) + "-ctl-write.json";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(R"({"comm": {"address": 12}, "c": {"north": 400}})", f);
    std::fclose(f);
    const TRun run = Run({"write", "--file", path});
    EXPECT_EQ(run.Code, 3);
    EXPECT_NE(run.Err.find("c.north: 400 is not a number of degrees from 0 to 360"),
              std::string::npos)
        << run.Err;
    EXPECT_TRUE(Station->Requests().empty());
}

TEST_F(CtlTest, WriteFileChangesOnlyTheFieldsItNames) {
    const std::string path = testing::TempDir() +
                             std::to_string(QCoreApplication::applicationPid()) +
                             "-ctl-write-ok.json";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(R"({"comm": {"address": 12, "protocol": "MODBUS"}, "c": {"north": 90}})", f);
    std::fclose(f);
    const TRun run = Run({"write", "--file", path});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(Station->Block(0), simtest::Bytes({12, 6, 0, 2, 10, 4}));
    // 90.0 degrees = 0x0384; type, speed and name as they were.
    EXPECT_EQ(Station->Block(3).substr(0, 7), simtest::Bytes({3, 6, 1, 0x03, 0x84, 5, 1}));
    EXPECT_EQ(Name(Station->Block(3)), "Wind");
}

TEST_F(CtlTest, BadFieldTheStationHoldsStopsTheWriteBeforeAnyBlockIsWritten) {
    // The station holds a type that is no sensor of channel B; the user changes only the name.
    Station->SetBlock(2, simtest::SensorBlock(2, 6, 0x0101, 5, "Barometer"));
    const TRun run = Run({"write", "--name-a", "New", "--name-b", "Other"});
    EXPECT_EQ(run.Code, 3);
    EXPECT_NE(run.Err.find("b.type: - is not one of"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("(as the station holds it)"), std::string::npos);
    EXPECT_EQ(Writes(*Station), 0);
    EXPECT_EQ(Name(Station->Block(1)), "Outdoor");
}

TEST_F(CtlTest, ReadBackThatDiffersFromTheWriteFails) {
    // The station acknowledges the write but keeps its old block.
    Station->ReplyOverride =
        [](const wlink::TQueltoFormat97& R) -> std::optional<sim::TSimStation::TReply> {
        if (R.INST_ACK == 0x31) {
            return sim::TSimStation::TReply{0, ""};
        }
        return std::nullopt;
    };
    const TRun run = Run({"write", "--name-a", "Garden"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Err.find("block a: the read-back differs from what was written: a.name is "
                           "\"Outdoor\", wanted \"Garden\""),
              std::string::npos)
        << run.Err;
}

struct TUsageCase {
    std::vector<std::string> Args;
    const char* Message;
};

void PrintTo(const TUsageCase& Case, std::ostream* Os) {
    *Os << ArgsText(Case.Args);
}

class UsageErrors : public CtlTest, public testing::WithParamInterface<TUsageCase> {};

TEST_P(UsageErrors, ExitWithCode2AndSendNothing) {
    const TRun run = Run(GetParam().Args);
    EXPECT_EQ(run.Code, 2);
    EXPECT_NE(run.Err.find(GetParam().Message), std::string::npos) << run.Err;
    EXPECT_TRUE(Station->Requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ctl, UsageErrors,
    testing::Values(
        TUsageCase{{}, "no command given"}, TUsageCase{{"reboot"}, "unknown command 'reboot'"},
        TUsageCase{{"info", "--watch"}, "unknown option --watch for 'info'"},
        TUsageCase{{"write", "--colour", "red"}, "unknown option --colour"},
        TUsageCase{{"write"}, "write: no fields given"},
        TUsageCase{{"write", "--address"}, "option --address needs a value"},
        TUsageCase{{"read", "d"}, "read: unknown block \"d\""},
        TUsageCase{{"detect", "c"}, "detect: channel a or b"},
        TUsageCase{{"backup"}, "wrong number of arguments for 'backup'"},
        TUsageCase{{"values", "--watch", "--count", "0"}, "--count: 0"},
        TUsageCase{{"values", "--count", "2"}, "--count and --interval go with --watch"},
        // NaN passes no comparison, so no range test refuses it by itself.
        TUsageCase{{"values", "--watch", "--interval", "nan"}, "--interval: nan is"},
        TUsageCase{{"values", "--watch", "--interval", "inf"}, "--interval: inf is"},
        TUsageCase{{"values", "--watch", "--interval", "-inf"}, "--interval: -inf"},
        TUsageCase{{"values", "--watch", "--interval", "0.4"}, "--interval: 0.4"},
        TUsageCase{{"--json", "values", "--csv"}, "--csv and --json exclude each other"},
        TUsageCase{{"--sim-faults", "hail", "info"}, "--sim-faults: "}),
    [](const testing::TestParamInfo<TUsageCase>& Info) { return ArgsName(Info.param.Args); });

TEST_F(CtlTest, HelpDocumentsTheExitCodes) {
    const TRun run = Run({"--help"});
    EXPECT_EQ(run.Code, 0);
    for (const char* line :
         {"  0  success", "  1  the station failed", "  2  usage", "  3  invalid values"}) {
        EXPECT_NE(run.Out.find(line), std::string::npos) << line;
    }
}

class TwoStations : public CtlTest {
protected:
    sim::TSimStation* Second = nullptr;
    void SetUp() override {
        CtlTest::SetUp();
        Second = &Bus->AddStation(L"WZ-0002"); // sim:/hidraw2
        Second->InfoText = "Second station";
    }
};

TEST_F(TwoStations, WithoutDeviceTheToolAsksWhichAndSendsNothing) {
    const TRun run = Run({"info"});
    EXPECT_EQ(run.Code, 2);
    EXPECT_NE(run.Err.find("2 stations attached; choose one with --device"), std::string::npos);
    EXPECT_NE(run.Err.find("sim:/hidraw1 (serial WZ-0001), sim:/hidraw2 (serial WZ-0002)"),
              std::string::npos)
        << run.Err;
    EXPECT_TRUE(Station->Requests().empty());
    EXPECT_TRUE(Second->Requests().empty());
}

TEST_F(TwoStations, DeviceBySerialOrPathReachesThatStationOnly) {
    struct Case {
        std::string Device;
        const char* Info;
    };
    for (const Case& c : {Case{"WZ-0002", "Second station"}, Case{"sim:/hidraw1", "Welkor"}}) {
        Station->ClearRequests();
        Second->ClearRequests();
        const TRun run = Run({"--device", c.Device, "info"});
        EXPECT_EQ(run.Code, 0) << run.Err;
        EXPECT_EQ(run.Out.rfind(c.Info, 0), 0u) << run.Out;
        const bool second = c.Device == "WZ-0002";
        EXPECT_EQ(Station->Requests().empty(), second);
        EXPECT_EQ(Second->Requests().empty(), !second);
    }
}

TEST_F(TwoStations, DeviceThatIsNoneOrNoStationIsRefused) {
    const TRun missing = Run({"--device", "WZ-9999", "info"});
    EXPECT_EQ(missing.Code, 1);
    EXPECT_NE(missing.Err.find("no device with path or USB serial \"WZ-9999\""), std::string::npos);
    const TRun keyboard = Run({"--device", "sim:/hidraw0", "info"});
    EXPECT_EQ(keyboard.Code, 2);
    EXPECT_NE(keyboard.Err.find("is not a Welkor Zidav station"), std::string::npos);
}

TEST_F(CtlTest, NoStationAttached) {
    Bus->Unplug(*Station);
    const TRun run = Run({"sn"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Err.find("no Welkor Zidav station found"), std::string::npos);
}

struct TFaultCase {
    const char* Name;
    sim::TFault Fault;
    std::vector<std::string> Args;
    const char* Message;
};

void PrintTo(const TFaultCase& Case, std::ostream* Os) {
    *Os << Case.Name << " " << ArgsText(Case.Args);
}

class StationFaults : public CtlTest, public testing::WithParamInterface<TFaultCase> {};

TEST_P(StationFaults, GiveExitCode1AndSayWhatWentUnanswered) {
    sim::TFaults faults;
    faults.Active = {GetParam().Fault};
    Station->SetFaults(faults);
    const std::string file = testing::TempDir() +
                             std::to_string(QCoreApplication::applicationPid()) +
                             "-ctl-fault-backup.json";
    std::vector<std::string> args = GetParam().Args;
    if (args[0] == "backup") {
        args.push_back(file);
    }
    const TRun run = Run(args);
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Err.find(GetParam().Message), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Ctl, StationFaults,
    testing::Values(TFaultCase{"NoReplyInfo",
                               sim::TFault::NoReply,
                               {"info"},
                               "the station did not answer the info request within 600 ms"},
                    TFaultCase{"LateReplyRead",
                               sim::TFault::LateReply,
                               {"read", "b"},
                               "the station did not answer the read of block b within 600 ms"},
                    TFaultCase{"NoReplyValues",
                               sim::TFault::NoReply,
                               {"--json", "values"},
                               "the values request of channel A"},
                    TFaultCase{"LateReplyBackup",
                               sim::TFault::LateReply,
                               {"backup"},
                               "the station did not answer the info request"},
                    TFaultCase{"NoReplyWrite",
                               sim::TFault::NoReply,
                               {"write", "--address", "9"},
                               "the read of block comm"},
                    TFaultCase{"WrongLengthRead",
                               sim::TFault::WrongLength,
                               {"read", "a"},
                               "block a: the station sent 22 bytes, not 23"}),
    [](const testing::TestParamInfo<TFaultCase>& Info) { return std::string(Info.param.Name); });

TEST_F(CtlTest, ExchangeEndsWithTheReplyUnlessFixedWaitIsAsked) {
    const auto start = Clock.Now();
    EXPECT_EQ(Run({"info"}).Code, 0);
    const auto early = Clock.Now() - start;
    EXPECT_GE(early, 40ms);
    EXPECT_LT(early, 100ms);
    const auto again = Clock.Now();
    EXPECT_EQ(Run({"--fixed-wait", "info"}).Code, 0);
    EXPECT_EQ(Clock.Now() - again, 600ms);
}

TEST_F(CtlTest, TraceGoesToStandardErrorOnly) {
    const TRun run = Run({"--trace", "info"});
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(run.Out, "Welkor Zidav RS, fw 2.14\n");
    EXPECT_EQ(run.Err.rfind("Tx:2A 61 00 05 FE 00 F3 7E 0D \nRx:2A 61 00 1D ", 0), 0u) << run.Err;
    // Without --trace nothing is traced.
    EXPECT_EQ(Run({"info"}).Err, "");
}

TEST_F(CtlTest, WatchPrintsOneJsonLinePerPollFiveSecondsApart) {
    const TRun run = Run({"--json", "values", "--watch", "--count", "3"});
    EXPECT_EQ(run.Code, 0) << run.Err;
    const std::vector<QJsonObject> lines = run.JsonLines();
    ASSERT_EQ(lines.size(), 3u);
    const auto at = [&](std::size_t I) {
        return QDateTime::fromString(lines[I]["time"].toString(), Qt::ISODateWithMs);
    };
    EXPECT_EQ(at(0).msecsTo(at(1)), 5000);
    EXPECT_EQ(at(1).msecsTo(at(2)), 5000);
    EXPECT_EQ(lines[2]["channels"].toArray().size(), 3);
}

TEST_F(CtlTest, WatchGoesOnAfterAFailedPollAndEndsWithCode1) {
    const TRun run = Run({"--json", "values", "--watch", "--count", "2", "--interval", "1"});
    EXPECT_EQ(run.Code, 0);
    sim::TFaults faults;
    faults.Active = {sim::TFault::NoReply};
    Station->SetFaults(faults);
    const TRun failed = Run({"--json", "values", "--watch", "--count", "2"});
    EXPECT_EQ(failed.Code, 1);
    EXPECT_EQ(failed.Out.find("{\"error\":\"no values from the station\""), 0u) << failed.Out;
    EXPECT_EQ(std::count(failed.Out.begin(), failed.Out.end(), '\n'), 2);
}

// A reply that came but is cut short is no frame; the message does not say nothing came.
TEST_F(CtlTest, AReplyCutShortIsNotCalledMissing) {
    sim::TSimDevice& stammer =
        Bus->AddDevice(L"Korvant s.r.o.", L"Welkor Zidav RS", L"WZ-0009", 0x16D0, 0x0E57);
    stammer.QueueInputReport(std::string("\x00\x04\x2A\x61\x00\x09", 6), 100);
    const TRun run = Run({"--device", "WZ-0009", "info"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Err.find("the station's reply to the info request was not a valid frame"),
              std::string::npos)
        << run.Err;
}

// A watch of three polls 5 s apart through an unplug: the first poll is answered, the second
// fails while the station is away, the third is answered again.
void ExpectWatchFailsWhileAwayThenGoesOn(const TRun& Watch) {
    EXPECT_EQ(Watch.Code, 1);
    const std::vector<QJsonObject> lines = Watch.JsonLines();
    ASSERT_EQ(lines.size(), 3u) << Watch.Out;
    EXPECT_EQ(lines[0]["channels"].toArray().size(), 3);
    EXPECT_TRUE(lines[1].contains("error"));
    EXPECT_EQ(lines[2]["channels"].toArray().size(), 3) << Watch.Err;
}

// The simulated unplug fault works in the tool as in the window: a station unplugged from the
// start is not found, one unplugged during a watch fails the polls while it is away.
TEST_F(CtlTest, UnplugFaultTakesTheStationAwayAndBack) {
    sim::TFaults faults;
    faults.Active = {sim::TFault::Unplug};
    faults.UnplugAfterMs = 0;
    Station->SetFaults(faults);
    const TRun gone = Run({"sn"});
    EXPECT_EQ(gone.Code, 1);
    EXPECT_NE(gone.Err.find("no Welkor Zidav station found"), std::string::npos) << gone.Err;

    faults.UnplugAfterMs = 1000;
    faults.ReplugAfterMs = 6000;
    Bus = std::make_unique<sim::TSimBus>(Clock); // the fault's time counts from the bus's start
    Station = &Bus->AddStation(L"WZ-0001");
    Station->SetFaults(faults);
    Controller = Bus.get();
    ExpectWatchFailsWhileAwayThenGoesOn(Run({"--json", "values", "--watch", "--count", "3"}));
}

// A real station that is unplugged during a watch and plugged back is a new device object of the
// hidapi controller, which the old one's I/O never reaches: the watch takes the station up again.
TEST_F(CtlTest, WatchTakesUpARealStationPluggedBack) {
    auto system = std::make_unique<testsupport::TStationHidSystem>(*Station, Clock);
    system->Out = Clock.Now() + std::chrono::seconds(2);
    system->Back = Clock.Now() + std::chrono::seconds(7);
    platform::THidapiController hidapi(std::move(system));
    Controller = &hidapi;
    ExpectWatchFailsWhileAwayThenGoesOn(Run({"--json", "values", "--watch", "--count", "3"}));
}

// A detection or calibration during which the station is unplugged 1.5 s into the wait and back
// 2 s later ends as interrupted (exit 1), never with a detected type or a north: the station lost
// the job with its power. The same on the simulated bus (its unplug fault) and on a real station,
// which comes back as a new device object of the hidapi controller.
TEST_F(CtlTest, AJobDuringWhichTheStationWentIsInterrupted) {
    for (const bool real : {false, true}) {
        for (const std::vector<std::string>& args : {std::vector<std::string>{"detect", "a"},
                                                     std::vector<std::string>{"calibrate-north"}}) {
            SCOPED_TRACE((real ? "real: " : "simulated: ") + ArgsText(args));
            Bus = std::make_unique<sim::TSimBus>(Clock); // the fault counts from the bus's start
            Station = &Bus->AddStation(L"WZ-0001");
            Controller = Bus.get();
            // The job's write goes out about 0.1 s after the start (the block read before it).
            const auto out = Clock.Now() + 1600ms;
            std::unique_ptr<platform::THidapiController> hidapi;
            if (real) {
                auto system = std::make_unique<testsupport::TStationHidSystem>(*Station, Clock);
                system->Out = out;
                system->Back = out + 2000ms;
                hidapi = std::make_unique<platform::THidapiController>(std::move(system));
                Controller = hidapi.get();
            } else {
                std::string error;
                const auto faults = sim::ParseFaults("unplug:1600:2000", error);
                ASSERT_TRUE(faults) << error;
                Station->SetFaults(*faults);
            }
            const TRun run = Run(args);
            EXPECT_EQ(run.Code, 1);
            EXPECT_NE(run.Err.find(" was interrupted: the station was unplugged during it"),
                      std::string::npos)
                << run.Err;
            EXPECT_EQ(run.Out.find("detected"), std::string::npos) << run.Out;
            EXPECT_EQ(run.Out.find("degrees"), std::string::npos) << run.Out;
            // The block read, the job's write; nothing read back after the station went.
            EXPECT_EQ(Insts(*Station), (std::vector<int>{0x30, 0x31}));
            Controller = nullptr;
        }
    }
}

// A named pipe with no writer given as the file to read: refused at once, not waited on for ever;
// a device or a folder: refused.
TEST_F(CtlTest, SettingsFilesThatAreNoRegularFilesAreRefusedUnread) {
    QTemporaryDir dir;
    const TNamedPipe pipe(dir.filePath("settings.fifo").toStdString());
    ASSERT_TRUE(pipe.Made);
    const std::string& fifo = pipe.Name;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"write", "--file", fifo},
          std::vector<std::string>{"restore", fifo},
          std::vector<std::string>{"restore", kZeroDevice},
          std::vector<std::string>{"restore", dir.path().toStdString()}}) {
        const TRun run = Run(args);
        EXPECT_EQ(run.Code, 2) << ArgsText(args);
        EXPECT_NE(run.Err.find(": not a regular file"), std::string::npos) << run.Err;
        EXPECT_TRUE(Station->Requests().empty());
    }
}

// The trace file is a regular file, or a new one: a named pipe would hold the tool until a reader
// came.
TEST_F(CtlTest, ATraceFileThatIsNoRegularFileFailsTheCommand) {
    QTemporaryDir dir;
    const TNamedPipe pipe(dir.filePath("trace.fifo").toStdString());
    ASSERT_TRUE(pipe.Made);
    for (const std::string& name : {pipe.Name, std::string(kNullDevice)}) {
        const TRun run = Run({"--trace-file", name, "sn"});
        EXPECT_EQ(run.Code, 2);
        EXPECT_EQ(run.Err, "welkor-zidav-ctl: --trace-file: " + name + ": not a regular file\n");
        EXPECT_TRUE(Station->Requests().empty());
    }
}

#if defined(WELKOR_TEST_FULL_DISK)
// A trace file that fills the disk makes the command fail with the reason, and the file ends with
// the last whole line.
TEST_F(CtlTest, ATraceFileThatFillsTheDiskFailsTheCommand) {
    QTemporaryDir dir;
    TFullDisk disk;
    if (const std::string why = disk.MountIn(dir.path().toStdString()); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const QString mount = QString::fromStdString(disk.Path());
    const std::string trace = (mount + "/session.trace").toStdString();
    const TRun before = Run({"--trace-file", trace, "sn"});
    ASSERT_EQ(before.Code, 0) << before.Err;
    // Emptied again by the next run, the file has the one page it had for itself: the header and
    // the first polls fit, ten polls do not.
    ASSERT_TRUE(disk.Fill());
    const TRun run = Run({"--trace-file", trace, "values", "--watch", "--count", "10"});
    EXPECT_EQ(run.Code, 2);
    EXPECT_NE(run.Out.find("Temperature"), std::string::npos) << "the command did its work";
    EXPECT_NE(run.Err.find("welkor-zidav-ctl: --trace-file: " + trace +
                           ": no space left on device; the trace ends there"),
              std::string::npos)
        << run.Err;
    QFile file(QString::fromStdString(trace));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("# Welkor Zidav RS trace 1\n"));
    EXPECT_TRUE(text.endsWith('\n'));
}
#endif

// Replays of a trace the tool recorded, storm.trace in a folder of the test's own.
class ReplayTest : public CtlTest {
protected:
    QTemporaryDir Dir;
    std::string Trace = Dir.filePath("storm.trace").toStdString();
    // Records the session of "sn" as Trace; its text.
    QByteArray Record() {
        EXPECT_EQ(Run({"--trace-file", Trace, "sn"}).Code, 0);
        QFile file(QString::fromStdString(Trace));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_TRUE(text.contains("Rx:"));
        return text;
    }
};

// A replay's own trace given as --trace-file, under any name or through a link, is refused before
// anything is written: the trace stays byte for byte and replays again. Another file takes the
// new trace.
TEST_F(ReplayTest, TheTraceBeingReplayedIsNoTraceFile) {
    const QByteArray recorded = Record();
    QFile file(QString::fromStdString(Trace));
    const std::string hard = Dir.filePath("hard.trace").toStdString();
    std::filesystem::create_hard_link(Trace, hard);
    std::vector<std::string> names = {Trace, Dir.filePath("./storm.trace").toStdString(), hard};
#if defined(_WIN32)
    // Windows' other names of a file: other letter case, backslashes. (Symbolic links need a
    // privilege there, and wine makes none while saying it did.)
    names.push_back(Dir.filePath("STORM.Trace").toStdString());
    names.push_back(QDir::toNativeSeparators(QString::fromStdString(Trace)).toStdString());
    const std::string& link = hard;
#else
    const std::string symbolic = Dir.filePath("symbolic.trace").toStdString();
    std::filesystem::create_symlink(Trace, symbolic);
    names.push_back(symbolic);
    const std::string& link = symbolic;
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const TRun run = Run({"--replay", Trace, "--trace-file", name, "sn"});
        EXPECT_EQ(run.Code, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "welkor-zidav-ctl: --trace-file: " + name +
                               " is the trace being replayed (--replay " + Trace +
                               "); the new trace would replace it: give --trace-file another "
                               "file\n");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), recorded);
        file.close();
    }
    const std::string other = Dir.filePath("again.trace").toStdString();
    const TRun again = Run({"--replay", link, "--trace-file", other, "sn"});
    EXPECT_EQ(again.Code, 0) << again.Err;
    EXPECT_EQ(again.Out, "1234/567\n");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), recorded);
    QFile written(QString::fromStdString(other));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("Rx:2A 61"));
}

// A trace whose station could take no request or give no answer (its report lengths missing, or
// too short for a byte of a frame) is refused, naming the line, before any request: never a
// station that stays silent without a word.
TEST_F(ReplayTest, ATraceOfAStationThatCouldNotAnswerIsRefused) {
    const std::string recorded = Record().toStdString();
    ASSERT_EQ(Run({"--replay", Trace, "sn"}).Code, 0);
    const struct {
        const char* Line;    // the header line taken out
        const char* Instead; // and what stands in its place
        const char* Says;
    } cases[] = {
        {"# input report bytes: 65\n", "",
         "the device block has no line \"# input report bytes: ...\""},
        {"# output report bytes: 65\n", "",
         "the device block has no line \"# output report bytes: ...\""},
        {"# input report bytes: 65\n", "# input report bytes: 2\n",
         "line 8: \"input report bytes\" is 2: a report of fewer than 3 bytes"},
        {"# output report bytes: 65\n", "# output report bytes: 0\n",
         "line 9: \"output report bytes\" is 0: a report of fewer than 3 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Says);
        std::string text = recorded;
        const std::size_t at = text.find(c.Line);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(c.Line), c.Instead);
        const std::string name = Dir.filePath("changed.trace").toStdString();
        QFile changed(QString::fromStdString(name));
        ASSERT_TRUE(changed.open(QIODevice::WriteOnly | QIODevice::Truncate));
        changed.write(text.data(), static_cast<qint64>(text.size()));
        changed.close();
        const TRun run = Run({"--replay", name, "sn"});
        EXPECT_EQ(run.Code, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err.rfind("welkor-zidav-ctl: --replay: " + name + ": " + c.Says, 0), 0u)
            << run.Err;
        EXPECT_EQ(run.Err.find("did not answer"), std::string::npos) << run.Err;
    }
}

// Control characters from the station or its USB strings reach the terminal escaped, in every
// human output; --json keeps the texts as they are (JSON escapes them).
TEST_F(CtlTest, ControlCharactersFromTheDeviceArePrintedEscaped) {
    Station->InfoText = "Zidav\x1B]0;owned\x07";
    Station->SetBlock(1, simtest::SensorBlock(1, 3, 0x0101, 5, "A\x1B[2J\x9B"));
    Bus->AddDevice(L"Korvant\x1B[31m", L"Programmer\x07%1", L"P%1", 0x16D0, 0x0E58);
    struct TCase {
        std::vector<std::string> Args;
        const char* Shown;
    };
    for (const TCase& c :
         {TCase{{"info"}, "Zidav\\x1b]0;owned\\x07"}, TCase{{"read", "a"}, "A\\x1b[2J"},
          TCase{{"list"}, "Korvant\\x1b[31m / Programmer\\x07%1"}}) {
        const TRun run = Run(c.Args);
        EXPECT_EQ(run.Code, 0) << ArgsText(c.Args) << run.Err;
        EXPECT_NE(run.Out.find(c.Shown), std::string::npos) << run.Out;
        for (const char control : {'\x1B', '\x07'}) {
            EXPECT_EQ(run.Out.find(control), std::string::npos) << ArgsText(c.Args) << run.Out;
        }
    }
    // The list's serial column: "P%1" padded, not substituted into.
    EXPECT_NE(Run({"list"}).Out.find("P%1 "), std::string::npos);
    const TRun json = Run({"--json", "info"});
    EXPECT_EQ(json.Json()["info"].toString(), QStringLiteral("Zidav\x1B]0;owned\x07"));
}

// The list's columns line up under their headings however long a path or a serial number is: a
// Windows device path is over a hundred characters long. Control characters are measured as they
// are shown, escaped.
TEST_F(CtlTest, ListColumnsFitTheLongestPathAndSerial) {
    const std::string windowsPath = "\\\\?\\hid#vid_16d0&pid_0e58#7&2b3c4d5e&0&0000#"
                                    "{4d1e55b2-f16f-11cf-88cb-001111000030}";
    Bus->Add(std::make_unique<sim::TSimDevice>(Clock, L"Korvant s.r.o.", L"Welkor RS programmer",
                                               L"WP-0107-2026-000042", 0x16D0, 0x0E58,
                                               windowsPath));
    Bus->AddDevice(L"PixArt", L"Mouse", L"S\x1B", 0x093A, 0x2510);
    struct TRow {
        std::string Path, Ids, Serial, Names;
    };
    const TRow rows[] = {
        {"sim:/hidraw0", "046D:C31C", "", "Logitech / USB Keyboard"},
        {"sim:/hidraw1", "16D0:0E57", "WZ-0001", "Korvant s.r.o. / Welkor Zidav RS"},
        {windowsPath, "16D0:0E58", "WP-0107-2026-000042", "Korvant s.r.o. / Welkor RS programmer"},
        {"sim:/hidraw2", "093A:2510", "S\\x1b", "PixArt / Mouse"},
    };
    const TRun run = Run({"list"});
    ASSERT_EQ(run.Code, 0) << run.Err;
    std::vector<std::string> lines;
    std::istringstream in(run.Out);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), std::size(rows) + 1) << run.Out;
    const std::string& heading = lines[0];
    const std::size_t ids = heading.find("VID:PID");
    const std::size_t serial = heading.find("SERIAL");
    const std::size_t names = heading.find("VENDOR / PRODUCT");
    ASSERT_NE(names, std::string::npos) << heading;
    EXPECT_EQ(ids, 2 + windowsPath.size() + 1) << heading;
    EXPECT_EQ(names, serial + std::string("WP-0107-2026-000042").size() + 1) << heading;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const std::string& line = lines[i + 1];
        const TRow& r = rows[i];
        SCOPED_TRACE(line);
        EXPECT_EQ(line.substr(0, 2), i == 1 ? "* " : "  ");
        EXPECT_EQ(line.substr(2, ids - 2),
                  r.Path + std::string(ids - 3 - r.Path.size(), ' ') + ' ');
        EXPECT_EQ(line.substr(ids, serial - ids), r.Ids + "  ");
        EXPECT_EQ(line.substr(serial, names - serial),
                  r.Serial + std::string(names - serial - r.Serial.size(), ' '));
        EXPECT_EQ(line.substr(names), r.Names);
    }
}

// A serial number of the wrong length is a failed station, not another station: exit 1, said on
// standard error, and --force does not go on.
TEST_F(CtlTest, SerialNumberOfTheWrongLengthIsAStationFailure) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("backup.json").toStdString();
    ASSERT_EQ(Run({"backup", file}).Code, 0);
    Station->SerialBytes = std::string("\x04\xD2\x02", 3);
    Station->ClearRequests();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"sn"}, std::vector<std::string>{"restore", file},
          std::vector<std::string>{"restore", "--force", file}}) {
        const TRun run = Run(args);
        EXPECT_EQ(run.Code, 1) << ArgsText(args);
        EXPECT_NE(run.Err.find("the station sent 3 bytes as its serial number, not 8"),
                  std::string::npos)
            << run.Err;
        EXPECT_EQ(run.Out, "");
    }
    EXPECT_EQ(Writes(*Station), 0);
}

// CSV: one header line, then one row per measured value with numbers as numbers; a poll that
// fails (the station unplugged) gives no rows, and the rows resume with the station.
TEST_F(CtlTest, ValuesAsCsvHaveOneHeaderAndResumeAfterAnUnplug) {
    sim::TFaults faults;
    faults.Active = {sim::TFault::Unplug};
    faults.UnplugAfterMs = 1000;
    faults.ReplugAfterMs = 6000;
    Bus = std::make_unique<sim::TSimBus>(Clock); // the fault's time counts from the bus's start
    Station = &Bus->AddStation(L"WZ-0001");
    Station->SetFaults(faults);
    Controller = Bus.get();
    const TRun run = Run({"values", "--watch", "--count", "3", "--csv"});
    EXPECT_EQ(run.Code, 1); // one poll failed
    std::vector<std::string> lines;
    std::istringstream in(run.Out);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // Header, six values of the first poll, none of the second, six of the third.
    ASSERT_EQ(lines.size(), 1u + 6 + 6) << run.Out;
    EXPECT_EQ(lines[0] + "\n", station::ValuesCsvHeader().toStdString());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const QStringList fields = QString::fromStdString(lines[i]).split(u',');
        ASSERT_EQ(fields.size(), 8);
        EXPECT_EQ(fields[1], "1234/567");
        bool number = false;
        fields[5].toDouble(&number);
        EXPECT_TRUE(number);
        EXPECT_EQ(fields[7], "128");
    }
    const QStringList first = QString::fromStdString(lines[1]).split(u',');
    EXPECT_EQ(first.mid(2, 3), (QStringList{"A", "1", "Temperature"}));
    const QDateTime t1 = QDateTime::fromString(first[0], Qt::ISODate);
    const QDateTime t3 =
        QDateTime::fromString(QString::fromStdString(lines[7]).split(u',')[0], Qt::ISODate);
    EXPECT_EQ(t1.secsTo(t3), 10); // the third poll, 10 s after the first
}

} // namespace
