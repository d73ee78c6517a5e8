#include "window/selftest_worker.h"

#include "readers/nvme_selftest.h"
#include "readers/selftest_progress.h"
#include "tools/nvme.h"
#include "tools/nvme_follow.h"
#include "tools/smartctl.h"

namespace vellora {

namespace {

const QString NEEDS_NVME_CLI =
    QStringLiteral("NVMe self-tests on this system need the nvme-cli package (or smartctl 7.4 or newer).");
const QString NO_SELFTESTS = QStringLiteral("This drive does not offer self-tests.");

bool is_nvme(const QString &base)
{
    return base.startsWith(QLatin1String("/dev/nvme"));
}

// Whether an NVMe drive's tests go through nvme-cli: only where smartctl is
// older than 7.4, which cannot start them.
bool needs_nvme_cli(const QString &base)
{
    return is_nvme(base) && !smartctl_runs_nvme_selftests(installed_smartctl_version());
}

QString first_line(const QString &text)
{
    const QString line = text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    return line.isEmpty() ? text.trimmed() : line;
}

std::optional<QDateTime> minutes_from_now(std::optional<int> minutes)
{
    if (!minutes)
        return std::nullopt;
    return QDateTime::currentDateTime().addSecs(qint64(*minutes) * 60);
}

// Where the test stands at the pace it has kept since it was first seen:
// nothing until its percentage has moved.
class SelfTestPace {
public:
    std::optional<QDateTime> finish(int done_percent)
    {
        const QDateTime now = QDateTime::currentDateTime();
        if (!first || done_percent < first->second)
            first = std::pair{now, done_percent};
        const int moved = done_percent - first->second;
        if (moved <= 0)
            return std::nullopt;
        const qint64 elapsed_ms = first->first.msecsTo(now);
        return now.addMSecs(elapsed_ms * (100 - done_percent) / moved);
    }

private:
    std::optional<std::pair<QDateTime, int>> first;
};

void run_nvme_cli_selftest(const QString &base, const QString &test_type, const SelfTestTiming &timing,
                           const std::shared_ptr<const SelfTestStop> &stop, const SelfTestPosts &posts)
{
    const RootRunResult id_ctrl = fetch_nvme_id_ctrl(base);
    const std::optional<NvmeSelfTestSupport> support = read_nvme_selftest_support(id_ctrl.text);
    if (!support) {
        posts.not_started(first_line(id_ctrl.text));
        return;
    }
    if (!support->supported) {
        posts.not_started(NO_SELFTESTS);
        return;
    }
    const NvmeSelfTestLog baseline =
        read_nvme_selftest_log(fetch_nvme_selftest_log(base).text).value_or(NvmeSelfTestLog{});

    const RootRunResult start = start_nvme_selftest(base, test_type);
    posts.answered(start.text);
    QString kind = test_type;
    switch (read_nvme_selftest_start(start.text, start.exit_code)) {
    case NvmeSelfTestStart::not_started:
        posts.not_started(first_line(start.text));
        return;
    case NvmeSelfTestStart::already_running:
        // The running test is the drive's, not the button's.
        kind = nvme_selftest_kind(baseline.operation).value_or(QString());
        break;
    case NvmeSelfTestStart::started:
        break;
    }
    // Only an extended test has the controller's time.
    posts.running(kind, kind == QLatin1String("long") ? minutes_from_now(support->extended_minutes) : std::nullopt,
                  SelfTestTool::nvme);

    SelfTestPace pace;
    const NvmeFollowSteps steps{
        [&base] { return fetch_nvme_selftest_log(base).text; },
        [&stop](std::chrono::milliseconds pause) { stop->sleep(pause); },
        [] { return std::chrono::system_clock::now(); },
        [&](int done) {
            posts.progress(100 - done);
            if (const std::optional<QDateTime> finish = pace.finish(done))
                posts.estimated(*finish);
        },
    };
    posts.finished(kind,
                   follow_nvme_selftest(baseline, {timing.progress_interval, support->extended_minutes}, steps,
                                        selftest_stopped_line()));
}

} // namespace

QString selftest_stopped_line()
{
    return QStringLiteral(u"\u23F9 Test stopped.");
}

void run_selftest(const QString &base, const QString &test_type, const SelfTestTiming &timing, bool nvme_available,
                  const std::shared_ptr<const SelfTestStop> &stop, const SelfTestPosts &posts)
{
    if (needs_nvme_cli(base)) {
        if (nvme_available)
            run_nvme_cli_selftest(base, test_type, timing, stop, posts);
        else
            posts.not_started(NEEDS_NVME_CLI);
        return;
    }

    // The entries logged before this test are older results; a log still
    // holding just those has nothing to say about this test.
    const QString baseline_log = fetch_selftest_log(base);
    const QStringList baseline_entries = selftest_entry_lines(baseline_log);

    const QString start_out = run_smart_selftest(base, test_type);
    posts.answered(start_out);
    QString kind = test_type;
    switch (read_selftest_start(start_out)) {
    case SelfTestStart::not_started:
        posts.not_started(selftest_refusal_reason(start_out));
        return;
    case SelfTestStart::already_running:
        // A test already running is followed as if this start had begun it,
        // under the name the drive gives it.
        kind = running_selftest_kind(baseline_log).value_or(QString());
        break;
    case SelfTestStart::started:
        break;
    }

    std::optional<int> estimate = selftest_wait_minutes(start_out);
    // smartctl gives an NVMe drive's extended test no time; the controller's
    // own figure does.
    if (!estimate && is_nvme(base) && kind == QLatin1String("long") && nvme_available)
        estimate =
            read_nvme_selftest_support(fetch_nvme_id_ctrl(base).text).value_or(NvmeSelfTestSupport{}).extended_minutes;
    posts.running(kind, minutes_from_now(estimate), SelfTestTool::smartctl);

    const auto limit = test_type == QLatin1String("short") ? timing.short_limit : timing.long_limit;
    const auto stopped_result = [&stop](SelfTestResult result) {
        // The user's own Stop ended the test, whatever the log calls it.
        if (stop->stopped())
            result.verdict = {QStringLiteral("info"), selftest_stopped_line(), result.verdict.latest_line};
        return result;
    };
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
        posts.finished(kind, stopped_result(*followed));
        return;
    }

    // No progress in -c: the log is the only sign of the end, unless the user
    // stops the test. An NVMe log gives the percentage done.
    SelfTestPace pace;
    const SelfTestWaitSteps steps{
        [&base] { return fetch_selftest_log(base); },
        [&stop](std::chrono::milliseconds pause) { stop->sleep(pause); },
        [] { return std::chrono::system_clock::now(); },
        [&stop] { return stop->stopped(); },
        [&](const QString &log) {
            if (const std::optional<int> done = selftest_log_done_percent(log)) {
                posts.progress(100 - *done);
                if (const std::optional<QDateTime> finish = pace.finish(*done))
                    posts.estimated(*finish);
            }
        },
    };
    posts.finished(kind,
                   stopped_result(wait_for_selftest_result(baseline_entries, limit, timing.poll_interval, steps)));
}

QString read_selftest_log_text(const QString &base, bool nvme_available)
{
    if (!needs_nvme_cli(base))
        return fetch_selftest_log(base);
    if (!nvme_available)
        return NEEDS_NVME_CLI;
    const RootRunResult answer = fetch_nvme_selftest_log(base);
    const std::optional<NvmeSelfTestLog> log = read_nvme_selftest_log(answer.text);
    if (!log)
        return answer.text;
    const QString text = nvme_selftest_log_text(*log);
    return text.isEmpty() ? QStringLiteral("No self-tests have been logged.") : text.trimmed();
}

} // namespace vellora
