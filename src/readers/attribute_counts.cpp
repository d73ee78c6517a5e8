#include "readers/summary_values.h"
#include "readers/text_scan.h"

namespace vellora {

namespace {

// The raw value of the first attribute row named name, as a whole word:
// "197 Current_Pending_Sector  -O--CK   100   100   000    -    0". A raw
// value with a remark ("0 (2 4)") is no plain count and gives nothing.
std::optional<DecimalInteger> attribute_count(QStringView text, QStringView name)
{
    qsizetype from = 0;
    qsizetype at;
    while ((at = text.indexOf(name, from)) >= 0) {
        const qsizetype end = at + name.size();
        const bool word_begins = at > 0 && is_ascii_space(text[at - 1].unicode());
        const bool word_ends = end < text.size() && is_ascii_space(text[end].unicode());
        if (word_begins && word_ends)
            return parse_plain_number(last_field(line_at(text, at)));
        from = end;
    }
    return std::nullopt;
}

} // namespace

std::optional<DecimalInteger> pending_sectors(QStringView text)
{
    return attribute_count(text, u"Current_Pending_Sector");
}

std::optional<DecimalInteger> offline_uncorrectable(QStringView text)
{
    return attribute_count(text, u"Offline_Uncorrectable");
}

} // namespace vellora
