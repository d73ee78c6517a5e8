#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace vellora {

// An integer read from tool output, exact at any length: it stays text, so a
// counter of any size neither overflows nor loses digits.
struct DecimalInteger {
    bool negative = false;
    QStringView digits; // no leading zeros; "0" for zero, which is never negative
};

// A whole field that is an optional "+" or "-" followed by ASCII digits only.
std::optional<DecimalInteger> parse_decimal_integer(QStringView field);

// A whole field of ASCII digits only, without sign: a count or a percentage.
std::optional<DecimalInteger> parse_plain_number(QStringView field);

// A run of ASCII digits, which is never negative.
DecimalInteger digit_run_value(QStringView digits);

// The digits of a whole field of ASCII digits that may be grouped in threes
// by "," ("10,093"), without the commas; nothing for any other field.
std::optional<QString> ungrouped_digits(QStringView field);

// Canonical decimal: "+8" and "008" give "8", "-0" gives "0".
QString decimal_text(const DecimalInteger &value);

// Less than, equal to or greater than bound: a negative number, 0 or a positive one.
int compare_decimal(const DecimalInteger &value, quint64 bound);
int compare_decimals(const DecimalInteger &value, const DecimalInteger &other);

} // namespace vellora
