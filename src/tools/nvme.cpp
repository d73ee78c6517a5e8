/*
 * Builds the nvme command lines that query a controller and start, read or abort its self-test,
 * and judges from smartctl's version whether smartctl could do the same. The self-test and
 * identity calls first reduce the path to its controller node, then go through run_nvme as root.
 */
#include "tools/nvme.h"

#include "readers/selftest_progress.h"
#include "tools/program_lookup.h"

#include <QRegularExpression>

namespace vellora {

namespace {

RootRunResult run_nvme(const QStringList &args)
{
    return run_as_root(QStringList{QStringLiteral("nvme")} + args, RootMode::sudo_password);
}

} // namespace

QString nvme_controller(const QString &dev)
{
    // "/dev/nvme0n1p2" captures "/dev/nvme0"; "/dev/nvme0" itself lacks the n part, does not match
    // and comes back unchanged. The anchors keep longer paths from matching in part.
    static const QRegularExpression NAMESPACE(QStringLiteral("^(/dev/nvme\\d+)n\\d+(p\\d+)?$"));
    const QRegularExpressionMatch match = NAMESPACE.match(dev);
    return match.hasMatch() ? match.captured(1) : dev;
}

bool nvme_installed()
{
    return !find_program(QStringLiteral("nvme")).isEmpty();
}

RootRunResult fetch_nvme_id_ctrl(const QString &dev)
{
    return run_nvme({QStringLiteral("id-ctrl"), nvme_controller(dev), QStringLiteral("-o"), QStringLiteral("json")});
}

RootRunResult start_nvme_selftest(const QString &dev, const QString &test_type)
{
    // Any word other than "short" selects the long test.
    const QString code = test_type == QLatin1String("short") ? QStringLiteral("1") : QStringLiteral("2");
    return run_nvme({QStringLiteral("device-self-test"), nvme_controller(dev), QStringLiteral("-s"), code});
}

RootRunResult fetch_nvme_selftest_log(const QString &dev)
{
    return run_nvme(
        {QStringLiteral("self-test-log"), nvme_controller(dev), QStringLiteral("-o"), QStringLiteral("json")});
}

RootRunResult stop_nvme_selftest(const QString &dev)
{
    return run_nvme(
        {QStringLiteral("device-self-test"), nvme_controller(dev), QStringLiteral("-s"), QStringLiteral("0xf")});
}

std::optional<std::pair<int, int>> installed_smartctl_version()
{
    return smartctl_version(
        run_as_root({QStringLiteral("smartctl"), QStringLiteral("--version")}, RootMode::sudo_password).text);
}

bool smartctl_runs_nvme_selftests(const std::optional<std::pair<int, int>> &version)
{
    // Pairs compare the major number first, then the minor as a number: 7.10 and 8.0 pass, 7.3
    // does not.
    return !version || *version >= std::pair{7, 4};
}

} // namespace vellora
