// SPDX-License-Identifier: MIT
// doctor and the refusals of a device the user may not open or another program holds: a hidapi
// controller over a scripted system stands in for the machine's HID devices. On Linux doctor
// checks the udev rule and the hidraw node; on Windows the station's HID interface, the named
// mutex our programs lock it with, and the open.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>

#include "ctl/CtlDoctor.h"
#include "ctl/CtlRule.h"
#include "platform/DeviceLock.h"
#include "platform/HidapiController.h"
#include "tests/common/ScriptedHidSystem.h"
#include "tests/ctl/CtlFixture.h"

using namespace ctltest;

namespace {

class DoctorTest : public CtlTest {
protected:
    QTemporaryDir Temp;
    std::unique_ptr<platform::THidapiController> Hidapi;

    void UseNode(int OpenErrno) {
        Hidapi = std::make_unique<platform::THidapiController>(
            std::make_unique<testsupport::TScriptedHidSystem>(OpenErrno));
        Controller = Hidapi.get();
    }
    // A rules folder of udev, and the install prefix, both inside the temporary folder.
    void Folders() {
        RuleDirs = {(Temp.path() + "/etc/udev/rules.d").toStdString()};
        InstallPrefix = (Temp.path() + "/prefix").toStdString();
        QDir().mkpath(QString::fromStdString(RuleDirs[0]));
        QDir().mkpath(QString::fromStdString(InstallPrefix) + "/lib/udev/rules.d");
    }
    void PutRule(const std::string& Dir) {
        QFile f(QString::fromStdString(Dir) + "/" + ctl::kRuleFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ctl::kRuleLine);
    }
    static bool Has(const std::string& Text, const std::string& Part) {
        return Text.find(Part) != std::string::npos;
    }
};

// Without a station doctor says how many devices there are and which come near: the maker's other
// device, and devices without names, by which the station would be recognised.
TEST_F(DoctorTest, NoStationNamesTheDevicesThatComeNear) {
    Bus = std::make_unique<sim::TSimBus>(Clock);
    Station = nullptr;
    Controller = Bus.get();
    Bus->AddDevice(L"Logitech", L"USB Keyboard", L"", 0x046D, 0xC31C); // sim:/hidraw0
    Bus->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"WP-1", 0x16D0, 0x0E58); // 1
    Bus->AddDevice(L"", L"", L"", 0x16D0, 0x0E57); // sim:/hidraw2
    const TRun run = Run({"doctor"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_TRUE(Has(run.Out, "FAIL station: no Welkor Zidav station among 3 HID devices; of its "
                             "maker: Welkor RS programmer (sim:/hidraw1); 1 without maker and "
                             "product names, by which the station is recognised\n"))
        << run.Out;
    EXPECT_FALSE(Has(run.Out, "Everything looks right."));
    EXPECT_FALSE(Run({"--json", "doctor"}).Json()["ok"].toBool());
}

// The printer of the checks, as text and as JSON: a failed check's fix under it, what was not
// checked after the checks wherever it stands among them and never as a failure, a device's
// control characters escaped on the terminal.
TEST(DoctorPrinter, ShowsEachStateInItsPlace) {
    using ctl::TCheckState;
    struct Case {
        const char* What;
        std::vector<ctl::TCheckResult> Checks;
        int Code;
        const char* Text;
        const char* Json;
    };
    const Case cases[] = {
        {"a failed check with its fix",
         {{"udev rule", TCheckState::Ok, "installed: /etc/r", {}},
          {"device node", TCheckState::Problem, "permission denied (/dev/h)", {"one", "two"}}},
         1,
         "ok   udev rule: installed: /etc/r\n"
         "FAIL device node: permission denied (/dev/h)\n"
         "       one\n"
         "       two\n",
         R"j({"checks":[{"check":"udev rule","detail":"installed: /etc/r","fix":[],"ok":true},)j"
         R"j({"check":"device node","detail":"permission denied (/dev/h)","fix":["one","two"],)j"
         R"j("ok":false}],"ok":false})j"},
        {"not checked: after the checks, failing nothing",
         {{"the driver", TCheckState::NotChecked, {}, {}},
          {"lock", TCheckState::Ok, "free", {}},
          {"other programs", TCheckState::NotChecked, {}, {}}},
         0,
         "ok   lock: free\n"
         "Not checked here:\n"
         "  - the driver\n"
         "  - other programs\n"
         "Everything looks right.\n",
         R"j({"checks":[{"check":"lock","detail":"free","fix":[],"ok":true}],)j"
         R"j("not_checked":["the driver","other programs"],"ok":true})j"},
        {"a failure among what was not checked",
         {{"open", TCheckState::Problem, "refused", {}},
          {"the driver", TCheckState::NotChecked, {}, {}}},
         1,
         "FAIL open: refused\n"
         "Not checked here:\n"
         "  - the driver\n",
         R"j({"checks":[{"check":"open","detail":"refused","fix":[],"ok":false}],)j"
         R"j("not_checked":["the driver"],"ok":false})j"},
        {"a station's control characters",
         {{"station", TCheckState::Ok, "sim:/hidraw1, serial WZ\x1b[2J", {}}},
         0,
         "ok   station: sim:/hidraw1, serial WZ\\x1b[2J\n"
         "Everything looks right.\n",
         R"j({"checks":[{"check":"station","detail":"sim:/hidraw1, serial WZ\u001b[2J","fix":[],)j"
         R"j("ok":true}],"ok":true})j"},
    };
    for (const Case& c : cases) {
        for (const bool json : {false, true}) {
            std::ostringstream out;
            std::ostringstream err;
            ctl::TCtlEnv env;
            env.Out = &out;
            env.Err = &err;
            const ctl::TOutput output(env, json);
            EXPECT_EQ(ctl::PrintChecks(c.Checks, output), c.Code) << c.What;
            EXPECT_EQ(out.str(), std::string(json ? c.Json : c.Text) + (json ? "\n" : ""))
                << c.What;
            EXPECT_EQ(err.str(), "") << c.What;
        }
    }
}

TEST_F(DoctorTest, CommandsOnANodeTheUserMayNotOpenNameTheReasonAndDoctor) {
    struct Case {
        int Errno;
        const char* Message;
    };
    for (const Case& c :
         {Case{EACCES, "cannot use the station: permission denied (/dev/hidraw-test9); "
                       "'welkor-zidav-ctl doctor' shows how to grant access"},
          Case{EWOULDBLOCK, "cannot use the station: in use by another program "
                            "(/dev/hidraw-test9); close the other program"}}) {
        UseNode(c.Errno);
        const TRun run = Run({"info"});
        EXPECT_EQ(run.Code, 1);
        EXPECT_TRUE(Has(run.Err, c.Message)) << run.Err;
    }
}

#if defined(__linux__)

TEST_F(DoctorTest, AllGoodOnTheSimulatedStationWithTheRuleInstalled) {
    Folders();
    PutRule(RuleDirs[0]);
    const TRun run = Run({"doctor"});
    EXPECT_EQ(run.Code, 0) << run.Out;
    EXPECT_TRUE(Has(run.Out, "ok   udev rule: installed: " + RuleDirs[0])) << run.Out;
    EXPECT_TRUE(Has(run.Out, "ok   station: sim:/hidraw1, serial WZ-0001"));
    EXPECT_TRUE(Has(run.Out, "Everything looks right."));
    const QJsonObject json = Run({"--json", "doctor"}).Json();
    EXPECT_TRUE(json["ok"].toBool());
    EXPECT_TRUE(Station->Requests().empty());
}

TEST_F(DoctorTest, PermissionProblemWithoutRulePrintsTheExactFix) {
    Folders();
    UseNode(EACCES);
    const TRun run = Run({"doctor"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_TRUE(Has(run.Out, "FAIL udev rule: no 70-welkor-zidav.rules in any udev rules folder"))
        << run.Out;
    EXPECT_TRUE(Has(run.Out, std::string("echo '") + ctl::kRuleLine +
                                 "' | sudo tee /etc/udev/rules.d/70-welkor-zidav.rules"));
    EXPECT_TRUE(Has(run.Out, "sudo udevadm control --reload-rules"));
    EXPECT_TRUE(Has(run.Out, "sudo udevadm trigger --subsystem-match=hidraw --action=change"));
    EXPECT_TRUE(Has(run.Out, "FAIL device node: permission denied (/dev/hidraw-test9)"));

    const QJsonObject json = Run({"--json", "doctor"}).Json();
    EXPECT_FALSE(json["ok"].toBool());
    QStringList failed;
    for (const QJsonValue& c : json["checks"].toArray()) {
        if (!c["ok"].toBool()) {
            failed << c["check"].toString();
        }
    }
    EXPECT_EQ(failed, QStringList({"udev rule", "device node"}));
}

TEST_F(DoctorTest, RuleLeftInTheInstallPrefixIsCopiedWhereUdevLooks) {
    Folders();
    PutRule(InstallPrefix + "/lib/udev/rules.d");
    UseNode(EACCES);
    const TRun run = Run({"doctor"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_TRUE(Has(run.Out, "sudo install -m 644 " + InstallPrefix +
                                 "/lib/udev/rules.d/70-welkor-zidav.rules /etc/udev/rules.d/"))
        << run.Out;
}

TEST_F(DoctorTest, RuleInPlaceButNoAccessPointsAtTheSessionAndAGroupRule) {
    Folders();
    PutRule(RuleDirs[0]);
    UseNode(EACCES);
    const TRun run = Run({"doctor"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_TRUE(Has(run.Out, "ok   udev rule")) << run.Out;
    EXPECT_TRUE(Has(run.Out, "getfacl /dev/hidraw-test9"));
    EXPECT_TRUE(Has(run.Out, std::string("echo '") + ctl::kGroupRuleLine + "'"));
}

TEST_F(DoctorTest, NodeHeldByAnotherProgram) {
    Folders();
    PutRule(RuleDirs[0]);
    UseNode(EWOULDBLOCK);
    const TRun run = Run({"doctor"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_TRUE(Has(run.Out, "FAIL device node: in use by another program (/dev/hidraw-test9)"))
        << run.Out;
    EXPECT_TRUE(Has(run.Out, "close the other program that uses the station"));
}

#else

// The name of the lock on the simulated station, as doctor shows it.
std::string LockOfStation() {
    return platform::TDeviceLock::NameOf("sim:/hidraw1");
}

// The station's HID interface found, its lock free, the station opened; and what doctor cannot
// check here is said, also in JSON.
TEST_F(DoctorTest, StationFoundLockFreeAndOpened) {
    const TRun run = Run({"doctor"});
    EXPECT_EQ(run.Code, 0) << run.Out;
#if defined(_WIN32)
    EXPECT_EQ(LockOfStation().rfind("Local\\welkor-zidav-", 0), 0u) << LockOfStation();
#endif
    EXPECT_TRUE(Has(run.Out, "ok   station: HID interface sim:/hidraw1, serial WZ-0001\n"))
        << run.Out;
    EXPECT_TRUE(Has(run.Out, "ok   lock: free: no other program of ours has the station open (" +
                                 LockOfStation() + ")\n"));
    EXPECT_TRUE(Has(run.Out, "ok   open: the station opens for reading and writing\n"));
    EXPECT_TRUE(Has(run.Out, "Not checked here:\n  - programs that are not ours"));
    EXPECT_TRUE(Has(run.Out, "Everything looks right."));
    EXPECT_TRUE(Station->Requests().empty());

    const QJsonObject json = Run({"--json", "doctor"}).Json();
    EXPECT_TRUE(json["ok"].toBool());
    QStringList names;
    for (const QJsonValue& c : json["checks"].toArray()) {
        names << c["check"].toString();
    }
    EXPECT_EQ(names, QStringList({"station", "lock", "open"}));
    ASSERT_FALSE(json["not_checked"].toArray().isEmpty());
    EXPECT_TRUE(json["not_checked"][0].toString().startsWith("programs that are not ours"));
}

// Another program of ours has the station: its lock, the named mutex, is taken. The test takes
// it, as the window would; a welkor-zidav-ctl running beside it is named, with the command that
// ends it. The open is not tried then. Once the lock is let go, all is well again.
TEST_F(DoctorTest, TheLockTakenByAnotherProgramOfOurs) {
    platform::TDeviceLock::TResult held = platform::TDeviceLock::Acquire("sim:/hidraw1");
    ASSERT_TRUE(held.Lock);
    QProcess tool;
    tool.start(QStringLiteral(WELKOR_CTL_EXE),
               {"--simulate", "values", "--watch", "--interval", "3600"});
    ASSERT_TRUE(tool.waitForStarted(30000)) << tool.errorString().toStdString();
    const std::string pid = std::to_string(tool.processId());
    const TRun run = Run({"doctor"});
    tool.kill();
    tool.waitForFinished(30000);
    EXPECT_EQ(run.Code, 1);
    EXPECT_TRUE(Has(run.Out, "FAIL lock: in use by another program: another program of ours has "
                             "the station open (the configurator window or a welkor-zidav-ctl); " +
                                 LockOfStation() + " is taken"))
        << run.Out;
    EXPECT_TRUE(Has(run.Out, "       close the configurator window and any other "
                             "welkor-zidav-ctl\n"));
#if defined(_WIN32)
    EXPECT_TRUE(Has(run.Out, pid + " (welkor-zidav-ctl.exe)")) << pid;
    EXPECT_TRUE(Has(run.Out, "       taskkill /PID " + pid + "\n"));
#endif
    EXPECT_FALSE(Has(run.Out, "open:"));
    EXPECT_FALSE(Has(run.Out, "Everything looks right."));

    held.Lock.reset();
    const TRun after = Run({"doctor"});
    EXPECT_EQ(after.Code, 0) << after.Out;
    EXPECT_TRUE(Has(after.Out, "ok   lock: free"));
}

// With the lock free, the open can still be refused: by a program that is not ours and opened the
// station without sharing it, or by the system.
TEST_F(DoctorTest, OpenRefusedWithTheLockFree) {
    struct Case {
        int Errno;
        const char* Detail;
        const char* Fix;
    };
    for (const Case& c : {Case{EWOULDBLOCK,
                               "FAIL open: in use by another program (/dev/hidraw-test9); a "
                               "program that is not ours opened it without sharing it\n",
                               "       close the program that uses the station\n"},
                          Case{EACCES, "FAIL open: permission denied (/dev/hidraw-test9)\n",
                               "       unplug the station and plug it in again\n"}}) {
        UseNode(c.Errno);
        const TRun run = Run({"doctor"});
        EXPECT_EQ(run.Code, 1);
        EXPECT_TRUE(Has(run.Out, "ok   station: HID interface /dev/hidraw-test9, serial WZ-0042"))
            << run.Out;
        EXPECT_TRUE(Has(run.Out, "ok   lock: free"));
        EXPECT_TRUE(Has(run.Out, c.Detail));
        EXPECT_TRUE(Has(run.Out, c.Fix));
    }
}
#endif

} // namespace
