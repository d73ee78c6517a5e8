#include "readers/history_lines.h"

namespace vellora {

namespace {

// Texts. The arrow is U+2192.
const QString FIRST_CHECK =
    QStringLiteral("First check of this drive on this computer; later checks will show what changed.");
const QString NO_CHANGE = QStringLiteral("No change in the health counters since %1.");
const QString REALLOCATED_ROSE = QStringLiteral(u"Since %1: reallocated sectors %2 \u2192 %3.");
const QString MEDIA_ERRORS_ROSE = QStringLiteral(u"Since %1: media errors %2 \u2192 %3.");
const QString NEW_CRITICAL_WARNING = QStringLiteral("Since %1: new critical warning from the drive.");
const QString VERDICT_FAILED = QStringLiteral("Since %1: firmware check went from PASSED to FAILED.");
const QString WEAR_ROSE = QStringLiteral(u"Since %1: wear %2 % \u2192 %3 %.");
const QString SPARE_FELL = QStringLiteral(u"Since %1: spare blocks %2 % \u2192 %3 %.");
const QString HISTORY_OFF = QStringLiteral("History is off: %1.");

const QString FAIL = QStringLiteral("fail");
const QString CAUTION = QStringLiteral("caution");

// Wear rising by less is normal use.
constexpr qint64 WEAR_STEP = 5;

// Whether both values are known and after is above before by at least step.
bool rose(const std::optional<qint64> &before, const std::optional<qint64> &after, qint64 step = 1)
{
    return before && after && *after > *before && *after - *before >= step;
}

} // namespace

QList<StyledLine> history_lines(const std::optional<DriveRecord> &older, const DriveRecord &now)
{
    if (!older)
        return {{FIRST_CHECK, QString()}};
    const QString since = older->time.toLocalTime().date().toString(Qt::ISODate);
    const auto pair = [&since](const QString &text, qint64 a, qint64 b) {
        return text.arg(since, QString::number(a), QString::number(b));
    };
    QList<StyledLine> lines;
    if (rose(older->reallocated, now.reallocated))
        lines.append({pair(REALLOCATED_ROSE, *older->reallocated, *now.reallocated), FAIL});
    if (rose(older->media_errors, now.media_errors))
        lines.append({pair(MEDIA_ERRORS_ROSE, *older->media_errors, *now.media_errors), FAIL});
    if (older->critical_warning && now.critical_warning && (*now.critical_warning & ~*older->critical_warning) != 0)
        lines.append({NEW_CRITICAL_WARNING.arg(since), FAIL});
    if (older->verdict == HealthVerdict::passed && now.verdict == HealthVerdict::failed)
        lines.append({VERDICT_FAILED.arg(since), FAIL});
    if (rose(older->wear, now.wear, WEAR_STEP))
        lines.append({pair(WEAR_ROSE, *older->wear, *now.wear), CAUTION});
    if (rose(now.spare, older->spare))
        lines.append({pair(SPARE_FELL, *older->spare, *now.spare), CAUTION});
    if (lines.isEmpty())
        lines.append({NO_CHANGE.arg(since), QString()});
    return lines;
}

StyledLine history_off_line(const QString &reason)
{
    return {HISTORY_OFF.arg(reason), QString()};
}

} // namespace vellora
