#include "readers/attribute_table.h"

#include "readers/text_scan.h"

namespace vellora {

namespace {

// Where the raw value starts in a row: after ID, name, flags, value, worst,
// threshold and the failure column ("FAIL"), with type and update columns
// before the failure column in the older layout ("WHEN_FAILED").
constexpr qsizetype BRIEF_RAW_FIELD = 7;
constexpr qsizetype OLD_RAW_FIELD = 9;

QList<QStringView> fields_of(QStringView line)
{
    QList<QStringView> fields;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_ascii_space(line.at(i).unicode()))
            ++i;
        const qsizetype start = i;
        while (i < line.size() && !is_ascii_space(line.at(i).unicode()))
            ++i;
        if (i > start)
            fields.append(line.sliced(start, i - start));
    }
    return fields;
}

// The leading digits of field as a count, if they fit.
bool leading_count(QStringView field, qint64 &count)
{
    qsizetype digits = 0;
    while (digits < field.size() && is_ascii_digit(field.at(digits).unicode()))
        ++digits;
    if (digits == 0 || digits > 18)
        return false;
    count = field.first(digits).toLongLong();
    return true;
}

} // namespace

QList<AttributeRow> attribute_rows(QStringView report)
{
    QList<AttributeRow> rows;
    qsizetype raw_field = -1;
    LineReader lines(report);
    QStringView line;
    while (lines.next(line)) {
        const QList<QStringView> fields = fields_of(line);
        if (fields.isEmpty()) {
            raw_field = -1; // the table ends at a blank line
            continue;
        }
        if (fields.first() == u"ID#") {
            raw_field = fields.contains(u"WHEN_FAILED") ? OLD_RAW_FIELD : BRIEF_RAW_FIELD;
            continue;
        }
        if (raw_field < 0 || fields.size() <= raw_field)
            continue;
        bool id_ok = false;
        const int id = fields.first().toInt(&id_ok);
        AttributeRow row;
        if (!id_ok || id < 1 || id > 255 || !leading_count(fields.at(raw_field), row.raw))
            continue;
        row.id = id;
        row.name = fields.at(1).toString();
        rows.append(row);
    }
    return rows;
}

} // namespace vellora
