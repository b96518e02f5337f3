// SPDX-License-Identifier: MIT
#include "support/WindowFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace support {

namespace {

// A face of the list: a family, and where it is no family of its own, the narrower width of
// another.
struct TFace {
    QString Family;
    int Stretch = 0; // 0: the family's normal width
};

TFace WindowFace() {
    // A font database lists a face of another width either as a family of its own ("DejaVu Sans
    // Condensed", as the font configuration of Linux does) or only as a style of its family
    // ("DejaVu Sans", style "Condensed", as Qt's own database does, the one of the offscreen
    // platform on Windows). Both are looked for. The style is asked for by its width, not by its
    // name: a font with a style name takes no bold, and the captions' narrowing works by width.
    const TFace wanted[] = {
        {"Tahoma"},
        {"Segoe UI"},
        {"Liberation Sans"},
        {"Arial"},
        {"Nimbus Sans"},
        {"DejaVu Sans Condensed"},
        {"DejaVu Sans", QFont::SemiCondensed},
        {"DejaVu Sans"},
    };
    const QStringList installed = QFontDatabase::families();
    for (const TFace& face : wanted) {
        if (!installed.contains(face.Family, Qt::CaseInsensitive)) {
            continue;
        }
        if (face.Stretch != 0 &&
            !QFontDatabase::styles(face.Family).contains("Condensed", Qt::CaseInsensitive)) {
            continue;
        }
        return face;
    }
    return {}; // none of them: the system's default family
}

} // namespace

QFont WindowFont() {
    // The first face of the list that is installed, looked up once among the installed families.
    // Handing Qt the whole list made it ask the font configuration for a substitute of every
    // missing family in turn, which cost several milliseconds at every start.
    static const TFace face = WindowFace();
    QFont font;
    if (!face.Family.isEmpty()) {
        font.setFamily(face.Family);
    }
    if (face.Stretch != 0) {
        font.setStretch(face.Stretch);
    }
    font.setPixelSize(11);
    return font;
}

} // namespace support
