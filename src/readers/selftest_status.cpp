#include "readers/selftest_status.h"

#include "readers/selftest_progress.h"
#include "readers/text_scan.h"

#include <QRegularExpression>

namespace vellora {

namespace {

const QString SUCCESS = QStringLiteral("success");
const QString FAIL = QStringLiteral("fail");
const QString CAUTION = QStringLiteral("caution");
const QString INFO = QStringLiteral("info");

const QString NO_COMPLETED_TESTS =
    QStringLiteral("No completed tests found. The test may still be running or logging is unsupported.");
const QString STATUS_NOT_PARSED = QStringLiteral("Could not parse self-test status.");
const QString STATUS_UNRECOGNIZED = QStringLiteral("Self-test status present but unrecognized.");

const QString ANY_RUN_IN_LINE = QStringLiteral(".*?");

// Whether words, in lower case, occur in this order on one line of text,
// letter case ignored. Taking each word at its earliest place leaves the most
// room for the next, so the first occurrence of the first word decides for
// its whole line and the search goes on after that line: linear time, where
// a backtracking ".*?" search is quadratic on a long line.
bool words_in_order_on_a_line(QStringView text, const QStringList &words)
{
    qsizetype from = 0;
    qsizetype at;
    while ((at = find_caseless(text, words.first(), from)) >= 0) {
        const QStringView line = line_at(text, at);
        qsizetype pos = at - (line.utf16() - text.utf16()) + words.first().size();
        bool all_found = true;
        for (qsizetype k = 1; k < words.size() && all_found; ++k) {
            const qsizetype found = find_caseless(line, words[k], pos);
            all_found = found >= 0;
            pos = found + words[k].size();
        }
        if (all_found)
            return true;
        from = end_offset(text, line);
    }
    return false;
}

// "# 1  Short offline       Completed without error       00%     12345         -"
// " 0   Short             Completed without error                6699   -   -"
// "#10  Extended offline    Interrupted (host reset)      90%      1502         -"
bool is_entry_line(QStringView line)
{
    if (trimmed_start(line).startsWith(u"# "))
        return true;
    // ^#?\s*\d+\s+ from the first character
    const char16_t *const chars = line.utf16();
    qsizetype i = 0;
    if (i < line.size() && chars[i] == u'#')
        ++i;
    while (i < line.size() && is_ascii_space(chars[i]))
        ++i;
    const qsizetype digits_begin = i;
    while (i < line.size() && is_ascii_digit(chars[i]))
        ++i;
    return i > digits_begin && i < line.size() && is_ascii_space(chars[i]);
}

// "# 1  Background short  Completed                   -     134 ...": a SCSI
// drive's words for a test that passed, which no row of the table reads.
bool scsi_passed(QStringView line)
{
    if (!line.contains(QLatin1String("ground ")))
        return false;
    static const QRegularExpression PASSED(
        QStringLiteral("^\\s*#\\s*\\d+\\s+(Background|Foreground)\\s+\\S+\\s+Completed\\s{2,}"));
    return PASSED.match(line.toString()).hasMatch();
}

// Blank lines are never entry lines, so they need no separate dropping.
std::optional<QStringView> newest_entry_line(QStringView log_text)
{
    LineReader reader(log_text);
    QStringView line;
    while (reader.next(line)) {
        if (is_entry_line(line))
            return line;
    }
    return std::nullopt;
}

} // namespace

SelfTestStatusPattern::SelfTestStatusPattern(const QString &pattern, const QString &tag, const QString &msg)
    : pattern(pattern)
    , tag(tag)
    , msg(msg)
{
    for (const QString &alternative : pattern.toLower().split(QLatin1Char('|')))
        alternatives << alternative.split(ANY_RUN_IN_LINE);
}

bool SelfTestStatusPattern::matches(QStringView text) const
{
    for (const QStringList &words : alternatives) {
        if (words_in_order_on_a_line(text, words))
            return true;
    }
    return false;
}

// Verdict symbols: U+2705, U+274C, U+26A0 U+FE0F and U+2139 U+FE0F, each
// followed by a blank; the dash in row 2 is an en dash (U+2013).
const QList<SelfTestStatusPattern> SELFTEST_STATUS_PATTERNS = {
    {QStringLiteral("Completed without error"), SUCCESS, QStringLiteral(u"\u2705 Test completed without error.")},
    {QStringLiteral("Completed: read failure|read failure"), FAIL,
     QStringLiteral(u"\u274C Test failed \u2013 read failure detected.")},
    {QStringLiteral("Completed:.*?with.*?error"), FAIL, QStringLiteral(u"\u274C Test completed with error.")},
    {QStringLiteral("Aborted"), CAUTION, QStringLiteral(u"\u26A0\uFE0F Test aborted (often due to activity).")},
    {QStringLiteral("Interrupted|Cancelled"), CAUTION, QStringLiteral(u"\u26A0\uFE0F Test interrupted/cancelled.")},
    {QStringLiteral("In progress|Self-test routine in progress"), INFO,
     QStringLiteral(u"\u2139\uFE0F Test is still in progress.")},
};

SelfTestVerdict parse_selftest_summary(const QString &log_text)
{
    // An NVMe log says "No Self-tests Logged" where an ATA log says "No
    // self-tests have been logged".
    if (log_text.isEmpty() || selftest_log_empty(log_text))
        return {INFO, NO_COMPLETED_TESTS, std::nullopt};

    if (const auto newest = newest_entry_line(log_text)) {
        for (const SelfTestStatusPattern &row : SELFTEST_STATUS_PATTERNS) {
            if (row.matches(*newest))
                return {row.tag, row.msg, newest->toString()};
        }
        if (scsi_passed(*newest))
            return {SUCCESS, SELFTEST_STATUS_PATTERNS.first().msg, newest->toString()};
        return {INFO, STATUS_UNRECOGNIZED, newest->toString()};
    }

    // No entry line: the log as a whole may still say what happened.
    for (const SelfTestStatusPattern &row : SELFTEST_STATUS_PATTERNS) {
        if (row.matches(log_text))
            return {row.tag, row.msg, std::nullopt};
    }
    return {INFO, STATUS_NOT_PARSED, std::nullopt};
}

QStringList selftest_entry_lines(const QString &log_text)
{
    QStringList entries;
    LineReader reader(log_text);
    QStringView line;
    while (reader.next(line)) {
        if (is_entry_line(line))
            entries << line.toString();
    }
    return entries;
}

} // namespace vellora
