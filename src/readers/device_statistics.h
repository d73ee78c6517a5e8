#pragma once

#include "readers/decimal_integer.h"

#include <QStringView>

#include <optional>

namespace vellora {

// The value of one entry of an ATA drive's device statistics (smartctl
// -l devstat), found by its page and description:
// "0x07  0x008  1               3  N--  Percentage Used Endurance Indicator"
// Nothing when the entry is missing or its value is not valid ("-").
std::optional<DecimalInteger> device_statistic(QStringView text, QStringView page, QStringView description);

} // namespace vellora
