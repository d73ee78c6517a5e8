#include "tools/volume_tools.h"

#include "tools/command_runner.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace vellora {

namespace {

// After SIGTERM, and again after SIGKILL, df gets this long to go. A df stuck
// in the kernel on a dead mount may not go even then; it is left to finish
// on its own rather than blocking the window.
constexpr int END_GRACE_MS = 1000;

int remaining_ms(const QDeadlineTimer &deadline)
{
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

// Ends a df that outlived its limit and reaps it when it goes within the
// grace; otherwise the process object is deleted once the child finally ends.
void end_process(std::unique_ptr<QProcess> process)
{
    process->terminate();
    if (!process->waitForFinished(END_GRACE_MS)) {
        process->kill();
        process->waitForFinished(END_GRACE_MS);
    }
    if (process->state() != QProcess::NotRunning) {
        QProcess *stuck = process.release();
        QObject::connect(stuck, &QProcess::finished, stuck, &QObject::deleteLater);
    }
}

} // namespace

QString run_df(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    auto df = std::make_unique<QProcess>();
    df->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    df->setStandardInputFile(QProcess::nullDevice());
    df->start(QStringLiteral("df"), {QStringLiteral("-hT")});
    if (!df->waitForStarted(remaining_ms(deadline)))
        throw CommandError("df could not be started: " + df->errorString().toStdString());
    if (df->state() != QProcess::NotRunning && !df->waitForFinished(remaining_ms(deadline))) {
        end_process(std::move(df));
        throw CommandError("df did not finish within "
                           + QString::number(limit.count() / 1000.0).toStdString() + " s");
    }
    if (df->exitStatus() == QProcess::CrashExit)
        throw CommandError("df was ended by a signal");
    if (df->exitCode() != 0)
        throw CommandError("df exited with status " + std::to_string(df->exitCode()));

    QStringDecoder decode(QStringDecoder::Utf8);
    QString text = decode(df->readAllStandardOutput());
    if (decode.hasError())
        throw CommandError("df printed text that is not valid UTF-8");
    return text;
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
                const QString uuid = run_cmd({QStringLiteral("blkid"), QStringLiteral("-s"), QStringLiteral("UUID"),
                                              QStringLiteral("-o"), QStringLiteral("value"), devices[i]});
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

} // namespace vellora
