#pragma once

#include "readers/selftest_status.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace vellora {

// What `nvme id-ctrl DEV -o json` says about self-tests: whether the
// controller takes the Device Self-test command (bit 4 of "oacs") and how
// many minutes it gives an extended test ("edstt").
struct NvmeSelfTestSupport {
    bool supported = false;
    std::optional<int> extended_minutes;
};

// Nothing when the answer is no id-ctrl JSON (a runner text, an error).
std::optional<NvmeSelfTestSupport> read_nvme_selftest_support(QStringView answer);

// How `nvme device-self-test` answered a start.
enum class NvmeSelfTestStart {
    started,         // "Short Device self-test started", "Extended Device self-test started"
    already_running, // "Device Self-test In Progress": follow the running test
    not_started,
};

NvmeSelfTestStart read_nvme_selftest_start(QStringView answer, int exit_code);

// Whether `nvme device-self-test DEV -s 0xf` stopped the running test.
bool nvme_selftest_stop_accepted(QStringView answer, int exit_code);

// One used entry of the log's "List of Valid Reports".
struct NvmeSelfTestEntry {
    int result = 0; // "Self test result": 0 passed, 1 aborted by the command ... 9 sanitize
    int code = 0;   // "Self test code": 1 short, 2 extended
    std::optional<int> segment;
    std::optional<qint64> power_on_hours;
    std::optional<qint64> failing_lba;

    bool operator==(const NvmeSelfTestEntry &) const = default;
};

// `nvme self-test-log DEV -o json`: the running test ("Current Device
// Self-Test Operation": 0 none, 1 short, 2 extended, with its completion in
// percent) and the used entries, newest first (result 15 marks an unused one).
struct NvmeSelfTestLog {
    int operation = 0;
    int completion = 0;
    QList<NvmeSelfTestEntry> entries;

    bool running() const { return operation != 0; }
};

// Nothing when the answer is no self-test-log JSON.
std::optional<NvmeSelfTestLog> read_nvme_selftest_log(QStringView answer);

// "short" for code 1, "long" for code 2, nothing for others.
std::optional<QString> nvme_selftest_kind(int code);

// The verdict of the newest entry. stopped_msg is the line of a test the
// user stopped (result 1).
SelfTestVerdict nvme_selftest_verdict(const NvmeSelfTestLog &log, const QString &stopped_msg);

// The log in words, newest first, one line per entry:
// "Short test – Completed without error – at 1234 power-on hours".
QString nvme_selftest_log_text(const NvmeSelfTestLog &log);

} // namespace vellora
