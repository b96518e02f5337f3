// SPDX-License-Identifier: MIT
// Sensor detection and north calibration through the station layer, and the station test on USB
// strings.

#include <QJsonObject>
#include <QStringList>
#include <chrono>

#include "station/SettingsBlocks.h"
#include "station/StationJobs.h"
#include "tests/station/StationRig.h"

namespace {

using namespace stationtest;
using station::TJobVerdict;

class StationJobs : public StationRig {
public:
    // Block Id as the station holds it, with the job's request value in place.
    std::string Request(int Id) const {
        std::string b = Station->Block(Id);
        if (Id == 3) {
            b[3] = '\xFF';
            b[4] = '\xFF';
        } else {
            b[1] = '\xFE';
        }
        return b;
    }
    // A station still busy with the job reports the request value back.
    void StillBusy(int Id) {
        const std::string busy = Request(Id);
        Station->ReplyOverride =
            [busy](const wlink::TQueltoFormat97& R) -> std::optional<sim::TSimStation::TReply> {
            if (R.INST_ACK == 0x30) {
                return sim::TSimStation::TReply{0, busy};
            }
            return std::nullopt;
        };
    }
};

TEST_F(StationJobs, TheVerdictSaysWhatBecameOfTheJob) {
    struct Case {
        const char* Name;
        int Id;
        std::function<void(StationJobs&)> Arrange;
        TJobVerdict Verdict;
        int Ack; // the refusing acknowledge, with Refused
    };
    const Case cases[] = {
        {"sensor A found", 1, [](StationJobs&) {}, TJobVerdict::Done, 0},
        {"sensor B found", 2, [](StationJobs&) {}, TJobVerdict::Done, 0},
        {"north calibrated", 3, [](StationJobs&) {}, TJobVerdict::Done, 0},
        {"detection not finished in the wait", 1, [](StationJobs& T) { T.StillBusy(1); },
         TJobVerdict::TimedOut, 0},
        {"calibration not finished in the wait", 3, [](StationJobs& T) { T.StillBusy(3); },
         TJobVerdict::TimedOut, 0},
        {"write refused", 2,
         [](StationJobs& T) {
             sim::TFaults f{{sim::TFault::RefuseWrite}};
             f.RefuseAck = 5;
             T.Station->SetFaults(f);
         },
         TJobVerdict::Refused, 5},
        {"write unanswered", 1,
         [](StationJobs& T) { T.Station->SetFaults({{sim::TFault::NoReply}}); },
         TJobVerdict::WriteFailed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Device = std::make_shared<wlink::THidDevice>(); // a fresh station for each case
        Bus = std::make_unique<sim::TSimBus>(Clock);
        Station = &Bus->AddStation(L"WZ-0001");
        Device->SetCore(Station);
        c.Arrange(*this);
        const std::string sent = Request(c.Id);
        int pauses = 0;
        bool written = false;
        station::TJobHooks hooks;
        hooks.AfterWrite = [&] { written = true; };
        hooks.DuringWait = [&] { ++pauses; };
        const auto start = Clock.Now();
        const station::TJobResult r = station::RunJob(Device, c.Id, sent, hooks);
        EXPECT_EQ(r.Verdict, c.Verdict);
        if (c.Verdict == TJobVerdict::Refused || c.Verdict == TJobVerdict::WriteFailed) {
            EXPECT_FALSE(written);
            EXPECT_EQ(pauses, 0);
            EXPECT_FALSE(r.ReadBack.Sent); // nothing read back
            if (c.Verdict == TJobVerdict::Refused) {
                EXPECT_EQ(r.Write.Ack, c.Ack);
            }
            continue;
        }
        EXPECT_TRUE(written);
        EXPECT_EQ(pauses, station::kJobPauses);
        EXPECT_GE(Clock.Now() - start, std::chrono::milliseconds(6000));
        ASSERT_TRUE(r.ReadBack.Ok());
        EXPECT_EQ(station::HoldsJobRequest(c.Id, r.ReadBack.Payload),
                  c.Verdict == TJobVerdict::TimedOut);
        if (c.Verdict == TJobVerdict::Done && c.Id != 3) {
            EXPECT_EQ(static_cast<unsigned char>(r.ReadBack.Payload[1]),
                      Station->AttachedSensor[c.Id - 1]);
        }
    }
}

// The job's request value, put into a block as a job writes it and recognised in a block read
// back: the same bytes the settings pages build for a detection or a calibration.
TEST(JobRequest, PutsTheRequestValueInItsPlaceOnly) {
    const std::string sensor("\x01\x03\x01\x01\x01\x05\x01Garden\0\0\0\0\0\0\0\0\0\0", 23);
    const std::string wind("\x03\x06\x01\x04\xD2\x05\x01Roof\0\0\0\0\0\0\0\0\0\0\0\0", 23);
    std::string sensorB = sensor;
    sensorB[0] = '\x02';
    const std::string comm("\x0A\x06\x00\x01\x14\x04", 6);
    struct Case {
        const char* Name;
        int Id;
        std::string Block;
        std::string Wanted; // the block with the request in place
        bool Holds;         // HoldsJobRequest of the result
    };
    const auto with = [](std::string B, std::size_t At, const std::string& Bytes) {
        return B.replace(At, Bytes.size(), Bytes);
    };
    const Case cases[] = {
        {"detection on A", 1, sensor, with(sensor, 1, "\xFE"), true},
        {"detection on B", 2, sensorB, with(sensorB, 1, "\xFE"), true},
        {"calibration on C", 3, wind, with(wind, 3, "\xFF\xFF"), true},
        {"no job on block 0", 0, comm, comm, false},
        {"no job on another block", 4, sensor, sensor, false},
        {"a payload too short for the sensor type", 1, "\x01", "\x01", false},
        {"a payload too short for the north", 3, "\x03\x06\x01\x04", "\x03\x06\x01\x04", false},
        {"an empty payload", 2, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string put = station::WithJobRequest(c.Id, c.Block);
        EXPECT_EQ(put, c.Wanted);
        if (c.Id >= 1 && c.Id <= 3) {
            EXPECT_EQ(station::HoldsJobRequest(c.Id, put), c.Holds);
        }
    }
    // A block that the station has done the job in holds the request no more.
    EXPECT_FALSE(station::HoldsJobRequest(1, sensor));
    EXPECT_FALSE(station::HoldsJobRequest(3, wind));
}

// A job's block as the settings pages build it from what they show: the field the job replaces
// is not checked (the combo may show no type, the north edit anything), every other one is, as
// for a write.
TEST(JobRequest, TheJobBlockOfAPageSkipsOnlyTheFieldTheJobReplaces) {
    const auto name = [](const char* Name) {
        std::string n(Name);
        return n.append(16 - n.size(), '\0');
    };
    const auto block = [&](std::string Head, const char* Name) { return Head + name(Name); };
    struct Case {
        const char* Name;
        station::settings::TSensorControls Shown;
        std::string Payload; // when Fragments is empty
        const char* Fragments;
    };
    const Case cases[] = {
        {"detection on A, a type shown",
         {1, 3, "", "5", "Garden"},
         block({"\x01\xFE\x01\x01\x01\x05\x01", 7}, "Garden"),
         ""},
        {"detection on A, no type shown",
         {1, -1, "", "5", ""},
         block({"\x01\xFE\x01\x01\x01\x05\x01", 7}, ""),
         ""},
        {"detection on B, the calibration edit ignored",
         {2, 6, "---", "255", "Yard"},
         block({"\x02\xFE\x01\x01\x01\xFF\x01", 7}, "Yard"),
         ""},
        {"calibration on C, the north edit out of range",
         {3, 1, "361", "0", "Roof"},
         block({"\x03\x06\x01\xFF\xFF\x00\x01", 7}, "Roof"),
         ""},
        {"calibration on C, the north edit empty",
         {3, 0, "", "9", ""},
         block({"\x03\x00\x01\xFF\xFF\x09\x01", 7}, ""),
         ""},
        {"detection on A, a bad speed", {1, -1, "", "256", ""}, "", "rm,"},
        {"detection on B, a bad name", {2, 2, "", "1", QString::fromUtf8("Café")}, "", "2,"},
        {"calibration on C still needs a type", {3, -1, "x", "1", ""}, "", "1,"},
        {"calibration on C, a bad speed and name",
         {3, 1, "", "-1", QString::fromUtf8("é")},
         "",
         "rm,2,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Czech)}) {
            const station::settings::TBuilt b = station::BuildJobBlock(c.Shown, locale);
            EXPECT_EQ(b.Fragments, QString::fromLatin1(c.Fragments));
            if (b.Fragments.isEmpty()) {
                EXPECT_EQ(b.Payload, c.Payload);
                EXPECT_TRUE(station::HoldsJobRequest(c.Shown.Id, b.Payload));
            }
        }
    }
}

// The same block from its JSON form, as the command-line tool has it: the field the job
// replaces may be bad or missing, every other one is checked as for a write.
TEST(JobRequest, TheJobBlockOfTheToolSkipsOnlyTheFieldTheJobReplaces) {
    const auto block = [](std::string Head, const char* Name) {
        std::string n(Name);
        return Head + n.append(16 - n.size(), '\0');
    };
    struct Case {
        const char* Name;
        int Id;
        QJsonObject Fields;
        std::string Payload; // when Errors is empty
        QStringList Errors;  // the fields named, one message each
    };
    const Case cases[] = {
        {"detection on A, a type the station cannot take",
         1,
         {{"type", "bogus"}, {"speed", 5}, {"name", "Garden"}},
         block({"\x01\xFE\x01\x01\x01\x05\x01", 7}, "Garden"),
         {}},
        {"detection on B, no type at all, raw ignored",
         2,
         {{"speed", 255}, {"name", "Yard"}, {"raw", "00"}},
         block({"\x02\xFE\x01\x01\x01\xFF\x01", 7}, "Yard"),
         {}},
        {"calibration on C, the north out of range",
         3,
         {{"type", "davis"}, {"north", 361}, {"speed", 0}, {"name", "Roof"}},
         block({"\x03\x06\x01\xFF\xFF\x00\x01", 7}, "Roof"),
         {}},
        {"calibration on C, no north at all",
         3,
         {{"type", "davis"}, {"speed", 9}, {"name", ""}},
         block({"\x03\x06\x01\xFF\xFF\x09\x01", 7}, ""),
         {}},
        {"detection on A, a bad speed", 1, {{"speed", 256}, {"name", ""}}, "", {"a.speed"}},
        {"calibration on C still needs a type",
         3,
         {{"north", 12.5}, {"speed", 1}, {"name", ""}},
         "",
         {"c.type"}},
        {"detection on B, an unknown field and a bad name",
         2,
         {{"speed", 1}, {"name", QString::fromUtf8("Café")}, {"colour", 1}},
         "",
         {"b.colour", "b.name"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList errors;
        const auto payload = station::JobBlockFromJson(c.Id, c.Fields, errors);
        ASSERT_EQ(errors.size(), c.Errors.size()) << errors.join(QLatin1Char('\n')).toStdString();
        for (qsizetype i = 0; i < errors.size(); ++i) {
            EXPECT_TRUE(errors[i].contains(c.Errors[i])) << errors[i].toStdString();
        }
        ASSERT_EQ(payload.has_value(), c.Errors.isEmpty());
        if (payload) {
            EXPECT_EQ(*payload, c.Payload);
            EXPECT_TRUE(station::HoldsJobRequest(c.Id, *payload));
        }
    }
}

TEST(StationStrings, AStationIsKnownByItsMakerAndBothWordsOfItsName) {
    struct Case {
        const wchar_t* Manufacturer;
        const wchar_t* Product;
        bool Station;
        bool Maker; // the manufacturer string alone names the maker
    };
    const Case cases[] = {
        {L"KORVANT", L"WELKOR ZIDAV RS", true, true},
        {L"Korvant s.r.o.", L"Welkor Zidav RS", true, true},
        {L"korvant", L"welkorzidav", true, true},
        {L"KORVANT", L"ZIDAV WELKOR", true, true},
        {L"KORVANT", L"WELKOR", false, true},
        {L"KORVANT", L"ZIDAV", false, true},
        {L"Korvant s.r.o.", L"Welkor RS programmer", false, true},
        {L"Other", L"WELKOR ZIDAV RS", false, false},
        {L"", L"", false, false},
        {L"KOR VANT", L"WELKOR ZIDAV", false, false},
        // Only ASCII letters are folded: the dotless i and the Kelvin sign do not stand in.
        {L"\x212Aorvant", L"WELKOR ZIDAV", false, false},
        {L"KORVANT",
         L"WELKOR Z\x0131"
         L"DAV",
         false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(station::IsStationStrings(c.Manufacturer, c.Product), c.Station) << (&c - cases);
        EXPECT_EQ(station::IsMakerString(c.Manufacturer), c.Maker) << (&c - cases);
    }
}

} // namespace
