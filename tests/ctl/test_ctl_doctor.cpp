// SPDX-License-Identifier: MIT
// doctor and the refusals of a node the user may not open or another program holds: a hidapi
// controller over a scripted system stands in for the machine's hidraw nodes.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <cerrno>

#include "ctl/CtlRule.h"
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

} // namespace
