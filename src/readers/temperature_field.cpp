#include "readers/temperature_field.h"

#include "readers/text_scan.h"

namespace vellora {

namespace {

// Above this a digit run is taken for a counter or an identifier, not degrees.
constexpr quint64 MAX_PLAIN_TEMPERATURE = 80;

// What the WHEN_FAILED column holds before the raw value: "-" while the
// attribute never went past its threshold, else one of these. "FAILING_NOW"
// ends in "NOW", so finding "NOW" finds it too.
constexpr QStringView PAST_FAILURE = u"Past";
constexpr QStringView PAST_FAILURE_OLD = u"In_the_past";
constexpr QStringView FAILURE_NOW = u"NOW";

bool ends_at(QStringView line, qsizetype last, QStringView word)
{
    return last + 1 >= word.size() && line.sliced(last + 1 - word.size(), word.size()) == word;
}

// Whether a WHEN_FAILED value ends at line[last].
bool failure_column_ends_at(QStringView line, qsizetype last)
{
    switch (line.utf16()[last]) {
    case u'-':
        return true;
    case u't':
        return ends_at(line, last, PAST_FAILURE) || ends_at(line, last, PAST_FAILURE_OLD);
    case u'W':
        return ends_at(line, last, FAILURE_NOW);
    default:
        return false;
    }
}

} // namespace

// "194 Temperature_Celsius     -O---K   100   100   000    -    36 (Min/Max 22/37)"
// "194 Temperature_Celsius     0x0022   115   106   000    Old_age   Always       -       35"
// "190 Airflow_Temperature_Cel -O---K   072   041   045    Past 28 (6 31 35 23 0)"
// Scanned by hand so that a line of any length costs linear time: a
// candidate's match is decided by the maximal runs of blanks and digits after
// its WHEN_FAILED value, and no such value ends inside those runs, so no
// character is read twice.
std::optional<QStringView> raw_column_digits(QStringView line)
{
    const char16_t *const chars = line.utf16();
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        if (!failure_column_ends_at(line, i)) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && is_ascii_space(chars[j]))
            ++j;
        const qsizetype digits_begin = j;
        while (j < n && is_ascii_digit(chars[j]))
            ++j;
        const qsizetype digits_end = j;
        if (digits_begin > i + 1 && digits_end > digits_begin) {
            while (j < n && is_ascii_space(chars[j]))
                ++j;
            if (j == n || chars[j] == u'(')
                return line.sliced(digits_begin, digits_end - digits_begin);
        }
        i = j;
    }
    return std::nullopt;
}

// The value of the digits at line[begin, end): negative when a minus sign
// stands right before them at the start of a word, as in "-5 Celsius".
DecimalInteger signed_run(QStringView line, qsizetype begin, qsizetype end)
{
    DecimalInteger value = digit_run_value(line.sliced(begin, end - begin));
    const bool minus = begin > 0 && line[begin - 1] == u'-'
        && (begin == 1 || is_ascii_space(line[begin - 2].unicode()) || line[begin - 2] == u':');
    value.negative = minus && value.digits != u"0";
    return value;
}

// "Temperature:                        84 Celsius" (NVMe)
// "Current Drive Temperature:     85 C" (SAS)
std::optional<DecimalInteger> celsius_at_line_end(QStringView line)
{
    QStringView rest = trimmed_end(line);
    if (rest.endsWith(u"Celsius"))
        rest.chop(7);
    else if (rest.endsWith(u'C'))
        rest.chop(1);
    else
        return std::nullopt;
    const char16_t *const chars = rest.utf16();
    qsizetype k = rest.size();
    while (k > 0 && is_ascii_space(chars[k - 1]))
        --k;
    const qsizetype digits_end = k;
    while (k > 0 && is_ascii_digit(chars[k - 1]))
        --k;
    if (digits_end == rest.size() || k == digits_end || k == 0)
        return std::nullopt;
    const qsizetype word_begin = chars[k - 1] == u'-' ? k - 1 : k;
    if (word_begin == 0 || !is_ascii_space(chars[word_begin - 1]))
        return std::nullopt;
    return signed_run(rest, k, digits_end);
}

std::optional<DecimalInteger> temperature_on_line(QStringView line)
{
    if (const auto digits = raw_column_digits(line))
        return digit_run_value(*digits);
    if (const auto celsius = celsius_at_line_end(line))
        return celsius;

    // "Temperature Sensor 1:               52 Celsius" gives 52, not 1.
    const char16_t *const chars = line.utf16();
    std::optional<DecimalInteger> last_plausible;
    qsizetype i = 0;
    while (i < line.size()) {
        if (!is_ascii_digit(chars[i])) {
            ++i;
            continue;
        }
        const qsizetype begin = i;
        while (i < line.size() && is_ascii_digit(chars[i]))
            ++i;
        const DecimalInteger value = signed_run(line, begin, i);
        if (compare_decimal(value, MAX_PLAIN_TEMPERATURE) <= 0)
            last_plausible = value;
    }
    return last_plausible;
}

} // namespace vellora
