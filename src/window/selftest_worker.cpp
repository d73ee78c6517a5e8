#include "window/selftest_worker.h"

#include "readers/selftest_progress.h"
#include "tools/smartctl.h"

namespace vellora {

void run_selftest(const QString &base, const QString &test_type, const SelfTestTiming &timing,
                  const std::shared_ptr<const SelfTestStop> &stop, const SelfTestPosts &posts)
{
    // The entries logged before this test are older results; a log still
    // holding just those has nothing to say about this test.
    const QStringList baseline_entries = selftest_entry_lines(fetch_selftest_log(base));

    const QString start_out = run_smart_selftest(base, test_type);
    posts.answered(start_out);
    // A test that is already running is followed as if this start had begun it.
    if (read_selftest_start(start_out) == SelfTestStart::not_started) {
        posts.not_started(selftest_refusal_reason(start_out, base.startsWith(QLatin1String("/dev/nvme"))));
        return;
    }

    const std::optional<int> estimate = selftest_wait_minutes(start_out);
    posts.running(estimate ? std::optional(QDateTime::currentDateTime().addSecs(qint64(*estimate) * 60))
                           : std::nullopt);

    const auto limit = test_type == QLatin1String("short") ? timing.short_limit : timing.long_limit;
    const SelfTestFollowTiming follow_timing{limit, timing.progress_interval, timing.slow_progress_interval,
                                             timing.slow_progress_after, estimate};
    const SelfTestFollowSteps follow_steps{
        [&base] { return fetch_selftest_execution(base); },
        [&base] { return fetch_selftest_log(base); },
        [&stop](std::chrono::milliseconds pause) { stop->sleep(pause); },
        [] { return std::chrono::system_clock::now(); },
        [&stop] { return stop->stopped(); },
        posts.progress,
    };
    if (std::optional<SelfTestResult> followed = follow_selftest(baseline_entries, follow_timing, follow_steps)) {
        posts.finished(*followed);
        return;
    }

    // No progress in -c: the log is the only sign of the end, unless the user
    // stops the test.
    const SelfTestWaitSteps steps{
        [&base] { return fetch_selftest_log(base); },
        [&stop](std::chrono::milliseconds pause) { stop->sleep(pause); },
        [] { return std::chrono::system_clock::now(); },
        [&stop] { return stop->stopped(); },
    };
    posts.finished(wait_for_selftest_result(baseline_entries, limit, timing.poll_interval, steps));
}

} // namespace vellora
