#pragma once

#include "readers/selftest_status.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace vellora {

// What the wait for a self-test result needs from the outside world, passed
// in so the loop can run against a scripted log and a fake clock.
struct SelfTestWaitSteps {
    std::function<QString()> fetch_log;
    std::function<void(std::chrono::milliseconds)> sleep;
    std::function<std::chrono::system_clock::time_point()> now;
    std::function<bool()> stopped;                  // empty: the user cannot stop the test
    std::function<void(const QString &log)> polled; // empty: nobody watches the polls
};

struct SelfTestResult {
    QString log;
    SelfTestVerdict verdict;
};

// Whether a polled log ends the wait. An empty log and one that says a test
// runs have not settled. baseline_entries are the entry lines the log held
// before the test started: while they are unchanged the newest entry is an
// older test's, whatever the log says around it.
bool selftest_log_settled(const QString &log_try, const QStringList &baseline_entries);

// Polls the log every poll_interval until it settles, the user stops the test
// or the wall clock passes now + limit (tested before each sleep only; a log
// whose percentage done grows moves that time to limit after the poll), then
// fetches once more if none settled, and classifies the log.
SelfTestResult wait_for_selftest_result(const QStringList &baseline_entries, std::chrono::milliseconds limit,
                                        std::chrono::milliseconds poll_interval, const SelfTestWaitSteps &steps);

// The classified log fetched after a wait that no log ended.
SelfTestResult final_selftest_result(QString log, const QStringList &baseline_entries);

} // namespace vellora
