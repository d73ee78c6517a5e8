#pragma once

#include "tools/selftest_follow.h"
#include "window/vellora_options.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vellora {

// What a self-test worker hands to the window, in this order: the start
// answer; then either why the test did not start, or that it runs (with its
// expected end), how far it is at each poll, and its result.
struct SelfTestPosts {
    std::function<void(const QString &start_out)> answered;
    std::function<void(const QString &reason)> not_started;
    std::function<void(const std::optional<QDateTime> &finish)> running;
    std::function<void(std::optional<int> remaining_percent)> progress;
    std::function<void(const SelfTestResult &)> finished;
};

// Starts a test on base and follows it to its end. Runs on a detached thread
// with its own copies; stop is shared with the window's Stop button.
void run_selftest(const QString &base, const QString &test_type, const SelfTestTiming &timing,
                  const std::shared_ptr<const SelfTestStop> &stop, const SelfTestPosts &posts);

} // namespace vellora
