/*
 * Offers a button and a device entry that unmount a drive's file systems and power it off. A press
 * checks the typed path, then hands the work to the status panel, which runs it on another thread
 * and brings the outcome back as a step for the UI thread. That step first passes on freshly
 * probed volumes, then shows one message: an early failure, success, a failed power-off or a
 * failed unmount. Which step failed is worked out from the number of answers alone.
 */
#include "window/stop_row.h"

#include "readers/udisks_answer.h"
#include "widgets/guard.h"
#include "window/plain_message.h"
#include "window/power_off.h"
#include "window/status_panel.h"
#include "window/widget_making.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace vellora {

namespace {

// A reason inside a sentence of ours, without its own full stop.
QString clause(QString reason)
{
    // Takes off one full stop, so that the reason can stand in brackets in front of the sentence's
    // own.
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

} // namespace

StopRow::StopRow(QWidget *window, StatusPanel &status, PathExists device_exists)
    : QObject(window)
    , window(window)
    , status(status)
    , device_exists(std::move(device_exists))
{
    setObjectName(QStringLiteral("stop_row"));
}

// Creates the entry that set_device and unmount_drive use, so it has to run before either of them.
QList<QWidget *> StopRow::place(QHBoxLayout &row)
{
    // "&&" shows one ampersand; a single one would mark a shortcut letter.
    unmount_button =
        styled_button(QStringLiteral("Unmount && Stop Drive:"), "Action.TButton", QStringLiteral("unmount_button"));
    unmount_entry = new QLineEdit(QStringLiteral("/dev/sdX"));
    unmount_entry->setObjectName(QStringLiteral("unmount_entry"));
    unmount_entry->setFixedWidth(entry_width(unmount_entry, 12));
    unmount_entry->setAccessibleName(QStringLiteral("Device to unmount and power off"));
    row.addStretch(1);
    add_spaced(&row, unmount_button, 10, 5);
    row.addSpacing(5);
    row.addWidget(unmount_entry);

    on(unmount_button, &QPushButton::clicked, this, "unmount_drive", [this] { unmount_drive(); });
    return {unmount_button, unmount_entry};
}

void StopRow::unmount_drive()
{
    // Read once per press: the work keeps this copy, so later typing or a set_device call does not
    // change the drive being stopped.
    const QString dev = unmount_entry->text().trimmed();
    if (!dev.startsWith(QLatin1String("/dev/"))) {
        plain_critical(window, QStringLiteral("No Device"),
                       QStringLiteral("Please enter a valid device path like /dev/sdX"));
        return;
    }
    // A partition typed stops its whole disk, and every file system on it.
    status.run_in_background("unmount_drive", unmount_button, QStringLiteral("Finding the drive\u2026"),
                             [this, dev, exists = device_exists](const StatusSay &say) -> UiStep {
                                 // Runs on the worker thread, so it touches no widget and uses its
                                 // own copy of the device check. The members are used in the
                                 // returned step, back on the UI thread.
                                 const PowerOffOutcome outcome = power_off(dev, exists, say);
                                 return [this, outcome] {
                                     const QString failed = QStringLiteral("Failed to unmount/power-off ")
                                         + outcome.disk + QStringLiteral("\n\n");
                                     // Sent before any message and before the failure test, so the
                                     // volumes are passed on even when the stop failed.
                                     if (outcome.volumes)
                                         emit volumes_probed(*outcome.volumes);
                                     // A failure here ends the step; the run's answers are read
                                     // only without one.
                                     if (outcome.failure) {
                                         plain_critical(window, QStringLiteral("Error"), failed + *outcome.failure);
                                         return;
                                     }
                                     show_stop_result(outcome);
                                 };
                             });
}

void StopRow::show_stop_result(const PowerOffOutcome &outcome)
{
    const QString combined = outcome.run.answers.join(QLatin1Char('\n')).trimmed();
    if (outcome.run.powered_off) {
        plain_information(window, QStringLiteral("Drive Unmounted"),
                          QStringLiteral("Drive ") + outcome.disk + QStringLiteral(" unmounted and powered off.\n\n")
                              + unmounted_list(outcome.disk, outcome.mounted) + QStringLiteral("\n\n") + combined);
        return;
    }
    // The last answer is the step that failed: an unmount, or the power-off
    // after every file system was unmounted.
    const qsizetype failed_at = outcome.run.answers.size() - 1;
    // value() returns an empty string for -1, where at() must not be called.
    const QString answer = outcome.run.answers.value(failed_at);
    if (failed_at >= outcome.mounted.size()) {
        plain_information(window, QStringLiteral("Drive Unmounted"),
                          outcome.disk
                              + QStringLiteral(": its file systems are unmounted, but it could not be powered off (")
                              + clause(udisks_reason(answer)) + QStringLiteral("). It is safe to unplug it now."),
                          combined);
        return;
    }
    // The index is below the size of mounted here, so only -1 is left to catch; the message then
    // names the whole disk.
    const QString where = failed_at >= 0
        ? outcome.mounted.at(failed_at).device + QStringLiteral(" from ") + outcome.mounted.at(failed_at).mount_point
        : outcome.disk;
    // A busy file system gets advice the user can act on in place of the reason udisks gave.
    if (udisks_busy(answer)) {
        plain_critical(window, QStringLiteral("Error"),
                       QStringLiteral("Could not unmount ") + where
                           + QStringLiteral(": it is in use. Close the files and windows that use it, then try again."),
                       combined);
        return;
    }
    plain_critical(window, QStringLiteral("Error"),
                   QStringLiteral("Failed to unmount/power-off ") + outcome.disk
                       + QStringLiteral("\n\nCould not unmount ") + where + QStringLiteral(": ")
                       + udisks_reason(answer),
                   combined);
}

void StopRow::set_device(const QString &device)
{
    unmount_entry->setText(device);
}

} // namespace vellora
