#pragma once

#include "engine/history_report.h"
#include "tools/smartctl.h"

#include <QString>

#include <optional>

namespace vellora {

// What one drive report's worker gathered for the window.
struct DriveReport {
    std::optional<QString> base; // absent when gathering failed
    QString info;                // the output view's text
    QString smart_output;        // the raw report, empty when gathering failed
    DeviceTypeOutcome outcome;   // how smart_output reached the drive
    ReportHistory history;       // what the drive's history says of this report
    QList<StyledLine> block;     // the top of the SMART view
};

struct DriveCheck;

// A drive check as the views show it, both texts with their line ends.
DriveReport drive_report_of(DriveCheck check);

} // namespace vellora
