#pragma once

#include <QString>
#include <QStringView>

namespace vellora {

enum class HealthVerdict { none, passed, failed };

// The drive's own verdict, read from smartctl's verdict lines only:
// "SMART overall-health self-assessment test result: PASSED" (ATA, NVMe)
// and "SMART Health Status: OK" (SAS). Without such a line there is none;
// of several, a failing one wins.
HealthVerdict health_verdict(QStringView text);

// "PASSED", "FAILED", or empty for none: how records and tables name a verdict.
QString verdict_word(HealthVerdict verdict);
// The verdict verdict_word gave word; none for any other text.
HealthVerdict verdict_of_word(QStringView word);

} // namespace vellora
