/*
 * Builds the JSON form of a run, one object per drive inside a document that carries the format
 * number, the program version and the check time. Each drive object has the same keys whatever was
 * found: a missing number or text becomes null, so a reader need not test whether a key exists.
 * Renaming or removing a key, or changing its type, affects those readers and touches JSON_FORMAT.
 */
#include "check/check_forms.h"

#include "engine/level_words.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vellora {

namespace {

// The version of the document's layout; a change that could break a reader
// counts it up.
constexpr int JSON_FORMAT = 1;

QJsonValue value_or_null(const std::optional<qint64> &value)
{
    // JSON numbers are held as doubles here, which are exact for whole numbers up to 2^53. A
    // reading of 0 stays 0 and is distinct from null.
    return value ? QJsonValue(double(*value)) : QJsonValue(QJsonValue::Null);
}

QJsonValue text_or_null(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonObject drive_object(const CheckedDrive &drive)
{
    // For a drive that was not read these values are still the defaults of its check.
    const DriveValues &values = drive.check.values;
    QJsonArray summary;
    for (const StyledLine &line : shown_summary(drive))
        summary.append(QJsonObject{{QStringLiteral("text"), line.text}, {QStringLiteral("style"), line.style}});
    // Taken from the check's own history, as bare text without styles.
    QJsonArray history;
    for (const StyledLine &line : drive.check.history.lines)
        history.append(line.text);
    QJsonObject object;
    object.insert(QStringLiteral("device"), drive.device);
    object.insert(QStringLiteral("model"), text_or_null(drive.model()));
    object.insert(QStringLiteral("serial"), text_or_null(drive.serial()));
    object.insert(QStringLiteral("transport"), text_or_null(drive.transport()));
    object.insert(QStringLiteral("virtual"), drive.is_virtual);
    // A virtual disk was never judged, so its level is null and not the default level of an empty
    // check.
    object.insert(QStringLiteral("level"),
                  drive.is_virtual ? QJsonValue(QJsonValue::Null) : QJsonValue(level_key(drive.level())));
    object.insert(QStringLiteral("summary"), summary);
    object.insert(QStringLiteral("temperature_celsius"), value_or_null(values.temperature));
    object.insert(QStringLiteral("power_on_hours"), value_or_null(values.hours));
    object.insert(QStringLiteral("reallocated_sectors"), value_or_null(values.reallocated));
    object.insert(QStringLiteral("percentage_used"), value_or_null(values.wear));
    object.insert(QStringLiteral("available_spare"), value_or_null(values.spare));
    object.insert(QStringLiteral("media_errors"), value_or_null(values.media_errors));
    object.insert(QStringLiteral("history"), history);
    object.insert(QStringLiteral("error"), text_or_null(drive.error));
    return object;
}

// "2026-03-01T12:00:00+01:00": the offset always as hours and minutes, also
// for UTC.
QString iso_time_with_offset(const QDateTime &time)
{
    const int offset = time.offsetFromUtc();
    // The sign is dropped first so that the division and remainder stay positive: an offset of
    // -19800 seconds gives 330 minutes, written as "-05:30".
    const int minutes = qAbs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
        + QStringLiteral("%1%2:%3")
              .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
              .arg(minutes / 60, 2, 10, QLatin1Char('0'))
              .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QByteArray json_output(const CheckRun &run, const QString &version)
{
    QJsonArray drives;
    for (const CheckedDrive &drive : run.drives)
        drives.append(drive_object(drive));
    // QJsonObject keeps its keys sorted, so the order written here is not the order in the output.
    const QJsonObject document{
        {QStringLiteral("format"), JSON_FORMAT},
        {QStringLiteral("vellora_version"), version},
        {QStringLiteral("checked_at"), iso_time_with_offset(run.checked_at)},
        {QStringLiteral("drives"), drives},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

} // namespace vellora
