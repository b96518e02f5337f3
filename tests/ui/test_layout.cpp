// SPDX-License-Identifier: MIT
// The window's layout: where the controls stand at the default size, where the height goes when
// the window is made taller, the controls anchored to the right when a window manager makes it
// wider, and texts that fit the controls they are in, in every language.

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QToolButton>

#include "StartupFixture.h"
#include "ui/TrendChart.h"
#include "ui/UiText.h"
#include "ui/pages/TrendPanel.h"

namespace {

constexpr int kValuesPage = 4;

class Layout : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        AddStation();
        Start();
        Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(kValuesPage);
        QCoreApplication::processEvents();
    }

    // Where Widget stands in the window's client area.
    QRect InClient(const QWidget* Widget) const {
        return {Widget->mapTo(Window->centralWidget(), QPoint(0, 0)), Widget->size()};
    }

    void Resize(int Width, int Height) {
        Window->resize(Width, Height);
        QCoreApplication::processEvents();
    }
};

TEST_F(Layout, AtTheDefaultSizeTheControlsStandAsDesigned) {
    ASSERT_EQ(Window->centralWidget()->size(), QSize(594, 478));
    const struct {
        const QWidget* Control;
        QRect Place; // relative to its area or page
    } cases[] = {
        {Control<QFrame>(*Window, "pnl3"), {0, 0, 594, 162}},
        {Control<QFrame>(*Window, "pnl2"), {0, 162, 594, 41}},
        {Control<QTabWidget>(*Window, "pgc1"), {0, 203, 594, 234}},
        {Control<QFrame>(*Window, "pnl1"), {0, 437, 594, 41}},
        {Control<ui::TStringGrid>(*Window, "SG1"), {4, 5, 586, 117}},
        {Control<QPushButton>(*Window, "btnScan"), {4, 128, 75, 28}},
        {Control<QComboBox>(*Window, "cbb7"), {544, 131, 41, 22}},
        {Control<QPushButton>(*Window, "btnInfo"), {4, 6, 75, 28}},
        {Control<QPushButton>(*Window, "btn3"), {368, 6, 65, 28}},
        {Control<QPushButton>(*Window, "btnRead"), {9, 6, 75, 28}},
        {Control<QPushButton>(*Window, "btnWrite"), {90, 6, 75, 28}},
        {Control<ui::TClickPanel>(*Window, "pnl4"), {577, 1, 17, 39}},
        {Control<QLineEdit>(*Window, "edt1"), {136, 32, 161, 21}},
        {Control<QComboBox>(*Window, "cbb1"), {136, 59, 161, 22}},
        {Control<QComboBox>(*Window, "cbb3"), {136, 113, 161, 22}},
        {Control<QLineEdit>(*Window, "edt5"), {136, 140, 161, 21}},
        {Control<QLineEdit>(*Window, "edt6"), {136, 167, 161, 21}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Control->objectName().toStdString());
        EXPECT_EQ(c.Control->geometry(), c.Place);
    }
    // Places of labels (their size follows the text), and of the communication word's list,
    // which is as wide as its longest item needs.
    EXPECT_EQ(Control<QLabel>(*Window, "lbl5")->pos(), QPoint(90, 135));
    EXPECT_EQ(Control<QLabel>(*Window, "lbl15")->pos(), QPoint(439, 14));
    EXPECT_EQ(Control<QLabel>(*Window, "lbl12")->pos(), QPoint(200, 13));
    EXPECT_EQ(Control<QLabel>(*Window, "lbl11")->pos(), QPoint(16, 170));
    EXPECT_EQ(Control<QComboBox>(*Window, "cbb2")->pos(), QPoint(136, 86));
    EXPECT_EQ(Control<QComboBox>(*Window, "cbb2")->height(), 22);
    EXPECT_GE(Control<QComboBox>(*Window, "cbb2")->width(), 161);
    EXPECT_EQ(Control<ui::TDrawGrid>(*Window, "DG1")->height(), 97);
    EXPECT_EQ(Control<QProgressBar>(*Window, "pb1")->height(), 10);
}

// Made taller, the window gives the height to the pages, and the values page to its chart; the
// device list, the values grid and the bars keep their sizes, and the opener stays in the corner.
TEST_F(Layout, ATallerWindowGivesItsHeightToThePagesAndTheChart) {
    const auto* chart = Window->findChild<ui::TTrendChart*>("trendChart");
    ASSERT_NE(chart, nullptr);
    const int chartHeight = chart->height();
    const QRect grid = InClient(Control<ui::TStringGrid>(*Window, "SG1"));
    const QRect values = InClient(Control<ui::TDrawGrid>(*Window, "DG1"));
    Resize(594, 478 + 300);
    EXPECT_EQ(InClient(Control<ui::TStringGrid>(*Window, "SG1")), grid);
    EXPECT_EQ(InClient(Control<ui::TDrawGrid>(*Window, "DG1")), values);
    EXPECT_EQ(Control<QFrame>(*Window, "pnl3")->height(), 162);
    EXPECT_EQ(Control<QTabWidget>(*Window, "pgc1")->height(), 234 + 300);
    EXPECT_EQ(chart->height(), chartHeight + 300);
    EXPECT_EQ(Control<QProgressBar>(*Window, "pb1")->height(), 10);
    EXPECT_EQ(InClient(Control<QFrame>(*Window, "pnl1")), QRect(0, 478 + 300 - 41, 594, 41));
    EXPECT_EQ(InClient(Control<ui::TClickPanel>(*Window, "pnl4")).bottomRight(),
              QPoint(593, 478 + 300 - 2));

    Resize(594, 478);
    EXPECT_EQ(chart->height(), chartHeight);
    EXPECT_EQ(Control<QTabWidget>(*Window, "pgc1")->height(), 234);
}

// A window manager that does not keep to the fixed width: what is anchored on the right stays
// there, and the opener in its corner.
TEST_F(Layout, AWiderWindowKeepsTheRightAnchoredControlsAtTheRight) {
    Window->setMaximumWidth(QWIDGETSIZE_MAX);
    const int wider = 200;
    Resize(594 + wider, 600);
    EXPECT_EQ(Window->centralWidget()->width(), 594 + wider);
    EXPECT_EQ(Control<ui::TStringGrid>(*Window, "SG1")->geometry(), QRect(4, 5, 586 + wider, 117));
    EXPECT_EQ(Control<QComboBox>(*Window, "cbb7")->pos(), QPoint(544 + wider, 131));
    EXPECT_EQ(Control<QPushButton>(*Window, "btn3")->pos(), QPoint(368 + wider, 6));
    EXPECT_EQ(Control<QLabel>(*Window, "lbl15")->pos(), QPoint(439 + wider, 14));
    EXPECT_EQ(Control<QToolButton>(*Window, "btnSettingsFile")->pos(), QPoint(530 + wider, 6));
    EXPECT_EQ(InClient(Control<ui::TClickPanel>(*Window, "pnl4")).bottomRight(),
              QPoint(594 + wider - 1, 600 - 2));
    EXPECT_EQ(Control<QPushButton>(*Window, "btnScan")->pos(), QPoint(4, 128));
}

// The room a push button gives its caption: its contents less its icon and the gap after it.
int CaptionRoom(const QPushButton* Button) {
    QStyleOptionButton option;
    option.initFrom(Button);
    option.rect = Button->rect();
    option.text = Button->text();
    option.icon = Button->icon();
    option.iconSize = Button->iconSize();
    const QRect contents =
        Button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, Button);
    constexpr int kIconGap = 4; // between a button's icon and its caption, as the styles draw it
    return contents.width() - (Button->icon().isNull() ? 0 : Button->iconSize().width() + kIconGap);
}

// In every language of the language list: every item of the settings pages' lists is seen whole
// in its closed list, every caption ends before the field it names, and every button's caption
// is seen whole on it.
TEST_F(Layout, TextsFitTheirControlsInEveryLanguage) {
    constexpr int kGap = 4; // pixels at least between a caption and its field
    auto* languages = Find<QComboBox>("cbb7");
    auto* pages = Find<QTabWidget>("pgc1");
    auto* words = Find<QComboBox>("cbb2");
    const int englishWidth = words->width();
    for (int lang = 0; lang < languages->count(); ++lang) {
        SCOPED_TRACE(languages->itemText(lang).toStdString());
        languages->setCurrentIndex(lang);
        Window->cbb7Change();
        ASSERT_EQ(Window->Translations().Current(), lang);
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            QCoreApplication::processEvents();
            QWidget* shown = pages->widget(page);
            for (QComboBox* combo : shown->findChildren<QComboBox*>()) {
                if (page == kValuesPage) {
                    continue; // the chart's lists: what they show follows the polls
                }
                QStyleOptionComboBox option;
                option.initFrom(combo);
                option.rect = combo->rect();
                option.editable = false;
                const QRect field = combo->style()->subControlRect(
                    QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
                for (int i = 0; i < combo->count(); ++i) {
                    EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->itemText(i)),
                              field.width())
                        << combo->objectName().toStdString() << ": "
                        << combo->itemText(i).toStdString();
                }
                // A list that grows for its items stays on its page.
                EXPECT_LE(combo->geometry().right(), shown->width())
                    << combo->objectName().toStdString();
            }
            for (QLabel* label : shown->findChildren<QLabel*>()) {
                const QWidget* field = label->buddy();
                if (field == nullptr || !label->isVisible()) {
                    continue;
                }
                const int textEnd =
                    label->x() + label->fontMetrics().horizontalAdvance(label->text());
                EXPECT_LE(textEnd + kGap, field->x())
                    << label->objectName().toStdString() << ": " << label->text().toStdString();
            }
        }
        for (QPushButton* button : Window->findChildren<QPushButton*>()) {
            const QString caption = ui::PlainCaption(button->text());
            EXPECT_LE(button->fontMetrics().horizontalAdvance(caption), CaptionRoom(button))
                << button->objectName().toStdString() << ": " << caption.toStdString();
        }
    }
    // The list of communication words grew for a language, and is as designed again in English.
    languages->setCurrentIndex(0);
    Window->cbb7Change();
    EXPECT_EQ(words->width(), englishWidth);
}

// The chart's quantity list is as narrow as the controls under it. In every language of the
// language list, every quantity it can offer, on every channel, is seen whole in its popup; an
// item that the closed list cuts is said whole in its tooltip and to assistive technology.
TEST_F(Layout, EveryItemOfTheChartsQuantityListIsSeenWholeInItsPopup) {
    auto* languages = Find<QComboBox>("cbb7");
    auto* quantity = Find<QComboBox>("trendQuantity");
    using ui::pages::kChannels;
    using ui::pages::kSlots;
    constexpr int kQuantities = 7;
    bool cutSeen = false; // some item is cut in the closed list, in some language
    for (int lang = 0; lang < languages->count(); ++lang) {
        SCOPED_TRACE(languages->itemText(lang).toStdString());
        languages->setCurrentIndex(lang);
        Window->cbb7Change();
        ASSERT_EQ(Window->Translations().Current(), lang);
        // Polls that put each quantity in each value place in turn.
        for (int shift = 0; shift < kQuantities; ++shift) {
            ui::pages::TValues values;
            for (int slot = 0; slot < kSlots; ++slot) {
                for (int ch = 0; ch < kChannels; ++ch) {
                    ui::pages::TValRec& v =
                        values[static_cast<std::size_t>(slot)][static_cast<std::size_t>(ch)];
                    v.Typ =
                        static_cast<std::uint8_t>((ch * kSlots + slot + shift) % kQuantities + 1);
                    v.Status = 0x80;
                    v.ValASCII = QStringLiteral("      12.5");
                }
            }
            Window->TrendPanel().AfterPoll(values);
            ASSERT_EQ(quantity->count(), kChannels * kSlots);

            quantity->showPopup();
            QAbstractItemView* view = quantity->view();
            ASSERT_TRUE(view->isVisible());
            for (int i = 0; i < quantity->count(); ++i) {
                const QModelIndex item = view->model()->index(i, 0);
                EXPECT_LE(view->sizeHintForIndex(item).width(), view->viewport()->width())
                    << quantity->itemText(i).toStdString();
            }
            quantity->hidePopup();

            QStyleOptionComboBox option;
            option.initFrom(quantity);
            option.rect = quantity->rect();
            option.editable = false;
            // The closed list draws its text in its edit field, 1 pixel in from each side.
            const int room = quantity->style()
                                 ->subControlRect(QStyle::CC_ComboBox, &option,
                                                  QStyle::SC_ComboBoxEditField, quantity)
                                 .width() -
                             2;
            for (int i = 0; i < quantity->count(); ++i) {
                quantity->setCurrentIndex(i);
                emit quantity->activated(i);
                const QString text = quantity->itemText(i);
                SCOPED_TRACE(text.toStdString());
                const bool cut = quantity->fontMetrics().horizontalAdvance(text) > room;
                cutSeen |= cut;
                EXPECT_EQ(quantity->toolTip().toStdString(), cut ? text.toStdString() : "");
                EXPECT_EQ(quantity->accessibleDescription().toStdString(),
                          cut ? text.toStdString() : "");
            }
        }
    }
    EXPECT_TRUE(cutSeen) << "no item is cut: the closed list's tooltip goes untested";
}

} // namespace
