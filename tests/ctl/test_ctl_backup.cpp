// SPDX-License-Identifier: MIT
// Backup and restore against the simulated station: the file, the difference, the blocks written
// and verified, the dry run, another station's backup, and files that must be refused.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cstdio>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "tests/common/FullDisk.h"
#include "tests/common/NonRegularFiles.h"
#include "tests/ctl/CtlFixture.h"
#include "tests/sim/SimRig.h"

using namespace ctltest;
using simtest::Bytes;
using simtest::SensorBlock;

namespace {

class BackupTest : public CtlTest {
protected:
    // Each test (a process of its own under CTest, run in parallel) has its own folder.
    QTemporaryDir Dir;
    std::string File = Dir.filePath("ctl-backup.json").toStdString();
    std::string Original[4];

    void SetUp() override {
        CtlTest::SetUp();
        for (int id = 0; id <= 3; ++id) {
            Original[id] = Station->Block(id);
        }
    }
    QJsonObject ReadFile() const {
        QFile f(QString::fromStdString(File));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    void WriteFile(const QJsonObject& O) const {
        QFile f(QString::fromStdString(File));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(O).toJson());
    }
    // Changes two blocks on the station, as a user at the window might.
    void ChangeStation() {
        Station->SetBlock(0, Bytes({10, 7, 0, 1, 10, 4}));             // 19200
        Station->SetBlock(1, SensorBlock(1, 3, 0x0101, 5, "Changed")); // name
        Station->ClearRequests();
    }
};

TEST_F(BackupTest, FileHoldsIdentityAndReadableBlocks) {
    const TRun run = Run({"backup", File});
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out,
              "Backup of station 1234/567 (Welkor Zidav RS, fw 2.14) written to " + File + "\n");
    const QJsonObject b = ReadFile();
    EXPECT_EQ(b["format"].toString(), "welkor-zidav-backup");
    EXPECT_EQ(b["version"].toInt(), 1);
    EXPECT_EQ(b["serial"].toString(), "1234/567");
    EXPECT_EQ(b["info"].toString(), "Welkor Zidav RS, fw 2.14");
    const QJsonObject comm = b["blocks"]["comm"].toObject();
    EXPECT_EQ(comm["baudrate"].toInt(), 9600);
    EXPECT_EQ(comm["timeout"].toInt(), 10);
    EXPECT_EQ(b["blocks"]["c"]["type"].toString(), "davis");
    EXPECT_EQ(b["blocks"]["b"]["name"].toString(), "Barometer");
    EXPECT_EQ(b["blocks"]["a"]["raw"].toString(),
              "01 03 01 01 01 05 01 4F 75 74 64 6F 6F 72 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(Writes(*Station), 0);

    const TRun json = Run({"--json", "backup", File});
    EXPECT_EQ(json.Code, 0);
    EXPECT_EQ(json.Json()["blocks"].toArray(), QJsonArray({"comm", "a", "b", "c"}));
}

TEST_F(BackupTest, RestoreShowsTheDifferenceAndWritesOnlyTheBlocksThatDiffer) {
    ASSERT_EQ(Run({"backup", File}).Code, 0);
    ChangeStation();

    const TRun dry = Run({"restore", File, "--dry-run"});
    EXPECT_EQ(dry.Code, 0) << dry.Err;
    EXPECT_NE(dry.Out.find("  comm.baudrate      19200 -> 9600\n"), std::string::npos) << dry.Out;
    EXPECT_NE(dry.Out.find("  a.name             \"Changed\" -> \"Outdoor\"\n"), std::string::npos);
    EXPECT_NE(dry.Out.find("Dry run: would write comm, a; nothing was written."),
              std::string::npos);
    EXPECT_EQ(Writes(*Station), 0);
    EXPECT_EQ(Name(Station->Block(1)), "Changed");

    const TRun run = Run({"restore", File});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_NE(run.Out.find("Changed, read back and verified: comm, a\n"), std::string::npos)
        << run.Out;
    for (int id = 0; id <= 3; ++id) {
        EXPECT_EQ(Station->Block(id), Original[id]) << id;
    }
    // One write each for blocks 0 and 1, none for b and c.
    std::vector<int> writes;
    for (const auto& r : Station->DecodedRequests()) {
        if (r.INST_ACK == 0xE7 || r.INST_ACK == 0x31) {
            writes.push_back(r.INST_ACK == 0xE7 ? 0 : static_cast<std::uint8_t>(r.DATA[0]));
        }
    }
    EXPECT_EQ(writes, std::vector<int>({0, 1}));

    const TRun again = Run({"--json", "restore", File});
    EXPECT_EQ(again.Code, 0);
    EXPECT_TRUE(again.Json()["changed"].toArray().isEmpty());
    EXPECT_TRUE(again.Json()["diff"].toArray().isEmpty());
    EXPECT_NE(Run({"restore", File}).Out.find("No differences: the station holds the file's"),
              std::string::npos);
}

TEST_F(BackupTest, JsonFormsOfDryRunAndRestore) {
    ASSERT_EQ(Run({"backup", File}).Code, 0);
    ChangeStation();
    const QJsonObject dry = Run({"--json", "restore", "--dry-run", File}).Json();
    EXPECT_TRUE(dry["dry_run"].toBool());
    EXPECT_EQ(dry["would_write"].toArray(), QJsonArray({"comm", "a"}));
    const QJsonArray diff = dry["diff"].toArray();
    ASSERT_EQ(diff.size(), 2);
    EXPECT_EQ(diff[0].toObject(),
              QJsonObject(
                  {{"block", "comm"}, {"field", "baudrate"}, {"station", 19200}, {"file", 9600}}));
    EXPECT_EQ(Writes(*Station), 0);
    const QJsonObject done = Run({"--json", "restore", File}).Json();
    EXPECT_EQ(done["changed"].toArray(), QJsonArray({"comm", "a"}));
}

TEST_F(BackupTest, AnotherStationNeedsForce) {
    ASSERT_EQ(Run({"backup", File}).Code, 0);
    ChangeStation();
    Station->SerialBytes = std::string("\x00\x01\x00\x02\x00\x00\x00\x00", 8);
    const TRun refused = Run({"restore", File});
    EXPECT_EQ(refused.Code, 2);
    EXPECT_NE(refused.Err.find("is a backup of station 1234/567, this is station 1/2; add --force"),
              std::string::npos)
        << refused.Err;
    EXPECT_EQ(Writes(*Station), 0);
    const TRun forced = Run({"restore", File, "--force"});
    EXPECT_EQ(forced.Code, 0) << forced.Err;
    EXPECT_NE(forced.Out.find("(another station)"), std::string::npos);
    EXPECT_EQ(Station->Block(0), Original[0]);
}

TEST_F(BackupTest, OneStationsBackupRestoredOntoAnother) {
    sim::TSimStation& second = Bus->AddStation(L"WZ-0002");
    second.SetBlock(0, Bytes({200, 11, 5, 2, 255, 100}));
    second.SetBlock(3, SensorBlock(3, 0, 0x0E10, 9, "Spare"));
    ASSERT_EQ(Run({"--device", "WZ-0001", "backup", File}).Code, 0);
    const TRun run = Run({"--device", "WZ-0002", "restore", File, "--force"});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_NE(run.Out.find("Changed, read back and verified: comm, c"), std::string::npos)
        << run.Out;
    for (int id = 0; id <= 3; ++id) {
        EXPECT_EQ(second.Block(id), Original[id]) << id;
    }
}

TEST_F(BackupTest, RestoreChecksEveryFieldBeforeSendingAnything) {
    ASSERT_EQ(Run({"backup", File}).Code, 0);
    QJsonObject b = ReadFile();
    QJsonObject blocks = b["blocks"].toObject();
    QJsonObject comm = blocks["comm"].toObject();
    comm["address"] = 0;
    comm["extra"] = 1;
    QJsonObject a = blocks["a"].toObject();
    a["type"] = "davis";
    QJsonObject bb = blocks["b"].toObject();
    bb.remove("name");
    QJsonObject c = blocks["c"].toObject();
    c["north"] = 400;
    blocks["comm"] = comm;
    blocks["a"] = a;
    blocks["b"] = bb;
    blocks["c"] = c;
    b["blocks"] = blocks;
    WriteFile(b);
    Station->ClearRequests();

    const TRun run = Run({"restore", File});
    EXPECT_EQ(run.Code, 3);
    for (const char* m :
         {"comm.address: 0 is not a whole number from 1 to 250", "comm.extra: unknown field",
          "a.type: \"davis\" is not one of", "b.name: missing",
          "c.north: 400 is not a number of degrees", "nothing was sent"}) {
        EXPECT_NE(run.Err.find(m), std::string::npos) << m << "\n" << run.Err;
    }
    EXPECT_TRUE(Station->Requests().empty());
}

TEST_F(BackupTest, ReadBackMismatchIsReportedWithTheBlocksAlreadyChanged) {
    ASSERT_EQ(Run({"backup", File}).Code, 0);
    ChangeStation();
    // Block 1 writes are acknowledged but not kept.
    Station->ReplyOverride =
        [](const wlink::TQueltoFormat97& R) -> std::optional<sim::TSimStation::TReply> {
        if (R.INST_ACK == 0x31) {
            return sim::TSimStation::TReply{0, ""};
        }
        return std::nullopt;
    };
    const TRun run = Run({"restore", File});
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Err.find("block a: the read-back differs from what was written: a.name is "
                           "\"Changed\", wanted \"Outdoor\""),
              std::string::npos)
        << run.Err;
    // Block a went out and was acknowledged: it is named too, as not verified.
    EXPECT_NE(run.Err.find("changed, read back and verified: comm\n"), std::string::npos);
    EXPECT_NE(run.Err.find("written, not verified: a\n"), std::string::npos) << run.Err;
    EXPECT_EQ(Station->Block(0), Original[0]);
}

// A restore cut off part-way names every block that went out: verified, or written and not
// verified. From a given request on, the station stops answering (as when it is unplugged).
TEST_F(BackupTest, RestoreCutOffPartWayNamesEveryBlockItSent) {
    ASSERT_EQ(Run({"backup", File}).Code, 0);
    struct TCase {
        const char* Name;
        int Inst;    // the station goes silent at the first request with this instruction...
        int Channel; // ...and this block number (0 for comm)
        std::vector<std::string> Said;
        std::vector<std::string> Changed;
        std::vector<std::string> Unverified;
    };
    const TCase cases[] = {
        {"read-back of comm", 0xF7, 0, {"written, not verified: comm\n"}, {}, {"comm"}},
        {"write of a",
         0x31,
         1,
         {"changed, read back and verified: comm\n", "written, not verified: a\n"},
         {"comm"},
         {"a"}},
        {"read-back of a",
         0x30,
         1,
         {"changed, read back and verified: comm\n", "written, not verified: a\n"},
         {"comm"},
         {"a"}},
    };
    for (const TCase& c : cases) {
        ChangeStation();
        sim::TSimStation* station = Station;
        bool wrote = false;
        Station->SetFaults({});
        Station->ReplyOverride =
            [&c, &wrote,
             station](const wlink::TQueltoFormat97& R) -> std::optional<sim::TSimStation::TReply> {
            wrote = wrote || R.INST_ACK == 0xE7 || R.INST_ACK == 0x31;
            const int channel = R.DATA.empty() ? 0 : static_cast<std::uint8_t>(R.DATA[0]);
            if (wrote && R.INST_ACK == c.Inst && channel == c.Channel) {
                sim::TFaults silent;
                silent.Active = {sim::TFault::NoReply};
                station->SetFaults(silent);
            }
            return std::nullopt;
        };
        const TRun run = Run({"--json", "restore", File});
        EXPECT_EQ(run.Code, 1) << c.Name;
        for (const std::string& said : c.Said) {
            EXPECT_NE(run.Err.find(said), std::string::npos) << c.Name << run.Err;
        }
        EXPECT_EQ(run.Err.find("no block was changed"), std::string::npos) << run.Err;
        const auto list = [&run](const char* Key) {
            std::vector<std::string> keys;
            for (const QJsonValue& v : run.Json()[QLatin1String(Key)].toArray()) {
                keys.push_back(v.toString().toStdString());
            }
            return keys;
        };
        EXPECT_EQ(list("changed"), c.Changed) << c.Name;
        EXPECT_EQ(list("unverified"), c.Unverified) << c.Name;
        Station->ReplyOverride = nullptr;
    }
}

// Only a new or a regular file is replaced by a backup (a new file renamed over it); a named pipe
// or a device would become a regular file. A link to a regular file replaces that file and stays
// a link.
TEST_F(BackupTest, BackupReplacesOnlyRegularFiles) {
    const TNamedPipe pipe(Dir.filePath("backup.fifo").toStdString());
    ASSERT_TRUE(pipe.Made);
    const QString fifo = QString::fromStdString(pipe.Name);
    QStringList targets;
    for (const std::string& name : NamesNotToReplace(pipe, Dir.path().toStdString())) {
        targets << QString::fromStdString(name);
    }
#if !defined(_WIN32)
    // Symbolic links need a privilege on Windows, and wine makes none (while saying it did).
    const QString toFifo = Dir.filePath("to-fifo.json");
    ASSERT_TRUE(QFile::link(fifo, toFifo));
    const QString dangling = Dir.filePath("dangling.json");
    ASSERT_TRUE(QFile::link(Dir.filePath("nowhere/none.json"), dangling));
    targets << toFifo << dangling;
#endif
    const QStringList before = QDir(Dir.path()).entryList(QDir::AllEntries | QDir::System);
    for (const QString& target : targets) {
        const TRun run = Run({"backup", target.toStdString()});
        EXPECT_EQ(run.Code, 2) << target.toStdString();
        EXPECT_NE(run.Err.find(target.toStdString() +
                               ": not a regular file; a backup goes to a new or a regular file"),
                  std::string::npos)
            << run.Err;
        EXPECT_TRUE(Station->Requests().empty()) << "refused before the station is asked";
    }
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::System), before);
#if !defined(_WIN32)
    struct stat st {};
    ASSERT_EQ(::stat(fifo.toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath("nowhere/none.json")));

    // Through a link: the file it leads to gets the backup.
    const QString real = Dir.filePath("real.json");
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    const QString link = Dir.filePath("link.json");
    ASSERT_TRUE(QFile::link(real, link));
    const TRun run = Run({"backup", link.toStdString()});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QFile f(real);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(f.readAll())["format"].toString(), "welkor-zidav-backup");
#endif
}

TEST_F(BackupTest, FilesThatAreNoBackupAreRefused) {
    struct Case {
        const char* Text;
        const char* Message;
    };
    const Case cases[] = {
        {"not json", "not a backup of this tool (illegal value)"},
        {R"({"format": "other"})", "not a backup of this tool"},
        // JSON, but nothing of a backup: the reason is said, never left empty.
        {"{}", R"(: not a backup of this tool (JSON without "format": "welkor-zidav-backup"))"},
        {"[]", R"(: not a backup of this tool (JSON without "format": "welkor-zidav-backup"))"},
        {R"({"format": "welkor-zidav-backup", "version": 2, "blocks": {}})",
         "backup format version 2; this tool reads version 1"},
    };
    for (const Case& c : cases) {
        QFile f(QString::fromStdString(File));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.Text);
        f.close();
        const TRun run = Run({"restore", File});
        EXPECT_EQ(run.Code, 2) << c.Text;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    }
    const TRun missing = Run({"restore", File + ".missing"});
    EXPECT_EQ(missing.Code, 2);
    EXPECT_TRUE(Station->Requests().empty());
}

TEST_F(BackupTest, AFileFarLargerThanAnySettingsFileIsNotRead) {
    ASSERT_EQ(Run({"backup", File}).Code, 0);
    QByteArray text = QJsonDocument(ReadFile()).toJson();
    text.insert(1, QByteArray(2 * 1024 * 1024, ' ')); // still a sound backup to a JSON reader
    {
        QFile f(QString::fromStdString(File));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    Station->ClearRequests();
    for (const char* command : {"restore", "write"}) {
        const std::vector<std::string> args =
            command == std::string("restore") ? std::vector<std::string>{"restore", File}
                                              : std::vector<std::string>{"write", "--file", File};
        const TRun run = Run(args);
        EXPECT_EQ(run.Code, 2) << command;
        EXPECT_NE(run.Err.find("larger than 1048576 bytes, no settings file"), std::string::npos)
            << run.Err;
    }
    EXPECT_TRUE(Station->Requests().empty());
}

TEST_F(BackupTest, BackupOfAStationWithAFieldOutOfRangeSaysRestoreWillRefuseIt) {
    Station->SetBlock(0, Bytes({10, 6, 0, 1, 0, 4})); // timeout 0
    const TRun run = Run({"backup", File});
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Err.find("comm.timeout: the station holds 0, out of range 1 to 255"),
              std::string::npos)
        << run.Err;
    const QJsonObject saved = ReadFile();
    EXPECT_TRUE(saved["blocks"]["comm"]["timeout"].isNull());
}

#if defined(WELKOR_TEST_FULL_DISK)
// A full disk: the backup fails with the system's reason, and the older backup of that name stays
// byte for byte (the new text goes to a file beside it, which is thrown away).
TEST_F(BackupTest, ABackupToAFullDiskFailsAndLeavesTheOlderFileAsItWas) {
    TFullDisk disk;
    if (const std::string why = disk.MountIn(Dir.path().toStdString()); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const QString mount = QString::fromStdString(disk.Path());
    const std::string file = (mount + "/station.json").toStdString();
    ASSERT_EQ(Run({"backup", file}).Code, 0);
    QFile older(QString::fromStdString(file));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    const QByteArray before = older.readAll();
    older.close();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(disk.Fill());
    ChangeStation(); // the new backup would differ

    for (const bool json : {false, true}) {
        const TRun run = json ? Run({"--json", "backup", file}) : Run({"backup", file});
        EXPECT_EQ(run.Code, 2) << run.Err;
        EXPECT_EQ(run.Out, "") << "no word of success";
        EXPECT_NE(run.Err.find(file + ": No space left on device; nothing was written"),
                  std::string::npos)
            << run.Err;
        ASSERT_TRUE(older.open(QIODevice::ReadOnly));
        EXPECT_EQ(older.readAll(), before);
        older.close();
        EXPECT_EQ(QDir(mount).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"filler", "station.json"}));
    }
}
#endif

// Standard input is named as such in every message about it, and "-" in none.
TEST_F(BackupTest, StandardInputIsNamedInItsMessages) {
    ASSERT_EQ(Run({"backup", File}).Code, 0);
    const QString backup = QString::fromStdString(File);
    const QString large = Dir.filePath("large.bin");
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2 * 1024 * 1024, '\0')); // what "< /dev/zero" would give, and more
    }
    const QString empty = Dir.filePath("empty.json");
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{}");
    }
    // The backup with a field out of range, and the backup of another station.
    QJsonObject b = ReadFile();
    QJsonObject blocks = b["blocks"].toObject();
    QJsonObject comm = blocks["comm"].toObject();
    comm["address"] = 0;
    blocks["comm"] = comm;
    QJsonObject bad = b;
    bad["blocks"] = blocks;
    QJsonObject other = b;
    other["serial"] = "9/9";
    const QString badFile = Dir.filePath("bad.json");
    const QString otherFile = Dir.filePath("other.json");
    for (const auto& [name, object] : {std::pair{badFile, bad}, std::pair{otherFile, other}}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(object).toJson());
    }
    const struct {
        QString Input;
        std::vector<std::string> Args;
        int Code;
        const char* Says; // on standard error, or on standard output when it starts with ">"
    } cases[] = {
        {large, {"restore", "-"}, 2, "welkor-zidav-ctl: standard input: larger than 1048576 bytes"},
        {large, {"write", "--file", "-"}, 2, "welkor-zidav-ctl: standard input: larger than"},
        {empty, {"restore", "-"}, 2, "welkor-zidav-ctl: standard input: not a backup of this tool"},
        {badFile, {"restore", "-"}, 3, "welkor-zidav-ctl: standard input: comm.address: 0 is"},
        {otherFile,
         {"restore", "-"},
         2,
         "welkor-zidav-ctl: standard input is a backup of station 9/9, this is station 1234/567; "
         "add --force"},
        {backup,
         {"restore", "-", "--dry-run"},
         0,
         ">Station 1234/567 (Welkor Zidav RS, fw 2.14); standard input from station 1234/567\n"},
        {otherFile,
         {"restore", "-", "--force"},
         0,
         ">Station 1234/567 (Welkor Zidav RS, fw 2.14); standard input from station 9/9 (another "
         "station)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Says);
        ASSERT_NE(std::freopen(c.Input.toLocal8Bit().constData(), "rb", stdin), nullptr);
        const TRun run = Run(c.Args);
        EXPECT_EQ(run.Code, c.Code) << run.Err;
        const bool out = c.Says[0] == '>';
        const std::string& shown = out ? run.Out : run.Err;
        EXPECT_NE(shown.find(out ? c.Says + 1 : c.Says), std::string::npos) << shown;
        for (const std::string& text : {run.Out, run.Err}) {
            EXPECT_EQ(text.find(": : "), std::string::npos) << text;
            EXPECT_EQ(text.find(" - "), std::string::npos) << text;
            EXPECT_EQ(text.find(": -"), std::string::npos) << text;
        }
    }
    EXPECT_EQ(Writes(*Station), 0);
}

} // namespace
