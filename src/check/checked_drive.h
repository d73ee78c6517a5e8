#pragma once

#include "engine/drive_check.h"
#include "readers/drive_list.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace vellora {

// One drive of a check run: what lsblk listed and what the check found.
struct CheckedDrive {
    QString device;          // "/dev/sda"
    QString name;            // "sda", for labels
    ListedDrive listed;      // lsblk's entry: names the drive when its report does not
    bool is_virtual = false; // a virtual disk, listed and not read
    DriveCheck check;
    QString error; // why the drive could not be read; empty when it was

    DriveLevel level() const { return check.assessment.level; }
    QString model() const;     // the report's, else lsblk's; empty when neither names it
    QString serial() const;    // likewise
    QString transport() const; // "SATA", "NVMe", "USB", "SAS", ...; empty when unknown
};

// What one run of `vellora --check` found.
struct CheckRun {
    QDateTime checked_at; // local time, with its offset from UTC
    QList<CheckedDrive> drives;
};

// "{device} – {model} – {serial}", with "Unknown model" and "no serial"
// for what nothing names.
QString drive_heading(const CheckedDrive &drive);

// The summary lines of a drive as the window shows them, history included,
// without the block's heading, rule and closing blank line.
QList<StyledLine> shown_summary(const CheckedDrive &drive);

// The state of a drive in words: "Watch – 8 reallocated sectors, 35412
// power-on hours", "Good", "Asleep – not woken", "Virtual disk – no SMART
// data", "Unknown – {why}".
QString drive_state_words(const CheckedDrive &drive);

} // namespace vellora
