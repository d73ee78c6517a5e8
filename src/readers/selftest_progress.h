#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

namespace vellora {

// The self-test execution status of smartctl -c: the status value and, while
// a test runs, the tens of percent still to go.
struct SelfTestExecution {
    int status = 0;
    std::optional<int> remaining_percent;

    // 241-249: a routine in progress; anything else is a finished, aborted or
    // interrupted test, or none.
    bool running() const { return status >= 241 && status <= 249; }
};

// Nothing when the text holds no "Self-test execution status: (N)" line, as
// for drives that report no progress.
std::optional<SelfTestExecution> read_selftest_execution(QStringView text);

// How smartctl answered a request to start a self-test.
enum class SelfTestStart {
    started,         // ATA "Testing has begun.", NVMe "Self-test has begun", SAS "... Background Self Test has begun"
    already_running, // refused without aborting the test that runs
    not_started,
};

SelfTestStart read_selftest_start(QStringView answer);

// Whether an answer to -X says the running test was stopped: ATA
// "Self-testing aborted!", NVMe "Self-test aborted!", and SAS "Self Test
// returned without error" (a SAS drive reports the abort like any command).
bool selftest_stop_accepted(QStringView answer);

// Whether a self-test log holds no entry yet: ATA's "No self-tests have been
// logged" or NVMe's "No Self-tests Logged". An empty log has not settled.
bool selftest_log_empty(QStringView log);

// Whether a self-test log says a test runs: "In progress" (exact case), an
// SCSI entry "Self test in progress ..." or NVMe's "Self-test status: Short
// self-test in progress (16% completed)". ATA's entry "Self-test routine in
// progress" is not one of them: that log ends the wait and reads as still
// running.
bool selftest_log_running(QStringView log);

// The percent done of an NVMe log's "Self-test status: ... (N% completed)".
std::optional<int> selftest_log_done_percent(QStringView log);

// The kind of test a drive reports as running ("short", "long" or
// "conveyance"), from an NVMe status line, or the newest entry of an ATA or
// SCSI log that says it is in progress; nothing when the text names none.
std::optional<QString> running_selftest_kind(QStringView log);

// The major and minor number of "smartctl 7.3 ..." in a banner.
std::optional<std::pair<int, int>> smartctl_version(QStringView answer);

// The drive's own estimate, from "Please wait N minutes for test to complete.".
std::optional<int> selftest_wait_minutes(QStringView answer);

// Why a test did not start: the first line that is neither blank nor one of
// smartctl's two banner lines.
QString selftest_refusal_reason(QStringView answer);

} // namespace vellora
