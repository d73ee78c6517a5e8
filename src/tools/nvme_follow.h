#pragma once

#include "readers/nvme_selftest.h"
#include "tools/selftest_wait.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace vellora {

// What following an NVMe self-test through nvme-cli's log needs from the
// outside world, passed in so it can run against scripted answers and a
// fake clock.
struct NvmeFollowSteps {
    std::function<QString()> fetch_log;                   // nvme self-test-log -o json
    std::function<void(std::chrono::milliseconds)> sleep; // may end early once stopped
    std::function<std::chrono::system_clock::time_point()> now;
    std::function<void(int done_percent)> progress;
};

struct NvmeFollowTiming {
    std::chrono::milliseconds interval;
    std::optional<int> extended_minutes; // the controller's edstt
};

// How long a test may stand still before the wait gives up: a hundredth of
// the extended test's time (one percent of it) and a minute more; ten
// minutes when the controller gives no time.
std::chrono::milliseconds nvme_stall_limit(std::optional<int> extended_minutes);

// "⚠️ The self-test made no progress for {N} minutes; check the log later."
QString no_progress_line(std::chrono::milliseconds stall);

// Polls the log every interval while it reports a running test, reporting its completion,
// until it reports none (the newest entry then gives the verdict; an
// unchanged list of entries is no result of this test), or its completion
// stands still for the stall limit or falls. stopped_msg is the verdict line
// of a test the user stopped.
SelfTestResult follow_nvme_selftest(const NvmeSelfTestLog &baseline, const NvmeFollowTiming &timing,
                                    const NvmeFollowSteps &steps, const QString &stopped_msg);

} // namespace vellora
