// SPDX-License-Identifier: MIT
// The window's pictures and the application icon: drawn from the rendering made for the screen's
// scale (never a smaller one scaled up), at every scale, and the buttons show the right ones.

#include <QPainter>
#include <QPushButton>
#include <gtest/gtest.h>
#include <string>

#include "StartupFixture.h"
#include "app/Startup.h"
#include "ui/TImageList.h"

namespace {

QImage Premultiplied(const QImage& Image) {
    return Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The build's rendering of picture Name at Pixels x Pixels.
QImage Rendering(const QString& Name, int Pixels) {
    return Premultiplied(QImage(QStringLiteral(":/icons/%1/%2.png").arg(Name).arg(Pixels)));
}

// Pixels that are not fully transparent.
int Drawn(const QImage& Image) {
    int drawn = 0;
    for (int y = 0; y < Image.height(); ++y) {
        for (int x = 0; x < Image.width(); ++x) {
            drawn += qAlpha(Image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return drawn;
}

struct List {
    const char* What;
    QStringList Names;
};

std::vector<List> Lists() {
    return {{"button image", ui::ButtonImages()}, {"quantity icon", ui::QuantityIcons()}};
}

// The values grid draws with TImageList::Draw: on a canvas of device pixel ratio R, a 24-pixel
// picture is the rendering of 24 R pixels, copied as it is.
TEST(Pictures, DrawnFromTheRenderingOfTheCanvasScale) {
    for (const List& list : Lists()) {
        const ui::TImageList images(24, list.Names);
        ASSERT_EQ(images.Count(), list.Names.size());
        for (const qreal scale : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
            const int pixels = qRound(24 * scale);
            for (int i = 0; i < images.Count(); ++i) {
                SCOPED_TRACE(std::string(list.What) + " " + list.Names[i].toStdString() + " at " +
                             std::to_string(scale));
                const QImage expected = Rendering(list.Names[i], pixels);
                ASSERT_FALSE(expected.isNull()) << "no rendering of " << pixels << " px";
                QImage canvas(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
                canvas.setDevicePixelRatio(scale);
                canvas.fill(Qt::transparent);
                {
                    QPainter painter(&canvas);
                    images.Draw(painter, 0, 0, i);
                }
                canvas.setDevicePixelRatio(1);
                EXPECT_EQ(canvas, expected);
                EXPECT_GT(Drawn(canvas), pixels * pixels / 20);
            }
        }
    }
}

// What the check above tells apart: at 200 % the 48-pixel rendering is not the 24-pixel one
// scaled up.
TEST(Pictures, TheLargerRenderingIsSharperThanAScaledUpSmallerOne) {
    for (const List& list : Lists()) {
        for (const QString& name : list.Names) {
            const QImage scaledUp =
                Rendering(name, 24).scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_NE(Premultiplied(scaledUp), Rendering(name, 48)) << name.toStdString();
        }
    }
}

// Buttons take their icons' pixmaps through QIcon at the screen's device pixel ratio, at the
// style's icon size (16 pixels) or the grid's (24).
TEST(Pictures, IconsAtEachScaleAreTheirRenderings) {
    for (const List& list : Lists()) {
        const ui::TImageList images(24, list.Names);
        for (int i = 0; i < images.Count(); ++i) {
            for (const int side : {16, 24}) {
                for (const qreal scale : {1.0, 1.5, 2.0}) {
                    SCOPED_TRACE(list.Names[i].toStdString() + " " + std::to_string(side) +
                                 " px at " + std::to_string(scale));
                    const int pixels = qRound(side * scale);
                    const QPixmap pixmap = images.Icon(i).pixmap(QSize(side, side), scale);
                    ASSERT_FALSE(pixmap.isNull());
                    EXPECT_EQ(pixmap.size(), QSize(pixels, pixels));
                    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), scale);
                    EXPECT_EQ(Premultiplied(pixmap.toImage()), Rendering(list.Names[i], pixels));
                    // A disabled button greys its picture.
                    const QPixmap disabled =
                        images.Icon(i).pixmap(QSize(side, side), scale, QIcon::Disabled);
                    ASSERT_FALSE(disabled.isNull());
                    EXPECT_EQ(disabled.size(), pixmap.size());
                    EXPECT_NE(Premultiplied(disabled.toImage()), Premultiplied(pixmap.toImage()));
                }
            }
        }
    }
}

TEST(Pictures, SizesBetweenAndBeyondTheRenderingsAndIndexesOutOfRange) {
    const ui::TImageList images(24, ui::QuantityIcons());
    const QIcon icon = images.Icon(1);
    struct Case {
        QSize Asked;
        QSize Given;
    };
    const Case cases[] = {
        {{26, 26}, {26, 26}}, // scaled down from 28
        {{12, 12}, {12, 12}}, // scaled down from 16
        {{96, 96}, {96, 96}}, // beyond the largest: scaled up from 72
        {{48, 30}, {30, 30}}, // the largest square inside
        {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const QPixmap pixmap = icon.pixmap(c.Asked);
        EXPECT_EQ(pixmap.size(), c.Given) << c.Asked.width() << " x " << c.Asked.height();
        if (!c.Given.isEmpty()) {
            EXPECT_GT(Drawn(pixmap.toImage()), c.Given.width() * c.Given.height() / 20);
        }
    }
    EXPECT_TRUE(images.Icon(-1).isNull());
    EXPECT_TRUE(images.Icon(images.Count()).isNull());
    EXPECT_TRUE(ui::RenderedIcon(QStringLiteral("no-such-picture")).isNull());
    EXPECT_TRUE(ui::RenderedIcon(QStringLiteral("no-such-picture")).pixmap(24, 24).isNull());

    QImage canvas(24, 24, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        images.Draw(painter, 0, 0, -1);
        images.Draw(painter, 0, 0, images.Count());
    }
    EXPECT_EQ(Drawn(canvas), 0);
}

// The application icon: the window manager and Windows take it at many sizes.
TEST(Pictures, TheApplicationIconHasARenderingForEachSizeItOffers) {
    const QIcon icon = app::ProgramIcon();
    const QList<QSize> sizes = icon.availableSizes();
    ASSERT_FALSE(sizes.isEmpty());
    EXPECT_EQ(sizes.front(), QSize(16, 16));
    EXPECT_EQ(sizes.back(), QSize(128, 128));
    for (const QSize& size : sizes) {
        EXPECT_EQ(Premultiplied(icon.pixmap(size).toImage()),
                  Rendering(QStringLiteral("welkor-zidav-rs"), size.width()))
            << size.width();
    }
    // A 16-pixel title-bar icon at 200 %.
    EXPECT_EQ(Premultiplied(icon.pixmap(QSize(16, 16), 2.0).toImage()),
              Rendering(QStringLiteral("welkor-zidav-rs"), 32));
}

using WindowPictures = StartupFixture;

// Each button shows its own picture, at the style's icon size from the rendering of that size at
// 100, 150 and 200 %.
TEST_F(WindowPictures, EachButtonShowsItsPicture) {
    ui::TWelkorZidavRS& w = Start();
    const struct {
        QPushButton* Button;
        const char* Picture;
    } cases[] = {
        {Control<QPushButton>(w, "btnScan"), "button-refresh"},
        {Control<QPushButton>(w, "btnInfo"), "button-info"},
        {Control<QPushButton>(w, "btn3"), "button-serial"},
        {Control<QPushButton>(w, "btnRead"), "button-read"},
        {Control<QPushButton>(w, "btnWrite"), "button-write"},
    };
    for (const auto& c : cases) {
        const QSize size = c.Button->iconSize();
        ASSERT_EQ(size.width(), size.height());
        for (const qreal scale : {1.0, 1.5, 2.0}) {
            EXPECT_EQ(Premultiplied(c.Button->icon().pixmap(size, scale).toImage()),
                      Rendering(QString::fromLatin1(c.Picture), qRound(size.width() * scale)))
                << c.Button->objectName().toStdString() << " at " << scale;
        }
    }
}

} // namespace
