#pragma once

#include "readers/device_type_answer.h"
#include "readers/report_summary.h"

#include <QList>
#include <QStringView>

namespace vellora {

// What the summary says about how the drive was read: through which USB
// adapter type, or why it gave no health data, and whether its SMART is
// missing or switched off (from answer, the report shown). Each line carries
// its style, "" for none.
QList<SummaryLine> device_access_lines(const DeviceTypeOutcome &outcome, QStringView answer);

} // namespace vellora
