/*
 * Follows a running NVMe self-test by polling its log through the caller's steps until a verdict,
 * a drop in completion or a stall ends the loop. The caller takes the baseline log before the
 * loop, since its entries tell an old result from a new one. The stall limit and the message line
 * are worked out apart from the loop.
 */
#include "tools/nvme_follow.h"

namespace vellora {

namespace {

constexpr std::chrono::minutes NO_TIME_STALL{10};

SelfTestResult no_progress(std::chrono::system_clock::duration stall, const QString &log_text)
{
    return {log_text,
            {QStringLiteral("caution"), no_progress_line(std::chrono::duration_cast<std::chrono::milliseconds>(stall)),
             std::nullopt}};
}

} // namespace

std::chrono::milliseconds nvme_stall_limit(std::optional<int> extended_minutes)
{
    if (!extended_minutes)
        return NO_TIME_STALL;
    // Multiplying before the integer division keeps the seconds: 120 minutes give 7200 / 100 + 60
    // = 132 seconds.
    return std::chrono::seconds(*extended_minutes * 60 / 100 + 60);
}

QString no_progress_line(std::chrono::milliseconds stall)
{
    // Rounds up to whole minutes, at least one: 132 seconds read as 3.
    const auto minutes = std::max<qint64>(1, (stall.count() + 59'999) / 60'000);
    return QStringLiteral(u"\u26A0\uFE0F The self-test made no progress for %1 minutes; check the log later.")
        .arg(minutes);
}

SelfTestResult follow_nvme_selftest(const NvmeSelfTestLog &baseline, const NvmeFollowTiming &timing,
                                    const NvmeFollowSteps &steps, const QString &stopped_msg)
{
    const std::chrono::milliseconds stall = nvme_stall_limit(timing.extended_minutes);
    std::optional<int> last_completion;
    // The clock starts before the first poll, so a log that never becomes readable also runs into
    // the stall limit.
    auto last_change = steps.now();
    QString last_text;
    for (;;) {
        // A controller may log a test it was just told to start a moment later.
        steps.sleep(timing.interval);
        const QString answer = steps.fetch_log();
        const std::optional<NvmeSelfTestLog> log = read_nvme_selftest_log(answer);
        const auto now = steps.now();
        if (log) {
            last_text = nvme_selftest_log_text(*log);
            if (!log->running()) {
                // Unchanged entries mean the newest one belongs to an earlier test, so its verdict
                // must not be given.
                if (log->entries == baseline.entries)
                    return {last_text, parse_selftest_summary(QString())};
                return {last_text, nvme_selftest_verdict(*log, stopped_msg)};
            }
            steps.progress(log->completion);
            // Tested before the change below, which would take a drop from 40 to 10 for progress
            // and restart the stall clock.
            if (last_completion && log->completion < *last_completion)
                return no_progress(now - last_change, last_text);
            if (log->completion != last_completion) {
                last_completion = log->completion;
                last_change = now;
            }
        }
        // An unreadable answer (a time-out, a busy drive) is no progress either.
        if (now - last_change >= stall)
            return no_progress(now - last_change, log ? last_text : answer);
    }
}

} // namespace vellora
