// SPDX-License-Identifier: MIT
// Sensor detection and north calibration through the station layer, and the station test on USB
// strings.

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

    // As the settings pages build a job's block from what they show.
    for (const int id : {1, 2, 3}) {
        SCOPED_TRACE(id);
        station::settings::TSensorControls page{id,
                                                1,
                                                id != 3,
                                                id == 3,
                                                QStringLiteral("123.4"),
                                                QStringLiteral("5"),
                                                QStringLiteral("Garden")};
        const station::settings::TBuilt job =
            station::settings::BuildSensorBlock(page, QLocale::c());
        page.DetectSensor = false;
        page.CalibrateNow = false;
        const station::settings::TBuilt plain =
            station::settings::BuildSensorBlock(page, QLocale::c());
        ASSERT_TRUE(job.Fragments.isEmpty()) << job.Fragments.toStdString();
        ASSERT_TRUE(plain.Fragments.isEmpty()) << plain.Fragments.toStdString();
        EXPECT_EQ(station::WithJobRequest(id, plain.Payload), job.Payload);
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
