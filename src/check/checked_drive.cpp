/*
 * Words a checked drive for the output forms. The accessors merge two sources, preferring what the
 * drive's own report says and falling back to the lsblk entry, and the heading is built from them.
 * The summary and state functions both test for a virtual disk first and a read error second,
 * because only past those two does the check hold findings to show.
 */
#include "check/checked_drive.h"

#include "engine/level_words.h"
#include "readers/drive_record.h"
#include "readers/report_block.h"

namespace vellora {

namespace {

// Compared as a whole line in shown_summary(), so it must equal the summary block's rule exactly,
// 40 hyphens long.
const QString RULE = QString(40, QLatin1Char('-'));

// lsblk's transport names as the reports spell them.
QString transport_word(const QString &tran)
{
    if (tran == QLatin1String("nvme"))
        return QStringLiteral("NVMe");
    // Plain upper case suits the rest, such as "sata" to "SATA"; it would turn "nvme" into "NVME",
    // hence the case above.
    return tran.toUpper();
}

} // namespace

QString CheckedDrive::model() const
{
    return check.identity.model.isEmpty() ? listed.model : check.identity.model;
}

QString CheckedDrive::serial() const
{
    // Some reports carry a placeholder ("--") where lsblk knows the serial.
    return is_placeholder_serial(check.identity.serial) && !listed.serial.isEmpty() ? listed.serial
                                                                                    : check.identity.serial;
}

QString CheckedDrive::transport() const
{
    return check.identity.transport.isEmpty() ? transport_word(listed.transport) : check.identity.transport;
}

QString drive_heading(const CheckedDrive &drive)
{
    const QString model = drive.model();
    const QString serial = drive.serial();
    // All three places are filled in a single call, so a "%3" inside a model name is left as it
    // is.
    return QStringLiteral("%1 \u2013 %2 \u2013 %3")
        .arg(drive.device, model.isEmpty() ? QStringLiteral("Unknown model") : model,
             serial.isEmpty() ? QStringLiteral("no serial") : serial);
}

QList<StyledLine> shown_summary(const CheckedDrive &drive)
{
    if (drive.is_virtual)
        return {{QStringLiteral("Virtual disk \u2013 no SMART data."), QString()}};
    if (!drive.error.isEmpty())
        return {{QStringLiteral("Could not read: %1").arg(drive.error), QStringLiteral("fail")}};
    QList<StyledLine> lines;
    for (const StyledLine &line : drive.check.summary) {
        // Drops blank lines wherever they stand, not just the closing one.
        if (line.text == SUMMARY_HEADING || line.text == RULE || line.text.isEmpty())
            continue;
        lines.append(line);
    }
    return lines;
}

QString drive_state_words(const CheckedDrive &drive)
{
    if (drive.is_virtual)
        return QStringLiteral("Virtual disk \u2013 no SMART data");
    const QString word = level_word(drive.level());
    // Comes before the switch so that the reason for the failed read is shown whatever the level.
    if (!drive.error.isEmpty())
        return QStringLiteral("%1 \u2013 could not read: %2").arg(word, drive.error);
    switch (drive.level()) {
    case DriveLevel::asleep:
        return QStringLiteral("%1 \u2013 not woken").arg(word);
    case DriveLevel::unknown:
        return QStringLiteral("%1 \u2013 no health verdict").arg(word);
    case DriveLevel::good:
        return word;
    case DriveLevel::watch:
    case DriveLevel::replace:
        break;
    }
    // Reached by watch and replace alone, the levels whose reasons are spelled out, joined with
    // commas in the assessment's order.
    QStringList reasons;
    for (const Reason &reason : drive.check.assessment.reasons)
        reasons << reason_words(reason);
    return QStringLiteral("%1 \u2013 %2").arg(word, reasons.join(QStringLiteral(", ")));
}

} // namespace vellora
