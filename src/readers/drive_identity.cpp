#include "readers/drive_identity.h"

#include "readers/labelled_line.h"

namespace vellora {

namespace {

QString value_of(const std::optional<LabelledLine> &line)
{
    return line ? line->value.toString() : QString();
}

// "SATA Version is:  SATA 3.2, 6.0 Gb/s", "ATA Version is:   8",
// "NVMe Version:                       1.3", "Transport protocol:   SAS (SPL-3)".
// An NVMe report without a version line still names its PCI vendor.
QString report_transport(QStringView report)
{
    if (const auto scsi = find_labelled_line(report, u"Transport protocol:")) {
        const QStringView value = scsi->value;
        const qsizetype blank = value.indexOf(u' ');
        return (blank < 0 ? value : value.first(blank)).toString();
    }
    if (find_labelled_line(report, u"NVMe Version:") || find_labelled_line(report, u"PCI Vendor/Subsystem ID:"))
        return QStringLiteral("NVMe");
    if (find_labelled_line(report, u"SATA Version is:"))
        return QStringLiteral("SATA");
    if (find_labelled_line(report, u"ATA Version is:"))
        return QStringLiteral("ATA");
    return {};
}

} // namespace

QString report_model(QStringView report)
{
    return value_of(first_labelled_line(report, {u"Device Model:", u"Model Number:", u"Product:"}));
}

QString report_serial(QStringView report)
{
    return value_of(first_labelled_line(report, {u"Serial Number:", u"Serial number:"}));
}

DriveIdentity drive_identity(QStringView report)
{
    return {report_model(report), report_serial(report), report_transport(report)};
}

} // namespace vellora
