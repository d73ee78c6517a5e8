#pragma once

#include "readers/report_summary.h"

#include <QString>

#include <optional>

namespace vellora {

// When answer is not smartctl's (no line of it is: no password, sudo refused
// it, sudo or smartctl missing, a time-out), the one summary line that says
// so in words a person can act on; nothing for an answer of smartctl itself.
std::optional<SummaryLine> not_run_line(const QString &answer);

// Whether answer is sudo refusing the password it was given.
bool password_refused(const QString &answer);

} // namespace vellora
