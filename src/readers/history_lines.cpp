#include "readers/history_lines.h"

namespace vellora {

namespace {

// Texts. The arrow is U+2192, the dash U+2013.
const QString FIRST_CHECK =
    QStringLiteral("First check of this drive on this computer; later checks will show what changed.");
const QString NO_EARLIER_COUNTERS = QStringLiteral("No earlier check of this drive could read its health counters; "
                                                   "later checks will show what changed.");
const QString NO_CHANGE = QStringLiteral("No change in the health counters since %1.");
const QString ROSE = QStringLiteral(u"Since %1: %2 %3 \u2192 %4.");
const QString FELL = QStringLiteral(
    u"Since %1: %2 %3 \u2192 %4 \u2013 a counter fell, so this may be another drive with the same serial.");
const QString NEW_CRITICAL_WARNING = QStringLiteral("Since %1: new critical warning from the drive.");
const QString VERDICT_FAILED = QStringLiteral("Since %1: firmware check went from PASSED to FAILED.");
const QString HISTORY_OFF = QStringLiteral("History is off: %1.");

const QString FAIL = QStringLiteral("fail");
const QString CAUTION = QStringLiteral("caution");

// Wear rising by less is normal use.
constexpr qint64 WEAR_STEP = 5;
// Power-on hours falling by more than this are no clock's slip: another drive.
constexpr qint64 HOURS_FALL = 48;

// Whether after is above before by more than step, for any two 64-bit values.
bool above_by_more(qint64 after, qint64 before, qint64 step)
{
    qint64 difference = 0;
    if (after <= before)
        return false;
    // Only a difference beyond 2^63 - 1 overflows, and that is more than any step.
    return __builtin_sub_overflow(after, before, &difference) || difference > step;
}

// Compares one counter at a time and collects the lines.
class Comparison {
public:
    Comparison(const DriveRecord &before, const DriveRecord &after, const QString &since)
        : before(before)
        , after(after)
        , since(since)
    {}

    // A counter that only grows on one drive: a rise by at least step is
    // reported in style, a fall cautions of another drive.
    void growing(std::optional<qint64> DriveRecord::*counter, const QString &name, const QString &style,
                 qint64 step = 1, const QString &unit = {})
    {
        const auto a = before.*counter;
        const auto b = after.*counter;
        if (!a || !b)
            return;
        compared = true;
        if (above_by_more(*b, *a, step - 1))
            lines.append({ROSE.arg(since, name, QString::number(*a) + unit, QString::number(*b) + unit), style});
        else if (*b < *a)
            lines.append({FELL.arg(since, name, QString::number(*a) + unit, QString::number(*b) + unit), CAUTION});
    }

    // A counter that may fall on one drive: only a rise is reported.
    void rising(std::optional<qint64> DriveRecord::*counter, const QString &name)
    {
        const auto a = before.*counter;
        const auto b = after.*counter;
        if (!a || !b)
            return;
        compared = true;
        if (*b > *a)
            lines.append({ROSE.arg(since, name, QString::number(*a), QString::number(*b)), FAIL});
    }

    void spare()
    {
        if (!before.spare || !after.spare)
            return;
        compared = true;
        if (*after.spare < *before.spare)
            lines.append({ROSE.arg(since, QStringLiteral("spare blocks"), QString::number(*before.spare) + PERCENT,
                                   QString::number(*after.spare) + PERCENT),
                          CAUTION});
    }

    void critical_warning()
    {
        if (!before.critical_warning || !after.critical_warning)
            return;
        compared = true;
        if ((*after.critical_warning & ~*before.critical_warning) != 0)
            lines.append({NEW_CRITICAL_WARNING.arg(since), FAIL});
    }

    void verdict()
    {
        if (before.verdict == HealthVerdict::none || after.verdict == HealthVerdict::none)
            return;
        compared = true;
        if (before.verdict == HealthVerdict::passed && after.verdict == HealthVerdict::failed)
            lines.append({VERDICT_FAILED.arg(since), FAIL});
    }

    QList<StyledLine> result() const
    {
        if (lines.isEmpty() && compared)
            return {{NO_CHANGE.arg(since), QString()}};
        return lines;
    }

    inline static const QString PERCENT = QStringLiteral(" %");

private:
    const DriveRecord &before;
    const DriveRecord &after;
    const QString &since;
    QList<StyledLine> lines;
    bool compared = false;
};

// The baseline's local date, with the time when it is from the report's day.
QString since_text(const QDateTime &baseline, const QDateTime &now)
{
    const QDateTime local = baseline.toLocalTime();
    if (local.date() == now.toLocalTime().date())
        return local.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return local.date().toString(Qt::ISODate);
}

} // namespace

QList<StyledLine> history_lines(const EarlierChecks &earlier, const DriveRecord &now)
{
    if (!earlier.any)
        return {{FIRST_CHECK, QString()}};
    if (!earlier.baseline)
        return {{NO_EARLIER_COUNTERS, QString()}};
    const DriveRecord &before = *earlier.baseline;
    const QString since = since_text(before.time, now.time);
    if (before.hours && now.hours && above_by_more(*before.hours, *now.hours, HOURS_FALL)) {
        return {{FELL.arg(since, QStringLiteral("power-on hours"), QString::number(*before.hours),
                          QString::number(*now.hours)),
                 CAUTION}};
    }
    Comparison compare(before, now, since);
    compare.growing(&DriveRecord::reallocated, QStringLiteral("reallocated sectors"), FAIL);
    compare.rising(&DriveRecord::pending, QStringLiteral("pending sectors"));
    compare.rising(&DriveRecord::offline_uncorrectable, QStringLiteral("offline-uncorrectable sectors"));
    compare.growing(&DriveRecord::media_errors, QStringLiteral("media errors"), FAIL);
    compare.critical_warning();
    compare.verdict();
    compare.growing(&DriveRecord::wear, QStringLiteral("wear"), CAUTION, WEAR_STEP, Comparison::PERCENT);
    compare.spare();
    return compare.result();
}

StyledLine history_off_line(const QString &reason)
{
    return {HISTORY_OFF.arg(reason), QString()};
}

} // namespace vellora
