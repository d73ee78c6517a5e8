// Volume list figures: list_volumes over 10, 100 and 500 mounts from a fake
// df, each with a blkid that takes 5 ms, against the sum of its blkid times:
// the same queries run one after another through run_cmd. The two take turns.
//
//   bench_volume_list [RUNS]
#include "bench_stats.h"

#include "tools/command_runner.h"
#include "window/vellora_app.h"
#include "window/volume_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <cstdio>

using vellora::VelloraApp;

namespace {

// Each count rewrites the df table and prints its own row; counts of 100 or more are judged
// against the target, so the row for 10 is there for comparison alone.
constexpr int MOUNT_COUNTS[] = {10, 100, 500};

// Numbering starts at 1, so devices_of(3) gives /dev/vb1, /dev/vb2 and /dev/vb3. The names differ,
// and so do the UUIDs the fake blkid makes from them.
QStringList devices_of(int mounts)
{
    QStringList devices;
    for (int i = 1; i <= mounts; ++i)
        devices << QStringLiteral("/dev/vb%1").arg(i);
    return devices;
}

// Opening with WriteOnly drops the old content, which lets main reuse one table path for every
// mount count. A short write counts as failure, and the owner's execute bit is added to the
// existing permissions only on request.
bool write_file(const QString &path, const QByteArray &content, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    return !executable || file.setPermissions(file.permissions() | QFile::ExeOwner);
}

// A df -hT table with one ext4 row per device.
QByteArray df_table(const QStringList &devices)
{
    QByteArray table = "Filesystem     Type      Size  Used Avail Use% Mounted on\n";
    // mid(5) cuts "/dev/", so /dev/vb7 is mounted on /mnt/vb7 and each row has a mount point of
    // its own.
    for (const QString &device : devices)
        table += device.toUtf8() + " ext4 10G 1G 9G 10% /mnt/" + device.mid(5).toUtf8() + '\n';
    return table;
}

// The clock stops when list_volumes returns, so the figure covers the whole listing only if the
// list is filled by then; main checks the row count straight after.
double list_ms(VelloraApp &app)
{
    QElapsedTimer clock;
    clock.start();
    app.findChild<vellora::VolumeList *>(QStringLiteral("volume_list"))->list_volumes();
    return clock.nsecsElapsed() / 1e6;
}

// The baseline starts one blkid per device and drops its output. With a 5 ms sleep in each, 100
// devices take at least 500 ms, plus the cost of starting the processes.
double blkid_sum_ms(const QStringList &devices)
{
    QElapsedTimer clock;
    clock.start();
    for (const QString &device : devices)
        vellora::run_cmd({QStringLiteral("blkid"), QStringLiteral("-s"), QStringLiteral("UUID"), QStringLiteral("-o"),
                          QStringLiteral("value"), device});
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform plugin when constructed. A
    // platform already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;

    // df and blkid come from a folder of our own, first on PATH.
    QTemporaryDir tools;
    const QString table = tools.filePath(QStringLiteral("df-table.txt"));
    // The df script only prints the table file, so later mount counts change what df reports by
    // rewriting that file and leave the script alone.
    if (!tools.isValid()
        || !write_file(tools.filePath(QStringLiteral("df")), "#!/bin/sh\nexec cat \"" + table.toUtf8() + "\"\n", true)
        || !QFile::link(QStringLiteral(FAKE_BLKID), tools.filePath(QStringLiteral("blkid")))) {
        std::fprintf(stderr, "bench_volume_list: cannot set up the fake tools\n");
        return 1;
    }
    // Prepended rather than replaced: the fake df and blkid are found first, while the script's
    // cat still resolves through the old PATH.
    qputenv("PATH", QFile::encodeName(tools.path()) + ':' + qgetenv("PATH"));
    // A table with just the heading exists before the window is built, so a df run during
    // construction would find no mounts.
    write_file(table, df_table({}));
    VelloraApp app;
    const auto *volumes = app.findChild<QListWidget *>(QStringLiteral("volumes_box"));
    const auto *output = app.findChild<QTextEdit *>(QStringLiteral("output_box"));
    if (!volumes || !output) {
        std::fprintf(stderr, "bench_volume_list: the window has no volume list or output view\n");
        return 1;
    }

    for (const int mounts : MOUNT_COUNTS) {
        const QStringList devices = devices_of(mounts);
        write_file(table, df_table(devices));
        std::vector<double> list_times, sum_times;
        for (int run = 0; run < runs; ++run) {
            // Alternate which one goes first as well.
            for (int k = 0; k < 2; ++k) {
                // Run 0 times the listing first and run 1 the blkid sum first; either way each run
                // adds one sample to both vectors.
                if ((run + k) % 2 == 0) {
                    list_times.push_back(list_ms(app));
                    // A wrong row count or any text in the output view means the time is not that
                    // of a complete listing, so the benchmark ends instead of printing a figure
                    // for it.
                    if (volumes->count() != mounts || !output->document()->isEmpty()) {
                        std::fprintf(stderr, "bench_volume_list: %d mounts listed as %d lines: %s\n", mounts,
                                     volumes->count(), qPrintable(output->toPlainText()));
                        return 1;
                    }
                } else {
                    sum_times.push_back(blkid_sum_ms(devices));
                }
            }
            std::fprintf(stderr, "volume list %3d mounts run %d: list_volumes %8.1f ms  blkid sum %8.1f ms\n", mounts,
                         run + 1, list_times.back(), sum_times.back());
        }
        const double list = bench::median(list_times);
        const double sum = bench::median(sum_times);
        // For example, a list median of 200 ms against a sum of 500 ms gives 0.40x and is met; 300
        // ms gives 0.60x and is missed.
        const bool judged = mounts >= 100;
        bench::print_row("Volume list, " + std::to_string(mounts) + " mounts, blkid 5 ms (median of "
                             + std::to_string(runs) + ")",
                         bench::ms(list), bench::ms(sum), bench::ratio(list / sum), judged ? "<= 0.50x" : "-",
                         judged ? std::optional<bool>(list <= 0.5 * sum) : std::nullopt);
    }
    return 0;
}
