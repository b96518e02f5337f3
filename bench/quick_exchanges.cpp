// SPDX-License-Identifier: MIT
// Quick exchanges in the window, on the built-in simulated station as --simulate runs it, in real
// time (the system clock): each run starts a window with the session's quick flag on (or off with
// --fixed-wait) and measures
//   start-up: from the window being mapped until it shows the info text, the serial number and
//             the first settings block (the start-up sequence after show());
//   tab read: the read of a settings page when its tab is chosen, for each of the four pages;
//   poll:     a poll of the three channels on the values page: the whole timer tick that ran it
//             (with the fixed waits also the 100 ms pause before each channel's request, which
//             quick exchanges leave out), and its three exchanges alone (each from its request to
//             its reply, as the trace stamps them).
// Prints the median and the worst of RUNS runs (default 5) in milliseconds.
//
//   QT_QPA_PLATFORM=offscreen quick_exchanges [--runs N] [--fixed-wait]

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "sim/SimStation.h"
#include "station/StationSession.h"
#include "ui/uMainWelkorZidavRS.h"

namespace {

using TSteady = std::chrono::steady_clock;

double Ms(TSteady::duration D) {
    return std::chrono::duration<double, std::milli>(D).count();
}

struct TFigures {
    std::vector<double> Startup;
    std::vector<double> TabRead;
    std::vector<double> Poll;
    std::vector<double> PollExchanges;
};

// Notes when a timer's tick begins: its timer event comes before its timeout signal.
class TTickStart : public QObject {
public:
    TSteady::time_point At{};

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Timer) {
            At = TSteady::now();
        }
        return QObject::eventFilter(Watched, Event);
    }
};

// Runs the event loop until Done() or Limit has passed; false on the limit.
template <typename F> bool RunUntil(F Done, std::chrono::milliseconds Limit) {
    const TSteady::time_point end = TSteady::now() + Limit;
    while (!Done()) {
        if (TSteady::now() > end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

template <typename T> T* Find(const QWidget& Window, const char* Name) {
    T* found = Window.findChild<T*>(QString::fromLatin1(Name));
    if (found == nullptr) {
        std::fprintf(stderr, "quick_exchanges: no control %s\n", Name);
        std::exit(1);
    }
    return found;
}

// One window from start to its first poll; false when something did not show.
bool RunOnce(bool Quick, TFigures& Figures) {
    ui::TWelkorZidavRS window([] { return sim::TSimBus::MakeDemo(wlink::ProgramClock(), {}); });
    window.Session().SetQuick(Quick);
    // The trace, stamped: the poll's first request is found in it.
    std::vector<std::pair<TSteady::time_point, std::string>> lines;
    window.Session().SetTraceSink(
        [&lines](const std::string& Line) { lines.emplace_back(TSteady::now(), Line); });

    window.show();
    if (!RunUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); },
                  std::chrono::seconds(5))) {
        std::fprintf(stderr, "quick_exchanges: the window was not mapped\n");
        return false;
    }
    const TSteady::time_point mapped = TSteady::now();
    window.Init();
    const auto* info = Find<QLabel>(window, "lbl2");
    const auto* serial = Find<QLabel>(window, "lbl15");
    const auto* address = Find<QLineEdit>(window, "edt1");
    const bool shown = info->text() != QLatin1String("---") &&
                       serial->text() != QLatin1String("---") && !address->text().isEmpty();
    const TSteady::time_point ready = TSteady::now();
    if (!shown) {
        std::fprintf(stderr, "quick_exchanges: the start-up did not show info, S/N and block\n");
        return false;
    }
    Figures.Startup.push_back(Ms(ready - mapped));

    auto* tabs = Find<QTabWidget>(window, "pgc1");
    for (const int page : {1, 2, 3, 0}) {
        const TSteady::time_point start = TSteady::now();
        tabs->setCurrentIndex(page); // the page's block is read in the change's handler
        Figures.TabRead.push_back(Ms(TSteady::now() - start));
    }

    // The values page: the next tick of the 300 ms timer polls the three channels.
    auto* timer = Find<QTimer>(window, "tmr1");
    TTickStart tickStart;
    timer->installEventFilter(&tickStart);
    TSteady::time_point tickBegan{};
    TSteady::time_point tickEnd{};
    int polled = 0;
    const std::size_t before = lines.size();
    const auto polls = [&] {
        int n = 0;
        for (std::size_t i = before; i < lines.size(); ++i) {
            n += lines[i].second.rfind("Rx:", 0) == 0 ? 1 : 0;
        }
        return n;
    };
    // Connected after the window's own handler: runs when the tick's poll is over.
    const QMetaObject::Connection after = QObject::connect(timer, &QTimer::timeout, [&] {
        if (polled == 0 && polls() > 0) {
            polled = polls();
            tickEnd = TSteady::now();
            tickBegan = tickStart.At;
        }
    });
    tabs->setCurrentIndex(4);
    const bool done = RunUntil([&] { return polled > 0; }, std::chrono::seconds(5));
    QObject::disconnect(after);
    timer->removeEventFilter(&tickStart);
    if (!done || polled != 3) {
        std::fprintf(stderr, "quick_exchanges: no poll of three channels (%d replies)\n", polled);
        return false;
    }
    TSteady::duration exchanges{};
    TSteady::time_point sent{};
    for (std::size_t i = before; i < lines.size(); ++i) {
        if (lines[i].second.rfind("Tx:", 0) == 0) {
            sent = lines[i].first;
        } else if (lines[i].second.rfind("Rx:", 0) == 0) {
            exchanges += lines[i].first - sent;
        }
    }
    Figures.Poll.push_back(Ms(tickEnd - tickBegan));
    Figures.PollExchanges.push_back(Ms(exchanges));
    return true;
}

void Print(const char* What, std::vector<double> Ms, double Target) {
    std::sort(Ms.begin(), Ms.end());
    const double median = Ms[Ms.size() / 2];
    std::printf("%-15s median %7.1f ms  worst %7.1f ms", What, median, Ms.back());
    if (Target > 0) {
        std::printf("  (target < %.0f ms: %s)", Target, median < Target ? "met" : "missed");
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    int runs = 5;
    bool quick = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--fixed-wait") == 0) {
            quick = false;
        }
    }
    wlink::SetProgramClock(nullptr); // the system clock: real pauses
    TFigures figures;
    for (int i = 0; i < runs; ++i) {
        if (!RunOnce(quick, figures)) {
            return 1;
        }
    }
    std::printf("quick exchanges %s, %d runs, simulated station (--simulate)\n",
                quick ? "on" : "off (fixed 600 ms)", runs);
    Print("start-up", figures.Startup, 300);
    Print("tab read", figures.TabRead, 60);
    Print("poll", figures.Poll, 150);
    Print("poll exchanges", figures.PollExchanges, 0);
    return 0;
}
