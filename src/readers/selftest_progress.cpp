/*
 * Answers questions about self-tests from smartctl's text output: whether one started, runs or was
 * stopped, its kind, and how far along it is. The functions keep no state between calls. Where a
 * number sits behind a label, a LineReader walks the lines, the label is compared in exact case,
 * and leading_number reads the number and hands back the text behind it, so that the unit can be
 * checked too. nvme_running_status finds the NVMe status line for the three functions that ask
 * about a running test. Text that does not fit gives an empty optional, false, not_started or an
 * empty string.
 */
#include "readers/selftest_progress.h"

#include "readers/text_scan.h"

namespace vellora {

namespace {

const QString EXECUTION_LABEL = QStringLiteral("Self-test execution status:");

// The number that starts text, after optional white space.
std::optional<int> leading_number(QStringView text, QStringView *rest = nullptr)
{
    text = trimmed_start(text);
    qsizetype end = 0;
    int value = 0;
    // Four digits are more than any value here; longer runs are not ours.
    while (end < text.size() && is_ascii_digit(text[end].unicode()) && end < 4)
        value = value * 10 + (text[end++].unicode() - u'0');
    // With no digit there is no number, and a fifth digit refuses the whole run: "12345" gives
    // nothing rather than 1234. The cap also keeps value at 9999 or less, so it cannot overflow.
    if (end == 0 || (end < text.size() && is_ascii_digit(text[end].unicode())))
        return std::nullopt;
    // Set only on success, and not trimmed: callers compare the very next character, as in "% of
    // test remaining" or " minute".
    if (rest)
        *rest = text.mid(end);
    return value;
}

// "NN% of test remaining." on the line that follows the status.
std::optional<int> remaining_percent(QStringView line)
{
    QStringView rest;
    const std::optional<int> percent = leading_number(line, &rest);
    // For "  90% of test remaining." leading_number gives 90 and leaves "% of test remaining.".
    // The empty case is tested first, so *percent is read only when it holds a number.
    if (!percent || !rest.startsWith(QLatin1String("% of test remaining")) || *percent > 100)
        return std::nullopt;
    return percent;
}

bool banner_line(QStringView line)
{
    const QStringView start = trimmed_start(line);
    return start.startsWith(QLatin1String("smartctl ")) || start.startsWith(QLatin1String("Copyright (C)"));
}

// "Self-test status: Short self-test in progress (16% completed)" of an NVMe
// log: the text after the label, when it says a test runs.
std::optional<QStringView> nvme_running_status(QStringView log)
{
    const QLatin1String label("Self-test status:");
    LineReader lines(log);
    QStringView line;
    while (lines.next(line)) {
        const QStringView start = trimmed_start(line);
        if (!start.startsWith(label))
            continue;
        const QStringView status = trimmed_end(trimmed_start(start.mid(label.size())));
        // An idle drive's status can hold the same words, as in "No self-test in progress", so a
        // leading "No " has to be ruled out. The view returned points into log and lives no longer
        // than its text.
        if (!status.startsWith(QLatin1String("No ")) && status.contains(QLatin1String("self-test in progress")))
            return status;
        // The first labelled line decides; later ones are not looked at.
        return std::nullopt;
    }
    return std::nullopt;
}

// The kind of test a status or log entry names: "Short", "Extended" or
// "Long", "Conveyance", letter case ignored.
std::optional<QString> kind_named_in(QStringView text)
{
    // find_caseless folds the text but not the word it looks for, so these words must stay in
    // lower case. A text that names several kinds gets the first one tested here.
    if (find_caseless(text, u"short") >= 0)
        return QStringLiteral("short");
    if (find_caseless(text, u"extended") >= 0 || find_caseless(text, u"long") >= 0)
        return QStringLiteral("long");
    if (find_caseless(text, u"conveyance") >= 0)
        return QStringLiteral("conveyance");
    return std::nullopt;
}

} // namespace

std::optional<SelfTestExecution> read_selftest_execution(QStringView text)
{
    LineReader lines(text);
    QStringView line;
    while (lines.next(line)) {
        const QStringView start = trimmed_start(line);
        if (!start.startsWith(EXECUTION_LABEL))
            continue;
        const QStringView after = trimmed_start(start.mid(EXECUTION_LABEL.size()));
        if (!after.startsWith(u'('))
            return std::nullopt;
        // leading_number skips blanks, so "( 249)" and "(249)" both give 249.
        const std::optional<int> status = leading_number(after.mid(1));
        if (!status)
            return std::nullopt;
        SelfTestExecution execution{*status, std::nullopt};
        // The percentage stands on the next line, so the same reader is moved on by one, and only
        // for a status of 241 to 249. If that line is missing or worded otherwise, the status is
        // still returned, without a percentage.
        if (execution.running() && lines.next(line))
            execution.remaining_percent = remaining_percent(line);
        return execution;
    }
    return std::nullopt;
}

SelfTestStart read_selftest_start(QStringView answer)
{
    if (answer.contains(QLatin1String("Testing has begun")) || answer.contains(QLatin1String("Self-test has begun"))
        || answer.contains(QLatin1String("Background Self Test has begun")))
        return SelfTestStart::started;
    if (answer.contains(QLatin1String("Can't start self-test without aborting current test")))
        return SelfTestStart::already_running;
    return SelfTestStart::not_started;
}

bool selftest_stop_accepted(QStringView answer)
{
    return answer.contains(QLatin1String("Self-testing aborted!"))
        || answer.contains(QLatin1String("Self-test aborted"))
        || answer.contains(QLatin1String("Self Test returned without error"));
}

bool selftest_log_empty(QStringView log)
{
    // One scan for what both wordings share: the reading of a whole log
    // is as fast as with one wording.
    const QStringView shared(u"elf-tests ");
    // Both wordings have four characters before the shared part. Starting the search at 4 keeps at
    // - before from going below zero.
    const qsizetype before = 4; // "No s"
    // A hit with other words around it, such as a heading, does not end the search.
    for (qsizetype at = log.indexOf(shared, before); at >= 0; at = log.indexOf(shared, at + 1)) {
        const QStringView from = log.mid(at - before);
        if (from.startsWith(QLatin1String("No self-tests have been logged"))
            || from.startsWith(QLatin1String("No Self-tests Logged")))
            return true;
    }
    return false;
}

bool selftest_log_running(QStringView log)
{
    return log.contains(QLatin1String("In progress")) || log.contains(QLatin1String("Self test in progress"))
        || nvme_running_status(log).has_value();
}

std::optional<int> selftest_log_done_percent(QStringView log)
{
    const std::optional<QStringView> status = nvme_running_status(log);
    if (!status)
        return std::nullopt;
    // The last parenthesis is taken, so an earlier one in the status does no harm: "(16%
    // completed)" gives 16 and leaves "% completed)" to check.
    const qsizetype open = status->lastIndexOf(u'(');
    if (open < 0)
        return std::nullopt;
    QStringView rest;
    const std::optional<int> done = leading_number(status->mid(open + 1), &rest);
    if (!done || !rest.startsWith(QLatin1String("% completed")) || *done > 100)
        return std::nullopt;
    return done;
}

std::optional<QString> running_selftest_kind(QStringView log)
{
    // Once an NVMe status says a test runs, it alone decides: if it names no known kind, the
    // result is empty and the entries below are not tried.
    if (const std::optional<QStringView> status = nvme_running_status(log))
        return kind_named_in(*status);
    LineReader lines(log);
    QStringView line;
    while (lines.next(line)) {
        if (!trimmed_start(line).startsWith(u'#'))
            continue;
        // The newest entry: a running test is always the newest.
        if (find_caseless(line, u"in progress") < 0)
            return std::nullopt;
        return kind_named_in(line);
    }
    return std::nullopt;
}

std::optional<std::pair<int, int>> smartctl_version(QStringView answer)
{
    LineReader lines(answer);
    QStringView line;
    while (lines.next(line)) {
        const QStringView start = trimmed_start(line);
        if (!start.startsWith(QLatin1String("smartctl ")))
            continue;
        QStringView rest;
        // 9 is the length of "smartctl ". "smartctl 7.3 ..." gives 7 and leaves ".3 ...", from
        // which the minor number is read. As whole numbers, 7.10 becomes {7, 10} and compares
        // above {7, 3}.
        const std::optional<int> major = leading_number(start.mid(9), &rest);
        if (!major || !rest.startsWith(u'.'))
            return std::nullopt;
        const std::optional<int> minor = leading_number(rest.mid(1));
        if (!minor)
            return std::nullopt;
        return std::pair{*major, *minor};
    }
    return std::nullopt;
}

std::optional<int> selftest_wait_minutes(QStringView answer)
{
    LineReader lines(answer);
    QStringView line;
    while (lines.next(line)) {
        const QStringView start = trimmed_start(line);
        if (!start.startsWith(QLatin1String("Please wait ")))
            continue;
        QStringView rest;
        const std::optional<int> minutes = leading_number(start.mid(12), &rest);
        // " minute" fits the singular and the plural. A line that does not fit is passed over, and
        // the search goes on to later lines.
        if (minutes && rest.startsWith(QLatin1String(" minute")))
            return minutes;
    }
    return std::nullopt;
}

QString selftest_refusal_reason(QStringView answer)
{
    LineReader lines(answer);
    QStringView line;
    while (lines.next(line)) {
        // toString copies the line, so the reason outlives the answer it came from.
        if (!trimmed_start(line).isEmpty() && !banner_line(line))
            return trimmed_end(trimmed_start(line)).toString();
    }
    return QString();
}

} // namespace vellora
