#pragma once

#include "tools/device_type_ladder.h"

#include <QString>
#include <QStringList>

namespace vellora {

// The three ways the tool asks smartctl (as root) about a drive, each with the
// device type found for it (run_smartctl_read). Each returns run_root_task's
// text unchanged; a CommandError from the runner passes through. For an NVMe
// drive the report also holds its optional features and temperature limits
// (-c). mode says how smartctl is started as root: through sudo -S with
// the stored password unless the caller chooses otherwise. Without wake a
// sleeping drive is left asleep: smartctl then answers "Device is in
// {MODE} mode, exit(3)" with exit status 3 (NVMe drives ignore it).
SmartAnswer run_smartctl_report(const QString &dev, RootMode mode = RootMode::sudo_password, bool wake = true);
QString run_smartctl_bundle(const QString &dev);
// A SATA drive's device statistics, general and solid-state pages (-l
// devstat,1 and -l devstat,7): what it has written and its wear.
SmartAnswer run_smartctl_statistics(const QString &dev, RootMode mode = RootMode::sudo_password);
QString run_smart_selftest(const QString &dev, const QString &test_type = QStringLiteral("short"));
QString fetch_selftest_log(const QString &dev);
// The drive's capabilities (-c), which hold the self-test execution status.
QString fetch_selftest_execution(const QString &dev);
// Aborts a running self-test (-X), with the type found for dev like a start.
QString stop_smart_selftest(const QString &dev);

// The argument list run_root_task runs program with under the C locale.
QStringList c_locale_command(const QString &program, const QStringList &args);

} // namespace vellora
