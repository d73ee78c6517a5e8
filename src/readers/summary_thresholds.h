#pragma once

#include <QtGlobal>

namespace vellora {

// The bands the summary words a report's values by. Whatever judges a drive
// from those values uses these too, so a drive is never judged by one bound
// and described by another.

// Power-on hours: more than MID_LIFE_HOURS is mid-life, more than
// DESIGN_LIFE_HOURS is beyond a drive's typical design life.
inline constexpr quint64 MID_LIFE_HOURS = 20000;
inline constexpr quint64 DESIGN_LIFE_HOURS = 30000;

// Temperature bands in degrees Celsius, each bound the highest value of its
// band: cool, normal, slightly warm, high; above HIGH_TEMPERATURE_UP_TO is
// too high.
inline constexpr quint64 COOL_TEMPERATURE_UP_TO = 35;
inline constexpr quint64 NORMAL_TEMPERATURE_UP_TO = 45;
inline constexpr quint64 WARM_TEMPERATURE_UP_TO = 55;
inline constexpr quint64 HIGH_TEMPERATURE_UP_TO = 60;

// Wear bands in percent of rated endurance used: up to WEAR_PLAIN_UP_TO is
// plain, up to WEAR_NEARING_END_UP_TO nearing the end, above it past the end.
inline constexpr quint64 WEAR_PLAIN_UP_TO = 79;
inline constexpr quint64 WEAR_NEARING_END_UP_TO = 99;

// The NVMe critical-warning bit that says the temperature is outside the
// drive's limits.
inline constexpr unsigned CRITICAL_WARNING_TEMPERATURE_BIT = 0x02;

} // namespace vellora
