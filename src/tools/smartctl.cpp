#include "tools/smartctl.h"

namespace vellora {

// smartctl groups the digits of its counters by the locale ("10.093" in
// German); the readers take the "," of the C locale. Set through env, run by
// sudo as root: sudo's env_reset keeps or drops a caller's LC_ALL, and one set
// on its own command line ("sudo LC_ALL=C ..."), as the sudoers policy says,
// while env sets it after sudo, whatever that policy.
QStringList c_locale_command(const QString &program, const QStringList &args)
{
    return QStringList{QStringLiteral("env"), QStringLiteral("LC_ALL=C"), program} + args;
}

SmartAnswer run_smartctl_report(const QString &dev, RootMode mode, bool wake)
{
    // Identity, attribute table and overall health in one run; an NVMe
    // drive's temperature limits come only with its capabilities.
    QStringList options;
    if (!wake)
        options << QStringLiteral("-n") << QStringLiteral("standby,3");
    options << QStringLiteral("-i") << QStringLiteral("-A") << QStringLiteral("-H");
    if (dev.startsWith(QLatin1String("/dev/nvme")))
        options << QStringLiteral("-c");
    return run_smartctl_read(options, dev, mode);
}

SmartAnswer run_smartctl_statistics(const QString &dev, RootMode mode)
{
    return run_smartctl_read(
        {QStringLiteral("-l"), QStringLiteral("devstat,1"), QStringLiteral("-l"), QStringLiteral("devstat,7")}, dev,
        mode);
}

QString run_smartctl_bundle(const QString &dev)
{
    return run_smartctl_report(dev).text;
}

QString run_smart_selftest(const QString &dev, const QString &test_type)
{
    return run_smartctl_command({QStringLiteral("-t"), test_type}, dev);
}

QString fetch_selftest_log(const QString &dev)
{
    return run_smartctl_read({QStringLiteral("-l"), QStringLiteral("selftest")}, dev).text;
}

QString fetch_selftest_execution(const QString &dev)
{
    return run_smartctl_read({QStringLiteral("-c")}, dev).text;
}

QString stop_smart_selftest(const QString &dev)
{
    return run_smartctl_command({QStringLiteral("-X")}, dev);
}

} // namespace vellora
