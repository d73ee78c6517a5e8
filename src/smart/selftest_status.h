#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vellora {

struct SelfTestVerdict {
    QString tag; // "success", "fail", "caution" or "info"
    QString msg;
    std::optional<QString> latest_line;
};

// Classifies a self-test log by its newest entry. Pure; accepts any text.
SelfTestVerdict parse_selftest_summary(const QString &log_text);

// Every line of the log that counts as a log entry, in order (newest first).
QStringList selftest_entry_lines(const QString &log_text);

} // namespace vellora
