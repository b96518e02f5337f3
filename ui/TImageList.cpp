// SPDX-License-Identifier: MIT
#include "ui/TImageList.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <cmath>
#include <map>
#include <tuple>

namespace {

// Draws the SVG at the size asked for, on first need, and keeps each size and mode it drew.
class TSvgIconEngine final : public QIconEngine {
public:
    explicit TSvgIconEngine(QByteArray Svg) : FSvg(std::move(Svg)) {}

    QIconEngine* clone() const override { return new TSvgIconEngine(FSvg); }
    QString key() const override { return QStringLiteral("welkor-svg"); }
    QSize actualSize(const QSize& Size, QIcon::Mode, QIcon::State) override { return Size; }
    bool isNull() override { return FSvg.isEmpty(); }

    void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode,
               QIcon::State State) override {
        const qreal scale =
            Painter->device() != nullptr ? Painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = scaledPixmap(Rect.size() * scale, Mode, State, scale);
        drawn.setDevicePixelRatio(scale);
        Painter->drawPixmap(Rect, drawn);
    }

    QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State) override {
        if (Size.isEmpty()) {
            return {};
        }
        const auto key = std::make_tuple(Size.width(), Size.height(), static_cast<int>(Mode));
        if (const auto kept = FDrawn.find(key); kept != FDrawn.end()) {
            return kept->second;
        }
        QPixmap drawn(Size);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            QSvgRenderer renderer(FSvg);
            renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(Size)));
        }
        if (Mode != QIcon::Normal) {
            // Disabled and selected look as the style makes them, as for any other icon.
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            drawn = QApplication::style()->generatedIconPixmap(Mode, drawn, &option);
        }
        FDrawn.emplace(key, drawn);
        return drawn;
    }

private:
    QByteArray FSvg;
    std::map<std::tuple<int, int, int>, QPixmap> FDrawn; // by width, height and mode
};

} // namespace

QIcon SvgIcon(const QByteArray& Svg) {
    return QIcon(new TSvgIconEngine(Svg));
}

TImageList::TImageList(int Size, QStringList SvgSources)
    : FSize(Size), FSvg(std::move(SvgSources)) {}

TImageList::~TImageList() = default;

void TImageList::Draw(QPainter& Canvas, int X, int Y, int Index) const {
    if (Index < 0 || Index >= Count()) {
        return;
    }
    FRenderers.resize(static_cast<std::size_t>(FSvg.size()));
    auto& renderer = FRenderers[static_cast<std::size_t>(Index)];
    if (!renderer) {
        renderer = std::make_unique<QSvgRenderer>(FSvg[Index].toUtf8());
    }
    renderer->render(&Canvas, QRectF(X, Y, FSize, FSize));
}

QIcon TImageList::Icon(int Index) const {
    if (Index < 0 || Index >= Count()) {
        return {};
    }
    return SvgIcon(FSvg[Index].toUtf8());
}

namespace {
QString Svg(const char* Body) {
    return QString("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' width='24' "
                   "height='24'>%1</svg>")
        .arg(QString::fromUtf8(Body));
}
} // namespace

QStringList ButtonImagesSvg() {
    return {
        // 0 Info: a blue disc with a white "i".
        Svg("<circle cx='12' cy='12' r='10' fill='#2f6fc4' stroke='#1c4a8a'/>"
            "<circle cx='12' cy='7' r='1.6' fill='white'/>"
            "<rect x='10.6' y='10' width='2.8' height='8' rx='1' fill='white'/>"),
        // 1 Read: a green arrow going down into a tray.
        Svg("<path d='M4 16v4h16v-4' fill='none' stroke='#555' stroke-width='2'/>"
            "<path d='M12 3v11M7 9.5l5 5 5-5' fill='none' stroke='#2e8b3a' stroke-width='2.6' "
            "stroke-linecap='round' stroke-linejoin='round'/>"),
        // 2 Refresh: a circular arrow.
        Svg("<path d='M19 12a7 7 0 1 1-2.05-4.95' fill='none' stroke='#2f6fc4' stroke-width='2.6' "
            "stroke-linecap='round'/><path d='M20 3v6h-6z' fill='#2f6fc4'/>"),
        // 3 S/N: a label with a barcode.
        Svg("<rect x='2.5' y='5.5' width='19' height='13' rx='2' fill='#fff8dc' stroke='#8a6d1c'/>"
            "<path d='M6 8v8M8 8v8M11 8v8M12.5 8v8M15 8v8M18 8v8' stroke='#333' "
            "stroke-width='1.2'/>"),
        // 4 Write: an orange arrow going up out of a tray.
        Svg("<path d='M4 16v4h16v-4' fill='none' stroke='#555' stroke-width='2'/>"
            "<path d='M12 15V4M7 8.5l5-5 5 5' fill='none' stroke='#d2691e' stroke-width='2.6' "
            "stroke-linecap='round' stroke-linejoin='round'/>"),
    };
}

QStringList QuantityIconsSvg() {
    // Drawn on the 24 x 24 pixel grid: 1-pixel lines lie on half-pixel centres and 2-pixel lines on
    // whole ones, so straight edges stay sharp at the grid's own size.
    return {
        // 0 A blue question mark.
        Svg("<path d='M7.5 8.5a4.5 4.5 0 1 1 6.2 4.15c-1.1.5-1.7 1.3-1.7 2.5V16' fill='none' "
            "stroke='#1e5bd6' stroke-width='3' stroke-linecap='round' stroke-linejoin='round'/>"
            "<circle cx='12' cy='20.5' r='2' fill='#1e5bd6'/>"),
        // 1 Temperature: a thermometer with a red column and a scale.
        Svg("<path d='M9.5 15.2V4.5a2.5 2.5 0 0 1 5 0v10.7a4.5 4.5 0 1 1-5 0z' fill='white' "
            "stroke='#3a3a3a'/>"
            "<rect x='11' y='7' width='2' height='10' fill='#d62828'/>"
            "<circle cx='12' cy='18.8' r='3' fill='#d62828'/>"
            "<path d='M16 5.5h3M16 8.5h2M16 11.5h3M16 14.5h2' stroke='#3a3a3a'/>"),
        // 2 Humidity: water drops.
        Svg("<path d='M9 2.5C6.2 7.2 4 10.2 4 13.5a5 5 0 0 0 10 0c0-3.3-2.2-6.3-5-11z' "
            "fill='#3d8bfd' stroke='#1c5fb8'/>"
            "<path d='M7 11.5c-.6 1-1 1.8-1 2.6' fill='none' stroke='#cfe3ff' stroke-width='1.2' "
            "stroke-linecap='round'/>"
            "<path d='M18 10.5c-1.9 2.9-3 4.5-3 6a3 3 0 0 0 6 0c0-1.5-1.1-3.1-3-6z' "
            "fill='#7fb3ff' stroke='#1c5fb8'/>"),
        // 3 Dew point: scattered dots of condensed water.
        Svg("<g fill='#2a7ab0'><circle cx='4.5' cy='5' r='1.8'/><circle cx='11.5' cy='3.5' "
            "r='1.3'/><circle cx='19' cy='6' r='2.2'/><circle cx='8' cy='11' r='1.5'/>"
            "<circle cx='15' cy='12.5' r='2'/><circle cx='21' cy='13' r='1.1'/>"
            "<circle cx='4' cy='17.5' r='1.4'/><circle cx='11' cy='19' r='2.2'/>"
            "<circle cx='18.5' cy='20' r='1.6'/></g>"),
        // 4 CO2 concentration: the lettering CO2, drawn as strokes so no font is needed.
        Svg("<g fill='none' stroke='#3a3a3a' stroke-linecap='round'>"
            "<path d='M7.97 8.32A3.5 4.5 0 1 0 7.97 14.68' stroke-width='2'/>"
            "<ellipse cx='13.5' cy='11.5' rx='3.3' ry='4.5' stroke-width='2'/>"
            "<path d='M18.6 16.4a1.7 1.7 0 1 1 2.9 1.2L18.5 21h3.5' stroke-width='1.5' "
            "stroke-linejoin='round'/></g>"),
        // 5 Atmospheric pressure: downward arrows beside a scale.
        Svg("<path d='M17.5 3v18M17.5 3.5h4M17.5 7.5h2.5M17.5 11.5h4M17.5 15.5h2.5M17.5 20.5h4' "
            "stroke='#3a3a3a' fill='none'/>"
            "<path d='M5 2v11M11 6v12' stroke='#6a3fb5' stroke-width='2'/>"
            "<path d='M1.5 11.5 5 16l3.5-4.5zM7.5 16.5 11 21l3.5-4.5z' fill='#6a3fb5'/>"),
        // 6 Wind direction: a compass rose, north in red.
        Svg("<circle cx='12' cy='12' r='10.5' fill='white' stroke='#8a8a8a'/>"
            "<path d='M12 12 16.5 7.5 13.4 12l3.1 4.5zM12 12 7.5 7.5l3.1 4.5-3.1 4.5z' "
            "fill='#b8b8b8'/>"
            "<path d='M12 3.5 14 12h-4z' fill='#d62828'/>"
            "<path d='M12 20.5 10 12h4zM3.5 12 12 10v4zM20.5 12 12 14v-4z' fill='#3a3a3a'/>"
            "<circle cx='12' cy='12' r='1.2' fill='white' stroke='#3a3a3a' stroke-width='0.8'/>"),
        // 7 Wind speed: a striped windsock on its pole.
        Svg("<path d='M3 2v21' stroke='#3a3a3a' stroke-width='2'/>"
            "<path d='M4 4 8.25 4.62v7.76L4 13zM12.5 5.25l4.25.63v5.24l-4.25.63z' "
            "fill='#f06a1a'/>"
            "<path d='M8.25 4.62 12.5 5.25v6.5l-4.25.63zM16.75 5.88 21 6.5v4l-4.25.62z' "
            "fill='white'/>"
            "<path d='M4 4 21 6.5v4L4 13z' fill='none' stroke='#a84300' stroke-width='0.8' "
            "stroke-linejoin='round'/>"),
    };
}
