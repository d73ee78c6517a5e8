// What the drive history adds to a drive report: recording the report and
// comparing it with the drive's earlier record, in a history file that
// already holds 10,000 records of 50 drives. Each timed report is a new
// record (11 minutes after the drive's last), the costlier of the two cases.
//
//   bench_history [REPORTS]     REPORTS timed reports (200)

#include "bench_stats.h"
#include "engine/history_report.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int DRIVES = 50;
constexpr int RECORDS = 10000;
constexpr qint64 STEP_SECONDS = 11 * 60;
constexpr double TARGET_MS = 5;

QString report_of(const QString &fixture, int drive)
{
    QString report = fixture;
    report.replace(QStringLiteral("WD-WMATV0999999"), QStringLiteral("WD-BENCH%1").arg(drive, 4, 10, QLatin1Char('0')));
    return report;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int reports = argc > 1 ? std::atoi(argv[1]) : 200;
    QFile file(QStringLiteral(FIXTURES "/smartctl/report-ata-hdd-when-failed-column-passed.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
        return 1;
    }
    const QString fixture = QString::fromUtf8(file.readAll());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vellora/history.sqlite"));
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);

    int step = 0;
    const auto record_next = [&] {
        const int drive = step % DRIVES;
        const QDateTime time = start.addSecs(qint64(step / DRIVES) * STEP_SECONDS);
        ++step;
        return vellora::record_in_history(path, report_of(fixture, drive), time);
    };
    for (int i = 0; i < RECORDS; ++i) {
        if (!record_next().drive) {
            std::fprintf(stderr, "filling the history failed at record %d\n", i);
            return 1;
        }
    }

    std::vector<double> times;
    for (int i = 0; i < reports; ++i) {
        QElapsedTimer clock;
        clock.start();
        const vellora::ReportHistory history = record_next();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!history.drive) {
            std::fprintf(stderr, "a timed record failed\n");
            return 1;
        }
    }
    const double median = bench::median(times);
    std::printf("| Drive history, record and compare, 10,000 records of 50 drives (median of %d) | %s | - | - | <= %s "
                "| %s |\n",
                reports, bench::ms(median).c_str(), bench::ms(TARGET_MS).c_str(),
                median <= TARGET_MS ? "met" : "MISSED");
    return 0;
}
