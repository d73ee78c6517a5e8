#include "readers/report_block.h"

#include "readers/report_summary.h"

#include <QStringList>

namespace vellora {

namespace {

const QString RULE = QString(40, QLatin1Char('-'));

} // namespace

QString drive_details_text(const QString &base, const QString &lsblk_info, const QString &smart_output)
{
    return QStringLiteral("Drive info for %1:\n\n--- lsblk ---\n%2\n\n--- smartctl (i/A/H) ---\n%3")
        .arg(base, lsblk_info, smart_output);
}

QString summary_block(bool drive_found, const QString &smart_output)
{
    if (!drive_found)
        return SUMMARY_HEADING + QLatin1Char('\n') + NO_OVERVIEW_MESSAGE + QStringLiteral("\n\n");
    QString block = SUMMARY_HEADING + QLatin1Char('\n');
    for (const QString &line : interpret_smart_summary(smart_output).split(QLatin1Char('\n')))
        block += line + QLatin1Char('\n');
    return block + RULE + QStringLiteral("\n\n");
}

QString summary_line_style(const QString &line)
{
    // First match wins: the heading, then the verdict words of the summary.
    if (line.trimmed() == SUMMARY_HEADING)
        return QStringLiteral("heading");
    if (line.contains(QLatin1String("PASSED")))
        return QStringLiteral("success");
    if (line.contains(QLatin1String("FAILED")) || line.contains(QLatin1String("Reallocated sectors detected")))
        return QStringLiteral("fail");
    if (line.contains(QLatin1String("Higher failure risk")))
        return QStringLiteral("caution");
    return {};
}

} // namespace vellora
