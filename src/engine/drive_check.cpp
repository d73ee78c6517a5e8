#include "engine/drive_check.h"

#include "engine/level_words.h"
#include "readers/endurance.h"
#include "readers/not_run_line.h"
#include "readers/standby_answer.h"
#include "tools/smartctl.h"

#include <exception>

namespace vellora {

namespace {

// A drive read through a USB adapter is named by the adapter's transport:
// that is the cable the user sees.
QString transport_of(const DriveIdentity &identity, const DeviceTypeOutcome &outcome)
{
    switch (outcome.access) {
    case DeviceAccess::through_adapter:
    case DeviceAccess::adapter_refused:
    case DeviceAccess::adapter_unsupported:
        return QStringLiteral("USB");
    case DeviceAccess::direct:
    case DeviceAccess::no_device_type:
        break;
    }
    return identity.transport;
}

// Reads disk's identity table and report into check. Throws what the tools throw.
void read_disk(const QString &disk, const CheckSettings &settings, DriveCheck &check)
{
    const QString lsblk_info = drive_identity_table(disk);
    const SmartAnswer smart = run_smartctl_report(disk, settings.root, settings.wake);
    check.device = disk;
    check.report = smart.text;
    // A SATA SSD tells its wear and what it wrote in its device statistics;
    // the raw report shows what was read.
    if (is_ata_ssd(smart.text)) {
        const SmartAnswer statistics = run_smartctl_statistics(disk, settings.root);
        if (!not_run_line(statistics.text))
            check.report += QStringLiteral("\n\n") + statistics.text;
    }
    check.details = drive_details_text(disk, lsblk_info, check.report);
    check.outcome = smart.outcome;
    check.password_required = smart.password_required;
    check.smartctl_status = smart.exit_code;
}

// The summary of a drive left asleep: nothing was read but its power mode.
QList<StyledLine> asleep_block(const QString &mode)
{
    return {{SUMMARY_HEADING, QStringLiteral("heading")},
            {QStringLiteral("Not read: the drive is in %1 mode and was not woken.").arg(mode), QString()},
            {QString(40, QLatin1Char('-')), QString()},
            {QString(), QString()}};
}

// Everything that follows from the report, also when there is none.
void conclude(const CheckSettings &settings, DriveCheck &check)
{
    check.identity = drive_identity(check.report);
    check.identity.transport = transport_of(check.identity, check.outcome);
    check.values = drive_values(check.report);
    const std::optional<QString> standby =
        check.smartctl_status == STANDBY_EXIT_STATUS ? standby_mode(check.report) : std::nullopt;
    check.values.asleep = standby.has_value();
    check.assessment = assess_drive(check.values);
    if (standby) {
        check.summary = asleep_block(*standby);
        return;
    }
    if (!settings.history_path.isEmpty()) {
        const QDateTime time = settings.time.isValid() ? settings.time : QDateTime::currentDateTimeUtc();
        check.history = record_in_history(settings.history_path, check.report, time);
    }
    check.summary = summary_block(check.device.has_value(), check.report, check.outcome, check.history.lines,
                                  overall_line(check.assessment));
}

QString last_line(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (!line->trimmed().isEmpty())
            return line->trimmed();
    }
    return {};
}

// A check that failed with error before it had a report.
void fail(const std::exception &error, DriveCheck &check)
{
    check = {};
    check.details = DRIVE_INFO_ERROR_PREFIX + QString::fromUtf8(error.what());
}

} // namespace

DriveCheck check_volume(const QString &path, const CheckSettings &settings)
{
    DriveCheck check;
    try {
        if (const std::optional<QString> disk = find_base_device(path, settings.device_exists))
            read_disk(*disk, settings, check);
        else
            check.details = NO_DEVICE_MESSAGE;
    } catch (const std::exception &error) {
        fail(error, check);
    }
    conclude(settings, check);
    return check;
}

DriveCheck check_disk(const QString &disk, const CheckSettings &settings)
{
    DriveCheck check;
    try {
        read_disk(disk, settings, check);
    } catch (const std::exception &error) {
        fail(error, check);
    }
    conclude(settings, check);
    return check;
}

QString unreadable_reason(const DriveCheck &check)
{
    if (!check.device) {
        const QString details = check.details;
        return details.startsWith(DRIVE_INFO_ERROR_PREFIX) ? details.mid(DRIVE_INFO_ERROR_PREFIX.size())
                                                           : last_line(details);
    }
    if (check.assessment.level != DriveLevel::unknown)
        return {};
    // smartctl's bits 0 and 1: its command line was refused, or the device
    // could not be opened; -1: it did not run to its end.
    if (check.smartctl_status < 0 || (check.smartctl_status & 0x3) != 0)
        return last_line(check.report);
    return {};
}

} // namespace vellora
