#pragma once

#include "readers/health_verdict.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vellora {

// The values a drive check judges a drive by, each as the summary reads it
// from the report; a value the report lacks is empty. A counter too large
// for 64 bits is held as the largest one. New values join as fields of their
// own, empty by default.
struct DriveValues {
    bool asleep = false; // not read, so as not to wake the drive
    HealthVerdict verdict = HealthVerdict::none;
    std::optional<qint64> temperature;            // degrees Celsius
    std::optional<qint64> temperature_limit;      // the drive's own warning limit (NVMe, SAS)
    std::optional<qint64> hours;                  // power-on hours
    std::optional<qint64> reallocated;            // or a SAS drive's grown defects
    std::optional<unsigned> critical_warning;     // the NVMe critical-warning byte
    std::optional<qint64> wear;                   // percent of rated endurance used
    std::optional<qint64> spare;                  // percent of NVMe spare blocks left
    std::optional<qint64> spare_threshold;        // the percent left at which the drive warns
    std::optional<qint64> media_errors;           // NVMe media and data integrity errors
    std::optional<qint64> pending;                // ATA sectors waiting to be remapped
    std::optional<qint64> offline_uncorrectable;  // ATA sectors the offline scan could not read
    std::optional<qint64> reported_uncorrectable; // ATA errors the drive could not correct
    std::optional<qint64> connection_errors;      // ATA interface CRC errors
};

// The values of a smartctl -i -A -H report.
DriveValues drive_values(const QString &report);

// One overall level, worst first in the order of the enum's use: replace,
// watch, then good or unknown by the verdict; asleep when not read.
enum class DriveLevel { good, watch, replace, unknown, asleep };

// What decided a level: which finding, and the value behind it.
enum class ReasonKind {
    // replace
    health_failed,          // value 0: the verdict itself
    critical_warning,       // the warning byte, with a bit other than the temperature bit
    spare_at_threshold,     // spare left; bound: the threshold
    media_errors,           // the count
    worn_out,               // wear percent, 100 or more
    pending,                // the count of sectors waiting to be remapped
    offline_uncorrectable,  // the count
    reported_uncorrectable, // the count
    // watch
    reallocated,            // the count
    hours_past_design_life, // the hours; bound: the design life
    temperature_high,       // degrees, in the high or too-high band; bound: the band's lower end
    temperature_at_limit,   // degrees; bound: the drive's own limit
    temperature_warning,    // the warning byte, the temperature bit alone
    wear_nearing_end,       // wear percent, 80-99
    connection_errors,      // the count of interface CRC errors
};

struct Reason {
    ReasonKind kind;
    qint64 value = 0;
    std::optional<qint64> bound; // the limit it was held against, where one applies

    bool operator==(const Reason &) const = default;
};

struct Assessment {
    DriveLevel level = DriveLevel::unknown;
    // Every finding of replace and watch that holds, in the rule's order:
    // those of the level first. Empty for good, unknown and asleep.
    QList<Reason> reasons;
};

// The level a finding of kind calls for.
DriveLevel level_of(ReasonKind kind);

// Judges a drive by meaning from its values:
// replace: the verdict failed; a critical warning with a bit other than the
//   temperature bit; spare at or below its threshold; media errors above 0;
//   wear at or above 100 %; pending, offline-uncorrectable or
//   reported-uncorrectable sectors above 0;
// watch: reallocated sectors above 0; hours beyond the design life; a
//   temperature in the high or too-high band or at or above the drive's own
//   limit; a critical warning of the temperature bit alone; wear 80-99 %;
//   connection (CRC) errors above 0;
// good: the verdict passed and nothing above; unknown: no verdict and
// nothing above; asleep: not read.
Assessment assess_drive(const DriveValues &values);

} // namespace vellora
