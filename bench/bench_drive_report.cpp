// Drive report figures: the time from a change of selection until update_ui
// has refilled the views, with the machine's real tools on the volume mounted
// at "/", against the floor: the same argument vectors run one after another
// with QProcess from a plain loop. The two take turns.
//
//   bench_drive_report [REPORTS]
// The password for sudo comes from VELLORA_BENCH_PASSWORD (root needs none).
#include "bench_stats.h"

#include "readers/volume_rows.h"
#include "tools/device_tools.h"
#include "tools/password_store.h"
#include "tools/volume_tools.h"
#include "window/vellora_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <optional>

using vellora::VelloraApp;

namespace {

// A report that takes longer than this counts as lost.
constexpr int REPORT_LIMIT_MS = 120'000;

// The row of the volume mounted at "/", found by its line as the window
// builds it from df and blkid.
int root_row(const QListWidget &volumes)
{
    const vellora::VolumeProbe probe = vellora::probe_volumes();
    for (qsizetype i = 0; i < probe.rows.size() && i < qsizetype(probe.uuids.size()); ++i) {
        if (probe.rows[i].mountpoint != QLatin1String("/"))
            continue;
        const QList<QListWidgetItem *> items =
            volumes.findItems(vellora::volume_line(probe.rows[i], probe.uuids[i].text), Qt::MatchExactly);
        return items.isEmpty() ? -1 : volumes.row(items.first());
    }
    return -1;
}

// Stand-ins for tools, first on PATH, that add each call's arguments to the
// file "calls" and then run the real tool.
bool write_recorders(const QTemporaryDir &folder, const QStringList &tools)
{
    for (const QString &tool : tools) {
        const QString real = QStandardPaths::findExecutable(tool);
        QFile script(folder.filePath(tool));
        if (real.isEmpty() || !script.open(QIODevice::WriteOnly))
            return false;
        const QString body =
            QStringLiteral("#!/bin/sh\n{ printf '%s\\0' %1 \"$@\"; echo; } >> '%2'\nexec '%3' \"$@\"\n")
                .arg(tool, folder.filePath(QStringLiteral("calls")), real);
        if (script.write(body.toUtf8()) < 0 || !script.setPermissions(script.permissions() | QFile::ExeOwner))
            return false;
    }
    return true;
}

// The vectors one report runs, in its order: the device lookup's own queries
// and lsblk for the details (recorded as the tools functions run them), and
// sudo for smartctl.
QList<QStringList> report_vectors()
{
    QTemporaryDir recorders;
    if (!recorders.isValid() || !write_recorders(recorders, {QStringLiteral("findmnt"), QStringLiteral("lsblk")}))
        return {};
    const QByteArray saved_path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(recorders.path()) + ':' + saved_path);
    const std::optional<QString> base = vellora::find_base_device(QStringLiteral("/"));
    if (base)
        vellora::drive_identity_table(*base);
    qputenv("PATH", saved_path);
    if (!base)
        return {};

    QFile calls(recorders.filePath(QStringLiteral("calls")));
    if (!calls.open(QIODevice::ReadOnly))
        return {};
    // A call is its arguments, each ended by a NUL, and a line feed.
    QList<QStringList> vectors;
    for (const QByteArray &call : calls.readAll().split('\n')) {
        if (call.isEmpty())
            continue;
        QStringList vector;
        for (const QByteArray &arg : call.chopped(1).split('\0'))
            vector << QString::fromLocal8Bit(arg);
        vectors << vector;
    }
    vectors << QStringList{QStringLiteral("sudo"),
                           QStringLiteral("-S"),
                           QStringLiteral("smartctl"),
                           QStringLiteral("-i"),
                           QStringLiteral("-A"),
                           QStringLiteral("-H"),
                           *base};
    return vectors;
}

double floor_ms(const QList<QStringList> &vectors, const QString &password)
{
    QElapsedTimer clock;
    clock.start();
    for (const QStringList &cmd : vectors) {
        QProcess process;
        process.start(cmd.first(), cmd.mid(1));
        if (cmd.first() == QLatin1String("sudo")) {
            process.write((password + QLatin1Char('\n')).toUtf8());
            process.closeWriteChannel();
        }
        process.waitForFinished(-1);
        process.readAllStandardOutput();
        process.readAllStandardError();
    }
    return clock.nsecsElapsed() / 1e6;
}

// One selection of the row, timed until update_ui wrote the output view.
std::optional<double> report_ms(QListWidget &volumes, QTextEdit &output, int row)
{
    volumes.clearSelection();
    output.clear();
    QCoreApplication::processEvents();

    QEventLoop wait;
    std::optional<double> elapsed;
    QElapsedTimer clock;
    // update_ui clears the output view and then writes the details into it in
    // the same step: the first non-empty text marks its end.
    const QMetaObject::Connection watch = QObject::connect(&output, &QTextEdit::textChanged, [&] {
        if (!elapsed && !output.document()->isEmpty()) {
            elapsed = clock.nsecsElapsed() / 1e6;
            wait.quit();
        }
    });
    QTimer::singleShot(REPORT_LIMIT_MS, &wait, &QEventLoop::quit);
    clock.start();
    volumes.setCurrentRow(row);
    if (!elapsed)
        wait.exec();
    QObject::disconnect(watch);
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int reports = argc > 1 ? std::atoi(argv[1]) : 50;
    const QString password = qEnvironmentVariable("VELLORA_BENCH_PASSWORD", QStringLiteral("-"));
    vellora::set_sudo_password(password);

    VelloraApp app;
    auto *volumes = app.findChild<QListWidget *>(QStringLiteral("volumes_box"));
    auto *output = app.findChild<QTextEdit *>(QStringLiteral("output_box"));
    if (!volumes || !output) {
        std::fprintf(stderr, "bench_drive_report: the window has no volume list or output view\n");
        return 1;
    }
    const int row = root_row(*volumes);
    if (row < 0) {
        std::fprintf(stderr, "bench_drive_report: \"/\" is not in the volume list\n");
        return 1;
    }
    const QList<QStringList> vectors = report_vectors();
    if (vectors.isEmpty()) {
        std::fprintf(stderr, "bench_drive_report: no device found behind \"/\"\n");
        return 1;
    }
    for (const QStringList &cmd : vectors)
        std::fprintf(stderr, "drive report runs: %s\n", qPrintable(cmd.join(QLatin1Char(' '))));

    std::vector<double> report_times, floor_times;
    for (int i = 0; i < reports; ++i) {
        // Alternate which one goes first as well.
        for (int k = 0; k < 2; ++k) {
            if ((i + k) % 2 == 0) {
                const std::optional<double> t = report_ms(*volumes, *output, row);
                if (!t) {
                    std::fprintf(stderr, "bench_drive_report: report %d never arrived\n", i + 1);
                    return 1;
                }
                report_times.push_back(*t);
            } else {
                floor_times.push_back(floor_ms(vectors, password));
            }
        }
        std::fprintf(stderr, "drive report %2d: report %8.1f ms  floor %8.1f ms\n", i + 1, report_times.back(),
                     floor_times.back());
    }

    const double report = bench::median(report_times);
    const double floor = bench::median(floor_times);
    bench::print_row("Drive report, selection to update_ui (median of " + std::to_string(reports) + ")",
                     bench::ms(report), bench::ms(floor), bench::ratio(report / floor), "<= 1.10x",
                     report <= 1.10 * floor);
    return 0;
}
