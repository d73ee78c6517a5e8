// Event-loop stalls: each action of the window runs against stand-in tools
// that hang, answer slowly or print one line of many megabytes, while a
// timer records the longest gap between two turns of the event loop. Any
// dialog an action ends with is closed at once. Each scenario runs RUNS
// times (default 5); the row gives the median of the runs' longest gaps and
// the worst run.
//
//   bench_stalls [RUNS]
#include "bench_stats.h"

#include "tools/password_store.h"
#include "window/vellora_app.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using vellora::VelloraApp;
using namespace std::chrono_literals;

namespace {

constexpr qint64 TARGET_MS = 100;
// An action that is not over after this long counts as lost.
constexpr qint64 ACTION_LIMIT_MS = 120'000;

// Tool stand-ins, first on PATH. A tool hangs while the file "hang-TOOL"
// exists, sleeps the seconds in "slow-TOOL" if there is one, and prints
// "TOOL.out".
const char *const TOOL_SCRIPT = R"sh(#!/bin/sh
tool=${0##*/}
[ -e "$STANDIN_DIR/hang-$tool" ] && exec sleep 600
[ -e "$STANDIN_DIR/slow-$tool" ] && sleep "$(cat "$STANDIN_DIR/slow-$tool")"
cat "$STANDIN_DIR/$tool.out" 2>/dev/null
exit 0
)sh";
const char *const SUDO_SCRIPT = R"sh(#!/bin/sh
shift
read -r password
exec "$@"
)sh";
// The lookups of one volume, /dev/sdb1 on the disk /dev/sdb.
const char *const LSBLK_SCRIPT = R"sh(#!/bin/sh
case "$1" in
  -dno) echo sdb1 ;;
  -lno) printf 'sdb \nsdb1 sdb\n' ;;
  -nrpo) echo '/dev/sdb1 /mnt/b' ;;
  *) printf 'NAME MODEL SERIAL VENDOR SIZE\nsdb  Disk  S1     ATA    1T\n' ;;
esac
)sh";

class StandIns {
public:
    StandIns()
    {
        for (const char *tool : {"df", "blkid", "findmnt", "smartctl", "udisksctl"})
            write(QString::fromLatin1(tool), TOOL_SCRIPT, true);
        write(QStringLiteral("sudo"), SUDO_SCRIPT, true);
        write(QStringLiteral("lsblk"), LSBLK_SCRIPT, true);
        write(QStringLiteral("df.out"),
              "Filesystem Type Size Used Avail Use% Mounted on\n"
              "/dev/sdb1 ext4 1T 1G 999G 1% /mnt/b\n");
        write(QStringLiteral("blkid.out"), "1111-2222\n");
        write(QStringLiteral("findmnt.out"), "/dev/sdb1\n");
        qputenv("STANDIN_DIR", folder.path().toUtf8());
        qputenv("PATH", folder.path().toUtf8() + ':' + qgetenv("PATH"));
    }

    void write(const QString &name, const QByteArray &content, bool executable = false) const
    {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("bench_stalls: cannot write %s", qPrintable(file.fileName()));
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
    }
    void remove(const QString &name) const { QFile::remove(folder.filePath(name)); }
    QString path(const QString &name) const { return folder.filePath(name); }

private:
    QTemporaryDir folder;
};

// One line of size_mib MiB, no line end.
QByteArray one_line(int size_mib)
{
    return QByteArray(size_mib << 20, 'x');
}

int total_characters(const VelloraApp &app)
{
    int total = 0;
    for (const char *name : {"smart_box", "output_box", "analysis_box"})
        total += app.findChild<QTextEdit *>(QLatin1String(name))->document()->characterCount();
    return total;
}

// Runs action, then turns the event loop until done() holds and the views
// have not changed for half a second, closing any dialog; returns the longest
// gap between two turns, or -1 when the action did not end in time.
qint64 longest_gap(VelloraApp &app, const std::function<void()> &action, const std::function<bool()> &done)
{
    QElapsedTimer since_turn;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = qMax(longest, since_turn.restart());
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    since_turn.start();
    ticker.start();
    action();

    QElapsedTimer clock;
    clock.start();
    QElapsedTimer unchanged;
    unchanged.start();
    int characters = total_characters(app);
    while (clock.elapsed() < ACTION_LIMIT_MS) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        const int now = total_characters(app);
        if (now != characters) {
            characters = now;
            unchanged.restart();
        }
        if (done() && unchanged.elapsed() > 500)
            return longest;
    }
    return -1;
}

struct Scenario {
    const char *name;
    std::function<void()> set_up;
    std::function<void(VelloraApp &)> action;
    std::function<bool(VelloraApp &)> done;
    bool keep_views = false; // starts with what the scenario before left in the views
};

bool idle(const VelloraApp &app)
{
    return app.findChild<QLabel *>(QStringLiteral("status_line"))->text().isEmpty();
}

bool output_holds(const VelloraApp &app, int characters)
{
    return app.findChild<QTextEdit *>(QStringLiteral("output_box"))->document()->characterCount() > characters;
}

void select_volume(VelloraApp &app)
{
    auto *volumes = app.findChild<QListWidget *>(QStringLiteral("volumes_box"));
    volumes->clearSelection();
    volumes->setCurrentRow(0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication qt(argc, argv);
    StandIns tools;
    vellora::set_sudo_password(QStringLiteral("pw"));

    vellora::VelloraOptions options;
    options.device_exists = [](const QString &) { return true; };
    // Hung tools are given up sooner than users get, so that the run is short;
    // the window does the same work either way.
    options.run_limits.query = 3s;
    options.run_limits.root_task = 3s;
    options.run_limits.df = 3s;
    options.selftest_timing.poll_interval = 200ms;
    options.selftest_timing.progress_interval = 200ms;
    options.selftest_timing.short_limit = 3s;
    const QString saved = tools.path(QStringLiteral("saved-report.txt"));
    options.choose_save_file = [saved](QWidget *, const QString &) { return saved; };
    VelloraApp app(options);
    app.resize(850, 760);
    app.show();

    const auto smartctl_says = [&tools](const QByteArray &text) {
        return [&tools, text] { tools.write(QStringLiteral("smartctl.out"), text); };
    };
    const auto hang = [&tools](const char *tool) {
        return [&tools, tool] { tools.write(QStringLiteral("hang-") + QLatin1String(tool), {}); };
    };
    const auto drive_report = [](VelloraApp &a) { select_volume(a); };
    const auto report_shown = [](int mib) { return [mib](VelloraApp &a) { return output_holds(a, mib << 20); }; };
    const auto button = [](const char *name) {
        return [name](VelloraApp &a) { a.findChild<QPushButton *>(QLatin1String(name))->click(); };
    };
    const auto refresh = [](VelloraApp &a) { a.findChild<QAction *>(QStringLiteral("refresh_action"))->trigger(); };
    const auto power_off = [](VelloraApp &a) {
        a.findChild<QLineEdit *>(QStringLiteral("unmount_entry"))->setText(QStringLiteral("/dev/sdb1"));
        a.findChild<QPushButton *>(QStringLiteral("unmount_button"))->click();
    };
    const auto save = [](VelloraApp &a) { a.findChild<QAction *>(QStringLiteral("save_report_action"))->trigger(); };

    const Scenario scenarios[] = {
        {"Drive report, one 4 MiB line", smartctl_says(one_line(4)), drive_report, report_shown(4)},
        {"Save Report with that report", [&saved] { QFile::remove(saved); }, save,
         [&saved](VelloraApp &a) { return idle(a) && QFile::exists(saved); }, true},
        {"Drive report, one 16 MiB line", smartctl_says(one_line(16)), drive_report, report_shown(16)},
        {"Clear Fields after that report", [] {}, [](VelloraApp &a) { a.clear_results(); },
         [](VelloraApp &a) { return total_characters(a) == 3; }, true},
        {"Drive report, smartctl hung", hang("smartctl"), drive_report,
         [](VelloraApp &a) { return output_holds(a, 10); }},
        {"View Self-Test Log, smartctl hung", hang("smartctl"), button("log_button"), idle},
        {"View Self-Test Log, one 4 MiB line", smartctl_says(one_line(4)), button("log_button"),
         [](VelloraApp &a) { return idle(a) && output_holds(a, 4 << 20); }},
        {"Run Short Test, smartctl 1 s per call",
         [&tools] {
             tools.write(QStringLiteral("smartctl.out"), "# 1  Short offline  Completed without error  00%  10  -\n");
             tools.write(QStringLiteral("slow-smartctl"), "1");
         },
         button("short_button"),
         [](VelloraApp &a) {
             return !a.findChild<QTextEdit *>(QStringLiteral("analysis_box"))->document()->isEmpty()
                 && a.findChildren<QWidget *>(QStringLiteral("selftest_progress_row")).isEmpty();
         }},
        {"Unmount & Stop Drive, udisksctl hung", hang("udisksctl"), power_off, idle},
        {"Refresh Drives, df hung", hang("df"), refresh, idle},
        {"Refresh Drives, blkid 2 s", [&tools] { tools.write(QStringLiteral("slow-blkid"), "2"); }, refresh, idle},
    };

    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 5;
    // Runs of one scenario in a row would find the views as the run before
    // left them; a round of all scenarios keeps each run's start the same.
    std::vector<std::vector<double>> gaps(std::size(scenarios));
    std::vector<bool> lost(std::size(scenarios));
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < std::size(scenarios); ++i) {
            const Scenario &scenario = scenarios[i];
            for (const char *tool : {"smartctl", "udisksctl", "df", "blkid"}) {
                tools.remove(QStringLiteral("hang-") + QLatin1String(tool));
                tools.remove(QStringLiteral("slow-") + QLatin1String(tool));
            }
            if (!scenario.keep_views)
                app.clear_results();
            scenario.set_up();
            const qint64 gap = longest_gap(
                app, [&] { scenario.action(app); }, [&] { return scenario.done(app); });
            if (gap < 0)
                lost[i] = true;
            else
                gaps[i].push_back(double(gap));
        }
    }

    bool all_met = true;
    for (std::size_t i = 0; i < std::size(scenarios); ++i) {
        const double median = bench::median(gaps[i]);
        const double worst = gaps[i].empty() ? 0 : *std::max_element(gaps[i].begin(), gaps[i].end());
        const bool met = !lost[i] && median <= TARGET_MS;
        all_met = all_met && met;
        bench::print_row(scenarios[i].name,
                         lost[i] ? std::string("did not end") : bench::ms(median) + " (worst " + bench::ms(worst) + ")",
                         "-", "median of " + std::to_string(runs) + " runs' longest event-loop gap",
                         "at most " + bench::ms(TARGET_MS), met);
    }
    return all_met ? 0 : 1;
}
