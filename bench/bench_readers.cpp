// Throughput of the two SMART readers, to show that their cost grows
// linearly with the input.
//
//   bench_readers                       every case, MB/s of each reader
//   bench_readers READER INPUT MIB      one pass of summary or verdict over one
//                                       input of MIB MiB, for counting
//                                       instructions under callgrind
//
// MB here are 10^6 characters of input (smartctl prints ASCII, so bytes);
// each figure is the best of passes repeated for at least 0.3 s.

#include "readers/report_summary.h"
#include "readers/selftest_status.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

using namespace vellora;

namespace {

constexpr qsizetype MIB = 1024 * 1024;
constexpr qint64 MIN_SAMPLE_NS = 300'000'000;

using Reader = std::function<void(const QString &)>;

QString fixture(const char *name)
{
    QFile file(QStringLiteral(FIXTURES "/smartctl/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
    return QString::fromUtf8(file.readAll());
}

QString repeated_to(const QString &unit, qsizetype size)
{
    return unit.repeated(size / unit.size() + 1).first(size);
}

// The inputs, by name: a real report or log repeated, or one long line.
QString make_input(const QString &kind, qsizetype size)
{
    if (kind == u"report")
        return repeated_to(fixture("report-ata-hdd-reallocated.txt"), size);
    if (kind == u"log")
        return repeated_to(fixture("selftest-servo-seek-failure.txt"), size);
    if (kind == u"log-without-entries")
        return repeated_to(fixture("selftest-nvme-log-read-failed.txt"), size);
    if (kind == u"completed-line")
        return repeated_to(QStringLiteral("Completed:"), size);
    std::fprintf(stderr, "unknown input %s\n", qPrintable(kind));
    std::exit(2);
}

const Reader SUMMARY = [](const QString &text) { interpret_smart_summary(text); };
const Reader VERDICT = [](const QString &text) { parse_selftest_summary(text); };

double megabytes_per_second(const Reader &reader, const QString &text)
{
    qint64 best_ns = std::numeric_limits<qint64>::max();
    qint64 total_ns = 0;
    int passes = 0;
    do {
        QElapsedTimer timer;
        timer.start();
        reader(text);
        const qint64 ns = std::max<qint64>(timer.nsecsElapsed(), 1);
        best_ns = std::min(best_ns, ns);
        total_ns += ns;
        ++passes;
    } while (total_ns < MIN_SAMPLE_NS || passes < 3);
    return double(text.size()) * 1000.0 / double(best_ns);
}

void report(const char *reader_name, const char *input_name, const Reader &reader, const QString &text)
{
    std::printf("%-8s %-22s %10.3f MiB %10.1f MB/s\n", reader_name, input_name, double(text.size()) / MIB,
                megabytes_per_second(reader, text));
    std::fflush(stdout);
}

int run_all()
{
    std::printf("%-8s %-22s %14s %15s\n", "reader", "input", "size", "throughput");
    report("summary", "typical report", SUMMARY, fixture("report-ata-hdd-reallocated.txt"));
    report("verdict", "typical log", VERDICT, fixture("selftest-servo-seek-failure.txt"));
    for (const qsizetype mib : {1, 8, 64}) {
        report("summary", "report repeated", SUMMARY, make_input("report", mib * MIB));
        report("summary", "Completed: line", SUMMARY, make_input("completed-line", mib * MIB));
        report("verdict", "log repeated", VERDICT, make_input("log", mib * MIB));
        report("verdict", "log without entries", VERDICT, make_input("log-without-entries", mib * MIB));
        report("verdict", "Completed: line", VERDICT, make_input("completed-line", mib * MIB));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 1)
        return run_all();
    if (args.size() != 4 || (args[1] != u"summary" && args[1] != u"verdict")) {
        std::fprintf(stderr,
                     "usage: bench_readers [summary|verdict "
                     "report|log|log-without-entries|completed-line MIB]\n");
        return 2;
    }
    const QString text = make_input(args[2], args[3].toLongLong() * MIB);
    (args[1] == u"summary" ? SUMMARY : VERDICT)(text);
    return 0;
}
