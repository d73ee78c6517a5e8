#pragma once

#include "readers/health_verdict.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace vellora {

// What the history keeps of one drive report: who the drive is, when, and
// the values the summary shows. A value the report lacks is empty.
struct DriveRecord {
    QString model;
    QString serial;
    QDateTime time; // UTC
    std::optional<qint64> hours;
    std::optional<qint64> temperature;
    std::optional<qint64> reallocated; // or a SAS drive's grown defects
    HealthVerdict verdict = HealthVerdict::none;
    std::optional<qint64> critical_warning; // NVMe
    std::optional<qint64> wear;             // percent used
    std::optional<qint64> spare;            // percent left
    std::optional<qint64> media_errors;
};

// A serial that many different drives report: made only of '-', 'X', '0'
// and blanks, "Not Specified", "Default string", or shorter than 4 characters.
bool is_placeholder_serial(QStringView serial);

// The record of report taken at time, or nothing when the report names no
// drive by a real serial. A value too large for 64 bits counts as missing.
std::optional<DriveRecord> drive_record(const QString &report, const QDateTime &time);

} // namespace vellora
