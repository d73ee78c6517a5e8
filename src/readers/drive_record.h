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
    std::optional<qint64> pending;               // ATA sectors waiting to be remapped
    std::optional<qint64> offline_uncorrectable; // ATA sectors the offline scan could not read
};

// Whether record holds any of the health counters a later check is compared
// by: the sector counts, media errors, wear, spare, critical warning and
// verdict (not hours or temperature).
bool has_counters(const DriveRecord &record);

// A serial that many different drives report, judged on the whole serial,
// trimmed and in any letter case: shorter than 4 characters; one character
// repeated; digits counting up from 0 or 1 ("123456789", wrapping after 9);
// "0123456789ABCDEF"; a placeholder word ("None", "Unknown", "Not Available",
// "To Be Filled By O.E.M.", "Default string", "Not Specified"); "0x" and
// zeros; or groups of zeros split by '_', '-', '.' or blanks.
bool is_placeholder_serial(QStringView serial);

// The record of report taken at time, or nothing when the report names no
// drive by a real serial. A value too large for 64 bits counts as missing.
std::optional<DriveRecord> drive_record(const QString &report, const QDateTime &time);

} // namespace vellora
