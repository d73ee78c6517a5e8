#include "readers/temperature_field.h"

#include "readers/text_scan.h"

namespace vellora {

namespace {

// Above this a digit run is taken for a counter or an identifier, not degrees.
constexpr quint64 MAX_PLAIN_TEMPERATURE = 80;

} // namespace

// "194 Temperature_Celsius     -O---K   100   100   000    -    36 (Min/Max 22/37)"
// "194 Temperature_Celsius     0x0022   115   106   000    Old_age   Always       -       35"
// Scanned by hand so that a line of any length costs linear time: a hyphen's
// candidate match is decided by the maximal runs of blanks and digits after
// it, and no hyphen lies inside those runs, so no character is read twice.
std::optional<QStringView> raw_column_digits(QStringView line)
{
    const char16_t *const chars = line.utf16();
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        if (chars[i] != u'-') {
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

std::optional<DecimalInteger> temperature_on_line(QStringView line)
{
    if (const auto digits = raw_column_digits(line))
        return digit_run_value(*digits);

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
        const DecimalInteger value = digit_run_value(line.sliced(begin, i - begin));
        if (compare_decimal(value, MAX_PLAIN_TEMPERATURE) <= 0)
            last_plausible = value;
    }
    return last_plausible;
}

} // namespace vellora
