#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <vector>

namespace vellora {

// How long `df` may take: a hung network mount must not keep the window from
// ever appearing.
inline constexpr std::chrono::milliseconds DF_TIME_LIMIT = std::chrono::seconds(10);

// At most this many `blkid` queries run at once.
inline constexpr int MAX_UUID_QUERIES = 16;

// Runs `df -hT` directly and returns its standard output; df's standard error
// goes to ours. Throws CommandError when df cannot be started, exits non-zero,
// is killed, outlives the limit (it is then ended) or prints invalid UTF-8.
QString run_df(std::chrono::milliseconds limit = DF_TIME_LIMIT);

// What `blkid` said about one device's UUID: its text ("root" when it printed
// nothing), or the failure that stopped the query.
struct UuidAnswer {
    QString text;
    std::exception_ptr failure;
};

// Asks blkid for the UUID of every device, several at once, and returns the
// answers in the order of devices. Blocks until all queries are done.
std::vector<UuidAnswer> fetch_uuids(const QStringList &devices);

} // namespace vellora
