#include "readers/attribute_table.h"

#include "readers/ata_attributes.h"
#include "readers/text_scan.h"

namespace vellora {

namespace {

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

// Rows count only inside a table: from its "ID#" heading to the blank line
// that ends it.
QList<AttributeRow> attribute_rows(QStringView report)
{
    QList<AttributeRow> rows;
    bool in_table = false;
    LineReader lines(report);
    QStringView line;
    while (lines.next(line)) {
        const QStringView trimmed = trimmed_start(line);
        if (trimmed.isEmpty()) {
            in_table = false;
            continue;
        }
        if (trimmed.startsWith(u"ID#")) {
            in_table = true;
            continue;
        }
        const auto parsed = in_table ? ata_attribute_row(line) : std::nullopt;
        AttributeRow row;
        if (!parsed || parsed->id < 1 || parsed->id > 255 || !leading_count(parsed->raw, row.raw))
            continue;
        row.id = parsed->id;
        row.name = parsed->name.toString();
        rows.append(row);
    }
    return rows;
}

} // namespace vellora
