#pragma once

#include "readers/report_summary.h"

#include <QList>
#include <QStringView>

namespace vellora {

// The ATA counters that most often come before a drive fails, one line each
// when above zero: sectors waiting to be remapped, sectors the drive's own
// scan could not read, read errors it could not correct, and connection
// errors, in that order. Each line carries its style.
void add_sector_lines(QStringView text, QList<SummaryLine> &lines);

// "Written so far: 1.2 TB." when the report says how much was written.
void add_written_line(QStringView text, QList<SummaryLine> &lines);

} // namespace vellora
