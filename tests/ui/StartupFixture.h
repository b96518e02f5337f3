// SPDX-License-Identifier: MIT
#pragma once
// The window fixture with the steps the start-up, discovery and settings tests share: starting
// the program as the program start does, clicking like a user, and looking at what the station got.

#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QTableWidget>
#include <QTimer>
#include <vector>

#include "WindowFixture.h"
#include "link/uD7toD10.h"
#include "ui/Contrast.h"

class StartupFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        wlink::SetAnsiCodePage(1252);
    }
    void TearDown() override {
        CloseMessageBoxes();
        WindowFixture::TearDown();
        wlink::SetAnsiCodePage(0);
    }

    // Shows the window (its caption) and runs the start-up, as the program start does.
    ui::TWelkorZidavRS& Start() {
        MakeWindow();
        Window->show();
        Window->Init();
        return *Window;
    }

    // A fresh bus for one more case of a table; the window of the last case goes.
    void NewBus() {
        CloseMessageBoxes();
        Window.reset();
        Bus = std::make_unique<sim::TSimBus>(Clock);
        BusPtr = Bus.get();
    }

    // Presses and releases a mouse button at Pos of Widget.
    static void MouseClick(QWidget* Widget, QPoint Pos, Qt::MouseButton Button = Qt::LeftButton) {
        const QPointF local(Pos);
        const QPointF global(Widget->mapToGlobal(Pos));
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Button, Button, Qt::NoModifier);
        QApplication::sendEvent(Widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(Widget, &release);
    }

    // Presses and releases a key in Widget.
    static void KeyClick(QWidget* Widget, int Key) {
        QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier);
        QApplication::sendEvent(Widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier);
        QApplication::sendEvent(Widget, &release);
    }

    // Presses and releases a mouse button on a row of the device grid.
    void ClickRow(int Row, Qt::MouseButton Button = Qt::LeftButton) {
        QTableWidget* grid = Control<ui::TStringGrid>(*Window, "SG1");
        const QRect cell = grid->visualRect(grid->model()->index(Row, 0));
        ASSERT_TRUE(cell.isValid()) << "row " << Row << " is not shown";
        MouseClick(grid->viewport(), cell.center(), Button);
    }

    // Instruction code of every request the station received, in order.
    static std::vector<int> Instructions(const sim::TSimStation& Station) {
        std::vector<int> codes;
        for (const auto& request : Station.DecodedRequests()) {
            codes.push_back(request.INST_ACK);
        }
        return codes;
    }

    static std::vector<QMessageBox*> MessageBoxes() {
        std::vector<QMessageBox*> boxes;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                boxes.push_back(box);
            }
        }
        return boxes;
    }

    static void CloseMessageBoxes() {
        for (QMessageBox* box : MessageBoxes()) {
            box->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The device status colours, green (0, 128, 0) and red (255, 0, 0), as the window draws them
    // on its button face: each darkened just as far as text needs to read there (test_contrast
    // shows that step).
    static QColor StatusGreen() {
        return ui::ReadableOn(QColor(0, 128, 0), QApplication::palette().color(QPalette::Button));
    }
    static QColor StatusRed() {
        return ui::ReadableOn(QColor(255, 0, 0), QApplication::palette().color(QPalette::Button));
    }

    static QColor TextColor(const QWidget* Widget) {
        return Widget->palette().color(Widget->foregroundRole());
    }

    // How many pixels of Widget, as it draws itself now, have exactly Color.
    static int DrawnPixels(QWidget* Widget, const QColor& Color) {
        const QImage image = Widget->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                count += image.pixelColor(x, y).rgb() == Color.rgb() ? 1 : 0;
            }
        }
        return count;
    }

    static std::string Bytes(std::initializer_list<int> List) {
        std::string s;
        for (int b : List) {
            s += static_cast<char>(b);
        }
        return s;
    }
};
