#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace vellora {

// One row of an ATA drive's SMART attribute table with a plain count for
// its raw value.
struct AttributeRow {
    int id = 0;
    QString name; // "Reallocated_Sector_Ct"
    qint64 raw = 0;
};

// The rows of report's attribute table (either of smartctl's layouts) whose
// raw value starts with a count that fits 64 bits: "35 (Min/Max 20/45)"
// counts 35. Rows of other ids, or of no table, are not there.
QList<AttributeRow> attribute_rows(QStringView report);

} // namespace vellora
