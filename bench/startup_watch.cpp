// Start-up figures: starts each program on the X display in $DISPLAY, takes
// the time until the server reports the map of its first top-level window
// (a MapNotify on the root window, no polling), then reads its RSS and PSS
// after it has idled. The programs take turns, so drift in the machine's
// load touches both alike.
//
//   bench_startup RUNS IDLE_MS PROGRAM REFERENCE
#include "bench_stats.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// A program that has not shown a window by then is reported as failed.
constexpr std::chrono::seconds MAP_LIMIT(60);

struct Sample {
    double map_ms = 0;
    double rss_kib = 0;
    double pss_kib = 0;
};

// The "Rss:" and "Pss:" lines of /proc/PID/smaps_rollup, in KiB.
bool read_memory(pid_t pid, Sample &sample)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    bool rss = false, pss = false;
    for (std::string line; std::getline(rollup, line);) {
        std::istringstream fields(line);
        std::string key;
        double kib = 0;
        if (!(fields >> key >> kib))
            continue;
        if (key == "Rss:") {
            sample.rss_kib = kib;
            rss = true;
        } else if (key == "Pss:") {
            sample.pss_kib = kib;
            pss = true;
        }
    }
    return rss && pss;
}

pid_t spawn_quiet(const std::string &program)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv{const_cast<char *>(program.c_str()), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// Waits for the first MapNotify of a child of root; false at the limit or
// when the program ended first.
bool wait_for_map(xcb_connection_t *conn, pid_t pid, Clock::time_point deadline)
{
    pollfd watch{xcb_get_file_descriptor(conn), POLLIN, 0};
    while (Clock::now() < deadline) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(conn)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            std::free(event);
            if (mapped)
                return true;
        }
        if (xcb_connection_has_error(conn) || waitpid(pid, nullptr, WNOHANG) == pid)
            return false;
        poll(&watch, 1, 100);
    }
    return false;
}

std::optional<Sample> run_once(const std::string &program, std::chrono::milliseconds idle)
{
    int screen_number = 0;
    xcb_connection_t *conn = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(conn)) {
        std::fprintf(stderr, "bench_startup: cannot reach the X display\n");
        xcb_disconnect(conn);
        return std::nullopt;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screen_number; ++i)
        xcb_screen_next(&screens);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The checked request is a round trip: the mask is in force before the
    // clock starts.
    if (xcb_generic_error_t *error = xcb_request_check(
            conn, xcb_change_window_attributes_checked(conn, screens.data->root, XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);
        xcb_disconnect(conn);
        return std::nullopt;
    }

    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn_quiet(program);
    if (pid < 0) {
        std::fprintf(stderr, "bench_startup: cannot start %s\n", program.c_str());
        xcb_disconnect(conn);
        return std::nullopt;
    }
    std::optional<Sample> sample;
    if (wait_for_map(conn, pid, start + MAP_LIMIT)) {
        Sample s;
        s.map_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::this_thread::sleep_for(idle);
        if (read_memory(pid, s))
            sample = s;
        else
            std::fprintf(stderr, "bench_startup: cannot read the memory of %s\n", program.c_str());
    } else {
        std::fprintf(stderr, "bench_startup: %s showed no window\n", program.c_str());
    }
    stop(pid);
    xcb_disconnect(conn);
    return sample;
}

std::string base_name(const std::string &path)
{
    return path.substr(path.find_last_of('/') + 1);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_startup RUNS IDLE_MS PROGRAM REFERENCE\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::chrono::milliseconds idle(std::atoi(argv[2]));
    const std::string programs[2] = {argv[3], argv[4]};

    std::vector<Sample> samples[2];
    for (int run = 0; run < runs; ++run) {
        // Alternate which one goes first as well.
        for (int k = 0; k < 2; ++k) {
            const int which = (run + k) % 2;
            const std::optional<Sample> s = run_once(programs[which], idle);
            if (!s)
                return 1;
            samples[which].push_back(*s);
            std::fprintf(stderr, "start-up run %d %-22s map %8.1f ms  RSS %8.0f KiB  PSS %8.0f KiB\n", run + 1,
                         base_name(programs[which]).c_str(), s->map_ms, s->rss_kib, s->pss_kib);
        }
    }

    const auto field = [&](int which, double Sample::*member) {
        std::vector<double> values;
        for (const Sample &s : samples[which])
            values.push_back(s.*member);
        return bench::median(values);
    };
    const double map[2] = {field(0, &Sample::map_ms), field(1, &Sample::map_ms)};
    const double rss[2] = {field(0, &Sample::rss_kib) / 1024, field(1, &Sample::rss_kib) / 1024};
    const double pss[2] = {field(0, &Sample::pss_kib) / 1024, field(1, &Sample::pss_kib) / 1024};
    const std::string runs_text = "median of " + std::to_string(runs);

    bench::print_row("Start-up to window map (" + runs_text + ")", bench::ms(map[0]), bench::ms(map[1]),
                     bench::ratio(map[0] / map[1]), "<= 1.20x", map[0] <= 1.20 * map[1]);
    bench::print_row("RSS after " + bench::fixed(idle.count() / 1000.0, 0) + " s idle (" + runs_text + ")",
                     bench::mib(rss[0]), bench::mib(rss[1]), bench::mib_change(rss[0] - rss[1]), "<= +3.5 MiB",
                     rss[0] - rss[1] <= 3.5);
    bench::print_row("PSS after " + bench::fixed(idle.count() / 1000.0, 0) + " s idle (" + runs_text + ")",
                     bench::mib(pss[0]), bench::mib(pss[1]), bench::mib_change(pss[0] - pss[1]), "-", std::nullopt);
    return 0;
}
