/*
 * Finds one statistic by searching the text for its description and then checking the whole line
 * around each hit. The line is split into five blank-separated fields and a remainder, and page,
 * flags and remainder must all fit before the value is read.
 */
#include "readers/device_statistics.h"

#include "readers/text_scan.h"

#include <array>

namespace vellora {

namespace {

// "N--", "---", "-D-", maybe followed by "+": normalized, supports DSN,
// monitored condition met.
bool is_statistic_flags(QStringView flags)
{
    if (flags.endsWith(u'+'))
        flags.chop(1);
    return flags.size() == 3 && (flags[0] == u'N' || flags[0] == u'-') && (flags[1] == u'D' || flags[1] == u'-')
        && (flags[2] == u'C' || flags[2] == u'-');
}

// The fields page, offset, size, value and flags of a statistics row, and
// what follows them.
bool statistic_fields(QStringView line, std::array<QStringView, 5> &fields, QStringView &description)
{
    QStringView left = trimmed_start(line);
    for (QStringView &field : fields) {
        qsizetype end = 0;
        while (end < left.size() && !is_ascii_space(left[end].unicode()))
            ++end;
        // The line ran out before all five fields were filled, so it is no statistics row.
        if (end == 0)
            return false;
        field = left.first(end);
        left = trimmed_start(left.sliced(end));
    }
    description = trimmed_end(left);
    return true;
}

} // namespace

std::optional<DecimalInteger> device_statistic(QStringView text, QStringView page, QStringView description)
{
    qsizetype from = 0;
    qsizetype at;
    while ((at = text.indexOf(description, from)) >= 0) {
        const QStringView line = line_at(text, at);
        from = end_offset(text, line);
        std::array<QStringView, 5> fields;
        QStringView rest;
        // The remainder must equal the description, so a longer entry that merely contains it is
        // passed over.
        if (!statistic_fields(line, fields, rest) || fields[0] != page || rest != description
            || !is_statistic_flags(fields[4]))
            continue;
        // The first fitting row settles the answer: a value of "-" gives nothing, and no later row
        // is tried.
        return parse_plain_number(fields[3]);
    }
    return std::nullopt;
}

} // namespace vellora
