#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vellora {

// Runs a query tool and returns its text the way run_cmd does.
using QueryRunner = std::function<QString(const QStringList &)>;
// Whether a device path names an existing entry.
using PathExists = std::function<bool(const QString &)>;

// How many parent links are followed at most. Real stacks are a few levels
// deep; the bound only stops an answer that loops.
inline constexpr int MAX_PARENT_STEPS = 8;

// True when path exists; a symbolic link counts only if its target exists.
bool device_node_exists(const QString &path);

// The whole-disk device behind a mount point or a /dev path: the source that
// findmnt names, then its parents in lsblk's device table while there is
// exactly one. Absent when no existing device comes out. An empty exists
// means the real test, device_node_exists.
std::optional<QString> lookup_base_device(const QString &any_path, const QueryRunner &run,
                                          const PathExists &exists);

} // namespace vellora
