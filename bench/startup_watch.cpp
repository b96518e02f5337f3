// SPDX-License-Identifier: MIT
// Start-up watcher: runs one program under the current X server and reports, as one line of
// key=value pairs,
//   map_ms    time from the start of the program to the first top-level window being mapped
//   rss_kib   the program's peak resident set (VmHWM) RSS_AT seconds after the start
//   cpu_pct   the CPU the program used from RSS_AT to RSS_AT + CPU_FOR seconds, in % of one core
// It sees the mapping from outside, as the window manager would (a MapNotify on the root window),
// so every program is timed the same way without any help from it.
//
//   startup_watch RSS_AT CPU_FOR PROGRAM [ARGS...]

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

long PeakRssKib(pid_t Pid) {
    std::ifstream status("/proc/" + std::to_string(Pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

// CPU time of all threads of the process, in nanoseconds (the scheduler's own account, finer
// than the clock ticks of /proc/PID/stat).
long long CpuNs(pid_t Pid) {
    long long total = 0;
    const std::filesystem::path tasks = "/proc/" + std::to_string(Pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        long long ns = 0;
        if (schedstat >> ns) {
            total += ns;
        }
    }
    return total;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RSS_AT CPU_FOR PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const double rssAt = std::atof(argv[1]);
    const double cpuFor = std::atof(argv[2]);

    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x) != 0) {
        std::fprintf(stderr, "startup_watch: no X server\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[3], argv + 3);
        std::perror("startup_watch: exec");
        _exit(127);
    }

    // The first top-level window that is mapped and not override-redirect (no tooltip or menu).
    double mapMs = -1;
    pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
    while (mapMs < 0) {
        const double waited = std::chrono::duration<double>(Clock::now() - start).count();
        if (waited > 30 || waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "startup_watch: no window mapped\n");
            kill(pid, SIGKILL);
            return 1;
        }
        poll(&fd, 1, 50);
        while (xcb_generic_event_t* e = xcb_poll_for_event(x)) {
            if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY && mapMs < 0) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
                if (map->override_redirect == 0) {
                    mapMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                }
            }
            std::free(e);
        }
    }

    std::this_thread::sleep_until(start + std::chrono::duration<double>(rssAt));
    const long rss = PeakRssKib(pid);
    double cpuPct = -1;
    if (cpuFor > 0) {
        const long long before = CpuNs(pid);
        const auto from = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(cpuFor));
        const long long after = CpuNs(pid);
        const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
        cpuPct = 100.0 * static_cast<double>(after - before) / 1e9 / seconds;
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    xcb_disconnect(x);
    std::printf("map_ms=%.1f rss_kib=%ld cpu_pct=%.2f\n", mapMs, rss, cpuPct);
    return 0;
}
