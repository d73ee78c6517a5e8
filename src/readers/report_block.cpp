/*
 * Builds the texts shown for a drive: the raw details and the styled top of the SMART view.
 * summary_block returns early when there is no drive or no smartctl answer, and otherwise appends
 * its parts in display order. A line that brings a style keeps it, and summary_line_style picks
 * one from the wording for the rest.
 */
#include "readers/report_block.h"

#include "readers/device_access_lines.h"
#include "readers/not_run_line.h"
#include "readers/report_summary.h"

namespace vellora {

namespace {

const QString RULE = QString(40, QLatin1Char('-'));

} // namespace

QString drive_details_text(const QString &base, const QString &lsblk_info, const QString &smart_output)
{
    // One arg call fills all three places in a single pass, so a "%1" inside the report is left as
    // it is.
    return QStringLiteral("Drive info for %1:\n\n--- lsblk ---\n%2\n\n--- smartctl (i/A/H) ---\n%3")
        .arg(base, lsblk_info, smart_output);
}

QList<StyledLine> summary_block(bool drive_found, const QString &smart_output, const DeviceTypeOutcome &outcome,
                                const QList<StyledLine> &history, const std::optional<StyledLine> &overall)
{
    QList<StyledLine> block;
    const auto add = [&block](const QString &text) { block.append({text, summary_line_style(text)}); };
    add(SUMMARY_HEADING);
    if (!drive_found) {
        add(NO_OVERVIEW_MESSAGE);
        add(QString());
        return block;
    }
    // Without smartctl's own answer there is nothing to sum up, only why.
    if (const auto refusal = not_run_line(smart_output)) {
        // The style can be read without a check because not_run_line sets one on each line it
        // returns.
        block.append({refusal->text, *refusal->style});
        add(RULE);
        add(QString());
        return block;
    }
    if (overall)
        block.append(*overall);
    for (const SummaryLine &line : smart_summary_lines(smart_output) + device_access_lines(outcome, smart_output)) {
        // An empty style still counts as a style: such a line stays plain even if its words would
        // match in summary_line_style.
        if (line.style)
            block.append({line.text, *line.style});
        else
            add(line.text);
    }
    block.append(history);
    add(RULE);
    add(QString());
    return block;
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
