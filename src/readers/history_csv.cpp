#include "readers/history_csv.h"

#include <QStringList>

namespace vellora {

namespace {

const QString HEADING = QStringLiteral("model,serial,time_utc,power_on_hours,temperature_c,reallocated_sectors,"
                                       "verdict,critical_warning,wear_percent,spare_percent,media_errors");

// A field with a comma, quote or line break goes in quotes, its quotes doubled.
QString field(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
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
        const QStringList fields = {
            field(r.model),          field(r.serial),           r.time.toUTC().toString(Qt::ISODate),
            field(r.hours),          field(r.temperature),      field(r.reallocated),
            verdict_word(r.verdict), field(r.critical_warning), field(r.wear),
            field(r.spare),          field(r.media_errors)};
        csv += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return csv;
}

} // namespace vellora
