// SPDX-License-Identifier: MIT
#include "support/WindowFont.h"

#include <QStringList>

QFont WindowFont() {
    QFont font;
    font.setFamilies(QStringList{"Tahoma", "Segoe UI", "Liberation Sans", "Arial", "Nimbus Sans",
                                 "DejaVu Sans Condensed", "DejaVu Sans"});
    font.setPixelSize(11);
    return font;
}
