/*
 * Waits for a drive's self-test by polling its status until it ends, the user stops it or a
 * deadline passes, then reads the log for the result. SelfTestStop is a flag with an interruptible
 * sleep, so a stop from another thread cuts a pause short.
 */
#include "tools/selftest_follow.h"

#include "readers/selftest_progress.h"

namespace vellora {

namespace {

constexpr std::chrono::minutes ESTIMATE_MARGIN{5};

} // namespace

std::chrono::milliseconds selftest_follow_limit(std::chrono::milliseconds limit, std::optional<int> estimate_minutes)
{
    if (!estimate_minutes)
        return limit;
    // An estimate can only lengthen the limit: 10 minutes give 2 * 10 + 5 = 25, used only where
    // limit is shorter.
    return std::max<std::chrono::milliseconds>(limit, 2 * std::chrono::minutes(*estimate_minutes) + ESTIMATE_MARGIN);
}

std::optional<SelfTestResult> follow_selftest(const QStringList &baseline_entries, const SelfTestFollowTiming &timing,
                                              const SelfTestFollowSteps &steps)
{
    const auto start = steps.now();
    const auto deadline = start + selftest_follow_limit(timing.limit, timing.estimate_minutes);
    std::optional<SelfTestExecution> execution = read_selftest_execution(steps.fetch_execution());
    // Without a first status there is nothing to follow, and the log is not fetched.
    if (!execution)
        return std::nullopt;
    while (execution->running()) {
        steps.progress(execution->remaining_percent);
        const auto now = steps.now();
        if (steps.stopped() || now >= deadline)
            break;
        steps.sleep(now - start < timing.slow_after ? timing.fast_interval : timing.slow_interval);
        // Asked again because the stop may have come during the pause; this spares one more status
        // call.
        if (steps.stopped())
            break;
        // An answer without a status (a time-out, a busy drive) says nothing
        // about the test: only a status outside 241-249 ends it.
        if (std::optional<SelfTestExecution> next = read_selftest_execution(steps.fetch_execution()))
            execution = next;
    }
    return final_selftest_result(steps.fetch_log(), baseline_entries);
}

void SelfTestStop::stop()
{
    {
        // Setting the flag under the mutex keeps a sleeper from missing the wake-up between its
        // check and its wait.
        const std::lock_guard lock(mutex);
        done = true;
    }
    woken.notify_all();
}

bool SelfTestStop::stopped() const
{
    const std::lock_guard lock(mutex);
    return done;
}

void SelfTestStop::sleep(std::chrono::milliseconds pause) const
{
    std::unique_lock lock(mutex);
    // The predicate returns at once when already stopped and ignores spurious wake-ups.
    woken.wait_for(lock, pause, [this] { return done; });
}

} // namespace vellora
