// SPDX-License-Identifier: MIT
#include "support/WindowFont.h"

#include <QFontDatabase>
#include <QStringList>

QFont WindowFont() {
    // The first family of the list that is installed, looked up once among the installed
    // families. Handing Qt the whole list made it ask the font configuration for a substitute of
    // every missing family in turn, which cost several milliseconds at every start.
    static const QString family = [] {
        const QStringList wanted{"Tahoma",     "Segoe UI",    "Liberation Sans",
                                 "Arial",      "Nimbus Sans", "DejaVu Sans Condensed",
                                 "DejaVu Sans"};
        const QStringList installed = QFontDatabase::families();
        for (const QString& name : wanted) {
            if (installed.contains(name, Qt::CaseInsensitive)) {
                return name;
            }
        }
        return QString(); // none of them: the system's default family
    }();
    QFont font;
    if (!family.isEmpty()) {
        font.setFamily(family);
    }
    font.setPixelSize(11);
    return font;
}
