// SPDX-License-Identifier: MIT
// What assistive technology and keyboard users get from the window: the values grid as a table
// whose cells read like the screen, change events after a poll, names of the controls without a
// caption, the debug-window opener from the keyboard, mnemonics, and status colours that read in
// light and dark palettes.

#include <QAccessible>
#include <QApplication>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QTabBar>
#include <QTest>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "link/uQuelto97.h"
#include "link/uWelkorCommands.h"
#include "tests/common/MeasuredReplies.h"
#include "tests/ui/Palettes.h"
#include "tests/ui/StartupFixture.h"
#include "ui/Contrast.h"
#include "ui/UiText.h"

namespace {

using namespace std::chrono_literals;

constexpr int kValuesPage = 4;

using testmeasure::Record;

// Accessibility events as a screen reader would get them, kept for the test to look at.
std::vector<std::pair<QAccessible::Event, QAccessibleInterface*>> gEvents;

void KeepEvent(QAccessibleEvent* Event) {
    gEvents.emplace_back(Event->type(), Event->accessibleInterface());
}

class Accessibility : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        Station = &AddStation();
        Station->ReplyOverride = testmeasure::MeasuredReplies(Measure);
        Measure[1] = std::string(1, '\x01') +
                     Record(1, 0x80,
                            "        \xB0"
                            "C",
                            "     20.21") +
                     Record(2, 0x81, "         %", "      45.1") +
                     Record(3, 0x7F,
                            "        \xB0"
                            "C",
                            "ABCDEFGHIJ");
        // Channels B and C: nothing connected, every slot with status 0.
        const std::string empty = Record(0, 0x00, std::string(10, ' '), std::string(10, ' '));
        Measure[2] = std::string(1, '\x02') + empty + empty + empty;
        Measure[3] = std::string(1, '\x03') + empty + empty + empty;
        BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
        Start();
        ASSERT_TRUE(Window->Context().StationReady());
    }

    void TearDown() override {
        gEvents.clear();
        QApplication::setPalette(QApplication::style()->standardPalette());
        QCoreApplication::processEvents();
        StartupFixture::TearDown();
    }

    void ShowValuesAndPoll() {
        Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(kValuesPage);
        Clock.Advance(5300ms);
        Window->ValuesPage().tmr1Timer();
    }

    QAccessibleTableInterface* ValuesTable() const {
        QAccessibleInterface* grid =
            QAccessible::queryAccessibleInterface(Control<ui::TDrawGrid>(*Window, "DG1"));
        return grid != nullptr ? grid->tableInterface() : nullptr;
    }

    QString CellName(int Row, int Col) const {
        QAccessibleInterface* cell = ValuesTable()->cellAt(Row, Col);
        return cell != nullptr ? cell->text(QAccessible::Name) : QStringLiteral("<none>");
    }

    sim::TSimStation* Station = nullptr;
    std::map<int, std::string> Measure;
};

// ---- The values grid ----

TEST_F(Accessibility, ValuesGridIsATableOfChannelsWhoseCellsReadLikeTheScreen) {
    QAccessibleInterface* grid =
        QAccessible::queryAccessibleInterface(Control<ui::TDrawGrid>(*Window, "DG1"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    EXPECT_EQ(grid->text(QAccessible::Name), "Measured values");
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->columnCount(), 4);
    EXPECT_EQ(grid->childCount(), 12);
    EXPECT_EQ(CellName(0, 1), "Sensor A, - X -"); // before the first poll

    ShowValuesAndPoll();
    struct Case {
        int Row, Col;
        const char16_t* Name;
    };
    const Case cases[] = {
        {0, 0, u"Sensor A"},
        {0, 1, u"Sensor A, Temperature, 20.21 °C"},
        {0, 2, u"Sensor A, Humidity, 45.1 %"},    // shown in red: the text is still read
        {0, 3, u"Sensor A, Dew point, - ? - °C"}, // bit 7 clear: what the screen shows
        {1, 1, u"Sensor B, - ? -"},               // nothing connected: status 0
        {2, 3, u"Sensor C, - ? -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Row) + "," + std::to_string(c.Col));
        EXPECT_EQ(CellName(c.Row, c.Col), QString::fromUtf16(c.Name));
        QAccessibleInterface* cell = table->cellAt(c.Row, c.Col);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->role(), c.Col == 0 ? QAccessible::RowHeader : QAccessible::Cell);
        EXPECT_EQ(cell->parent(), grid);
        EXPECT_EQ(grid->child(grid->indexOfChild(cell)), cell);
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->rowIndex(), c.Row);
        EXPECT_EQ(place->columnIndex(), c.Col);
        // The cell a screen reader finds under the pointer is the cell drawn there.
        EXPECT_EQ(grid->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
        EXPECT_EQ(cell->rect().size(), QSize(144, 30));
    }
    EXPECT_EQ(table->cellAt(0, 2)->tableCellInterface()->rowHeaderCells(),
              QList<QAccessibleInterface*>{table->cellAt(0, 0)});
    EXPECT_EQ(table->cellAt(3, 0), nullptr);
    EXPECT_EQ(table->cellAt(0, 4), nullptr);
}

// The values grid is a stop of the Tab key after the tab bar; the arrow keys, Home and End move
// among its value cells (the label column is no stop), each cell is drawn with a frame and told
// to assistive technology as it takes the focus.
TEST_F(Accessibility, TheValuesGridIsATabStopWhoseCellsTheKeysReach) {
    ShowValuesAndPoll();
    QWidget* next = Control<QTabWidget>(*Window, "pgc1")->tabBar()->nextInFocusChain();
    while (next != Control<QTabWidget>(*Window, "pgc1")->tabBar() &&
           ((next->focusPolicy() & Qt::TabFocus) == 0 || !next->isVisibleTo(Window.get()) ||
            !next->isEnabled())) {
        next = next->nextInFocusChain();
    }
    EXPECT_EQ(next, Control<ui::TDrawGrid>(*Window, "DG1"));

    Window->show();
    Window->activateWindow();
    QApplication::setActiveWindow(Window.get());
    Control<ui::TDrawGrid>(*Window, "DG1")->Announce = &KeepEvent;
    Control<ui::TDrawGrid>(*Window, "DG1")->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(Control<ui::TDrawGrid>(*Window, "DG1")->hasFocus());
    QAccessibleInterface* grid =
        QAccessible::queryAccessibleInterface(Control<ui::TDrawGrid>(*Window, "DG1"));
    const struct {
        Qt::Key Key;
        int Row, Col;
    } steps[] = {
        {Qt::Key_Right, 0, 2}, {Qt::Key_Down, 1, 2}, {Qt::Key_Left, 1, 1},
        {Qt::Key_Left, 1, 1}, // not onto the label
        {Qt::Key_End, 1, 3},   {Qt::Key_Down, 2, 3}, {Qt::Key_Down, 2, 3},
        {Qt::Key_Home, 2, 1},  {Qt::Key_Up, 1, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(&step - steps));
        const int row = Control<ui::TDrawGrid>(*Window, "DG1")->CurrentRow();
        const int col = Control<ui::TDrawGrid>(*Window, "DG1")->CurrentCol();
        gEvents.clear();
        QTest::keyClick(Control<ui::TDrawGrid>(*Window, "DG1"), step.Key);
        EXPECT_EQ(Control<ui::TDrawGrid>(*Window, "DG1")->CurrentRow(), step.Row);
        EXPECT_EQ(Control<ui::TDrawGrid>(*Window, "DG1")->CurrentCol(), step.Col);
        QAccessibleInterface* cell = ValuesTable()->cellAt(step.Row, step.Col);
        EXPECT_EQ(grid->focusChild(), cell);
        EXPECT_TRUE(cell->state().focused);
        const bool moved = row != step.Row || col != step.Col;
        ASSERT_EQ(gEvents.size(), moved ? 1U : 0U);
        if (moved) {
            EXPECT_EQ(gEvents[0].first, QAccessible::Focus);
            EXPECT_EQ(gEvents[0].second, cell);
        }
    }
    // The frame is drawn around the keyboard's cell only.
    const QImage image = Control<ui::TDrawGrid>(*Window, "DG1")->grab().toImage();
    const QColor frame =
        Control<ui::TDrawGrid>(*Window, "DG1")->palette().color(QPalette::Highlight);
    const QRect current = Control<ui::TDrawGrid>(*Window, "DG1")->CellRect(1, 1);
    EXPECT_EQ(image.pixelColor(current.left() + 1, current.center().y()).rgb(), frame.rgb());
    const QRect other = Control<ui::TDrawGrid>(*Window, "DG1")->CellRect(2, 1);
    EXPECT_NE(image.pixelColor(other.left() + 1, other.center().y()).rgb(), frame.rgb());
}

TEST_F(Accessibility, ValuesGridCellsFollowTheLanguage) {
    ShowValuesAndPoll();
    Control<QComboBox>(*Window, "cbb7")->setCurrentIndex(1);
    Window->cbb7Change();
    EXPECT_EQ(CellName(0, 1), QString::fromUtf16(u"Čidlo A, Teplota, 20.21 °C"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Control<ui::TDrawGrid>(*Window, "DG1"))
                  ->text(QAccessible::Name),
              QString::fromUtf16(u"Naměřené hodnoty"));
}

TEST_F(Accessibility, APollAnnouncesTheCellsThatChangedAndOnlyThose) {
    Find<ui::TDrawGrid>("DG1")->Announce = &KeepEvent;
    ShowValuesAndPoll();
    QAccessibleTableInterface* table = ValuesTable();
    std::set<QAccessibleInterface*> named;
    int tableChanges = 0;
    for (const auto& [type, iface] : gEvents) {
        if (type == QAccessible::NameChanged) {
            named.insert(iface);
        }
        if (type == QAccessible::TableModelChanged &&
            iface ==
                QAccessible::queryAccessibleInterface(Control<ui::TDrawGrid>(*Window, "DG1"))) {
            ++tableChanges;
        }
    }
    // Channel A's three values changed, and every slot of channels B and C went from the reset
    // text to the placeholder of a slot without value.
    std::set<QAccessibleInterface*> valueCells;
    for (int row = 0; row < 3; ++row) {
        for (int col = 1; col < 4; ++col) {
            valueCells.insert(table->cellAt(row, col));
        }
    }
    EXPECT_EQ(named, valueCells);
    EXPECT_EQ(tableChanges, 1);

    // The same values again: nothing to announce.
    gEvents.clear();
    Clock.Advance(5300ms);
    Window->ValuesPage().tmr1Timer();
    EXPECT_EQ(Station->DecodedRequests().back().INST_ACK, wlink::INST_ReadMeasure);
    for (const auto& [type, iface] : gEvents) {
        EXPECT_NE(type, QAccessible::NameChanged);
        EXPECT_NE(type, QAccessible::TableModelChanged);
    }

    // A new temperature: that one cell.
    Measure[1].replace(1 + 20, 10, "     20.34");
    gEvents.clear();
    Clock.Advance(5300ms);
    Window->ValuesPage().tmr1Timer();
    std::vector<QAccessibleInterface*> renamed;
    for (const auto& [type, iface] : gEvents) {
        if (type == QAccessible::NameChanged) {
            renamed.push_back(iface);
        }
    }
    EXPECT_EQ(renamed, std::vector<QAccessibleInterface*>{table->cellAt(0, 1)});
    EXPECT_EQ(CellName(0, 1), QString::fromUtf16(u"Sensor A, Temperature, 20.34 °C"));
}

// ---- Names of controls without a caption ----

TEST_F(Accessibility, ControlsWithoutACaptionHaveNamesInBothLanguages) {
    struct Case {
        QWidget* Control;
        const char16_t* English;
        const char16_t* Czech;
    };
    const Case cases[] = {
        {Control<QComboBox>(*Window, "cbb7"), u"Language", u"Jazyk"},
        {Control<QProgressBar>(*Window, "pb1"), u"Measurement progress", u"Průběh měření"},
        {Control<ui::TClickPanel>(*Window, "pnl4"), u"Debug window", u"Ladicí okno"},
        {Control<ui::TStringGrid>(*Window, "SG1"), u"Device list", u"Seznam zařízení"},
        {Control<ui::TDrawGrid>(*Window, "DG1"), u"Measured values", u"Naměřené hodnoty"},
        {Debug->lst1, u"Trace lines", u"Řádky záznamu"},
    };
    for (int lang : {0, 1, 0}) {
        Control<QComboBox>(*Window, "cbb7")->setCurrentIndex(lang);
        Window->cbb7Change();
        for (const Case& c : cases) {
            const QString want = QString::fromUtf16(lang == 0 ? c.English : c.Czech);
            SCOPED_TRACE(c.Control->objectName().toStdString() + " " + std::to_string(lang));
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.Control);
            ASSERT_NE(iface, nullptr);
            EXPECT_EQ(c.Control->accessibleName(), want);
            // Where a pick list reads its current item as its name (Linux), screen readers
            // name it by the label it is labelled by.
            QString read = iface->text(QAccessible::Name);
            for (const auto& [label, relation] : iface->relations(QAccessible::Label)) {
                read = label->text(QAccessible::Name);
            }
            EXPECT_EQ(read, want);
        }
        EXPECT_EQ(Control<ui::TClickPanel>(*Window, "pnl4")->toolTip(),
                  QString::fromUtf16(lang == 0 ? u"Debug window" : u"Ladicí okno"));
    }
}

// ---- The debug window ----

// A window of its own to assistive technology, as the main window is, named by its title; its
// list of lines is a list.
TEST_F(Accessibility, TheDebugWindowIsAWindowWithItsList) {
    for (QWidget* window :
         {static_cast<QWidget*>(Window.get()), static_cast<QWidget*>(Debug.get())}) {
        SCOPED_TRACE(window->objectName().toStdString());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::Window);
        EXPECT_EQ(iface->text(QAccessible::Name), window->windowTitle());
    }
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(Debug->lst1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->parent(), QAccessible::queryAccessibleInterface(Debug.get()));
}

// ---- The debug-window opener ----

TEST_F(Accessibility, TheOpenerIsAButtonThatTheKeyboardReachesAndPresses) {
    QAccessibleInterface* opener =
        QAccessible::queryAccessibleInterface(Control<ui::TClickPanel>(*Window, "pnl4"));
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(opener->role(), QAccessible::Button);
    EXPECT_TRUE(opener->state().focusable);

    // Tab from the Write button reaches the opener.
    Control<QPushButton>(*Window, "btnWrite")->setEnabled(true);
    QWidget* next = Control<QPushButton>(*Window, "btnWrite")->nextInFocusChain();
    while (next != Control<ui::TClickPanel>(*Window, "pnl4") &&
           next != Control<QPushButton>(*Window, "btnWrite") &&
           (next->focusPolicy() & Qt::TabFocus) == 0) {
        next = next->nextInFocusChain();
    }
    EXPECT_EQ(next, Control<ui::TClickPanel>(*Window, "pnl4"));

    struct Case {
        const char* What;
        std::function<void()> Press;
    };
    const Case cases[] = {
        {"Enter",
         [this] { QTest::keyClick(Control<ui::TClickPanel>(*Window, "pnl4"), Qt::Key_Return); }},
        {"keypad Enter",
         [this] {
             QTest::keyClick(Control<ui::TClickPanel>(*Window, "pnl4"), Qt::Key_Enter,
                             Qt::KeypadModifier);
         }},
        {"Space",
         [this] { QTest::keyClick(Control<ui::TClickPanel>(*Window, "pnl4"), Qt::Key_Space); }},
        {"right mouse button",
         [this] {
             QTest::mouseClick(Control<ui::TClickPanel>(*Window, "pnl4"), Qt::RightButton, {},
                               QPoint(8, 20));
         }},
        {"the press action",
         [opener] {
             opener->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
         }},
    };
    // Another listener of the opener hears each press too, once, besides the window.
    int heard = 0;
    QObject::connect(Control<ui::TClickPanel>(*Window, "pnl4"), &ui::TClickPanel::clicked,
                     Window.get(), [&heard] { ++heard; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Debug->hide();
        Window->move(40 + 10 * static_cast<int>(&c - cases), 30);
        heard = 0;
        c.Press();
        EXPECT_TRUE(Debug->isVisible());
        EXPECT_EQ(heard, 1);
        const QRect outer = Window->frameGeometry();
        EXPECT_EQ(Debug->pos(), QPoint(outer.left() + outer.width(), outer.top()));
    }
    Debug->hide();
    heard = 0;
    QTest::keyClick(Control<ui::TClickPanel>(*Window, "pnl4"), Qt::Key_A);
    EXPECT_FALSE(Debug->isVisible());
    EXPECT_EQ(heard, 0);
}

// ---- The device grid ----

TEST_F(Accessibility, DeviceGridIsATableOfTheDevicesShownUnderRealColumnHeaders) {
    NewBus();
    AddStation(L"WZ-7");
    BusPtr->AddDevice(L"Acme", L"Mouse", L"M", 0x1111, 0x2222); // another vendor: hidden
    BusPtr->AddDevice(L"Korvant s.r.o.", L"Welkor RS programmer", L"P", 0x16D0, 0x0E58);
    Start();
    ASSERT_TRUE(Control<ui::TStringGrid>(*Window, "SG1")->isRowHidden(2));
    QAccessibleInterface* grid =
        QAccessible::queryAccessibleInterface(Control<ui::TStringGrid>(*Window, "SG1"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columnCount(), 4);
    EXPECT_EQ(table->rowCount(), 2); // the station and the programmer; no titles, no mouse
    EXPECT_EQ(grid->childCount(), 3 * 4);

    const char* titles[] = {"Vendor Name", "Product Name", "VID / PID", "USB device id"};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(table->columnDescription(c), titles[c]);
        QAccessibleInterface* header = grid->child(c);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->role(), QAccessible::ColumnHeader);
        EXPECT_EQ(header->text(QAccessible::Name), titles[c]);
        QAccessibleInterface* cell = table->cellAt(0, c);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->tableCellInterface()->columnHeaderCells(),
                  QList<QAccessibleInterface*>{header});
    }
    EXPECT_EQ(table->cellAt(0, 3)->text(QAccessible::Name), "WZ-7");
    EXPECT_EQ(table->cellAt(1, 1)->text(QAccessible::Name), "Welkor RS programmer");
    EXPECT_EQ(table->cellAt(2, 0), nullptr);
    for (int i = 0; i < grid->childCount(); ++i) {
        QAccessibleInterface* child = grid->child(i);
        EXPECT_NE(child->text(QAccessible::Name), "Mouse");
        EXPECT_FALSE(child->state().invisible) << i;
        EXPECT_EQ(grid->indexOfChild(child), i);
        if (i >= 4) {
            EXPECT_EQ(child->role(), QAccessible::Cell) << i;
        }
    }
    // The scan selected the station: its row is the selected one.
    EXPECT_EQ(table->selectedRows(), QList<int>{0});
    EXPECT_TRUE(table->cellAt(0, 0)->state().selected);
    // Choosing the other row through the table selects it as the keyboard would.
    EXPECT_TRUE(table->selectRow(1));
    EXPECT_EQ(Control<ui::TStringGrid>(*Window, "SG1")->currentRow(), 3);
    EXPECT_EQ(table->selectedRows(), QList<int>{1});

    Control<QComboBox>(*Window, "cbb7")->setCurrentIndex(1);
    Window->cbb7Change();
    EXPECT_EQ(grid->child(0)->text(QAccessible::Name), QString::fromUtf16(u"Výrobce"));
}

// ---- Mnemonics ----

// The captions a user sees together on each page: the buttons around the pages, the tabs, and
// the buttons of that page.
std::vector<std::pair<QString, QString>> CaptionsSeenWith(const ui::TWelkorZidavRS& W, int Page) {
    std::vector<std::pair<QString, QString>> captions;
    for (QPushButton* b : {Control<QPushButton>(W, "btnScan"), Control<QPushButton>(W, "btnInfo"),
                           Control<QPushButton>(W, "btn3"), Control<QPushButton>(W, "btnRead"),
                           Control<QPushButton>(W, "btnWrite")}) {
        captions.emplace_back(b->objectName(), b->text());
    }
    for (int t = 0; t < Control<QTabWidget>(W, "pgc1")->count(); ++t) {
        captions.emplace_back("tab " + QString::number(t),
                              Control<QTabWidget>(W, "pgc1")->tabText(t));
    }
    for (QPushButton* b :
         Control<QTabWidget>(W, "pgc1")->widget(Page)->findChildren<QPushButton*>()) {
        captions.emplace_back(b->objectName(), b->text());
    }
    return captions;
}

TEST_F(Accessibility, EveryButtonAndTabHasAMnemonicThatNoOtherCaptionInSightShares) {
    const int languages = Find<QComboBox>("cbb7")->count(); // every language of the list
    for (int lang = 0; lang < languages; ++lang) {
        Find<QComboBox>("cbb7")->setCurrentIndex(lang);
        Window->cbb7Change();
        for (int page = 0; page < Control<QTabWidget>(*Window, "pgc1")->count(); ++page) {
            std::map<QKeySequence, QString> taken;
            for (const auto& [name, caption] : CaptionsSeenWith(*Window, page)) {
                SCOPED_TRACE("language " + std::to_string(lang) + ", page " + std::to_string(page) +
                             ", " + name.toStdString());
                EXPECT_EQ(caption.count(QLatin1Char('&')), 1) << caption.toStdString();
                const QKeySequence key = QKeySequence::mnemonic(caption);
                ASSERT_FALSE(key.isEmpty()) << caption.toStdString();
                const auto [where, fresh] = taken.emplace(key, name);
                EXPECT_TRUE(fresh)
                    << key.toString().toStdString() << " also on " << where->second.toStdString();
            }
        }
    }
}

TEST_F(Accessibility, AltAndAMnemonicPressesItsButtonOrShowsItsTab) {
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    // A button's mnemonic presses it at once and clicks it when it comes up again (a short
    // timer): pressed is proof enough here.
    QTest::keyClick(Window.get(), Qt::Key_S, Qt::AltModifier); // "&S/N"
    EXPECT_TRUE(Control<QPushButton>(*Window, "btn3")->isDown());
    QTest::keyClick(Window.get(), Qt::Key_V, Qt::AltModifier); // "Actual &values"
    EXPECT_EQ(Control<QTabWidget>(*Window, "pgc1")->currentIndex(), kValuesPage);
    QTest::keyClick(Window.get(), Qt::Key_A, Qt::AltModifier); // "Sensor &A"
    EXPECT_EQ(Control<QTabWidget>(*Window, "pgc1")->currentIndex(), 1);
    // The same keys in Czech: Alt+H is "Aktuální &hodnoty".
    Control<QComboBox>(*Window, "cbb7")->setCurrentIndex(1);
    Window->cbb7Change();
    QTest::keyClick(Window.get(), Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(Control<QTabWidget>(*Window, "pgc1")->currentIndex(), kValuesPage);
}

// ---- Status colours in light and dark palettes ----

TEST_F(Accessibility, StatusColoursReadOnTheFaceOfLightAndDarkPalettes) {
    for (const QPalette& palette : {QApplication::style()->standardPalette(), DarkPalette()}) {
        QApplication::setPalette(palette);
        QCoreApplication::processEvents(); // palette changes reach the widgets as events
        const QColor face = palette.color(QPalette::Button);
        SCOPED_TRACE(face.name().toStdString());
        ClickRow(1); // the station: message 9 in green
        const QColor green = TextColor(Control<QLabel>(*Window, "lbl5"));
        EXPECT_EQ(green.toHsl().hslHue(), 120);
        EXPECT_GE(ui::ContrastRatio(green, face), ui::kMinContrast);
        EXPECT_GT(DrawnPixels(Control<QLabel>(*Window, "lbl5"), green), 20);

        ClickRow(2); // the maker's other device: message 10 in red
        const QColor red = TextColor(Control<QLabel>(*Window, "lbl5"));
        EXPECT_EQ(red.toHsl().hslHue(), 0);
        EXPECT_GE(ui::ContrastRatio(red, face), ui::kMinContrast);
        EXPECT_GT(DrawnPixels(Control<QLabel>(*Window, "lbl5"), red), 20);
    }
}

TEST_F(Accessibility, AStatusShownBeforeAPaletteChangeIsRedrawnReadable) {
    ASSERT_EQ(TextColor(Control<QLabel>(*Window, "lbl5")), StatusGreen());
    QApplication::setPalette(DarkPalette());
    QCoreApplication::processEvents(); // palette changes reach the widgets as events
    const QColor green = TextColor(Control<QLabel>(*Window, "lbl5"));
    EXPECT_GE(ui::ContrastRatio(green, DarkPalette().color(QPalette::Button)), ui::kMinContrast);
    EXPECT_EQ(green.toHsl().hslHue(), 120);
}

// A value cell as the grid must draw it with these colours; the icon corner is left out.
QImage ExpectedCell(const QFont& Font, const ui::TGridColours& Colours, const QString& Text,
                    const QColor& TextColour, const QString& Unit) {
    QImage img(144, 30, QImage::Format_RGB32);
    img.fill(Colours.Background);
    QPainter p(&img);
    p.setFont(Font);
    const int ascent = p.fontMetrics().ascent();
    p.setPen(TextColour);
    p.drawText(QPoint(30, 9 + ascent), Text);
    p.setPen(Colours.Text);
    p.drawText(QPoint(80, 9 + ascent), Unit);
    return img;
}

TEST_F(Accessibility, ValuesGridFollowsADarkPalette) {
    QApplication::setPalette(DarkPalette());
    QCoreApplication::processEvents(); // palette changes reach the widgets as events
    ShowValuesAndPoll();
    const ui::TGridColours colours =
        ui::ValuesGridColours(Control<ui::TDrawGrid>(*Window, "DG1")->palette());
    EXPECT_EQ(colours.Background, DarkPalette().color(QPalette::Base));
    const QImage grid = Control<ui::TDrawGrid>(*Window, "DG1")
                            ->grab(QRect(0, 0, 4 * 144, 3 * 30))
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    const QString celsius = QString::fromUtf8("°C");
    struct Case {
        int Col;
        QString Text;
        QColor Colour;
        QString Unit;
    };
    const Case cases[] = {
        {1, "     20.21", colours.Text, celsius}, // a good value
        {2, "      45.1", colours.Alert, "%"},    // flagged by the station
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Col);
        const QImage expected = ExpectedCell(Control<ui::TDrawGrid>(*Window, "DG1")->font(),
                                             colours, c.Text, c.Colour, c.Unit);
        EXPECT_EQ(grid.copy(c.Col * 144 + 28, 0, 144 - 28, 30), expected.copy(28, 0, 144 - 28, 30));
    }
}

} // namespace
