// SPDX-License-Identifier: MIT
// The debug window keeps the session's trace up to its cap, follows the newest line, copies one
// line or the whole trace, and saves the trace as a file with a time stamp per line.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFile>
#include <chrono>
#include <gtest/gtest.h>

#include "support/TraceList.h"
#include "support/uDebug.h"
#include "tests/common/NonRegularFiles.h"
#include "ui/Translations.h"

namespace {

QStringList Lines(const support::TfDebug& Window) {
    QStringList lines;
    for (int i = 0; i < Window.lst1->count(); ++i) {
        lines << Window.lst1->Text(i);
    }
    return lines;
}

void AddNumbered(support::TfDebug& Window, int From, int To) {
    for (int i = From; i <= To; ++i) {
        Window.Add(QString("line %1").arg(i));
    }
}

} // namespace

TEST(DebugWindow, KeepsTheWholeSessionUpToItsCap) {
    support::TfDebug window;
    AddNumbered(window, 1, support::TfDebug::kMaxLines);
    EXPECT_EQ(window.lst1->count(), 100'000);
    AddNumbered(window, support::TfDebug::kMaxLines + 1, support::TfDebug::kMaxLines + 3);
    ASSERT_EQ(window.lst1->count(), 100'000);
    EXPECT_EQ(window.lst1->Text(0), "line 4");
    EXPECT_EQ(window.lst1->Text(99'999), "line 100003");
}

// Long lines reach the cap on the text first: the oldest lines go until the rest fits, so a day
// of polls does not grow the program's memory without end.
TEST(DebugWindow, KeepsNoMoreTextThanItsCap) {
    support::TfDebug window;
    const QString pad(1000, QLatin1Char('x'));
    const int lines = static_cast<int>(support::TfDebug::kMaxTextBytes / 1000) + 50;
    for (int i = 1; i <= lines; ++i) {
        window.Add(QString::number(i).rightJustified(8, QLatin1Char('0')) + pad);
    }
    const support::TTraceLines& kept = window.lst1->Lines();
    EXPECT_LE(kept.TextBytes(), support::TfDebug::kMaxTextBytes);
    EXPECT_GT(kept.TextBytes(),
              support::TfDebug::kMaxTextBytes - 1008); // no more dropped than needed
    EXPECT_EQ(kept.Text(kept.Count() - 1).left(8), QString::number(lines).rightJustified(8, '0'));
    EXPECT_EQ(kept.Text(0).left(8),
              QString::number(lines - kept.Count() + 1).rightJustified(8, QLatin1Char('0')));
    // A single line longer than the cap is still shown.
    window.Add(QString(static_cast<int>(support::TfDebug::kMaxTextBytes) + 10, QLatin1Char('y')));
    EXPECT_EQ(window.lst1->count(), 1);
}

TEST(DebugWindow, ResizingAndClosingKeepEveryLine) {
    support::TfDebug window;
    window.show();
    AddNumbered(window, 1, 40);
    window.resize(356, 13 * 5);
    QApplication::processEvents();
    window.resize(356, 5); // shorter than one line
    QApplication::processEvents();
    window.close();
    EXPECT_FALSE(window.isVisible());
    window.Add("after close");
    window.show();
    const QStringList lines = Lines(window);
    ASSERT_EQ(lines.size(), 41);
    EXPECT_EQ(lines.front(), "line 1");
    EXPECT_EQ(lines.back(), "after close");
}

TEST(DebugWindow, TheNewestLineStaysInViewUnlessTheUserScrolledBack) {
    support::TfDebug window;
    AddNumbered(window, 1, 200); // while hidden
    window.show();
    QApplication::processEvents();
    const auto shown = [&window](int Row) {
        const QRect rect = window.lst1->RowRect(Row);
        return window.lst1->viewport()->rect().contains(rect);
    };
    EXPECT_TRUE(shown(199));
    window.Add("newest");
    QApplication::processEvents();
    EXPECT_TRUE(shown(200));
    EXPECT_FALSE(shown(0));

    window.lst1->scrollToTop(); // the user reads back
    QApplication::processEvents();
    window.Add("one more");
    QApplication::processEvents();
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(201));
}

TEST(DebugWindow, CopyTakesOnlyTheCurrentLine) {
    support::TfDebug window;
    AddNumbered(window, 1, 3);
    QApplication::clipboard()->setText("before");
    // Three lines selected, the third clicked last: it is the current item.
    window.lst1->SetCurrentRow(0, QItemSelectionModel::Select);
    window.lst1->SetCurrentRow(1, QItemSelectionModel::Select);
    window.lst1->SetCurrentRow(2, QItemSelectionModel::Select);
    window.Copy1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "line 3");
}

TEST(DebugWindow, CopyWithAnEmptyListLeavesTheClipboardAlone) {
    support::TfDebug window;
    QApplication::clipboard()->setText("unchanged");
    window.Copy1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "unchanged");
}

TEST(DebugWindow, CopyAllAndSaveGiveTheTraceFileWithTimeStamps) {
    using namespace std::chrono_literals;
    wlink::TManualClock clock;
    wlink::SetProgramClock(&clock);
    support::TfDebug window;
    window.Add("Tx:2A 61 00 05 FE 00 F3 7E 0D ");
    clock.Advance(600ms);
    window.Add("Rx:");
    wlink::TTraceIdentity id;
    id.Vendor = L"Korvant s.r.o.";
    id.Product = L"Welkor Zidav RS";
    id.Vid = 0x16D0;
    id.Pid = 0x0E57;
    id.InputReportBytes = 65;
    id.OutputReportBytes = 65;
    id.Path = "/dev/hidraw3";
    window.Identity = id;
    wlink::SetProgramClock(nullptr);

    const std::string version = wlink::TraceProgram("welkor-zidav-rs");
    const QString expected =
        QString::fromStdString("# Welkor Zidav RS trace 1\n"
                               "# program: " +
                               version +
                               "\n"
                               "# vendor: Korvant s.r.o.\n"
                               "# product: Welkor Zidav RS\n"
                               "# serial: \n"
                               "# vid: 16D0\n"
                               "# pid: 0E57\n"
                               "# input report bytes: 65\n"
                               "# output report bytes: 65\n"
                               "# path: /dev/hidraw3\n"
                               "2026-01-01T00:00:00.000Z Tx:2A 61 00 05 FE 00 F3 7E 0D \n"
                               "2026-01-01T00:00:00.600Z Rx:\n");
    QApplication::clipboard()->setText("before");
    window.CopyAll1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), expected);

    const QString path = QString::fromStdString(testing::TempDir()) + "debug-window-save.trace";
    QString error;
    ASSERT_TRUE(window.SaveTrace(path, error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), expected);
    file.remove();

    EXPECT_FALSE(window.SaveTrace("/nonexistent/folder/x.trace", error));
    EXPECT_TRUE(error.startsWith("/nonexistent/folder/x.trace: ")) << error.toStdString();

    // A named pipe nobody reads, or a device: refused at once, not waited on.
    const TNamedPipe pipe(testing::TempDir() + "debug-window-save.fifo");
    ASSERT_TRUE(pipe.Made);
    for (const QString& name :
         {QString::fromStdString(pipe.Name), QString::fromLatin1(kFullDevice)}) {
        EXPECT_FALSE(window.SaveTrace(name, error));
        EXPECT_EQ(error, name + ": not a regular file");
    }
}

// The menu follows the language installed on the application, as the window's language list
// installs it: the window retranslates at QEvent::LanguageChange.
TEST(DebugWindow, MenuFollowsTheLanguageInForce) {
    support::TfDebug window;
    ui::TTranslations languages;
    const struct {
        int Lang;
        QStringList Texts;
    } cases[] = {
        {1,
         {u"Kop\u00edrovat"_qs, u"Kop\u00edrovat v\u0161e"_qs, u"Ulo\u017eit z\u00e1znam\u2026"_qs,
          u"\u0158\u00e1dky z\u00e1znamu"_qs}},
        {0, {"Copy", "Copy all", u"Save trace\u2026"_qs, "Trace lines"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(languages.Use(c.Lang));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        EXPECT_EQ(QStringList({window.Copy1->text(), window.CopyAll1->text(),
                               window.SaveTrace1->text(), window.lst1->accessibleName()}),
                  c.Texts);
    }
}
