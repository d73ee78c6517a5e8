#include "readers/text_scan.h"

namespace vellora {

// The loops below read the characters through plain pointers: they cross
// whole reports, and stay quick even in unoptimised builds.

namespace {

constexpr bool is_line_break(char16_t c)
{
    return c == u'\n' || c == u'\r';
}

// The lower-case ASCII letter c stands for when case is ignored, or c itself.
constexpr char16_t fold_case(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + (u'a' - u'A'));
    if (c == u'\u212A') // KELVIN SIGN
        return u'k';
    if (c == u'\u017F') // LATIN SMALL LETTER LONG S
        return u's';
    return c;
}

} // namespace

bool LineReader::next(QStringView &line)
{
    const char16_t *const chars = text.utf16();
    const qsizetype size = text.size();
    if (pos >= size)
        return false;
    qsizetype end = pos;
    while (end < size && !is_line_break(chars[end]))
        ++end;
    line = text.sliced(pos, end - pos);
    pos = end;
    if (pos < size) {
        const bool carriage_return = chars[pos] == u'\r';
        ++pos;
        if (carriage_return && pos < size && chars[pos] == u'\n')
            ++pos;
    }
    return true;
}

QStringView line_at(QStringView text, qsizetype pos)
{
    const char16_t *const chars = text.utf16();
    qsizetype begin = pos;
    while (begin > 0 && !is_line_break(chars[begin - 1]))
        --begin;
    qsizetype end = pos;
    while (end < text.size() && !is_line_break(chars[end]))
        ++end;
    return text.sliced(begin, end - begin);
}

qsizetype find_caseless(QStringView text, QStringView word, qsizetype from)
{
    const qsizetype length = word.size();
    if (length == 0)
        return from <= text.size() ? from : -1;
    if (from > text.size() - length)
        return -1;
    const char16_t *const letters = word.utf16();
    // A quick look at the first letter rules out most places: setting bit
    // 0x20 turns an upper-case ASCII letter into its lower case.
    const char16_t first = letters[0];
    const char16_t first_other = first == u'k' ? u'\u212A' : (first == u's' ? u'\u017F' : first);
    const char16_t *const begin = text.utf16();
    const char16_t *const last = begin + (text.size() - length);
    for (const char16_t *at = begin + from; at <= last; ++at) {
        if ((*at | 0x20) != first && *at != first_other)
            continue;
        qsizetype k = 0;
        while (k < length && fold_case(at[k]) == letters[k])
            ++k;
        if (k == length)
            return at - begin;
    }
    return -1;
}

bool contains_ascii_digit(QStringView text)
{
    const char16_t *const chars = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (is_ascii_digit(chars[i]))
            return true;
    }
    return false;
}

QStringView trimmed_start(QStringView text)
{
    const char16_t *const chars = text.utf16();
    qsizetype begin = 0;
    while (begin < text.size() && is_ascii_space(chars[begin]))
        ++begin;
    return text.sliced(begin);
}

QStringView trimmed_end(QStringView text)
{
    const char16_t *const chars = text.utf16();
    qsizetype end = text.size();
    while (end > 0 && is_ascii_space(chars[end - 1]))
        --end;
    return text.first(end);
}

QStringView last_field(QStringView line)
{
    const char16_t *const chars = line.utf16();
    qsizetype end = line.size();
    while (end > 0 && is_ascii_space(chars[end - 1]))
        --end;
    qsizetype begin = end;
    while (begin > 0 && !is_ascii_space(chars[begin - 1]))
        --begin;
    return line.sliced(begin, end - begin);
}

} // namespace vellora
