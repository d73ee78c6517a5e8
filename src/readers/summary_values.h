#pragma once

#include "readers/decimal_integer.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace vellora {

// The values the summary reads from a smartctl -i -A -H report, each found
// the way the summary finds it. A DecimalInteger views into text.

// Reallocated sectors, or a SAS drive's grown defects.
std::optional<DecimalInteger> remapped_count(QStringView text);
// Power-on hours, in canonical decimal.
std::optional<QString> power_on_hours(QStringView text);
// The drive temperature in degrees Celsius.
std::optional<DecimalInteger> report_temperature(QStringView text);
// The NVMe critical-warning byte.
std::optional<unsigned> critical_warning(QStringView text);
// Percent of rated endurance used (NVMe, SAS, SATA SSD).
std::optional<DecimalInteger> wear_percent(QStringView text);
// Percent of NVMe spare blocks left.
std::optional<DecimalInteger> spare_percent(QStringView text);
// The percent of spare blocks left at or below which the NVMe drive warns.
std::optional<DecimalInteger> spare_threshold_percent(QStringView text);
// NVMe media and data integrity errors, as digits.
std::optional<QString> media_errors(QStringView text);
// The drive's own temperature warning limit in degrees Celsius (NVMe with
// -c, SAS), when above 0.
std::optional<DecimalInteger> temperature_limit(QStringView text);

// ATA counters, from the raw values of the attribute table: sectors waiting
// to be remapped (197), sectors the drive's offline scan could not read
// (198), errors it reported it could not correct (187), interface CRC
// errors (199). A raw value that is not a plain integer counts as missing.
std::optional<DecimalInteger> pending_sectors(QStringView text);
std::optional<DecimalInteger> offline_uncorrectable(QStringView text);
std::optional<DecimalInteger> reported_uncorrectable(QStringView text);
std::optional<DecimalInteger> connection_errors(QStringView text);

} // namespace vellora
