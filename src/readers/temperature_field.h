#pragma once

#include "readers/decimal_integer.h"

#include <QStringView>

#include <optional>

namespace vellora {

// The first match on line of -\s+(\d+)\s*(?:\(|$) (ASCII \s and \d): the
// raw-value column after the hyphen of an attribute row, alone or followed by
// a parenthesised remark. Returns the digits of the value.
std::optional<QStringView> raw_column_digits(QStringView line);

// The temperature a report line gives: its raw-value column, whatever its
// size, else the last digit run on the line whose value lies in 0..80.
std::optional<DecimalInteger> temperature_on_line(QStringView line);

} // namespace vellora
