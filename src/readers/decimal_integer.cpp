/*
 * Checks a text field and turns it into a sign plus digits, then prints or compares numbers in
 * that form without converting them whole. parse_plain_number refuses a sign and hands on to
 * parse_decimal_integer, which checks each character and leaves the stripping of zeros to
 * digit_run_value. The comparisons rely on that stripping, since they judge by length first. The
 * digits are a view into the caller's text, which must outlive the value.
 */
#include "readers/decimal_integer.h"

#include "readers/text_scan.h"

namespace vellora {

namespace {

// Up to 19 digits fit an unsigned 64-bit value; more exceed every bound.
constexpr qsizetype MAX_EXACT_DIGITS = 19;

} // namespace

std::optional<DecimalInteger> parse_decimal_integer(QStringView field)
{
    bool negative = false;
    if (field.startsWith(u'+') || field.startsWith(u'-')) {
        negative = field.startsWith(u'-');
        field = field.sliced(1);
    }
    if (field.isEmpty())
        return std::nullopt;
    const char16_t *const chars = field.utf16();
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (!is_ascii_digit(chars[i]))
            return std::nullopt;
    }
    DecimalInteger value = digit_run_value(field);
    // "-0" strips to "0" and loses its sign here; otherwise compare_decimal would place it below a
    // bound of 0.
    value.negative = negative && value.digits != u"0";
    return value;
}

std::optional<DecimalInteger> parse_plain_number(QStringView field)
{
    if (field.startsWith(u'+') || field.startsWith(u'-'))
        return std::nullopt;
    return parse_decimal_integer(field);
}

DecimalInteger digit_run_value(QStringView digits)
{
    const char16_t *const chars = digits.utf16();
    qsizetype first = 0;
    // Stops one short of the end, so "000" keeps its last "0" instead of becoming empty.
    while (first + 1 < digits.size() && chars[first] == u'0')
        ++first;
    return DecimalInteger{false, digits.sliced(first)};
}

std::optional<QString> ungrouped_digits(QStringView field)
{
    const char16_t *const chars = field.utf16();
    QString digits;
    digits.reserve(field.size());
    // Digits since the last comma, or since the start before any comma.
    qsizetype group = 0;
    bool grouped = false;
    // A comma is taken after one to three digits at first and after exactly three from then on:
    // "10,093" has groups of 2 and 3, while "1234,567" fails at its comma. Without commas the run
    // may have any length.
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (is_ascii_digit(chars[i])) {
            digits += QChar(chars[i]);
            ++group;
        } else if (chars[i] == u',' && group > 0 && (grouped ? group == 3 : group <= 3)) {
            grouped = true;
            group = 0;
        } else {
            return std::nullopt;
        }
    }
    // The last group has no comma after it to trigger the check: this refuses an empty field,
    // "10," and "1,23".
    if (group == 0 || (grouped && group != 3))
        return std::nullopt;
    return digits;
}

QString decimal_text(const DecimalInteger &value)
{
    return value.negative ? QLatin1Char('-') + value.digits.toString() : value.digits.toString();
}

int compare_decimal(const DecimalInteger &value, quint64 bound)
{
    if (value.negative)
        return -1;
    if (value.digits.size() > MAX_EXACT_DIGITS)
        return 1;
    quint64 magnitude = 0;
    for (qsizetype i = 0; i < value.digits.size(); ++i)
        magnitude = magnitude * 10 + (value.digits.utf16()[i] - u'0');
    return magnitude < bound ? -1 : (magnitude > bound ? 1 : 0);
}

int compare_decimals(const DecimalInteger &value, const DecimalInteger &other)
{
    if (value.negative != other.negative)
        return value.negative ? -1 : 1;
    // Without leading zeros, the longer magnitude is the larger.
    int magnitude = value.digits.size() != other.digits.size() ? (value.digits.size() < other.digits.size() ? -1 : 1)
                                                               : value.digits.compare(other.digits);
    magnitude = magnitude < 0 ? -1 : (magnitude > 0 ? 1 : 0);
    // Between two negative numbers the larger magnitude is the smaller value: for -5 and -3 the
    // magnitudes give 1, the result is -1.
    return value.negative ? -magnitude : magnitude;
}

} // namespace vellora
