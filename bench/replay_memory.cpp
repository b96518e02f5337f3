// SPDX-License-Identifier: MIT
// Memory of --replay: makes a small trace and a big one (MIB MiB, default 100) of a long session
// of the simulated station (identity, the four blocks, then polls of the three channels every
// 5 s, as the tool's "values --watch" records them), then runs the tool and the window program
// on each, one run after another (--sim-faults: the simulated station's faults while the session
// is recorded, "split:1" for replies in reports of one byte, each a line of its own), and prints
// the peak RSS of every run and what the big trace adds over the small one, against the big trace's
// own size.
//
//   replay_memory [--mib MIB] [--runs N] [--sim-faults LIST] [--dir DIR] [--ctl PROGRAM]
//                 [--window PROGRAM]
//
// The tool runs "welkor-zidav-ctl --replay TRACE info". The window program runs offscreen with
// --replay TRACE --quick and a --trace-file of its own; it is ended (SIGTERM) once that file
// shows the start-up's three exchanges (info, the first block, the serial number). The peak RSS
// is the kernel's count for the ended process (ru_maxrss). The traces stay in DIR (default: a
// new folder in the temporary folder, removed at the end). --ctl and --window run other builds of
// the two programs (by default those of this build tree). Linux only.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "link/Clock.h"
#include "link/LinkSession.h"
#include "link/TraceFile.h"
#include "link/uWelkorCommands.h"
#include "sim/SimStation.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A session recorded from the simulated station: the identity and the blocks, then Polls polls.
struct TRecorded {
    wlink::TTraceIdentity Identity;
    std::vector<wlink::TTraceEntry> Start; // info, serial number, the four blocks
    std::vector<wlink::TTraceEntry> Polls; // the polls, one after another
    std::chrono::milliseconds PollsLast{}; // from the first poll to the one after the last
};

TRecorded Record(int Polls, const std::string& Faults) {
    wlink::TManualClock clock;
    wlink::SetProgramClock(&clock);
    TRecorded recorded;
    {
        sim::TSimBus bus(clock);
        sim::TSimStation& station = bus.AddStation(L"WZ-0001");
        std::string error;
        if (const auto faults = sim::ParseFaults(Faults, error)) {
            station.SetFaults(*faults);
        } else {
            std::fprintf(stderr, "replay_memory: --sim-faults: %s\n", error.c_str());
            std::exit(2);
        }
        const auto link = std::make_shared<wlink::TLinkSession>();
        std::vector<wlink::TTraceEntry>* into = &recorded.Start;
        wlink::TTraceRecorder recorder(link, [&](const std::string& Line) {
            into->push_back({clock.Now(), Line});
        });
        recorder.OnIdentity = [&](const wlink::TTraceIdentity& Id) { recorded.Identity = Id; };
        wlink::TExchangeHooks hooks;
        hooks.Trace = [&recorder](const std::string& Line) { recorder.Line(Line); };
        hooks.EndOnWholeReply = true; // as the tool talks
        link->SetHooks(hooks);
        const wlink::TDevicePtr device = link->MakeDevice(&station);
        std::string data;
        wlink::WelkorReadInfo(device, data);
        wlink::WelkorReadSN(device, data);
        for (int id = 0; id <= 3; ++id) {
            wlink::WelkorReadBulkSet(id, device, data);
        }
        into = &recorded.Polls;
        const auto first = clock.Now();
        for (int poll = 0; poll < Polls; ++poll) {
            const auto due = first + poll * 5s;
            if (due > clock.Now()) {
                clock.Advance(
                    std::chrono::duration_cast<std::chrono::milliseconds>(due - clock.Now()));
            }
            for (int channel = 1; channel <= 3; ++channel) {
                wlink::WelkorReadMeasure(device, channel, data);
            }
        }
        recorded.PollsLast = Polls * std::chrono::milliseconds(5s);
    }
    wlink::SetProgramClock(nullptr);
    return recorded;
}

// Writes the start and then the polls, again and again, each round later by the polls' time,
// until the file holds at least Bytes bytes (the start and one round at the least).
std::size_t WriteTrace(const fs::path& Path, const TRecorded& Recorded, std::size_t Bytes) {
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    std::string text = wlink::TraceHeader("welkor-zidav-ctl 21.3.3.2", &Recorded.Identity);
    for (const auto& entry : Recorded.Start) {
        text += wlink::TraceFileLine(entry);
    }
    std::size_t size = 0;
    for (int round = 0; round == 0 || size + text.size() < Bytes; ++round) {
        for (const auto& entry : Recorded.Polls) {
            text += wlink::TraceFileLine({entry.Time + round * Recorded.PollsLast, entry.Text});
        }
        if (text.size() > (1u << 20) || size + text.size() >= Bytes) {
            out << text;
            size += text.size();
            text.clear();
        }
    }
    out << text;
    size += text.size();
    return size;
}

// Runs Args with the environment's QT_QPA_PLATFORM=offscreen; the peak RSS in MiB of the run, or
// -1. With Until, the program is ended once Until() is true (asked every 20 ms).
double PeakRss(const std::vector<std::string>& Args, const std::function<bool()>& Until = {}) {
    std::fflush(stdout); // or the child would print what is buffered
    const pid_t pid = ::fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (std::freopen("/dev/null", "w", stdout) == nullptr ||
            std::freopen("/dev/null", "w", stderr) == nullptr) {
            std::_Exit(127);
        }
        std::vector<char*> argv;
        for (const std::string& arg : Args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (Until) {
        const auto end = std::chrono::steady_clock::now() + 120s;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (Until() || std::chrono::steady_clock::now() > end) {
                std::this_thread::sleep_for(200ms); // the rest of the start-up's drawing
                ::kill(pid, SIGTERM);
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
    }
    if (::wait4(pid, &status, 0, &usage) != pid) {
        return -1; // already reaped above: the program ended by itself
    }
    const bool ended = Until ? WIFSIGNALED(status) || WIFEXITED(status)
                             : WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return ended ? static_cast<double>(usage.ru_maxrss) / 1024.0 : -1;
}

// The number of lines in Path that hold Text.
int LinesWith(const fs::path& Path, const std::string& Text) {
    std::ifstream in(Path);
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        count += line.find(Text) != std::string::npos ? 1 : 0;
    }
    return count;
}

double Median(std::vector<double> V) {
    std::sort(V.begin(), V.end());
    return V.empty() ? -1 : V[V.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    double mib = 100;
    int runs = 3;
    std::string dirArg;
    std::string faults;
    std::string ctl = WELKOR_CTL_EXE;
    std::string window = WELKOR_RS_EXE;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--mib") == 0) {
            mib = std::atof(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--dir") == 0) {
            dirArg = argv[i + 1];
        } else if (std::strcmp(argv[i], "--sim-faults") == 0) {
            faults = argv[i + 1];
        } else if (std::strcmp(argv[i], "--ctl") == 0) {
            ctl = argv[i + 1];
        } else if (std::strcmp(argv[i], "--window") == 0) {
            window = argv[i + 1];
        }
    }
    const fs::path dir = dirArg.empty() ? fs::temp_directory_path() /
                                              ("welkor-replay-memory-" + std::to_string(::getpid()))
                                        : fs::path(dirArg);
    fs::create_directories(dir);

    const TRecorded recorded = Record(50, faults);
    const fs::path small = dir / "small.trace";
    const fs::path big = dir / "big.trace";
    const std::size_t smallSize = WriteTrace(small, recorded, 0);
    const std::size_t bigSize =
        WriteTrace(big, recorded, static_cast<std::size_t>(mib * 1024 * 1024));
    const double traceMib = static_cast<double>(bigSize) / 1048576.0;
    std::printf("traces: small %.1f KiB, big %.1f MiB (%zu bytes)\n",
                static_cast<double>(smallSize) / 1024.0, traceMib, bigSize);

    const fs::path windowTrace = dir / "window.trace";
    const auto tool = [&](const fs::path& Trace) {
        return PeakRss({ctl, "--replay", Trace.string(), "info"});
    };
    const auto shown = [&](const fs::path& Trace) {
        fs::remove(windowTrace);
        return PeakRss(
            {window, "--replay", Trace.string(), "--quick", "--trace-file", windowTrace.string()},
            [&] { return LinesWith(windowTrace, " Rx:") >= 3; });
    };
    std::vector<double> figures[4];
    for (int run = 0; run < runs; ++run) {
        figures[0].push_back(tool(small));
        figures[1].push_back(tool(big));
        figures[2].push_back(shown(small));
        figures[3].push_back(shown(big));
    }
    const char* names[2] = {"tool (welkor-zidav-ctl --replay T info)",
                            "window (welkor-zidav-rs --replay T, offscreen)"};
    std::printf("peak RSS, medians of %d runs:\n", runs);
    int failed = 0;
    for (int p = 0; p < 2; ++p) {
        const double a = Median(figures[2 * p]);
        const double b = Median(figures[2 * p + 1]);
        failed += a < 0 || b < 0 ? 1 : 0;
        std::printf("  %-48s small %.1f MiB, big %.1f MiB: +%.1f MiB for a %.1f MiB trace "
                    "(%.0f %% of its size)\n",
                    names[p], a, b, b - a, traceMib, 100.0 * (b - a) / traceMib);
    }
    if (dirArg.empty()) {
        fs::remove_all(dir);
    }
    return failed == 0 ? 0 : 1;
}
