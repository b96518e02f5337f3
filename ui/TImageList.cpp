// SPDX-License-Identifier: MIT
#include "ui/TImageList.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

namespace ui {

namespace {

QString RenderingsFolder(const QString& Name) {
    return QStringLiteral(":/icons/") + Name;
}

// A folder of the resources. QResource lists a folder for its subclasses only; QDir takes ten
// times as long (some 30 microseconds a folder).
class TResourceFolder final : public QResource {
public:
    using QResource::children;
    using QResource::isDir;
    using QResource::QResource;
};

// The sizes, in pixels, that the build rendered picture Name at, smallest first.
std::vector<int> RenderedSizes(const QString& Name) {
    std::vector<int> sizes;
    const QString suffix = QStringLiteral(".png");
    for (const QString& file : TResourceFolder(RenderingsFolder(Name)).children()) {
        bool ok = false;
        const int size = file.endsWith(suffix) ? file.chopped(suffix.size()).toInt(&ok) : 0;
        if (ok && size > 0) {
            sizes.push_back(size);
        }
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

// Read as PNG and nothing else: a reader left to find the format asks every image format plugin
// first, and so loads them all (and the SVG module with one of them).
QPixmap ReadPng(const QString& Path) {
    QImageReader reader(Path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

// Reads the rendering for a size when it is first needed, and keeps each size and mode it made.
// The renderings are listed at the first need too.
class TRenderedIconEngine final : public QIconEngine {
public:
    explicit TRenderedIconEngine(QString Name) : FName(std::move(Name)) {}

    QIconEngine* clone() const override { return new TRenderedIconEngine(FName); }
    QString key() const override { return QStringLiteral("welkor-rendered"); }
    bool isNull() override { return Sizes().empty(); }
    // Square pictures: the largest square inside the size asked for.
    QSize actualSize(const QSize& Size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(Size.width(), Size.height());
        return {side, side};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int size : Sizes()) {
            sizes.append(QSize(size, size));
        }
        return sizes;
    }

    void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode,
               QIcon::State State) override {
        const qreal scale =
            Painter->device() != nullptr ? Painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = scaledPixmap(Rect.size() * scale, Mode, State, scale);
        drawn.setDevicePixelRatio(scale);
        Painter->drawPixmap(Rect, drawn);
    }

    QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
        const QSize square = actualSize(Size, Mode, State);
        const std::vector<int>& rendered = Sizes();
        if (square.isEmpty() || rendered.empty()) {
            return {};
        }
        const int side = square.width();
        const auto key = std::make_tuple(side, static_cast<int>(Mode));
        if (const auto kept = FDrawn.find(key); kept != FDrawn.end()) {
            return kept->second;
        }
        const auto larger = std::lower_bound(rendered.begin(), rendered.end(), side);
        const int from = larger != rendered.end() ? *larger : rendered.back();
        QPixmap drawn = ReadPng(QStringLiteral("%1/%2.png").arg(RenderingsFolder(FName)).arg(from));
        if (drawn.isNull()) {
            return {};
        }
        if (drawn.size() != square) {
            drawn = drawn.scaled(square, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
    const std::vector<int>& Sizes() {
        if (!FSizes) {
            FSizes = RenderedSizes(FName); // none for a picture that has no renderings
        }
        return *FSizes;
    }

    QString FName;
    std::optional<std::vector<int>> FSizes;         // once listed
    std::map<std::tuple<int, int>, QPixmap> FDrawn; // by side and mode
};

} // namespace

QIcon RenderedIcon(const QString& Name) {
    return QIcon(new TRenderedIconEngine(Name));
}

TImageList::TImageList(int Size, const QStringList& Names) : FSize(Size) {
    FIcons.reserve(static_cast<std::size_t>(Names.size()));
    for (const QString& name : Names) {
        FIcons.push_back(RenderedIcon(name));
    }
}

void TImageList::Draw(QPainter& Canvas, int X, int Y, int Index) const {
    if (Index < 0 || Index >= Count()) {
        return;
    }
    const qreal scale = Canvas.device() != nullptr ? Canvas.device()->devicePixelRatioF() : 1.0;
    Canvas.drawPixmap(QPoint(X, Y), Icon(Index).pixmap(QSize(FSize, FSize), scale));
}

QIcon TImageList::Icon(int Index) const {
    if (Index < 0 || Index >= Count()) {
        return {};
    }
    return FIcons[static_cast<std::size_t>(Index)];
}

// Each picture is ui/icons/NAME.svg, 24 x 24.
QStringList ButtonImages() {
    return {QStringLiteral("button-info"), QStringLiteral("button-read"),
            QStringLiteral("button-refresh"), QStringLiteral("button-serial"),
            QStringLiteral("button-write")};
}

QStringList QuantityIcons() {
    // Drawn on the 24 x 24 pixel grid: 1-pixel lines lie on half-pixel centres and 2-pixel lines on
    // whole ones, so straight edges stay sharp at the grid's own size.
    return {QStringLiteral("quantity-unknown"),
            QStringLiteral("quantity-temperature"),
            QStringLiteral("quantity-humidity"),
            QStringLiteral("quantity-dew-point"),
            QStringLiteral("quantity-co2"),
            QStringLiteral("quantity-pressure"),
            QStringLiteral("quantity-wind-direction"),
            QStringLiteral("quantity-wind-speed")};
}

} // namespace ui
