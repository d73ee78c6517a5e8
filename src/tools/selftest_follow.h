#pragma once

#include "tools/selftest_wait.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace vellora {

// What following a running test through smartctl -c needs from the outside
// world, passed in so it can run against scripted answers and a fake clock.
struct SelfTestFollowSteps {
    std::function<QString()> fetch_execution; // smartctl -c
    std::function<QString()> fetch_log;
    std::function<void(std::chrono::milliseconds)> sleep; // may end early once stopped
    std::function<std::chrono::system_clock::time_point()> now;
    std::function<bool()> stopped; // the user has stopped the test
    std::function<void(std::optional<int> remaining_percent)> progress;
};

struct SelfTestFollowTiming {
    std::chrono::milliseconds limit;         // the wait limit of the test type
    std::chrono::milliseconds fast_interval; // between polls at first
    std::chrono::milliseconds slow_interval; // between polls once slow_after has passed
    std::chrono::milliseconds slow_after;
    std::optional<int> estimate_minutes; // the drive's own "Please wait N minutes"
};

// How long a test is followed at most: its wait limit, or twice the drive's
// estimate and five minutes more when that is longer, as long tests of big
// disks take hours.
std::chrono::milliseconds selftest_follow_limit(std::chrono::milliseconds limit, std::optional<int> estimate_minutes);

// Polls -c while it reports a test in progress, reporting the percent left
// after each poll, until it reports a status of no running test, the user
// stops the test or the follow limit passes; then fetches the log once and
// classifies it against the entries logged before the test. Nothing, after a
// single -c call, when the drive reports no execution status there: the log
// has to be waited on.
std::optional<SelfTestResult> follow_selftest(const QStringList &baseline_entries, const SelfTestFollowTiming &timing,
                                              const SelfTestFollowSteps &steps);

// The user's stop, shared by the window and the worker: a sleep that ends as
// soon as the test is stopped.
class SelfTestStop {
public:
    void stop();
    bool stopped() const;
    void sleep(std::chrono::milliseconds pause) const;

private:
    mutable std::mutex mutex;
    mutable std::condition_variable woken;
    bool done = false;
};

} // namespace vellora
