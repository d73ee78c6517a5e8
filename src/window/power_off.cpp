#include "window/vellora_app.h"

#include "readers/mounted_file_systems.h"
#include "tools/command_runner.h"
#include "tools/device_tools.h"
#include "window/guard.h"
#include "window/plain_message.h"

#include <QLineEdit>
#include <QPushButton>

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
StopRun stop_disk(const QString &disk, const QList<MountedFileSystem> &mounted, const VelloraApp::StatusSay &say)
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

QString unmounted_list(const QString &disk, const QList<MountedFileSystem> &mounted)
{
    if (mounted.isEmpty())
        return QStringLiteral("No file system on ") + disk + QStringLiteral(" was mounted.");
    QStringList lines{QStringLiteral("Unmounted:")};
    for (const MountedFileSystem &fs : mounted)
        lines << fs.device + QStringLiteral(" from ") + fs.mount_point;
    return lines.join(QLatin1Char('\n'));
}

// What the power-off's worker found and did, for the window.
struct PowerOffOutcome {
    QString disk;
    std::optional<QString> failure; // the error dialog's text after its first line
    QList<MountedFileSystem> mounted;
    StopRun run;
    std::optional<VolumeProbe> volumes; // none when no disk was found
};

// Runs on a detached thread with its own copies.
PowerOffOutcome power_off(const QString &dev, const PathExists &device_exists, const VelloraApp::StatusSay &say)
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

} // namespace

void VelloraApp::unmount_drive()
{
    run_guarded("unmount_drive", [this] {
        const QString dev = unmount_entry->text().trimmed();
        if (!dev.startsWith(QLatin1String("/dev/"))) {
            plain_critical(this, QStringLiteral("No Device"),
                           QStringLiteral("Please enter a valid device path like /dev/sdX"));
            return;
        }
        // A partition typed stops its whole disk, and every file system on it.
        run_in_background("unmount_drive", unmount_button, QStringLiteral("Finding the drive\u2026"),
                          [dev, exists = options.device_exists](const StatusSay &say) -> UiStep {
                              const PowerOffOutcome outcome = power_off(dev, exists, say);
                              return [outcome](VelloraApp &app) {
                                  const QString failed = QStringLiteral("Failed to unmount/power-off ") + outcome.disk
                                      + QStringLiteral("\n\n");
                                  if (outcome.volumes)
                                      app.show_volumes(*outcome.volumes);
                                  if (outcome.failure) {
                                      plain_critical(&app, QStringLiteral("Error"), failed + *outcome.failure);
                                      return;
                                  }
                                  const QString combined = outcome.run.answers.join(QLatin1Char('\n')).trimmed();
                                  if (outcome.run.powered_off) {
                                      plain_information(&app, QStringLiteral("Drive Unmounted"),
                                                        QStringLiteral("Drive ") + outcome.disk
                                                            + QStringLiteral(" unmounted and powered off.\n\n")
                                                            + unmounted_list(outcome.disk, outcome.mounted)
                                                            + QStringLiteral("\n\n") + combined);
                                  } else {
                                      plain_critical(&app, QStringLiteral("Error"), failed + combined);
                                  }
                              };
                          });
    });
}

} // namespace vellora
