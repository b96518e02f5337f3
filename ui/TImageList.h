// SPDX-License-Identifier: MIT
#pragma once
// A list of square pictures, drawn from SVG at build time into PNG renderings at the sizes of the
// usual display scales (ui/CMakeLists.txt), and shown sharp at whatever scale the screen has.

#include <QIcon>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;

namespace ui {

class TImageList {
public:
    // Names: pictures whose renderings are in the resources (see RenderedIcon).
    TImageList(int Size, const QStringList& Names);

    int Size() const { return FSize; }
    int Count() const { return static_cast<int>(FIcons.size()); }
    // Draws picture Index at Size x Size with its top-left corner at (X, Y), from the rendering
    // made for the canvas's device pixel ratio; nothing for an index out of range.
    void Draw(QPainter& Canvas, int X, int Y, int Index) const;
    // Picture Index as an icon: each size and scale of it is read when it is first shown (nothing
    // is read while the window is built). A null icon for an index out of range.
    QIcon Icon(int Index) const;

private:
    int FSize;
    // Copies of one icon share its engine, and so the sizes it has read.
    std::vector<QIcon> FIcons;
};

// The picture NAME, from its renderings :/icons/NAME/<pixels>.png. A size that has no rendering of
// its own is scaled down from the next larger one (up from the largest beyond it). Null when the
// resources hold no rendering of NAME.
QIcon RenderedIcon(const QString& Name);

// The button pictures (Info, Read, Refresh, S/N, Write) and the quantity icons (index = Typ).
QStringList ButtonImages();
QStringList QuantityIcons();

} // namespace ui
