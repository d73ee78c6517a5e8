#pragma once

#include "readers/drive_record.h"

#include <QList>
#include <QString>

namespace vellora {

// The records as CSV: a heading line, then one line per record in the given
// order, times in UTC (ISO 8601), empty fields for missing values.
QString history_csv(const QList<DriveRecord> &records);

} // namespace vellora
