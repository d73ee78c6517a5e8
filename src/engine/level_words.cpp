#include "engine/level_words.h"

namespace vellora {

namespace {

// "1 media error", "8 media errors".
QString counted(qint64 count, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

} // namespace

QString level_word(DriveLevel level)
{
    switch (level) {
    case DriveLevel::good:
        return QStringLiteral("Good");
    case DriveLevel::watch:
        return QStringLiteral("Watch");
    case DriveLevel::replace:
        return QStringLiteral("Replace");
    case DriveLevel::asleep:
        return QStringLiteral("Asleep");
    case DriveLevel::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

QString level_key(DriveLevel level)
{
    return level_word(level).toLower();
}

QString reason_words(const Reason &reason)
{
    const qint64 bound = reason.bound.value_or(0);
    switch (reason.kind) {
    case ReasonKind::health_failed:
        return QStringLiteral("health check failed");
    case ReasonKind::critical_warning:
        return QStringLiteral("critical warning 0x%1").arg(reason.value, 2, 16, QLatin1Char('0'));
    case ReasonKind::spare_at_threshold:
        return QStringLiteral("%1 % spare left (limit %2 %)").arg(reason.value).arg(bound);
    case ReasonKind::media_errors:
        return counted(reason.value, QStringLiteral("media error"), QStringLiteral("media errors"));
    case ReasonKind::worn_out:
    case ReasonKind::wear_nearing_end:
        return QStringLiteral("%1 % of rated life used").arg(reason.value);
    case ReasonKind::reallocated:
        return counted(reason.value, QStringLiteral("reallocated sector"), QStringLiteral("reallocated sectors"));
    case ReasonKind::hours_past_design_life:
        return QStringLiteral("%1 power-on hours").arg(reason.value);
    case ReasonKind::temperature_high:
        return QStringLiteral("hot at %1 \u00B0C").arg(reason.value);
    case ReasonKind::temperature_at_limit:
        return QStringLiteral("%1 \u00B0C, at its limit of %2 \u00B0C").arg(reason.value).arg(bound);
    case ReasonKind::temperature_warning:
        return QStringLiteral("temperature warning");
    }
    return {};
}

} // namespace vellora
