#pragma once

#include "readers/drive_record.h"
#include "readers/report_block.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace vellora {

// A record this much older than a report is what the report is compared
// with; a newer one of the same drive is replaced by the report's.
constexpr std::chrono::minutes HISTORY_STEP{10};

// The SMART view's history lines for now, compared with older: the newest
// earlier record of the drive at least HISTORY_STEP older, or none.
QList<StyledLine> history_lines(const std::optional<DriveRecord> &older, const DriveRecord &now);

// The line shown instead when the history cannot be used; reason says why.
StyledLine history_off_line(const QString &reason);

} // namespace vellora
