// SPDX-License-Identifier: MIT
// Settings files through the real window against the simulated station: save reads all four
// blocks first; load checks every field, shows the difference, writes only after confirmation and
// only the blocks that differ, each verified; a refused load sends nothing; another station's
// file needs its own confirmation.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <vector>

#include "app/Startup.h"
#include "link/RegularFile.h"
#include "link/uQuelto97.h"
#include "link/uWelkorCommands.h"
#include "station/SettingsFile.h"
#include "tests/common/FullDisk.h"
#include "tests/common/NonRegularFiles.h"
#include "tests/ui/AnsweredDialogs.h"
#include "tests/ui/WindowFixture.h"

namespace {

class SettingsFiles : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        Station = &AddStation();
        MakeWindow();
        Window->Init();
        ASSERT_TRUE(Window->Context().StationReady());
        ASSERT_TRUE(Dir.isValid());
        TAnsweredDialogs& dialogs = TAnsweredDialogs::Install(Window->FileMenu());
        dialogs.Confirm = [this](const QString& Question) {
            Questions << Question;
            const bool yes = Answers.empty() || Answers.front();
            if (!Answers.empty()) {
                Answers.erase(Answers.begin());
            }
            return yes;
        };
        dialogs.Result = [this](bool Ok, const QString& Message) {
            ResultOk = Ok;
            Result = Message;
        };
    }

    // Saves the station's settings and returns the file's JSON.
    QJsonObject Save(const QString& Path) {
        EXPECT_TRUE(Window->FileMenu().SaveSettingsTo(Path)) << Result.toStdString();
        QFile file(Path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    static void Write(const QString& Path, const QByteArray& Text) {
        QFile file(Path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Text);
    }

    // Sets blocks.<Block>.<Field> of a settings file's JSON.
    static void Set(QJsonObject& File, const char* Block, const char* Field,
                    const QJsonValue& Value) {
        QJsonObject blocks = File["blocks"].toObject();
        QJsonObject block = blocks[Block].toObject();
        block[Field] = Value;
        blocks[Block] = block;
        File["blocks"] = blocks;
    }

    std::vector<std::uint8_t> Instructions() const {
        std::vector<std::uint8_t> insts;
        for (const auto& r : Station->DecodedRequests()) {
            insts.push_back(r.INST_ACK);
        }
        return insts;
    }

    bool AnyWrite() const {
        for (const std::uint8_t i : Instructions()) {
            if (i == wlink::INST_WriteBulkSet0 || i == wlink::INST_WriteBulkSetChannel) {
                return true;
            }
        }
        return false;
    }

    sim::TSimStation* Station = nullptr;
    QTemporaryDir Dir;
    QStringList Questions;
    std::vector<bool> Answers; // answers to the questions in turn; yes when none is left
    bool ResultOk = false;
    QString Result;
};

TEST_F(SettingsFiles, SaveReadsAllFourBlocksAndLoadWritesOnlyTheBlocksThatDiffer) {
    const std::string before[4] = {Station->Block(0), Station->Block(1), Station->Block(2),
                                   Station->Block(3)};
    const QString path = Dir.filePath("station.json");
    Station->ClearRequests();
    QJsonObject file = Save(path);
    EXPECT_EQ(Instructions(), (std::vector<std::uint8_t>{
                                  wlink::INST_ReadInfo, wlink::INST_ReadSN,
                                  wlink::INST_ReadBulkSet0, wlink::INST_ReadBulkSetChannel,
                                  wlink::INST_ReadBulkSetChannel, wlink::INST_ReadBulkSetChannel}));
    EXPECT_EQ(file["format"].toString(), "welkor-zidav-backup");
    EXPECT_EQ(file["version"].toInt(), 1);
    EXPECT_EQ(file["serial"].toString(), "1234/567");
    EXPECT_TRUE(ResultOk);
    EXPECT_EQ(Result, "Settings of station 1234/567 saved to " + path + ".");

    // The file as saved: the station holds it already, nothing is asked or written.
    Station->ClearRequests();
    EXPECT_TRUE(Window->FileMenu().LoadSettingsFrom(path));
    EXPECT_FALSE(AnyWrite());
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_TRUE(Result.startsWith("The station already holds the settings of "));

    // Two fields changed in the file: the two blocks that hold them are written, nothing else.
    Set(file, "comm", "address", 42);
    Set(file, "b", "name", "Garden");
    Write(path, QJsonDocument(file).toJson());
    Station->ClearRequests();
    EXPECT_TRUE(Window->FileMenu().LoadSettingsFrom(path));
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].contains(u"comm.address: 10 → 42")) << Questions[0].toStdString();
    EXPECT_TRUE(Questions[0].contains(u"b.name: \"Barometer\" → \"Garden\""))
        << Questions[0].toStdString();
    std::vector<std::uint8_t> writes;
    for (const std::uint8_t i : Instructions()) {
        if (i == wlink::INST_WriteBulkSet0 || i == wlink::INST_WriteBulkSetChannel) {
            writes.push_back(i);
        }
    }
    EXPECT_EQ(writes, (std::vector<std::uint8_t>{wlink::INST_WriteBulkSet0,
                                                 wlink::INST_WriteBulkSetChannel}));
    EXPECT_EQ(Station->Block(1), before[1]);
    EXPECT_EQ(Station->Block(3), before[3]);
    EXPECT_EQ(static_cast<unsigned char>(Station->Block(0)[0]), 42);
    EXPECT_NE(Station->Block(2).find("Garden"), std::string::npos);
    EXPECT_TRUE(ResultOk);
    EXPECT_EQ(Result, "Changed, read back and verified: comm, b.");
    EXPECT_NE(Window->Context().Activity(), ui::pages::TActivity::Writing);
}

TEST_F(SettingsFiles, ARefusedLoadSendsNothing) {
    const QString path = Dir.filePath("station.json");
    QJsonObject good = Save(path);
    QJsonObject badAddress = good;
    Set(badAddress, "comm", "address", 300);
    QJsonObject newer = good;
    newer["version"] = 2;
    QJsonObject noBlockC = good;
    QJsonObject blocks = noBlockC["blocks"].toObject();
    blocks.remove("c");
    noBlockC["blocks"] = blocks;
    const struct {
        const char* Name;
        QByteArray Text;
        const char* Says;
    } cases[] = {
        {"a field out of range", QJsonDocument(badAddress).toJson(), "comm.address"},
        {"another version", QJsonDocument(newer).toJson(),
         "is not a settings file this program reads: it has format version 2, this program "
         "reads version 1. Nothing was sent."},
        {"a block missing", QJsonDocument(noBlockC).toJson(), "c: "},
        {"no JSON", "address=42\n",
         "is not a settings file this program reads: it is no JSON "
         "text (illegal value). Nothing was sent."},
        {"empty", "", "is not a settings file this program reads: it is no JSON text"},
        // JSON, but nothing of a settings file: the reason is said, never left empty.
        {"an empty object", "{}", "reads: it is JSON, but holds no settings of a station. Nothing"},
        {"an empty array", "[]", "reads: it is JSON, but holds no settings of a station. Nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Write(path, c.Text);
        Station->ClearRequests();
        Questions.clear();
        EXPECT_FALSE(Window->FileMenu().LoadSettingsFrom(path));
        EXPECT_TRUE(Station->Requests().empty()); // refused before the station is asked
        EXPECT_TRUE(Questions.isEmpty());
        EXPECT_FALSE(ResultOk);
        EXPECT_TRUE(Result.contains(QString::fromLatin1(c.Says))) << Result.toStdString();
    }

    // A good file, but the user says no to the difference: nothing is written.
    Set(good, "comm", "address", 42);
    Write(path, QJsonDocument(good).toJson());
    Answers = {false};
    Station->ClearRequests();
    EXPECT_FALSE(Window->FileMenu().LoadSettingsFrom(path));
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_FALSE(AnyWrite());
    EXPECT_EQ(Result, "Nothing was written.");
    EXPECT_EQ(static_cast<unsigned char>(Station->Block(0)[0]), 10);
}

TEST_F(SettingsFiles, AnotherStationsFileNeedsItsOwnConfirmation) {
    const QString path = Dir.filePath("other.json");
    QJsonObject file = Save(path);
    file["serial"] = "4321/765";
    Set(file, "a", "name", "Roof");
    Write(path, QJsonDocument(file).toJson());

    // No to the other station: the difference is not even offered.
    Answers = {false};
    Station->ClearRequests();
    EXPECT_FALSE(Window->FileMenu().LoadSettingsFrom(path));
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].contains("station 4321/765, but the selected station is 1234/567"))
        << Questions[0].toStdString();
    EXPECT_FALSE(AnyWrite());

    // Yes to both: written.
    Questions.clear();
    Answers = {true, true};
    EXPECT_TRUE(Window->FileMenu().LoadSettingsFrom(path));
    ASSERT_EQ(Questions.size(), 2);
    EXPECT_TRUE(Questions[1].contains(u"a.name: \"Outdoor\" → \"Roof\""))
        << Questions[1].toStdString();
    EXPECT_NE(Station->Block(1).find("Roof"), std::string::npos);
    EXPECT_EQ(Result, "Changed, read back and verified: a.");
}

TEST_F(SettingsFiles, ASaveThatCannotReadTheStationWritesNoFile) {
    const QString path = Dir.filePath("none.json");
    sim::TFaults faults;
    faults.Active = {sim::TFault::NoReply};
    Station->SetFaults(faults);
    EXPECT_FALSE(Window->FileMenu().SaveSettingsTo(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(ResultOk);
    EXPECT_TRUE(Result.startsWith("The station's settings could not be read (info: no reply)"))
        << Result.toStdString();
    EXPECT_NE(Window->Context().Activity(), ui::pages::TActivity::Reading);
}

TEST_F(SettingsFiles, TheMenuSpeaksTheLanguageInForce) {
    Control<QComboBox>(*Window, "cbb7")->setCurrentIndex(1);
    Window->cbb7Change();
    EXPECT_EQ(Find<QToolButton>("btnSettingsFile")->text(), "Soubor");
    EXPECT_EQ(Control<QAction>(*Window, "actSaveSettings")->text(),
              QString::fromUtf8("Uložit nastavení…"));
    EXPECT_EQ(Control<QAction>(*Window, "actLoadSettings")->text(),
              QString::fromUtf8("Načíst nastavení…"));
    Control<QComboBox>(*Window, "cbb7")->setCurrentIndex(0);
    Window->cbb7Change();
    EXPECT_EQ(Control<QAction>(*Window, "actSaveSettings")->text(),
              QString::fromUtf8("Save settings…"));
    EXPECT_EQ(Control<QAction>(*Window, "actLoadSettings")->text(),
              QString::fromUtf8("Load settings…"));
}

// The checks of a file's fields and of what the station holds speak the window's language; the
// fields keep the names the file gives them. In Czech they read as the window has always shown
// them: in English.
TEST_F(SettingsFiles, FieldChecksNameTheFieldAndSayWhyInTheLanguageInForce) {
    const QString path = Dir.filePath("station.json");
    QJsonObject bad = Save(path);
    Set(bad, "comm", "address", 300);
    Set(bad, "comm", "word", "7N1");
    Set(bad, "a", "extra", 1);
    Set(bad, "c", "north", 400);
    Set(bad, "c", "name", "far too long a name");
    QJsonObject blocks = bad["blocks"].toObject();
    QJsonObject b = blocks["b"].toObject();
    b.remove("name");
    blocks["b"] = b;
    bad["blocks"] = blocks;
    QJsonObject noBlockA = Save(path);
    blocks = noBlockA["blocks"].toObject();
    blocks.remove("a");
    noBlockA["blocks"] = blocks;
    const QString badFile = Dir.filePath("bad.json");
    const QString noA = Dir.filePath("no-a.json");
    Write(badFile, QJsonDocument(bad).toJson());
    Write(noA, QJsonDocument(noBlockA).toJson());
    // The station holds a timeout of 0: a save names it.
    Station->SetBlock(0, std::string("\x0A\x06\x00\x01\x00\x04", 6));

    // Czech shows the English texts of the checks.
    const char16_t* const english =
        u"comm.address: 300 is not a whole number from 1 to 250\n"
        u"comm.word: \"7N1\" is not one of 8N1, 8E1, 8O1, 8N2, 8E2, 8O2\n"
        u"a.extra: unknown field (fields: type, speed, name)\n"
        u"b.name: missing\n"
        u"c.north: 400 is not a number of degrees from 0 to 360\n"
        u"c.name: \"far too long a name\" is not a name of at most 16 characters of code 32 to 126";
    const struct {
        int Lang;
        const char16_t* Header; // of the message; the fields follow, one a line
        const char16_t* BadFields;
        const char16_t* NoBlockA;
        const char16_t* Saved;
    } cases[] = {
        {2, u"%1 enthält ungültige Felder, daher wurde nichts gesendet:\n",
         u"comm.address: 300 ist keine ganze Zahl von 1 bis 250\n"
         u"comm.word: \"7N1\" ist keiner der Werte 8N1, 8E1, 8O1, 8N2, 8E2, 8O2\n"
         u"a.extra: unbekanntes Feld (Felder: type, speed, name)\n"
         u"b.name: fehlt\n"
         u"c.north: 400 ist keine Gradzahl von 0 bis 360\n"
         u"c.name: \"far too long a name\" ist kein Name aus höchstens 16 Zeichen mit den Codes "
         u"32 bis 126",
         u"a: fehlt in der Datei",
         u"comm.timeout: die Station enthält 0, außerhalb des Bereichs 1 bis 255"},
        {1, u"%1 obsahuje neplatné položky, proto nic nebylo odesláno:\n", english,
         u"a: missing from the file", u"comm.timeout: the station holds 0, out of range 1 to 255"},
        {0, u"%1 holds fields that are not valid, so nothing was sent:\n", english,
         u"a: missing from the file", u"comm.timeout: the station holds 0, out of range 1 to 255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Lang);
        Control<QComboBox>(*Window, "cbb7")->setCurrentIndex(c.Lang);
        Window->cbb7Change();
        Station->ClearRequests();
        EXPECT_FALSE(Window->FileMenu().LoadSettingsFrom(badFile));
        const QString header = QString::fromUtf16(c.Header);
        EXPECT_EQ(Result, header.arg(badFile) + QString::fromUtf16(c.BadFields));
        EXPECT_FALSE(Window->FileMenu().LoadSettingsFrom(noA));
        EXPECT_EQ(Result, header.arg(noA) + QString::fromUtf16(c.NoBlockA));
        EXPECT_TRUE(Station->Requests().empty());
        EXPECT_TRUE(Window->FileMenu().SaveSettingsTo(path));
        EXPECT_TRUE(Result.contains(QString::fromUtf16(c.Saved))) << Result.toStdString();
    }
}

#if defined(WELKOR_TEST_FULL_DISK)
// A full disk: the save says it failed and why, and an older file of that name stays byte for
// byte (the new text goes to a file beside it, which is thrown away).
TEST_F(SettingsFiles, ASaveToAFullDiskFailsAndLeavesTheOlderFileAsItWas) {
    TFullDisk disk;
    if (const std::string why = disk.MountIn(Dir.path().toStdString()); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const QString mount = QString::fromStdString(disk.Path());
    const QString path = mount + "/station.json";
    Save(path);
    QFile older(path);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    const QByteArray before = older.readAll();
    older.close();
    ASSERT_TRUE(disk.Fill());
    Station->SetBlock(0, std::string("\x0B\x06\x00\x01\x0A\x04", 6)); // the new file would differ

    EXPECT_FALSE(Window->FileMenu().SaveSettingsTo(path));
    EXPECT_FALSE(ResultOk);
    EXPECT_EQ(Result, path + " could not be written: No space left on device. Nothing was "
                             "saved; a file of that name stays as it was.");
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), before);
    EXPECT_EQ(QDir(mount).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"filler", "station.json"}));
}
#endif

// A named pipe, a device or a folder chosen to load from: refused at once, never waited on.
TEST_F(SettingsFiles, ALoadOfWhatIsNoRegularFileIsRefusedUnread) {
    const TNamedPipe pipe(Dir.filePath("settings.json").toStdString());
    ASSERT_TRUE(pipe.Made);
    const QString fifo = QString::fromStdString(pipe.Name);
    for (const QString& path : {fifo, QString::fromLatin1(kNullDevice), Dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        Station->ClearRequests();
        EXPECT_FALSE(Window->FileMenu().LoadSettingsFrom(path));
        EXPECT_FALSE(ResultOk);
        EXPECT_EQ(Result, path + " is not a settings file this program reads: it is no regular "
                                 "file (a named pipe, a device or a folder). Nothing was sent.");
        EXPECT_TRUE(Station->Requests().empty());
    }
    Control<QComboBox>(*Window, "cbb7")->setCurrentIndex(1);
    Window->cbb7Change();
    EXPECT_FALSE(Window->FileMenu().LoadSettingsFrom(fifo));
    EXPECT_TRUE(Result.contains(QString::fromUtf8("není to běžný soubor"))) << Result.toStdString();
}

// A named pipe, a device or a folder chosen to save to: refused at once, before the station is
// read, and left as it was (the new file renamed over it would have put a regular file there).
TEST_F(SettingsFiles, ASaveToWhatIsNoRegularFileIsRefusedAtOnce) {
    const TNamedPipe pipe(Dir.filePath("settings.json").toStdString());
    ASSERT_TRUE(pipe.Made);
    const QStringList before = QDir(Dir.path()).entryList(QDir::AllEntries | QDir::System);
    for (const std::string& name : NamesNotToReplace(pipe, Dir.path().toStdString())) {
        SCOPED_TRACE(name);
        const QString path = QString::fromStdString(name);
        Station->ClearRequests();
        EXPECT_FALSE(Window->FileMenu().SaveSettingsTo(path));
        EXPECT_FALSE(ResultOk);
        EXPECT_EQ(Result, path + " could not be written: it is no regular file (a named pipe, a "
                                 "device or a folder). Nothing was saved; a file of that name "
                                 "stays as it was.");
        EXPECT_TRUE(Station->Requests().empty());
    }
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::System), before);
    EXPECT_TRUE(wlink::ExistsButNotRegular(pipe.Name)) << "still the pipe";
}

// A load whose reads of the station fail has written nothing (it saved nothing either).
TEST_F(SettingsFiles, ALoadThatCannotReadTheStationSaysNothingWasWritten) {
    const QString path = Dir.filePath("station.json");
    QJsonObject file = Save(path);
    Set(file, "comm", "address", 42);
    Write(path, QJsonDocument(file).toJson());
    sim::TFaults faults;
    faults.Active = {sim::TFault::NoReply};
    Station->SetFaults(faults);
    EXPECT_FALSE(Window->FileMenu().LoadSettingsFrom(path));
    EXPECT_EQ(Result,
              "The station's settings could not be read (serial: no reply); nothing was written.");
    EXPECT_FALSE(AnyWrite());
}

// A block that went out and was not verified may be held by the station: it is named "written,
// not verified", never "not changed". Only a block that was refused is not changed.
TEST_F(SettingsFiles, ABlockSentButNotVerifiedIsNeverCalledUnchanged) {
    const QString path = Dir.filePath("station.json");
    QJsonObject file = Save(path);
    Set(file, "comm", "address", 42);
    Write(path, QJsonDocument(file).toJson());
    const struct {
        const char* Name;
        int SilentAt; // from this instruction on, after the write, the station's faults change
        std::vector<sim::TFault> Faults;
        const char* Says;
        int AddressAfter;
    } cases[] = {
        {"the acknowledge comes late",
         wlink::INST_WriteBulkSet0,
         {sim::TFault::LateReply},
         "Writing block comm failed (no reply). Written, not verified: comm; the station may "
         "hold it.",
         42},
        {"the read-back goes unanswered",
         wlink::INST_ReadBulkSet0,
         {sim::TFault::NoReply},
         "Writing block comm failed (no reply). Written, not verified: comm; the station may "
         "hold it.",
         42},
        {"the write is refused",
         -1,
         {sim::TFault::RefuseWrite},
         "Writing block comm failed (refused by the station). No block was changed.",
         10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Station->SetBlock(0, std::string("\x0A\x06\x00\x01\x0A\x04", 6)); // address 10
        sim::TFaults faults;
        faults.Active = c.Faults;
        bool wrote = false;
        sim::TSimStation* station = Station;
        if (c.SilentAt < 0) {
            Station->SetFaults(faults);
        } else {
            Station->SetFaults({});
            Station->ReplyOverride =
                [&c, &wrote, faults, station](
                    const wlink::TQueltoFormat97& R) -> std::optional<sim::TSimStation::TReply> {
                wrote = wrote || R.INST_ACK == wlink::INST_WriteBulkSet0;
                if (wrote && R.INST_ACK == c.SilentAt) {
                    station->SetFaults(faults);
                }
                return std::nullopt;
            };
        }
        Answers.clear();
        EXPECT_FALSE(Window->FileMenu().LoadSettingsFrom(path));
        EXPECT_FALSE(ResultOk);
        EXPECT_EQ(Result, c.Says);
        EXPECT_EQ(static_cast<unsigned char>(Station->Block(0)[0]), c.AddressAfter);
        Station->ReplyOverride = nullptr;
        Station->SetFaults({});
        // The late acknowledge arrives, and is drained by the next exchange.
        Clock.Advance(std::chrono::seconds(1));
    }
}

// Quick exchanges are off by default. The File menu's item turns them on and off for the session,
// and the next window starts with the user's last choice. (The tests' settings live in a folder
// of their own run.)
TEST_F(SettingsFiles, QuickExchangesFollowTheMenuAndAreRemembered) {
    using namespace std::chrono_literals;
    struct TForget {
        ~TForget() { QSettings("Korvant", "welkor-zidav-rs").remove("QuickExchanges"); }
    } const forget;
    const auto nextWindowQuick = [] {
        ui::TWelkorZidavRS next([] { return std::unique_ptr<platform::TJvHidDeviceController>(); });
        Control<QTimer>(next, "tmr1")->stop();
        EXPECT_EQ(Control<QAction>(next, "actQuickExchanges")->isChecked(), next.Session().Quick());
        return next.Session().Quick();
    };
    QAction* item = Control<QAction>(*Window, "actQuickExchanges");
    ASSERT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(Window->Session().Quick());
    EXPECT_FALSE(nextWindowQuick());

    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(Window->Session().Quick());
    // The read ends with the station's reply, well before the fixed wait of 600 ms.
    auto start = Clock.Now();
    Control<QPushButton>(*Window, "btnRead")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "OK");
    EXPECT_LT(Clock.Now() - start, 600ms);
    EXPECT_TRUE(nextWindowQuick());

    item->trigger();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(Window->Session().Quick());
    start = Clock.Now();
    Control<QPushButton>(*Window, "btnRead")->click();
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "OK");
    EXPECT_EQ(Clock.Now() - start, 600ms);
    EXPECT_FALSE(nextWindowQuick());
}

TEST_F(SettingsFiles, TheQuickMenuItemSpeaksTheLanguageInForce) {
    Control<QComboBox>(*Window, "cbb7")->setCurrentIndex(1);
    Window->cbb7Change();
    EXPECT_EQ(Control<QAction>(*Window, "actQuickExchanges")->text(),
              QString::fromUtf8("Rychlá komunikace"));
    Control<QComboBox>(*Window, "cbb7")->setCurrentIndex(0);
    Window->cbb7Change();
    EXPECT_EQ(Control<QAction>(*Window, "actQuickExchanges")->text(), "Quick exchanges");
}

// --quick turns quick exchanges on for the run it starts, and leaves what the menu remembers.
TEST(QuickOption, QuickTurnsQuickExchangesOnForThisRunOnly) {
    EXPECT_TRUE(app::ProgramHelpText().contains("--quick"));
    wlink::TManualClock clock;
    wlink::SetProgramClock(&clock);
    auto bus = std::make_unique<sim::TSimBus>(clock);
    sim::TSimStation& station = bus->AddStation(L"WZ-0001");
    bool quick = false;
    bool checked = false;
    station.ReplyOverride = [&](const wlink::TQueltoFormat97&) {
        if (ui::TWelkorZidavRS* window = MainWindow(); window != nullptr && window->isVisible()) {
            quick = window->Session().Quick();
            checked = Control<QAction>(*window, "actQuickExchanges")->isChecked();
            window->close();
        }
        return std::optional<sim::TSimStation::TReply>();
    };
    app::RunWindows(
        *qApp, [&bus] { return std::unique_ptr<platform::TJvHidDeviceController>(std::move(bus)); },
        nullptr, ui::TStationSource::Simulated, QString(), true);
    wlink::SetProgramClock(nullptr);
    EXPECT_TRUE(quick);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(ui::pages::TSettingsFileMenu::RememberedQuick());
}

} // namespace
