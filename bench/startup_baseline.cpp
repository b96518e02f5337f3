// SPDX-License-Identifier: MIT
// The yardstick of the start-up benchmark: the smallest Qt Widgets program, one main window with
// a label.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel("Welkor Zidav RS configurator"));
    window.show();
    return app.exec();
}
