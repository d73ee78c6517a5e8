/*
 * Turns a drive's level and its reasons into the words and style names shown to people, and the
 * level into a key for machines. Word, style and key all come from one row of a constant table,
 * while the wording of reasons comes from a switch over their kinds. The overall line joins the
 * two: the row's word and style around a short explanation of the level. Nothing here keeps state
 * that changes, so calls may come in any order.
 */
#include "engine/level_words.h"

namespace vellora {

namespace {

struct LevelShown {
    DriveLevel level;
    const char16_t *word;
    const char *style;
};

// One row per level. Dashes between clauses are en dashes (U+2013).
constexpr LevelShown LEVELS[] = {
    {DriveLevel::good, u"Good", "success"},    {DriveLevel::watch, u"Watch", "caution"},
    {DriveLevel::replace, u"Replace", "fail"}, {DriveLevel::unknown, u"Unknown", ""},
    {DriveLevel::asleep, u"Asleep", ""},
};

// Finds the row by its level, not by its position, so the order of the table matters only to the
// fallback at the end.
const LevelShown &shown(DriveLevel level)
{
    for (const LevelShown &row : LEVELS) {
        if (row.level == level)
            return row;
    }
    // Index 3 is the unknown row, shown for a level without a row of its own. A row inserted
    // before it would shift this fallback to another level.
    return LEVELS[3];
}

// "1 reallocated sector", "8 reallocated sectors".
QString count_of(qint64 count, const char *one, const char *many)
{
    // Only exactly 1 takes the singular, so 0 reads as "0 media errors".
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

} // namespace

QString level_word(DriveLevel level)
{
    return QString::fromUtf16(shown(level).word);
}

QString level_style(DriveLevel level)
{
    return QLatin1String(shown(level).style);
}

// Derived from the displayed word, so rewording a level in the table also changes the key that
// machines read.
QString level_key(DriveLevel level)
{
    return level_word(level).toLower();
}

QString reason_words(const Reason &reason)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new kind without words. The value is used only by kinds whose text holds a number.
    switch (reason.kind) {
    case ReasonKind::health_failed:
        return QStringLiteral("the drive's own health check failed");
    case ReasonKind::critical_warning:
        return QStringLiteral("a critical warning from the drive");
    case ReasonKind::spare_at_threshold:
        return QStringLiteral("spare blocks at the drive's limit");
    case ReasonKind::media_errors:
        return count_of(reason.value, "media error", "media errors");
    case ReasonKind::worn_out:
        return QStringLiteral("wear past the rated life");
    case ReasonKind::pending:
        return count_of(reason.value, "sector waiting to be remapped", "sectors waiting to be remapped");
    case ReasonKind::offline_uncorrectable:
        return count_of(reason.value, "sector its own scan could not read", "sectors its own scan could not read");
    case ReasonKind::reported_uncorrectable:
        return count_of(reason.value, "uncorrectable read error", "uncorrectable read errors");
    case ReasonKind::reallocated:
        return count_of(reason.value, "reallocated sector", "reallocated sectors");
    case ReasonKind::hours_past_design_life:
        return QStringLiteral("%1 hours, beyond the typical design life").arg(reason.value);
    case ReasonKind::temperature_high:
        return QStringLiteral("running hot at %1 \u00B0C").arg(reason.value);
    case ReasonKind::temperature_at_limit:
        return QStringLiteral("at the drive's own temperature limit");
    case ReasonKind::temperature_warning:
        return QStringLiteral("temperature outside the drive's limits");
    case ReasonKind::wear_nearing_end:
        return QStringLiteral("wear nearing the rated life");
    case ReasonKind::connection_errors:
        return count_of(reason.value, "cable or connection error", "cable or connection errors");
    }
    return {};
}

QString level_reason_words(const Assessment &assessment)
{
    switch (assessment.level) {
    case DriveLevel::good:
        return QStringLiteral("no warning signs");
    case DriveLevel::unknown:
        return QStringLiteral("no health verdict from the drive");
    case DriveLevel::asleep:
        return QStringLiteral("not woken");
    case DriveLevel::watch:
    case DriveLevel::replace:
        break;
    }
    // Only the first reason is shown, so the order of the list decides which one stands for the
    // level.
    return assessment.reasons.isEmpty() ? QString() : reason_words(assessment.reasons.first());
}

StyledLine overall_line(const Assessment &assessment)
{
    const LevelShown &row = shown(assessment.level);
    // Both texts go into a single arg call, which fills the places in one pass, so a percent sign
    // inside a reason is not taken for a placeholder.
    return {QStringLiteral(u"Overall: %1 \u2013 %2.").arg(QString::fromUtf16(row.word), level_reason_words(assessment)),
            QLatin1String(row.style)};
}

} // namespace vellora
