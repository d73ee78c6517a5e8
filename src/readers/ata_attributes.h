#pragma once

#include "readers/decimal_integer.h"

#include <QStringView>

#include <initializer_list>
#include <optional>

namespace vellora {

// One row of an ATA attribute table, as views into the report.
struct AtaAttribute {
    int id = 0;
    QStringView name;
    QStringView value; // the normalized value, "099"
    QStringView raw;   // the rest of the row after the fixed columns: "0", "34 (Min/Max 20/45)"
};

// The row of line, in either layout smartctl prints:
// "197 Current_Pending_Sector  0x0012   100   100   000    Old_age   Always       -       0"
// "197 Current_Pending_Sector  -O--CK   100   100   000    -    0"
std::optional<AtaAttribute> ata_attribute_row(QStringView line);

// The first row with the given id whose name is one of names. An attribute is
// known by its name and number together: drives reuse numbers, and smartctl
// renames an attribute it knows to be bogus on a drive.
std::optional<AtaAttribute> find_ata_attribute(QStringView text, int id, std::initializer_list<QStringView> names);

// The first row whose name begins with one of prefixes and whose id is at
// least min_id.
std::optional<AtaAttribute> first_ata_attribute_named(QStringView text, std::initializer_list<QStringView> prefixes,
                                                      int min_id);

// The raw value of a counter that is a plain integer ("16"); nothing for a
// composite raw value such as "0 (2 4)".
std::optional<DecimalInteger> raw_count(const AtaAttribute &attribute);

} // namespace vellora
