#pragma once

#include "readers/decimal_integer.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace vellora {

// Whether the report is of an ATA drive that says it is a solid state device.
bool is_ata_ssd(QStringView text);

// Percent of rated endurance a SATA SSD has used: its device statistics'
// "Percentage Used Endurance Indicator" (except 255, which some drives report
// from new), else 100 minus the normalized value of its first SSD_Life_Left or
// Wear_Leveling attribute (ID 100 or more) when that value counts down from
// 100. Nothing for a drive that is not an ATA SSD.
std::optional<DecimalInteger> ata_ssd_wear(QStringView text);

// Bytes written to the drive over its life: NVMe "Data Units Written" (units
// of 512,000 bytes), or an ATA drive's device statistic "Logical Sectors
// Written" times its logical sector size. Nothing when unknown or too large.
std::optional<quint64> bytes_written(QStringView text);

// "1.2 TB" or, below a rounded 1.0 TB, "0.5 GB": decimal units, one decimal,
// halves up.
QString decimal_size_text(quint64 bytes);

} // namespace vellora
