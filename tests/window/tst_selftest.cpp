/*
 * Presses the self-test buttons of the application window and checks the progress rows, text views
 * and message boxes that follow, mostly against shell scripts that stand in for smartctl, nvme and
 * findmnt. A Scenario holds the fake tools and the window built over them. A test sets the
 * password, the scripted answers and the selected volume before it presses a button, since the
 * worker starts reading them from then on. Many tests then rewrite a small step file, which moves
 * the scripted drive from running to ended or stopped, and wait with the QTRY macros, which keep
 * the event loop turning. The sudo password and scenario_save_path live outside the Scenario and
 * so carry over from one test to the next.
 */
#include "window/vellora_app.h"

#include "window/selftest_progress_row.h"
#include "window/volume_list.h"

#include "message_box_catcher.h"
#include "support/fake_tools.h"
#include "tools/password_store.h"
#include "unstartable_sudo.h"
#include "window_access.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace std::chrono_literals;

namespace vellora {

namespace {

// Starts a result block in the analysis view. Scenario::blocks() counts its occurrences, so no
// scripted answer may contain this text. The leading newline is part of the match.
const QString HEAD = QStringLiteral("\n--- SELF-TEST LOG ---\n");

// Also the whole answer to --version in script_drive and script_nvme_drive. The 7.3 in it matters:
// with that version the tests expect NVMe self-tests to go through nvme-cli instead of smartctl.
const QString BANNER =
    QStringLiteral("smartctl 7.3 2022-02-28 r5338 [x86_64-linux-6.1.0-18-amd64] (local build)\n"
                   "Copyright (C) 2002-22, Bruce Allen, Christian Franke, www.smartmontools.org\n\n");
// A log without entries. It serves as the baseline taken before a test starts and, repeated, as a
// poll that brings nothing new.
const QString NONE_LOGGED = BANNER
    + QStringLiteral("=== START OF READ SMART DATA SECTION ===\n"
                     "No self-tests have been logged.  [To run self-tests, use: smartctl -t]\n");
// The "2 minutes" here is what the finish time tests count on, and long_estimate_shows_its_day
// replaces the words "wait 2 minutes" by a longer time. A reworded line would leave that
// replacement without effect.
const QString STARTED = BANNER
    + QStringLiteral("=== START OF OFFLINE IMMEDIATE AND SELF-TEST SECTION ===\n"
                     "Testing has begun.\n"
                     "Please wait 2 minutes for test to complete.\n");
// Ends right after the column titles, so that an entry line can be appended to make a complete
// log.
const QString LOG_HEADING =
    BANNER
    + QStringLiteral(
        "=== START OF READ SMART DATA SECTION ===\n"
        "SMART Self-test log structure revision number 1\n"
        "Num  Test_Description    Status                  Remaining  LifeTime(hours)  LBA_of_first_error\n");
const QString PASSED_LINE =
    QStringLiteral("# 1  Short offline       Completed without error       00%      1234         -");
// Differs from PASSED_LINE only in the status and the remaining part, so a test using it checks
// the reading of the status alone.
const QString RUNNING_LINE =
    QStringLiteral("# 1  Short offline       Self-test routine in progress 90%      1234         -");
// smartctl -c of a drive that shows no self-test status there.
const QString NO_PROGRESS = BANNER
    + QStringLiteral("=== START OF READ SMART DATA SECTION ===\n"
                     "General SMART Values:\n"
                     "SMART capabilities:            (0x0003)\tSaves SMART data before entering\n");
// Expected as the reason after "The self-test did not start: ", not as a message box.
const QString NO_PASSWORD = QStringLiteral("\u26A0 No sudo password set.");

const QString PASSED = QStringLiteral("\u2705 Test completed without error.");
const QString ABORTED = QStringLiteral("\u26A0\uFE0F Test aborted (often due to activity).");
const QString STOPPED = QStringLiteral("\u23F9 Test stopped.");
const QString STILL_RUNNING = QStringLiteral("\u2139\uFE0F Test is still in progress.");
// Posted with the info colour when the deadline passes and the log still holds no entry that was
// not in the baseline.
const QString NO_NEW_RESULT =
    QStringLiteral("No completed tests found. The test may still be running or logging is unsupported.");

// Real logs: two passed tests on an ATA disk and on an NVMe drive.
QString ata_log()
{
    return QString::fromUtf8(test::fixture(QStringLiteral("selftest_runs/ata-two-passed-tests.txt")));
}

QString nvme_log()
{
    return QString::fromUtf8(test::fixture(QStringLiteral("selftest_runs/nvme-two-passed-tests.txt")));
}

// Carries number 1, as the newest ATA entry does; ata_log_with_new_entry moves the older entries
// down to make room for it. The stop test expects the same line, as its test is aborted by the
// host.
const QString ATA_NEW_LINE =
    QStringLiteral("# 1  Short offline       Aborted by host               90%        81         -");
// NVMe logs count from 0, so the newest entry has that number instead of 1.
const QString NVME_NEW_LINE = QStringLiteral(
    " 0   Short             Completed without error               16690            -     -   -   -    -");

// The ATA log once a newer test is logged above the two: entries renumbered.
QString ata_log_with_new_entry()
{
    // Each pattern holds the test's name besides its number, so no replacement can hit a line that
    // another one has just renumbered. QString::replace leaves the text alone when a pattern is
    // missing, so the fixture must keep these exact spacings.
    QString log = ata_log();
    log.replace(QStringLiteral("# 2  Short"), QStringLiteral("# 3  Short"));
    log.replace(QStringLiteral("# 1  Extended"), QStringLiteral("# 2  Extended"));
    // The new entry goes directly under the column titles, because the log lists the newest test
    // first.
    log.replace(QStringLiteral("LBA_of_first_error\n"), QStringLiteral("LBA_of_first_error\n") + ATA_NEW_LINE + '\n');
    return log;
}

// The NVMe log while a test runs: only its status line changes.
QString nvme_log_running(int percent)
{
    // The entries stay the same while the status line changes: 10 gives "Short self-test in
    // progress (10% completed)". A comparison of whole logs would take that for a result; the
    // tests expect the entries to decide.
    return nvme_log().replace(
        QStringLiteral("Self-test status: No self-test in progress"),
        QStringLiteral("Self-test status: Short self-test in progress (%1% completed)").arg(percent));
}

QString nvme_log_with_new_entry()
{
    // Same renumbering as for the ATA log, but from 0: the old entries 0 and 1 become 1 and 2, and
    // the new 0 follows the title line, which ends in "SCT Code".
    QString log = nvme_log();
    log.replace(QStringLiteral(" 1   Short"), QStringLiteral(" 2   Short"));
    log.replace(QStringLiteral(" 0   Extended"), QStringLiteral(" 1   Extended"));
    log.replace(QStringLiteral("SCT Code\n"), QStringLiteral("SCT Code\n") + NVME_NEW_LINE + '\n');
    return log;
}

// The exact text of one finished block: heading, drive line, verdict, the log entry it rests on,
// an empty line and the log. With an empty line argument the entry's row vanishes as a whole, so
// the verdict is followed directly by the empty line. A test that never started has no log, and
// its block is spelled out where it is checked.
QString block(const QString &msg, const QString &line, const QString &log,
              const QString &drive = QStringLiteral("/dev/sdb \u2013 short test"))
{
    return HEAD + drive + '\n' + msg + '\n' + (line.isEmpty() ? QString() : line + '\n') + '\n' + log + '\n';
}

// Maps a verdict's tag to the colour expected in the view. The last return covers "info" and also
// any misspelt tag, so a typing error in a table shows up only as a colour mismatch.
QString colour_of(const QString &tag)
{
    if (tag == QLatin1String("success"))
        return QStringLiteral("#156d22");
    if (tag == QLatin1String("fail"))
        return QStringLiteral("#a31212");
    if (tag == QLatin1String("caution"))
        return QStringLiteral("#8a6d00");
    return QStringLiteral("#2d4f8a");
}

// The text colour of the first character of piece in view.
QString colour_at(const QTextEdit *view, const QString &piece)
{
    // Takes the first occurrence. The index can serve as a document position because toPlainText
    // gives one newline for each paragraph break, which also takes one position in the document.
    // Text that is not found yields an empty string, which equals none of the expected colours.
    const qsizetype at = view->toPlainText().indexOf(piece);
    if (at < 0)
        return {};
    QTextCursor cursor(view->document());
    // charFormat() describes the character before the cursor, so the cursor has to stand one past
    // the first character of the piece. At the index itself it would report the colour of whatever
    // comes before.
    cursor.setPosition(int(at) + 1);
    return cursor.charFormat().foreground().color().name();
}

// smartctl -c while a test runs, and once it has ended or was stopped.
QString progress_answer(int percent)
{
    // The status number is 240 plus the tenths still to go: 90 percent left gives 249, and 50
    // gives 245. The text states what remains, while the progress bar shows what is done, so the
    // tests expect 100 minus this percentage.
    return BANNER
        + QStringLiteral("Self-test execution status:      ( %1)\tSelf-test routine in progress...\n"
                         "\t\t\t\t\t%2% of test remaining.\n")
              .arg(240 + percent / 10)
              .arg(percent);
}
// Status 0 with no running test. Seen after a running status, it is the sign to fetch the log and
// post the result.
const QString PROGRESS_IDLE = BANNER
    + QStringLiteral("Self-test execution status:      (   0)\tThe previous self-test routine completed\n"
                     "\t\t\t\t\twithout error or no self-test has ever \n\t\t\t\t\tbeen run.\n");
// Like PROGRESS_IDLE it ends the waiting, but it names an abort by the host, as a drive does after
// smartctl -X.
const QString PROGRESS_STOPPED =
    BANNER
    + QStringLiteral(
        "Self-test execution status:      (  16)\tThe self-test routine was aborted by\n\t\t\t\t\tthe host.\n");
// The answer to -t while the drive is busy with an earlier test. It contains no "Please wait"
// line, so a row that follows this test has no finish time to show.
const QString ALREADY_RUNNING = BANNER
    + QStringLiteral("=== START OF OFFLINE IMMEDIATE AND SELF-TEST SECTION ===\n"
                     "Can't start self-test without aborting current test (90% remaining),\n"
                     "add '-t force' option to override, or run 'smartctl -X' to abort test.\n");
const QString STOP_ANSWER = BANNER
    + QStringLiteral("=== START OF OFFLINE IMMEDIATE AND SELF-TEST SECTION ===\n"
                     "Sending command: \"Abort SMART off-line mode self-test routine\".\n"
                     "Self-testing aborted!\n");
// The same entry as ATA_NEW_LINE but with a passed status, so the two can be swapped for each
// other in the log text.
const QString PASSED_NEW_LINE =
    QStringLiteral("# 1  Short offline       Completed without error       00%        81         -");

QString ata_log_with_passed_entry()
{
    // Swaps the status on the finished text, so that the numbering of the older entries is done in
    // one place only.
    return ata_log_with_new_entry().replace(ATA_NEW_LINE, PASSED_NEW_LINE);
}

// A drive whose smartctl answers from files of the scenario folder: --version
// with "version" (7.3); -t with
// "start"; -c with "c-STEP", STEP being the content of "step"; -X with "stop"
// and exit status "stop-rc", moving to the step in "stop-step" if there is
// one; -l selftest with "log-after" once the step is "idle" or "stopped",
// else with "log-before".
void script_drive(test::FakeTools &tools)
{
    // The script reads "step" anew on each call, so a test changes the drive's state by writing
    // that file between polls. Neither "step" nor "start" is written by this function: the caller
    // must write both before a button is pressed. On -X the step is moved before the script exits,
    // so the next call after the stop answer already sees the stopped drive. Without a "stop-rc"
    // file the exit status is 0.
    tools.script(QStringLiteral("smartctl"),
                 "d=$FAKE_DIR; step=$(cat \"$d/step\")\n"
                 "case \"$1\" in\n"
                 "  --version) cat \"$d/version\" ;;\n"
                 "  -t) cat \"$d/start\" ;;\n"
                 "  -c) cat \"$d/c-$step\" ;;\n"
                 "  -X) cat \"$d/stop\"; [ -f \"$d/stop-step\" ] && cp \"$d/stop-step\" \"$d/step\"\n"
                 "      exit \"$(cat \"$d/stop-rc\" 2>/dev/null || echo 0)\" ;;\n"
                 "  -l) case $step in idle|stopped) cat \"$d/log-after\" ;; *) cat \"$d/log-before\" ;; esac ;;\n"
                 "esac\n");
    // One answer file for each step the tests use. A new step needs its own "c-" file here, and it
    // shows "log-before" unless the script's list of ended steps names it too.
    tools.write_file(QStringLiteral("version"), BANNER.toUtf8());
    tools.write_file(QStringLiteral("c-90"), progress_answer(90).toUtf8());
    tools.write_file(QStringLiteral("c-50"), progress_answer(50).toUtf8());
    tools.write_file(QStringLiteral("c-10"), progress_answer(10).toUtf8());
    tools.write_file(QStringLiteral("c-idle"), PROGRESS_IDLE.toUtf8());
    tools.write_file(QStringLiteral("c-stopped"), PROGRESS_STOPPED.toUtf8());
    // An answer without any status line. With this step the window cannot learn the progress from
    // -c and has to watch the log instead.
    tools.write_file(QStringLiteral("c-none"), NO_PROGRESS.toUtf8());
    tools.write_file(QStringLiteral("log-before"), ata_log().toUtf8());
    // By default the test ends as passed. The stop test overwrites this file with the aborted
    // entry when the drive accepts the stop.
    tools.write_file(QStringLiteral("log-after"), ata_log_with_passed_entry().toUtf8());
}

// Progress polls every 20 ms; log polls every millisecond.
const SelfTestTiming QUICK_PROGRESS{1ms, 60s, 60s, 20ms, 20ms, 60s};
// Progress polls every 20 ms; log polls every 10 minutes.
const SelfTestTiming SLOW_LOG_POLLS{600s, 60s, 60s, 20ms, 20ms, 60s};

// The rows of the window's progress area.
QList<QWidget *> progress_rows(const VelloraApp &app)
{
    // The rows are found by object name anywhere below the progress area, so an empty list means
    // that no test is being followed.
    return test::widget<QWidget>(app, QStringLiteral("selftest_progress_area"))
        ->findChildren<QWidget *>(QStringLiteral("selftest_progress_row"));
}

// Gives a null pointer unless exactly one row is shown. The tests wait for shown_done first and
// then use the pointer without turning the event loop, so the row cannot go away in between.
template <typename T> T *row_part(const VelloraApp &app, const QString &name)
{
    const QList<QWidget *> rows = progress_rows(app);
    return rows.size() == 1 ? test::widget<T>(*rows.first(), name) : nullptr;
}

// The percent done the only row shows; -1 for a busy bar, -2 without one row.
int shown_done(const VelloraApp &app)
{
    // The two negative results lie outside 0 to 100, so a wait for a percentage cannot be
    // satisfied by a missing row or a busy bar.
    const QProgressBar *bar = row_part<QProgressBar>(app, QStringLiteral("selftest_progress_bar"));
    if (!bar)
        return -2;
    // A QProgressBar whose minimum and maximum are both 0 draws the busy indicator, and its value
    // then says nothing.
    return bar->maximum() == 0 ? -1 : bar->value();
}

// "about HH:MM" for a test that should end minutes after any moment from
// `from` to now.
QStringList finish_texts(const QDateTime &from, int minutes)
{
    // The row's start moment is not known exactly, so one text is made per minute. Pressed at
    // 10:00:59 with 2 minutes to go and checked at 10:01:02, the list holds "about 10:02" and
    // "about 10:03", and a row made at 10:01:01 shows the second. Without the extra 60 seconds
    // only the first would be in the list.
    const QDateTime to = QDateTime::currentDateTime();
    QStringList texts;
    for (QDateTime at = from; at <= to.addSecs(60); at = at.addSecs(60))
        texts << QStringLiteral("about ") + at.addSecs(minutes * 60).toString(QStringLiteral("HH:mm"));
    return texts;
}

// Closes a message box that opens later, from inside its own event loop.
class LateBoxCatcher {
public:
    // The catcher has to exist before the click that leads to the box. While a modal box runs its
    // own event loop the test function stands still, but timers still fire there, so the 10 ms
    // tick can find the box and close it.
    LateBoxCatcher()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // The cast gives null both when no modal widget is open and when it is something other
            // than a message box; then the next tick looks again.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The texts are copied before accept(), because the box may be gone once its event
            // loop returns.
            title = box->windowTitle();
            text = box->text();
            ++seen;
            box->accept();
        });
        timer.start(10);
    }
    QString title;
    QString text;
    int seen = 0;

private:
    // Declared last and so destroyed first: no tick can reach the strings and the counter after
    // they are gone.
    QTimer timer;
};

// What the process writes on standard error while it lives.
class StderrCapture {
public:
    // Redirects the descriptor itself, not a C++ stream, so that text from Qt's logging and from C
    // code lands in the file alike.
    StderrCapture()
    {
        if (!file.open())
            throw std::runtime_error("cannot open a file for standard error");
        // Text still buffered from before belongs to the old standard error. Without this flush it
        // would end up in the capture.
        std::fflush(stderr);
        // Keeps a second descriptor to the old standard error, the only way back to it after dup2
        // has replaced number 2.
        saved = ::dup(STDERR_FILENO);
        ::dup2(file.handle(), STDERR_FILENO);
    }
    // Works in the reverse order of the constructor. The flush comes first so that late text still
    // goes to the file; then number 2 is pointed back and the spare descriptor is closed. The
    // temporary file is destroyed after this body, when standard error no longer uses it.
    ~StderrCapture()
    {
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
    // A copy would restore and close the same saved descriptor a second time.
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Returns all text since the capture began, so it can be polled in a QTRY loop. The file is
    // opened again by name because standard error shares its file offset with the member file:
    // seeking there to read would change where the next message is written.
    QString text() const
    {
        std::fflush(stderr);
        QFile again(file.fileName());
        return again.open(QIODevice::ReadOnly) ? QString::fromUtf8(again.readAll()) : QString();
    }

private:
    QTemporaryFile file;
    int saved = -1;
};

// The rows of the scenario's volume list.
constexpr int ROW_B = 0;
// The numbers are positions in the list that the Scenario constructor passes to fill_volumes. A
// volume inserted anywhere but at the end shifts them.
constexpr int ROW_C = 1;
// The network share: the scripted findmnt answers server:/export for it, which names no device a
// self-test could run on.
constexpr int ROW_NONE = 2;
constexpr int ROW_NVME = 3;

// The window's options: every device exists, and self-tests take timing.
// Where Save Report writes in a scenario; empty: nowhere.
QString scenario_save_path;

// The choices a real window would make by looking at the machine are fixed here, so the results do
// not depend on the disks or packages of the computer that runs the tests.
VelloraOptions scenario_options(const SelfTestTiming &timing, bool nvme)
{
    VelloraOptions options;
    options.device_exists = [](const QString &) { return true; };
    options.selftest_timing = timing;
    options.nvme_available = [nvme] { return nvme; };
    // Reads the global at the moment of saving, not when the window is built, so a test can set
    // the path while its window is already open.
    options.choose_save_file = [](QWidget *, const QString &) { return scenario_save_path; };
    return options;
}

// The window over fake tools, with four volumes: /mnt/b on /dev/sdb, /mnt/c
// on /dev/sdc, a network share without a device and /mnt/n on /dev/nvme0n1. Self-tests poll every
// millisecond and wait up to a minute unless a test says otherwise; nvme-cli
// is there unless nvme says otherwise.
struct Scenario {
    // The order of these members matters. The tools are there before the window is built and
    // outlive it, and the three view pointers are looked up in the finished window, which owns the
    // widgets.
    test::FakeTools tools;
    VelloraApp app;
    QListWidget *volumes_box;
    QTextEdit *output_box;
    QTextEdit *analysis_box;

    // The three times given by default are the log poll interval and the limits for a short and a
    // long test; the other times keep the defaults of SelfTestTiming. The list of fakes is passed
    // on to FakeTools: the test with the real smartctl names its fakes there and leaves out sudo
    // and smartctl.
    explicit Scenario(const SelfTestTiming &timing = {1ms, 60s, 60s}, const QStringList &fakes = {}, bool nvme = true)
        : tools(fakes)
        , app(scenario_options(timing, nvme))
        , volumes_box(test::widget<QListWidget>(app, QStringLiteral("volumes_box")))
        , output_box(test::widget<QTextEdit>(app, QStringLiteral("output_box")))
        , analysis_box(test::widget<QTextEdit>(app, QStringLiteral("analysis_box")))
    {
        // The empty loop leaves the last argument in $last, so the answer depends only on the
        // mount point and not on the options before it.
        tools.script(QStringLiteral("findmnt"),
                     "for last; do :; done\n"
                     "case \"$last\" in\n"
                     "  /mnt/b) echo /dev/sdb ;;\n"
                     "  /mnt/c) echo /dev/sdc ;;\n"
                     "  /mnt/n) echo /dev/nvme0n1 ;;\n"
                     "  *) echo server:/export ;;\n"
                     "esac\n");
        test::fill_volumes(tools, app,
                           {{"/dev/sdb1", "/mnt/b", "1111-2222"},
                            {"/dev/sdc1", "/mnt/c", "3333-4444"},
                            {"server:/export", "/mnt/share", {}},
                            {"/dev/nvme0n1p1", "/mnt/n", "5555-6666"}});
    }

    // Selections here start no drive report: its smartctl calls would mix
    // with the scripted ones.
    void select(int row)
    {
        const QSignalBlocker quiet(volumes_box);
        // ClearAndSelect makes the row both the current one and the only selected one, so a test
        // can move from one drive to another without leaving the first selected.
        volumes_box->setCurrentItem(volumes_box->item(row), QItemSelectionModel::ClearAndSelect);
    }

    // smartctl's answer to each call in turn; the last one stays.
    void smartctl_answers(const QStringList &answers)
    {
        // With three answers, calls 1, 2 and 3 get their own and calls 4, 5 and so on get the
        // third again. That lets a table row say "polled until the deadline" without knowing how
        // many polls there will be. The list must not be empty, as constLast() needs an element.
        for (int call = 1; call <= answers.size(); ++call)
            tools.answer(QStringLiteral("smartctl"), answers.at(call - 1).toUtf8(), {}, 0, call);
        tools.answer(QStringLiteral("smartctl"), answers.constLast().toUtf8());
    }

    // Tests wait on this number, since a block appears only when a test has ended or could not
    // start.
    int blocks() const { return int(analysis_box->toPlainText().count(HEAD)); }
};

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot with the suffix _data
// fills the table for the slot named before it. A new test must be listed here to run at all. Each
// test with a window sets the sudo password itself, so it does not depend on what the test before
// it left behind.
class TestSelfTest : public QObject {
    Q_OBJECT

private slots:
    void runs_a_test_data();
    void runs_a_test();
    void blocks_follow_the_order_tests_finish();
    void finds_no_drive_data();
    void finds_no_drive();
    void log_view_replaces_the_output();
    void unstartable_sudo_leaves_the_window_usable();
    void follows_progress_data();
    void follows_progress();
    void drive_without_progress_shows_a_busy_bar();
    void not_started_posts_at_once_data();
    void not_started_posts_at_once();
    void stop_data();
    void stop();
    void real_smartctl_refusal_posts_at_once();
    void failing_worker_leaves_no_row();
    void sas_test_runs_until_stopped();
    void second_press_starts_nothing();
    void long_estimate_shows_its_day();
    void finish_text_names_the_day_data();
    void finish_text_names_the_day();
    void nvme_smartctl_74_follows_the_log();
    void nvme_cli_runs_a_test_data();
    void nvme_cli_runs_a_test();
    void nvme_cli_stop();
    void nvme_cli_log_view();
    void blocks_follow_their_drive();
};

// Each row scripts the smartctl calls in their fixed order: log before the test, start, one -c
// without a status, then log polls. A count of 5 thus means that the second poll brought the
// result, and 4 that the first fetch after -c was the last.
void TestSelfTest::runs_a_test_data()
{
    QTest::addColumn<QString>("test_type");
    QTest::addColumn<int>("short_limit_ms");
    QTest::addColumn<int>("long_limit_ms");
    QTest::addColumn<QStringList>("answers"); // smartctl: baseline log, start, -c, polls..., the last repeats
    QTest::addColumn<QString>("start_shown");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("line"); // empty: none
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("smartctl_calls"); // -1: polled until the deadline

    // Both logs hold a single entry where the baseline had none, so either one counts as a change
    // against it.
    const QString done = LOG_HEADING + PASSED_LINE + '\n';
    const QString running = LOG_HEADING + RUNNING_LINE + '\n';
    const int minute = 60000;

    QTest::newRow("accepted at the second poll")
        << "short" << minute << minute << QStringList{NONE_LOGGED, STARTED, NO_PROGRESS, NONE_LOGGED, done} << STARTED
        << "success" << PASSED << PASSED_LINE << done << 5;
    // The limit of 150 ms lets many polls pass without news. Their number depends on the machine,
    // hence -1 for the count.
    QTest::newRow("unchanged log fetched once more after the deadline")
        << "short" << 150 << minute << QStringList{NONE_LOGGED, STARTED, NO_PROGRESS, NONE_LOGGED} << STARTED << "info"
        << NO_NEW_RESULT << QString() << NONE_LOGGED << -1;
    // An entry that is itself still in progress is new against the empty baseline, so it is
    // reported as the state of the test and no fifth call follows.
    QTest::newRow("routine in progress ends the polling")
        << "short" << minute << minute << QStringList{NONE_LOGGED, STARTED, NO_PROGRESS, running} << STARTED << "info"
        << STILL_RUNNING << RUNNING_LINE << running << 4;
    // With no time for the short limit, a long test still polls...
    QTest::newRow("long test waits for the long limit")
        << "long" << 0 << minute << QStringList{NONE_LOGGED, STARTED, NO_PROGRESS, NONE_LOGGED, done} << STARTED
        << "success" << PASSED << PASSED_LINE << done << 5;
    // ...while a short one only fetches once more.
    QTest::newRow("short test waits for the short limit")
        << "short" << 0 << minute << QStringList{NONE_LOGGED, STARTED, NO_PROGRESS, NONE_LOGGED, done} << STARTED
        << "info" << NO_NEW_RESULT << QString() << NONE_LOGGED << 4;
    // Most ATA drives log a test only once it has ended: the old entries
    // stand unchanged while it runs.
    QTest::newRow("ATA log with only older tests")
        << "short" << 150 << minute << QStringList{ata_log(), STARTED, NO_PROGRESS, ata_log()} << STARTED << "info"
        << NO_NEW_RESULT << QString() << ata_log() << -1;
    // The older entries move down by one, so their lines change as well. Only the entry that was
    // not there before may be reported, here the aborted one with the caution colour.
    QTest::newRow("ATA log gaining a new entry")
        << "short" << minute << minute
        << QStringList{ata_log(), STARTED, NO_PROGRESS, ata_log(), ata_log_with_new_entry()} << STARTED << "caution"
        << ABORTED << ATA_NEW_LINE << ata_log_with_new_entry() << 5;
    // The status goes from 10 to 40 percent while the entries stay as in the baseline. That must
    // not pass for a result, yet the log that is posted is the latest one, with 40 percent.
    QTest::newRow("NVMe log with a changing status above older tests")
        << "short" << 150 << minute
        << QStringList{nvme_log(), STARTED, NO_PROGRESS, nvme_log_running(10), nvme_log_running(40)} << STARTED
        << "info" << NO_NEW_RESULT << QString() << nvme_log_running(40) << -1;
    // The new entry is a Short one although the long button is pressed: what counts in this row is
    // that the entry is new.
    QTest::newRow("NVMe log gaining a new entry")
        << "long" << minute << minute
        << QStringList{nvme_log(), STARTED, NO_PROGRESS, nvme_log_running(10), nvme_log_with_new_entry()} << STARTED
        << "success" << PASSED << NVME_NEW_LINE << nvme_log_with_new_entry() << 5;
}

void TestSelfTest::runs_a_test()
{
    QFETCH(QString, test_type);
    QFETCH(int, short_limit_ms);
    QFETCH(int, long_limit_ms);
    QFETCH(QStringList, answers);
    QFETCH(QString, start_shown);
    QFETCH(QString, tag);
    QFETCH(QString, msg);
    QFETCH(QString, line);
    QFETCH(QString, log);
    QFETCH(int, smartctl_calls);

    // Polls every millisecond and takes both deadlines from the table. A limit of 0 has already
    // passed when the polling would begin, which leaves a single fetch.
    Scenario s({1ms, std::chrono::milliseconds(short_limit_ms), std::chrono::milliseconds(long_limit_ms)});
    set_sudo_password(QStringLiteral("pw"));
    s.smartctl_answers(answers);
    // Text from before must still stand in front of the block afterwards: results are appended,
    // not put in place of the old ones.
    s.analysis_box->setPlainText(QStringLiteral("earlier results"));
    s.select(ROW_B);

    // Created before the press, so that a box opened by the press itself is caught and does not
    // block the test.
    test::MessageBoxCatcher dialog;
    vellora::test::press(s.app, test_type + QStringLiteral("_button"));
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 1, 60000);

    QCOMPARE(dialog.seen, 0);
    // The runner hands back trimmed answers.
    QCOMPARE(s.analysis_box->toPlainText(),
             QStringLiteral("earlier results")
                 + block(msg, line, log.trimmed(), QStringLiteral("/dev/sdb \u2013 %1 test").arg(test_type)));
    // Only the verdict has the colour of its tag; the log entry below it must differ. The full
    // text was compared just before, so both pieces are known to be in the view.
    QCOMPARE(colour_at(s.analysis_box, msg), colour_of(tag));
    if (!line.isEmpty())
        QVERIFY(colour_at(s.analysis_box, line) != colour_of(tag));
    // The output view holds the heading and the answer to -t, and nothing of the polls.
    QCOMPARE(s.output_box->toPlainText(),
             QStringLiteral("Running ") + test_type + QStringLiteral(" SMART self-test on /dev/sdb...\n")
                 + start_shown.trimmed() + '\n');

    // Read once, so that the loop over the arguments below and the check of the count use the same
    // number.
    const int calls = s.tools.call_count(QStringLiteral("smartctl"));
    if (smartctl_calls < 0)
        QVERIFY2(calls >= 5, "baseline, start, -c, at least one poll and the fetch after the deadline");
    else
        QCOMPARE(calls, smartctl_calls);
    // The loop below checks the position of each call: 2 is the start, 3 the question for
    // progress, and all others fetch the log. The baseline has to come before the start, or an
    // entry logged quickly would be taken for an old one.
    const QStringList fetch{QStringLiteral("-l"), QStringLiteral("selftest"), QStringLiteral("/dev/sdb")};
    const QStringList start{QStringLiteral("-t"), test_type, QStringLiteral("/dev/sdb")};
    const QStringList progress{QStringLiteral("-c"), QStringLiteral("/dev/sdb")};
    for (int call = 1; call <= calls; ++call)
        QCOMPARE(s.tools.args(QStringLiteral("smartctl"), call), call == 2 ? start : call == 3 ? progress : fetch);
}

void TestSelfTest::blocks_follow_the_order_tests_finish()
{
    // With the default timing both drives are polled each millisecond, so the order of the blocks
    // depends on when each drive logs its test and not on the poll interval.
    Scenario s;
    set_sudo_password(QStringLiteral("pw"));
    // Each drive logs its test once the test releases it, which it does only
    // after both tests have started (and so have their baselines).
    s.tools.script(QStringLiteral("smartctl"),
                   "for dev; do :; done\n"
                   "name=${dev#/dev/}\n"
                   "case \"$1\" in\n"
                   "  -t) echo yes > \"$FAKE_DIR/started-$name\"; echo \"Testing has begun on $dev.\" ;;\n"
                   "  *) if [ -f \"$FAKE_DIR/release-$name\" ]; then\n"
                   "       echo \"# 1  Short offline  Completed without error  00%  1234  $name\"\n"
                   "     else\n"
                   "       echo 'No self-tests have been logged.'\n"
                   "     fi ;;\n"
                   "esac\n");
    s.select(ROW_B);
    vellora::test::press(s.app, QStringLiteral("short_button"));
    // A new selection drops a lookup still running: the first test starts first.
    // Start lines may already follow the heading when a busy machine lets the
    // check run late: only the heading tells which test started.
    QTRY_VERIFY_WITH_TIMEOUT(
        s.output_box->toPlainText().startsWith(QStringLiteral("Running short SMART self-test on /dev/sdb...\n")),
        60000);
    // The first test is still being followed at this point. Selecting another drive must not end
    // it.
    s.select(ROW_C);
    vellora::test::press(s.app, QStringLiteral("long_button"));
    QTRY_VERIFY_WITH_TIMEOUT(
        s.output_box->toPlainText().startsWith(QStringLiteral("Running long SMART self-test on /dev/sdc...\n")), 60000);

    // The -t branch of the script writes these files. Since the baseline is read before -t, their
    // presence shows that both baselines were taken while the logs were empty, so each release
    // below brings an entry that is new.
    QTRY_VERIFY_WITH_TIMEOUT(!s.tools.read_file(QStringLiteral("started-sdb")).isEmpty()
                                 && !s.tools.read_file(QStringLiteral("started-sdc")).isEmpty(),
                             60000);
    // The drive that started second is released first. The script only checks that the file
    // exists, so it may be empty. The wait for one block before the other release fixes the order.
    s.tools.write_file(QStringLiteral("release-sdc"), {});
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 1, 60000);
    s.tools.write_file(QStringLiteral("release-sdb"), {});
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 2, 60000);

    // The script prints a lone entry without titles, so the entry line and the whole log are the
    // same text. The drive line says "long test" for /dev/sdc although its entry reads Short: the
    // name comes from the button pressed.
    const QString sdc = QStringLiteral("# 1  Short offline  Completed without error  00%  1234  sdc");
    const QString sdb = QStringLiteral("# 1  Short offline  Completed without error  00%  1234  sdb");
    QCOMPARE(s.analysis_box->toPlainText(),
             block(PASSED, sdc, sdc, QStringLiteral("/dev/sdc \u2013 long test")) + block(PASSED, sdb, sdb));
}

// Three actions times two ways to have no drive give six rows. An empty selection is only a
// warning, while a volume without a device is an error.
void TestSelfTest::finds_no_drive_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("selected"); // -1: nothing selected
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // Stored as int because the icon column is declared as int and QTest needs a value's type to
    // match its column.
    const int warning = QMessageBox::Warning;
    const int critical = QMessageBox::Critical;
    for (const QString &action : {QStringLiteral("short"), QStringLiteral("long"), QStringLiteral("view")}) {
        QTest::addRow("%s, nothing selected", qPrintable(action)) << action << -1 << warning << "No Drive Selected"
                                                                  << "Please select a mounted drive first.";
        QTest::addRow("%s, no device", qPrintable(action)) << action << ROW_NONE << critical << "Error"
                                                           << "Could not determine base device for selected mount.";
    }
}

void TestSelfTest::finds_no_drive()
{
    QFETCH(QString, action);
    QFETCH(int, selected);

    Scenario s;
    set_sudo_password(QStringLiteral("pw"));
    if (selected >= 0)
        s.select(selected);
    s.output_box->setPlainText(QStringLiteral("earlier output"));

    test::MessageBoxCatcher dialog;
    // The log button is not named after its action, unlike the short and long ones.
    if (action == QLatin1String("view"))
        vellora::test::press(s.app, QStringLiteral("log_button"));
    else
        vellora::test::press(s.app, action + QStringLiteral("_button"));

    // Has to wait, because the box for a volume without a device comes only after findmnt has
    // answered.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.seen, 1, 60000);
    QTEST(int(dialog.icon), "icon");
    QTEST(dialog.title, "title");
    QTEST(dialog.text, "text");
    // Nothing started: the output view is cleared only once a drive is found.
    QCOMPARE(s.output_box->toPlainText(), QStringLiteral("earlier output"));
    // No root command may run before a drive is known. The count of findmnt below shows that
    // nothing is looked up at all without a selection, and just once with one.
    QCOMPARE(s.tools.call_count(QStringLiteral("sudo")), 0);
    QCOMPARE(s.tools.call_count(QStringLiteral("findmnt")), selected < 0 ? 0 : 1);
}

// Viewing the log fetches it once and replaces the output view, in contrast to a test, whose
// result is appended to the analysis view.
void TestSelfTest::log_view_replaces_the_output()
{
    Scenario s;
    set_sudo_password(QStringLiteral("pw"));
    s.smartctl_answers({ata_log()});
    s.select(ROW_C);
    s.output_box->setPlainText(QStringLiteral("earlier output"));
    s.analysis_box->setPlainText(QStringLiteral("earlier results"));

    test::MessageBoxCatcher dialog;
    vellora::test::press(s.app, QStringLiteral("log_button"));

    // The text is the trimmed log plus one newline, with no heading before it. The text set
    // earlier must be gone.
    QTRY_COMPARE_WITH_TIMEOUT(s.output_box->toPlainText(), ata_log().trimmed() + '\n', 60000);
    QCOMPARE(dialog.seen, 0);
    QCOMPARE(s.analysis_box->toPlainText(), QStringLiteral("earlier results"));
    // A single call, the fetch checked below, proves that looking at the log starts no test and no
    // polling.
    QCOMPARE(s.tools.call_count(QStringLiteral("smartctl")), 1);
    QCOMPARE(s.tools.args(QStringLiteral("smartctl"), 1),
             (QStringList{QStringLiteral("-l"), QStringLiteral("selftest"), QStringLiteral("/dev/sdc")}));
}

// A worker that fails because sudo cannot be started reports on standard error. The window must
// then neither post a result nor treat the drive as still busy.
void TestSelfTest::unstartable_sudo_leaves_the_window_usable()
{
    Scenario s;
    set_sudo_password(QStringLiteral("pw"));
    s.select(ROW_B);
    const QString running = QStringLiteral("Running short SMART self-test on /dev/sdb...\n");
    {
        // Both guards end with the inner block: sudo comes back first and then standard error, so
        // the second half of the test runs under normal conditions.
        const StderrCapture stderr_text;
        const test::UnstartableSudo no_sudo;
        vellora::test::press(s.app, QStringLiteral("short_button"));
        QTRY_VERIFY_WITH_TIMEOUT(stderr_text.text().contains(QLatin1String("self-test: ")), 60000);
        vellora::test::press(s.app, QStringLiteral("log_button"));
        QTRY_VERIFY_WITH_TIMEOUT(stderr_text.text().contains(QLatin1String("view_selftest_log: ")), 60000);
        // The heading of the failed test stays, since the failed log view had nothing to replace
        // it with.
        QCOMPARE(s.output_box->toPlainText(), running);
        QCOMPARE(s.analysis_box->toPlainText(), QString());
    }
    // With sudo back the same window runs a test to its end.
    s.smartctl_answers({NONE_LOGGED, STARTED, NO_PROGRESS, LOG_HEADING + PASSED_LINE});
    // The same drive is used again on purpose. If the failed attempt still counted as running,
    // this press would be refused and no block would come.
    vellora::test::press(s.app, QStringLiteral("short_button"));
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 1, 60000);
    QCOMPARE(s.analysis_box->toPlainText(), block(PASSED, PASSED_LINE, (LOG_HEADING + PASSED_LINE).trimmed()));
}

// Two ways to get a row: a test started now, whose answer gives 2 minutes, and one that was
// already running, for which neither a kind nor a finish time is known.
void TestSelfTest::follows_progress_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("minutes"); // -1: no finish time shown
    QTest::addColumn<QString>("drive_line");

    QTest::newRow("started") << STARTED << 2 << QStringLiteral("/dev/sdb \u2013 short test");
    // The log names no running test: the row does not guess.
    QTest::newRow("start refused while a test runs")
        << ALREADY_RUNNING << -1 << QStringLiteral("/dev/sdb \u2013 self-test");
}

// Walks one test through 90, 50 and 10 percent left and then to its end, checking the row at each
// step and the order of the calls afterwards.
void TestSelfTest::follows_progress()
{
    QFETCH(QString, start);
    QFETCH(int, minutes);
    QFETCH(QString, drive_line);

    Scenario s(QUICK_PROGRESS);
    set_sudo_password(QStringLiteral("pw"));
    script_drive(s.tools);
    s.tools.write_file(QStringLiteral("start"), start.toUtf8());
    s.tools.write_file(QStringLiteral("step"), "90");
    s.select(ROW_B);

    const QDateTime pressed = QDateTime::currentDateTime();
    vellora::test::press(s.app, QStringLiteral("short_button"));
    // What is left turns into what is done: 90 left must show 10, then 50 and 50, then 10 and 90.
    // The labels are read right after the wait, while the one row is known to exist.
    for (const int left : {90, 50, 10}) {
        s.tools.write_file(QStringLiteral("step"), QByteArray::number(left));
        QTRY_COMPARE_WITH_TIMEOUT(shown_done(s.app), 100 - left, 60000);
        QCOMPARE(row_part<QLabel>(s.app, QStringLiteral("selftest_drive_label"))->text(), drive_line);
        const QString finish = row_part<QLabel>(s.app, QStringLiteral("selftest_finish_label"))->text();
        if (minutes < 0)
            QCOMPARE(finish, QString());
        else
            QVERIFY2(finish_texts(pressed, minutes).contains(finish), qPrintable(finish));
        QCOMPARE(row_part<QPushButton>(s.app, QStringLiteral("selftest_stop_button"))->text(), QStringLiteral("Stop"));
        QCOMPARE(s.blocks(), 0);
    }
    // From now on -c shows no running test and -l gives the log with the passed entry, so the next
    // poll ends the test.
    s.tools.write_file(QStringLiteral("step"), "idle");
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 1, 60000);

    QCOMPARE(progress_rows(s.app).size(), 0);
    QCOMPARE(s.analysis_box->toPlainText(),
             block(PASSED, PASSED_NEW_LINE, ata_log_with_passed_entry().trimmed(), drive_line));
    const int calls = s.tools.call_count(QStringLiteral("smartctl"));
    // The baseline, the start, at least one -c for each of the three percentages and the closing
    // fetch make six. Faster machines may poll more often, so this is only a lower bound.
    QVERIFY(calls >= 6);
    const QStringList fetch{QStringLiteral("-l"), QStringLiteral("selftest"), QStringLiteral("/dev/sdb")};
    QCOMPARE(s.tools.args(QStringLiteral("smartctl"), 1), fetch);
    QCOMPARE(s.tools.args(QStringLiteral("smartctl"), 2),
             (QStringList{QStringLiteral("-t"), QStringLiteral("short"), QStringLiteral("/dev/sdb")}));
    // Stops before the last call on purpose. While -c shows a status the log is not read at all;
    // it is fetched once, at the end.
    for (int call = 3; call < calls; ++call)
        QCOMPARE(s.tools.args(QStringLiteral("smartctl"), call),
                 (QStringList{QStringLiteral("-c"), QStringLiteral("/dev/sdb")}));
    QCOMPARE(s.tools.args(QStringLiteral("smartctl"), calls), fetch);
}

// When the first -c has no status, the window falls back to watching the log and shows a busy bar
// in place of a percentage.
void TestSelfTest::drive_without_progress_shows_a_busy_bar()
{
    Scenario s(QUICK_PROGRESS);
    set_sudo_password(QStringLiteral("pw"));
    script_drive(s.tools);
    s.tools.write_file(QStringLiteral("start"), STARTED.toUtf8());
    s.tools.write_file(QStringLiteral("step"), "none");
    s.select(ROW_B);

    const QDateTime pressed = QDateTime::currentDateTime();
    vellora::test::press(s.app, QStringLiteral("short_button"));
    QTRY_COMPARE_WITH_TIMEOUT(shown_done(s.app), -1, 60000);
    // The finish time comes from the answer to the start, so it is shown even though the progress
    // is unknown.
    QVERIFY(
        finish_texts(pressed, 2).contains(row_part<QLabel>(s.app, QStringLiteral("selftest_finish_label"))->text()));
    // The log has only the older tests: still waiting.
    QTRY_VERIFY_WITH_TIMEOUT(s.tools.call_count(QStringLiteral("smartctl")) >= 5, 60000);
    QCOMPARE(s.blocks(), 0);

    // For this drive the step changes what -l answers: the log gains its passed entry, and that
    // entry alone ends the test.
    s.tools.write_file(QStringLiteral("step"), "idle");
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 1, 60000);
    QCOMPARE(progress_rows(s.app).size(), 0);
    QCOMPARE(s.analysis_box->toPlainText(), block(PASSED, PASSED_NEW_LINE, ata_log_with_passed_entry().trimmed()));
    // The question for progress is asked once, as call 3. After an answer without a status it is
    // not repeated, and the calls from 4 on fetch the log.
    QCOMPARE(s.tools.args(QStringLiteral("smartctl"), 3),
             (QStringList{QStringLiteral("-c"), QStringLiteral("/dev/sdb")}));
    for (int call = 4; call <= s.tools.call_count(QStringLiteral("smartctl")); ++call)
        QCOMPARE(s.tools.args(QStringLiteral("smartctl"), call).constFirst(), QStringLiteral("-l"));
}

// The reason column is the first line that explains the failure, after smartctl's banner. The
// count tells how far each case gets: 0 when sudo does not let anything run, 2 when the baseline
// and the refused start have run.
void TestSelfTest::not_started_posts_at_once_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("smartctl_calls");

    QTest::newRow("no password") << ROW_B << "" << QString() << NO_PASSWORD << 0;
    // The start answer is empty because smartctl is never reached; the reason is sudo's own
    // message.
    QTest::newRow("sudo refuses the password") << ROW_B << "wrong" << QString() << "Sorry, try again." << 0;
    QTest::newRow("no such device") << ROW_B << "pw"
                                    << BANNER + "Smartctl open device: /dev/sdb failed: No such device\n"
                                    << "Smartctl open device: /dev/sdb failed: No such device" << 2;
    // Here the first line after the banner is a section title, and that is what the block shows,
    // not the line about SMART support below it.
    QTest::newRow("no SMART") << ROW_B << "pw"
                              << BANNER
            + "=== START OF READ SMART DATA SECTION ===\nSMART support is: Unavailable - device lacks SMART "
              "capability.\n"
                              << "=== START OF READ SMART DATA SECTION ===" << 2;
    // smartctl 7.3 cannot start an NVMe drive's test, and nvme-cli is not there.
    QTest::newRow("NVMe on smartctl 7.3 without nvme-cli")
        << ROW_NVME << "pw" << BANNER + "=== START OF SELF-TEST SECTION ===\nNVMe Self-test not supported\n"
        << "NVMe self-tests on this system need the nvme-cli package (or smartctl 7.4 or newer)." << 1;
}

void TestSelfTest::not_started_posts_at_once()
{
    QFETCH(int, row);
    QFETCH(QString, password);
    QFETCH(QString, start);
    QFETCH(QString, reason);
    QFETCH(int, smartctl_calls);

    // A poll would take a minute: the block must come without one.
    Scenario s({60s, 60s, 60s, 60s, 60s, 60s}, {}, false);
    // Makes the fake sudo take only this password, so the row with "wrong" is refused. The
    // password the window holds is set separately on the next line.
    s.tools.accept_password(QStringLiteral("pw"));
    set_sudo_password(password);
    script_drive(s.tools);
    s.tools.write_file(QStringLiteral("start"), start.toUtf8());
    s.tools.write_file(QStringLiteral("step"), "90");
    s.select(row);

    vellora::test::press(s.app, QStringLiteral("long_button"));
    // The limit of 20 seconds is shorter than the poll interval of 60, so a block that came only
    // with a poll would fail here.
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 1, 20000);

    const QString drive = row == ROW_NVME ? QStringLiteral("/dev/nvme0n1") : QStringLiteral("/dev/sdb");
    const QString line = QStringLiteral("\u26A0\uFE0F The self-test did not start: ") + reason;
    // Written out in full instead of with block(), since a test that did not start has no log
    // entry, no empty line and no log.
    QCOMPARE(s.analysis_box->toPlainText(), HEAD + drive + QStringLiteral(" \u2013 long test\n") + line + '\n');
    QCOMPARE(colour_at(s.analysis_box, line), colour_of(QStringLiteral("caution")));
    QCOMPARE(progress_rows(s.app).size(), 0);
    // Gives a poll that was scheduled by mistake some time to show up in the count checked next.
    QTest::qWait(100);
    QCOMPARE(s.tools.call_count(QStringLiteral("smartctl")), smartctl_calls);
}

void TestSelfTest::stop_data()
{
    QTest::addColumn<QString>("step"); // what -c shows while the test runs
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("rc");
    QTest::addColumn<QString>("dialog"); // empty: none
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("line");

    const QString aborted_line =
        QStringLiteral("# 1  Short offline       Aborted by host               90%        81         -");
    QTest::newRow("stopped") << "90" << STOP_ANSWER << 0 << QString() << STOPPED << aborted_line;
    // Followed through its log, polled only every 10 minutes: Stop must not
    // wait for the next poll.
    QTest::newRow("stopped without progress in -c")
        << "none" << STOP_ANSWER << 0 << QString() << STOPPED << aborted_line;
    // smartctl exits with 2, so the test on the drive goes on. The box gives the reason, and the
    // verdict is that of a test that later ends by itself, not "stopped".
    QTest::newRow("stop refused") << "90"
                                  << BANNER
            + QStringLiteral("Smartctl open device: /dev/sdb failed: Permission denied\n")
                                  << 2 << "Smartctl open device: /dev/sdb failed: Permission denied" << PASSED
                                  << PASSED_NEW_LINE;
}

void TestSelfTest::stop()
{
    QFETCH(QString, step);
    QFETCH(QString, answer);
    QFETCH(int, rc);
    QFETCH(QString, dialog);
    QFETCH(QString, msg);
    QFETCH(QString, line);

    // Log polls come every 10 minutes and the waits end after one, so a stopped test followed
    // through its log can only pass if Stop itself leads to the next fetch.
    Scenario s(SLOW_LOG_POLLS);
    set_sudo_password(QStringLiteral("pw"));
    script_drive(s.tools);
    s.tools.write_file(QStringLiteral("start"), STARTED.toUtf8());
    s.tools.write_file(QStringLiteral("step"), step.toUtf8());
    s.tools.write_file(QStringLiteral("stop"), answer.toUtf8());
    s.tools.write_file(QStringLiteral("stop-rc"), QByteArray::number(rc));
    // Only an accepted stop moves the drive to "stopped" and logs the aborted entry. When it is
    // refused there is no "stop-step" file, so the step stays at 90 and the drive keeps running.
    if (dialog.isEmpty()) {
        s.tools.write_file(QStringLiteral("stop-step"), "stopped");
        s.tools.write_file(QStringLiteral("log-after"), ata_log_with_new_entry().toUtf8());
    }
    s.select(ROW_B);
    vellora::test::press(s.app, QStringLiteral("short_button"));
    QTRY_COMPARE_WITH_TIMEOUT(shown_done(s.app), step == QLatin1String("none") ? -1 : 10, 60000);
    // The log before, the start, the first -c: then the log is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(s.tools.call_count(QStringLiteral("smartctl")) >= 3, 60000);

    // The box opens only after the drive's answer, at a moment the test cannot foresee, so the
    // timer has to be running before the click.
    LateBoxCatcher box;
    auto *stop_button = row_part<QPushButton>(s.app, QStringLiteral("selftest_stop_button"));
    stop_button->click();
    // Pressed again before the drive answers: no second request.
    QVERIFY(!stop_button->isEnabled());
    // QAbstractButton::click() does nothing on a disabled button. The count of -X calls at the end
    // would show 2 if the button had still been active.
    stop_button->click();
    if (!dialog.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(box.seen, 1, 60000);
        QCOMPARE(box.title, QStringLiteral("Error"));
        QVERIFY2(box.text.contains(dialog), qPrintable(box.text));
        // After a refusal the button must come back, so that the user can try again. The pointer
        // is still valid, because the row stays as long as the test is followed.
        QTRY_VERIFY_WITH_TIMEOUT(stop_button->isEnabled(), 60000);
        // Still followed until the drive ends the test.
        QCOMPARE(shown_done(s.app), 10);
        QCOMPARE(s.blocks(), 0);
        // Ends the test the normal way. Without this the refused case would go on at 90 percent
        // left and no block would come.
        s.tools.write_file(QStringLiteral("step"), "idle");
    }
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 1, 60000);

    QCOMPARE(box.seen, dialog.isEmpty() ? 0 : 1);
    QCOMPARE(progress_rows(s.app).size(), 0);
    const QString log = dialog.isEmpty() ? ata_log_with_new_entry() : ata_log_with_passed_entry();
    QCOMPARE(s.analysis_box->toPlainText(), block(msg, line, log.trimmed()));
    // Adds one for each call that is exactly -X on this drive. Polls may come before and after it,
    // so the whole list is searched instead of a fixed position.
    int stops = 0;
    for (int call = 1; call <= s.tools.call_count(QStringLiteral("smartctl")); ++call)
        stops += s.tools.args(QStringLiteral("smartctl"), call)
            == QStringList{QStringLiteral("-X"), QStringLiteral("/dev/sdb")};
    QCOMPARE(stops, 1);
}

// Here sudo fails in the middle of a test, unlike in unstartable_sudo_leaves_the_window_usable,
// where it fails at the start. The row must go, since nothing updates it any more.
void TestSelfTest::failing_worker_leaves_no_row()
{
    Scenario s(QUICK_PROGRESS);
    set_sudo_password(QStringLiteral("pw"));
    script_drive(s.tools);
    s.tools.write_file(QStringLiteral("start"), STARTED.toUtf8());
    s.tools.write_file(QStringLiteral("step"), "90");
    s.select(ROW_B);
    vellora::test::press(s.app, QStringLiteral("short_button"));
    // The row has to be on screen before sudo is taken away, or its absence at the end would prove
    // nothing.
    QTRY_COMPARE_WITH_TIMEOUT(shown_done(s.app), 10, 60000);

    const StderrCapture stderr_text;
    const test::UnstartableSudo no_sudo;
    QTRY_VERIFY_WITH_TIMEOUT(stderr_text.text().contains(QLatin1String("self-test: ")), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(progress_rows(s.app).size(), 0, 60000);
    QCOMPARE(s.blocks(), 0);
}

void TestSelfTest::real_smartctl_refusal_posts_at_once()
{
    // Another user would need a real password for sudo, so the test is skipped instead of failing.
    // The same goes for a machine without smartctl.
    if (::geteuid() != 0)
        QSKIP("needs root, for sudo to run without a password");
    if (QStandardPaths::findExecutable(QStringLiteral("smartctl"), {"/usr/sbin", "/sbin"}).isEmpty())
        QSKIP("needs smartctl");

    // The real sudo and smartctl, on a drive that is not there.
    Scenario s({60s, 60s, 60s, 60s, 60s, 60s},
               {QStringLiteral("df"), QStringLiteral("blkid"), QStringLiteral("findmnt"), QStringLiteral("lsblk")});
    set_sudo_password(QStringLiteral("not needed by root"));
    s.select(ROW_B);

    // The two root runs before the refusal (the log before the test, the
    // start) take their time under load; the line must follow the refusal.
    vellora::test::press(s.app, QStringLiteral("short_button"));
    // The heading is the first line of the output view, so a second newline means that the answer
    // to the start has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(s.output_box->toPlainText().count('\n') > 1, 20000);
    // Measures only the time from smartctl's refusal to the block, which has to stay below a
    // second. A wait for the next poll would take 60.
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 1, 20000);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));

    const QString text = s.analysis_box->toPlainText();
    // The reason is left open because its wording belongs to the installed smartctl. The check is
    // that exactly one line follows the fixed beginning.
    const QString head =
        HEAD + QStringLiteral("/dev/sdb \u2013 short test\n\u26A0\uFE0F The self-test did not start: ");
    QVERIFY2(text.startsWith(head) && text.count('\n') == head.count('\n') + 1, qPrintable(text));
    QCOMPARE(progress_rows(s.app).size(), 0);
}

// A SAS drive: its start and stop answers and a log whose newest entry runs
// ("NOW" in the hours column) until the test is stopped.
void TestSelfTest::sas_test_runs_until_stopped()
{
    // A SAS log has other columns than an ATA one: a segment number and the sense codes at the
    // end.
    const QString heading = BANNER
        + QStringLiteral("=== START OF READ SMART DATA SECTION ===\nSMART Self-test log\n"
                         "Num  Test              Status                 segment  LifeTime  LBA_first_err [SK ASC ASQ]\n"
                         "     Description                              number   (hours)\n");
    const QString older =
        QStringLiteral("# 2  Background short  Completed                   -     130                 - [-   -    -]\n");
    // Newest first: the running entry is number 1, above the older one. The aborted log below
    // keeps the older line unchanged and replaces only the first.
    const QString running =
        heading
        + QStringLiteral(
            "# 1  Background short  Self test in progress ...   -     NOW                 - [-   -    -]\n")
        + older;
    const QString aborted_line =
        QStringLiteral("# 1  Background short  Aborted (by user command)   -     134                 - [-   -    -]");
    const QString aborted = heading + aborted_line + '\n' + older;

    Scenario s(QUICK_PROGRESS);
    set_sudo_password(QStringLiteral("pw"));
    script_drive(s.tools);
    s.tools.write_file(QStringLiteral("start"),
                       (BANNER + "Short Background Self Test has begun\nUse smartctl -X to abort test\n").toUtf8());
    // With no status in -c, the drive's state can be read only from the running entry in the log.
    s.tools.write_file(QStringLiteral("step"), "none");
    // This log also answers the fetch before the start, so the polls bring nothing new against the
    // baseline until the test is stopped.
    s.tools.write_file(QStringLiteral("log-before"), running.toUtf8());
    s.tools.write_file(QStringLiteral("log-after"), aborted.toUtf8());
    s.tools.write_file(QStringLiteral("stop"), (BANNER + "Self Test returned without error\n").toUtf8());
    s.tools.write_file(QStringLiteral("stop-step"), "stopped");
    s.select(ROW_B);

    test::MessageBoxCatcher dialog;
    vellora::test::press(s.app, QStringLiteral("short_button"));
    QTRY_COMPARE_WITH_TIMEOUT(shown_done(s.app), -1, 60000);
    // The running entry keeps the wait going.
    QTRY_VERIFY_WITH_TIMEOUT(s.tools.call_count(QStringLiteral("smartctl")) >= 8, 60000);
    // At least eight calls have been made, so several polls have seen the running entry, and none
    // of them may have posted it as a result.
    QCOMPARE(s.blocks(), 0);

    LateBoxCatcher box;
    row_part<QPushButton>(s.app, QStringLiteral("selftest_stop_button"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 1, 60000);
    // The two catchers cover boxes opened by the press and boxes opened later; a stop that works
    // shows neither.
    QCOMPARE(box.seen + dialog.seen, 0);
    QCOMPARE(s.analysis_box->toPlainText(), block(STOPPED, aborted_line, aborted.trimmed()));
}

// While a drive is being followed, a press of either button gives only a message in the status
// line: no new row and no second -t.
void TestSelfTest::second_press_starts_nothing()
{
    Scenario s(QUICK_PROGRESS);
    set_sudo_password(QStringLiteral("pw"));
    script_drive(s.tools);
    s.tools.write_file(QStringLiteral("start"), STARTED.toUtf8());
    s.tools.write_file(QStringLiteral("step"), "50");
    s.select(ROW_B);
    vellora::test::press(s.app, QStringLiteral("short_button"));
    QTRY_COMPARE_WITH_TIMEOUT(shown_done(s.app), 50, 60000);

    auto *status_line = test::widget<QLabel>(s.app, QStringLiteral("status_line"));
    for (const QString &button : {QStringLiteral("long_button"), QStringLiteral("short_button")}) {
        vellora::test::press(s.app, button);
        QTRY_COMPARE_WITH_TIMEOUT(status_line->text(), QStringLiteral("A self-test is already running on /dev/sdb."),
                                  60000);
        // Cleared so that the second press has to set the message again; otherwise the text of the
        // first would satisfy the wait.
        status_line->clear();
    }
    QCOMPARE(progress_rows(s.app).size(), 1);
    // The row keeps the name of the running test, although the long button was pressed in between.
    QCOMPARE(row_part<QLabel>(s.app, QStringLiteral("selftest_drive_label"))->text(),
             QStringLiteral("/dev/sdb \u2013 short test"));

    s.tools.write_file(QStringLiteral("step"), "idle");
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 1, 60000);
    QCOMPARE(s.analysis_box->toPlainText(), block(PASSED, PASSED_NEW_LINE, ata_log_with_passed_entry().trimmed()));
    // Counts each -t whatever its kind, so a long test started by mistake would be found too.
    int starts = 0;
    for (int call = 1; call <= s.tools.call_count(QStringLiteral("smartctl")); ++call)
        starts += s.tools.args(QStringLiteral("smartctl"), call).constFirst() == QLatin1String("-t");
    QCOMPARE(starts, 1);

    // Once that test has ended, the drive takes a new one.
    vellora::test::press(s.app, QStringLiteral("long_button"));
    // The step is still "idle", so the first -c already shows no running test. The log no longer
    // changes against the new baseline, so only the drive line is checked and not the verdict.
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 2, 60000);
    QVERIFY(s.analysis_box->toPlainText().contains(QStringLiteral("/dev/sdb \u2013 long test")));
}

// A 25-hour test ends on another day, which the row names.
void TestSelfTest::long_estimate_shows_its_day()
{
    Scenario s(QUICK_PROGRESS);
    set_sudo_password(QStringLiteral("pw"));
    script_drive(s.tools);
    // 1500 minutes are 25 hours, which cannot end on the day they start.
    s.tools.write_file(QStringLiteral("start"),
                       QString(STARTED).replace("wait 2 minutes", "wait 1500 minutes").toUtf8());
    s.tools.write_file(QStringLiteral("step"), "90");
    s.select(ROW_B);

    const QDateTime pressed = QDateTime::currentDateTime();
    vellora::test::press(s.app, QStringLiteral("long_button"));
    QTRY_COMPARE_WITH_TIMEOUT(shown_done(s.app), 10, 60000);
    const QString finish = row_part<QLabel>(s.app, QStringLiteral("selftest_finish_label"))->text();
    // The same minute by minute list as in finish_texts, but built with selftest_finish_text,
    // since the day in the text depends on both the finish and the moment of asking.
    QStringList expected;
    for (QDateTime at = pressed; at <= QDateTime::currentDateTime().addSecs(60); at = at.addSecs(60))
        expected << selftest_finish_text(at.addSecs(1500 * 60), at);
    QVERIFY2(expected.contains(finish), qPrintable(finish));
    // Checks the form apart from the function under test. Pressed before 23:00 the test ends
    // tomorrow. Pressed on a Monday at 23:30 it ends on Wednesday at 00:30, and "about Wed 00:30"
    // has two spaces. A bare "about 00:30" has one and fails.
    QVERIFY2(finish.endsWith(QLatin1String(" tomorrow")) || finish.count(' ') == 2, qPrintable(finish));
    s.tools.write_file(QStringLiteral("step"), "idle");
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 1, 60000);
}

void TestSelfTest::finish_text_names_the_day_data()
{
    QTest::addColumn<QDateTime>("finish");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");

    // Started on Monday 2026-12-14 at 21:52.
    QTest::newRow("today") << QDateTime(QDate(2026, 12, 14), QTime(23, 59)) << "en_GB"
                           << "about 23:59";
    // The 25 hours of the long test: 21:52 on the 14th leads to 22:52 on the 15th. Although more
    // than 24 hours away, it is still tomorrow by the calendar.
    QTest::newRow("tomorrow") << QDateTime(QDate(2026, 12, 15), QTime(22, 52)) << "en_GB"
                              << "about 22:52 tomorrow";
    QTest::newRow("after tomorrow") << QDateTime(QDate(2026, 12, 16), QTime(12, 55)) << "en_GB"
                                    << "about Wed 12:55";
    // Only the weekday follows the locale; "about" stays English.
    QTest::newRow("German weekday") << QDateTime(QDate(2026, 12, 16), QTime(12, 55)) << "de_DE"
                                    << "about Mi. 12:55";
}

void TestSelfTest::finish_text_names_the_day()
{
    QFETCH(QDateTime, finish);
    QFETCH(QString, locale);

    const QDateTime started(QDate(2026, 12, 14), QTime(21, 52));
    // The locale is passed in, so the result does not depend on the language settings of the
    // machine.
    QTEST(selftest_finish_text(finish, started, QLocale(locale)), "text");
}

namespace {

// An NVMe drive on a system with smartctl 7.3 and nvme-cli: nvme answers from
// files of the scenario folder: id-ctrl with "id-ctrl"; device-self-test -s
// 0xf with "nvme-stop", moving to step "stopped"; another device-self-test
// with "nvme-start" and exit status "nvme-start-rc"; self-test-log with
// "nvme-log-STEP", STEP being the content of "nvme-step".
void script_nvme_drive(test::FakeTools &tools)
{
    // Answers the banner to whatever it is asked. Its version 7.3 is what sends the window on to
    // nvme-cli.
    tools.answer(QStringLiteral("smartctl"), BANNER.toUtf8());
    // The fourth argument is the value after -s: in "device-self-test /dev/nvme0 -s 0xf" it is
    // 0xf, which asks for a stop. The script then moves the step itself, so a stop test does not
    // have to. Without a "nvme-start-rc" file a start exits with 0.
    tools.script(QStringLiteral("nvme"),
                 "d=$FAKE_DIR\n"
                 "case \"$1\" in\n"
                 "  id-ctrl) cat \"$d/id-ctrl\" ;;\n"
                 "  device-self-test) if [ \"$4\" = 0xf ]; then cat \"$d/nvme-stop\"; echo stopped > \"$d/nvme-step\"\n"
                 "    else cat \"$d/nvme-start\"; exit \"$(cat \"$d/nvme-start-rc\" 2>/dev/null || echo 0)\"; fi ;;\n"
                 "  self-test-log) cat \"$d/nvme-log-$(cat \"$d/nvme-step\")\" ;;\n"
                 "esac\n");
    // The first name is the file the script reads, the second the recorded answer. Tests swap an
    // answer by writing another fixture under the first name.
    const auto copy = [&tools](const char *name, const char *fixture_name) {
        tools.write_file(QLatin1String(name), test::fixture(QStringLiteral("nvme/") + QLatin1String(fixture_name)));
    };
    copy("id-ctrl", "id-ctrl-selftest.json");
    copy("nvme-start", "start-short.txt");
    copy("nvme-stop", "stop.txt");
    copy("nvme-log-idle", "selftest-log-idle.json");
    copy("nvme-log-16", "selftest-log-short-16.json");
    copy("nvme-log-70", "selftest-log-short-70.json");
    copy("nvme-log-extended", "selftest-log-extended-40.json");
    copy("nvme-log-passed", "selftest-log-short-passed.json");
    copy("nvme-log-stopped", "selftest-log-short-stopped.json");
    // The log before a start shows no running test. A test that needs another beginning writes
    // this file again before the press.
    tools.write_file(QStringLiteral("nvme-step"), "idle");
}

// The argument vectors nvme was called with, one joined line per call.
QStringList nvme_calls(const test::FakeTools &tools)
{
    QStringList calls;
    for (int call = 1; call <= tools.call_count(QStringLiteral("nvme")); ++call)
        calls << tools.args(QStringLiteral("nvme"), call).join(QLatin1Char(' '));
    // Polls repeat the same command an unknown number of times. Only the first of each is kept, so
    // the result is the list of distinct commands in the order of their first use.
    calls.removeDuplicates();
    return calls;
}

// nvme-cli there for id-ctrl only.
void script_nvme_drive_id(test::FakeTools &tools)
{
    // Other subcommands print nothing and exit with a failure, so a test using this script cannot
    // get its progress from nvme-cli.
    tools.script(QStringLiteral("nvme"), "[ \"$1\" = id-ctrl ] && cat \"$FAKE_DIR/id-ctrl\"\n");
    tools.write_file(QStringLiteral("id-ctrl"), test::fixture(QStringLiteral("nvme/id-ctrl-selftest.json")));
}

// The entry that was in the log before the test. It has to appear in the posted log below the new
// entry, but not as the result.
const QString NVME_OLD = QStringLiteral(u"Extended test \u2013 Completed without error \u2013 at 1200 power-on hours");

} // namespace

// smartctl 7.4 on an NVMe drive: its -c has no status, its log has the
// percentage; the log starts empty; nvme-cli gives the extended test's time.
void TestSelfTest::nvme_smartctl_74_follows_the_log()
{
    // Version 7.4 in place of the usual 7.3: smartctl then starts the NVMe test itself.
    const QString banner =
        QStringLiteral("smartctl 7.4 2023-08-01 r5530 [x86_64-linux-6.5.0] (local build)\n"
                       "Copyright (C) 2002-23, Bruce Allen, Christian Franke, www.smartmontools.org\n\n");
    const QString log_head =
        banner + QStringLiteral("=== START OF SMART DATA SECTION ===\nSelf-test Log (NVMe Log 0x06)\n");
    const QString entry_line = QStringLiteral(
        " 0   Extended          Completed without error                 867            -     -   -   -    -");
    const QString done =
        log_head
        + QStringLiteral(
            "Self-test status: No self-test in progress\n"
            "Num  Test_Description  Status                       Power_on_Hours  Failing_LBA  NSID Seg SCT Code\n")
        + entry_line + '\n';

    Scenario s(QUICK_PROGRESS);
    set_sudo_password(QStringLiteral("pw"));
    // The answer to -c is the bare banner, so the log is the only source of progress. The log
    // files are named after the step, as in "log-30".
    s.tools.script(QStringLiteral("smartctl"),
                   "d=$FAKE_DIR; step=$(cat \"$d/step\")\n"
                   "case \"$1\" in\n"
                   "  --version) cat \"$d/banner\" ;;\n"
                   "  -t) cat \"$d/banner\"; printf '=== START OF SELF-TEST SECTION ===\\nSelf-test has begun\\n' ;;\n"
                   "  -c) cat \"$d/banner\" ;;\n"
                   "  -l) cat \"$d/log-$step\" ;;\n"
                   "esac\n");
    s.tools.write_file(QStringLiteral("banner"), banner.toUtf8());
    // The log states what is done, not what is left, so the bar must show these numbers as they
    // are, without subtracting from 100.
    for (const int done_percent : {0, 30, 60})
        s.tools.write_file(QStringLiteral("log-%1").arg(done_percent),
                           (log_head
                            + QStringLiteral("Self-test status: Extended self-test in progress (%1% completed)\n"
                                             "No Self-tests Logged\n")
                                  .arg(done_percent))
                               .toUtf8());
    s.tools.write_file(QStringLiteral("log-empty"),
                       (log_head + "Self-test status: No self-test in progress\nNo Self-tests Logged\n").toUtf8());
    s.tools.write_file(QStringLiteral("log-done"), done.toUtf8());
    // The log begins without entries and without a running test, which makes the finished entry at
    // the end the first one ever logged.
    s.tools.write_file(QStringLiteral("step"), "empty");
    script_nvme_drive_id(s.tools);
    s.select(ROW_NVME);

    const QDateTime pressed = QDateTime::currentDateTime();
    vellora::test::press(s.app, QStringLiteral("long_button"));
    // Lets the early calls see the empty log before the step moves on.
    QTRY_VERIFY_WITH_TIMEOUT(s.tools.call_count(QStringLiteral("smartctl")) >= 3, 60000);
    s.tools.write_file(QStringLiteral("step"), "0");
    // A bar at 0 percent is not a busy bar: shown_done gives 0 for a known progress and -1 for an
    // unknown one.
    QTRY_COMPARE_WITH_TIMEOUT(shown_done(s.app), 0, 60000);
    // edstt: 35 minutes.
    QVERIFY(
        finish_texts(pressed, 35).contains(row_part<QLabel>(s.app, QStringLiteral("selftest_finish_label"))->text()));
    for (const int done_percent : {30, 60}) {
        s.tools.write_file(QStringLiteral("step"), QByteArray::number(done_percent));
        QTRY_COMPARE_WITH_TIMEOUT(shown_done(s.app), done_percent, 60000);
        QCOMPARE(s.blocks(), 0);
    }
    s.tools.write_file(QStringLiteral("step"), "done");
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 1, 60000);
    QCOMPARE(s.analysis_box->toPlainText(),
             block(PASSED, entry_line, done.trimmed(), QStringLiteral("/dev/nvme0n1 \u2013 long test")));
    // nvme-cli is asked only for the drive's data, which gives the expected duration. The command
    // goes to the controller, /dev/nvme0, although the volume lies on /dev/nvme0n1.
    QCOMPARE(nvme_calls(s.tools), QStringList{QStringLiteral("id-ctrl /dev/nvme0 -o json")});
}

// Rows with a running step expect a row on screen first and the passed result later. Those without
// one expect a refusal posted at once.
void TestSelfTest::nvme_cli_runs_a_test_data()
{
    QTest::addColumn<QString>("id_ctrl");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("start_rc");
    QTest::addColumn<QString>("running_step"); // empty: no test runs
    QTest::addColumn<QString>("drive_line");
    QTest::addColumn<QString>("text"); // the analysis view once done

    const QString head = HEAD + QStringLiteral(u"/dev/nvme0n1 \u2013 ");
    const QString passed_line =
        QStringLiteral(u"Short test \u2013 Completed without error \u2013 at 1201 power-on hours");
    // The entry appears twice, once as the result and once at the top of the log. The log text
    // brings its own final newline, so the block ends in two where block() with a trimmed log ends
    // in one.
    const QString passed = head + QStringLiteral("short test\n") + PASSED + '\n' + passed_line + "\n\n" + passed_line
        + '\n' + NVME_OLD + "\n\n";
    const QString not_started = head + QStringLiteral("short test\n\u26A0\uFE0F The self-test did not start: ");

    QTest::newRow("started") << "id-ctrl-selftest.json"
                             << "start-short.txt" << 0 << "16" << QStringLiteral(u"/dev/nvme0n1 \u2013 short test")
                             << passed;
    // A test already running is followed under the name the drive gives it.
    QTest::newRow("already running") << "id-ctrl-selftest.json"
                                     << "start-in-progress.txt" << 1 << "extended"
                                     << QStringLiteral(u"/dev/nvme0n1 \u2013 long test")
                                     << QString(passed).replace("nvme0n1 \u2013 short test",
                                                                "nvme0n1 \u2013 long test");
    // The drive's own data rule out self-tests, so no start is sent; the expected nvme calls in
    // this case are id-ctrl alone.
    QTest::newRow("no self-tests") << "id-ctrl-no-selftest.json"
                                   << "start-short.txt" << 0 << QString() << QString()
                                   << not_started + "This drive does not offer self-tests.\n";
    // The recorded stop answer serves here as a failing start, with exit status 1. Its text
    // becomes the reason in the block.
    QTest::newRow("refused") << "id-ctrl-selftest.json"
                             << "stop.txt" << 1 << QString() << QString()
                             << not_started + "Aborting device self-test operation\n";
}

void TestSelfTest::nvme_cli_runs_a_test()
{
    QFETCH(QString, id_ctrl);
    QFETCH(QString, start);
    QFETCH(int, start_rc);
    QFETCH(QString, running_step);
    QFETCH(QString, drive_line);
    QFETCH(QString, text);

    Scenario s(QUICK_PROGRESS);
    set_sudo_password(QStringLiteral("pw"));
    script_nvme_drive(s.tools);
    s.tools.write_file(QStringLiteral("id-ctrl"), test::fixture(QStringLiteral("nvme/") + id_ctrl));
    s.tools.write_file(QStringLiteral("nvme-start"), test::fixture(QStringLiteral("nvme/") + start));
    s.tools.write_file(QStringLiteral("nvme-start-rc"), QByteArray::number(start_rc));
    // A test that was already running has to be in the log before the button is pressed. The other
    // rows begin with the idle log.
    if (running_step == QLatin1String("extended"))
        s.tools.write_file(QStringLiteral("nvme-step"), "extended");
    s.select(ROW_NVME);

    test::MessageBoxCatcher dialog;
    vellora::test::press(s.app, QStringLiteral("short_button"));
    if (!running_step.isEmpty()) {
        s.tools.write_file(QStringLiteral("nvme-step"), running_step.toUtf8());
        // The percentages come from the recorded logs: 16 for the short test and 40 for the
        // extended one.
        QTRY_COMPARE_WITH_TIMEOUT(shown_done(s.app), running_step == QLatin1String("16") ? 16 : 40, 60000);
        QCOMPARE(row_part<QLabel>(s.app, QStringLiteral("selftest_drive_label"))->text(), drive_line);
        QCOMPARE(s.blocks(), 0);
        s.tools.write_file(QStringLiteral("nvme-step"), "passed");
    }
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 1, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(s.analysis_box->toPlainText(), text, 60000);
    QCOMPARE(dialog.seen, 0);
    QCOMPARE(progress_rows(s.app).size(), 0);

    // Each through sudo -S, on the controller node, its arguments apart.
    QStringList expected{QStringLiteral("id-ctrl /dev/nvme0 -o json")};
    // A drive that offers self-tests is asked for its data, then its log, then to start. The value
    // 1 after -s stands for the short test.
    if (id_ctrl == QLatin1String("id-ctrl-selftest.json"))
        expected << QStringLiteral("self-test-log /dev/nvme0 -o json")
                 << QStringLiteral("device-self-test /dev/nvme0 -s 1");
    QCOMPARE(nvme_calls(s.tools), expected);
    // Only the first argument of each sudo call is checked: with -S sudo reads the password from
    // standard input, so it never becomes part of a command line.
    for (int call = 1; call <= s.tools.call_count(QStringLiteral("sudo")); ++call)
        QCOMPARE(s.tools.args(QStringLiteral("sudo"), call).constFirst(), QStringLiteral("-S"));
    // smartctl is asked for its version and then not used again: neither the log nor the progress
    // goes through it on this system.
    QCOMPARE(s.tools.args(QStringLiteral("smartctl"), 1), QStringList{QStringLiteral("--version")});
    QCOMPARE(s.tools.call_count(QStringLiteral("smartctl")), 1);
}

// The same rule as in stop(), for nvme-cli: two clicks, one request to the drive, and the result
// shown as stopped.
void TestSelfTest::nvme_cli_stop()
{
    Scenario s(QUICK_PROGRESS);
    set_sudo_password(QStringLiteral("pw"));
    script_nvme_drive(s.tools);
    s.select(ROW_NVME);
    vellora::test::press(s.app, QStringLiteral("short_button"));
    // Written after the press, so the drive goes from idle to 70 percent as if the test had just
    // begun.
    s.tools.write_file(QStringLiteral("nvme-step"), "70");
    QTRY_COMPARE_WITH_TIMEOUT(shown_done(s.app), 70, 60000);

    auto *stop_button = row_part<QPushButton>(s.app, QStringLiteral("selftest_stop_button"));
    stop_button->click();
    stop_button->click();
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 1, 60000);

    const QString line =
        QStringLiteral(u"Short test \u2013 Aborted by a Device Self-test command \u2013 at 1201 power-on hours");
    // The recorded log after the stop names the abort, and the window posts it as a stop by the
    // user, not as an abort caused by activity.
    QTRY_COMPARE_WITH_TIMEOUT(s.analysis_box->toPlainText(),
                              HEAD + QStringLiteral(u"/dev/nvme0n1 \u2013 short test\n") + STOPPED + '\n' + line
                                  + "\n\n" + line + '\n' + NVME_OLD + "\n\n",
                              60000);
    // The stop uses the same subcommand as the start, so the whole argument list is compared: only
    // the final 0xf tells them apart.
    int stops = 0;
    for (int call = 1; call <= s.tools.call_count(QStringLiteral("nvme")); ++call)
        stops += s.tools.args(QStringLiteral("nvme"), call)
            == QStringList{QStringLiteral("device-self-test"), QStringLiteral("/dev/nvme0"), QStringLiteral("-s"),
                           QStringLiteral("0xf")};
    QCOMPARE(stops, 1);
}

void TestSelfTest::nvme_cli_log_view()
{
    Scenario s;
    set_sudo_password(QStringLiteral("pw"));
    script_nvme_drive(s.tools);
    // Replaces the idle log by one with a failed and an interrupted test, so that the wording for
    // segment, failing LBA and controller reset is checked too.
    s.tools.write_file(QStringLiteral("nvme-log-idle"), test::fixture(QStringLiteral("nvme/selftest-log-mixed.json")));
    s.select(ROW_NVME);
    vellora::test::press(s.app, QStringLiteral("log_button"));
    QTRY_COMPARE_WITH_TIMEOUT(
        s.output_box->toPlainText(),
        QStringLiteral(u"Extended test \u2013 Failed in segment 3 \u2013 at 1201 power-on hours, failing LBA 123456\n"
                       u"Short test \u2013 Interrupted (controller reset) \u2013 at 1201 power-on hours\n")
            + NVME_OLD + '\n',
        60000);
    // Only the log is read. Viewing it needs neither the drive's data nor a start.
    QCOMPARE(nvme_calls(s.tools), QStringList{QStringLiteral("self-test-log /dev/nvme0 -o json")});
}

// Two drives' results, each shown with its drive's report, and saved with it.
void TestSelfTest::blocks_follow_their_drive()
{
    Scenario s;
    set_sudo_password(QStringLiteral("pw"));
    // Each start logs one more passed test, numbered by the drive's starts.
    s.tools.script(QStringLiteral("smartctl"),
                   "for dev; do :; done\n"
                   "starts=$FAKE_DIR/starts-${dev#/dev/}\n"
                   "if [ \"$1\" = -t ]; then echo x >> \"$starts\"; echo 'Testing has begun.'; exit 0; fi\n"
                   "n=$(cat \"$starts\" 2>/dev/null | wc -l)\n"
                   "if [ \"$n\" = 0 ]; then echo 'No self-tests have been logged.'\n"
                   "else echo \"# 1  Short offline  Completed without error  00%  $n  $dev\"; fi\n");
    // Waits for each drive's block before the next press, which fixes the order of the two blocks.
    for (const int row : {ROW_B, ROW_C}) {
        s.select(row);
        vellora::test::press(s.app, QStringLiteral("short_button"));
        QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), row == ROW_B ? 1 : 2, 60000);
    }
    // The hours column holds the count of starts, so the blocks of two tests on the same drive
    // differ: passed("/dev/sdc", 2) is the second test there. The script prints one line only,
    // hence entry and log are equal.
    const auto passed = [](const QString &device, int n) {
        const QString line =
            QStringLiteral("# 1  Short offline  Completed without error  00%  %1  %2").arg(n).arg(device);
        return block(PASSED, line, line, device + QStringLiteral(" \u2013 short test"));
    };
    // No drive report has been shown yet, so both drives' blocks stand together in the view.
    QCOMPARE(s.analysis_box->toPlainText(), passed("/dev/sdb", 1) + passed("/dev/sdc", 1));

    auto *volume_list = s.app.findChild<VolumeList *>(QStringLiteral("volume_list"));
    QVERIFY(volume_list);
    // Sends the list's signal by hand with a minimal report. Selections in a Scenario are silent,
    // so no report would arrive otherwise. The base is what ties a report to the blocks of its
    // drive.
    const auto show_report_of = [volume_list](const QString &base) {
        DriveReport report;
        report.base = base;
        report.info = QStringLiteral("report of ") + base;
        emit volume_list->report_ready({}, report);
    };
    // The drive tested last comes first, to show that the choice follows the report and not the
    // order of the results.
    show_report_of(QStringLiteral("/dev/sdc"));
    QCOMPARE(s.analysis_box->toPlainText(), passed("/dev/sdc", 1));
    show_report_of(QStringLiteral("/dev/sdb"));
    QCOMPARE(s.analysis_box->toPlainText(), passed("/dev/sdb", 1));

    // A result of another drive is kept for it, not shown here...
    s.select(ROW_C);
    vellora::test::press(s.app, QStringLiteral("short_button"));
    // Each test takes four calls here: the log before, the start, -c, and a fetch that already has
    // the new entry. Three tests make 12, so the third result has been read at this point.
    QTRY_COMPARE_WITH_TIMEOUT(s.tools.call_count(QStringLiteral("smartctl")), 12, 60000);
    // The result has been fetched but may still be on its way to the window. The pause gives a
    // wrongly shown block time to appear.
    QTest::qWait(200);
    QCOMPARE(s.analysis_box->toPlainText(), passed("/dev/sdb", 1));
    // ...nor saved with this one.
    const QTemporaryDir folder;
    // Takes effect at once, since the window asks for the path only when a report is saved.
    scenario_save_path = folder.filePath(QStringLiteral("report.txt"));
    s.app.findChild<QAction *>(QStringLiteral("save_report_action"))->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(scenario_save_path), 60000);
    QFile saved(scenario_save_path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    // Reset so that a later Save Report in the same process writes nowhere; the folder is deleted
    // at the end of this test.
    scenario_save_path.clear();
    // Looks only at the part from this title on, so text about other drives earlier in the file
    // does not count.
    const QString analysis = text.mid(text.indexOf(QLatin1String("Analysis Summary")));
    QVERIFY2(analysis.contains(passed("/dev/sdb", 1).trimmed()) && !analysis.contains(QLatin1String("/dev/sdc")),
             qPrintable(text));

    // The result kept back must now follow the older one of its drive.
    show_report_of(QStringLiteral("/dev/sdc"));
    QTRY_COMPARE_WITH_TIMEOUT(s.analysis_box->toPlainText(), passed("/dev/sdc", 1) + passed("/dev/sdc", 2), 60000);
}

} // namespace vellora

// Supplies main(), which creates the application object and runs the slots of TestSelfTest. The
// moc file is included after it because a Q_OBJECT class declared in a .cpp file needs its
// generated code in the same translation unit.
QTEST_MAIN(vellora::TestSelfTest)
#include "tst_selftest.moc"
