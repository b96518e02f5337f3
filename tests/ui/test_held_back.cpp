// SPDX-License-Identifier: MIT
// Commands held back for their turn, through the real window against the simulated station, on
// the program clock. While a recording runs the polls go on on the settings pages; a command
// pressed while a poll holds the station waits for it, and meanwhile the user moves on (another
// tab, another device, another file). The command runs with what it was given at the press: its
// page, the block the page showed, its device, the file as it was.

#include <QAction>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/ui/AnsweredDialogs.h"
#include "tests/ui/SettingsTestSupport.h"
#include "ui/pages/DevicePanel.h"
#include "ui/pages/SettingsFileMenu.h"
#include "ui/pages/TrendPanel.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kMeasure = 0x58;

class HeldBack : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // The maker's programmer in the grid too: a device the user may select meanwhile.
        Programmer =
            &BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
        BusPtr->Unplug(*Programmer); // and plugged in, so that the bus lists it
        BusPtr->Plug(*Programmer);
        Window->show();
        Control<QPushButton>(*Window, "btnScan")->click();
        ASSERT_TRUE(Window->Context().StationReady());
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(Window->TrendPanel().StartRecording(Dir.filePath("values.csv")));
        Dialogs = &TAnsweredDialogs::Install(Window->FileMenu()); // every question answered yes
        Dialogs->Result = [this](bool Ok, const QString& Message) {
            FileOk = Ok;
            FileResult = Message;
        };
        Station->ClearRequests();
    }

    // Clicks tab Page of the page control, as the user does.
    void ClickTab(int Page) {
        QTabBar* bar = Control<QTabWidget>(*Window, "pgc1")->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Page).center());
    }

    // Clicks the grid row that shows the programmer.
    void ClickProgrammerRow() {
        ui::TStringGrid* grid = Control<ui::TStringGrid>(*Window, "SG1");
        for (int r = 1; r < grid->rowCount(); ++r) {
            if (grid->item(r, 1) != nullptr &&
                grid->item(r, 1)->text() == QLatin1String("Welkor RS programmer")) {
                const QRect cell = grid->visualItemRect(grid->item(r, 1));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                return;
            }
        }
        ADD_FAILURE() << "no programmer row";
    }

    // The timer ticks until a poll runs. Press runs in the poll's first turn, while the poll
    // holds the station; Then 0.2 s of the program clock later, still inside the poll. The
    // commands held back then get their turn.
    void DuringAPoll(const std::function<void()>& Press, const std::function<void()>& Then) {
        bool pressed = false;
        bool then = false;
        auto at = Clock.Now();
        EveryTurnUntil([&] {
            if (!Window->Session().Polling()) {
                return false;
            }
            if (!pressed) {
                pressed = true;
                at = Clock.Now();
                Press();
                EXPECT_GT(Window->Session().HeldBack(), 0u) << "the press was not held back";
                return false;
            }
            if (Clock.Now() - at < 200ms) {
                return false;
            }
            then = true;
            Then();
            return true;
        });
        for (int tick = 0; tick < 40 && !then; ++tick) {
            Clock.Advance(300ms);
            Window->ValuesPage().tmr1Timer();
        }
        ASSERT_TRUE(then);
        for (int turn = 0; turn < 10 && !Window->Session().Idle(); ++turn) {
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(Window->Session().Idle());
    }

    // The requests the station received besides the polls', whole.
    std::vector<std::string> Commands() const {
        std::vector<std::string> frames;
        for (const std::string& frame : Station->Requests()) {
            std::string err;
            if (wlink::sDecode_S97_e(err, frame).INST_ACK != kMeasure) {
                frames.push_back(frame);
            }
        }
        return frames;
    }

    // The station's settings saved to Path, with the address changed to Address.
    void SaveWithAddress(const QString& Path, int Address) {
        ASSERT_TRUE(Window->FileMenu().SaveSettingsTo(Path)) << FileResult.toStdString();
        SetAddress(Path, Address);
    }

    // The settings file Path written anew with the address changed to Address, as an editor
    // would.
    static void SetAddress(const QString& Path, int Address) {
        QFile f(Path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QJsonObject top = QJsonDocument::fromJson(f.readAll()).object();
        f.close();
        QJsonObject blocks = top["blocks"].toObject();
        QJsonObject comm = blocks["comm"].toObject();
        ASSERT_TRUE(comm.contains("address"));
        comm["address"] = Address;
        blocks["comm"] = comm;
        top["blocks"] = blocks;
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(top).toJson());
    }

    // The programmer was sent Frame (in one report, as a command of the window is).
    bool ProgrammerGot(const std::string& Frame) const {
        for (const std::string& report : Programmer->WrittenReports()) {
            if (report.find(Frame) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Block Id as the station holds it, with byte At set to Value.
    std::string StationBlockWith(int Id, std::size_t At, std::uint8_t Value) const {
        std::string block = Station->Block(Id);
        block[At] = static_cast<char>(Value);
        return block;
    }

    sim::TSimDevice* Programmer = nullptr;
    TAnsweredDialogs* Dialogs = nullptr; // the File menu's, owned by it
    QTemporaryDir Dir;
    bool FileOk = false;
    QString FileResult;
};

// The case of the report: address 17 typed on Communication, Write pressed while a poll holds the
// station, the Sensor A tab clicked 0.2 s later. The write goes out with 17, is read back, and
// Communication shows the station's 17.
TEST_F(HeldBack, AWriteKeepsItsPageAndValuesWhenTheTabChanges) {
    QLineEdit* edt1 = Find<QLineEdit>("edt1");
    QTest::keyClick(edt1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edt1, "17");
    const std::string wanted = StationBlockWith(0, 0, 17);
    DuringAPoll([this] { Find<QPushButton>("btnWrite")->click(); }, [this] { ClickTab(1); });

    EXPECT_EQ(Commands(),
              (std::vector<std::string>{WriteFrame(0, wanted), ReadFrame(0), ReadFrame(1)}));
    EXPECT_EQ(Station->Block(0), wanted);
    EXPECT_EQ(Control<QTabWidget>(*Window, "pgc1")->currentIndex(), 1);
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "OK"); // Sensor A's read, the last one
    ClickTab(0);
    EXPECT_EQ(edt1->text(), "17");
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "OK");
}

// Every command that can be held back runs with what it was given at the press, whatever the user
// did in the 0.2 s before its turn: it goes to its own page, block, device and file. (A tab
// clicked meanwhile is read in its own turn, after the command.)
TEST_F(HeldBack, EveryCommandKeepsWhatItWasGiven) {
    const QString file = Dir.filePath("settings.json");
    struct TRow {
        const char* Name;
        int Page;                                       // shown (and so read) before the press
        std::function<void()> Before;                   // what the user does before the press
        const char* Button;                             // pressed
        std::function<void()> Meanwhile;                // what the user does 0.2 s later
        std::function<std::vector<std::string>()> Sent; // what the station gets (at the press)
        std::function<void()> Shown;                    // what the window shows then
    };
    const auto nothing = [] {};
    const TRow rows[] = {
        {"Read of Sensor B, then Communication clicked", 2,
         [this] { Find<QLineEdit>("edt9")->setText("typed"); }, "btnRead", [this] { ClickTab(0); },
         [] {
             return std::vector<std::string>{ReadFrame(2), ReadFrame(0)};
         },
         [this] { EXPECT_EQ(Find<QLineEdit>("edt9")->text(), "Barometer"); }},
        {"detection on Sensor A, then Sensor C clicked", 1, nothing, "btn1",
         [this] { ClickTab(3); },
         [this] {
             return std::vector<std::string>{WriteFrame(1, StationBlockWith(1, 1, 0xFE)),
                                             ReadFrame(1), ReadFrame(3)};
         },
         [this] {
             EXPECT_EQ(Control<QComboBox>(*Window, "cbb4")->currentIndex(),
                       Station->AttachedSensor[0]);
         }},
        {"calibration on Sensor C, then Sensor A clicked", 3, nothing, "btn4",
         [this] { ClickTab(1); },
         [this] {
             std::string block = StationBlockWith(3, 3, 0xFF);
             block[4] = '\xFF';
             return std::vector<std::string>{WriteFrame(3, block), ReadFrame(3), ReadFrame(1)};
         },
         [this] { EXPECT_NE(Station->Block(3).substr(3, 2), "\xFF\xFF"); }},
        {"Info, then the programmer selected", 0, nothing, "btnInfo",
         [this] { ClickProgrammerRow(); },
         [] { return std::vector<std::string>{RequestFrame(0xF3, "")}; },
         [this] {
             EXPECT_EQ(Find<QLabel>("lbl2")->text(), "Welkor Zidav RS, fw 2.14");
             EXPECT_FALSE(ProgrammerGot(RequestFrame(0xF3, "")));
         }},
        {"S/N, then the programmer selected", 0, nothing, "btn3", [this] { ClickProgrammerRow(); },
         [] { return std::vector<std::string>{RequestFrame(0xFA, "")}; },
         [this] {
             EXPECT_EQ(Find<QLabel>("lbl15")->text(), "1234/567");
             EXPECT_FALSE(ProgrammerGot(RequestFrame(0xFA, "")));
         }},
        {"Load settings…, then the file written anew", 0,
         [this, file] {
             SaveWithAddress(file, 33);
             Dialogs->File = [file](bool) { return file; };
         },
         nullptr, [file] { SetAddress(file, 44); },
         [this] {
             // The serial number and the four blocks; the one that differs, read back; the page
             // in front read again.
             return std::vector<std::string>{
                 RequestFrame(0xFA, ""), ReadFrame(0), ReadFrame(1),
                 ReadFrame(2),           ReadFrame(3), WriteFrame(0, StationBlockWith(0, 0, 33)),
                 ReadFrame(0),           ReadFrame(0)};
         },
         [this] {
             EXPECT_TRUE(FileOk) << FileResult.toStdString();
             EXPECT_EQ(static_cast<int>(Station->Block(0)[0]), 33);
             EXPECT_EQ(Find<QLineEdit>("edt1")->text(), "33");
         }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        Control<QPushButton>(*Window, "btnScan")->click(); // the station selected (again)
        ClickTab(row.Page);
        ASSERT_EQ(Control<QTabWidget>(*Window, "pgc1")->currentIndex(), row.Page);
        ASSERT_TRUE(Window->Context().StationReady());
        row.Before();
        Station->ClearRequests();
        const std::vector<std::string> sent = row.Sent();
        DuringAPoll(
            [&] {
                if (row.Button != nullptr) {
                    Find<QPushButton>(row.Button)->click();
                } else {
                    Control<QAction>(*Window, "actLoadSettings")->trigger();
                }
            },
            row.Meanwhile);
        EXPECT_EQ(Commands(), sent);
        row.Shown();
    }
}

// A command whose station is unplugged before its turn does nothing and says so; never "OK".
TEST_F(HeldBack, ACommandWhoseStationWentMeanwhileSaysSo) {
    QLineEdit* edt1 = Find<QLineEdit>("edt1");
    QTest::keyClick(edt1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edt1, "17");
    DuringAPoll([this] { Find<QPushButton>("btnWrite")->click(); },
                [this] { BusPtr->Unplug(*Station); });
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->text(), "Not done: the station was unplugged");
    EXPECT_EQ(static_cast<int>(Station->Block(0)[0]), 10);
}

// Save settings… and Load settings… refuse to start alike, each saying why, before they ask the
// station anything: its station went while the command waited for its turn, no station is
// selected, another read or write of the settings is under way.
TEST_F(HeldBack, ASaveOrALoadThatCannotStartSaysWhyAndSendsNothing) {
    const QString loaded = Dir.filePath("load.json");
    const QString saved = Dir.filePath("save.json");
    SaveWithAddress(loaded, 33);
    const struct {
        const char* Name;
        const char* Action;
        QString File;
    } actions[] = {{"save", "actSaveSettings", saved}, {"load", "actLoadSettings", loaded}};
    enum class TWhy { Went, NoStation, Busy };
    const struct {
        TWhy Why;
        QString Says;
    } whys[] = {
        {TWhy::Went, "Not done: the station was unplugged"},
        {TWhy::NoStation, "No station is selected."},
        {TWhy::Busy, "A read or write of the settings is running; try again when it is done."},
    };
    for (const auto& action : actions) {
        for (const auto& why : whys) {
            SCOPED_TRACE(std::string(action.Name) + " " + why.Says.toStdString());
            if (!Station->Plugged()) {
                BusPtr->Plug(*Station);
            }
            Control<QPushButton>(*Window, "btnScan")->click();
            ASSERT_TRUE(Window->Context().StationReady());
            Dialogs->File = [&action](bool) { return action.File; };
            FileOk = true;
            FileResult.clear();
            QAction* menuItem = Control<QAction>(*Window, action.Action);
            Station->ClearRequests();
            switch (why.Why) {
            case TWhy::Went:
                DuringAPoll([&] { menuItem->trigger(); }, [this] { BusPtr->Unplug(*Station); });
                break;
            case TWhy::NoStation:
                BusPtr->Unplug(*Station);
                Control<QPushButton>(*Window, "btnScan")->click();
                ASSERT_FALSE(Window->Context().StationReady());
                menuItem->trigger();
                break;
            case TWhy::Busy:
                Window->Context().SetActivity(ui::pages::TActivity::Reading);
                menuItem->trigger();
                Window->Context().SetActivity(ui::pages::TActivity::Idle);
                break;
            }
            EXPECT_FALSE(FileOk);
            EXPECT_EQ(FileResult, why.Says);
            EXPECT_TRUE(Commands().empty());
            EXPECT_FALSE(QFile::exists(saved));
        }
    }
}

} // namespace
