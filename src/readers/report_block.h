#pragma once

#include "readers/device_type_answer.h"

#include <QList>
#include <QString>

#include <optional>

namespace vellora {

// Texts of the drive report.
inline const QString SUMMARY_HEADING = QStringLiteral("SUMMARY OF ANALYSIS");
inline const QString NO_DEVICE_MESSAGE = QStringLiteral("⚠ Could not determine device for selected path.");
inline const QString DRIVE_INFO_ERROR_PREFIX = QStringLiteral("⚠ Error getting drive info: ");
inline const QString NO_OVERVIEW_MESSAGE = QStringLiteral("⚠ SMART overview not available.");

// The output view's text for a drive: its lsblk table, then the raw report.
QString drive_details_text(const QString &base, const QString &lsblk_info, const QString &smart_output);

// A line of the SMART view, without its line feed, and its style ("" for none).
struct StyledLine {
    QString text;
    QString style;
};

// The top of the SMART view, line by line: the heading, the overall line, the
// summary lines of smart_output, what outcome says of how the drive was read,
// the history lines, a 40-hyphen rule and an empty line; when smartctl did
// not run, the heading, the one line that says why and the rule; when no
// drive was found, the heading, a notice and an empty line.
QList<StyledLine> summary_block(bool drive_found, const QString &smart_output, const DeviceTypeOutcome &outcome = {},
                                const QList<StyledLine> &history = {},
                                const std::optional<StyledLine> &overall = std::nullopt);

// The SMART view style of one summary block line, chosen by its wording:
// "heading", "success", "fail", "caution", or empty for none. For the lines
// that name no style of their own.
QString summary_line_style(const QString &line);

} // namespace vellora
