#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vellora {

// Condenses a smartctl -i -A -H report into plain-language lines joined by
// line feeds: remapped sectors, power-on hours, temperature, overall health,
// then what an NVMe or SAS drive says of its warnings, wear, spare blocks,
// media errors and temperature limit. Pure; accepts any text.
QString interpret_smart_summary(const QString &smart_text);

// One line of the summary.
struct SummaryLine {
    QString text;
    // The SMART view style of a line after the four topics: "fail",
    // "caution", or empty for none. Absent for the four topics' own lines,
    // which the view styles by their wording.
    std::optional<QString> style;
};

// The lines interpret_smart_summary joins, in their order.
QList<SummaryLine> smart_summary_lines(const QString &smart_text);

} // namespace vellora
