#pragma once

#include "tools/root_runner.h"

#include <QString>

#include <optional>
#include <utility>

namespace vellora {

// The calls of nvme-cli's `nvme` that run an NVMe drive's self-test where
// smartctl cannot. Each runs as root through sudo -S with the stored
// password, on the controller node (/dev/nvme0 for /dev/nvme0n1), and
// returns run_as_root's result; a CommandError passes through.

// The controller node of an NVMe device path: "/dev/nvme0n1p2" gives
// "/dev/nvme0"; other paths stay as they are.
QString nvme_controller(const QString &dev);

// Whether `nvme` is on PATH or in the system's sbin folders.
bool nvme_installed();

// `nvme id-ctrl CTRL -o json`: what the controller supports.
RootRunResult fetch_nvme_id_ctrl(const QString &dev);
// `nvme device-self-test CTRL -s 1` (short) or `-s 2` (long).
RootRunResult start_nvme_selftest(const QString &dev, const QString &test_type);
// `nvme self-test-log CTRL -o json`.
RootRunResult fetch_nvme_selftest_log(const QString &dev);
// `nvme device-self-test CTRL -s 0xf`: aborts the running test.
RootRunResult stop_nvme_selftest(const QString &dev);

// The smartctl version from `smartctl --version` (as root, where it is found
// on Debian); nothing when the answer names none.
std::optional<std::pair<int, int>> installed_smartctl_version();

// Whether this system's smartctl runs NVMe self-tests (7.4 and newer). An
// unknown version counts as able: smartctl's own answer then says what is
// wrong.
bool smartctl_runs_nvme_selftests(const std::optional<std::pair<int, int>> &version);

} // namespace vellora
