// SPDX-License-Identifier: MIT
#pragma once
// A list of square pictures drawn from SVG sources, crisp at any scale.

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPainter;

class TImageList {
public:
    TImageList(int Size, QStringList SvgSources);

    int Size() const { return FSize; }
    int Count() const { return static_cast<int>(FSvg.size()); }
    // Draws picture Index with its top-left corner at (X, Y); nothing for an index out of range.
    void Draw(QPainter& Canvas, int X, int Y, int Index) const;
    QIcon Icon(int Index) const;

private:
    int FSize;
    QStringList FSvg;
};

// The button pictures (Info, Read, Refresh, S/N, Write) and the quantity icons (index = Typ).
QStringList ButtonImagesSvg();
QStringList QuantityIconsSvg();
