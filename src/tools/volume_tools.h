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

// Runs `df -hT` and returns its standard output; df's standard error goes to
// ours. Throws CommandError when df cannot be started, exits non-zero, is
// killed, outlives the df limit of run_limits() (it is then ended) or prints
// invalid UTF-8.
QString run_df();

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
    std::exception_ptr failure;
};

// Runs df, then the blkid queries of its listed rows. Never throws: any
// failure is kept in the probe.
VolumeProbe probe_volumes() noexcept;

} // namespace vellora
