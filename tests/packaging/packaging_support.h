#pragma once

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vellora::test {

struct ToolRun {
    bool finished = false;
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a packaging tool to its end (or kills it at the limit) and keeps its output.
inline ToolRun run_tool(const QString &program, const QStringList &args, int limit_ms = 120000)
{
    QProcess proc;
    proc.start(program, args);
    ToolRun run;
    run.finished = proc.waitForFinished(limit_ms) && proc.exitStatus() == QProcess::NormalExit;
    if (proc.state() != QProcess::NotRunning) {
        proc.kill();
        proc.waitForFinished();
    }
    run.exit_code = run.finished ? proc.exitCode() : -1;
    run.out = proc.readAllStandardOutput();
    run.err = proc.readAllStandardError();
    return run;
}

// The keys of a desktop entry's [Desktop Entry] group, values as written.
inline QHash<QString, QString> desktop_entry_keys(const QString &path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool in_entry = false;
    for (const QString &raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            in_entry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (in_entry && eq > 0 && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

} // namespace vellora::test
