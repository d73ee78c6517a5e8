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
// Percent of rated endurance used (NVMe, SAS).
std::optional<DecimalInteger> wear_percent(QStringView text);
// Percent of NVMe spare blocks left.
std::optional<DecimalInteger> spare_percent(QStringView text);
// NVMe media and data integrity errors, as digits.
std::optional<QString> media_errors(QStringView text);
// ATA sectors waiting to be remapped (attribute Current_Pending_Sector) and
// sectors the offline scan could not read (Offline_Uncorrectable): the raw
// value of the attribute's first row when it is a plain count.
std::optional<DecimalInteger> pending_sectors(QStringView text);
std::optional<DecimalInteger> offline_uncorrectable(QStringView text);

} // namespace vellora
