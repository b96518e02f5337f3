// The debug window keeps only the lines its list shows, copies the current line, and empties
// itself when closed without being destroyed.
#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <gtest/gtest.h>

#include "support/uDebug.h"

namespace {

QStringList Lines(const TfDebug& Window) {
    QStringList lines;
    for (int i = 0; i < Window.lst1->count(); ++i) {
        lines << Window.lst1->item(i)->text();
    }
    return lines;
}

void AddNumbered(TfDebug& Window, int From, int To) {
    for (int i = From; i <= To; ++i) {
        Window.Add(QString("line %1").arg(i));
    }
}

} // namespace

TEST(DebugWindow, KeepsTheNewestLinesThatFitAtDesignSize) {
    TfDebug window;
    EXPECT_EQ(window.MaxLi, 31); // 420 / 13 - 1
    AddNumbered(window, 1, 40);
    const QStringList lines = Lines(window);
    ASSERT_EQ(lines.size(), 31);
    EXPECT_EQ(lines.front(), "line 10");
    EXPECT_EQ(lines.back(), "line 40");
}

TEST(DebugWindow, ResizingMovesTheCapButDeletedLinesStayDeleted) {
    TfDebug window;
    window.show();
    AddNumbered(window, 1, 40);

    window.resize(356, 13 * 50);
    QApplication::processEvents();
    EXPECT_EQ(window.MaxLi, 49);
    EXPECT_EQ(window.lst1->count(), 31); // nothing comes back
    AddNumbered(window, 41, 45);
    EXPECT_EQ(window.lst1->count(), 36);

    window.resize(356, 13 * 11);
    QApplication::processEvents();
    EXPECT_EQ(window.MaxLi, 10);
    EXPECT_EQ(window.lst1->count(), 36); // the smaller cap applies at the next line
    window.Add("last");
    const QStringList lines = Lines(window);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.back(), "last");
    EXPECT_EQ(lines.front(), "line 37");
}

TEST(DebugWindow, ResizeWhileHiddenTakesEffectAtTheNextLine) {
    TfDebug window;
    window.resize(356, 13 * 6);
    AddNumbered(window, 1, 9);
    EXPECT_EQ(window.MaxLi, 5);
    EXPECT_EQ(Lines(window), QStringList({"line 5", "line 6", "line 7", "line 8", "line 9"}));
}

TEST(DebugWindow, ListShorterThanOneLineKeepsNothingAndStillEnds) {
    TfDebug window;
    window.resize(356, 5);
    window.Add("a");
    window.Add("b");
    EXPECT_LT(window.MaxLi, 0);
    EXPECT_EQ(window.lst1->count(), 0);
}

TEST(DebugWindow, CloseEmptiesAndHidesButKeepsTheWindow) {
    TfDebug window;
    window.show();
    AddNumbered(window, 1, 5);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.lst1->count(), 0);
    window.Add("after close");
    window.show();
    EXPECT_EQ(Lines(window), QStringList({"after close"}));
}

TEST(DebugWindow, CopyTakesOnlyTheCurrentLine) {
    TfDebug window;
    AddNumbered(window, 1, 3);
    QApplication::clipboard()->setText("before");
    // Three lines selected, the third clicked last: it is the current item.
    window.lst1->item(0)->setSelected(true);
    window.lst1->item(1)->setSelected(true);
    window.lst1->setCurrentRow(2, QItemSelectionModel::Select);
    window.Copy1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "line 3");
}

TEST(DebugWindow, CopyWithAnEmptyListLeavesTheClipboardAlone) {
    TfDebug window;
    QApplication::clipboard()->setText("unchanged");
    window.Copy1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "unchanged");
}
