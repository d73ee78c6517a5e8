#include "tools/volume_tools.h"

#include "tools/child_process.h"
#include "tools/command_runner.h"
#include "tools/run_limits.h"

#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace vellora {

namespace {

// The first line of df's own messages, for the error line under the list.
// df names itself by the path it was started by ("/usr/bin/df: …"); the
// user knows it as "df".
QString first_message_line(const QByteArray &err)
{
    const QStringList lines = QString::fromUtf8(err).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString message = line.trimmed();
        if (message.isEmpty())
            continue;
        const qsizetype colon = message.indexOf(QLatin1String(": "));
        if (colon > 0 && message.left(colon).endsWith(QLatin1String("/df")))
            return QStringLiteral("df") + message.mid(colon);
        return message;
    }
    return {};
}

} // namespace

DfOutput run_df()
{
    const std::chrono::milliseconds limit = run_limits().df;
    const ChildRun run = run_child({QStringLiteral("df"), QStringLiteral("-hT")}, QByteArray(), limit);
    if (!run.start_failure.isEmpty())
        throw CommandError("df could not be started: " + run.start_reason.toStdString());
    if (run.timed_out)
        throw CommandError("df did not finish within " + QString::number(limit.count() / 1000.0).toStdString() + " s");
    if (run.exit_code < 0)
        throw CommandError("df was ended by a signal");

    // Line by line, so that one mount path that is not UTF-8 costs only its
    // own row.
    DfOutput output;
    QStringList good_lines;
    qsizetype good_rows = 0;
    QList<QByteArray> lines = run.out.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Stateless: a line ending inside a sequence is an error, not a wait for more.
        QStringDecoder decode(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        const QString line = decode(lines[i]);
        if (decode.hasError()) {
            output.problems << QStringLiteral("df printed a row that is not valid UTF-8: ")
                    + QString::fromUtf8(lines[i]).trimmed();
            continue;
        }
        good_lines << line;
        good_rows += i > 0 && !line.trimmed().isEmpty() ? 1 : 0;
    }
    if (good_rows == 0 && !output.problems.isEmpty())
        throw CommandError("df printed text that is not valid UTF-8");
    // A file system that df cannot read (a dead network mount, a failing
    // drive) makes it exit 1 after listing all the others.
    if (run.exit_code != 0) {
        if (good_rows == 0)
            throw CommandError("df exited with status " + std::to_string(run.exit_code));
        const QString message = first_message_line(run.err);
        output.problems.prepend(message.isEmpty() ? QStringLiteral("df exited with status %1").arg(run.exit_code)
                                                  : message);
    }
    output.text = good_lines.join(QLatin1Char('\n'));
    return output;
}

std::vector<UuidAnswer> fetch_uuids(const QStringList &devices)
{
    std::vector<UuidAnswer> answers(devices.size());
    std::atomic<qsizetype> next{0};
    // Each helper takes the next device until none is left, so a few hung
    // queries hold up only their own helpers.
    const auto probe = [&] {
        for (qsizetype i = next++; i < devices.size(); i = next++) {
            try {
                const QString uuid =
                    run_cmd({QStringLiteral("blkid"), QStringLiteral("-s"), QStringLiteral("UUID"),
                             QStringLiteral("-o"), QStringLiteral("value"), QStringLiteral("--"), devices[i]});
                answers[i].text = uuid.isEmpty() ? QStringLiteral("root") : uuid;
            } catch (...) {
                answers[i].failure = std::current_exception();
            }
        }
    };

    std::vector<std::thread> helpers;
    std::exception_ptr spawn_failure;
    try {
        const qsizetype wanted = std::min<qsizetype>(devices.size(), MAX_UUID_QUERIES);
        for (qsizetype k = 0; k < wanted; ++k)
            helpers.emplace_back(probe);
    } catch (...) {
        spawn_failure = std::current_exception();
    }
    for (std::thread &helper : helpers)
        helper.join();
    // Helpers that did start have answered every device.
    if (helpers.empty() && spawn_failure)
        std::rethrow_exception(spawn_failure);
    return answers;
}

VolumeProbe probe_volumes() noexcept
{
    VolumeProbe probe;
    try {
        const DfOutput df = run_df();
        probe.problems = df.problems;
        probe.rows = listed_df_rows(df.text);
        QStringList devices;
        for (const DfRow &row : probe.rows)
            devices << row.device;
        probe.uuids = fetch_uuids(devices);
    } catch (...) {
        probe.failure = std::current_exception();
    }
    return probe;
}

} // namespace vellora
