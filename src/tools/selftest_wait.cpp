#include "tools/selftest_wait.h"

#include "readers/selftest_progress.h"

#include <algorithm>
#include <optional>

namespace vellora {

namespace {

bool same_old_entries(const QString &log, const QStringList &baseline_entries)
{
    const QStringList entries = selftest_entry_lines(log);
    return !entries.isEmpty() && entries == baseline_entries;
}

} // namespace

bool selftest_log_settled(const QString &log_try, const QStringList &baseline_entries)
{
    // An ATA entry reading "Self-test routine in progress" ends the wait and
    // is reported as still running.
    if (selftest_log_empty(log_try) || selftest_log_running(log_try))
        return false;
    return !same_old_entries(log_try, baseline_entries);
}

SelfTestResult wait_for_selftest_result(const QStringList &baseline_entries, std::chrono::milliseconds limit,
                                        std::chrono::milliseconds poll_interval, const SelfTestWaitSteps &steps)
{
    auto deadline = steps.now() + limit;
    const auto stopped = [&steps] { return steps.stopped && steps.stopped(); };
    std::optional<QString> log;
    std::optional<int> last_done;
    while (steps.now() < deadline && !stopped()) {
        steps.sleep(poll_interval);
        if (stopped())
            break;
        QString log_try = steps.fetch_log();
        if (steps.polled)
            steps.polled(log_try);
        // A test whose log shows it moving on (NVMe's percentage done) may
        // take far longer than the limit: each step forward gives it the
        // limit again.
        if (const std::optional<int> done = selftest_log_done_percent(log_try)) {
            if (last_done && *done > *last_done)
                deadline = std::max(deadline, steps.now() + limit);
            last_done = done;
        }
        if (selftest_log_settled(log_try, baseline_entries)) {
            log = std::move(log_try);
            break;
        }
    }
    if (log)
        return {*log, parse_selftest_summary(*log)};

    return final_selftest_result(steps.fetch_log(), baseline_entries);
}

SelfTestResult final_selftest_result(QString log, const QStringList &baseline_entries)
{
    // Still only the entries from before the test: its newest entry belongs to
    // an earlier test, so there is no result of this one to report. An empty
    // log classifies as exactly that.
    SelfTestVerdict verdict =
        same_old_entries(log, baseline_entries) ? parse_selftest_summary(QString()) : parse_selftest_summary(log);
    return {std::move(log), std::move(verdict)};
}

} // namespace vellora
