#include "window/power_off.h"

#include "tools/command_runner.h"

#include <exception>

namespace vellora {

namespace {

RootTaskResult run_udisksctl(const QString &step, const QString &device)
{
    return run_root_task_result({QStringLiteral("udisksctl"), step, QStringLiteral("-b"), device});
}

// Unmounts every file system on the disk, then powers it off once; a file
// system still mounted (busy, refused) keeps the disk running.
StopRun stop_disk(const QString &disk, const QList<MountedFileSystem> &mounted, const StatusSay &say)
{
    StopRun run;
    for (const MountedFileSystem &fs : mounted) {
        say(QStringLiteral("Unmounting ") + fs.device + QStringLiteral("\u2026"));
        const RootTaskResult unmounted = run_udisksctl(QStringLiteral("unmount"), fs.device);
        run.answers << unmounted.text;
        if (!unmounted.succeeded)
            return run;
    }
    say(QStringLiteral("Powering off ") + disk + QStringLiteral("\u2026"));
    const RootTaskResult off = run_udisksctl(QStringLiteral("power-off"), disk);
    run.answers << off.text;
    run.powered_off = off.succeeded;
    return run;
}

} // namespace

PowerOffOutcome power_off(const QString &dev, const PathExists &device_exists, const StatusSay &say)
{
    PowerOffOutcome outcome;
    outcome.disk = dev;
    std::optional<QString> base;
    try {
        base = find_base_device(dev, device_exists);
        if (!base) {
            outcome.failure = QStringLiteral("No drive found for ") + dev + QLatin1Char('.');
            return outcome;
        }
        outcome.disk = *base;
        outcome.mounted = mounted_file_systems(disk_mount_table(outcome.disk));
        outcome.run = stop_disk(outcome.disk, outcome.mounted, say);
    } catch (const std::exception &e) {
        outcome.failure = QString::fromUtf8(e.what());
        if (!base)
            return outcome;
    }
    // Some file systems may be gone from the list even when the disk runs on,
    // also when a later step failed.
    say(QStringLiteral("Listing volumes\u2026"));
    outcome.volumes = probe_volumes();
    return outcome;
}

QString unmounted_list(const QString &disk, const QList<MountedFileSystem> &mounted)
{
    if (mounted.isEmpty())
        return QStringLiteral("No file system on ") + disk + QStringLiteral(" was mounted.");
    QStringList lines{QStringLiteral("Unmounted:")};
    for (const MountedFileSystem &fs : mounted)
        lines << fs.device + QStringLiteral(" from ") + fs.mount_point;
    return lines.join(QLatin1Char('\n'));
}

} // namespace vellora
