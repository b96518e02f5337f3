// SPDX-License-Identifier: MIT
// The settings file: written from a station, read back, checked, and restored block by block.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "link/RegularFile.h"
#include "station/SettingsFile.h"
#include "tests/common/NonRegularFiles.h"
#include "tests/sim/SimRig.h"
#include "tests/station/StationRig.h"

namespace {

using namespace stationtest;
using simtest::Bytes;
using simtest::SensorBlock;
using station::TFileError;

class SettingsFile : public StationRig {
protected:
    station::TSettingsFile ReadStation() {
        QStringList problems;
        station::TReadFailure failure;
        const auto file = station::ReadStationSettings(Device, problems, failure);
        EXPECT_TRUE(file) << failure.What.toStdString();
        EXPECT_TRUE(problems.isEmpty());
        return file.value_or(station::TSettingsFile{});
    }
};

TEST_F(SettingsFile, WrittenReadAndCheckedGivesTheStationsBlocksAgain) {
    Station->SetBlock(3, SensorBlock(3, 6, 1234, 7, "Roof"));
    station::TSettingsFile file = ReadStation();
    file.Created = QStringLiteral("2026-01-01T00:00:00Z");
    EXPECT_EQ(file.Serial, QStringLiteral("1234/567"));
    EXPECT_EQ(file.Blocks[3][QStringLiteral("north")].toDouble(), 123.4);

    TFileError kind = TFileError::TooLarge;
    QString error;
    const auto parsed = station::ParseSettingsFile(station::SettingsFileText(file), kind, error);
    ASSERT_TRUE(parsed) << error.toStdString();
    EXPECT_EQ(kind, TFileError::None);
    EXPECT_EQ(parsed->Info, file.Info);
    QStringList errors;
    const auto checked = station::CheckSettingsFile(*parsed, errors);
    ASSERT_TRUE(checked) << errors.join('\n').toStdString();
    for (int id = 0; id < station::kBlockCount; ++id) {
        EXPECT_EQ(checked->Payloads[static_cast<std::size_t>(id)], Station->Block(id)) << id;
    }
}

TEST_F(SettingsFile, TextsThatAreNoSettingsFileOfThisVersion) {
    const struct {
        const char* Text;
        TFileError Kind;
        const char* Error;
    } cases[] = {
        {"not json", TFileError::NotJson, "illegal value"},
        {"", TFileError::NotJson, "illegal value"},
        {"{}", TFileError::NotASettingsFile, ""},
        {"[1, 2]", TFileError::NotASettingsFile, ""},
        {R"({"format": "other", "version": 1})", TFileError::NotASettingsFile, ""},
        {R"({"format": "welkor-zidav-backup"})", TFileError::OtherVersion, "-"},
        {R"({"format": "welkor-zidav-backup", "version": 2})", TFileError::OtherVersion, "2"},
        {R"({"format": "welkor-zidav-backup", "version": "1"})", TFileError::OtherVersion, "\"1\""},
    };
    for (const auto& c : cases) {
        TFileError kind = TFileError::None;
        QString error;
        EXPECT_FALSE(station::ParseSettingsFile(c.Text, kind, error)) << c.Text;
        EXPECT_EQ(kind, c.Kind) << c.Text;
        EXPECT_EQ(error, QString::fromUtf8(c.Error)) << c.Text;
    }
}

TEST_F(SettingsFile, EveryBadFieldAndMissingBlockIsNamed) {
    station::TSettingsFile file = ReadStation();
    file.Blocks[0][QStringLiteral("address")] = 0;
    file.Blocks[1][QStringLiteral("type")] = QStringLiteral("davis");
    file.Blocks[2] = QJsonObject();
    file.Blocks[3].remove(QStringLiteral("name"));
    QStringList errors;
    EXPECT_FALSE(station::CheckSettingsFile(file, errors));
    const QStringList expected = {"comm.address: 0 is not a whole number from 1 to 250",
                                  "a.type: \"davis\" is not one of", "b: missing from the file",
                                  "c.name: missing"};
    ASSERT_EQ(errors.size(), expected.size()) << errors.join('\n').toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(errors[i].startsWith(expected[i])) << errors[i].toStdString();
    }
}

TEST_F(SettingsFile, ALargerTextIsNotReadWhole) {
    QByteArray big(station::kMaxSettingsFileBytes + 1, ' ');
    QBuffer buffer(&big);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    TFileError kind = TFileError::None;
    EXPECT_FALSE(station::ReadSettingsText(buffer, kind));
    EXPECT_EQ(kind, TFileError::TooLarge);
    big.chop(1);
    QBuffer fits(&big);
    ASSERT_TRUE(fits.open(QIODevice::ReadOnly));
    EXPECT_TRUE(station::ReadSettingsText(fits, kind));
    EXPECT_EQ(kind, TFileError::None);
}

// A settings file is read only from a regular file: a named pipe would wait for a writer, a
// device could be read without end.
TEST_F(SettingsFile, OnlyRegularFilesAreReadAsSettingsFiles) {
    QTemporaryDir dir;
    const TNamedPipe pipe(dir.filePath("settings.fifo").toStdString());
    ASSERT_TRUE(pipe.Made);
    const QString fifo = QString::fromStdString(pipe.Name);
    const QString large = dir.filePath("large.json");
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(station::kMaxSettingsFileBytes + 1, ' '));
    }
    const QString good = dir.filePath("good.json");
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{}");
    }
    const struct {
        QString Name;
        TFileError Kind;
        const char* Error;
    } cases[] = {
        {fifo, TFileError::NotRegular, "not a regular file"},
        {QString::fromLatin1(kZeroDevice), TFileError::NotRegular, "not a regular file"},
        {dir.path(), TFileError::NotRegular, "not a regular file"},
        {dir.filePath("missing.json"), TFileError::Unreadable, "no such file or directory"},
        {large, TFileError::TooLarge, ""},
        {good, TFileError::None, ""},
    };
    for (const auto& c : cases) {
        TFileError kind = TFileError::TooLarge;
        QString error;
        const auto text = station::ReadSettingsFileText(c.Name, kind, error);
        EXPECT_EQ(text.has_value(), c.Kind == TFileError::None) << c.Name.toStdString();
        EXPECT_EQ(kind, c.Kind) << c.Name.toStdString();
        EXPECT_EQ(error, QString::fromUtf8(c.Error)) << c.Name.toStdString();
    }
}

// A settings file is written only as a new or a regular file: the new file renamed over a named
// pipe, a device or a folder would put a regular file in its place.
TEST_F(SettingsFile, OnlyNewOrRegularFilesAreWrittenAsSettingsFiles) {
    QTemporaryDir dir;
    const TNamedPipe pipe(dir.filePath("settings.fifo").toStdString());
    ASSERT_TRUE(pipe.Made);
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System);
    for (const std::string& refused : NamesNotToReplace(pipe, dir.path().toStdString())) {
        const QString name = QString::fromStdString(refused);
        QString error;
        EXPECT_FALSE(station::IsSettingsFileTarget(name)) << name.toStdString();
        EXPECT_FALSE(station::WriteSettingsFile(name, "{}\n", error)) << name.toStdString();
        EXPECT_EQ(error, "not a regular file") << name.toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System), before);
    EXPECT_TRUE(wlink::ExistsButNotRegular(pipe.Name)) << "still the pipe";

    // A new file, then the regular file it is.
    const QString name = dir.filePath("settings.json");
    for (const QByteArray& text : {QByteArray("{}\n"), QByteArray("[]\n")}) {
        QString error;
        EXPECT_TRUE(station::IsSettingsFileTarget(name));
        EXPECT_TRUE(station::WriteSettingsFile(name, text, error)) << error.toStdString();
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), text);
    }
}

TEST_F(SettingsFile, RestoreWritesOnlyTheDifferingBlocksAndStopsAtTheFirstFailure) {
    const station::TSettingsFile saved = ReadStation();
    QStringList errors;
    const auto checked = station::CheckSettingsFile(saved, errors);
    ASSERT_TRUE(checked);
    const std::string comm = Bytes({10, 6, 0, 1, 20, 4});
    Station->SetBlock(0, comm);
    Station->SetBlock(2, SensorBlock(2, 7, 0x0101, 3, "Changed"));

    QStringList problems;
    station::TReadFailure failure;
    const auto now = station::ReadStationBlocks(Device, problems, failure);
    ASSERT_TRUE(now);
    const auto diffs = station::DiffSettings(*now, *checked);
    EXPECT_EQ(station::DifferingBlocks(diffs), (std::vector<int>{0, 2}));

    DropWritesOf(0x31); // block 0 is kept, block 2 is not
    Station->ClearRequests();
    const station::TRestoreResult r = station::RestoreBlocks(Device, *checked, {0, 2});
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Changed, std::vector<int>{0});
    EXPECT_EQ(r.FailedBlock, 2);
    EXPECT_EQ(r.Failure.Step, station::TWriteResult::ReadBackDiffers);
    EXPECT_EQ(Station->Block(0), checked->Payloads[0]);
    // Two writes and two read-backs, nothing for blocks 1 and 3.
    EXPECT_EQ(Station->Requests().size(), 4u);
}

// The plan of a restore: the station's serial number and blocks read and compared with the file,
// and where it stops when a read fails or the caller says no after the serial number.
TEST_F(SettingsFile, APlanReadsTheStationAndPicksTheBlocksThatDiffer) {
    const station::TSettingsFile saved = ReadStation();
    QStringList errors;
    const auto checked = station::CheckSettingsFile(saved, errors);
    ASSERT_TRUE(checked);
    const std::string storedComm = Station->Block(0);
    const std::string storedB = Station->Block(2);
    struct Case {
        const char* Name;
        std::function<void(sim::TSimStation&)> Arrange;
        QString FileSerial;
        bool Continue; // what the caller answers after the serial number
        station::TRestorePlan::TStep Step;
        std::vector<int> Differing;
        bool OtherStation;
        std::size_t Requests; // serial number, then the blocks
        QString FailedWhat;   // with BlocksFailed
    };
    const auto none = [](sim::TSimStation&) {};
    const auto answerFor = [](int Inst, std::uint8_t Ack, std::string Data) {
        return [=](sim::TSimStation& S) {
            S.ReplyOverride =
                [=](const wlink::TQueltoFormat97& R) -> std::optional<sim::TSimStation::TReply> {
                if (R.INST_ACK == Inst) {
                    return sim::TSimStation::TReply{Ack, Data};
                }
                return std::nullopt;
            };
        };
    };
    const Case cases[] = {
        {"the station holds the file",
         none,
         "1234/567",
         true,
         station::TRestorePlan::Ready,
         {},
         false,
         5,
         {}},
        {"two blocks differ",
         [](sim::TSimStation& S) {
             S.SetBlock(0, Bytes({11, 6, 0, 1, 20, 4}));
             S.SetBlock(2, SensorBlock(2, 7, 0x0101, 3, "Changed"));
         },
         "1234/567",
         true,
         station::TRestorePlan::Ready,
         {0, 2},
         false,
         5,
         {}},
        {"another station's file",
         none,
         "9999/1",
         true,
         station::TRestorePlan::Ready,
         {},
         true,
         5,
         {}},
        {"stopped after the serial number",
         none,
         "9999/1",
         false,
         station::TRestorePlan::Stopped,
         {},
         true,
         1,
         {}},
        {"no serial number",
         [](sim::TSimStation& S) { S.SetFaults({{sim::TFault::NoReply}}); },
         "1234/567",
         true,
         station::TRestorePlan::SerialFailed,
         {},
         false,
         1,
         {}},
        {"a serial number of the wrong length",
         answerFor(0xFA, 0, "\x04\xD2"),
         "1234/567",
         true,
         station::TRestorePlan::SerialFailed,
         {},
         false,
         1,
         {}},
        {"the sensor blocks refused",
         answerFor(0x30, 1, ""),
         "1234/567",
         true,
         station::TRestorePlan::BlocksFailed,
         {},
         false,
         3,
         "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Station->SetFaults({});
        Station->ReplyOverride = nullptr;
        Station->SetBlock(0, storedComm);
        Station->SetBlock(2, storedB);
        c.Arrange(*Station);
        Station->ClearRequests();
        int asked = 0;
        const station::TRestorePlan plan = station::PlanRestore(
            Device, *checked, c.FileSerial, [&](const station::TRestorePlan& Serial) {
                ++asked;
                EXPECT_EQ(Serial.Serial, "1234/567");
                EXPECT_EQ(Serial.OtherStation, c.OtherStation);
                EXPECT_EQ(Station->Requests().size(), 1u) << "called before the blocks";
                return c.Continue;
            });
        Clock.Advance(std::chrono::seconds(1)); // a reply left over stays in this case
        EXPECT_EQ(plan.Step, c.Step);
        EXPECT_EQ(plan.Ok(), c.Step == station::TRestorePlan::Ready);
        EXPECT_EQ(asked, c.Step == station::TRestorePlan::SerialFailed ? 0 : 1);
        EXPECT_EQ(plan.Differing, c.Differing);
        EXPECT_EQ(plan.Diffs.empty(), c.Differing.empty());
        if (c.Step != station::TRestorePlan::SerialFailed) {
            EXPECT_EQ(plan.OtherStation, c.OtherStation);
        }
        EXPECT_EQ(Station->Requests().size(), c.Requests);
        EXPECT_EQ(plan.Failure.What, c.FailedWhat);
    }
}

// The report of a restore: each block it was to write is changed, written but not verified (the
// station may hold it), or unchanged; nothing is sent after the first failure.
TEST_F(SettingsFile, TheReportSaysWhatBecameOfEachBlock) {
    const station::TSettingsFile saved = ReadStation();
    QStringList errors;
    const auto checked = station::CheckSettingsFile(saved, errors);
    ASSERT_TRUE(checked);
    struct Case {
        const char* Name;
        int FailAt; // the write (1, 2, 3: blocks 0, a, c) that fails; 0: none
        std::function<void(SettingsFile&)> Fail;
        std::vector<int> Changed, Unverified, Unchanged;
        int FailedBlock;
        std::size_t Requests;
    };
    const auto fault = [](sim::TFault F) {
        return [F](SettingsFile& T) { T.Station->SetFaults({{F}}); };
    };
    const Case cases[] = {
        {"every block restored", 0, {}, {0, 1, 3}, {}, {}, -1, 6},
        {"block a refused", 2, fault(sim::TFault::RefuseWrite), {0}, {}, {1, 3}, 1, 3},
        {"block a read back different",
         2,
         [](SettingsFile& T) { T.DropWritesOf(0x31); },
         {0},
         {1},
         {3},
         1,
         4},
        {"block 0 unanswered", 1, fault(sim::TFault::NoReply), {}, {0}, {1, 3}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        int writes = 0;
        const auto before = [&] {
            ++writes;
            Station->SetFaults({});
            Station->ReplyOverride = nullptr;
            if (writes == c.FailAt) {
                c.Fail(*this);
            }
        };
        Station->SetBlock(1, SensorBlock(1, 2, 0x0101, 9, "Other")); // block a differs
        Station->ClearRequests();
        const station::TRestoreResult r =
            station::RestoreBlocks(Device, *checked, {0, 1, 3}, before);
        Station->SetFaults({});
        Station->ReplyOverride = nullptr;
        Clock.Advance(std::chrono::seconds(1)); // a reply left over stays in this case
        EXPECT_EQ(r.Changed, c.Changed);
        EXPECT_EQ(r.Unverified, c.Unverified);
        EXPECT_EQ(r.Unchanged, c.Unchanged);
        EXPECT_EQ(r.FailedBlock, c.FailedBlock);
        EXPECT_EQ(r.Ok(), c.FailedBlock < 0);
        EXPECT_EQ(r.NothingChanged(), c.Changed.empty() && c.Unverified.empty());
        EXPECT_EQ(r.FailedUnverified(), !c.Unverified.empty());
        // Nothing is sent after the first failure.
        EXPECT_EQ(Station->Requests().size(), c.Requests);
        EXPECT_EQ(writes, c.FailAt == 0 ? 3 : c.FailAt);
    }
}

} // namespace
