#pragma once

#include <chrono>

namespace vellora {

// How long child processes may take, and how they are ended at the limit.
// Process-wide: users always get the defaults; tests shorten them through the
// window's options or set_run_limits.
struct RunLimits {
    std::chrono::milliseconds query = std::chrono::seconds(8);      // unprivileged queries (run_cmd)
    std::chrono::milliseconds root_task = std::chrono::seconds(30); // commands through sudo
    // A hung network mount must not keep the window from ever appearing.
    std::chrono::milliseconds df = std::chrono::seconds(10);
    // sudo needs a moment to pass SIGTERM on to its command and see it exit.
    std::chrono::milliseconds term_grace = std::chrono::seconds(2);
    // A child that SIGKILL does not end by then is stuck in the kernel.
    std::chrono::milliseconds kill_wait = std::chrono::seconds(1);
};

void set_run_limits(const RunLimits &limits);
RunLimits run_limits();

} // namespace vellora
