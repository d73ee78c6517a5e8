#include "tools/smartctl.h"

#include "tools/command_runner.h"

namespace vellora {

QString run_smartctl_bundle(const QString &dev)
{
    // Identity, attribute table and overall health in one run.
    return run_root_task({QStringLiteral("smartctl"), QStringLiteral("-i"), QStringLiteral("-A"),
                          QStringLiteral("-H"), dev});
}

QString run_smart_selftest(const QString &dev, const QString &test_type)
{
    return run_root_task({QStringLiteral("smartctl"), QStringLiteral("-t"), test_type, dev});
}

QString fetch_selftest_log(const QString &dev)
{
    return run_root_task({QStringLiteral("smartctl"), QStringLiteral("-l"), QStringLiteral("selftest"), dev});
}

} // namespace vellora
