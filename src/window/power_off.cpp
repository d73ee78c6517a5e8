#include "window/vellora_app.h"

#include "readers/mounted_file_systems.h"
#include "tools/command_runner.h"
#include "tools/device_tools.h"
#include "window/busy_cursor.h"
#include "window/guard.h"

#include <QLineEdit>
#include <QMessageBox>

#include <exception>

namespace vellora {

namespace {

// What stopping a disk did: each root task's answer, in order.
struct StopRun {
    QStringList answers;
    bool powered_off = false;
};

RootTaskResult run_udisksctl(const QString &step, const QString &device)
{
    return run_root_task_result({QStringLiteral("udisksctl"), step, QStringLiteral("-b"), device});
}

// Unmounts every file system on the disk, then powers it off once; a file
// system still mounted (busy, refused) keeps the disk running.
StopRun stop_disk(const QString &disk, const QList<MountedFileSystem> &mounted)
{
    StopRun run;
    for (const MountedFileSystem &fs : mounted) {
        const RootTaskResult unmounted = run_udisksctl(QStringLiteral("unmount"), fs.device);
        run.answers << unmounted.text;
        if (!unmounted.succeeded)
            return run;
    }
    const RootTaskResult off = run_udisksctl(QStringLiteral("power-off"), disk);
    run.answers << off.text;
    run.powered_off = off.succeeded;
    return run;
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

} // namespace

void VelloraApp::unmount_drive()
{
    run_guarded("unmount_drive", [this] {
        const QString dev = unmount_entry->text().trimmed();
        if (!dev.startsWith(QLatin1String("/dev/"))) {
            QMessageBox::critical(this, QStringLiteral("No Device"),
                                  QStringLiteral("Please enter a valid device path like /dev/sdX"));
            return;
        }
        // A partition typed stops its whole disk, and every file system on it.
        QString disk = dev;
        const auto failed = [&disk] {
            return QStringLiteral("Failed to unmount/power-off ") + disk + QStringLiteral("\n\n");
        };
        QList<MountedFileSystem> mounted;
        StopRun run;
        try {
            const BusyCursor busy;
            const std::optional<QString> base = resolve_base_device(dev);
            if (!base) {
                QMessageBox::critical(this, QStringLiteral("Error"),
                                      failed() + QStringLiteral("No drive found for ") + dev + QLatin1Char('.'));
                return;
            }
            disk = *base;
            mounted = mounted_file_systems(disk_mount_table(disk));
            run = stop_disk(disk, mounted);
        } catch (const std::exception &e) {
            QMessageBox::critical(this, QStringLiteral("Error"), failed() + QString::fromUtf8(e.what()));
            return;
        }
        // Some file systems may be gone from the list even when the disk runs on.
        list_volumes();
        const QString combined = run.answers.join(QLatin1Char('\n')).trimmed();
        if (run.powered_off) {
            QMessageBox::information(this, QStringLiteral("Drive Unmounted"),
                                     QStringLiteral("Drive ") + disk + QStringLiteral(" unmounted and powered off.\n\n")
                                         + unmounted_list(disk, mounted) + QStringLiteral("\n\n") + combined);
        } else {
            QMessageBox::critical(this, QStringLiteral("Error"), failed() + combined);
        }
    });
}

} // namespace vellora
