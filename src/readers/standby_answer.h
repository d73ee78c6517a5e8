#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace vellora {

// The exit status smartctl is told to end with (-n standby,3) when it leaves
// a sleeping drive alone.
constexpr int STANDBY_EXIT_STATUS = 3;

// The power mode named by smartctl's "Device is in {MODE} mode, exit(3)"
// line, which it prints instead of reading a drive it would have to wake.
// Absent when answer holds no such line.
std::optional<QString> standby_mode(QStringView answer);

} // namespace vellora
