/*
 * Finds attribute rows by searching the text for a name and then parsing the line around each hit.
 * Both public lookups share first_row and differ only in the test they pass it; a hit in a line
 * that is no table row, or that fails the test, is skipped and the search moves on. The results
 * are views into the caller's text, which must outlive them.
 */
#include "readers/ata_attributes.h"

#include "readers/text_scan.h"

#include <array>

namespace vellora {

namespace {

// The line cut into its first fields; the rest view holds what follows the
// last one taken, without leading white space.
template <std::size_t N> bool split_fields(QStringView line, std::array<QStringView, N> &fields, QStringView &rest)
{
    QStringView left = trimmed_start(line);
    // For two fields, "a b  c d" gives "a", "b" and the rest "c d". A line with too few fields
    // fails, and the fields taken before that stay written.
    for (QStringView &field : fields) {
        if (left.isEmpty())
            return false;
        qsizetype end = 0;
        while (end < left.size() && !is_ascii_space(left[end].unicode()))
            ++end;
        field = left.first(end);
        left = trimmed_start(left.sliced(end));
    }
    rest = trimmed_end(left);
    return true;
}

std::optional<int> attribute_id(QStringView field)
{
    // At most three digits, so the sum below stays within 999 and cannot overflow.
    if (field.isEmpty() || field.size() > 3)
        return std::nullopt;
    int id = 0;
    for (const QChar c : field) {
        if (!is_ascii_digit(c.unicode()))
            return std::nullopt;
        id = id * 10 + (c.unicode() - u'0');
    }
    return id;
}

} // namespace

std::optional<AtaAttribute> ata_attribute_row(QStringView line)
{
    // ID, name, flags, value, worst, threshold, then the brief layout's
    // FAIL column or the older layout's TYPE, UPDATED and WHEN_FAILED.
    std::array<QStringView, 7> fields;
    QStringView rest;
    if (!split_fields(line, fields, rest))
        return std::nullopt;
    const auto id = attribute_id(fields[0]);
    // A numeric id and value are required, which turns away headings and prose that happen to
    // contain an attribute's name.
    if (!id || !parse_plain_number(fields[3]))
        return std::nullopt;
    // Hexadecimal flags mark the older layout. Its TYPE is already the seventh field, so two more,
    // such as "Always" and "-", are taken before the raw value.
    if (fields[2].startsWith(u"0x")) {
        std::array<QStringView, 2> more;
        // rest is input and output at once, which works because the line is passed by value.
        if (!split_fields(rest, more, rest))
            return std::nullopt;
    }
    if (rest.isEmpty())
        return std::nullopt;
    return AtaAttribute{*id, fields[1], fields[3], rest};
}

namespace {

// Of the rows holding one of keys that accept takes, the first in the text.
template <typename Accept>
std::optional<AtaAttribute> first_row(QStringView text, std::initializer_list<QStringView> keys, Accept accept)
{
    std::optional<AtaAttribute> first;
    qsizetype first_at = -1;
    for (const QStringView key : keys) {
        qsizetype from = 0;
        qsizetype at;
        // Later keys are searched only up to the best hit so far: after a row at offset 900,
        // another key counts only before 900. The order of the keys therefore does not decide the
        // result.
        while ((at = text.indexOf(key, from)) >= 0 && (first_at < 0 || at < first_at)) {
            const QStringView line = line_at(text, at);
            const auto row = ata_attribute_row(line);
            if (row && accept(*row, key)) {
                first = row;
                first_at = at;
                break;
            }
            from = end_offset(text, line);
        }
    }
    return first;
}

} // namespace

std::optional<AtaAttribute> find_ata_attribute(QStringView text, int id, std::initializer_list<QStringView> names)
{
    // The search also hits a key inside a longer name, so the whole name is compared here.
    return first_row(text, names,
                     [id](const AtaAttribute &row, QStringView name) { return row.id == id && row.name == name; });
}

std::optional<AtaAttribute> first_ata_attribute_named(QStringView text, std::initializer_list<QStringView> prefixes,
                                                      int min_id)
{
    // A key found in the middle of a name is rejected here, as the name has to begin with it.
    return first_row(text, prefixes, [min_id](const AtaAttribute &row, QStringView prefix) {
        return row.id >= min_id && row.name.startsWith(prefix);
    });
}

std::optional<DecimalInteger> raw_count(const AtaAttribute &attribute)
{
    return parse_plain_number(attribute.raw);
}

} // namespace vellora
