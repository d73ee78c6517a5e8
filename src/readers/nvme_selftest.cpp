/*
 * Reads the answers of the nvme program about self-tests and turns them into values and words. The
 * JSON readers share json_object_in, which passes over text before the object, and integer, which
 * gives nothing for a missing or wrongly typed number. The start and stop readers go by the
 * wording of plain text and the exit code instead. A parsed log feeds both nvme_selftest_log_text
 * and nvme_selftest_verdict; the verdict describes its entry through the same text function, so
 * the two agree. No state is kept between calls.
 */
#include "readers/nvme_selftest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vellora {

namespace {

constexpr int OACS_SELF_TEST = 0x10;
constexpr int UNUSED_ENTRY = 15;

std::optional<QJsonObject> json_object_in(QStringView answer)
{
    // The JSON object may follow a line of sudo or a warning.
    const qsizetype open = answer.indexOf(u'{');
    if (open < 0)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer.mid(open).toUtf8(), &error);
    // Parsing runs from the first brace to the end of the answer, so other text after the object
    // is a parse error and gives nothing, as does a stray brace in an earlier warning.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<qint64> integer(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // A missing key and a number written as a string both fail here, so callers can tell them from
    // a real 0.
    if (!value.isDouble())
        return std::nullopt;
    return qint64(value.toDouble());
}

// Why a test was interrupted, by its result code.
QString interruption_reason(int result)
{
    switch (result) {
    case 2:
        return QStringLiteral("controller reset");
    case 3:
        return QStringLiteral("namespace removed");
    case 4:
        return QStringLiteral("format command");
    case 9:
        return QStringLiteral("sanitize operation");
    // Result 8 ends up here: both callers group it with the interruptions, but it has no reason of
    // its own.
    default:
        return QStringLiteral("unknown reason");
    }
}

// The result in the words of the log view.
QString result_words(const NvmeSelfTestEntry &entry)
{
    switch (entry.result) {
    case 0:
        return QStringLiteral("Completed without error");
    case 1:
        return QStringLiteral("Aborted by a Device Self-test command");
    case 2:
    case 3:
    case 4:
    case 8:
    case 9:
        return QStringLiteral("Interrupted (") + interruption_reason(entry.result) + QLatin1Char(')');
    case 5:
        return QStringLiteral("Failed (fatal or unknown error)");
    case 6:
        return QStringLiteral("Failed (unknown segment)");
    case 7:
        return QStringLiteral("Failed in segment ") + QString::number(entry.segment.value_or(0));
    default:
        return QStringLiteral("Result code ") + QString::number(entry.result);
    }
}

QString test_words(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("Short");
    case 2:
        return QStringLiteral("Extended");
    default:
        return QStringLiteral("Self-test code ") + QString::number(code);
    }
}

} // namespace

std::optional<NvmeSelfTestSupport> read_nvme_selftest_support(QStringView answer)
{
    const std::optional<QJsonObject> object = json_object_in(answer);
    if (!object)
        return std::nullopt;
    const std::optional<qint64> oacs = integer(*object, QStringLiteral("oacs"));
    if (!oacs)
        return std::nullopt;
    NvmeSelfTestSupport support;
    // With oacs 23, 23 & 16 is 16 and the test is supported; with 6 the result is 0 and it is not.
    support.supported = (*oacs & OACS_SELF_TEST) != 0;
    // A time of 0 leaves extended_minutes empty, so callers see no estimate instead of zero
    // minutes.
    if (const std::optional<qint64> minutes = integer(*object, QStringLiteral("edstt")); minutes && *minutes > 0)
        support.extended_minutes = int(*minutes);
    return support;
}

NvmeSelfTestStart read_nvme_selftest_start(QStringView answer, int exit_code)
{
    // The refusal while a test runs comes with exit status 1.
    if (answer.contains(QLatin1String("Device Self-test In Progress"), Qt::CaseInsensitive))
        return NvmeSelfTestStart::already_running;
    // The exit status and the words must both agree; unlike the check above, this one minds letter
    // case.
    if (exit_code == 0 && answer.contains(QLatin1String("Device self-test started")))
        return NvmeSelfTestStart::started;
    return NvmeSelfTestStart::not_started;
}

bool nvme_selftest_stop_accepted(QStringView answer, int exit_code)
{
    return exit_code == 0 && answer.contains(QLatin1String("Aborting device self-test operation"));
}

std::optional<NvmeSelfTestLog> read_nvme_selftest_log(QStringView answer)
{
    const std::optional<QJsonObject> object = json_object_in(answer);
    if (!object)
        return std::nullopt;
    const std::optional<qint64> operation = integer(*object, QStringLiteral("Current Device Self-Test Operation"));
    const std::optional<qint64> completion = integer(*object, QStringLiteral("Current Device Self-Test Completion"));
    // Both fields must be there for the answer to count as a log, while a missing report list just
    // leaves entries empty.
    if (!operation || !completion)
        return std::nullopt;
    NvmeSelfTestLog log{int(*operation), int(*completion), {}};
    for (const QJsonValue &value : object->value(QStringLiteral("List of Valid Reports")).toArray()) {
        const QJsonObject report = value.toObject();
        const std::optional<qint64> result = integer(report, QStringLiteral("Self test result"));
        // An element that is no object has no result either and is skipped here. The others keep
        // the order of the list, which the verdict relies on.
        if (!result || *result == UNUSED_ENTRY)
            continue;
        NvmeSelfTestEntry entry;
        entry.result = int(*result);
        // A missing code becomes 0, which test_words shows as "Self-test code 0"; missing hours or
        // a missing LBA stay empty and are left out of the text.
        entry.code = int(integer(report, QStringLiteral("Self test code")).value_or(0));
        if (const auto segment = integer(report, QStringLiteral("Segment number")))
            entry.segment = int(*segment);
        entry.power_on_hours = integer(report, QStringLiteral("Power on hours"));
        entry.failing_lba = integer(report, QStringLiteral("Failing LBA"));
        log.entries << entry;
    }
    return log;
}

std::optional<QString> nvme_selftest_kind(int code)
{
    if (code == 1)
        return QStringLiteral("short");
    if (code == 2)
        return QStringLiteral("long");
    return std::nullopt;
}

SelfTestVerdict nvme_selftest_verdict(const NvmeSelfTestLog &log, const QString &stopped_msg)
{
    // With no used entry the verdict is whatever the shared parser gives for empty text.
    if (log.entries.isEmpty())
        return parse_selftest_summary(QString());
    const NvmeSelfTestEntry &newest = log.entries.first();
    // Wrapping the entry in a log of its own reuses the wording of the log view; trimmed takes off
    // the line feed that follows each entry.
    const QString line = nvme_selftest_log_text(NvmeSelfTestLog{0, 0, {newest}}).trimmed();
    switch (newest.result) {
    case 0:
        return {QStringLiteral("success"), QStringLiteral(u"\u2705 Test completed without error."), line};
    case 1:
        return {QStringLiteral("info"), stopped_msg, line};
    case 2:
    case 3:
    case 4:
    case 8:
    case 9:
        return {QStringLiteral("caution"),
                QStringLiteral(u"\u26A0\uFE0F Test interrupted (") + interruption_reason(newest.result)
                    + QStringLiteral(")."),
                line};
    case 7:
        return {QStringLiteral("fail"),
                QStringLiteral(u"\u274C Test completed with error \u2013 segment ")
                    + QString::number(newest.segment.value_or(0)) + QLatin1Char('.'),
                line};
    case 5:
    case 6:
        return {QStringLiteral("fail"), QStringLiteral(u"\u274C Test completed with error."), line};
    default:
        return {QStringLiteral("info"), QStringLiteral("Self-test status present but unrecognized."), line};
    }
}

QString nvme_selftest_log_text(const NvmeSelfTestLog &log)
{
    QString text;
    for (const NvmeSelfTestEntry &entry : log.entries) {
        // Code 2 with result 7, segment 3, 500 hours and LBA 2048 gives "Extended test – Failed in
        // segment 3 – at 500 power-on hours, failing LBA 2048".
        text += test_words(entry.code) + QStringLiteral(" test \u2013 ") + result_words(entry);
        if (entry.power_on_hours)
            text += QStringLiteral(" \u2013 at ") + QString::number(*entry.power_on_hours)
                + QStringLiteral(" power-on hours");
        if (entry.failing_lba)
            text += QStringLiteral(", failing LBA ") + QString::number(*entry.failing_lba);
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace vellora
