#pragma once

#include <QString>

namespace vellora {

// The three ways the tool asks smartctl (as root) about a drive. Each returns
// run_root_task's text unchanged; a CommandError from the runner passes through.
QString run_smartctl_bundle(const QString &dev);
QString run_smart_selftest(const QString &dev, const QString &test_type = QStringLiteral("short"));
QString fetch_selftest_log(const QString &dev);

} // namespace vellora
