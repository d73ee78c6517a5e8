#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace vellora {

struct SelfTestVerdict {
    QString tag; // "success", "fail", "caution" or "info"
    QString msg;
    std::optional<QString> latest_line;
};

// One row of the status table: a regular expression searched anywhere in a
// text, letter case ignored, and the verdict it gives. The patterns use a
// small part of the syntax: alternatives split by "|", each a sequence of
// words joined by ".*?", any run of characters within one line.
class SelfTestStatusPattern {
public:
    SelfTestStatusPattern(const QString &pattern, const QString &tag, const QString &msg);

    // Whether the pattern occurs in text. Time is linear in the text's size.
    bool matches(QStringView text) const;

    QString pattern;
    QString tag;
    QString msg;

private:
    QList<QStringList> alternatives; // each a sequence of words in lower case
};

// The rows in the order they are tried; the first row that matches decides.
extern const QList<SelfTestStatusPattern> SELFTEST_STATUS_PATTERNS;

// Classifies a self-test log by its newest entry. Pure; accepts any text.
SelfTestVerdict parse_selftest_summary(const QString &log_text);

// Every line of the log that counts as a log entry, in order (newest first).
QStringList selftest_entry_lines(const QString &log_text);

} // namespace vellora
