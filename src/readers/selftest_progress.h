#pragma once

#include <QString>
#include <QStringView>

#include <optional>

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
    started,         // "Testing has begun." or "Self-test has begun"
    already_running, // refused without aborting the test that runs
    not_started,
};

SelfTestStart read_selftest_start(QStringView answer);

// The drive's own estimate, from "Please wait N minutes for test to complete.".
std::optional<int> selftest_wait_minutes(QStringView answer);

// Why a test did not start: the first line that is neither blank nor one of
// smartctl's two banner lines. For an NVMe drive, smartctl older than 7.4
// cannot start a test at all, which says more than its answer.
QString selftest_refusal_reason(QStringView answer, bool nvme);

} // namespace vellora
