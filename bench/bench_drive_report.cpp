// Drive report figures: the time from a change of selection until update_ui
// has refilled the views, with the machine's real tools on the volume mounted
// at "/", against the floor: the same argument vectors run one after another
// with QProcess from a plain loop. The two take turns.
//
//   bench_drive_report [REPORTS]
// The password for sudo comes from VELLORA_BENCH_PASSWORD (root needs none).
#include "bench_stats.h"

#include "tools/command_runner.h"
#include "tools/password_store.h"
#include "readers/device_lookup.h"
#include "window/vellora_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QProcess>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <optional>

using vellora::VelloraApp;

namespace {

// A report that takes longer than this counts as lost.
constexpr int REPORT_LIMIT_MS = 120'000;

int root_row(const VelloraApp &app)
{
    for (int row = 0; row < app.volumes_box->count(); ++row) {
        if (app.path_map.value(app.volumes_box->item(row)->text()) == QLatin1String("/"))
            return row;
    }
    return -1;
}

// The vectors one report runs, in its order: the device lookup's own queries
// (recorded as it makes them), lsblk for the details, and sudo for smartctl.
QList<QStringList> report_vectors(const VelloraApp &app)
{
    QList<QStringList> vectors;
    const std::optional<QString> base = vellora::lookup_base_device(
        QStringLiteral("/"),
        [&](const QStringList &cmd) {
            vectors << cmd;
            return vellora::run_cmd(cmd);
        },
        app.device_exists);
    if (!base)
        return {};
    vectors << QStringList{QStringLiteral("lsblk"), QStringLiteral("-o"), QStringLiteral("NAME,MODEL,SERIAL,VENDOR,SIZE"),
                           *base};
    vectors << QStringList{QStringLiteral("sudo"), QStringLiteral("-S"), QStringLiteral("smartctl"),
                           QStringLiteral("-i"), QStringLiteral("-A"), QStringLiteral("-H"), *base};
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
std::optional<double> report_ms(VelloraApp &app, int row)
{
    app.volumes_box->clearSelection();
    app.output_box->clear();
    QCoreApplication::processEvents();

    QEventLoop wait;
    std::optional<double> elapsed;
    QElapsedTimer clock;
    // update_ui clears the output view and then writes the details into it in
    // the same step: the first non-empty text marks its end.
    const QMetaObject::Connection watch = QObject::connect(app.output_box, &QTextEdit::textChanged, [&] {
        if (!elapsed && !app.output_box->document()->isEmpty()) {
            elapsed = clock.nsecsElapsed() / 1e6;
            wait.quit();
        }
    });
    QTimer::singleShot(REPORT_LIMIT_MS, &wait, &QEventLoop::quit);
    clock.start();
    app.volumes_box->setCurrentRow(row);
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
    const int row = root_row(app);
    if (row < 0) {
        std::fprintf(stderr, "bench_drive_report: \"/\" is not in the volume list\n");
        return 1;
    }
    const QList<QStringList> vectors = report_vectors(app);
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
                const std::optional<double> t = report_ms(app, row);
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
