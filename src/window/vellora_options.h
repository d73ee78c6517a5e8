#pragma once

#include "tools/device_tools.h"
#include "tools/run_limits.h"

#include <QString>

#include <chrono>
#include <functional>

class QObject;
class QWidget;

namespace vellora {

class DeviceEvents;

// How long a self-test waits for its result.
struct SelfTestTiming {
    std::chrono::milliseconds poll_interval = std::chrono::seconds(10);
    std::chrono::milliseconds short_limit = std::chrono::seconds(90);
    std::chrono::milliseconds long_limit = std::chrono::seconds(1200);
    // How often a running test's progress (smartctl -c) is read: at first,
    // and once slow_progress_after has passed.
    std::chrono::milliseconds progress_interval = std::chrono::seconds(10);
    std::chrono::milliseconds slow_progress_interval = std::chrono::seconds(60);
    std::chrono::milliseconds slow_progress_after = std::chrono::minutes(5);
};

// Everything about the window that tests may change. The defaults are what
// users get.
struct VelloraOptions {
    PathExists device_exists; // empty: whether the device node really exists
    SelfTestTiming selftest_timing;
    // Whether nvme-cli's nvme can be run; empty: whether it is installed.
    std::function<bool()> nvme_available;
    RunLimits run_limits;
    // Asks where to save a report, proposing a path; empty: nowhere. Empty
    // function: the file dialog.
    std::function<QString(QWidget *parent, const QString &proposed)> choose_save_file;
    // Makes the source of device events, owned by parent; empty: the
    // kernel's own.
    std::function<DeviceEvents *(QObject *parent)> device_events;
};

} // namespace vellora
