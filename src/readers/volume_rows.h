#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace vellora {

// One row of `df -hT`: the seven leading columns, in df's order.
struct DfRow {
    QString device;
    QString fstype;
    QString size;
    QString used;
    QString avail;
    QString percent;
    QString mountpoint;

    friend bool operator==(const DfRow &, const DfRow &) = default;
};

// Reads one data line of `df -hT`. Fields are split at runs of white space;
// the mount point is the rest of the line from its start, as df printed it,
// so "/media/user/My Passport" stays whole (and a trailing blank stays too).
// A line with fewer than seven fields gives nothing.
std::optional<DfRow> parse_df_row(QStringView line);

// Whether a row is worth diagnosing: no memory, overlay or network file
// systems, and nothing under the boot and kernel trees.
bool worth_listing(const DfRow &row);

// The rows of a whole `df -hT` output that the volume list shows, in df's
// order: the heading line dropped, short lines skipped, the filters applied.
QList<DfRow> listed_df_rows(const QString &df_output);

// The list line of a row: "{device:<12} [UUID:{uuid:<12}] {size:>6} total
// {avail:>6} free", padded with blanks, never cut.
QString volume_line(const DfRow &row, const QString &uuid);

} // namespace vellora
