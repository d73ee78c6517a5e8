/*
 * Turns one finished check run into Nagios plugin output: a status line, performance data after a
 * bar, then one line per drive. nagios_output builds the prefix first, because its length decides
 * how much room the drive text has. That text names the drives that are neither good nor asleep,
 * or counts the drives when there are none. Levels, reasons and values come ready in the run, and
 * no state is kept between calls.
 */
#include "check/check_forms.h"

#include "check/check_status.h"
#include "engine/level_words.h"

#include <algorithm>

namespace vellora {

namespace {

// The first line's text stays below this where the drives allow.
constexpr qsizetype FIRST_LINE_LIMIT = 79;

// A counter's rise since the record the check was compared with: " (+8)".
QString rise(const CheckedDrive &drive, const Reason &reason)
{
    // Only reallocated sectors and media errors are compared. Another kind of reason, a missing
    // older record or a count that did not grow gives an empty text; 8 now against 3 before gives
    // (+5).
    const std::optional<DriveRecord> &older = drive.check.history.older;
    if (!older)
        return {};
    std::optional<qint64> before;
    if (reason.kind == ReasonKind::reallocated)
        before = older->reallocated;
    else if (reason.kind == ReasonKind::media_errors)
        before = older->media_errors;
    if (!before || reason.value <= *before)
        return {};
    return QStringLiteral(" (+%1)").arg(reason.value - *before);
}

// "sdb: Replace – 8 reallocated sectors (+8)": the level's first reason.
QString drive_short_text(const CheckedDrive &drive)
{
    const QString word = level_word(drive.level());
    if (!drive.error.isEmpty())
        return QStringLiteral("%1: %2 \u2013 could not read: %3").arg(drive.name, word, drive.error);
    if (drive.level() == DriveLevel::unknown)
        return QStringLiteral("%1: %2 \u2013 no health verdict").arg(drive.name, word);
    // first() needs a non-empty list. short_text passes no good or asleep drive and unknown has
    // returned above, which leaves replace and watch; assess_drive gives those only with a reason.
    const Reason &first = drive.check.assessment.reasons.first();
    return QStringLiteral("%1: %2 \u2013 %3%4").arg(drive.name, word, reason_words(first), rise(drive, first));
}

QString drives_counted(qsizetype count)
{
    return QStringLiteral("%1 drive%2").arg(count).arg(count == 1 ? "" : "s");
}

// The short text: the drives that need a look, worst first, as many as fit;
// else how many drives are good and asleep.
QString short_text(const CheckRun &run, qsizetype room)
{
    QList<const CheckedDrive *> notable;
    qsizetype good = 0;
    qsizetype asleep = 0;
    for (const CheckedDrive &drive : run.drives) {
        if (drive.is_virtual)
            continue;
        if (drive.level() == DriveLevel::good)
            ++good;
        else if (drive.level() == DriveLevel::asleep)
            ++asleep;
        else
            notable << &drive;
    }
    if (notable.isEmpty()) {
        if (good + asleep == 0)
            return QStringLiteral("no drive with SMART data found");
        if (asleep == 0)
            return drives_counted(good) + QStringLiteral(" good");
        return QStringLiteral("%1 good, %2 asleep").arg(good).arg(asleep);
    }
    // Stable, so drives of equal rank keep the order of the run.
    std::stable_sort(notable.begin(), notable.end(), [](const CheckedDrive *a, const CheckedDrive *b) {
        return level_rank(a->level()) > level_rank(b->level());
    });
    // The worst drive is named even if its text alone is longer than room.
    QString text = drive_short_text(*notable.first());
    qsizetype shown = 1;
    for (; shown < notable.size(); ++shown) {
        const QString more = QStringLiteral("; ") + drive_short_text(*notable.at(shown));
        // Room for the closing count is kept before a drive is added, except for the last one,
        // which needs none. With three drives and one shown, adding the second must leave room for
        // (+1 more); otherwise the text ends in (+2 more).
        const QString rest = QStringLiteral(" (+%1 more)").arg(notable.size() - shown - 1);
        if (text.size() + more.size() + (shown + 1 < notable.size() ? rest.size() : 0) > room)
            break;
        text += more;
    }
    if (shown < notable.size())
        text += QStringLiteral(" (+%1 more)").arg(notable.size() - shown);
    return text;
}

// A performance-data label: quoted, with a quote inside doubled.
QString label(const CheckedDrive &drive, const char *what)
{
    QString name = drive.name + QLatin1Char('_') + QLatin1String(what);
    // Quotes are doubled before the outer pair is added, so that pair stays single. An equals sign
    // would separate label from value, so it becomes an underscore.
    name.replace(QLatin1Char('\''), QStringLiteral("''"));
    name.replace(QLatin1Char('='), QLatin1Char('_'));
    return QLatin1Char('\'') + name + QLatin1Char('\'');
}

// 'label'=value[UOM];[warn];[crit];[min];[max] for each value that was read.
QStringList perfdata(const CheckedDrive &drive)
{
    const DriveValues &v = drive.check.values;
    QStringList items;
    // tail starts with the unit, then leaves warning and critical empty: a spare of 97 on sdb
    // gives 'sdb_available_spare'=97%;;;0;100. An absent value adds no item, so it cannot be taken
    // for 0.
    const auto add = [&](const std::optional<qint64> &value, const char *what, const char *tail) {
        if (value)
            items << QStringLiteral("%1=%2%3").arg(label(drive, what)).arg(*value).arg(QLatin1String(tail));
    };
    add(v.temperature, "temperature", ";;;;");
    add(v.reallocated, "reallocated", "c;;;0;");
    add(v.hours, "power_on_hours", "c;;;0;");
    add(v.wear, "percentage_used", "%;;;0;");
    add(v.spare, "available_spare", "%;;;0;100");
    add(v.media_errors, "media_errors", "c;;;0;");
    return items;
}

// A '|' would start performance data where none is.
QString without_bar(QString text)
{
    return text.replace(QLatin1Char('|'), QLatin1Char('/'));
}

} // namespace

QString nagios_output(const CheckRun &run)
{
    const QString prefix = QStringLiteral("VELLORA %1 - ").arg(nagios_state(run_exit_status(run)));
    // One character replaces one, so the text keeps the length measured against the room. The
    // performance data added below does not count towards the limit.
    QString out = prefix + without_bar(short_text(run, FIRST_LINE_LIMIT - prefix.size()));
    QStringList data;
    for (const CheckedDrive &drive : run.drives)
        data << perfdata(drive);
    if (!data.isEmpty())
        out += QStringLiteral(" | ") + data.join(QLatin1Char(' '));
    out += QLatin1Char('\n');
    for (const CheckedDrive &drive : run.drives)
        out += without_bar(drive_heading(drive) + QStringLiteral(": ") + drive_state_words(drive)) + QLatin1Char('\n');
    return out;
}

} // namespace vellora
