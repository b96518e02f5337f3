// SPDX-License-Identifier: MIT
#pragma once
// A list of square pictures drawn from SVG sources, crisp at any scale.

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

class QPainter;
class QSvgRenderer;

class TImageList {
public:
    TImageList(int Size, QStringList SvgSources);
    ~TImageList();
    TImageList(const TImageList&) = delete;
    TImageList& operator=(const TImageList&) = delete;

    int Size() const { return FSize; }
    int Count() const { return static_cast<int>(FSvg.size()); }
    // Draws picture Index with its top-left corner at (X, Y); nothing for an index out of range.
    void Draw(QPainter& Canvas, int X, int Y, int Index) const;
    // An icon that draws picture Index at whatever size and scale it is asked for, when it is
    // first shown (nothing is drawn while the window is built).
    QIcon Icon(int Index) const;

private:
    int FSize;
    QStringList FSvg;
    // Parsed once, on first use: the values grid draws its icons on every paint.
    mutable std::vector<std::unique_ptr<QSvgRenderer>> FRenderers;
};

// An icon drawn from SVG bytes when a size of it is first needed.
QIcon SvgIcon(const QByteArray& Svg);

// The button pictures (Info, Read, Refresh, S/N, Write) and the quantity icons (index = Typ).
QStringList ButtonImagesSvg();
QStringList QuantityIconsSvg();
