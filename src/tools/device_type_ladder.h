#pragma once

#include "readers/device_type_answer.h"
#include "tools/root_runner.h"

#include <QString>
#include <QStringList>

namespace vellora {

// An answer of smartctl and how it reached the drive.
struct SmartAnswer {
    QString text;
    DeviceTypeOutcome outcome;
    bool password_required = false; // sudo -n refused: it would have asked for a password
    int exit_code = -1;             // smartctl's exit status; -1 when it did not run to its end
};

// Runs a call that only reads (-i -A -H, -l selftest, -c): smartctl options
// dev, as root under the C locale. With a -d type remembered for dev, at once
// with it; a remembered type that no longer reads the drive's identity is
// forgotten and the search below runs. Otherwise plainly; when smartctl's own
// message names an unknown or ambiguous USB bridge, retries with each type
// worth trying, -d before the options, until one reads the drive's identity
// (a type that cannot be run is passed over), and remembers what it found,
// unless the memory was forgotten meanwhile. Options without -i try each
// type with -i first. The answer is the accepted one, or the plain one when
// none was. mode says how smartctl is started as root.
SmartAnswer run_smartctl_read(const QStringList &options, const QString &dev, RootMode mode = RootMode::sudo_password);

// Runs a call that changes the drive (a self-test start) with the type found
// for dev, finding it first with a read-only call when none is known. Never
// retried.
QString run_smartctl_command(const QStringList &options, const QString &dev, RootMode mode = RootMode::sudo_password);

} // namespace vellora
