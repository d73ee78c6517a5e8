#pragma once

#include "readers/decimal_integer.h"
#include "readers/report_summary.h"

#include <QList>
#include <QStringView>

#include <optional>

namespace vellora {

// What an NVMe or SAS drive reports of its own condition, one line each when
// present: its critical warning, wear, spare blocks, media errors and, with
// the temperature the summary found, its own temperature limit. Each line
// carries its style.
void add_drive_condition_lines(QStringView text, const std::optional<DecimalInteger> &celsius,
                               QList<SummaryLine> &lines);

} // namespace vellora
