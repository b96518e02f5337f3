#include "ui/TImageList.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <cmath>

TImageList::TImageList(int Size, QStringList SvgSources)
    : FSize(Size), FSvg(std::move(SvgSources)) {}

void TImageList::Draw(QPainter& Canvas, int X, int Y, int Index) const {
    if (Index < 0 || Index >= Count()) {
        return;
    }
    QSvgRenderer renderer(FSvg[Index].toUtf8());
    renderer.render(&Canvas, QRectF(X, Y, FSize, FSize));
}

QIcon TImageList::Icon(int Index) const {
    if (Index < 0 || Index >= Count()) {
        return {};
    }
    QIcon icon;
    // Rendered for the common scales, so the picture stays crisp on high-density screens.
    for (const qreal scale : {1.0, 1.5, 2.0, 3.0}) {
        const int side = static_cast<int>(std::lround(FSize * scale));
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer renderer(FSvg[Index].toUtf8());
        renderer.render(&painter, QRectF(0, 0, side, side));
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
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
    return {
        // 0 A blue question mark.
        Svg("<path d='M8 8.5a4 4 0 1 1 5.5 3.7c-1 .45-1.5 1.2-1.5 2.3v1' fill='none' "
            "stroke='#1e5bd6' stroke-width='2.8' stroke-linecap='round'/>"
            "<circle cx='12' cy='20' r='1.7' fill='#1e5bd6'/>"),
        // 1 Temperature: a thermometer.
        Svg("<rect x='9.5' y='2' width='5' height='14' rx='2.5' fill='white' stroke='#444' "
            "stroke-width='1.2'/><circle cx='12' cy='18.5' r='4' fill='#d62828' stroke='#444' "
            "stroke-width='1.2'/><rect x='11' y='7' width='2' height='10' fill='#d62828'/>"
            "<path d='M15.5 5h2M15.5 8h2M15.5 11h2' stroke='#444'/>"),
        // 2 Humidity: water drops.
        Svg("<path d='M9 3C6 8 4.5 10.5 4.5 13a4.5 4.5 0 0 0 9 0C13.5 10.5 12 8 9 3z' "
            "fill='#3d8bfd' stroke='#1c5fb8'/>"
            "<path d='M17 10c-2 3-3 4.6-3 6a3 3 0 0 0 6 0c0-1.4-1-3-3-6z' fill='#7fb3ff' "
            "stroke='#1c5fb8'/>"),
        // 3 Dew point: scattered dots.
        Svg("<g fill='#2a7ab0'><circle cx='5' cy='6' r='1.8'/><circle cx='12' cy='4' r='1.4'/>"
            "<circle cx='18.5' cy='7' r='2'/><circle cx='8' cy='12' r='1.5'/>"
            "<circle cx='15' cy='13' r='1.9'/><circle cx='4.5' cy='18' r='1.4'/>"
            "<circle cx='11' cy='19' r='2'/><circle cx='19' cy='18.5' r='1.5'/></g>"),
        // 4 CO2 concentration: the lettering CO2.
        Svg("<text x='1' y='16' font-family='sans-serif' font-weight='bold' font-size='10.5' "
            "fill='#444'>CO</text><text x='17' y='20' font-family='sans-serif' "
            "font-weight='bold' font-size='7.5' fill='#444'>2</text>"),
        // 5 Atmospheric pressure: downward arrows beside a scale.
        Svg("<path d='M17 3v18M17 3h4M17 7.5h2.5M17 12h4M17 16.5h2.5M17 21h4' stroke='#444' "
            "stroke-width='1.3' fill='none'/>"
            "<path d='M5 3v9M2.5 9.5 5 12.5l2.5-3M11 6v12M8.5 15.5l2.5 3 2.5-3' fill='none' "
            "stroke='#6a3fb5' stroke-width='2' stroke-linecap='round' stroke-linejoin='round'/>"),
        // 6 Wind direction: a compass rose.
        Svg("<circle cx='12' cy='12' r='10' fill='none' stroke='#888'/>"
            "<path d='M12 1.5 14 12h-4z' fill='#d62828'/><path d='M12 22.5 10 12h4z' fill='#444'/>"
            "<path d='M1.5 12 12 10v4zM22.5 12 12 14v-4z' fill='#888'/>"),
        // 7 Wind speed: a windsock on its pole.
        Svg("<path d='M3 2v21' stroke='#444' stroke-width='1.6'/>"
            "<path d='M3.5 4 21 7v6L3.5 16z' fill='#f28c28' stroke='#a85300' stroke-width='0.8'/>"
            "<path d='M9 5v10M15 6v8' stroke='white' stroke-width='2.2'/>"),
    };
}
