/*
 * Reads a drive's verdict in two passes over the report, one for each label, and converts verdicts
 * to words and back. A failing line returns at once, while a passing one only sets a flag shared
 * by both passes, so a pass is reported only after all the labelled lines have been seen.
 */
#include "readers/health_verdict.h"

#include "readers/labelled_line.h"

namespace vellora {

namespace {

constexpr QStringView OVERALL_HEALTH_LABEL = u"SMART overall-health self-assessment test result:";
constexpr QStringView SAS_HEALTH_LABEL = u"SMART Health Status:";
constexpr QStringView PASSED_MARK = u"PASSED";
constexpr QStringView FAILED_MARK = u"FAILED";
constexpr QStringView SAS_OK = u"OK";

} // namespace

// Worst first: the first failing line ends the search.
HealthVerdict health_verdict(QStringView text)
{
    bool passed = false;
    qsizetype from = 0;
    // "SMART overall-health self-assessment test result: FAILED!"
    while (const auto line = find_labelled_line(text, OVERALL_HEALTH_LABEL, from)) {
        // Tested before PASSED, so a value holding both words fails; contains also accepts the "!"
        // in "FAILED!".
        if (line->value.contains(FAILED_MARK))
            return HealthVerdict::failed;
        passed = passed || line->value.contains(PASSED_MARK);
        // Moves past this line; otherwise the same line would be found forever.
        from = line->end;
    }
    from = 0;
    // "SMART Health Status: FAILURE PREDICTION THRESHOLD EXCEEDED [asc=5d, ascq=10]"
    while (const auto line = find_labelled_line(text, SAS_HEALTH_LABEL, from)) {
        // Stricter than the first pass: any text but exactly "OK" is a failure, and an empty value
        // decides nothing.
        if (!line->value.isEmpty() && line->value != SAS_OK)
            return HealthVerdict::failed;
        passed = passed || line->value == SAS_OK;
        from = line->end;
    }
    return passed ? HealthVerdict::passed : HealthVerdict::none;
}

QString verdict_word(HealthVerdict verdict)
{
    switch (verdict) {
    case HealthVerdict::passed:
        return QStringLiteral("PASSED");
    case HealthVerdict::failed:
        return QStringLiteral("FAILED");
    case HealthVerdict::none:
        break;
    }
    return {};
}

HealthVerdict verdict_of_word(QStringView word)
{
    // The match is exact, so "passed" gives none.
    if (word == u"PASSED")
        return HealthVerdict::passed;
    if (word == u"FAILED")
        return HealthVerdict::failed;
    return HealthVerdict::none;
}

} // namespace vellora
