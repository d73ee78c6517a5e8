/*
 * Builds at most two styled summary lines on how a drive was reached and whether its SMART can be
 * used. The first depends only on the outcome of the device type retries, the second only on the
 * text of the report. Either may be absent, and an ordinary drive read directly with SMART enabled
 * gets neither.
 */
#include "readers/device_access_lines.h"

#include "readers/labelled_line.h"

#include <optional>

namespace vellora {

namespace {

const QString CAUTION = QStringLiteral("caution");
const QString PLAIN;

std::optional<SummaryLine> access_line(const DeviceTypeOutcome &outcome)
{
    switch (outcome.access) {
    case DeviceAccess::direct:
        return std::nullopt;
    case DeviceAccess::through_adapter:
        // Both values go into one arg call, so a "%" in the first is not taken for a place marker.
        // Type "sat" reads "as SATA (smartctl -d sat)"; a type that adapter_drive_kind does not
        // list appears in both places.
        return SummaryLine{QStringLiteral("Read through the USB adapter as %1 (smartctl -d %2).")
                               .arg(adapter_drive_kind(outcome.type), outcome.type),
                           PLAIN};
    case DeviceAccess::adapter_refused:
        return SummaryLine{QStringLiteral("This USB adapter did not pass health data through; connect the "
                                          "drive directly to read its health."),
                           CAUTION};
    case DeviceAccess::adapter_unsupported:
        return SummaryLine{QStringLiteral("This USB adapter does not pass health data through; connect the "
                                          "drive directly to read its health."),
                           CAUTION};
    case DeviceAccess::no_device_type:
        return SummaryLine{
            QStringLiteral("This device reports no SMART data (a virtual disk or an unsupported controller)."), PLAIN};
    }
    // Every enumerator returns above; this covers a value outside them.
    return std::nullopt;
}

// ATA prints "SMART support is:" twice, whether the drive has it, then
// whether it is on; SCSI pads the value with more blanks.
std::optional<SummaryLine> support_line(QStringView answer)
{
    const QStringView label = u"SMART support is:";
    // Each search resumes at the end of the line just found, so a first answer of "Available" does
    // not hide a "Disabled" after it. An "Enabled" matches neither test and yields no line.
    for (auto line = find_labelled_line(answer, label); line; line = find_labelled_line(answer, label, line->end)) {
        if (line->value.startsWith(QLatin1String("Unavailable")))
            return SummaryLine{QStringLiteral("The drive does not support SMART."), PLAIN};
        if (line->value.startsWith(QLatin1String("Disabled")))
            return SummaryLine{QStringLiteral("SMART is switched off on this drive."), CAUTION};
    }
    return std::nullopt;
}

} // namespace

QList<SummaryLine> device_access_lines(const DeviceTypeOutcome &outcome, QStringView answer)
{
    QList<SummaryLine> lines;
    // The order in this list is the order shown: access first, then SMART support.
    for (const auto &line : {access_line(outcome), support_line(answer)}) {
        if (line)
            lines << *line;
    }
    return lines;
}

} // namespace vellora
