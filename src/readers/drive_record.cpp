#include "readers/drive_record.h"

#include "readers/drive_identity.h"
#include "readers/labelled_line.h"
#include "readers/summary_values.h"

namespace vellora {

namespace {

constexpr qsizetype SHORTEST_SERIAL = 4;

std::optional<qint64> as_number(const std::optional<DecimalInteger> &value)
{
    if (!value)
        return std::nullopt;
    bool ok = false;
    const qint64 number = decimal_text(*value).toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<qint64> as_number(const std::optional<QString> &digits)
{
    if (!digits)
        return std::nullopt;
    return as_number(parse_decimal_integer(*digits));
}

} // namespace

bool is_placeholder_serial(QStringView serial)
{
    const QStringView trimmed = serial.trimmed();
    if (trimmed.size() < SHORTEST_SERIAL)
        return true;
    if (trimmed.compare(u"Not Specified", Qt::CaseInsensitive) == 0
        || trimmed.compare(u"Default string", Qt::CaseInsensitive) == 0)
        return true;
    for (const QChar c : trimmed) {
        if (c != u'-' && c != u'X' && c != u'0' && !c.isSpace())
            return false;
    }
    return true;
}

std::optional<DriveRecord> drive_record(const QString &report, const QDateTime &time)
{
    // "Serial Number:    S2H7J9AB506092" (ATA, NVMe), "Serial number:  8HJ39K3H" (SAS)
    const auto serial = first_labelled_line(report, {u"Serial Number:", u"Serial number:"});
    if (!serial || is_placeholder_serial(serial->value))
        return std::nullopt;
    DriveRecord record;
    record.model = report_model(report);
    record.serial = serial->value.toString();
    record.time = time.toUTC();
    record.hours = as_number(power_on_hours(report));
    record.temperature = as_number(report_temperature(report));
    record.reallocated = as_number(remapped_count(report));
    record.verdict = health_verdict(report);
    if (const auto byte = critical_warning(report))
        record.critical_warning = *byte;
    record.wear = as_number(wear_percent(report));
    record.spare = as_number(spare_percent(report));
    record.media_errors = as_number(media_errors(report));
    return record;
}

} // namespace vellora
