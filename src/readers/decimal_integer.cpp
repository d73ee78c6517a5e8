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
    value.negative = negative && value.digits != u"0";
    return value;
}

DecimalInteger digit_run_value(QStringView digits)
{
    const char16_t *const chars = digits.utf16();
    qsizetype first = 0;
    while (first + 1 < digits.size() && chars[first] == u'0')
        ++first;
    return DecimalInteger{false, digits.sliced(first)};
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

} // namespace vellora
