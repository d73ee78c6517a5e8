#include "readers/history_csv.h"

#include <QStringList>

namespace vellora {

namespace {

const QString HEADING =
    QStringLiteral("model,serial,time_utc,power_on_hours,temperature_c,reallocated_sectors,"
                   "verdict,critical_warning,wear_percent,spare_percent,media_errors,pending_sectors,"
                   "offline_uncorrectable");

// What a spreadsheet takes for the start of a formula.
bool starts_formula(const QString &text)
{
    static const QString FORMULA_STARTS = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && FORMULA_STARTS.contains(text.front());
}

// A drive's text as a field: one that a spreadsheet would run as a formula
// gets a leading "'", control characters other than tab are dropped, and a
// field with a comma or quote goes in quotes, its quotes doubled.
QString field(const QString &text)
{
    QString kept = starts_formula(text) ? QStringLiteral("'") : QString();
    for (const QChar c : text) {
        if (c == u'\t' || c.category() != QChar::Other_Control)
            kept += c;
    }
    if (!kept.contains(QLatin1Char(',')) && !kept.contains(QLatin1Char('"')))
        return kept;
    kept.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + kept + QLatin1Char('"');
}

QString field(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QString();
}

} // namespace

QString history_csv(const QList<DriveRecord> &records)
{
    QString csv = HEADING + QLatin1Char('\n');
    for (const DriveRecord &r : records) {
        const QStringList fields = {field(r.model),
                                    field(r.serial),
                                    r.time.toUTC().toString(Qt::ISODate),
                                    field(r.hours),
                                    field(r.temperature),
                                    field(r.reallocated),
                                    verdict_word(r.verdict),
                                    field(r.critical_warning),
                                    field(r.wear),
                                    field(r.spare),
                                    field(r.media_errors),
                                    field(r.pending),
                                    field(r.offline_uncorrectable)};
        csv += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return csv;
}

} // namespace vellora
