// SPDX-License-Identifier: MIT
// A station whose device node this program may not open, or that another program holds: its row
// in the device grid says why and how to fix it, and the debug trace names the reason.

#include <QTableWidget>
#include <cerrno>

#include "platform/HidapiController.h"
#include "tests/common/ScriptedHidSystem.h"
#include "tests/ui/WindowFixture.h"

namespace {

class AccessHintTest : public WindowFixture {
protected:
    QTableWidget* StartOn(int OpenErrno) {
        Window = std::make_unique<ui::TWelkorZidavRS>([OpenErrno] {
            return std::unique_ptr<platform::TJvHidDeviceController>(
                std::make_unique<platform::THidapiController>(
                    std::make_unique<testsupport::TScriptedHidSystem>(OpenErrno)));
        });
        Window->SetDebugWindow(Debug.get());
        Control<QTimer>(*Window, "tmr1")->stop();
        Window->Init();
        return Find<QTableWidget>("SG1");
    }
};

TEST_F(AccessHintTest, NodeWithoutPermissionExplainsTheFixOnItsRow) {
    QTableWidget* grid = StartOn(EACCES);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rowCount(), 2);
    for (int c = 0; c < 4; ++c) {
        const QString tip = grid->item(1, c)->toolTip();
        EXPECT_TRUE(tip.startsWith("permission denied (/dev/hidraw-test9)")) << c;
        EXPECT_TRUE(tip.contains("sudo udevadm control --reload-rules"));
        EXPECT_TRUE(tip.contains("welkor-zidav-ctl doctor"));
    }
    // The station is still found and selected; its commands fail, and the trace says why.
    EXPECT_TRUE(TraceLines().join('\n').contains("permission denied (/dev/hidraw-test9)"));
}

TEST_F(AccessHintTest, NodeHeldByAnotherProgramSaysSo) {
    QTableWidget* grid = StartOn(EWOULDBLOCK);
    ASSERT_NE(grid, nullptr);
    const QString tip = grid->item(1, 0)->toolTip();
    EXPECT_TRUE(tip.startsWith("in use by another program (/dev/hidraw-test9)"))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains("Close it and press Refresh"));
}

TEST_F(AccessHintTest, StationThatOpensHasNoTooltip) {
    AddStation();
    MakeWindow().Init();
    QTableWidget* grid = Find<QTableWidget>("SG1");
    ASSERT_GE(grid->rowCount(), 2);
    EXPECT_TRUE(grid->item(1, 0)->toolTip().isEmpty());
}

} // namespace
