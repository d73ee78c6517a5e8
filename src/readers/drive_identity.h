#pragma once

#include <QString>
#include <QStringView>

namespace vellora {

// Who a drive is, as its report names it. A name the report lacks is empty.
struct DriveIdentity {
    QString model;
    QString serial;    // as reported, placeholders included
    QString transport; // "SATA", "ATA", "NVMe", or the SCSI transport's first word ("SAS")
};

// The identity that a smartctl -i report gives.
DriveIdentity drive_identity(QStringView report);

// "Device Model:" (ATA), "Model Number:" (NVMe), "Product:" (SAS).
QString report_model(QStringView report);
// "Serial Number:" (ATA, NVMe), "Serial number:" (SAS).
QString report_serial(QStringView report);

} // namespace vellora
