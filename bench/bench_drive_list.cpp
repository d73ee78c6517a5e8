// The drive list at scale: a round over 8 stand-in drives that each take 1 s
// to answer (one first, then four at a time: 3 s is the floor), the time from
// lsblk's answer of 64 drives to their rows on screen, and the longest
// event-loop gap while the window reads drives. Each scenario runs RUNS times
// (default 3); rows give the median and the worst run.
//
//   bench_drive_list [RUNS]
#include "bench_stats.h"

#include "tools/password_store.h"
#include "window/drive_panel.h"
#include "window/vellora_app.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

using vellora::VelloraApp;
using namespace std::chrono_literals;

namespace {

// Stand-ins, first on PATH. smartctl sleeps the seconds in "smartctl-delay"
// and prints one report for any drive.
const char *const SMARTCTL_SCRIPT = R"sh(#!/bin/sh
sleep "$(cat "$STANDIN_DIR/smartctl-delay")"
cat "$STANDIN_DIR/report.txt"
)sh";
// Drops its first argument, takes one line from standard input as the password and then becomes
// the rest of the command. "sudo -S smartctl -i" thus ends as "smartctl -i", found again through
// PATH and so the script above.
const char *const SUDO_SCRIPT = R"sh(#!/bin/sh
shift
read -r password
exec "$@"
)sh";
// Chosen by the first two arguments only: "-J -d" prints whatever drives.json holds at that
// moment, "-J -o" an empty device list, and other calls one fixed disk, whichever device they
// name.
const char *const LSBLK_SCRIPT = R"sh(#!/bin/sh
case "$1 $2" in
  "-J -d") cat "$STANDIN_DIR/drives.json" ;;
  "-J -o") echo '{"blockdevices":[]}' ;;
  *) printf 'NAME MODEL SERIAL VENDOR SIZE\nsda  Disk  S1     ATA    1T\n' ;;
esac
)sh";
const char *const QUIET_SCRIPT = "#!/bin/sh\nexit 0\n";

// Owns the folder of scripts and the data they read. The environment changes hold for the whole
// process and are not undone, so the object has to exist before the first window and outlive the
// last one.
class StandIns {
public:
    StandIns()
    {
        write(QStringLiteral("smartctl"), SMARTCTL_SCRIPT, true);
        write(QStringLiteral("sudo"), SUDO_SCRIPT, true);
        write(QStringLiteral("lsblk"), LSBLK_SCRIPT, true);
        // These succeed without output, so the machine's own volumes stay out of the figures.
        for (const char *tool : {"df", "blkid", "findmnt", "udisksctl"})
            write(QString::fromLatin1(tool), QUIET_SCRIPT, true);
        QFile report(QStringLiteral(FIXTURES "/smartctl/report-ata-hdd-mid-life.txt"));
        if (!report.open(QIODevice::ReadOnly))
            qFatal("bench_drive_list: no report fixture");
        write(QStringLiteral("report.txt"), report.readAll());
        qputenv("STANDIN_DIR", folder.path().toUtf8());
        // The old PATH stays behind the folder because the scripts themselves need the real cat
        // and sleep.
        qputenv("PATH", folder.path().toUtf8() + ':' + qgetenv("PATH"));
        qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
    }

    // Replaces a file's whole content, which lets a scenario change what the next tool call reads.
    // A short write ends the program instead of leaving a figure based on half a file.
    void write(const QString &name, const QByteArray &content, bool executable = false) const
    {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("bench_drive_list: cannot write %s", qPrintable(file.fileName()));
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
    }

private:
    QTemporaryDir folder;
};

// Builds lsblk's JSON with two-letter names, so i = 0 gives sdaa, 27 gives sdbb and 63 gives sdcl.
// Names stay distinct up to 26 * 26 = 676 drives.
QByteArray drives_json(int count)
{
    QByteArray entries;
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "sd" + QByteArray(1, char('a' + i / 26)) + QByteArray(1, char('a' + i % 26));
        if (!entries.isEmpty())
            entries += ',';
        entries += "{\"name\":\"" + name + "\",\"path\":\"/dev/" + name
            + "\",\"type\":\"disk\",\"tran\":\"sas\",\"model\":\"ST16000NM\",\"serial\":\"ZL" + QByteArray::number(i)
            + "\",\"size\":16000900661248,\"rota\":true,\"rm\":false,\"hotplug\":false,\"vendor\":\"SEAGATE \","
              "\"subsystems\":\"block:scsi:pci\"}";
    }
    return "{\"blockdevices\":[" + entries + "]}";
}

QAbstractItemModel *rows(const VelloraApp &app)
{
    return app.findChild<QListView *>(QStringLiteral("drives_view"))->model();
}

// A row counts as unread while its text ends in "Reading…". An empty model is not read either, or
// a round would end before the list has arrived.
bool all_read(const VelloraApp &app)
{
    const QAbstractItemModel *model = rows(app);
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString().endsWith(QStringLiteral("Reading\u2026")))
            return false;
    }
    return model->rowCount() > 0;
}

struct Round {
    double seconds = 0;
    qint64 longest_gap_ms = 0;
};

// Check All Drives over count drives in a new window; the time until every
// row is read and the longest gap between two turns of the event loop
// meanwhile.
Round time_round(const StandIns &tools, int count)
{
    tools.write(QStringLiteral("drives.json"), drives_json(count));
    vellora::VelloraOptions options;
    // The made-up /dev paths need not exist on this machine, so each one is reported as present.
    options.device_exists = [](const QString &) { return true; };
    VelloraApp app(options);
    app.resize(850, 760);
    app.show();
    QApplication::processEvents();

    Round round;
    QElapsedTimer since_turn;
    QTimer ticker;
    // With a tick every 5 ms, an idle loop already shows gaps of about 5 ms; only what goes well
    // beyond that is a stall.
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { round.longest_gap_ms = qMax(round.longest_gap_ms, since_turn.restart()); });
    QElapsedTimer clock;
    // Has to run before the first tick, which calls restart() on it.
    since_turn.start();
    ticker.start();
    clock.start();
    // trigger() runs the connected slots before it returns, so their work counts in both the time
    // and the gap.
    app.findChild<QAction *>(QStringLiteral("check_all_action"))->trigger();
    // A round that never finishes stops after 60 s and returns that time, which puts the 8-drive
    // row over its 3500 ms limit.
    while (!all_read(app) && clock.elapsed() < 60'000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    round.seconds = double(clock.nsecsElapsed()) / 1e9;
    return round;
}

// From lsblk's answer of count drives in hand to their rows painted.
double time_listing(const StandIns &tools, int count)
{
    // The round before left its longer list in this file; the window here opens on one drive.
    tools.write(QStringLiteral("drives.json"), drives_json(1));
    vellora::VelloraOptions options;
    options.device_exists = [](const QString &) { return true; };
    VelloraApp app(options);
    app.resize(850, 760);
    app.show();
    QApplication::processEvents();
    auto *panel = app.findChild<vellora::DrivePanel *>(QStringLiteral("drive_panel"));
    // Built before the clock starts, so that only parsing, filling the model and painting are
    // timed.
    const QByteArray json = drives_json(count);
    QElapsedTimer clock;
    clock.start();
    vellora::DriveListing listing;
    listing.list = vellora::read_drive_list(json);
    panel->show_drives(listing);
    // repaint() paints at once, where update() would only queue it; the turn of the loop after it
    // handles events still pending.
    app.findChild<QListView *>(QStringLiteral("drives_view"))->repaint();
    QApplication::processEvents();
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

// The result is in the printed rows alone: the exit code is 0 even when a row misses its limit.
int main(int argc, char **argv)
{
    QApplication qt(argc, argv);
    // atoi gives 0 for text that is no number, which becomes one run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    StandIns tools;
    vellora::set_sudo_password(QStringLiteral("pw"));

    std::vector<double> round_8, gaps_8, listing_64, round_64, gaps_64;
    for (int run = 0; run < runs; ++run) {
        // The script reads this file on each call, so the delay changes without rewriting the
        // script.
        tools.write(QStringLiteral("smartctl-delay"), "1");
        const Round eight = time_round(tools, 8);
        round_8.push_back(eight.seconds * 1000);
        gaps_8.push_back(double(eight.longest_gap_ms));
        listing_64.push_back(time_listing(tools, 64));
        tools.write(QStringLiteral("smartctl-delay"), "0.05");
        const Round many = time_round(tools, 64);
        round_64.push_back(many.seconds * 1000);
        gaps_64.push_back(double(many.longest_gap_ms));
    }
    // Needs a non-empty vector, which holds because runs is at least 1 and each run adds one value
    // to every vector.
    const auto worst = [](const std::vector<double> &values) {
        return *std::max_element(values.begin(), values.end());
    };
    const std::string of = " (median of " + std::to_string(runs) + ")";
    // The limit applies to the worst run, not the median: one run above 3500 ms misses it.
    bench::print_row("Drive round, 8 drives answering in 1 s" + of, bench::ms(bench::median(round_8)), "3000 ms",
                     "worst " + bench::ms(worst(round_8)), "<= 3500 ms", worst(round_8) <= 3500);
    bench::print_row("Longest event-loop gap, that round" + of, bench::ms(bench::median(gaps_8)), "-",
                     "worst " + bench::ms(worst(gaps_8)), "<= 100 ms", worst(gaps_8) <= 100);
    bench::print_row("64 drives, lsblk's answer to rows painted" + of, bench::ms(bench::median(listing_64)), "-",
                     "worst " + bench::ms(worst(listing_64)), "<= 100 ms", worst(listing_64) <= 100);
    // Shown for information, with no limit to meet. One drive first and then 63 in fours makes 1 +
    // 16 turns of 50 ms, a floor of 850 ms.
    bench::print_row("Drive round, 64 drives answering in 50 ms" + of, bench::ms(bench::median(round_64)), "-", "-",
                     "-", std::nullopt);
    bench::print_row("Longest event-loop gap, that round" + of, bench::ms(bench::median(gaps_64)), "-",
                     "worst " + bench::ms(worst(gaps_64)), "<= 100 ms", worst(gaps_64) <= 100);
    return 0;
}
