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
    if (end == 0 || (end < text.size() && is_ascii_digit(text[end].unicode())))
        return std::nullopt;
    if (rest)
        *rest = text.mid(end);
    return value;
}

// "NN% of test remaining." on the line that follows the status.
std::optional<int> remaining_percent(QStringView line)
{
    QStringView rest;
    const std::optional<int> percent = leading_number(line, &rest);
    if (!percent || !rest.startsWith(QLatin1String("% of test remaining")) || *percent > 100)
        return std::nullopt;
    return percent;
}

bool banner_line(QStringView line)
{
    const QStringView start = trimmed_start(line);
    return start.startsWith(QLatin1String("smartctl ")) || start.startsWith(QLatin1String("Copyright (C)"));
}

// The major and minor number of "smartctl 7.3 ..." in the banner.
std::optional<std::pair<int, int>> smartctl_version(QStringView answer)
{
    LineReader lines(answer);
    QStringView line;
    while (lines.next(line)) {
        const QStringView start = trimmed_start(line);
        if (!start.startsWith(QLatin1String("smartctl ")))
            continue;
        QStringView rest;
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
        const std::optional<int> status = leading_number(after.mid(1));
        if (!status)
            return std::nullopt;
        SelfTestExecution execution{*status, std::nullopt};
        if (execution.running() && lines.next(line))
            execution.remaining_percent = remaining_percent(line);
        return execution;
    }
    return std::nullopt;
}

SelfTestStart read_selftest_start(QStringView answer)
{
    if (answer.contains(QLatin1String("Testing has begun")) || answer.contains(QLatin1String("Self-test has begun")))
        return SelfTestStart::started;
    if (answer.contains(QLatin1String("Can't start self-test without aborting current test")))
        return SelfTestStart::already_running;
    return SelfTestStart::not_started;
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
        if (minutes && rest.startsWith(QLatin1String(" minute")))
            return minutes;
    }
    return std::nullopt;
}

QString selftest_refusal_reason(QStringView answer, bool nvme)
{
    if (nvme) {
        const auto version = smartctl_version(answer);
        if (version && *version < std::pair{7, 4})
            return QStringLiteral("NVMe self-tests need smartctl 7.4 or newer.");
    }
    LineReader lines(answer);
    QStringView line;
    while (lines.next(line)) {
        if (!trimmed_start(line).isEmpty() && !banner_line(line))
            return trimmed_end(trimmed_start(line)).toString();
    }
    return QString();
}

} // namespace vellora
