#pragma once

#include "tools/selftest_follow.h"
#include "window/vellora_options.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vellora {

// How a running test is reached: smartctl, or nvme-cli where this system's
// smartctl cannot run an NVMe drive's self-test.
enum class SelfTestTool { smartctl, nvme };

// What a self-test worker hands to the window, in this order: the start
// answer; then either why the test did not start, or that it runs (the test
// the drive runs, its expected end and the tool that stops it), how far it is
// at each poll and a later estimate of its end, and its result.
struct SelfTestPosts {
    std::function<void(const QString &start_out)> answered;
    std::function<void(const QString &reason)> not_started;
    std::function<void(const QString &kind, const std::optional<QDateTime> &finish, SelfTestTool tool)> running;
    std::function<void(std::optional<int> remaining_percent)> progress;
    std::function<void(const QDateTime &finish)> estimated;
    std::function<void(const QString &kind, const SelfTestResult &)> finished;
};

// The verdict line of a test the user stopped.
QString selftest_stopped_line();

// Starts a test on base and follows it to its end. Runs on a detached thread
// with its own copies; stop is shared with the window's Stop button.
// nvme_available says whether nvme-cli can be used.
void run_selftest(const QString &base, const QString &test_type, const SelfTestTiming &timing, bool nvme_available,
                  const std::shared_ptr<const SelfTestStop> &stop, const SelfTestPosts &posts);

// The self-test log of base as View Self-Test Log shows it: smartctl's, or
// nvme-cli's in words where smartctl cannot read an NVMe drive's tests.
QString read_selftest_log_text(const QString &base, bool nvme_available);

} // namespace vellora
