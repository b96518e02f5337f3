// SPDX-License-Identifier: MIT
#pragma once
// A dark palette as dark desktop themes give it: light text on dark fields and faces.

#include <QPalette>

inline QPalette DarkPalette() {
    QPalette p;
    const QColor face(0x35, 0x35, 0x35);
    p.setColor(QPalette::Window, face);
    p.setColor(QPalette::Button, face);
    p.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    p.setColor(QPalette::AlternateBase, face);
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        p.setColor(role, QColor(0xF0, 0xF0, 0xF0));
    }
    return p;
}
