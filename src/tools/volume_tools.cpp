#include "tools/volume_tools.h"

#include "tools/child_process.h"
#include "tools/command_runner.h"
#include "tools/run_limits.h"

#include <QStringDecoder>

#include <cstdio>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace vellora {

QString run_df()
{
    const std::chrono::milliseconds limit = run_limits().df;
    const ChildRun run = run_child({QStringLiteral("df"), QStringLiteral("-hT")}, QByteArray(), limit);
    if (!run.start_failure.isEmpty())
        throw CommandError("df could not be started: " + run.start_reason.toStdString());
    if (run.timed_out)
        throw CommandError("df did not finish within " + QString::number(limit.count() / 1000.0).toStdString()
                           + " s");
    std::fwrite(run.err.constData(), 1, size_t(run.err.size()), stderr);
    if (run.exit_code < 0)
        throw CommandError("df was ended by a signal");
    if (run.exit_code != 0)
        throw CommandError("df exited with status " + std::to_string(run.exit_code));

    QStringDecoder decode(QStringDecoder::Utf8);
    QString text = decode(run.out);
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

VolumeProbe probe_volumes() noexcept
{
    VolumeProbe probe;
    try {
        probe.rows = listed_df_rows(run_df());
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
