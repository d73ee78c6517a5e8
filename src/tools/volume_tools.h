#pragma once

#include "readers/volume_rows.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <vector>

namespace vellora {

// At most this many `blkid` queries run at once.
inline constexpr int MAX_UUID_QUERIES = 16;

// What `df -hT` printed: its table without the lines that are not valid
// UTF-8, and what went wrong while it printed the rest (df's own first message
// line when it exited non-zero; each undecodable row, shown with U+FFFD).
struct DfOutput {
    QString text;
    QStringList problems;
};

// Runs `df -hT`. Throws CommandError when df cannot be started, is killed,
// outlives the df limit of run_limits() (it is then ended), or exits non-zero
// or prints only undecodable rows without printing a single good row.
DfOutput run_df();

// What `blkid` said about one device's UUID: its text ("root" when it printed
// nothing), or the failure that stopped the query.
struct UuidAnswer {
    QString text;
    std::exception_ptr failure;
};

// Asks blkid for the UUID of every device, several at once, and returns the
// answers in the order of devices. Blocks until all queries are done.
std::vector<UuidAnswer> fetch_uuids(const QStringList &devices);

// What the volume list shows: the listed df rows with one blkid answer each,
// or the failure that stopped df.
struct VolumeProbe {
    QList<DfRow> rows;
    std::vector<UuidAnswer> uuids;
    QStringList problems;       // listed under the rows
    std::exception_ptr failure; // what stopped the probe
};

// Runs df, then the blkid queries of its listed rows. Never throws: any
// failure is kept in the probe.
VolumeProbe probe_volumes() noexcept;

} // namespace vellora
