#pragma once

#include <QString>

namespace vellora {

// Texts of the drive report.
inline const QString SUMMARY_HEADING = QStringLiteral("SUMMARY OF ANALYSIS");
inline const QString NO_DEVICE_MESSAGE = QStringLiteral("⚠ Could not determine device for selected path.");
inline const QString DRIVE_INFO_ERROR_PREFIX = QStringLiteral("⚠ Error getting drive info: ");
inline const QString NO_OVERVIEW_MESSAGE = QStringLiteral("⚠ SMART overview not available.");

// The output view's text for a drive: its lsblk table, then the raw report.
QString drive_details_text(const QString &base, const QString &lsblk_info, const QString &smart_output);

// The top of the SMART view: the heading, the summary lines of smart_output
// and a 40-hyphen rule, or, when no drive was found, the heading and a notice.
// Every line ends in a line feed; a found drive's block ends in an empty line.
QString summary_block(bool drive_found, const QString &smart_output);

// The SMART view style of one summary block line, chosen by its wording:
// "heading", "success", "fail", "caution", or empty for none.
QString summary_line_style(const QString &line);

} // namespace vellora
