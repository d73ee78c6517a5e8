/*
 * Reads a drive's values from its smartctl report and judges them. drive_values fills a
 * DriveValues through the report readers; assess_drive runs each finding of LADDER over it,
 * collects the ones that hold and takes the level from the first. The order of LADDER therefore
 * carries meaning: every replace finding must stand before the watch findings. The functions keep
 * no state, and the caller sets asleep between the two calls.
 */
#include "engine/drive_assessment.h"

#include "readers/summary_thresholds.h"
#include "readers/summary_values.h"

#include <limits>

namespace vellora {

namespace {

// A counter's value; one beyond 64 bits is held as the largest of its sign,
// so that a huge count still counts.
std::optional<qint64> saturated(const std::optional<DecimalInteger> &value)
{
    if (!value)
        return std::nullopt;
    bool ok = false;
    // The conversion fails for a number outside 64 bits, and the sign then picks the limit:
    // 99999999999999999999 becomes 9223372036854775807.
    const qint64 number = decimal_text(*value).toLongLong(&ok);
    if (ok)
        return number;
    return value->negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

std::optional<qint64> saturated(const std::optional<QString> &digits)
{
    if (!digits)
        return std::nullopt;
    return saturated(parse_decimal_integer(*digits));
}

// One rung of the ladder: the finding it makes of values, if any.
using Finding = std::optional<Reason> (*)(const DriveValues &);

// Lets each finding state its condition and its reason in one expression; a condition that does
// not hold gives an empty result.
std::optional<Reason> when(bool holds, ReasonKind kind, qint64 value, std::optional<qint64> bound = std::nullopt)
{
    return holds ? std::optional(Reason{kind, value, bound}) : std::nullopt;
}

// Values are signed, so the bounds must be too. Compared with an unsigned 64-bit bound, a
// temperature of -5 would turn into 18446744073709551611 and count as too hot.
constexpr qint64 as_signed(quint64 bound)
{
    return qint64(bound);
}

std::optional<Reason> health_failed(const DriveValues &v)
{
    return when(v.verdict == HealthVerdict::failed, ReasonKind::health_failed, 0);
}

std::optional<Reason> warning_beyond_temperature(const DriveValues &v)
{
    // The temperature bit is masked out for the test only; the reason carries the whole byte. An
    // absent byte counts as 0 and gives no finding.
    const unsigned byte = v.critical_warning.value_or(0);
    return when((byte & ~CRITICAL_WARNING_TEMPERATURE_BIT) != 0, ReasonKind::critical_warning, byte);
}

std::optional<Reason> spare_at_threshold(const DriveValues &v)
{
    // Both values are needed: an absent spare taken as 0 would look used up. Equality counts, so
    // 10 left at a threshold of 10 is a finding.
    if (!v.spare || !v.spare_threshold)
        return std::nullopt;
    return when(*v.spare <= *v.spare_threshold, ReasonKind::spare_at_threshold, *v.spare, v.spare_threshold);
}

std::optional<Reason> media_errors_found(const DriveValues &v)
{
    // An absent counter is taken as 0, which gives no finding. The other counter findings below
    // work the same way.
    return when(v.media_errors.value_or(0) > 0, ReasonKind::media_errors, v.media_errors.value_or(0));
}

std::optional<Reason> worn_out(const DriveValues &v)
{
    return when(v.wear.value_or(0) > as_signed(WEAR_NEARING_END_UP_TO), ReasonKind::worn_out, v.wear.value_or(0));
}

std::optional<Reason> pending(const DriveValues &v)
{
    return when(v.pending.value_or(0) > 0, ReasonKind::pending, v.pending.value_or(0));
}

std::optional<Reason> offline_uncorrectable(const DriveValues &v)
{
    return when(v.offline_uncorrectable.value_or(0) > 0, ReasonKind::offline_uncorrectable,
                v.offline_uncorrectable.value_or(0));
}

std::optional<Reason> reported_uncorrectable(const DriveValues &v)
{
    return when(v.reported_uncorrectable.value_or(0) > 0, ReasonKind::reported_uncorrectable,
                v.reported_uncorrectable.value_or(0));
}

std::optional<Reason> reallocated(const DriveValues &v)
{
    return when(v.reallocated.value_or(0) > 0, ReasonKind::reallocated, v.reallocated.value_or(0));
}

std::optional<Reason> hours_past_design_life(const DriveValues &v)
{
    // Strictly beyond: a drive at exactly the design life is not yet a finding.
    return when(v.hours.value_or(0) > as_signed(DESIGN_LIFE_HOURS), ReasonKind::hours_past_design_life,
                v.hours.value_or(0), as_signed(DESIGN_LIFE_HOURS));
}

std::optional<Reason> temperature_high(const DriveValues &v)
{
    if (!v.temperature)
        return std::nullopt;
    // The bound reported is the first degree that counts as high, hence the + 1: if the warm band
    // ended at 50, it would be 51.
    return when(*v.temperature > as_signed(WARM_TEMPERATURE_UP_TO), ReasonKind::temperature_high, *v.temperature,
                as_signed(WARM_TEMPERATURE_UP_TO) + 1);
}

std::optional<Reason> temperature_at_limit(const DriveValues &v)
{
    if (!v.temperature || !v.temperature_limit)
        return std::nullopt;
    return when(*v.temperature >= *v.temperature_limit, ReasonKind::temperature_at_limit, *v.temperature,
                v.temperature_limit);
}

std::optional<Reason> temperature_warning(const DriveValues &v)
{
    // Equality with the lone bit keeps this apart from warning_beyond_temperature, so one byte
    // never gives both findings.
    return when(v.critical_warning == CRITICAL_WARNING_TEMPERATURE_BIT, ReasonKind::temperature_warning,
                CRITICAL_WARNING_TEMPERATURE_BIT);
}

std::optional<Reason> wear_nearing_end(const DriveValues &v)
{
    const qint64 wear = v.wear.value_or(0);
    // The upper bound is the one worn_out starts above, so the two never hold together and leave
    // no gap between them.
    return when(wear > as_signed(WEAR_PLAIN_UP_TO) && wear <= as_signed(WEAR_NEARING_END_UP_TO),
                ReasonKind::wear_nearing_end, wear);
}

std::optional<Reason> connection_errors(const DriveValues &v)
{
    return when(v.connection_errors.value_or(0) > 0, ReasonKind::connection_errors, v.connection_errors.value_or(0));
}

// Worst first; each rung's level is level_of its kind.
constexpr Finding LADDER[] = {
    health_failed,    warning_beyond_temperature, spare_at_threshold,     media_errors_found, worn_out,
    pending,          offline_uncorrectable,      reported_uncorrectable, reallocated,        hours_past_design_life,
    temperature_high, temperature_at_limit,       temperature_warning,    wear_nearing_end,   connection_errors,
};

} // namespace

// Does not set asleep: a report alone does not decide that here. conclude in drive_check.cpp sets
// it before it calls assess_drive.
DriveValues drive_values(const QString &report)
{
    DriveValues values;
    values.verdict = health_verdict(report);
    values.temperature = saturated(report_temperature(report));
    values.temperature_limit = saturated(temperature_limit(report));
    values.hours = saturated(power_on_hours(report));
    values.reallocated = saturated(remapped_count(report));
    values.critical_warning = critical_warning(report);
    values.wear = saturated(wear_percent(report));
    values.spare = saturated(spare_percent(report));
    values.spare_threshold = saturated(spare_threshold_percent(report));
    values.media_errors = saturated(media_errors(report));
    values.pending = saturated(pending_sectors(report));
    values.offline_uncorrectable = saturated(offline_uncorrectable(report));
    values.reported_uncorrectable = saturated(reported_uncorrectable(report));
    values.connection_errors = saturated(connection_errors(report));
    return values;
}

DriveLevel level_of(ReasonKind kind)
{
    // A new kind needs a case here and a finding in LADDER, placed by its level; a kind without a
    // case falls through to watch.
    switch (kind) {
    case ReasonKind::health_failed:
    case ReasonKind::critical_warning:
    case ReasonKind::spare_at_threshold:
    case ReasonKind::media_errors:
    case ReasonKind::worn_out:
    case ReasonKind::pending:
    case ReasonKind::offline_uncorrectable:
    case ReasonKind::reported_uncorrectable:
        return DriveLevel::replace;
    case ReasonKind::reallocated:
    case ReasonKind::hours_past_design_life:
    case ReasonKind::temperature_high:
    case ReasonKind::temperature_at_limit:
    case ReasonKind::temperature_warning:
    case ReasonKind::wear_nearing_end:
    case ReasonKind::connection_errors:
        break;
    }
    return DriveLevel::watch;
}

Assessment assess_drive(const DriveValues &values)
{
    // Comes before the findings, so that a drive left asleep is not judged by values that were not
    // read from it.
    if (values.asleep)
        return {DriveLevel::asleep, {}};
    Assessment assessment;
    // Does not stop at the first match, so lesser findings are reported too. With 3 media errors
    // and 8 reallocated sectors both are listed, media errors first, and the level is replace.
    for (const Finding finding : LADDER) {
        if (const std::optional<Reason> reason = finding(values))
            assessment.reasons.append(*reason);
    }
    // A passed verdict counts only when nothing was found. A failed one has already given a
    // reason, so it cannot end up as unknown.
    if (!assessment.reasons.isEmpty())
        assessment.level = level_of(assessment.reasons.first().kind);
    else if (values.verdict == HealthVerdict::passed)
        assessment.level = DriveLevel::good;
    else
        assessment.level = DriveLevel::unknown;
    return assessment;
}

} // namespace vellora
