#pragma once

#include "readers/decimal_integer.h"

#include <QStringView>

#include <optional>

namespace vellora {

// The first match on line of (?:-|In_the_past|FAILING_NOW|Past|NOW)\s+(\d+)\s*(?:\(|$)
// (ASCII \s and \d): the raw-value column of an attribute row after its
// WHEN_FAILED column, alone or followed by a parenthesised remark. Returns
// the digits of the value.
std::optional<QStringView> raw_column_digits(QStringView line);

// The degrees of a line that ends in white space, digits (a minus sign
// before them kept), white space and "Celsius" or "C", trailing white space
// allowed.
std::optional<DecimalInteger> celsius_at_line_end(QStringView line);

// The temperature a report line gives: its raw-value column, else the degrees
// its end names, whatever their size; else the last digit run on the line
// whose value lies in 0..80 (or below 0, with a minus sign at the start of
// its word).
std::optional<DecimalInteger> temperature_on_line(QStringView line);

} // namespace vellora
